// The game binary's own start-up and its memory, each run in a child process
// on the real load sequence and main loop, headless under virtual time:
//
// - BM_StartupToFirstMenuFrame: wall time from the entry function to the
//   first frame of the main menu. Virtual time makes the loading screen's
//   one-second minimum cost no wall time, so the figure is the start-up's own
//   work; ratio_to_minimum sets it against that one second.
// - BM_PeakMemoryOfAStageRun: peak resident memory of a run that starts a
//   stage from the menu and plays it for 30 seconds of game time, against
//   the peak of a run that quits at the first menu frame (ratio_to_startup).
//
// Run headless from anywhere: ./build/bench/game_run_bench
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/base/log.h"
#include "engine/shell/cheat_commands.h"
#include "engine/shell/engine.h"
#include "engine/shell/main_loop.h"
#include "game/assembly/cheat_command_hooks.h"
#include "game/assembly/game_systems.h"
#include "game/assembly/scene_entry_table.h"
#include "game/world/entities/game_control.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kStageFrames = 30 * 60;

Clock::time_point g_start;
int g_pipe = -1;

// What a child reports at its first menu frame.
struct FirstMenuFrame {
    double seconds = 0.0;     // wall time since the entry
    double cpuSeconds = 0.0;  // CPU time of all its threads since the fork
};

double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Quits at the first menu frame, reporting the time since the entry.
SceneTransition QuitAtFirstMenuFrame(DrawField*) {
    const FirstMenuFrame report{std::chrono::duration<double>(Clock::now() - g_start).count(), ProcessCpuSeconds()};
    [[maybe_unused]] const ssize_t n = write(g_pipe, &report, sizeof report);
    return SceneTransition::Quit;
}

// Starts scenario 1, stage 1 from the menu; the run then plays until the
// frame limit closes the window.
SceneTransition StartTheFirstStage(DrawField*) {
    GameControl::GetInstance().scenario = 1;
    GameControl::GetInstance().stage = 1;
    return SceneTransition::StartRunAtSetStage;
}

struct ChildResult {
    bool ok = false;
    double seconds = 0.0;     // as the child reported it
    double cpuSeconds = 0.0;  // likewise
    long peakKilobytes = 0;   // the child's peak resident set
};

// Time the child keeps: virtual (the loading screen's minimum costs no wall
// time) or the real clock, as a player's start-up runs.
enum class ChildTime { Virtual, Real };

// The game's scenes with the run's own menu frame.
class BenchScenes final : public GameSceneEntries {
public:
    explicit BenchScenes(SceneTransition (*menu)(DrawField*)) : menu_(menu) {}
    SceneTransition main_menu(DrawField* field) override { return menu_(field); }

private:
    SceneTransition (*menu_)(DrawField*);
};

ChildResult RunChild(SceneTransition (*menu)(DrawField*), int maxFrames, const char* renderer = "gles",
                     ChildTime time = ChildTime::Virtual) {
    const fs::path dir = fs::temp_directory_path() / ("cm_game_run_bench_" + std::to_string(getpid()));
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
        if (time == ChildTime::Virtual) {
            setenv("KIT_TIME", "virtual", 1);
        } else {
            unsetenv("KIT_TIME");
        }
        setenv("KIT_RENDERER", renderer, 1);
        setenv("KIT_MAX_FRAMES", std::to_string(maxFrames).c_str(), 1);
        // From the entry on, as the game's own: the owners of the engine's
        // and the game's subsystems are part of the start-up.
        g_start = Clock::now();
        const auto engine = std::make_unique<Engine>();
        const auto game = std::make_unique<GameSystems>();
        ConnectKitLog();
        BenchScenes scenes(menu);
        SetSceneEntries(&scenes);
        FillCheatCommandHooks(GetCheatCommandHooks());
        const int code = WinMain("");
        _exit(code == 0 ? 0 : 1);
    }
    close(fds[1]);
    ChildResult result;
    FirstMenuFrame report;
    if (read(fds[0], &report, sizeof report) == sizeof report) {
        result.seconds = report.seconds;
        result.cpuSeconds = report.cpuSeconds;
    }
    close(fds[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    result.peakKilobytes = usage.ru_maxrss;
    fs::remove_all(dir);
    return result;
}

// Argument 0: the GL ES renderer; 1: the null renderer (goal: under 0.3 s);
// 2: the GL ES renderer in real time, as a player starts the game, where the
// figure less the loading screen's one-second minimum is the start-up's own
// (`less_minimum_ms`, goal: under 1 s).
void BM_StartupToFirstMenuFrame(benchmark::State& state) {
    double total = 0.0, cpu = 0.0;
    for (auto _ : state) {
        const ChildResult run = RunChild(QuitAtFirstMenuFrame, 100000, state.range(0) == 1 ? "null" : "gles",
                                         state.range(0) == 2 ? ChildTime::Real : ChildTime::Virtual);
        if (!run.ok || run.seconds <= 0.0) {
            state.SkipWithError("the game did not reach its menu");
            return;
        }
        state.SetIterationTime(run.seconds);
        total += run.seconds;
        cpu += run.cpuSeconds;
    }
    const double startup = total / static_cast<double>(state.iterations());
    state.counters["startup_ms"] = startup * 1e3;
    state.counters["ratio_to_minimum"] = startup / 1.0;
    if (state.range(0) == 2) state.counters["less_minimum_ms"] = (startup - 1.0) * 1e3;
    // On a loaded machine the wall time waits for a core; the CPU time of
    // the child's threads does not.
    state.counters["startup_cpu_ms"] = cpu / static_cast<double>(state.iterations()) * 1e3;
}
BENCHMARK(BM_StartupToFirstMenuFrame)->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_PeakMemoryOfAStageRun(benchmark::State& state) {
    long stagePeak = 0, startupPeak = 0;
    for (auto _ : state) {
        const ChildResult startup = RunChild(QuitAtFirstMenuFrame, 100000);
        const ChildResult stage = RunChild(StartTheFirstStage, 90 + kStageFrames);
        if (!startup.ok || !stage.ok) {
            state.SkipWithError("a run failed");
            return;
        }
        stagePeak = std::max(stagePeak, stage.peakKilobytes);
        startupPeak = std::max(startupPeak, startup.peakKilobytes);
    }
    state.counters["stage_peak_MiB"] = stagePeak / 1024.0;
    state.counters["startup_peak_MiB"] = startupPeak / 1024.0;
    state.counters["ratio_to_startup"] = static_cast<double>(stagePeak) / static_cast<double>(startupPeak);
}
BENCHMARK(BM_PeakMemoryOfAStageRun)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
