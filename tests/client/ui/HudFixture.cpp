/*
 * Builds the world that a HUD test runs in and offers helpers to drive and observe it. SetUp
 * connects the channel first, then installs a packet recorder, sound, player data and the message
 * box; OpenForm adds the HUD itself when a test wants it. Inputs go in through Fire, FireEvent and
 * Click, and results come out of m_Sent, the sound backend and the box. TearDown clears the global
 * hooks before the base fixture shuts down.
 */
#include "HudFixture.h"

#include <algorithm>

#include "engine/Clock.h"
#include "engine/StageLoader.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/PointerDriver.h"
#include "engine/ui/Text.h"
#include "framework/network/TcpNetworkChannel.h"
#include "framework/resource/ResourceComponent.h"
#include "framework/sound/HeadlessSoundBackend.h"
#include "framework/sound/SoundComponent.h"
#include "login/PlayerData.h"
#include "net/EventArgs.h"
#include "net/ProtoPacket.h"
#include "shell/SoundConfigs.h"
#include "ui/GameUIComponents.h"
#include "ui/MessageBox.h"
#include "ui/UGuiGroupHelper.h"
#include "ui/UIGame.h"
#include "ui/UIMsgBox.h"

namespace rb::test {

namespace {

// Returns a copy of the asset's template under the given parent and destroys the loaded original,
// so only the copy remains. A template that fails to load records a test failure and gives null,
// which does not stop the caller.
engine::GameObject* InstantiateTemplate(const std::string& asset, engine::Transform* parent) {
    engine::GameObject* original = engine::StageLoader::LoadTemplate(asset);
    if (original == nullptr) {
        ADD_FAILURE() << "no template " << asset;
        return nullptr;
    }
    engine::GameObject* copy = engine::Object::Instantiate(original, parent);
    engine::Object::Destroy(original);
    return copy;
}

} // namespace

void HudFixture::SetUp() {
    GatewayFixture::SetUp();
    engine::Canvas::SetScreenSize({1080.0f, 1920.0f});
    RegisterGameUIComponents();
    Connect();
    // The HUD's timers and tweens need time to pass: 60 frames a second once the channel is up.
    engine::Engine::GetManualClock()->SetStep(1.0 / 60.0);
    // The observer is global and captures this fixture, so TearDown has to remove it before the
    // fixture dies. Only sent packets that carry a ProtoPacket are kept; received ones are
    // skipped.
    framework::TcpNetworkChannel::SetPacketObserver(
        [this](const framework::INetworkChannel&, const framework::Packet& packet, bool bSent) {
            if (const auto* proto = dynamic_cast<const ProtoPacket*>(&packet); bSent && proto != nullptr) {
                m_Sent.push_back({proto->Id, proto->Msg});
            }
        });

    engine::GameObject* framework = engine::GameObject::Create("Framework");
    // The local variable shares its name with the namespace. This compiles because name lookup
    // before :: ignores variables.
    framework->AddComponent<framework::ResourceComponent>()->m_ResourceMode = framework::ResourceMode::Editor;
    m_Sound = framework->AddComponent<framework::SoundComponent>();
    m_Sound->AddSoundGroup("UI", 10);
    SoundConfigs::Init();
    GameEntry::Sound = m_Sound;

    PlayerData::SetInstance(std::make_unique<PlayerData>());
    InstantiateTemplate("Assets/ProjectRes/UI/MessageBox.mold", nullptr);
    // The box service is looked up only after two frames have run on the new object.
    engine::Engine::RunFrames(2);
    m_Boxes = MessageBox::Instance();
    ASSERT_NE(m_Boxes, nullptr);
}

// The recorder goes first, so nothing sent while the base fixture closes down lands in m_Sent.
void HudFixture::TearDown() {
    framework::TcpNetworkChannel::SetPacketObserver(nullptr);
    PlayerData::SetInstance(nullptr);
    GameEntry::Sound = nullptr;
    GatewayFixture::TearDown();
}

// Can be called again within a test: m_Form and m_Hud then point at the newest form, and Click
// works on that one.
void HudFixture::OpenForm() {
    engine::GameObject* group = engine::GameObject::CreateUI("Main");
    group->AddComponent<UGuiGroupHelper>()->SetDepth(10);
    m_Form = InstantiateTemplate("Assets/ProjectRes/UI/UIGame.mold", group->GetTransform());
    ASSERT_NE(m_Form, nullptr);
    engine::Engine::RunFrames(2);
    m_Hud = UIGame::Instance();
    ASSERT_NE(m_Hud, nullptr);
}

void HudFixture::Fire(int id, std::shared_ptr<google::protobuf::Message> message) {
    m_Events.Fire(this, std::make_shared<EventArgs>(id, std::move(message)));
}

void HudFixture::FireEvent(int id, std::any userData) {
    m_Events.Fire(this, std::make_shared<EventArgs>(id, std::move(userData)));
}

// A failed ASSERT leaves only this helper, not the test that called it, so the test goes on with
// its next line.
void HudFixture::Click(const std::string& pathBelowForm) {
    engine::Transform* target = m_Form->GetTransform()->Find(pathBelowForm);
    ASSERT_NE(target, nullptr) << pathBelowForm;
    ASSERT_TRUE(engine::PointerDriver::Click(*target->GetGameObject())) << pathBelowForm;
}

std::vector<int> HudFixture::SentIds() const {
    std::vector<int> ids;
    for (const SentMessage& sent : m_Sent) {
        ids.push_back(sent.Id);
    }
    return ids;
}

std::vector<std::string> HudFixture::Played() const {
    std::vector<std::string> names;
    // The cast is unchecked and relies on the sound component running on the headless backend,
    // which keeps the list of what was played.
    for (const auto& playback : static_cast<framework::HeadlessSoundBackend&>(m_Sound->Backend()).Played()) {
        names.push_back(playback.SoundAssetName);
    }
    return names;
}

// Takes the bare file name, such as "dice.wav", and adds the folder that the recorded asset names
// carry.
int HudFixture::PlayCount(const std::string& clip) const {
    const std::vector<std::string> played = Played();
    return static_cast<int>(std::count(played.begin(), played.end(), "Assets/ProjectRes/Sounds/" + clip));
}

bool HudFixture::BoxShows(const std::string& content) const {
    const UIMsgBox* box = m_Boxes->msgBox;
    return box != nullptr && box->IsShow() && box->content->GetText() == content;
}

} // namespace rb::test
