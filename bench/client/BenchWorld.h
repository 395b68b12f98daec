#pragma once

// The engine as the game sets it up, for the frame benchmarks: the framework's base, event, resource and entity
// components over the shipped assets, and pawns of the shipped figure that walk on from one walk to the next.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "framework/BaseComponent.h"
#include "framework/FrameworkRegistry.h"
#include "framework/entity/EntityComponent.h"
#include "framework/event/EventComponent.h"
#include "framework/resource/ResourceComponent.h"
#include "login/PlayerData.h"
#include "shell/GameEntry.h"
#include "world/EntityIDMap.h"
#include "world/PawnEntity.h"
#include "world/PawnInitParam.h"

namespace rb::bench {

// Walks on as soon as a walk ends, so every pawn walks in every frame measured.
class WalkingPawn : public rb::PawnEntity {
public:
    void OnMoveDone(std::int32_t nodeID) override {
        PawnEntity::OnMoveDone(nodeID);
        // Every landing moves the pawn's money, so a floating text rises over each pawn as it walks on.
        OnPropertyChange("Money", 100.0f, 0.0f);
        MoveTo(nodeID, 6);
    }
};

class BenchWorld {
public:
    // Component types are registered by the caller, before or after.
    explicit BenchWorld(const std::string& name) {
        m_Data = std::filesystem::temp_directory_path() / (name + "_" + std::to_string(getpid()));
        std::filesystem::remove_all(m_Data);
        engine::Application::SetPersistentDataPath(m_Data.string());
        engine::Engine::Reset();
        engine::GameObject* framework = engine::GameObject::Create("Framework");
        GameEntry::Base = framework->AddComponent<framework::BaseComponent>();
        GameEntry::Event = framework->AddComponent<framework::EventComponent>();
        GameEntry::Resource = framework->AddComponent<framework::ResourceComponent>();
        GameEntry::Resource->SetResourceMode(framework::ResourceMode::Updatable);
        GameEntry::Entity = framework->AddComponent<framework::EntityComponent>();
        GameEntry::Entity->AddEntityGroup(kPawnGroup, 60, 60, 60, 1);
        EntityIDMap::Init();
        PlayerData::InitData();
    }
    BenchWorld(const BenchWorld&) = delete;
    BenchWorld& operator=(const BenchWorld&) = delete;
    ~BenchWorld() {
        GameEntry::ClearProperties();
        framework::FrameworkRegistry::Clear();
        engine::Engine::Reset();
        EntityIDMap::Clear();
        PlayerData::SetInstance(nullptr);
        std::filesystem::remove_all(m_Data);
    }

    // Shows pawns until `count` stand on a board of `nodes` nodes, each set walking; answers false (printed) when
    // the engine did not show them.
    bool ShowWalkingPawns(int count, int nodes) {
        std::vector<int> ids;
        for (int i = static_cast<int>(m_Pawns.size()); i < count; ++i) {
            auto property = std::make_shared<PawnProperty>();
            property->GridNode = static_cast<std::uint32_t>(i % nodes);
            property->Name = "pawn" + std::to_string(i);
            const int id = EntityIDMap::GetNewID(1000 + static_cast<std::uint64_t>(i));
            ids.push_back(id);
            GameEntry::Entity->ShowEntity<WalkingPawn>(id, "Assets/ProjectRes/Entity/Role.mold", kPawnGroup,
                                                       PawnInitParam({0, 0, 0}, property, "PlayerAI"));
        }
        if (!engine::Engine::RunUntil([count] { return GameEntry::Entity->EntityCount() >= count; }, 60.0)) {
            std::fprintf(stderr, "bench: %d of %d pawns shown\n", GameEntry::Entity->EntityCount(), count);
            return false;
        }
        for (std::size_t i = 0; i < ids.size(); ++i) {
            framework::Entity* entity = GameEntry::Entity->GetEntity(ids[i]);
            auto* pawn = entity != nullptr ? dynamic_cast<WalkingPawn*>(entity->Logic()) : nullptr;
            if (pawn == nullptr) {
                std::fprintf(stderr, "bench: pawn %zu has no logic\n", m_Pawns.size());
                return false;
            }
            pawn->MoveTo(static_cast<std::int32_t>(m_Pawns.size() % static_cast<std::size_t>(nodes)), 6);
            m_Pawns.push_back(pawn);
        }
        // What the first frames after a show do once (new behaviours starting) is start-up, not the steady frame.
        engine::Engine::RunFrames(60);
        return true;
    }

    const std::vector<WalkingPawn*>& Pawns() const { return m_Pawns; }
    int Walking() const {
        int walking = 0;
        for (const WalkingPawn* pawn : m_Pawns) {
            walking += pawn->IsMoving ? 1 : 0;
        }
        return walking;
    }

private:
    static constexpr const char* kPawnGroup = "PawnEntityGroup";
    std::filesystem::path m_Data;
    std::vector<WalkingPawn*> m_Pawns;
};

} // namespace rb::bench
