#pragma once

#include "engine/Behaviour.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rb::engine::test {

// Every test starts and ends on a fresh engine with a manual clock of 1/60 s frames. The journal outlives the
// objects, which still write into it as the engine resets.
class EngineTest : public testing::Test {
protected:
    void SetUp() override { Engine::Reset(); }
    void TearDown() override { Engine::Reset(); }

    std::vector<std::string> journal;
};

// Writes "<label>.<Callback>" into a shared journal for every callback it receives.
class Recorder : public Behaviour {
public:
    Recorder() = default;
    Recorder(std::vector<std::string>* journal, std::string label) : Journal(journal), Label(std::move(label)) {}

    std::vector<std::string>* Journal = nullptr;
    std::string Label;

    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

private:
    void Note(const char* callback) {
        if (Journal != nullptr) {
            Journal->push_back(Label + "." + callback);
        }
    }
};

} // namespace rb::engine::test
