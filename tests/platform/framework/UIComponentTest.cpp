/*
 * Drives UIComponent through opening, covering, pausing, refocusing, closing and shutting down
 * forms, and compares the exact order of the callbacks. The forms and the failure subscription
 * write into one list, the fixture's m_Calls, which the forms reach through g_Calls. A request to
 * open only starts the work, so a test must run a frame before it can look the form up. Most steps
 * clear the list first, so that an expectation covers one operation alone.
 */
#include <gtest/gtest.h>

#include "FrameworkFixture.h"
#include "engine/ComponentRegistry.h"
#include "framework/ui/UIComponent.h"
#include "framework/ui/UIEvents.h"

namespace rb::framework::testing {
namespace {

// The component creates forms from the registered type, so the fixture cannot hand them its list
// directly; SetUp must point this at m_Calls before any form opens.
std::vector<std::string>* g_Calls = nullptr;

class TestForm : public UIFormLogic {
public:
    void OnInit(const std::any& userData) override {
        UIFormLogic::OnInit(userData);
        // The cast throws unless the user data holds exactly a std::string, which is why Open
        // wraps one and not a character pointer.
        Record("init " + std::any_cast<std::string>(userData));
    }
    void OnOpen(const std::any& userData) override {
        UIFormLogic::OnOpen(userData);
        Record("open");
    }
    void OnClose(bool isShutdown, const std::any& userData) override {
        UIFormLogic::OnClose(isShutdown, userData);
        Record("close");
    }
    void OnPause() override { Record("pause"); }
    void OnResume() override { Record("resume"); }
    void OnCover() override { Record("cover"); }
    void OnReveal() override { Record("reveal"); }
    void OnRefocus(const std::any&) override { Record("refocus"); }
    // Counted and not logged: an entry for each frame would break the exact list comparisons.
    void OnUpdate(float, float) override { ++Updates; }
    void OnDepthChanged(int uiGroupDepth, int depthInUIGroup) override {
        Record("depth " + std::to_string(uiGroupDepth) + " " + std::to_string(depthInUIGroup));
    }
    int Updates = 0;

private:
    void Record(const std::string& what) const { g_Calls->push_back(GetGameObject()->Name() + " " + what); }
};

class UIComponentTest : public FrameworkFixture {
protected:
    void SetUp() override {
        FrameworkFixture::SetUp();
        g_Calls = &m_Calls;
        engine::ComponentRegistry::Register<TestForm>("TestForm");
        // The object takes the file's name, and Record prints that name: A.mold gives entries such
        // as "A open".
        for (const char* name : {"A", "B", "C"}) {
            WriteAsset(std::string("Assets/ProjectRes/UI/") + name + ".mold",
                       std::string(R"({"objects":[{"name":")") + name + R"(","components":[{"type":"TestForm"}]}]})");
        }
        WriteTemplate("Assets/ProjectRes/UI/NoLogic.mold", "NoLogic");
        m_UI = m_Object->AddComponent<UIComponent>();
        ASSERT_TRUE(m_UI->AddUIGroup("Dialog", 9));
        ASSERT_TRUE(m_UI->AddUIGroup("Main", 10));
        // Failures join the callbacks' list, so their order is checked too.
        Subscribe<OpenUIFormFailureEventArgs>(
            [this](const auto& e) { m_Calls.push_back("failed " + e.UIFormAssetName); });
    }
    void TearDown() override {
        g_Calls = nullptr;
        FrameworkFixture::TearDown();
    }
    // Returns the serial id at once, before the form exists. The user data is "u" plus the name,
    // so Open("B") later logs "B init uB".
    int Open(const std::string& name, bool pauseCovered = false, const std::string& group = "Main") {
        return m_UI->OpenUIForm("Assets/ProjectRes/UI/" + name + ".mold", group, 0, pauseCovered,
                                std::any(std::string("u") + name));
    }
    // Only for a form that is already open and carries a TestForm: neither the lookup nor the cast
    // is checked.
    TestForm* Logic(int serialId) const { return static_cast<TestForm*>(m_UI->GetUIForm(serialId)->Logic()); }

    UIComponent* m_UI = nullptr;
    std::vector<std::string> m_Calls;
};

TEST_F(UIComponentTest, FormsStackByDepthWithCoverPauseAndRevealAsTheyComeAndGo) {
    int a = Open("A");
    EXPECT_FALSE(m_UI->HasUIForm(a));
    Frame();
    ASSERT_TRUE(m_UI->HasUIForm(a));
    EXPECT_EQ(m_Calls, (std::vector<std::string>{"A init uA", "A open", "A depth 10 1"}));
    EXPECT_EQ(m_UI->GetUIForm(a)->Handle()->GetTransform()->Parent(), m_UI->GetUIGroup("Main")->Root->GetTransform());

    m_Calls.clear();
    int b = Open("B", true);
    Frame();
    EXPECT_EQ(m_Calls, (std::vector<std::string>{"B init uB", "B open", "B depth 10 2", "A cover", "A pause"}))
        << "a pausing form pauses (and covers) the forms under it";
    EXPECT_TRUE(m_UI->GetUIForm(a)->Paused());
    const int aUpdates = Logic(a)->Updates;
    Frame(3);
    EXPECT_EQ(Logic(a)->Updates, aUpdates) << "a paused form gets no updates";
    EXPECT_GT(Logic(b)->Updates, 0);

    m_Calls.clear();
    int c = Open("C");
    Frame();
    // C does not pause what it covers, so B is only covered; A was covered and paused before and
    // hears nothing new.
    EXPECT_EQ(m_Calls, (std::vector<std::string>{"C init uC", "C open", "C depth 10 3", "B cover"}));

    m_Calls.clear();
    m_UI->RefocusUIForm(a);
    // From the bottom, A B C becomes B C A, and the callbacks run from the top down. B was covered
    // already, so only its depth changes, and the refocus comes last.
    EXPECT_EQ(m_Calls, (std::vector<std::string>{"A depth 10 3", "A resume", "A reveal", "C depth 10 2", "C cover",
                                                 "B depth 10 1", "A refocus"}));
    EXPECT_EQ(m_UI->GetUIForm(a)->DepthInUIGroup(), 3);
    EXPECT_FALSE(m_UI->GetUIForm(a)->Covered());
    EXPECT_TRUE(m_UI->GetUIForm(c)->Covered());

    m_Calls.clear();
    EXPECT_TRUE(m_UI->CloseUIForm(a));
    EXPECT_FALSE(m_UI->HasUIForm(a));
    // A was on top, so C and B keep depths 2 and 1 and no depth callback follows.
    EXPECT_EQ(m_Calls, (std::vector<std::string>{"A close", "C reveal"}));
    EXPECT_EQ(m_UI->GetUIForm(c)->DepthInUIGroup(), 2);
    EXPECT_EQ(m_UI->GetUIForm(b)->DepthInUIGroup(), 1);
}

TEST_F(UIComponentTest, GroupDepthChangesReachEveryFormAndCloseAllEmptiesTheGroups) {
    int a = Open("A", false, "Dialog");
    int b = Open("B");
    Frame();
    m_Calls.clear();
    m_UI->SetUIGroupDepth("Dialog", 20);
    EXPECT_EQ(m_Calls, (std::vector<std::string>{"A depth 20 1"}));
    EXPECT_EQ(m_UI->GetUIGroup("Dialog")->Helper->Depth(), 20);

    m_Calls.clear();
    // No frame runs before the cancel, so C is still loading and only the first of the two calls
    // concerns it.
    int loading = Open("C");
    m_UI->CloseAllLoadingUIForms();
    m_UI->CloseAllLoadedUIForms();
    Frame(2);
    EXPECT_FALSE(m_UI->HasUIForm(a));
    EXPECT_FALSE(m_UI->HasUIForm(b));
    EXPECT_FALSE(m_UI->HasUIForm(loading)) << "a cancelled load opens nothing";
    EXPECT_EQ(m_Calls, (std::vector<std::string>{"A close", "B close"}));
}

TEST_F(UIComponentTest, ShutdownClosesEveryOpenForm) {
    Open("A");
    Open("B", false, "Dialog");
    // Until the open events are delivered they share the forms; the groups are then their only owners.
    Frame(3);
    m_Calls.clear();
    m_UI->Shutdown();
    EXPECT_EQ(m_Calls, (std::vector<std::string>{"B close", "A close"}));
    EXPECT_EQ(m_UI->UIGroupCount(), 0);
}

TEST_F(UIComponentTest, FormsWithoutLogicOrAGroupFail) {
    Open("NoLogic");
    Open("A", false, "Nowhere");
    Open("Missing");
    Frame(2);
    // This is the order of failing, not of asking: A was requested second but is reported first.
    // Its asset is valid, so only the unknown group can fail it.
    EXPECT_EQ(m_Calls, (std::vector<std::string>{"failed Assets/ProjectRes/UI/A.mold",
                                                 "failed Assets/ProjectRes/UI/NoLogic.mold",
                                                 "failed Assets/ProjectRes/UI/Missing.mold"}));
    EXPECT_TRUE(m_UI->GetAllLoadedUIForms().empty());
}

} // namespace
} // namespace rb::framework::testing
