// One in-game frame's CPU cost with every pool full, against the 16.7 ms
// budget of a frame at 60 Hz: the turn of the live world with its graze
// preview (a beat falls on this frame: the worst case), the game's in-game
// scene (its beat step and its draw pass, every live entity queuing its
// sprite into the main draw field through its look), and the field shot into
// "background-layer" and "main-screen" (the kit's draw calls issued). The
// flip, where the renderer finishes the picture, is left out. Goal: under a
// quarter of the budget.
//
// The screens are the shell's own (CreateMainScreens and CreateWorkScreens,
// as start-up makes them): the stage backgrounds compose their finishing
// pass in the work screens, and without them their composed picture named a
// missing screen, so it was drawn from the current target onto itself (the
// kit's "a screen cannot be drawn onto itself"). Two untimed frames run
// first, so the screens' graphs made on first use and the rasteriser's first
// shader variants are not in the figure, and the library runs frames for at
// least two seconds.
//
// Run headless from anywhere: SDL_VIDEODRIVER=offscreen ./build/bench/ingame_frame_bench
// (counters: frame_us, ratio_to_budget, live_entities).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "bench/full_pools.h"
#include "engine/media/app_class.h"
#include "engine/media/draw_field.h"
#include "engine/media/graph_control.h"
#include "engine/shell/main_loop.h"
#include "game/scenes/ingame_frame.h"
#include "game/world/entities/game_control.h"
#include "kit/files.h"
#include "kit/window.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kFrameBudget = 1.0 / 60.0;

// The kit window, the generated sprite sheets loaded and the game's screens,
// as start-up leaves them.
DrawField* OpenGame() {
    static DrawField* field = []() -> DrawField* {
        std::filesystem::current_path(std::filesystem::path(CM_ASSET_DIR).parent_path());
        AppClass::GetInstance().SetScreenSize(1280, 720);
        kit::SetGraphMode(1280, 720, 32, 60);
        if (kit::Init() != 0) return nullptr;
        std::atexit([] { kit::End(); });
        GraphControl& graph = GraphControl::GetInstance();
        graph.Initialize();
        std::string dictionary;
        if (!kit::ReadWholeFile("asset/sprites/spdict.txt", &dictionary)) return nullptr;
        graph.ImportDicData(dictionary.data());
        AssetGroupSet all;
        all.SetAll();
        graph.LoadAssetGroups(all, false);
        CreateMainScreens(graph);
        CreateWorkScreens(graph);
        auto* main = new DrawField(32);
        main->initialize(DrawFieldSettings{-1, 1000, 4000, "mainfield", 1280.0, 720.0});
        return main;
    }();
    return field;
}

int LiveEntities() {
    int live = 0;
    GameControl::GetInstance().liveWorld->forEachEntity([&](Entity& e) { live += (e.flags & kEntityLive) != 0; });
    return live;
}

// One frame as the main loop runs it in a stage: the scene with the overlay
// screen selected, then the field shot into the background layer and the main
// screen.
void RunFrame(DrawField* field, int32_t beat) {
    GameControl& game = GameControl::GetInstance();
    game.resolveTurn(beat, 0, false);
    GraphControl::GetInstance().SelectScreen(StrCode("overlay-screen"));
    ingameScene(game, field);
    field->shoot(StrCode("background-layer"), 0, 9, 0.0, 0.0, 1.0);
    field->shoot(StrCode("main-screen"), 10, 32, 0.0, 0.0, 1.0);
}

constexpr int kWarmUpFrames = 2;

void BM_InGameFrameWithFullPools(benchmark::State& state) {
    DrawField* field = OpenGame();
    if (!field) {
        state.SkipWithError("no kit window or no generated assets (build the assets target first)");
        return;
    }
    FillAllPools();
    GameControl& game = GameControl::GetInstance();
    const auto full = std::make_unique<World>(*game.liveWorld);

    double total = 0.0;
    int32_t beat = 0;
    for (int i = 0; i < kWarmUpFrames; ++i) {
        game.liveWorld = *full;
        RunFrame(field, ++beat);
        kit::ScreenFlip();
    }
    for (auto _ : state) {
        game.liveWorld = *full;
        const auto start = Clock::now();
        RunFrame(field, ++beat);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        kit::ScreenFlip();
        state.SetIterationTime(seconds);
        total += seconds;
    }
    const double frame = total / static_cast<double>(state.iterations());
    state.counters["frame_us"] = frame * 1e6;
    state.counters["ratio_to_budget"] = frame / kFrameBudget;
    state.counters["live_entities"] = LiveEntities();
}
BENCHMARK(BM_InGameFrameWithFullPools)->UseManualTime()->MinTime(2.0)->Unit(benchmark::kMillisecond);

}  // namespace
