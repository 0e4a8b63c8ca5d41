// Memory and time of the real game's start-up and of a stage, each run in a
// child process on the real load sequence and main loop, headless (the
// offscreen video driver, GL ES on Mesa's software rasteriser):
//
// - BM_HeapAtFirstMenuFrame: the peak of the heap (every malloc of the
//   process, counted by this binary's own allocator wrappers) from the entry
//   function to the first main-menu frame, under virtual time. The software
//   rasteriser keeps its texture storage on the same heap; the kit's count
//   of image and screen bytes at that frame is that storage, so the figure
//   the goal is set on is the peak less those bytes (ratio_to_goal: 40 MiB).
// - BM_FontMemory: heap taken by the start-up fonts (each font of the load
//   sequence, then every HD twin), with one line drawn in each so that the
//   glyph pages exist, as they would once the game shows text.
// - BM_StartupRealTime: wall time to the first menu frame in real time,
//   less the loading screen's one-second minimum (ratio_to_goal: 1 s).
// - BM_StartupVirtualTime: the same under virtual time, where the minimum
//   costs no wall time.
// - BM_StartupSteps: the load sequence's steps run one after another in a
//   child without the loading screen, each timed (wall ms per step); the
//   sounds decode and the font files parse in the background from their
//   steps on, and two closing steps time the waits left for them.
// - BM_StageRunResident: peak resident memory of scenario 1, stage 1 played
//   for 60 s of game time.
// - BM_InGameFrameTwoRasteriserThreads: wall and CPU time per in-game frame
//   (stage 1, frames 120 to 720 of the stage) with LP_NUM_THREADS=2, in the
//   default 1280 x 720 window; ratio_to_budget against 16.7 ms.
//
// Run headless from anywhere: ./build/bench/startup_memory_bench
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/media/font_control.h"
#include "engine/media/graph_control.h"
#include "engine/media/sound_control.h"
#include "engine/media/text_bundle.h"
#include "engine/shell/load_sequence.h"
#include "engine/shell/main_loop.h"
#include "game/assembly/scene_entry_table.h"
#include "game/world/entities/game_control.h"
#include "kit/files.h"
#include "kit/font.h"
#include "kit/graphics.h"
#include "kit/window.h"

// ---- the heap count: every allocation of the process passes here ----------

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* p);
}

namespace {

std::atomic<int64_t> g_heap{0};
std::atomic<int64_t> g_heapPeak{0};

void* Counted(void* p) {
    if (p == nullptr) return p;
    const int64_t now = g_heap.fetch_add(static_cast<int64_t>(malloc_usable_size(p))) +
                        static_cast<int64_t>(malloc_usable_size(p));
    int64_t peak = g_heapPeak.load(std::memory_order_relaxed);
    while (now > peak && !g_heapPeak.compare_exchange_weak(peak, now)) {
    }
    return p;
}

void Uncount(void* p) {
    if (p != nullptr) g_heap.fetch_sub(static_cast<int64_t>(malloc_usable_size(p)));
}

}  // namespace

extern "C" {
void* malloc(size_t size) { return Counted(__libc_malloc(size)); }
void* calloc(size_t count, size_t size) { return Counted(__libc_calloc(count, size)); }
void* realloc(void* p, size_t size) {
    Uncount(p);
    void* moved = __libc_realloc(p, size);
    if (moved == nullptr && size != 0 && p != nullptr) {
        Counted(p);  // the old block stays
        return nullptr;
    }
    return Counted(moved);
}
void free(void* p) {
    Uncount(p);
    __libc_free(p);
}
void* memalign(size_t alignment, size_t size) { return Counted(__libc_memalign(alignment, size)); }
void* aligned_alloc(size_t alignment, size_t size) { return Counted(__libc_memalign(alignment, size)); }
int posix_memalign(void** out, size_t alignment, size_t size) {
    void* p = Counted(__libc_memalign(alignment, size));
    if (p == nullptr) return ENOMEM;
    *out = p;
    return 0;
}
void* valloc(size_t size) { return Counted(__libc_memalign(static_cast<size_t>(getpagesize()), size)); }
}

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kMiB = 1024.0 * 1024.0;
constexpr double kFrameBudgetMs = 1000.0 / 60.0;
constexpr int kFramesBeforeTiming = 120;  // the stage's start settles first
constexpr int kTimedFrames = 600;

