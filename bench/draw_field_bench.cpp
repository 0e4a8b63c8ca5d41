// A frame of the main field: a few thousand sprite jobs and fast jobs queued
// on a 32-priority field, shot into a 1280 x 720 screen, composed onto the
// back buffer and flipped. Reports the time per frame (queueing included, as
// the game queues every frame) and the GPU draw calls per frame, which must
// stay far below the job count while jobs share blend and draw mode.
//
// Run headless: SDL_VIDEODRIVER=offscreen ./build/bench/draw_field_bench
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/base/display_settings.h"
#include "engine/base/string_code.h"
#include "engine/media/app_class.h"
#include "engine/media/draw_field.h"
#include "engine/media/graph_control.h"
#include "kit/graphics.h"
#include "kit/window.h"

namespace {

constexpr uint64_t kSheetFamily = 0x00b3c4d5e6f70001ULL;  // 25 smooth 48-pixel sprites
constexpr uint64_t kDotFamily = 0x00b3c4d5e6f70002ULL;    // 25 dot sprites of the same cells
constexpr int kCell = 48;
constexpr int kCells = 5;

struct Scene {
    DrawField field{32};
    uint64_t screen = StrCode("bench-screen");
    int screenGraph = -1;
    int probe = -1;
};

// The kit, the application at 1280 x 720, the sprite manager with the two
// families on one sheet and the target screen; once per process.
Scene* OpenScene() {
    static Scene* scene = [] () -> Scene* {
        kit::SetGraphMode(1280, 720, 32, 60);
        if (kit::Init() != 0) {
            std::fprintf(stderr, "kit::Init failed\n");
            return nullptr;
        }
        std::atexit([] { kit::End(); });
        AppClass& app = AppClass::GetInstance();
        app.SetScreenSize(1280, 720);
        DisplaySettings settings;
        settings.internalResolution = 1.0;
        settings.windowWidth = 1280;
        settings.windowHeight = 720;
        settings.resolutionMagnificationRate = 1.0;
        app.SetDisplaySettings(settings, true);
        GraphControl& graphs = GraphControl::GetInstance();
        graphs.Initialize();

        const int side = kCell * kCells;
        std::vector<uint8_t> px(static_cast<size_t>(side) * side * 4);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                uint8_t* p = &px[(static_cast<size_t>(y) * side + x) * 4];
                const double dx = x % kCell - 23.5, dy = y % kCell - 23.5;
                p[0] = static_cast<uint8_t>(x);
                p[1] = static_cast<uint8_t>(y);
                p[2] = 200;
                p[3] = dx * dx + dy * dy < 22.0 * 22.0 ? 255 : 0;
            }
        const int sheet = kit::MakeImageFromRgba(side, side, px.data(), false);
        for (uint64_t family : {kSheetFamily, kDotFamily}) {
            for (int i = 0; i < kCells * kCells; ++i) {
                const int x = (i % kCells) * kCell, y = (i / kCells) * kCell;
                graphs.RegisterSprite(family, static_cast<uint64_t>(i), "bench/sheet.png", x, y, kCell, kCell, 0, 0, 0,
                                      0, 1, 1, family == kDotFamily ? kSpriteFlagDot : 0, AssetGroupSet{}, 0, 0, -1,
                                      -1);
                SpriteInfo* info = graphs.GetSpriteInfo(graphs.FindSprite(family, static_cast<uint64_t>(i))->index);
                info->graphHandle = kit::DeriveImage(x, y, kCell, kCell, sheet);
            }
        }
        auto* s = new Scene;
        graphs.CreateScreen("bench-screen", 1.0);
        s->screenGraph = graphs.FindScreen(s->screen)->graphHandle;
        s->probe = kit::DeriveImage(0, 0, 1, 1, s->screenGraph);
        DrawFieldSettings fieldSettings;
        fieldSettings.priorityCount = 32;
        fieldSettings.name = "mainfield";
        fieldSettings.width = 1280;
        fieldSettings.height = 720;
        s->field.initialize(fieldSettings);
        return s;
    }();
    return scene;
}

// Queues `sprites` sprite jobs and `fast` fast jobs over priorities 10..13;
// one job in sixteen lies far off the target and is culled.
void QueueFrame(DrawField& field, int frame, int sprites, int fast) {
    for (int i = 0; i < sprites; ++i) {
        const double x = (i % 16 == 0) ? -4000.0 : (i * 37 + frame) % 1280;
        const double y = (i * 53) % 720;
        field.queueSprite({.family = kSheetFamily, .id = static_cast<uint64_t>(i % 25),
                           .priority = 10 + i % 4, .x = x, .y = y, .angle = 0.5 * (i + frame), .originX = 0.5,
                           .originY = 0.5});
    }
    for (int i = 0; i < fast; ++i) {
        const double x = (i * 41 + frame) % 1280;
        const double y = (i * 29) % 720;
        field.queueSpriteFast({.family = kDotFamily, .id = static_cast<uint64_t>(i % 25),
                               .priority = 10 + i % 4, .x = x, .y = y, .scaleX = 0.5, .scaleY = 0.5,
                               .originX = 0.5, .originY = 0.5});
    }
}

void RunFrames(benchmark::State& state, int sprites, int fast) {
    Scene* scene = OpenScene();
    if (scene == nullptr) {
        state.SkipWithError("no kit window");
        return;
    }
    std::vector<uint8_t> pixel;
    int frame = 0;
    long long drawCalls = 0;
    for (auto _ : state) {
        QueueFrame(scene->field, frame, sprites, fast);
        kit::SetDrawScreen(scene->screenGraph);
        kit::ClearDrawScreen();
        scene->field.shoot(scene->screen, 10, 32, 0, 0, 1.0);
        kit::SetDrawScreen(kit::kBackBuffer);
        kit::ClearDrawScreen();
        kit::SetDrawBlendMode(17, 255);
        kit::DrawImage(0, 0, scene->screenGraph, true);
        kit::ScreenFlip();
        drawCalls += kit::GetDrawCallCount();
        // Wait for the GPU so the time is the frame's real cost.
        kit::ReadBackRgba(scene->probe, &pixel, nullptr, nullptr);
        ++frame;
    }
    state.counters["draw_calls_per_frame"] = benchmark::Counter(static_cast<double>(drawCalls) / frame);
    state.counters["jobs_per_frame"] = sprites + fast;
}

void BM_SpriteJobs(benchmark::State& state) { RunFrames(state, static_cast<int>(state.range(0)), 0); }
void BM_FastJobs(benchmark::State& state) { RunFrames(state, 0, static_cast<int>(state.range(0))); }
void BM_SpriteAndFastJobs(benchmark::State& state) {
    RunFrames(state, static_cast<int>(state.range(0)), static_cast<int>(state.range(0)));
}

BENCHMARK(BM_SpriteJobs)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_FastJobs)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_SpriteAndFastJobs)->Arg(2000)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

}  // namespace
