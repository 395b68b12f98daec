#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "framework/entity/EntityComponent.h"
#include "shell/GameEntry.h"

namespace rb::engine {
class GameObject;
}
namespace rb::framework {
class EventComponent;
}

namespace rb {
class GridMap;
}

namespace rb::test {

// A fresh engine on the manual clock with the framework's event, resource and entity components (reached
// through GameEntry as the game does), the entity group of pawns, the shipped assets but for a small "Role"
// template of the test's own (a box collider on its root, a "RotaAble" child) and, on request, a ring board of
// nodes one unit apart on a line.
class WorldFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Node i stands at (i, 0, 0); the table is built at the next frame.
    static GridMap* MakeBoard(int nodes);
    // Frames until the condition holds, at most `seconds` of the manual clock.
    static bool RunUntil(const std::function<bool()>& condition, double seconds = 10.0);
    // The logic of a shown entity as a T, or null.
    template <class T>
    static T* Logic(int localId) {
        framework::Entity* entity = GameEntry::Entity->GetEntity(localId);
        return entity != nullptr ? dynamic_cast<T*>(entity->Logic()) : nullptr;
    }

    std::filesystem::path m_Root;
    engine::GameObject* m_Framework = nullptr;
};

} // namespace rb::test