// What a child sends back: up to 16 figures, in an order each run defines.
using Figures = std::array<double, 16>;

Clock::time_point g_start;
int g_pipe = -1;
// The game's own scenes, which the counted game frame runs.
GameSceneEntries g_gameScenes;
int g_gameFrames = 0;
int g_lastGameFrame = 0;  // the run ends after this many game frames (0: never)
bool g_timeTheGame = false;
double g_timingStartWall = 0.0;
double g_timingStartCpu = 0.0;

double Seconds() { return std::chrono::duration<double>(Clock::now() - g_start).count(); }

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

void Send(const Figures& figures) {
    [[maybe_unused]] const ssize_t n = write(g_pipe, figures.data(), sizeof figures);
}

// The first menu frame: time since the entry, heap peak and kit pixels.
SceneTransition ReportAtFirstMenuFrame(DrawField*) {
    Figures f{};
    f[0] = Seconds();
    const kit::ImageMemory pixels = kit::GetImageMemory();
    f[1] = static_cast<double>(g_heapPeak.load());
    f[2] = static_cast<double>(g_heap.load());
    f[3] = static_cast<double>(pixels.imageBytes);
    f[4] = static_cast<double>(pixels.screenBytes);
    Send(f);
    return SceneTransition::Quit;
}

SceneTransition StartTheFirstStage(DrawField*) {
    GameControl::GetInstance().scenario = 1;
    GameControl::GetInstance().stage = 1;
    return SceneTransition::StartRunAtSetStage;
}

// The game scene, counted by its frames: timed between two of them, and the
// run ended after the last one asked for.
SceneTransition CountedGame(DrawField* field) {
    ++g_gameFrames;
    if (g_timeTheGame && g_gameFrames == kFramesBeforeTiming) {
        g_timingStartWall = Seconds();
        g_timingStartCpu = CpuSeconds();
    } else if (g_timeTheGame && g_gameFrames == kFramesBeforeTiming + kTimedFrames) {
        Figures f{};
        f[0] = (Seconds() - g_timingStartWall) * 1e3 / kTimedFrames;
        f[1] = (CpuSeconds() - g_timingStartCpu) * 1e3 / kTimedFrames;
        int w = 0, h = 0;
        kit::GetImageSize(kit::kBackBuffer, &w, &h);
        f[2] = w;
        f[3] = h;
        Send(f);
    }
    if (g_lastGameFrame > 0 && g_gameFrames >= g_lastGameFrame) _exit(0);
    return g_gameScenes.game(field);
}

// The game's scenes with the run's own menu frame and the counted game frame.
class BenchScenes final : public GameSceneEntries {
public:
    explicit BenchScenes(SceneTransition (*menu)(DrawField*)) : menu_(menu) {}
    SceneTransition main_menu(DrawField* field) override { return menu_(field); }
    SceneTransition game(DrawField* field) override { return CountedGame(field); }

private:
    SceneTransition (*menu_)(DrawField*);
};

struct ChildResult {
    bool ok = false;
    bool reported = false;
    Figures figures{};
    long peakKilobytes = 0;
};

struct ChildSetup {
    SceneTransition (*menu)(DrawField*) = nullptr;
    int (*body)() = nullptr;  // instead of the game: a run of its own
    int gameFrames = 0;  // game frames to play before the run ends
    bool virtualTime = true;
    bool timeTheGame = false;
    const char* rasteriserThreads = nullptr;
};

