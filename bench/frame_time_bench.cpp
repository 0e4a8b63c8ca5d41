// What a drawn frame of the real game costs on the GL ES renderer with two
// rasteriser threads, scene by scene, against the cost of one full-window
// blended, bilinear textured quad measured in the same run.
//
// Each scene is one run of the game binary headless (offscreen video, GL ES,
// LP_NUM_THREADS=2, virtual time, the default 1280 x 720 window) with
// KIT_FRAME_TIMES: the kit writes each drawn frame's wall time (real clock)
// and the process's CPU time (all threads, the software rasteriser's
// included). A steady window of 300 frames is taken once the scene has
// settled (start-up, the logo, fades and page entrances left out), and its
// median and 99th percentile reported:
//   title             no CM_START, a fresh save: the logo, then the title page
//                     (live from about frame 480); frames 600 to 899
//   s1_stage1         CM_START=scenario=1,stage=1; frames 300 to 599
//   s1_stage4_boss    CM_START=scenario=1,stage=4,boss=1; frames 300 to 599
//   s2_stage4_boss    CM_START=scenario=2,stage=4,boss=1; frames 300 to 599
//   pause_menu        scenario 1 stage 1 with Esc tapped at frame 300; 400 to 699
//   training_menu     a save with the first tutorial done and practice
//                     unlocked; Z held through the logo, then TRAINING and
//                     PRACTICE MENU from the title (as the training-menu
//                     end-to-end test does): the page is live from about
//                     frame 512; frames 600 to 899
//
// The fill reference: this process opens the kit the same way (GL ES,
// LP_NUM_THREADS=2, 1280 x 720), makes a 640 x 360 image of half-transparent
// pixels and draws it stretched over the back buffer, filtered, in blend
// mode 1 (alpha), then flips; rounds of frames with the quad and frames
// without it alternate, and the median over the rounds of the difference of
// their mean frame is the cost of the quad alone. Both kinds of frame first
// draw a small opaque mark, so both present a drawn back buffer: a frame
// that draws nothing presents its clear colour alone, and the difference
// would then hold the present as well.
//
// Counters: median_cpu_ms, p99_cpu_ms, median_wall_ms, p99_wall_ms,
// fill_ref_cpu_ms, fill_ref_wall_ms, ratio_to_fill_ref (the median CPU frame
// over the reference's CPU; goal at most 4, and at most 30 ms of CPU a
// frame), and log_errors (Error lines in the run's log, such as the kit's
// "a screen cannot be drawn onto itself": none expected). The
// time column is the median wall frame.
//
// Run it pinned, headless: taskset -c 6,7 ./build/bench/frame_time_bench
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/save_file_handler.h"
#include "engine/base/string_code.h"
#include "game/world/progress/unlock_registry.h"
#include "kit/graphics.h"
#include "kit/window.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWindowFrames = 300;

struct Scene {
    const char* name;
    const char* start;        // CM_START, empty for none
    const char* inputScript;  // KIT_INPUT_SCRIPT lines, empty for none
    bool practiceSave;        // a save with the first tutorial done and practice unlocked
    int firstFrame;           // first frame of the steady window
};

// Taps as the end-to-end tests write them: down, and up two frames later.
constexpr const char* kPauseScript = "300 1 down\n302 1 up\n";
constexpr const char* kTrainingScript =
    "100 44 down\n300 44 up\n"  // Z held through the logo
    "450 208 down\n452 208 up\n"  // Down to TRAINING
    "460 44 down\n462 44 up\n"    // TRAINING
    "510 44 down\n512 44 up\n";   // PRACTICE MENU

const Scene kScenes[] = {
    {"title", "", "", false, 600},
    {"s1_stage1", "scenario=1,stage=1", "", false, 300},
    {"s1_stage4_boss", "scenario=1,stage=4,boss=1", "", false, 300},
    {"s2_stage4_boss", "scenario=2,stage=4,boss=1", "", false, 300},
    {"pause_menu", "scenario=1,stage=1", kPauseScript, false, 400},
    {"training_menu", "", kTrainingScript, true, 600},
};

struct FrameTime {
    double wallMs;
    double cpuMs;
};

