/*
 * Builds the scene that the board tests run in and gives them helpers to act as the server and as
 * the user. SetUp loads the message boxes, places the camera and the button canvas, then opens a
 * channel to a loopback peer and keeps the pointers that the helpers use. Deliver feeds server
 * messages in through the event component, while SentBodies and AwaitSent read what the client
 * wrote to the peer. TearDown takes the client side apart before the peer and leaves the base
 * world for last.
 */
#include "board/BoardFixture.h"

#include <fstream>
#include <sstream>

#include "board/UIFloatButton.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/Resources.h"
#include "engine/StageLoader.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerDriver.h"
#include "engine/ui/Text.h"
#include "framework/entity/EntityComponent.h"
#include "framework/event/EventComponent.h"
#include "framework/network/NetworkComponent.h"
#include "net/ClientAPI.h"
#include "net/EventArgs.h"
#include "net/MsgDef.h"
#include "net/NetworkChannelHelper.h"
#include "shell/GameEntry.h"
#include "ui/GameUIComponents.h"
#include "ui/MessageBox.h"
#include "ui/UIMsgBox.h"

namespace rb::test {

namespace {

// A file that cannot be opened gives an empty string instead of an error.
std::string ShippedText(const std::string& relative) {
    std::ifstream in(std::string(RB_ASSET_ROOT) + "/" + relative);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

void BoardFixture::SetUp() {
    WorldFixture::SetUp();
    engine::Canvas::SetScreenSize({1080.0f, 1920.0f});
    RegisterGameUIComponents();
    engine::Resources::SetOverride("ClientMsgDef", ShippedText("Resources/ClientMsgDef"));

    engine::GameObject* boxes =
        engine::StageLoader::TemplateFromText(ShippedText("ProjectRes/UI/MessageBox.mold"), "MessageBox.mold");
    ASSERT_NE(boxes, nullptr);
    engine::Object::Instantiate(boxes);
    // The template served only as the source of the copy; the instance made from it is the one
    // that stays in the scene.
    engine::Object::Destroy(boxes);

    engine::GameObject* camera = engine::GameObject::Create("GameCamera");
    camera->SetTag("GameCamera");
    // 20 up and 10 back from the origin, so the camera looks down at about 63 degrees.
    camera->GetTransform()->SetPosition({0.0f, 20.0f, -10.0f});
    camera->GetTransform()->LookAt({0.0f, 0.0f, 0.0f});
    m_Camera = camera->AddComponent<engine::Camera>();

    // The button's object starts active, as authored; the button hides it when it is created.
    engine::GameObject* canvas = engine::GameObject::CreateUI("FloatButtonCanvas");
    canvas->AddComponent<engine::Canvas>();
    canvas->AddComponent<engine::GraphicRaycaster>();
    engine::GameObject* buttonObject = engine::GameObject::CreateUI("Button", canvas->GetTransform());
    buttonObject->GetRectTransform()->SetSizeDelta({240.0f, 120.0f});
    buttonObject->AddComponent<engine::Image>();
    auto* button = buttonObject->AddComponent<engine::Button>();
    engine::GameObject::CreateUI("Caption", buttonObject->GetTransform())->AddComponent<engine::Text>();
    auto owned = std::make_unique<UIFloatButton>();
    owned->floatBtn = button;
    owned->offset = {0.0f, 1.5f, 0.0f};
    // Taken before the move, which leaves `owned` empty; the check at the end of SetUp needs the
    // address.
    UIFloatButton* floatButton = owned.get();
    canvas->AddComponent(std::move(owned));

    auto* network = m_Framework->AddComponent<framework::NetworkComponent>();
    GameEntry::Network = network;
    ClientAPI::Reset();
    framework::INetworkChannel* channel =
        network->CreateNetworkChannel("main", std::make_shared<NetworkChannelHelper>());
    m_Peer = std::make_unique<LoopbackPeer>();
    channel->Connect("127.0.0.1", m_Peer->Port());
    // Both ends must agree: the client may count as connected before the peer has accepted. The
    // wait is in real time, as the bytes cross a real socket.
    ASSERT_TRUE(engine::Engine::RunUntilReal([&] { return channel->Connected() && m_Peer->Accepted(); }, 5.0));

    engine::Engine::RunFrames(2);
    m_Boxes = MessageBox::Instance();
    ASSERT_NE(m_Boxes, nullptr);
    m_Box = m_Boxes->msgBox;
    GameEntry::MsgBox = m_Box;
    m_Button = UIFloatButton::Instance();
    // The singleton must be the button built above, or the tests would watch a different one.
    ASSERT_EQ(m_Button, floatButton);
}

void BoardFixture::TearDown() {
    // As the framework shuts down: entities leave while the components they reach are still there.
    if (GameEntry::Entity != nullptr) {
        GameEntry::Entity->Shutdown();
    }
    if (GameEntry::Network != nullptr) {
        GameEntry::Network->Shutdown();
    }
    m_Peer.reset();
    ClientAPI::Reset();
    engine::Resources::ClearOverrides();
    // The network component was added to the base fixture's framework, so the base goes last.
    WorldFixture::TearDown();
}

engine::GameObject* BoardFixture::MakeBuilding(const glm::vec3& position) {
    engine::GameObject* building = engine::GameObject::Create("House");
    building->GetTransform()->SetPosition(position);
    return building;
}

// The event is handled during the frame run here, so a caller can check the effects as soon as
// this returns.
void BoardFixture::Deliver(int id, std::shared_ptr<google::protobuf::Message> msg) {
    GameEntry::Event->Fire(nullptr, std::make_shared<EventArgs>(id, std::move(msg)));
    engine::Engine::RunFrames(1);
}

// Splits the whole received stream again on each call, so the result holds every matching request
// since the connection, in order of arrival.
std::vector<std::string> BoardFixture::SentBodies(int id) {
    std::vector<std::string> bodies;
    for (const WireFrame& frame : SplitFrames(m_Peer->Received())) {
        if (frame.Id == id) {
            bodies.push_back(frame.Body);
        }
    }
    return bodies;
}

// `count` is a total since SetUp, not since this call: with one request already in, a count of 1
// succeeds at once. Gives false after 5 real seconds.
bool BoardFixture::AwaitSent(int id, std::size_t count) {
    return engine::Engine::RunUntilReal([&] { return SentBodies(id).size() >= count; }, 5.0);
}

bool BoardFixture::BoxShown() const {
    return m_Box != nullptr && m_Box->IsShow();
}

// Empty text stands for "no box", which lets tests compare against "" without asking BoxShown
// first.
std::string BoardFixture::BoxText() const {
    return BoxShown() ? m_Box->content->GetText() : std::string();
}

bool BoardFixture::ClickOk() {
    return engine::PointerDriver::Click(*m_Box->okBtn->GetGameObject());
}

bool BoardFixture::ClickClose() {
    return engine::PointerDriver::Click(*m_Box->closeButton->GetGameObject());
}

} // namespace rb::test
