#include "world/WorldFixture.h"

#include <unistd.h>

#include <fstream>

#include "board/BoardComponents.h"
#include "board/GridMap.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "framework/BaseComponent.h"
#include "framework/FrameworkRegistry.h"
#include "framework/event/EventComponent.h"
#include "framework/resource/ResourceComponent.h"
#include "login/PlayerData.h"
#include "ui/GameUIComponents.h"
#include "world/EntityIDMap.h"

namespace rb::test {

namespace {

// The figure as the code expects it of the "Role" asset; its height is 0.5 + 2 * 1.5 = 3.5.
constexpr const char* kRole = R"({"objects": [{
    "name": "Role",
    "transform": {"scale": [1, 1.5, 1]},
    "components": [{"type": "BoxCollider", "fields": {"Center": [0, 0.5, 0], "Size": [1, 2, 1]}}],
    "children": [{"name": "RotaAble", "transform": {"position": [0, 0.2, 0]}, "children": [{
        "name": "Model",
        "components": [{"type": "Animator", "fields": {"Parameters": [
            {"name": "IsMove", "type": "Bool"}, {"name": "Relive", "type": "Trigger"},
            {"name": "Jump", "type": "Trigger"}]}}]
    }]}, {
        "name": "PawnTop",
        "components": [{"type": "UIPawnTop", "fields": {"pawnName": {"ref": "Role/PawnTop/Name"},
                                                        "floatTextTemplate": {"ref": "Role/PawnTop/FloatText"}}}],
        "children": [{"name": "Name", "rect": {}, "components": [{"type": "Text"}]},
                     {"name": "FloatText", "active": false, "rect": {}, "components": [{"type": "Text"}]}]
    }]
}]})";

} // namespace

// The engine, registry and GameEntry state is static and outlives a test, so it is cleared before
// anything is built, whatever ran earlier in the process.
void WorldFixture::SetUp() {
    engine::Engine::Reset();
    framework::FrameworkRegistry::Clear();
    GameEntry::ClearProperties();
    // The process id keeps test processes running side by side apart, and the test name separates
    // tests within one. Leftovers from an aborted run under the same name are deleted next.
    m_Root = std::filesystem::temp_directory_path() / ("rb-world-" + std::to_string(::getpid()) + "-" +
                                                       testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(m_Root);
    engine::Application::SetPersistentDataPath(m_Root.string());
    // The shipped assets, with the test's own figure in place of the shipped one.
    const auto updated = std::filesystem::path(framework::ResourceComponent::ReadWritePath());
    // An ofstream does not create missing directories; without this the figure would silently not
    // be written.
    std::filesystem::create_directories(updated / "ProjectRes/Entity");
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // anything loads it.
    std::ofstream(updated / "ProjectRes/Entity/Role.mold") << kRole;
    RegisterBoardComponents();
    // The figure names the UIPawnTop component, so its type has to be known before the figure is
    // loaded.
    RegisterGameUIComponents();

    m_Framework = engine::GameObject::Create("Framework");
    GameEntry::Base = m_Framework->AddComponent<framework::BaseComponent>();
    GameEntry::Event = m_Framework->AddComponent<framework::EventComponent>();
    GameEntry::Resource = m_Framework->AddComponent<framework::ResourceComponent>();
    GameEntry::Resource->SetResourceMode(framework::ResourceMode::Updatable);
    GameEntry::Entity = m_Framework->AddComponent<framework::EntityComponent>();
    GameEntry::Entity->AddEntityGroup("PawnEntityGroup", 60, 60, 60, 1);
    EntityIDMap::Init();
    PlayerData::InitData();
}

void WorldFixture::TearDown() {
    // Emptied first: what the reset deletes must not reach the components it deletes with them.
    GameEntry::ClearProperties();
    framework::FrameworkRegistry::Clear();
    // Deletes the framework object with its components, so m_Framework must not be used after
    // this.
    engine::Engine::Reset();
    EntityIDMap::Clear();
    PlayerData::SetInstance(nullptr);
    engine::Application::ResetForTests();
    std::filesystem::remove_all(m_Root);
}

// The GridMap component is added last, when its child nodes already exist. Node 3 is placed at
// (3.5, 0, 0.5) so that its stand point comes out at (3, 0, 0).
GridMap* WorldFixture::MakeBoard(int nodes) {
    engine::GameObject* board = engine::GameObject::Create("GridMap");
    for (int i = 0; i < nodes; ++i) {
        engine::GameObject* node =
            engine::GameObject::Create(std::string(GridMap::itemName) + "-" + std::to_string(i), board->GetTransform());
        // The stand point is half a unit off the node object, as the scene's nodes are authored.
        node->GetTransform()->SetPosition({i + 0.5f, 0.0f, 0.5f});
    }
    return board->AddComponent<GridMap>();
}

bool WorldFixture::RunUntil(const std::function<bool()>& condition, double seconds) {
    return engine::Engine::RunUntil(condition, seconds);
}

} // namespace rb::test
