/*
 * Exercises asset loading and resource updating against real files in the fixture's temporary
 * folders. A test writes files, makes a request and then runs engine frames, since results are
 * delivered through callbacks during a later frame and not by the call itself. Load outcomes are
 * recorded as lines of text, so both their order and their content can be compared at once. Later
 * tests change where assets come from: an archive in the streaming folder, or a source folder
 * whose changed files are copied over first.
 */
#include <gtest/gtest.h>

#include <zip.h>

#include "FrameworkFixture.h"
#include "engine/Transform.h"
#include "framework/resource/ResourceEvents.h"

namespace rb::framework::testing {
namespace {

// A mono 8-bit WAV at 8000 bytes a second whose data chunk holds `dataBytes` (the samples themselves are left out).
std::string WavHeader(std::uint32_t dataBytes) {
    // Writes the lowest byte first, as WAV requires: 4000 is 0x0FA0, so four bytes come out as A0
    // 0F 00 00.
    auto little = [](std::uint32_t v, int size) {
        std::string bytes;
        for (int i = 0; i < size; ++i) {
            bytes.push_back(static_cast<char>(v >> (8 * i) & 0xff));
        }
        return bytes;
    };
    // The RIFF size counts what follows it: 4 bytes for "WAVE", 24 for the format chunk and 8 for
    // the data chunk's head make 36, plus the samples. The data size is announced although no
    // samples follow, so a reader can get the length only from the header.
    return "RIFF" + little(36 + dataBytes, 4) + "WAVE" + "fmt " + little(16, 4) + little(1, 2) + little(1, 2) +
           little(8000, 4) + little(8000, 4) + little(1, 2) + little(8, 2) + "data" + little(dataBytes, 4);
}

class ResourceComponentTest : public FrameworkFixture {
protected:
    // Records every outcome as one line.
    LoadAssetCallbacks Recording() {
        LoadAssetCallbacks callbacks;
        // Both callbacks cast the user data to std::string, so callers must pass std::string("x");
        // a bare literal would be stored as a const char* and make the cast throw.
        callbacks.Success = [this](const std::string& name, std::shared_ptr<Asset> asset, float duration,
                                   const std::any& userData) {
            m_Assets.push_back(asset);
            m_Durations.push_back(duration);
            m_Seen.push_back("ok " + name + " " + std::any_cast<std::string>(userData));
        };
        // The error message is left out of the recorded line, so tests depend on the status and
        // not on its wording.
        callbacks.Failure = [this](const std::string& name, LoadResourceStatus status, const std::string&,
                                   const std::any& userData) {
            m_Seen.push_back(std::string("fail ") + LoadResourceStatusName(status) + " " + name + " " +
                             std::any_cast<std::string>(userData));
        };
        return callbacks;
    }

