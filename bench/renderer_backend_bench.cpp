// The null renderer against GL ES: frames per second of the real game binary
// playing scenario 1, stage 1 (started by CM_START) headless under virtual
// time. Each backend runs the stage twice, to frame 300 and to frame 1,500;
// the difference of the two wall times is the cost of 1,200 stage frames, so
// start-up and loading drop out.
//
// GL ES runs again under KIT_RASTER=screenshots with no screenshot taken,
// as the screenshot tests run between their photographed frames.
//
// Counters: gles_fps, gles_screenshots_fps and null_fps; null_to_gles (the
// speed-up; goal at least 30) and screenshots_to_gles.
//
// Run headless from anywhere: ./build/bench/renderer_backend_bench
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kShortRun = 300;
constexpr int kLongRun = 1500;

// Wall seconds of one run to `frames` drawn frames; negative when it failed.
double TimedRun(const std::string& renderer, int frames) {
    const fs::path dir = fs::temp_directory_path() / ("cm_backend_bench_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::create_directory_symlink(CM_ASSET_DIR, dir / "asset");
    const std::string command = "cd '" + dir.string() +
                                "' && SDL_VIDEODRIVER=offscreen KIT_TIME=virtual KIT_RENDERER=" + renderer +
                                " CM_START=scenario=1,stage=1 KIT_MAX_FRAMES=" + std::to_string(frames) +
                                " '" + CM_GAME_BINARY + "' > /dev/null 2>&1";
    const Clock::time_point start = Clock::now();
    const int status = std::system(command.c_str());
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    fs::remove_all(dir);
    return status == 0 ? seconds : -1.0;
}

// Stage frames per second of one backend (with any KIT_ setting after it).
double StageFps(const std::string& renderer) {
    const double shortRun = TimedRun(renderer, kShortRun);
    const double longRun = TimedRun(renderer, kLongRun);
    if (shortRun < 0 || longRun < 0 || longRun <= shortRun) return -1.0;
    return (kLongRun - kShortRun) / (longRun - shortRun);
}

void BM_StageFramesNullAgainstGles(benchmark::State& state) {
    double gles = 0, screenshots = 0, null = 0;
    for (auto _ : state) {
        gles = StageFps("gles");
        screenshots = StageFps("gles KIT_RASTER=screenshots");
        null = StageFps("null");
        if (gles <= 0 || screenshots <= 0 || null <= 0) {
            state.SkipWithError("a run failed");
            return;
        }
    }
    state.counters["gles_fps"] = gles;
    state.counters["null_fps"] = null;
    state.counters["gles_screenshots_fps"] = screenshots;
    state.counters["null_to_gles"] = null / gles;
    state.counters["screenshots_to_gles"] = screenshots / gles;
}
BENCHMARK(BM_StageFramesNullAgainstGles)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
