#include "ShellFixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <typeindex>
#include <vector>

#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/SceneManager.h"
#include "engine/render/Camera.h"
#include "framework/BaseComponent.h"
#include "framework/FrameworkRegistry.h"
#include "framework/entity/EntityComponent.h"
#include "framework/entity/EntityLogic.h"
#include "framework/event/EventComponent.h"
#include "framework/localization/LocalizationComponent.h"
#include "framework/localization/LocalizationEvents.h"
#include "framework/scene/SceneComponent.h"
#include "framework/setting/SettingComponent.h"
#include "framework/sound/SoundComponent.h"
#include "framework/ui/UIComponent.h"
#include "shell/AssetUtility.h"
#include "shell/Constant.h"
#include "shell/CrashReporter.h"
#include "shell/DeploymentSettings.h"
#include "shell/GameEntry.h"
#include "shell/ProcedureChangeScene.h"
#include "shell/ProcedureConfig.h"
#include "shell/ProcedureInit.h"
#include "shell/ProcedureUpdateResource.h"
#include "shell/SoundComponentExt.h"
#include "shell/SoundConfigs.h"

using namespace rb;
using rb::engine::Engine;
using rb::framework::FrameworkRegistry;
using rb::framework::Language;
using rb::framework::ResourceMode;

namespace {

using StartupTest = rb::test::ShellFixture;

TEST_F(StartupTest, TheEntryFillsTheRegistryBeforeTheEntranceIsEntered) {
    BuildStartScene(ResourceMode::Updatable);
    // The components exist already, but no frame has run, so the entry has not picked them up.
    EXPECT_EQ(GameEntry::Event, nullptr);
    ASSERT_TRUE(RunUntilStarted());
    // The entry must hold the very instances in the registry, not components of its own.
    EXPECT_EQ(GameEntry::Base, FrameworkRegistry::Get<framework::BaseComponent>());
    EXPECT_EQ(GameEntry::Event, FrameworkRegistry::Get<framework::EventComponent>());
    EXPECT_NE(GameEntry::Localization, nullptr);
    EXPECT_NE(GameEntry::Procedure, nullptr);
    EXPECT_NE(GameEntry::Resource, nullptr);
    EXPECT_NE(GameEntry::Setting, nullptr);
    EXPECT_NE(GameEntry::Sound, nullptr);
    EXPECT_NE(GameEntry::WebRequest, nullptr);
    EXPECT_EQ(GameEntry::Network, nullptr); // not in this scene: left empty

    // The groups and presets of the init procedure.
    const auto* ui = GameEntry::Sound->GetSoundGroup("UI");
    const auto* space = GameEntry::Sound->GetSoundGroup("Space");
    ASSERT_NE(ui, nullptr);
    ASSERT_NE(space, nullptr);
    EXPECT_EQ(ui->AgentCount, 10);
    EXPECT_EQ(space->AgentCount, 30);
    EXPECT_TRUE(space->AvoidBeingReplacedBySamePriority);
    EXPECT_FALSE(space->Mute);
    EXPECT_EQ(space->Volume, 1.0f);

    struct Group {
        const char* Name;
        float Interval;
        int Capacity;
        float Expire;
    };
    // Name, release interval, capacity and expiry time of the groups that the init procedure adds.
    // Triggers use 160 for the three numbers, the others 60, and the priority is 1 throughout.
    ASSERT_NE(GameEntry::Entity, nullptr);
    // The exact count catches a group that was added but is missing from the list below.
    EXPECT_EQ(GameEntry::Entity->EntityGroupCount(), 5);
    for (const Group& g : {Group{"PawnEntityGroup", 60, 60, 60}, Group{"SkillEntityGroup", 60, 60, 60},
                           Group{"TriggerEntityGroup", 160, 160, 160}, Group{"PropEntityGroup", 60, 60, 60},
                           Group{"EffectEntityGroup", 60, 60, 60}}) {
        const auto* group = GameEntry::Entity->GetEntityGroup(g.Name);
        ASSERT_NE(group, nullptr) << g.Name;
        EXPECT_EQ(group->InstanceAutoReleaseInterval, g.Interval) << g.Name;
        EXPECT_EQ(group->InstanceCapacity, g.Capacity) << g.Name;
        EXPECT_EQ(group->InstanceExpireTime, g.Expire) << g.Name;
        EXPECT_EQ(group->InstancePriority, 1) << g.Name;
    }
    ASSERT_NE(GameEntry::UI, nullptr);
    EXPECT_EQ(GameEntry::UI->UIGroupCount(), 2);
    ASSERT_NE(GameEntry::UI->GetUIGroup("Dialog"), nullptr);
    ASSERT_NE(GameEntry::UI->GetUIGroup("Main"), nullptr);
    // Main has the greater depth, 10 against 9 for Dialog.
    EXPECT_EQ(GameEntry::UI->GetUIGroup("Dialog")->Depth, 9);
    EXPECT_EQ(GameEntry::UI->GetUIGroup("Main")->Depth, 10);
}

TEST_F(StartupTest, QuitSavesTheSettings) {
    BuildStartScene(ResourceMode::Updatable);
    ASSERT_TRUE(RunUntilStarted());
    GameEntry::Setting->SetString(Constant::Setting::QualityLevel, "2");
    // Setting a value changes memory only; without this check the test could not tell that
    // quitting did the save.
    ASSERT_FALSE(std::filesystem::exists(GameEntry::Setting->FilePath()));
    engine::Application::Quit();
    // A fresh component has nothing in memory, so it can know the value only from the file.
    framework::SettingComponent reread;
    EXPECT_EQ(reread.GetString(Constant::Setting::QualityLevel), "2");
}

// Each resource mode's effect on the init procedure's pending loads.
TEST_F(StartupTest, ResourceModesDecideWhenInitHandsOver) {
    struct Case {
        ResourceMode Mode;
        bool bEditor;
        // Number of entries in loadedFlags once init has handed over.
        size_t Flags;
    };
    for (const Case& c : {Case{ResourceMode::Updatable, false, 0}, Case{ResourceMode::Editor, true, 1}}) {
        // Each case needs an untouched registry and data folder. The framework's own SetUp and
        // TearDown enclose the loop, so the last case is cleaned up as well.
        TearDown();
        SetUp();
        BuildStartScene(c.Mode, "ProcedureInit", c.bEditor);
        // Entered and, at the first update of the same frame, handed over.
        ASSERT_TRUE(RunUntilStarted());
        EXPECT_TRUE(InProcedure<ProcedureConfig>());
        // The machine keeps its procedures after they are left, so the flags of init can still be
        // read.
        auto* init = GameEntry::Procedure->GetProcedure<ProcedureInit>();
        EXPECT_EQ(init->loadedFlags.size(), c.Flags);
    }

    TearDown();
    SetUp();
    BuildStartScene(ResourceMode::Package);
    ASSERT_TRUE(RunUntilStarted());
    auto* init = GameEntry::Procedure->GetProcedure<ProcedureInit>();
    ASSERT_TRUE(InProcedure<ProcedureInit>());
    // Package mode starts with one open flag, and init stays current as long as it is false.
    EXPECT_EQ(init->loadedFlags, (std::map<std::string, bool>{{"InitResourceFlag", false}}));
    // Completion arrives at a later framework update, ahead of that update's procedure step.
    ASSERT_TRUE(Engine::RunUntil([this] { return InProcedure<ProcedureConfig>(); }, 1.0));
    // A missing key would be inserted as false by operator[], so this also fails if the flag was
    // removed.
    EXPECT_TRUE(init->loadedFlags["InitResourceFlag"]);
}

// Follows the stored and the device language through a whole start. A stored French is
// unsupported, so English is used, stored and saved. "Klingon" does not parse, so the device
// language stays and the stored text is left alone. The editor language wins even when it is
// German, which would otherwise be replaced, and nothing is written.
TEST_F(StartupTest, LanguageRulesAtStartUp) {
    struct Case {
        const char* Name;
        Language Device;
        const char* Stored; // nullptr: nothing stored
        bool bEditorLanguage;
        Language Expected;
        const char* StoredAfter;
        bool bSaved;
    };
    const Case cases[] = {
        {"Korean kept", Language::English, "Korean", false, Language::Korean, "Korean", false},
        {"French replaced", Language::English, "French", false, Language::English, "English", true},
        {"German device", Language::German, nullptr, false, Language::English, "English", true},
        {"unparsable ignored", Language::ChineseTraditional, "Klingon", false, Language::ChineseTraditional, "Klingon",
         false},
        {"editor language", Language::German, "French", true, Language::German, "French", false},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        BuildStartScene(ResourceMode::Updatable, "ProcedureInit", c.bEditorLanguage);
        // GameEntry is still empty before the first frame, so the components come from the
        // registry.
        auto* base = FrameworkRegistry::Get<framework::BaseComponent>();
        base->m_EditorLanguage = c.bEditorLanguage ? "German" : "";
        // Plays the part of the language detected on the device; it has to be set before the frame
        // in which init reads it.
        FrameworkRegistry::Get<framework::LocalizationComponent>()->SetLanguage(c.Device);
        auto* setting = FrameworkRegistry::Get<framework::SettingComponent>();
        if (c.Stored != nullptr) {
            setting->SetString(Constant::Setting::Language, c.Stored); // in memory only: a save shows as a file
        }
        ASSERT_TRUE(RunUntilStarted());
        EXPECT_EQ(GameEntry::Localization->GetLanguage(), c.Expected) << c.Name;
        EXPECT_EQ(setting->GetString(Constant::Setting::Language), c.StoredAfter ? c.StoredAfter : "") << c.Name;
        // SetUp emptied the data folder for this case, so an existing file proves a save during
        // this start.
        EXPECT_EQ(std::filesystem::exists(setting->FilePath()), c.bSaved) << c.Name;
    }
}

TEST_F(StartupTest, ConfigWaitsForItsOwnDictionaryThenHandsOverToLogin) {
    BuildStartScene(ResourceMode::Updatable);
    // Fixes the language, so that the dictionary key below does not depend on the machine running
    // the test.
    FrameworkRegistry::Get<framework::LocalizationComponent>()->SetLanguage(Language::English);
    ASSERT_TRUE(RunUntilStarted());
    ASSERT_TRUE(InProcedure<ProcedureConfig>());
    auto* config = GameEntry::Procedure->GetProcedure<ProcedureConfig>();
    // The flag name is "Dictionary." followed by the asset name of the dictionary.
    const std::string key = "Dictionary.Assets/ProjectRes/Localization/English.xml";
    EXPECT_EQ(config->loadedFlags, (std::map<std::string, bool>{{key, false}}));

    // Another dictionary's success adds its own key and releases nothing.
    auto other = std::make_shared<framework::LoadDictionarySuccessEventArgs>();
    other->DictionaryAssetName = "Assets/ProjectRes/Localization/Korean.xml";
    // The queued event reaches the procedure during the frame run below.
    GameEntry::Event->Fire(nullptr, other);
    // A failure report for it is logged twice and changes no flag.
    engine::LogCapture log;
    auto failure = std::make_shared<framework::LoadDictionaryFailureEventArgs>();
    failure->DictionaryAssetName = "Assets/ProjectRes/Localization/Korean.xml";
    failure->ErrorMessage = "broken";
    GameEntry::Event->Fire(nullptr, failure);
    Engine::RunFrames(1);
    // Still true after the failure report that followed the success for the same dictionary.
    EXPECT_TRUE(config->loadedFlags["Dictionary.Assets/ProjectRes/Localization/Korean.xml"]);
    EXPECT_TRUE(
        log.Contains(engine::LogLevel::Error, "load dictionary Failure Assets/ProjectRes/Localization/Korean.xml"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "broken"));

    // The login is entered after the procedure's own dictionary has loaded, which the flag checked
    // next confirms.
    ASSERT_TRUE(Engine::RunUntil([] { return rb::test::LoginStandIn::Entered > 0; }, 2.0));
    EXPECT_TRUE(config->loadedFlags[key]);
    // The raw string shows that the dictionary's content was read, not just that its event
    // arrived.
    EXPECT_EQ(GameEntry::GetRawString("UIMsgBox.Disconnect"),
              "The connection to the server was lost. Please log in again.");
    // Exactly one entry: the hand-over must not repeat on later updates.
    EXPECT_EQ(rb::test::LoginStandIn::Entered, 1);
}

// The client's own start, headless: build scene 0 read from its file, the stored language, and each procedure
// of the main flow in turn up to the login.
TEST_F(StartupTest, AHeadlessStartFromSceneZeroReachesLoginWithTheDictionary) {
    // The fixture names the folder but does not create it, and the settings file has to be there
    // before the scene's setting component loads it.
    std::filesystem::create_directories(m_DataFolder);
    std::ofstream(m_DataFolder / "Settings.json") << R"({"Setting.Language": "ChineseSimplified"})";
    // Has to be set before the entry's first frame, in which crash reporting is set up.
    DeploymentSettings::Set(CrashReporter::AppIdSetting, "0a1b2c3d4e");
    // Opened before the scene loads, so that errors from building the scene are caught too.
    engine::LogCapture log;
    GameEntry::LoadStartScene();

    std::vector<std::type_index> entered;
    ASSERT_TRUE(Engine::RunUntil(
        [&] {
            framework::ProcedureBase* current =
                GameEntry::Procedure != nullptr ? GameEntry::Procedure->CurrentProcedure() : nullptr;
            // Compares with the last entry only: a procedure that stays for many frames is listed
            // once, while a return to an earlier one would be listed again.
            if (current != nullptr && (entered.empty() || entered.back() != typeid(*current))) {
                entered.emplace_back(typeid(*current));
            }
            return rb::test::LoginStandIn::Entered > 0;
        },
        5.0));
    // The update procedure is absent, since this scene runs in package mode and init hands over
    // straight to the configuration.
    EXPECT_EQ(entered, (std::vector<std::type_index>{typeid(ProcedureInit), typeid(ProcedureConfig),
                                                     typeid(rb::test::LoginStandIn)}));
    EXPECT_EQ(engine::SceneManager::GetActiveScene().Path(), "Assets/Scenes/Init.stage");
    EXPECT_EQ(engine::SceneManager::GetActiveScene().BuildIndex(), 0);

    EXPECT_EQ(GameEntry::Localization->GetLanguage(), Language::ChineseSimplified);
    EXPECT_TRUE(GameEntry::Procedure->GetProcedure<ProcedureConfig>()
                    ->loadedFlags["Dictionary.Assets/ProjectRes/Localization/ChineseSimplified.xml"]);
    EXPECT_EQ(GameEntry::GetRawString("UIMsgBox.Disconnect"), "网络连接已断开，请重新登录。");

    // Everything the scene holds reached the entry.
    ASSERT_NE(engine::GameObject::Find("InitCamera"), nullptr);
    EXPECT_EQ(GameEntry::InitCamera, engine::GameObject::Find("InitCamera")->GetComponent<engine::Camera>());
    // The comparison above would also hold if both sides were null.
    EXPECT_NE(GameEntry::InitCamera, nullptr);
    const void* filled[] = {GameEntry::Base,      GameEntry::Entity,     GameEntry::Event,     GameEntry::Localization,
                            GameEntry::Network,   GameEntry::ObjectPool, GameEntry::Procedure, GameEntry::Resource,
                            GameEntry::Scene,     GameEntry::Setting,    GameEntry::Sound,     GameEntry::UI,
                            GameEntry::WebRequest};
    for (const void* component : filled) {
        EXPECT_NE(component, nullptr);
    }
    // The shipped scene uses package mode, unlike most scenes built in code here.
    EXPECT_EQ(GameEntry::Resource->GetResourceMode(), ResourceMode::Package);
    EXPECT_FALSE(GameEntry::Base->EditorResourceMode());
    // The scene builds whole and the dictionary reads: the only errors name procedures of the flow that this
    // binary does not register. A component of the scene not registered by the fixture shows here.
    for (const std::string& error : log.Texts(engine::LogLevel::Error)) {
        // rfind with start position 0 matches at the beginning only, so a result of 0 means that
        // the message starts with this text.
        EXPECT_EQ(error.rfind("Can not find procedure type", 0), 0u) << error;
    }
    // The entry set up crash reporting with the deployment's id.
    EXPECT_TRUE(CrashReporter::IsInstalled());
    EXPECT_EQ(CrashReporter::AppId(), "0a1b2c3d4e");
}

// Run as the entrance: what the previous scene left is cleared, then the scene named by the data item loads.
TEST_F(StartupTest, ChangeSceneClearsThenLoadsTheNamedScene) {
    // The files go into the read-write folder, from which updatable mode can load them under
    // "Assets/".
    WriteUpdatedAsset("Scenes/Old.stage", R"({"objects": [{"name": "OldThing"}]})");
    WriteUpdatedAsset("Scenes/New.stage", R"({"objects": [{"name": "NewThing"}]})");
    WriteUpdatedAsset("ProjectRes/Sounds/bgm.mp3", "music");
    WriteUpdatedAsset("ProjectRes/Sounds/click.wav", "click");
    WriteUpdatedAsset("ProjectRes/Entity/Role.mold", R"({"objects": [{"name": "Role"}]})");
    BuildStartScene(ResourceMode::Updatable, ""); // the machine waits for the test
    // One frame lets the entry fill GameEntry; with an empty entrance no procedure is entered.
    Engine::RunFrames(1);
    // The init procedure does not run in this test, so its sound group, presets and entity group
    // are set up by hand.
    GameEntry::Sound->AddSoundGroup(Constant::SoundGroup::UI, 10);
    SoundConfigs::Init();
    GameEntry::Scene->LoadScene(AssetUtility::GetSceneAsset("Old"));
    SoundComponentExt::PlayBgm(GameEntry::Sound);
    GameEntry::Entity->AddEntityGroup("PawnEntityGroup", 60, 60, 60, 1);
    const std::string role = AssetUtility::GetEntityAsset("Role");
    GameEntry::Entity->ShowEntity<framework::EntityLogic>(1, role, "PawnEntityGroup");
    // Waits until scene, music and entity 1 are really present, so that the clearing has something
    // finished to remove.
    ASSERT_TRUE(Engine::RunUntil(
        [] {
            return GameEntry::Scene->SceneIsLoaded("Assets/Scenes/Old.stage") &&
                   GameEntry::Sound->PlayingSoundCount() == 1 && GameEntry::Entity->GetEntity(1) != nullptr;
        },
        1.0));
    ASSERT_NE(engine::GameObject::Find("OldThing"), nullptr);
    SoundComponentExt::PlayUI(GameEntry::Sound, "click");
    ASSERT_EQ(GameEntry::Sound->GetAllLoadingSoundSerialIds().size(), 1u); // still loading when the procedure starts
    // Entity 2 is requested without running a frame afterwards, so it is still loading when the
    // procedure starts and tests the cancelling of loads.
    GameEntry::Entity->ShowEntity<framework::EntityLogic>(2, role, "PawnEntityGroup");
    // Any speed other than 1 serves here; the procedure has to bring it back to 1.
    GameEntry::Base->SetGameSpeed(0.5f);

    framework::ProcedureComponent* procedure = GameEntry::Procedure;
    // The procedure reads the scene name when it is entered, so the item must be in place before
    // the machine starts.
    procedure->Manager().SetString(Constant::ProcedureData::NextSceneName, "New");
    procedure->m_EntranceProcedureTypeName = "ProcedureChangeScene";
    // Starting enters the procedure within the call. No frame runs before the checks below, so
    // they show what entering alone has cleared.
    ASSERT_TRUE(procedure->StartMachine());
    auto* change = procedure->GetProcedure<ProcedureChangeScene>();
    EXPECT_FALSE(change->m_IsChangeSceneComplete);
    EXPECT_EQ(GameEntry::Sound->PlayingSoundCount(), 0);
    EXPECT_TRUE(GameEntry::Sound->GetAllLoadingSoundSerialIds().empty());
    EXPECT_FALSE(GameEntry::Entity->HasEntity(1));
    EXPECT_FALSE(GameEntry::Entity->IsLoadingEntity(2));
    EXPECT_FALSE(GameEntry::Scene->SceneIsLoaded("Assets/Scenes/Old.stage"));
    EXPECT_EQ(GameEntry::Base->GameSpeed(), 1.0f);
    EXPECT_TRUE(GameEntry::Scene->SceneIsLoading("Assets/Scenes/New.stage"));

    ASSERT_TRUE(Engine::RunUntil([&] { return change->m_IsChangeSceneComplete; }, 1.0));
    // The list holds the new scene alone, so the old one was unloaded and not just joined by it.
    EXPECT_EQ(GameEntry::Scene->GetLoadedSceneAssetNames(), std::vector<std::string>{"Assets/Scenes/New.stage"});
    EXPECT_NE(engine::GameObject::Find("NewThing"), nullptr);
    EXPECT_EQ(engine::GameObject::Find("OldThing"), nullptr);
    // The click and entity 2 were still loading when they were cancelled; neither may turn up
    // after the frames run since.
    EXPECT_EQ(GameEntry::Sound->PlayingSoundCount(), 0);
    EXPECT_EQ(GameEntry::Entity->GetEntity(2), nullptr);
    // It changes to nothing.
    Engine::RunFrames(3);
    EXPECT_TRUE(InProcedure<ProcedureChangeScene>());
}

// With no update source the procedure is still entered and stays current until its next update,
// with a count of 0 and no recorded lengths.
TEST_F(StartupTest, UpdateResourceWithNothingToUpdateEndsAtItsNextUpdate) {
    BuildStartScene(ResourceMode::Updatable, "ProcedureUpdateResource");
    ASSERT_TRUE(RunUntilStarted());
    EXPECT_TRUE(InProcedure<ProcedureUpdateResource>());
    ASSERT_TRUE(Engine::RunUntil([this] { return InProcedure<ProcedureConfig>(); }, 1.0));
    auto* update = GameEntry::Procedure->GetProcedure<ProcedureUpdateResource>();
    EXPECT_EQ(update->m_UpdateCount, 0);
    EXPECT_TRUE(update->m_UpdateLengthData.empty());
}

TEST_F(StartupTest, UpdateResourceCopiesWhatChangedThenGoesOn) {
    const std::filesystem::path source = m_DataFolder / "UpdateSource";
    // The source folder mirrors the asset root: Resources/Extra.txt here becomes
    // Assets/Resources/Extra.txt.
    std::filesystem::create_directories(source / "Resources");
    std::ofstream(source / "Resources" / "Extra.txt") << "new text";
    BuildStartScene(ResourceMode::Updatable, "ProcedureUpdateResource");
    // Set after the scene is built but before the first frame, in which the procedure can start to
    // look for changes.
    FrameworkRegistry::Get<framework::ResourceComponent>()->m_UpdateSourcePath = source.string();
    ASSERT_TRUE(Engine::RunUntil([this] { return InProcedure<ProcedureConfig>(); }, 2.0));
    auto* update = GameEntry::Procedure->GetProcedure<ProcedureUpdateResource>();
    EXPECT_EQ(update->m_UpdateCount, 1);
    // "new text" is 3 + 1 + 4 = 8 bytes, and it is the one file to copy.
    EXPECT_EQ(update->m_UpdateTotalZipLength, 8);
    EXPECT_TRUE(update->m_UpdateAllComplete);
    // The copy is what the resource component now reads.
    const auto path = GameEntry::Resource->ResolvePath("Assets/Resources/Extra.txt");
    ASSERT_TRUE(path.has_value());
    std::ifstream copy(*path);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copy), {}), "new text");
}

