// The compiled-text cache: a system text drawn every frame with the same
// arguments must cost a lookup, not a layout (one kit width measurement per
// run). Compares a frame of 64 texts found in the cache with the same frame
// laid out anew (each text with a fresh argument).
//
// Run headless: SDL_VIDEODRIVER=offscreen ./build/bench/font_cache_bench
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/media/font_control.h"
#include "kit/window.h"

namespace {

constexpr int kTexts = 64;
constexpr StringCode kFont = StrCode("bench-text");

bool OpenKitAndFont() {
    static bool ok = [] {
        if (kit::Init() != 0) {
            std::fprintf(stderr, "kit::Init failed\n");
            return false;
        }
        std::atexit([] { kit::End(); });
        const std::filesystem::path path = std::filesystem::temp_directory_path() / "font_cache_bench.dft";
        std::ofstream(path) << "size=24\n";
        return FontControl::GetInstance().createFont(kFont, path.c_str(), 0, 0, 0, 1) == 0;
    }();
    return ok;
}

void RunFrames(benchmark::State& state, bool sameArguments) {
    if (!OpenKitAndFont()) {
        state.SkipWithError("no kit window or font");
        return;
    }
    FontControl& fonts = FontControl::GetInstance();
    fonts.clearCompiledCache();
    tt::textframe frames[kTexts];
    for (tt::textframe& f : frames) f.set_source(0, "SCORE $1_08d$  GRAZE $2_d$  $3_a$CHAIN $4_d$");
    const uint64_t layoutsBefore = fonts.GetLayoutCount();
    int frame = 0;
    for (auto _ : state) {
        fonts.AgeCompiledRows();
        for (int i = 0; i < kTexts; ++i) {
            TextDrawParam p;
            p.Init(kFont, 0, 0).SetCompiledText(&frames[i]);
            const int value = sameArguments ? i : frame * kTexts + i;
            const int row = fonts.drawString(p, nullptr, 0, {value, 12, tt::TextColourArg{0xFF0000, -1}, 3});
            benchmark::DoNotOptimize(row);
            // What the field's shoot leaves behind: the row was drawn.
            if (row >= 0) fonts.GetCompiledRow(row).age = 0;
        }
        ++frame;
    }
    state.counters["layouts/frame"] =
        benchmark::Counter(static_cast<double>(fonts.GetLayoutCount() - layoutsBefore), benchmark::Counter::kAvgIterations);
}

void BM_CachedTexts(benchmark::State& state) { RunFrames(state, true); }
void BM_NewLayouts(benchmark::State& state) { RunFrames(state, false); }

}  // namespace

BENCHMARK(BM_CachedTexts);
BENCHMARK(BM_NewLayouts);