// The value at fraction q (0..1) of the sorted values, nearest rank.
double Quantile(std::vector<double> values, double q) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const auto rank = static_cast<size_t>(std::ceil(q * static_cast<double>(values.size())));
    return values[std::clamp<size_t>(rank, 1, values.size()) - 1];
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::string PracticeSave() {
    SaveFileHandler game;
    game.GetInt(StrCode("tutorial_done"), 0) = 1;
    game.GetInt(UnlockStateCategory, UnlockPracticeMode) = 1;
    game.Serialize();
    return std::string(reinterpret_cast<const char*>(game.GetImage()), game.GetImageSize());
}

// The lines "FRAME WALL_MS CPU_MS" of KIT_FRAME_TIMES, by frame (index 0 is frame 1).
std::vector<FrameTime> ParseFrameTimes(const std::string& text) {
    std::vector<FrameTime> frames;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        long frame = 0;
        FrameTime t{};
        if (fields >> frame >> t.wallMs >> t.cpuMs) frames.push_back(t);
    }
    return frames;
}

int CountLines(const std::string& text, const std::string& part) {
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

struct SceneRun {
    bool ok = false;
    std::string failure;
    std::vector<FrameTime> window;
    int logErrors = 0;
};

SceneRun RunScene(const Scene& scene) {
    SceneRun run;
    const fs::path dir = fs::temp_directory_path() / ("cm_frame_time_bench_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::create_directory_symlink(CM_ASSET_DIR, dir / "asset");
    if (scene.practiceSave) WriteFile(dir / kGameSaveFileName, PracticeSave());
    std::string env = "SDL_VIDEODRIVER=offscreen KIT_TIME=virtual KIT_RENDERER=gles KIT_RASTER=all LP_NUM_THREADS=2";
    env += " KIT_FRAME_TIMES=times.txt KIT_MAX_FRAMES=" + std::to_string(scene.firstFrame + kWindowFrames);
    if (*scene.start != '\0') env += std::string(" CM_START=") + scene.start;
    if (*scene.inputScript != '\0') {
        WriteFile(dir / "input.txt", scene.inputScript);
        env += " KIT_INPUT_SCRIPT=input.txt";
    }
    const std::string command =
        "cd '" + dir.string() + "' && " + env + " '" + CM_GAME_BINARY + "' -enable-logs > output.txt 2>&1";
    const int status = std::system(command.c_str());
    const std::vector<FrameTime> frames = ParseFrameTimes(ReadFile(dir / "times.txt"));
    const std::string log = ReadFile(dir / "logfile.txt");
    // (Not the Fatal line "ProcessMessage failure." that every run ending at
    // KIT_MAX_FRAMES writes when the window reports itself closed.)
    run.logErrors = CountLines(log, "/ERROR");
    fs::remove_all(dir);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        run.failure = "the game exited with status " + std::to_string(status);
        return run;
    }
    const size_t first = static_cast<size_t>(scene.firstFrame) - 1;  // frame F is index F - 1
    if (frames.size() < first + kWindowFrames) {
        run.failure = "only " + std::to_string(frames.size()) + " frame times written";
        return run;
    }
    run.window.assign(frames.begin() + static_cast<long>(first),
                      frames.begin() + static_cast<long>(first + kWindowFrames));
    run.ok = true;
    return run;
}

// ---- the fill reference ----------------------------------------------------

double ProcessCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

struct FillReference {
    bool ok = false;
    double cpuMs = 0.0;
    double wallMs = 0.0;
};

constexpr int kFillRounds = 7;
constexpr int kFillFramesPerRound = 30;
constexpr int kWidth = 1280;
constexpr int kHeight = 720;

// Mean wall and CPU ms of `frames` frames, each drawing the mark and the quad
// or the mark alone, then flipping.
FrameTime TimeFrames(int image, bool drawQuad, int frames) {
    const auto wall = std::chrono::steady_clock::now();
    const double cpu = ProcessCpuMs();
    for (int i = 0; i < frames; ++i) {
        kit::SetDrawScreen(kit::kBackBuffer);
        kit::SetDrawMode(kit::kDrawModeNearest);
        kit::SetDrawBlendMode(0, 255);  // opaque
        kit::DrawExtendImageF(8.0f, 8.0f, 24.0f, 24.0f, image, false);
        if (drawQuad) {
            kit::SetDrawMode(kit::kDrawModeBilinear);
            kit::SetDrawBlendMode(1, 255);  // alpha
            kit::DrawExtendImageF(0.0f, 0.0f, static_cast<float>(kWidth), static_cast<float>(kHeight), image, true);
        }
        kit::ScreenFlip();
    }
    const double wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall).count();
    return {wallMs / frames, (ProcessCpuMs() - cpu) / frames};
}

