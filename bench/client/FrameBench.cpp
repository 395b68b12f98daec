// One main-thread frame of the headless client with 1,000 pawns walking the ring and 1,000 queued events
// delivered to their subscribers, as a share of a 16.67 ms frame. The baseline run beside it is an empty frame of
// the same engine (the framework's components, no entity, no event). Drawing is not part of either: headless,
// the frame is the engine's loop alone.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "RatioReport.h"
#include "board/BoardComponents.h"
#include "board/GridMap.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "framework/BaseComponent.h"
#include "framework/FrameworkRegistry.h"
#include "framework/entity/EntityComponent.h"
#include "framework/event/EventComponent.h"
#include "framework/resource/ResourceComponent.h"
#include "login/PlayerData.h"
#include "net/EventArgs.h"
#include "shell/GameEntry.h"
#include "ui/GameUIComponents.h"
#include "world/EntityIDMap.h"
#include "world/PawnEntity.h"
#include "world/PawnInitParam.h"
#include "world/WorldComponents.h"

namespace {

constexpr int kPawns = 1000;
constexpr int kEvents = 1000;
// Events spread over a few ids, each with a few subscribers, as message events are.
constexpr int kEventIds = 10;
constexpr int kSubscribersPerId = 3;
constexpr int kFirstEventId = 10000;
// A ring of 40 nodes, ten to a side of a square, one unit apart.
constexpr int kNodes = 40;
constexpr int kSide = kNodes / 4;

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

std::filesystem::path g_Data;
long g_Delivered = 0;
std::vector<WalkingPawn*> g_Pawns;

// The engine as the game has it: the framework's base, event, resource and entity components, the shipped assets.
void StartEngine() {
    g_Data = std::filesystem::temp_directory_path() / ("rb_bench_frame_" + std::to_string(getpid()));
    std::filesystem::remove_all(g_Data);
    rb::engine::Application::SetPersistentDataPath(g_Data.string());
    rb::engine::Engine::Reset();
    rb::RegisterGameUIComponents();
    rb::RegisterBoardComponents();
    rb::RegisterWorldComponents();
    rb::engine::GameObject* framework = rb::engine::GameObject::Create("Framework");
    rb::GameEntry::Base = framework->AddComponent<rb::framework::BaseComponent>();
    rb::GameEntry::Event = framework->AddComponent<rb::framework::EventComponent>();
    rb::GameEntry::Resource = framework->AddComponent<rb::framework::ResourceComponent>();
    rb::GameEntry::Resource->SetResourceMode(rb::framework::ResourceMode::Updatable);
    rb::GameEntry::Entity = framework->AddComponent<rb::framework::EntityComponent>();
    rb::GameEntry::Entity->AddEntityGroup("PawnEntityGroup", 60, 60, 60, 1);
    rb::EntityIDMap::Init();
    rb::PlayerData::InitData();
}

void StopEngine() {
    rb::GameEntry::ClearProperties();
    rb::framework::FrameworkRegistry::Clear();
    rb::engine::Engine::Reset();
    rb::EntityIDMap::Clear();
    rb::PlayerData::SetInstance(nullptr);
    std::filesystem::remove_all(g_Data);
}

void MakeBoard() {
    rb::engine::GameObject* board = rb::engine::GameObject::Create("GridMap");
    for (int i = 0; i < kNodes; ++i) {
        const int side = i / kSide;
        const float along = static_cast<float>(i % kSide);
        const float x = side == 0 ? along : side == 1 ? kSide : side == 2 ? kSide - along : 0.0f;
        const float z = side == 0 ? 0.0f : side == 1 ? along : side == 2 ? kSide : kSide - along;
        rb::engine::GameObject* node = rb::engine::GameObject::Create(
            std::string(rb::GridMap::itemName) + "-" + std::to_string(i), board->GetTransform());
        node->GetTransform()->SetPosition({x, 0.0f, z});
    }
    board->AddComponent<rb::GridMap>();
}

// The board, 1,000 pawns of the shipped figure walking it, and the subscribers; built once, on first use.
bool BuildWorld() {
    static const bool built = [] {
        MakeBoard();
        std::vector<int> ids;
        for (int i = 0; i < kPawns; ++i) {
            auto property = std::make_shared<rb::PawnProperty>();
            property->GridNode = static_cast<std::uint32_t>(i % kNodes);
            property->Name = "pawn" + std::to_string(i);
            const int id = rb::EntityIDMap::GetNewID(1000 + static_cast<std::uint64_t>(i));
            ids.push_back(id);
            rb::GameEntry::Entity->ShowEntity<WalkingPawn>(id, "Assets/ProjectRes/Entity/Role.mold", "PawnEntityGroup",
                                                           rb::PawnInitParam({0, 0, 0}, property, "PlayerAI"));
        }
        const bool shown =
            rb::engine::Engine::RunUntil([] { return rb::GameEntry::Entity->EntityCount() == kPawns; }, 60.0);
        if (!shown) {
            std::fprintf(stderr, "bench: %d of %d pawns shown\n", rb::GameEntry::Entity->EntityCount(), kPawns);
            return false;
        }
        for (int i = 0; i < kPawns; ++i) {
            rb::framework::Entity* entity = rb::GameEntry::Entity->GetEntity(ids[i]);
            auto* pawn = entity != nullptr ? dynamic_cast<WalkingPawn*>(entity->Logic()) : nullptr;
            if (pawn == nullptr) {
                std::fprintf(stderr, "bench: pawn %d has no logic\n", i);
                return false;
            }
            pawn->MoveTo(i % kNodes, 6);
            g_Pawns.push_back(pawn);
        }
        for (int id = 0; id < kEventIds; ++id) {
            for (int s = 0; s < kSubscribersPerId; ++s) {
                rb::GameEntry::Event->Subscribe(kFirstEventId + id,
                                                [](const void*, const rb::framework::GameEventArgs& e) {
                                                    g_Delivered += static_cast<const rb::EventArgs&>(e).Id();
                                                });
            }
        }
        // What the first frames after a show do once (new behaviours starting) is start-up, not the steady frame.
        rb::engine::Engine::RunFrames(60);
        return true;
    }();
    return built;
}

void EmptyFrame(benchmark::State& state) {
    for (auto _ : state) {
        rb::engine::Engine::Frame();
    }
}
BENCHMARK(EmptyFrame)->Unit(benchmark::kMicrosecond);

void FrameWithPawnsAndEvents(benchmark::State& state) {
    if (!BuildWorld()) {
        state.SkipWithError("the pawns were not shown");
        return;
    }
    for (auto _ : state) {
        // Firing is part of the frame: network and web threads queue as the main thread runs.
        for (int i = 0; i < kEvents; ++i) {
            rb::GameEntry::Event->Fire(nullptr,
                                       std::make_shared<rb::EventArgs>(kFirstEventId + i % kEventIds, std::any(i)));
        }
        rb::engine::Engine::Frame();
    }
    benchmark::DoNotOptimize(g_Delivered);
    // Shown beside the time, so a world that stopped walking or delivering reads as such.
    state.counters["walking"] =
        static_cast<double>(std::count_if(g_Pawns.begin(), g_Pawns.end(), [](auto* p) { return p->IsMoving; }));
    state.counters["queued"] = rb::GameEntry::Event->EventCount();
}
BENCHMARK(FrameWithPawnsAndEvents)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    StartEngine();
    const int result = rb::bench::RunAndReport(argc, argv, {},
                                               {{"frame of 16.67 ms: 1,000 walking pawns, 1,000 queued events",
                                                 "EmptyFrame", "FrameWithPawnsAndEvents", 16.67, 0.06}});
    StopEngine();
    return result;
}
