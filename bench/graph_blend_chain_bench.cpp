// The stage background's two finishing blends over a 1280 x 720 window, as
// two graph blends (overlay 23 into the composed screen, then soft light 28
// in place) and as one chained call: the haze covers the whole window, the
// pattern its upper 60 % (the tiles a stage 1 frame's pattern covers), both
// read through window-sized views of larger screens. Each iteration waits
// for the rasteriser (a one-pixel read-back), so the time is what the
// blends cost; draw calls per iteration are reported (the flip that counts
// them is left out of the time).
//
// Run headless: SDL_VIDEODRIVER=offscreen LP_NUM_THREADS=2 taskset -c A,B
// ./build/bench/graph_blend_chain_bench
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/kit_window.h"
#include "kit/graphics.h"
#include "kit/window.h"

namespace {

constexpr int kW = 1280, kH = 720;
constexpr int kHazeRatio = 160, kPatternRatio = 255;
constexpr int kOverlay = 23, kSoftLight = 28;

// A premultiplied picture of smooth gradients with alpha `alpha`.
int Picture(int w, int h, int seed, uint8_t alpha) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = static_cast<uint8_t>((x * 3 + seed * 40) % 256 * alpha / 255);
            p[1] = static_cast<uint8_t>((y * 2 + x + seed * 70) % 256 * alpha / 255);
            p[2] = static_cast<uint8_t>((x + y * 5 + seed * 10) % 256 * alpha / 255);
            p[3] = alpha;
        }
    }
    return kit::MakeImageFromRgba(w, h, px.data(), true);
}

// A screen `extra` pixels larger than the window each way holding
// `picture` at its corner, and the window-sized view of it at (dx, dy).
struct Slid {
    int screen, view;
};
Slid SlidPicture(int picture, int extra, int dx, int dy) {
    Slid s{kit::MakeScreen(kW + extra, kH + extra, true), -1};
    kit::SetDrawScreen(s.screen);
    kit::ClearDrawScreen();
    kit::SetDrawBlendMode(17, 255);
    kit::DrawImage(0, 0, picture, true);
    kit::SetDrawScreen(kit::kBackBuffer);
    s.view = kit::DeriveImage(dx, dy, kW, kH, s.screen);
    return s;
}

struct Scene {
    int layers = -1, composed = -1, probe = -1;
    std::vector<int> owned;
    Slid haze{}, pattern{};
    bool Make() {
        const int base = Picture(kW, kH, 1, 255);
        layers = kit::MakeScreen(kW, kH, true);
        kit::SetDrawScreen(layers);
        kit::ClearDrawScreen();
        kit::SetDrawBlendMode(17, 255);
        kit::DrawImage(0, 0, base, true);
        const int hazePicture = Picture(kW + 40, kH + 40, 2, 120);
        const int patternPicture = Picture(kW + 40, kH * 6 / 10 + 20, 3, 120);
        haze = SlidPicture(hazePicture, 40, 17, 0);
        pattern = SlidPicture(patternPicture, 40, 23, 20);
        composed = kit::MakeScreen(kW, kH, true);
        probe = kit::DeriveImage(0, 0, 1, 1, composed);
        owned = {base, hazePicture, patternPicture, layers, haze.screen, pattern.screen, composed};
        kit::SetDrawScreen(kit::kBackBuffer);
        return haze.view != -1 && pattern.view != -1 && probe != -1;
    }
    ~Scene() {
        for (int h : owned) kit::DeleteImage(h);
    }
};

void Run(benchmark::State& state, bool chained) {
    if (!bench_support::OpenKitWindow()) {
        state.SkipWithError("no kit window");
        return;
    }
    Scene scene;
    if (!scene.Make()) {
        state.SkipWithError("the pictures could not be made");
        return;
    }
    std::vector<uint8_t> pixel;
    long long drawCalls = 0, rounds = 0;
    for (auto _ : state) {
        if (chained) {
            kit::GraphBlendChainBlt(scene.layers, scene.haze.view, scene.pattern.view, scene.composed, kHazeRatio,
                                    kOverlay, kPatternRatio, kSoftLight);
        } else {
            kit::GraphBlendBlt(scene.layers, scene.haze.view, scene.composed, kHazeRatio, kOverlay);
            kit::GraphBlendBlt(scene.composed, scene.pattern.view, scene.composed, kPatternRatio, kSoftLight);
        }
        // Wait for the rasteriser so the time is the blends' real cost.
        kit::ReadBackRgba(scene.probe, &pixel, nullptr, nullptr);
        // The flip closes the frame for its draw-call count; its present is
        // not the blends' cost.
        state.PauseTiming();
        kit::ScreenFlip();
        drawCalls += kit::GetDrawCallCount();
        state.ResumeTiming();
        ++rounds;
    }
    state.counters["draw_calls"] = benchmark::Counter(static_cast<double>(drawCalls) / rounds);
}

void BM_FinishingBlendsTwoPasses(benchmark::State& state) { Run(state, false); }
void BM_FinishingBlendsChained(benchmark::State& state) { Run(state, true); }
BENCHMARK(BM_FinishingBlendsTwoPasses)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FinishingBlendsChained)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