FillReference MeasureFillReference() {
    FillReference ref;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("LP_NUM_THREADS", "2", 1);
    setenv("KIT_RENDERER", "gles", 1);
    setenv("KIT_RASTER", "all", 1);  // every frame rasterised, whatever the caller's environment says
    unsetenv("KIT_SCREENSHOT");
    kit::SetGraphMode(kWidth, kHeight, 32, 60);
    if (kit::Init() != 0) return ref;
    // Half-transparent pixels with a gradient, so every pixel is blended; at
    // half the window's size, stretched over it, so every pixel is filtered
    // (the kit samples a draw at its own size on whole pixels unfiltered).
    constexpr int kImageW = kWidth / 2, kImageH = kHeight / 2;
    std::vector<uint8_t> rgba(static_cast<size_t>(kImageW) * kImageH * 4);
    for (int y = 0; y < kImageH; ++y) {
        for (int x = 0; x < kImageW; ++x) {
            uint8_t* p = &rgba[(static_cast<size_t>(y) * kImageW + x) * 4];
            p[0] = static_cast<uint8_t>(x * 255 / kImageW);
            p[1] = static_cast<uint8_t>(y * 255 / kImageH);
            p[2] = 160;
            p[3] = 128;
        }
    }
    const int image = kit::MakeImageFromRgba(kImageW, kImageH, rgba.data(), false);
    if (image != -1) {
        TimeFrames(image, true, 10);  // the first draws compile the shader variants
        TimeFrames(image, false, 10);
        std::vector<double> cpu, wall;
        for (int round = 0; round < kFillRounds; ++round) {
            const FrameTime with = TimeFrames(image, true, kFillFramesPerRound);
            const FrameTime without = TimeFrames(image, false, kFillFramesPerRound);
            cpu.push_back(with.cpuMs - without.cpuMs);
            wall.push_back(with.wallMs - without.wallMs);
        }
        ref.cpuMs = Median(cpu);
        ref.wallMs = Median(wall);
        ref.ok = ref.cpuMs > 0.0;
        kit::DeleteImage(image);
    }
    kit::End();
    return ref;
}

// Measured once, before the first scene, while no game runs beside it.
const FillReference& Reference() {
    static const FillReference ref = MeasureFillReference();
    return ref;
}

void BM_FrameTimes(benchmark::State& state, const Scene& scene) {
    const FillReference& ref = Reference();
    if (!ref.ok) {
        state.SkipWithError("the fill reference could not be measured (no GL ES window?)");
        return;
    }
    SceneRun run;
    for (auto _ : state) {
        run = RunScene(scene);
        if (!run.ok) {
            state.SkipWithError(run.failure.c_str());
            return;
        }
        std::vector<double> wall, cpu;
        for (const FrameTime& t : run.window) {
            wall.push_back(t.wallMs);
            cpu.push_back(t.cpuMs);
        }
        const double medianCpu = Median(cpu);
        state.SetIterationTime(Median(wall) / 1000.0);
        state.counters["median_cpu_ms"] = medianCpu;
        state.counters["p99_cpu_ms"] = Quantile(cpu, 0.99);
        state.counters["median_wall_ms"] = Median(wall);
        state.counters["p99_wall_ms"] = Quantile(wall, 0.99);
        state.counters["fill_ref_cpu_ms"] = ref.cpuMs;
        state.counters["fill_ref_wall_ms"] = ref.wallMs;
        state.counters["ratio_to_fill_ref"] = medianCpu / ref.cpuMs;
        state.counters["log_errors"] = run.logErrors;
    }
}

const bool kRegistered = [] {
    for (const Scene& scene : kScenes) {
        benchmark::RegisterBenchmark((std::string("BM_FrameTimes/") + scene.name).c_str(), BM_FrameTimes, scene)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

}  // namespace
