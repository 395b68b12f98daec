#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Resources.h"
#include "engine/Time.h"
#include "framework/FrameworkComponent.h"
#include "framework/FrameworkRegistry.h"
#include "framework/event/EventComponent.h"
#include "framework/localization/LocalizationComponent.h"
#include "framework/network/NetworkComponent.h"
#include "net/ClientAPI.h"
#include "net/NetworkChannelHelper.h"
#include "shell/DeploymentSettings.h"
#include "shell/GameEntry.h"
#include "support/LoopbackPeer.h"
#include "ui/ConnectionLostBox.h"
#include "ui/UIMsgBox.h"

namespace rb::test {

// The client's side of the gateway as the game runs it: the framework's event and network components driven
// by the engine's frame loop on a manual clock, GameEntry pointing at them, a message box with the subscriber
// that shows the connection-lost box in it, and channel "main"
// with the real helper connected to a loopback peer. The clock stands still unless a test steps it, so waits
// on the sockets move no game time.
class GatewayFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset(std::make_shared<engine::ManualClock>(0.0));
        engine::Engine::AddHook(engine::FramePhase::AfterLate, [] {
            framework::FrameworkRegistry::Update(engine::Time::DeltaTime(), engine::Time::UnscaledDeltaTime());
        });
        Wire();
        // As the start-up scene's entry has it: the box that tells of a lost connection.
        m_ConnectionLostBox.emplace();
        // Restart forgets the framework and empties GameEntry; the "new scene 0" is these same components.
        m_LoadStartScene = GameEntry::LoadStartScene;
        GameEntry::LoadStartScene = [this] {
            ++m_Restarts;
            Wire();
        };
        m_Localization.AddRawString("UIMsgBox.Disconnect", "网络连接已断开");
        engine::Resources::SetOverride("ClientMsgDef", Registry());
        ClientAPI::Reset();
    }

    void TearDown() override {
        m_Network.Shutdown();
        m_ConnectionLostBox.reset();
        m_Peer.reset();
        ClientAPI::Reset();
        engine::Resources::ClearOverrides();
        DeploymentSettings::Clear();
        GameEntry::Event = nullptr;
        GameEntry::Network = nullptr;
        GameEntry::MsgBox = nullptr;
        GameEntry::LoadStartScene = m_LoadStartScene;
        GameEntry::Localization = nullptr;
        engine::Engine::Reset();
    }

    void Wire() {
        for (framework::FrameworkComponent* component :
             std::initializer_list<framework::FrameworkComponent*>{&m_Events, &m_Localization, &m_Network}) {
            framework::FrameworkRegistry::Register(component);
        }
        GameEntry::Event = &m_Events;
        GameEntry::Network = &m_Network;
        GameEntry::MsgBox = &m_MsgBox;
        GameEntry::Localization = &m_Localization;
    }

    // The shipped registry plus an id that names no message.
    static std::string Registry() {
        return engine::Resources::LoadText("ClientMsgDef").value_or("") + "10999:NoSuchMessage\n";
    }

    // Creates channel "main" (in place of an earlier one) and connects it to a fresh peer, as the login does.
    void Connect() {
        CreateChannel();
        m_Peer = std::make_unique<LoopbackPeer>();
        m_Channel->Connect("127.0.0.1", m_Peer->Port());
        ASSERT_TRUE(RunUntil([&] { return m_Channel->Connected() && m_Peer->Accepted(); }));
    }

    void CreateChannel() {
        m_Network.DestroyNetworkChannel("main");
        ClientAPI::Reset();
        m_Channel = m_Network.CreateNetworkChannel("main", std::make_shared<NetworkChannelHelper>());
        ASSERT_NE(m_Channel, nullptr);
    }

    // Frames until the condition holds; bounded in wall time since the peer is a real socket.
    static bool RunUntil(const std::function<bool()>& condition) {
        return engine::Engine::RunUntilReal(condition, 5.0);
    }

    // Waits for the peer to hold `count` whole frames and returns them.
    std::vector<WireFrame> ReceivedFrames(std::size_t count) {
        EXPECT_TRUE(RunUntil([&] { return SplitFrames(m_Peer->Received()).size() >= count; }));
        return SplitFrames(m_Peer->Received());
    }

    framework::EventComponent m_Events;
    framework::LocalizationComponent m_Localization;
    framework::NetworkComponent m_Network;
    UIMsgBox m_MsgBox;
    std::optional<ConnectionLostBox> m_ConnectionLostBox;
    int m_Restarts = 0;
    std::function<void()> m_LoadStartScene;
    std::unique_ptr<LoopbackPeer> m_Peer;
    framework::INetworkChannel* m_Channel = nullptr;
};

} // namespace rb::test
