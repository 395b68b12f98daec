/*
 * Checks how the framework hangs on the engine's frame loop: frames deliver queued events,
 * shutdown empties the registry, game speed maps to the engine's time scale, and procedures start
 * at the right moment. The fixture supplies the object, base and event components. Most tests add
 * a small recording type to that object, run frames, and read what was recorded.
 */
#include <gtest/gtest.h>

#include <vector>

#include "FrameworkFixture.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "framework/procedure/ProcedureBase.h"
#include "framework/procedure/ProcedureComponent.h"

namespace rb::framework::testing {
namespace {

// Subscribing uses the static EventId while delivery goes by the virtual Id(), so the two must
// agree.
struct Ping : GameEventArgs {
    static constexpr int EventId = 1;
    int Id() const override { return EventId; }
};

class RecordingComponent : public FrameworkComponent {
public:
    void Shutdown() override { ++ShutdownCalls; }
    int ShutdownCalls = 0;
};

// Needs no behaviour of its own: it exists so that a registered name can be created and become the
// current procedure.
class EntranceProcedure : public ProcedureBase {};

class EntryLike : public engine::Behaviour {
public:
    // Reads the procedure at the moment Start runs, so Procedures must be assigned before the
    // first frame.
    void Start() override {
        Started = true;
        SawProcedure = Procedures->CurrentProcedure() != nullptr;
    }
    ProcedureComponent* Procedures = nullptr;
    bool Started = false;
    bool SawProcedure = false;
};

using BaseComponentTest = FrameworkFixture;

// Fire only queues. The count stays 0 until a frame runs the framework update, then becomes 1.
TEST_F(BaseComponentTest, EngineFramesDriveTheFrameworkUpdate) {
    int delivered = 0;
    m_Events->Subscribe(Ping::EventId, [&](const void*, const GameEventArgs&) { ++delivered; });
    m_Events->Fire(nullptr, std::make_shared<Ping>());
    EXPECT_EQ(delivered, 0);
    Frame();
    EXPECT_EQ(delivered, 1);
}

// Two events are queued and one frame runs with two BaseComponents on the object; each event must
// arrive once, giving 2.
TEST_F(BaseComponentTest, OnlyTheRegisteredBaseDrivesSoASecondOneDoesNotDoubleTheStep) {
    m_Object->AddComponent<BaseComponent>();
    int delivered = 0;
    m_Events->Subscribe(Ping::EventId, [&](const void*, const GameEventArgs&) { ++delivered; });
    m_Events->Fire(nullptr, std::make_shared<Ping>());
    m_Events->Fire(nullptr, std::make_shared<Ping>());
    Frame();
    EXPECT_EQ(delivered, 2);
}

TEST_F(BaseComponentTest, ShutdownRunsEveryComponentsShutdownThenEmptiesTheRegistry) {
    auto* recording = m_Object->AddComponent<RecordingComponent>();
    m_Events->Subscribe(Ping::EventId, [](const void*, const GameEventArgs&) {});
    // The component objects outlive their registry entries, so `recording` and `m_Events` can
    // still be read afterwards, although Get no longer finds the event component.
    m_Base->ShutdownFramework();
    EXPECT_EQ(recording->ShutdownCalls, 1);
    EXPECT_EQ(m_Events->Count(Ping::EventId), 0);
    EXPECT_TRUE(FrameworkRegistry::Components().empty());
    EXPECT_EQ(FrameworkRegistry::Get<EventComponent>(), nullptr);
}

TEST_F(BaseComponentTest, GameSpeedIsTheEngineTimeScale) {
    m_Base->SetGameSpeed(2.0f);
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 2.0f);
    m_Base->PauseGame();
    EXPECT_TRUE(m_Base->IsGamePaused());
    // Resetting also ends the pause, and the speed becomes 1 rather than the 2 set before pausing.
    m_Base->ResetNormalGameSpeed();
    EXPECT_FLOAT_EQ(m_Base->GameSpeed(), 1.0f);
}

TEST_F(BaseComponentTest, ComponentsOnTemplatesAreNotLookedUp) {
    // An object created between BeginBuild and EndBuild is a template. It stays one afterwards, so
    // the component added after EndBuild is still not registered; the copy made by Instantiate is.
    engine::World::Get().BeginBuild();
    engine::GameObject* templ = engine::GameObject::Create("Template");
    engine::World::Get().EndBuild();
    templ->AddComponent<RecordingComponent>();
    EXPECT_EQ(FrameworkRegistry::Get<RecordingComponent>(), nullptr);
    auto* live = engine::Object::Instantiate(templ)->GetComponent<RecordingComponent>();
    EXPECT_EQ(FrameworkRegistry::Get<RecordingComponent>(), live);
}

TEST_F(BaseComponentTest, ProcedureMachineInASceneStartsOnlyAfterEveryStartOfItsFrame) {
    ProcedureComponent::RegisterType<EntranceProcedure>("EntranceProcedure");
    auto* procedures = m_Object->AddComponent<ProcedureComponent>();
    // The entrance name must be among the available names, and both refer to the name passed to
    // RegisterType.
    procedures->m_AvailableProcedureTypeNames = {"EntranceProcedure"};
    procedures->m_EntranceProcedureTypeName = "EntranceProcedure";
    // Created after the procedure component, as an entry object may be; its Start must still come first.
    auto* entry = engine::GameObject::Create("Entry")->AddComponent<EntryLike>();
    entry->Procedures = procedures;
    Frame();
    EXPECT_TRUE(entry->Started);
    // Start saw no procedure, yet one is current when the same single frame ends, so the machine
    // starts between those two points.
    EXPECT_FALSE(entry->SawProcedure);
    EXPECT_NE(procedures->CurrentProcedure(), nullptr);
}

TEST_F(BaseComponentTest, AnEntranceThatCannotStartIsReportedOnceNotEveryFrame) {
    auto* procedures = m_Object->AddComponent<ProcedureComponent>();
    // No available names are set, so the entrance cannot be found. Three frames run, and the error
    // must be logged once.
    procedures->m_EntranceProcedureTypeName = "NoSuchProcedure";
    engine::LogCapture log;
    Frame();
    Frame();
    Frame();
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "Entrance procedure 'NoSuchProcedure' is not available."), 1);
    EXPECT_EQ(procedures->CurrentProcedure(), nullptr);
}

} // namespace
} // namespace rb::framework::testing