// The start-up scene going away with a procedure still running (the application closing): the procedures
// leave while the components they clear up after still exist.
TEST_F(StartupTest, TheStartSceneGoingAwayMidProcedureShutsTheFrameworkDownFirst) {
    // Runs once with init waiting and once with the configuration waiting, because the two hold
    // different things when the scene goes.
    for (const bool bInConfig : {false, true}) {
        TearDown();
        SetUp();
        LoadInitScene();
        ASSERT_TRUE(RunUntilStarted());
        if (bInConfig) {
            // Waiting for its dictionary, subscribed to the event component.
            ASSERT_TRUE(Engine::RunUntil([this] { return InProcedure<ProcedureConfig>(); }, 1.0));
        } else {
            // Package mode keeps init current for some updates, so it has not handed over yet when
            // the machine has just started.
            ASSERT_TRUE(InProcedure<ProcedureInit>()); // waiting for its resources
        }
        Engine::Reset(); // the whole scene at once
        // Nothing left pointing at the components that went with it.
        EXPECT_EQ(GameEntry::Procedure, nullptr) << bInConfig;
        EXPECT_EQ(GameEntry::Event, nullptr) << bInConfig;
        EXPECT_EQ(GameEntry::Sound, nullptr) << bInConfig;
    }
}

TEST_F(StartupTest, RestartFromLoginReturnsToTheEntranceWithNoPlayerData) {
    bool playerData = true;
    // Refers to a local variable, which is why the fixture's TearDown clears the callback.
    GameEntry::DropPlayerData = [&] { playerData = false; };
    LoadInitScene();
    ASSERT_TRUE(Engine::RunUntil([] { return rb::test::LoginStandIn::Entered == 1; }, 5.0));
    auto* oldProcedure = GameEntry::Procedure;
    // Restart must not lose this value, although nothing has asked for a save before it.
    GameEntry::Setting->SetString("LastShowAdTime", "1234"); // set, not yet saved

    GameEntry::Restart();
    EXPECT_FALSE(playerData);
    EXPECT_EQ(GameEntry::Procedure, nullptr);
    // Checked before another frame runs: the registry has to be empty before the new scene
    // registers its components.
    EXPECT_TRUE(FrameworkRegistry::Components().empty());
    EXPECT_EQ(oldProcedure->CurrentProcedure(), nullptr); // the old machine was shut down

    // Passes only when the reloaded scene has filled GameEntry again, since Restart left the
    // procedure field null.
    ASSERT_TRUE(RunUntilStarted());
    EXPECT_TRUE(InProcedure<ProcedureInit>()); // package mode waits for its resources
    // The counter is static and survives the restart, so the second arrival at the login makes it
    // 2.
    ASSERT_TRUE(Engine::RunUntil([] { return rb::test::LoginStandIn::Entered == 2; }, 5.0));
    // Read from the setting component of the new scene, so the value has passed from the old one
    // to it.
    EXPECT_EQ(GameEntry::Setting->GetString("LastShowAdTime"), "1234");
}

} // namespace
