// Drawn frames: the game scene's board with 50 and with 1,000 walking pawns, the HUD and its rank board panel
// open, drawn by SDL's software renderer into an offscreen target at the phone's 540x960, each frame in full. The
// baseline beside them is an empty frame drawn the same way (the background only). Goals: 4 ms a frame with 50
// pawns, one 60 Hz frame (16.67 ms) with 1,000.
#include <cstdio>
#include <optional>
#include <string>

#include "BenchWorld.h"
#include "RatioReport.h"
#include "app/ClientComponents.h"
#include "board/GridMap.h"
#include "board/GridMapData.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/SceneManager.h"
#include "framework/ui/UIComponent.h"
#include "sdl/FrontEnd.h"
#include "shell/AssetUtility.h"
#include "shell/GameEntry.h"
#include "ui/UIGame.h"
#include "ui/UIRankBoard.h"
#include "world/ProcedureGame.h"

namespace {

constexpr int kFewPawns = 50;
constexpr int kManyPawns = 1000;
constexpr int kRankRows = 10;

std::optional<rb::bench::BenchWorld> g_World;
std::optional<rb::sdl::FrontEnd> g_Screen;
int g_Nodes = 0;

// The game scene (board, camera, effects), the HUD and its rank board filled with a page of rows.
bool LoadScene() {
    if (!rb::engine::SceneManager::LoadScene("Assets/Scenes/Main.stage").IsValid()) {
        std::fprintf(stderr, "bench: the game scene did not load\n");
        return false;
    }
    // The HUD as the game procedure opens it: a form of the UI component's main group, on that group's canvas.
    auto* ui = rb::engine::GameObject::Create("UI")->AddComponent<rb::framework::UIComponent>();
    ui->m_UIGroupHelperTypeName = "UGuiGroupHelper";
    rb::GameEntry::UI = ui;
    ui->AddUIGroup(rb::ProcedureGame::UIGroupName);
    ui->OpenUIForm(rb::AssetUtility::GetUIFormAsset(rb::ProcedureGame::UIFormName), rb::ProcedureGame::UIGroupName);
    if (!rb::engine::Engine::RunUntil([] { return rb::UIGame::Instance() != nullptr; }, 10.0)) {
        std::fprintf(stderr, "bench: the HUD did not open\n");
        return false;
    }
    rb::engine::Engine::RunFrames(2);
    rb::UIGame* game = rb::UIGame::Instance();
    rb::UIRankBoard* board = game != nullptr ? game->GetComponentInChildren<rb::UIRankBoard>(true) : nullptr;
    if (board == nullptr || rb::GridMap::Instance() == nullptr) {
        std::fprintf(stderr, "bench: no HUD, rank board or board in the scene\n");
        return false;
    }
    // As the player opens it; its requests go nowhere, and a page of rows stands in for the answer.
    game->OnClickRankBoard();
    ptm::RankBoardResp page;
    page.set_page(1);
    page.set_totalpage(3);
    for (int i = 0; i < kRankRows; ++i) {
        ptm::RankBoardItem* row = page.add_items();
        row->set_dbid(1000 + i);
        row->set_index(i + 1);
        row->set_playername("pawn" + std::to_string(i));
        row->set_price(10.0f + static_cast<float>(i));
        row->set_baseprice(10.0f);
    }
    board->RefreshItems(page);
    g_Nodes = static_cast<int>(rb::GridMap::Instance()->GetMapData()->Nodes.size());
    return g_Nodes > 0;
}

bool PawnsShown(int count) {
    static const bool loaded = LoadScene();
    return loaded && g_World->ShowWalkingPawns(count, g_Nodes);
}

void Counters(benchmark::State& state, int drawnBefore) {
    // Beside the time, so a world that stopped walking or a frame left undrawn reads as such.
    state.counters["walking"] = g_World->Walking();
    state.counters["drawn"] =
        static_cast<double>(g_Screen->DrawnFrames() - drawnBefore) / static_cast<double>(state.iterations());
}

void EmptyDrawnFrame(benchmark::State& state) {
    const int drawn = g_Screen->DrawnFrames();
    for (auto _ : state) {
        rb::engine::Engine::Frame();
    }
    Counters(state, drawn);
}
BENCHMARK(EmptyDrawnFrame)->Unit(benchmark::kMillisecond);

void DrawnFrame(benchmark::State& state, int pawns) {
    if (!PawnsShown(pawns)) {
        state.SkipWithError("the scene or its pawns were not shown");
        return;
    }
    const int drawn = g_Screen->DrawnFrames();
    for (auto _ : state) {
        rb::engine::Engine::Frame();
    }
    Counters(state, drawn);
}

void DrawnFrameFewPawns(benchmark::State& state) {
    DrawnFrame(state, kFewPawns);
}
BENCHMARK(DrawnFrameFewPawns)->Unit(benchmark::kMillisecond);

void DrawnFrameManyPawns(benchmark::State& state) {
    DrawnFrame(state, kManyPawns);
}
BENCHMARK(DrawnFrameManyPawns)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    rb::engine::Log::SetConsoleLevel(rb::engine::LogLevel::Error);
    rb::RegisterClientComponents();
    g_World.emplace("rb_bench_drawn");
    rb::sdl::FrontEnd::Options screen;
    screen.bHeadless = true;
    screen.bAudio = false;
    // Every frame is drawn in full: the cost measured is the drawing, not the check that skips an unchanged one.
    screen.bDrawEveryFrame = true;
    g_Screen.emplace(screen);
    if (!g_Screen->Open()) {
        std::fprintf(stderr, "bench: no offscreen front-end\n");
        return 1;
    }
    // 4 ms of a 16.67 ms frame with 50 pawns; the whole frame with 1,000.
    const int result = rb::bench::RunAndReport(argc, argv, {},
                                               {{"drawn frame, 540x960 software: board, 50 pawns, HUD, panel",
                                                 "EmptyDrawnFrame", "DrawnFrameFewPawns", 16.67, 4.0 / 16.67},
                                                {"drawn frame, 540x960 software: board, 1,000 pawns, HUD, panel",
                                                 "EmptyDrawnFrame", "DrawnFrameManyPawns", 16.67, 1.0}});
    g_Screen.reset();
    g_World.reset();
    return result;
}
