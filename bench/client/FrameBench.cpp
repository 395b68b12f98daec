// One main-thread frame of the headless client with 1,000 pawns walking the ring and 1,000 queued events
// delivered to their subscribers, as a share of a 16.67 ms frame. The baseline run beside it is an empty frame of
// the same engine (the framework's components, no entity, no event). Drawing is not part of either: headless,
// the frame is the engine's loop alone.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "BenchWorld.h"
#include "RatioReport.h"
#include "board/BoardComponents.h"
#include "board/GridMap.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "framework/event/EventComponent.h"
#include "net/EventArgs.h"
#include "shell/GameEntry.h"
#include "ui/GameUIComponents.h"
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

std::optional<rb::bench::BenchWorld> g_World;
long g_Delivered = 0;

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
        if (!g_World->ShowWalkingPawns(kPawns, kNodes)) {
            return false;
        }
        for (int id = 0; id < kEventIds; ++id) {
            for (int s = 0; s < kSubscribersPerId; ++s) {
                rb::GameEntry::Event->Subscribe(kFirstEventId + id,
                                                [](const void*, const rb::framework::GameEventArgs& e) {
                                                    g_Delivered += static_cast<const rb::EventArgs&>(e).Id();
                                                });
            }
        }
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
    state.counters["walking"] = g_World->Walking();
    state.counters["queued"] = rb::GameEntry::Event->EventCount();
}
BENCHMARK(FrameWithPawnsAndEvents)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    rb::RegisterGameUIComponents();
    rb::RegisterBoardComponents();
    rb::RegisterWorldComponents();
    g_World.emplace("rb_bench_frame");
    const int result = rb::bench::RunAndReport(argc, argv, {},
                                               {{"frame of 16.67 ms: 1,000 walking pawns, 1,000 queued events",
                                                 "EmptyFrame", "FrameWithPawnsAndEvents", 16.67, 0.06}});
    g_World.reset();
    return result;
}