    std::vector<std::string> m_Seen;
    // Grows only on success, together with m_Durations, so an index counts successful loads and
    // not requests.
    std::vector<std::shared_ptr<Asset>> m_Assets;
    std::vector<float> m_Durations;
};

// The asset's class follows from the file's kind: text, template, texture or sound. Requests that
// fail sit in the same batch, to show that outcomes keep the order of the requests.
TEST_F(ResourceComponentTest, CallbacksRunOnALaterFrameWithTheAssetOfItsKind) {
    WriteAsset("Assets/Resources/VersionInfo.json", "{\"v\":1}");
    WriteTemplate("Assets/ProjectRes/UI/UIGame.mold", "UIGame");
    // A PNG header of a 3 x 2 image.
    WriteAsset("Assets/ProjectRes/UI/Texture/a.png",
               std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x03\0\0\0\x02", 24));
    // 4000 data bytes at 8000 bytes a second give the clip length of 0.5 checked at the end.
    WriteAsset("Assets/ProjectRes/Sounds/dice.wav", WavHeader(4000));

    m_Resources->LoadAsset("Assets/Resources/VersionInfo.json", Recording(), std::string("text"));
    m_Resources->LoadAsset("Assets/ProjectRes/UI/UIGame.mold", Recording(), std::string("mold"));
    m_Resources->LoadAsset("Assets/ProjectRes/UI/Texture/a.png", Recording(), std::string("png"));
    m_Resources->LoadAsset("Assets/ProjectRes/Sounds/dice.wav", Recording(), std::string("wav"));
    m_Resources->LoadAsset("Assets/Nothing/here.txt", Recording(), std::string("missing"));
    // This folder exists, because the template above was written into it, but a folder is not an
    // asset and counts as NotExist.
    m_Resources->LoadAsset("Assets/ProjectRes/UI", Recording(), std::string("folder"));
    m_Resources->LoadAsset("../outside.txt", Recording(), std::string("bad"));
    // Begins with the expected "Assets/" but climbs out again. Such names get the same NotExist as
    // a missing file.
    m_Resources->LoadAsset("Assets/../../outside.txt", Recording(), std::string("climb"));
    EXPECT_TRUE(m_Seen.empty()) << "never inside LoadAsset";
    engine::Engine::RunFor(0.5);
    ASSERT_EQ(m_Seen, (std::vector<std::string>{
                          "ok Assets/Resources/VersionInfo.json text", "ok Assets/ProjectRes/UI/UIGame.mold mold",
                          "ok Assets/ProjectRes/UI/Texture/a.png png", "ok Assets/ProjectRes/Sounds/dice.wav wav",
                          "fail NotExist Assets/Nothing/here.txt missing", "fail NotExist Assets/ProjectRes/UI folder",
                          "fail NotExist ../outside.txt bad", "fail NotExist Assets/../../outside.txt climb"}));
    EXPECT_EQ(std::dynamic_pointer_cast<TextAsset>(m_Assets[0])->Text(), "{\"v\":1}");
    auto templ = std::dynamic_pointer_cast<TemplateAsset>(m_Assets[1]);
    ASSERT_TRUE(templ && templ->Root());
    EXPECT_EQ(templ->Root()->Name(), "UIGame");
    // A loaded template is only a pattern to copy from, so its root must not take part in the
    // running world.
    EXPECT_FALSE(templ->Root()->IsLive());
    auto texture = std::dynamic_pointer_cast<TextureAsset>(m_Assets[2]);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->Width, 3);
    EXPECT_EQ(texture->Height, 2);
    auto clip = std::dynamic_pointer_cast<AudioClipAsset>(m_Assets[3]);
    ASSERT_TRUE(clip);
    EXPECT_FLOAT_EQ(clip->Length, 0.5f);
}

// A picture that is not one fails like a missing one: the caller's failure callback hears why.
TEST_F(ResourceComponentTest, ADamagedPictureFailsItsLoad) {
    // The length is given because the text holds zero bytes, which would otherwise end it early.
    // These 16 bytes stop just before the width and height, so each case can append its own eight.
    const std::string header("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    // The cases cover foreign content, a header cut before IHDR, a width of zero, a width of
    // 0xffffffff and an empty file. The last is a well-formed 3 x 2 PNG header under a .jpg name,
    // which must fail because content and extension disagree.
    const std::pair<const char*, std::string> cases[] = {
        {"text.png", "not a picture at all"},
        {"truncated.png", header.substr(0, 12)},
        {"zero.png", header + std::string("\0\0\0\0\0\0\0\x02", 8)},
        {"huge.png", header + std::string("\xff\xff\xff\xff\0\0\0\x02", 8)},
        {"empty.jpg", ""},
        {"png.jpg", header + std::string("\0\0\0\x03\0\0\0\x02", 8)},
    };
    for (const auto& [name, bytes] : cases) {
        WriteAsset(std::string("Assets/ProjectRes/UI/Texture/") + name, bytes);
        m_Resources->LoadAsset(std::string("Assets/ProjectRes/UI/Texture/") + name, Recording(), std::string("x"));
    }
    // Four opening bytes of a JPEG are enough to be accepted, which shows that .jpg files are not
    // simply refused.
    WriteAsset("Assets/ProjectRes/UI/Texture/good.jpg", "\xff\xd8\xff\xe0");
    m_Resources->LoadAsset("Assets/ProjectRes/UI/Texture/good.jpg", Recording(), std::string("x"));
    Frame();
    ASSERT_EQ(m_Seen.size(), std::size(cases) + 1);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(m_Seen[i], std::string("fail AssetError Assets/ProjectRes/UI/Texture/") + cases[i].first + " x");
    }
    EXPECT_EQ(m_Seen.back(), "ok Assets/ProjectRes/UI/Texture/good.jpg x");
}

// Carries one public field, so a test can see whether values from a template file reach the
// component.
class Spinner : public engine::Behaviour {
public:
    float Speed = 0;
};

TEST_F(ResourceComponentTest, WithoutAnotherLoaderTemplatesAreBuiltByTheEngineWithTheirFields) {
    // Removes the names-only loader installed by the fixture, which adds components but ignores
    // their fields.
    ResourceComponent::SetTemplateLoader(nullptr);
    // The registered names must match the "type" and "fields" entries in the file below, since the
    // loader has nothing else to find them by.
    engine::ComponentRegistry::Register<Spinner>("Spinner").Field("Speed", &Spinner::Speed);
    WriteAsset("Assets/ProjectRes/Entity/Coin.mold",
               R"({"objects":[{"name":"Coin","children":[{"name":"Face"}],
                   "components":[{"type":"Spinner","fields":{"Speed":2.5}}]}]})");
    // The JSON stops in the middle of its array. The file exists, so the status is AssetError and
    // not NotExist.
    WriteAsset("Assets/ProjectRes/Entity/Broken.mold", "{\"objects\": [");
    m_Resources->LoadAsset("Assets/ProjectRes/Entity/Coin.mold", Recording(), std::string("coin"));
    m_Resources->LoadAsset("Assets/ProjectRes/Entity/Broken.mold", Recording(), std::string("broken"));
    Frame();
    ASSERT_EQ(m_Seen, (std::vector<std::string>{"ok Assets/ProjectRes/Entity/Coin.mold coin",
                                                "fail AssetError Assets/ProjectRes/Entity/Broken.mold broken"}));
    engine::GameObject* root = std::dynamic_pointer_cast<TemplateAsset>(m_Assets[0])->Root();
    ASSERT_NE(root, nullptr);
    EXPECT_FALSE(root->IsLive());
    ASSERT_NE(root->GetComponent<Spinner>(), nullptr);
    EXPECT_FLOAT_EQ(root->GetComponent<Spinner>()->Speed, 2.5f);
    // Instantiating the template gives a live copy, children included, while the root itself stays
    // out of the world.
    engine::GameObject* live = engine::Object::Instantiate(root);
    EXPECT_TRUE(live->IsLive());
    EXPECT_NE(live->GetTransform()->Find("Face"), nullptr);
}

