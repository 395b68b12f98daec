#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <random>
#include <string>

#include "engine/Application.h"
#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "framework/BaseComponent.h"
#include "framework/FrameworkRegistry.h"
#include "framework/event/EventComponent.h"
#include "framework/resource/ResourceComponent.h"

namespace rb::framework::testing {

// Builds template objects from the names, component types and children of a scene file; enough for tests that
// only need objects to exist, without the engine's full loader.
inline std::vector<engine::GameObject*> LoadNamesOnly(const std::string&, const std::string& text, std::string& error) {
    nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
    if (document.is_discarded() || !document.contains("objects")) {
        error = "not a scene file";
        return {};
    }
    std::vector<engine::GameObject*> roots;
    engine::World::Get().BeginBuild();
    std::function<engine::GameObject*(const nlohmann::json&, engine::Transform*)> build =
        [&](const nlohmann::json& object, engine::Transform* parent) {
            engine::GameObject* made = engine::GameObject::Create(object.value("name", ""), parent);
            for (const auto& component : object.value("components", nlohmann::json::array())) {
                engine::ComponentRegistry::Add(*made, component.value("type", ""));
            }
            for (const auto& child : object.value("children", nlohmann::json::array())) {
                build(child, made->GetTransform());
            }
            return made;
        };
    for (const auto& object : document["objects"]) {
        roots.push_back(build(object, nullptr));
    }
    engine::World::Get().EndBuild();
    return roots;
}

// A fresh engine on the manual clock, a temporary asset and data folder, and one object carrying the base,
// event and resource components, so engine frames drive the framework.
class FrameworkFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        std::random_device random;
        m_Root = std::filesystem::temp_directory_path() / ("rb-framework-" + std::to_string(random()));
        std::filesystem::create_directories(m_Root / "Assets");
        std::filesystem::create_directories(m_Root / "Data");
        engine::Application::SetAssetRoot((m_Root / "Assets").string());
        engine::Application::SetPersistentDataPath((m_Root / "Data").string());
        ResourceComponent::SetTemplateLoader(&LoadNamesOnly);
        m_Object = engine::GameObject::Create("Framework");
        m_Base = m_Object->AddComponent<BaseComponent>();
        m_Events = m_Object->AddComponent<EventComponent>();
        m_Resources = m_Object->AddComponent<ResourceComponent>();
    }

    void TearDown() override {
        engine::Engine::Reset();
        FrameworkRegistry::Clear();
        ResourceComponent::SetTemplateLoader(nullptr);
        engine::Application::SetAssetRoot(RB_ASSET_ROOT);
        std::error_code error;
        std::filesystem::remove_all(m_Root, error);
    }

    // Writes a file under the asset folder; `assetName` starts with "Assets/".
    void WriteAsset(const std::string& assetName, const std::string& text) {
        std::filesystem::path path = m_Root / assetName;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    // A template file whose one object has this name.
    void WriteTemplate(const std::string& assetName, const std::string& objectName) {
        WriteAsset(assetName, R"({"objects":[{"name":")" + objectName + R"("}]})");
    }

    template <class E>
    void Subscribe(std::function<void(const E&)> handler) {
        m_Events->Subscribe(E::EventId,
                            [handler](const void*, const GameEventArgs& e) { handler(static_cast<const E&>(e)); });
    }

    static void Frame(int count = 1) { engine::Engine::RunFrames(count); }

    std::filesystem::path m_Root;
    engine::GameObject* m_Object = nullptr;
    BaseComponent* m_Base = nullptr;
    EventComponent* m_Events = nullptr;
    ResourceComponent* m_Resources = nullptr;
};

} // namespace rb::framework::testing
