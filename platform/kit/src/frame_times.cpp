/*
 * Measures each drawn frame's wall time and the process's CPU time (all threads) against a
 * baseline held in one static FrameClock, then writes them out as text. Every entry point does
 * nothing unless KIT_FRAME_TIMES names a non-empty path, and the variable is read again on each
 * call. StartFrameTimes sets the baseline, and NoteFrameTimes appends one frame and moves the
 * baseline to now. WriteFrameTimes numbers the kept frames from 1.
 */
#include "frame_times.h"

#include <time.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "kit/files.h"
#include "kit/log.h"

namespace kit::detail {
namespace {

struct FrameTime {
    double wallMs;
    double cpuMs;
};

struct FrameClock {
    bool started = false;
    std::chrono::steady_clock::time_point wall;
    double cpuMs = 0.0;
    std::vector<FrameTime> frames;
};

FrameClock& Clock() {
    static FrameClock clock;
    return clock;
}

const char* TimesPath() {
    const char* path = std::getenv("KIT_FRAME_TIMES");
    return (path != nullptr && *path != '\0') ? path : nullptr;
}

double ProcessCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    // Seconds and nanoseconds become milliseconds: 2 s and 500000000 ns give 2500.0.
    return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

void Start(FrameClock& c) {
    c.started = true;
    c.wall = std::chrono::steady_clock::now();
    c.cpuMs = ProcessCpuMs();
}

}  // namespace

void StartFrameTimes() {
    if (TimesPath()) Start(Clock());
}

void NoteFrameTimes() {
    if (!TimesPath()) return;
    FrameClock& c = Clock();
    // Without an earlier start, the baseline is taken here, so that first frame measures almost
    // nothing.
    if (!c.started) Start(c);
    const auto wall = std::chrono::steady_clock::now();
    const double cpu = ProcessCpuMs();
    c.frames.push_back({std::chrono::duration<double, std::milli>(wall - c.wall).count(), cpu - c.cpuMs});
    c.wall = wall;
    c.cpuMs = cpu;
}

void WriteFrameTimes() {
    const char* path = TimesPath();
    if (!path) return;
    const FrameClock& c = Clock();
    std::string text = "# drawn frames: FRAME WALL_MS CPU_MS\n";
    char line[96];
    for (size_t i = 0; i < c.frames.size(); ++i) {
        std::snprintf(line, sizeof line, "%zu %.3f %.3f\n", i + 1, c.frames[i].wallMs, c.frames[i].cpuMs);
        text += line;
    }
    // On a failed write the frames stay kept, and only the error is logged.
    if (!WriteWholeFile(path, text.data(), text.size())) {
        LogMessage(LogLevel::Error, "kit::End", "the frame times could not be written to %s", path);
        return;
    }
    LogMessage(LogLevel::Info, "kit::End", "times of %zu frames written to %s", c.frames.size(), path);
}

}  // namespace kit::detail
