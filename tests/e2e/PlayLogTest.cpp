/*
 * Checks what a play log writes down for boxes and alerts, and how it names network messages. The
 * fixture builds just the message service from its template, without server or login, and starts
 * the log last, once the service is in place. Frames are run by hand between the calls, so each
 * test decides what falls into the same frame.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/PlayLog.h"
#include "baseMsg.pb.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/StageLoader.h"
#include "engine/ui/Canvas.h"
#include "net/MsgDef.h"
#include "net/ProtoPacket.h"
#include "shell/GameEntry.h"
#include "ui/GameUIComponents.h"
#include "ui/MessageBox.h"
#include "wireOrder.pb.h"

namespace {

using namespace rb;

// The shipped message service on a fresh engine, watched by a play log.
class PlayLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        engine::Canvas::SetScreenSize({540.0f, 960.0f});
        RegisterGameUIComponents();
        engine::GameObject* original = engine::StageLoader::LoadTemplate("Assets/ProjectRes/UI/MessageBox.mold");
        ASSERT_NE(original, nullptr);
        engine::Object::Instantiate(original);
        // Only the copy stays; the loaded original has served its purpose as a template.
        engine::Object::Destroy(original);
        engine::Engine::RunFrames(2);
        m_Service = MessageBox::Instance();
        ASSERT_NE(m_Service, nullptr);
        // No start-up scene runs here to fill in this entry, so it is set by hand.
        GameEntry::MsgBox = m_Service->msgBox;
        m_Log.Start();
    }
    void TearDown() override {
        m_Log.Stop();
        GameEntry::ClearProperties();
        engine::Engine::Reset();
    }

    PlayLog m_Log;
    // Not owned: the engine holds the object, and the pointer is dead after the reset in TearDown.
    MessageBox* m_Service = nullptr;
};

TEST_F(PlayLogTest, EveryBoxAndAlertShownIsToldWithItsText) {
    m_Service->ShowOkBox("第一");
    // Gives the first box a frame of its own before the second replaces it.
    engine::Engine::RunFrames(1);
    // A box replacing the open one, and the same text again after the box was closed.
    m_Service->ShowOkBox("第二");
    engine::Engine::RunFrames(1);
    m_Service->msgBox->OnClickOkBtn();
    engine::Engine::RunFrames(1);
    m_Service->ShowOkBox("第二");
    // Two alerts in one frame are two lines.
    m_Service->ShowAlert("房租 100");
    m_Service->ShowAlert("罚款 200");
    engine::Engine::RunFrames(3);
    const std::vector<std::string> expected = {"box \"第一\"", "box \"第二\"", "box \"第二\"", "alert \"房租 100\"",
                                               "alert \"罚款 200\""};
    // Compares the whole list, so a missing, repeated or reordered line fails too.
    EXPECT_EQ(m_Log.Lines(), expected);
}

TEST(PlayLogNames, MessagesAreNamedByTypeOrRegistryOrId) {
    // The table knows two ids. 10098 carries no message and is named from it; 4242 is not in it
    // and falls back to the number. 10046 is missing as well, so its name must come from the
    // message.
    MsgDef::Instance().Load("10003:HeartBeat\n10098:SrvTimeRes\n");
    EXPECT_EQ(PlayLog::MessageName(ProtoPacket(10003, std::make_shared<ptm::HeartBeat>())), "HeartBeat");
    EXPECT_EQ(PlayLog::MessageName(ProtoPacket(10098)), "SrvTimeRes");
    EXPECT_EQ(PlayLog::MessageName(ProtoPacket(4242)), "message 4242");
    // A wire-order view goes by the message it reads.
    EXPECT_EQ(PlayLog::MessageName(ProtoPacket(10046, std::make_shared<ptm::wire::EntityAOISInOrder>())), "EntityAOIS");
    // The registry is shared by the process, so the small table is replaced again for later tests.
    MsgDef::Instance().Init();
}

} // namespace
