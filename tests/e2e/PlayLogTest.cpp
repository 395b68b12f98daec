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
#include "game.pb.h"
#include "net/MsgDef.h"
#include "net/ProtoPacket.h"
#include "shell/GameEntry.h"
#include "ui/GameUIComponents.h"
#include "ui/MessageBox.h"
#include "ui/UIMsgBox.h"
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

// A box is told when it is shown, even when another replaces it within the frame, and a box queued behind the
// open one is told when it comes, whatever the text of the one before.
TEST_F(PlayLogTest, ABoxReplacedInItsFrameOrQueuedBehindAnotherIsTold) {
    UIMsgBox* box = m_Service->msgBox;
    m_Service->ShowOkBox("房租 100");
    m_Service->ShowOkBox("你已破产");
    engine::Engine::RunFrames(1);
    box->SetBrokenMsgBox("你已破产", [] { return true; });
    box->OnClickOkBtn();
    engine::Engine::RunFrames(2);
    const std::vector<std::string> expected = {"box \"房租 100\"", "box \"你已破产\"", "box \"你已破产\""};
    EXPECT_EQ(m_Log.Lines(), expected);
}

// A frame flood: a few of each line a second and a count, and only the last lines in memory.
TEST_F(PlayLogTest, AFloodOfLinesCostsAFewLinesASecondAndAKeptTail) {
    std::vector<std::string> written;
    m_Log.AddWriter([&](const std::string& line) { written.push_back(line.substr(line.find("] ") + 2)); });
    const std::string heartbeat = "recv HeartBeat (10003) on main";
    const std::string casino = "node 3 Casino: IntoCasino";
    for (int i = 0; i < 100000; ++i) {
        m_Log.Write(heartbeat);
        m_Log.Write(casino);
    }
    engine::Engine::RunFor(1.1);
    m_Log.Write(heartbeat);
    std::vector<std::string> flood;
    for (int i = 0; i < engine::RepeatFilter::Burst; ++i) {
        flood.insert(flood.end(), {heartbeat, casino});
    }
    const std::string more = std::to_string(100000 - engine::RepeatFilter::Burst);
    flood.insert(flood.end(), {"repeated " + more + " more times within 1 s: " + heartbeat,
                               "repeated " + more + " more times within 1 s: " + casino, heartbeat});
    EXPECT_EQ(written, flood);

    // Lines that all differ are all written, and memory keeps the last of them.
    for (int i = 0; i < 5 * static_cast<int>(PlayLog::KeptLines); ++i) {
        m_Log.Write("line " + std::to_string(i));
    }
    EXPECT_EQ(written.size(), flood.size() + 5 * PlayLog::KeptLines);
    EXPECT_GE(m_Log.Lines().size(), PlayLog::KeptLines);
    EXPECT_LE(m_Log.Lines().size(), 2 * PlayLog::KeptLines);
    EXPECT_EQ(m_Log.Lines().back(), "line " + std::to_string(5 * PlayLog::KeptLines - 1));
    // A huge text is cut.
    m_Log.Write(std::string(100000, 'x'));
    EXPECT_EQ(m_Log.Lines().back().size(), PlayLog::MaxLineBytes + 3);
}

// What the server names a node's owner or says of it reaches the terminal with no control in it.
TEST_F(PlayLogTest, ServerTextIsPrintedWithItsControlsWrittenOut) {
    ptm::IntoNodeResp resp;
    resp.set_nodeid(4);
    resp.set_content("\x1b]0;pwned\x07\r\xc2\x9b"
                     "2J");
    resp.set_ownername("evil\xe2\x80\xae"
                       "gpj.exe\\");
    m_Log.Write(PlayLog::NodeEventLine(resp));
    m_Service->ShowAlert("\x1b[31m乙方\x08");
    engine::Engine::RunFrames(2);
    ASSERT_EQ(m_Log.Lines().size(), 2u);
    EXPECT_EQ(m_Log.Lines()[0],
              "node 4 None: NoneNodeEvent \"\\x1b]0;pwned\\x07\\x0d\\u009b2J\" owner \"evil\\u202egpj.exe\\\\\"");
    EXPECT_EQ(m_Log.Lines()[1], "alert \"\\x1b[31m乙方\\x08\"");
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
