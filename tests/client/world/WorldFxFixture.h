#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/StageLoader.h"
#include "world/WorldComponents.h"

namespace rb::test {

// A fresh engine on the manual clock (60 frames a second) with the world's components registered.
class WorldFxFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        RegisterWorldComponents();
    }
    void TearDown() override { engine::Engine::Reset(); }

    // A live copy of a shipped template.
    static engine::GameObject* Spawn(const std::string& assetName) {
        engine::GameObject* original = engine::StageLoader::LoadTemplate(assetName);
        if (original == nullptr) {
            return nullptr;
        }
        engine::GameObject* copy = engine::Object::Instantiate(original);
        engine::Object::Destroy(original);
        return copy;
    }
    static engine::GameObject* SpawnRole() { return Spawn("Assets/ProjectRes/Entity/Role.mold"); }
};

} // namespace rb::test
