/*
 * Checks the order in which a procedure machine calls its states, and how it guards state changes
 * and shared data. Two small states append a line to one global log from each callback, so a whole
 * run can be compared with a single expected list. The first test drives the machine through a
 * component configured by type names, the second uses the manager directly with a list of
 * instances.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/procedure/ProcedureBase.h"
#include "framework/procedure/ProcedureComponent.h"

namespace rb::framework {
namespace {

// Shared by both states and both tests, so a test must clear it before it starts.
std::vector<std::string> g_Calls;

// ProcedureA names this type as its target before the class is defined.
class ProcedureB;

class ProcedureA : public ProcedureBase {
public:
    void OnInit(ProcedureManager&) override { g_Calls.push_back("A init"); }
    void OnEnter(ProcedureManager&) override { g_Calls.push_back("A enter"); }
    void OnUpdate(ProcedureManager& owner, float elapse, float real) override {
        g_Calls.push_back("A update " + std::to_string(elapse) + " " + std::to_string(real));
        // The data item has to be set before the change is requested, because B reads it on entry;
        // the expected "B enter Main" proves it arrived.
        owner.SetString("NextSceneName", "Main");
        ChangeState<ProcedureB>(owner);
    }
    void OnLeave(ProcedureManager&, bool isShutdown) override {
        g_Calls.push_back(std::string("A leave ") + (isShutdown ? "shutdown" : "change"));
    }
    void OnDestroy(ProcedureManager&) override { g_Calls.push_back("A destroy"); }
};

class ProcedureB : public ProcedureBase {
public:
    void OnInit(ProcedureManager&) override { g_Calls.push_back("B init"); }
    void OnEnter(ProcedureManager& owner) override { g_Calls.push_back("B enter " + owner.GetString("NextSceneName")); }
    void OnUpdate(ProcedureManager&, float, float) override { g_Calls.push_back("B update"); }
    void OnLeave(ProcedureManager&, bool isShutdown) override {
        g_Calls.push_back(std::string("B leave ") + (isShutdown ? "shutdown" : "change"));
    }
    void OnDestroy(ProcedureManager&) override { g_Calls.push_back("B destroy"); }
};

TEST(ProcedureTest, ConfiguredMachineRunsCallbacksInOrderAcrossAChangeFromUpdate) {
    g_Calls.clear();
    ProcedureComponent::RegisterType<ProcedureA>("ProcedureA");
    ProcedureComponent::RegisterType<ProcedureB>("ProcedureB");
    ProcedureComponent procedures;
    // The last name was never registered, yet the machine must still start with the other two.
    procedures.m_AvailableProcedureTypeNames = {"ProcedureA", "ProcedureB", "ProcedureMissing"};
    procedures.m_EntranceProcedureTypeName = "ProcedureA";
    ASSERT_TRUE(procedures.StartMachine());

    // The two updates differ in their second argument so that swapped times would show. The first
    // runs A, which asks for B; the second must reach B alone.
    procedures.FrameworkUpdate(0.5f, 0.25f);
    procedures.FrameworkUpdate(0.5f, 0.5f);
    EXPECT_NE(procedures.GetProcedure<ProcedureB>(), nullptr);
    EXPECT_EQ(procedures.CurrentProcedure(), procedures.GetProcedure<ProcedureB>());
    // Only the current state gets a leave call, flagged as shutdown. Both states are then
    // destroyed in the order they were listed.
    procedures.Shutdown();

    EXPECT_EQ(g_Calls,
              (std::vector<std::string>{"A init", "B init", "A enter", "A update 0.500000 0.250000", "A leave change",
                                        "B enter Main", "B update", "B leave shutdown", "A destroy", "B destroy"}));
}

TEST(ProcedureTest, DataItemsAreTypedAndUnlistedTargetsAreRefused) {
    g_Calls.clear();
    ProcedureManager manager;
    std::vector<std::unique_ptr<ProcedureBase>> list;
    // Only B is listed, so A can be neither started nor changed to. Both refusals leave the
    // manager usable, and B stays current after the second.
    list.push_back(std::make_unique<ProcedureB>());
    ASSERT_TRUE(manager.Initialize(std::move(list)));
    EXPECT_FALSE(manager.StartProcedure<ProcedureA>());
    ASSERT_TRUE(manager.StartProcedure<ProcedureB>());
    EXPECT_FALSE(manager.ChangeProcedure(typeid(ProcedureA)));
    EXPECT_EQ(manager.CurrentProcedure(), manager.GetProcedure<ProcedureB>());

    manager.SetData("Count", 3);
    EXPECT_EQ(*manager.GetData<int>("Count"), 3);
    // Asking for the wrong type gives null instead of a conversion. GetString turns both a wrong
    // type and an absent item into an empty string, so it cannot tell them apart.
    EXPECT_EQ(manager.GetData<std::string>("Count"), nullptr);
    EXPECT_EQ(manager.GetString("Count"), "");
    EXPECT_EQ(manager.GetString("Absent"), "");
}

} // namespace
} // namespace rb::framework
