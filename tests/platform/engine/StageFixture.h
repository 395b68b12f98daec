/*
 * Provides the fixture and the probe component shared by the scene and stage tests. Set-up points
 * the engine at the test assets and registers the component's fields by name, so stage files can
 * author them. When the engine awakens a component, it stores what it could see and reports to the
 * fixture's journal.
 */
#pragma once

#include "EngineFixture.h"

#include "engine/Application.h"
#include "engine/ComponentRegistry.h"
#include "engine/Maths.h"
#include "engine/Ref.h"

namespace rb::engine::test {

// An authored component with a field of each kind; what it saw at Awake tells whether fields came first.
struct TestLink : Behaviour {
    std::string Label;
    Ref<GameObject> Target;
    Transform* Anchor = nullptr;
    TestLink* Peer = nullptr;
    std::vector<int> Steps;
    Color Tint{1.0f};

    std::string TargetAtAwake;
    bool bFoundPawnAtAwake = false;
    // Loaded components are created by the engine, so a test can't hand each its journal; one
    // pointer shared by the type does that job.
    inline static std::vector<std::string>* Journal = nullptr;

    void Awake() override {
        // An unset reference is recorded as an empty string, so a test can tell it from a target
        // that was already in place.
        TargetAtAwake = Target ? Target->Name() : "";
        bFoundPawnAtAwake = GameObject::Find("Pawn") != nullptr;
        Note("Awake");
    }
    void Start() override { Note("Start"); }

private:
    void Note(const char* callback) {
        // Without a running fixture there is no journal, and the callback is simply not recorded.
        if (Journal != nullptr) {
            Journal->push_back(Label + "." + callback);
        }
    }
};

// The engine reads the test's own small asset folder (tests/platform/engine/assets).
class StageTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Application::SetAssetRoot(RB_ENGINE_TEST_ASSETS);
        ComponentRegistry::Register<TestLink>("TestLink")
            .Field("Label", &TestLink::Label)
            .Field("Target", &TestLink::Target)
            .Field("Anchor", &TestLink::Anchor)
            .Field("Peer", &TestLink::Peer)
            .Field("Steps", &TestLink::Steps)
            .Field("Tint", &TestLink::Tint);
        TestLink::Journal = &journal;
    }
    void TearDown() override {
        EngineTest::TearDown();
        // The journal belongs to the fixture and dies with it, so the shared pointer must not
        // outlive this test.
        TestLink::Journal = nullptr;
        Application::ResetForTests();
    }
};

} // namespace rb::engine::test