TEST_F(ResourceComponentTest, ALoadRequestedInsideAFrameCompletesInTheNextOneWithItsDuration) {
    WriteAsset("Assets/a.txt", "a");
    engine::Engine::GetManualClock()->SetStep(0.25);
    Frame();
    // Requested between two frames of 0.25 s each and finished in the second, so the reported
    // duration is exactly one step.
    m_Resources->LoadAsset("Assets/a.txt", Recording(), std::string("x"));
    Frame();
    ASSERT_EQ(m_Seen.size(), 1u);
    EXPECT_FLOAT_EQ(m_Durations[0], 0.25f);
}

// The asset exists only inside the archive and never as a loose file, so reading "packed" proves
// where it came from.
TEST_F(ResourceComponentTest, PackageModeReadsAssetsFromArchivesInTheStreamingFolder) {
    std::filesystem::create_directories(m_Root / "Assets/StreamingAssets");
    const std::string archivePath = (m_Root / "Assets/StreamingAssets/res.dat").string();
    int code = 0;
    zip_t* archive = zip_open(archivePath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(archive, nullptr);
    // libzip keeps a pointer to this buffer and reads it only in zip_close, so it must stay alive
    // until then.
    static const char kText[] = "packed";
    // The size of 6 leaves out the terminating zero. The entry is stored without the "Assets/"
    // prefix that callers use when they ask for it.
    zip_file_add(archive, "ProjectRes/Config/a.bytes", zip_source_buffer(archive, kText, 6, 0), ZIP_FL_OVERWRITE);
    // Closing is what writes the archive to disk, so it has to come before InitResources looks for
    // it.
    ASSERT_EQ(zip_close(archive), 0);

    bool initialised = false;
    m_Resources->InitResources([&] { initialised = true; });
    EXPECT_FALSE(initialised);
    Frame();
    EXPECT_TRUE(initialised);
    EXPECT_EQ(m_Resources->ArchiveNames().size(), 1u);
    EXPECT_TRUE(m_Resources->HasAsset("Assets/ProjectRes/Config/a.bytes"));
    m_Resources->LoadAsset("Assets/ProjectRes/Config/a.bytes", Recording(), std::string("z"));
    Frame();
    ASSERT_EQ(m_Seen, (std::vector<std::string>{"ok Assets/ProjectRes/Config/a.bytes z"}));
    EXPECT_EQ(std::dynamic_pointer_cast<TextAsset>(m_Assets[0])->Text(), "packed");
}

// Three files cover the three outcomes: a is new and gets copied, b already matches in the
// read-write folder and is skipped, and c differs but cannot be written.
TEST_F(ResourceComponentTest, ResourceUpdateCopiesChangedFilesWithItsReports) {
    m_Resources->m_ResourceMode = ResourceMode::Updatable;
    m_Resources->m_UpdateSourcePath = (m_Root / "Source").string();
    std::filesystem::create_directories(m_Root / "Source/Config");
    std::ofstream(m_Root / "Source/Config/a.bytes") << "new!";
    std::filesystem::create_directories(std::filesystem::path(ResourceComponent::ReadWritePath()) / "Config");
    std::ofstream(std::filesystem::path(ResourceComponent::ReadWritePath()) / "Config/b.bytes") << "same";
    std::ofstream(m_Root / "Source/Config/b.bytes") << "same";
    WriteAsset("Assets/Config/a.bytes", "old");
    // c cannot replace what stands at its place, so its update fails and the others still arrive.
    std::ofstream(m_Root / "Source/Config/c.bytes") << "ccc";
    // A folder with something in it stands where c.bytes should go, so a file cannot take its
    // place.
    std::filesystem::create_directories(std::filesystem::path(ResourceComponent::ReadWritePath()) / "Config/c.bytes/x");

    std::vector<std::string> reports;
    Subscribe<ResourceUpdateStartEventArgs>([&](const auto& e) { reports.push_back("start " + e.Name); });
    Subscribe<ResourceUpdateChangedEventArgs>(
        [&](const auto& e) { reports.push_back("changed " + e.Name + " " + std::to_string(e.CurrentLength)); });
    Subscribe<ResourceUpdateSuccessEventArgs>([&](const auto& e) { reports.push_back("success " + e.Name); });
    Subscribe<ResourceUpdateFailureEventArgs>([&](const auto& e) { reports.push_back("failure " + e.Name); });
    Subscribe<ResourceUpdateAllCompleteEventArgs>([&](const auto&) { reports.push_back("all complete"); });

    int updateCount = -1;
    std::int64_t zipLength = -1;
    m_Resources->CheckResources(false, [&](int, int, int count, std::int64_t, std::int64_t zip) {
        updateCount = count;
        zipLength = zip;
    });
    Frame();
    // Only a and c need work. Their sizes, 4 bytes for "new!" and 3 for "ccc", add up to the 7
    // expected next.
    EXPECT_EQ(updateCount, 2);
    EXPECT_EQ(zipLength, 7);
    m_Resources->UpdateResources(
        [&](const std::string&, bool ok) { reports.push_back(ok ? "complete ok" : "complete failed"); });
    Frame(3);
    // The completion comes after every report, so a listener has seen the progress when it hears of the end.
    EXPECT_EQ(reports,
              (std::vector<std::string>{"start Config/a.bytes", "changed Config/a.bytes 4", "success Config/a.bytes",
                                        "start Config/c.bytes", "failure Config/c.bytes", "complete failed"}));
    EXPECT_FALSE(
        std::filesystem::exists(std::filesystem::path(ResourceComponent::ReadWritePath()) / "Config/c.bytes.download"))
        << "a failed copy leaves nothing behind";
    // The asset folder still holds "old" under this name, so the load shows which of the two
    // places is looked at first.
    m_Resources->LoadAsset("Assets/Config/a.bytes", Recording(), std::string("u"));
    Frame();
    ASSERT_EQ(m_Assets.size(), 1u);
    EXPECT_EQ(std::dynamic_pointer_cast<TextAsset>(m_Assets[0])->Text(), "new!") << "the updated copy wins";
}

} // namespace
} // namespace rb::framework::testing