ChildResult RunChild(const ChildSetup& setup) {
    const fs::path dir = fs::temp_directory_path() / ("cm_startup_memory_bench_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::create_directory_symlink(CM_ASSET_DIR, dir / "asset");
    int fds[2];
    if (pipe(fds) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        g_pipe = fds[1];
        fs::current_path(dir);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        if (setup.virtualTime) {
            setenv("KIT_TIME", "virtual", 1);
        } else {
            unsetenv("KIT_TIME");
        }
        if (setup.rasteriserThreads) setenv("LP_NUM_THREADS", setup.rasteriserThreads, 1);
        setenv("KIT_MAX_FRAMES", "100000", 1);
        g_start = Clock::now();
        if (setup.body) _exit(setup.body());
        BenchScenes scenes(setup.menu);
        SetSceneEntries(&scenes);
        g_timeTheGame = setup.timeTheGame;
        g_lastGameFrame = setup.gameFrames;
        const int code = WinMain("");
        _exit(code == 0 ? 0 : 1);
    }
    close(fds[1]);
    ChildResult result;
    result.reported = read(fds[0], result.figures.data(), sizeof result.figures) == sizeof result.figures;
    close(fds[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    result.peakKilobytes = usage.ru_maxrss;
    fs::remove_all(dir);
    return result;
}

void BM_HeapAtFirstMenuFrame(benchmark::State& state) {
    ChildResult run;
    for (auto _ : state) {
        ChildSetup setup;
        setup.menu = ReportAtFirstMenuFrame;
        run = RunChild(setup);
        if (!run.ok || !run.reported) {
            state.SkipWithError("the game did not reach its menu");
            return;
        }
    }
    const Figures& f = run.figures;
    const double pixels = f[3] + f[4];
    state.counters["peak_heap_MiB"] = f[1] / kMiB;
    state.counters["heap_at_menu_MiB"] = f[2] / kMiB;
    state.counters["kit_images_MiB"] = f[3] / kMiB;
    state.counters["kit_screens_MiB"] = f[4] / kMiB;
    state.counters["peak_less_pixels_MiB"] = (f[1] - pixels) / kMiB;
    state.counters["ratio_to_goal"] = (f[1] - pixels) / kMiB / 40.0;
}
BENCHMARK(BM_HeapAtFirstMenuFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

// Every start-up font, then every HD twin, each used once.
int LoadTheFonts() {
    if (kit::Init() != 0) return 1;
    FontControl& fonts = FontControl::GetInstance();
    const int64_t before = g_heap.load();
    const int screen = kit::MakeScreen(256, 64, true);
    kit::SetDrawScreen(screen);
    for (int hdMode : {0, 2}) {
        for (const FontRow& row : kStartupFonts) {
            const std::string name = std::string(row.name) + (hdMode == 2 ? "@hd" : "");
            if (fonts.createFont(StrCode(name.c_str()), row.file, row.edgeSize, row.spacing, 0, hdMode) != 0) return 1;
            kit::DrawString(0, 0, "Ready? 準備はいい？ 0123", 0xFFFFFF, fonts.getFontHandle(name.c_str()), 0);
        }
    }
    Figures f{};
    f[0] = static_cast<double>(g_heap.load() - before);
    f[1] = static_cast<double>(kit::GetImageMemory().imageBytes);
    Send(f);
    kit::End();
    return 0;
}

void BM_FontMemory(benchmark::State& state) {
    ChildResult run;
    for (auto _ : state) {
        ChildSetup setup;
        setup.body = LoadTheFonts;
        run = RunChild(setup);
        if (!run.ok || !run.reported) {
            state.SkipWithError("the fonts did not load");
            return;
        }
    }
    state.counters["font_heap_MiB"] = run.figures[0] / kMiB;
    state.counters["glyph_pages_MiB"] = run.figures[1] / kMiB;
}
BENCHMARK(BM_FontMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

void StartupTime(benchmark::State& state, bool virtualTime) {
    double total = 0.0;
    for (auto _ : state) {
        ChildSetup setup;
        setup.menu = ReportAtFirstMenuFrame;
        setup.virtualTime = virtualTime;
        const ChildResult run = RunChild(setup);
        if (!run.ok || !run.reported) {
            state.SkipWithError("the game did not reach its menu");
            return;
        }
        state.SetIterationTime(run.figures[0]);
        total += run.figures[0];
    }
    const double seconds = total / static_cast<double>(state.iterations());
    state.counters["startup_ms"] = seconds * 1e3;
    if (!virtualTime) {
        state.counters["less_minimum_ms"] = (seconds - 1.0) * 1e3;
        state.counters["ratio_to_goal"] = (seconds - 1.0) / 1.0;
    }
}

void BM_StartupRealTime(benchmark::State& state) { StartupTime(state, false); }
BENCHMARK(BM_StartupRealTime)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_StartupVirtualTime(benchmark::State& state) { StartupTime(state, true); }
BENCHMARK(BM_StartupVirtualTime)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// The load sequence's own steps in order, without the loading screen.
int RunTheSteps() {
    Figures f{};
    double at = Seconds();
    auto step = [&](int slot) {
        const double now = Seconds();
        f[slot] = (now - at) * 1e3;
        at = now;
    };
    if (kit::Init() != 0) return 1;
    step(0);
    GraphControl& graph = GraphControl::GetInstance();
    graph.Initialize();
    graph.CreateScreen("main-screen", 1.0);
    step(1);
    std::string dictionary;
    if (kit::ReadWholeFile("asset/sprites/spdict.txt", &dictionary)) graph.ImportDicData(dictionary.data());
    step(2);
    if (LoadStartupSpriteGroups() == -1) return 1;
    step(3);
    SoundControl& sound = SoundControl::GetInstance();
    for (const char* folder : {"asset/sound/music-set1", "asset/sound/music-set2", "asset/sound/music-set3",
                               "asset/sound/music-set4", "asset/sound/music-calibrate", "asset/sound/sfx"})
        sound.LoadRootDirectory(folder);
    step(4);
    // As in the load sequence: the sounds decode and the font files parse on
    // the kit's workers while the later steps run; the finishing steps time
    // what is left to wait for.
    if (sound.StartLoadingAllGroups() == -1) return 1;
    step(5);
    FontControl& fonts = FontControl::GetInstance();
    kit::SetAsyncLoad(true);
    for (const FontRow& row : kStartupFonts) fonts.createFont(StrCode(row.name), row.file, row.edgeSize, row.spacing, 0, 0);
    kit::SetAsyncLoad(false);
    step(6);
    SystemTextHolder::GetInstance().LoadRootDirectory("asset/text/misc");
    step(7);
    fonts.FinishLoading();
    step(8);
    sound.FinishLoading();
    step(9);
    Send(f);
    kit::End();
    return 0;
}

void BM_StartupSteps(benchmark::State& state) {
    ChildResult run;
    for (auto _ : state) {
        ChildSetup setup;
        setup.body = RunTheSteps;
        run = RunChild(setup);
        if (!run.ok || !run.reported) {
            state.SkipWithError("a step failed");
            return;
        }
    }
    const char* names[] = {"kit_init_ms",      "graph_init_ms",    "sprite_dictionary_ms", "sprite_groups_ms",
                           "sound_folders_ms", "sound_issue_ms",   "fonts_ms",             "texts_ms",
                           "fonts_finish_ms",  "sound_finish_ms"};
    for (int i = 0; i < 10; ++i) state.counters[names[i]] = run.figures[i];
}
BENCHMARK(BM_StartupSteps)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_StageRunResident(benchmark::State& state) {
    ChildResult run;
    for (auto _ : state) {
        ChildSetup setup;
        setup.menu = StartTheFirstStage;
        setup.gameFrames = 60 * 60;
        run = RunChild(setup);
        if (!run.ok) {
            state.SkipWithError("the stage run failed");
            return;
        }
    }
    state.counters["stage_peak_rss_MiB"] = run.peakKilobytes / 1024.0;
    state.counters["ratio_to_goal"] = run.peakKilobytes / 1024.0 / 180.0;
}
BENCHMARK(BM_StageRunResident)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_InGameFrameTwoRasteriserThreads(benchmark::State& state) {
    ChildResult run;
    for (auto _ : state) {
        ChildSetup setup;
        setup.menu = StartTheFirstStage;
        setup.gameFrames = kFramesBeforeTiming + kTimedFrames;
        setup.timeTheGame = true;
        setup.rasteriserThreads = "2";
        run = RunChild(setup);
        if (!run.reported) {
            state.SkipWithError("the stage did not run long enough");
            return;
        }
    }
    state.counters["frame_wall_ms"] = run.figures[0];
    state.counters["frame_cpu_ms"] = run.figures[1];
    state.counters["window_w"] = run.figures[2];
    state.counters["window_h"] = run.figures[3];
    state.counters["ratio_to_budget"] = run.figures[0] / kFrameBudgetMs;
}
BENCHMARK(BM_InGameFrameTwoRasteriserThreads)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
