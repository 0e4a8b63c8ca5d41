#include "engine/base/time_keeper.h"

#include "engine/base/base_parts.h"

#include "engine/base/log.h"
#include "engine/base/save_file_handler.h"
#include "engine/base/string_code.h"
#include "kit/time.h"
#include "kit/window.h"

namespace {

// The kit's high-resolution counter in 100 ns ticks. Monotonic: a system
// clock can jump (time sync, a user change) and would stall or rush frames.
int64_t NowTicks() {
    const uint64_t counter = kit::PerfCounter();
    const uint64_t frequency = kit::PerfFrequency();
    return static_cast<int64_t>((counter / frequency) * 10000000u + (counter % frequency) * 10000000u / frequency);
}

// Lateness bounds in microseconds: within +-10 ms a frame is on time, beyond
// +-100 ms the schedule restarts.
constexpr int64_t kOnTimeUs = 10000;
constexpr int64_t kRestartUs = 100000;

}  // namespace

TimeKeeper& TimeKeeper::GetInstance() { return *CurrentBaseParts().timeKeeper; }

void TimeKeeper::Enable(int newMode, int newFps) {
    mode = newMode;
    fps = newFps;
    started = false;
    enabled = true;
}

void TimeKeeper::ShiftBase(int64_t ms) {
    if (!enabled) return;
    if (mode == kModeChrono) baseTicks += ms * 10000;
    if (mode == kModeDxlib) baseUs += ms * 1000;
}

int64_t TimeKeeper::ElapsedChronoUs() const { return (NowTicks() - baseTicks) / 10; }
int64_t TimeKeeper::ElapsedDxlibUs() const { return kit::NowUs() - baseUs; }
void TimeKeeper::SetChronoBase() { baseTicks = NowTicks(); }
void TimeKeeper::SetDxlibBase() { baseUs = kit::NowUs(); }

int TimeKeeper::CHRONO_Frame() {
    if (mode == kModeChrono) {
        return Frame("TimeKeeper::CHRONO_Frame", &TimeKeeper::ElapsedChronoUs, &TimeKeeper::SetChronoBase);
    }
    if (mode == kModeDxlib) {
        return Frame("TimeKeeper::DXLIB_Frame", &TimeKeeper::ElapsedDxlibUs, &TimeKeeper::SetDxlibBase);
    }
    return -1;
}

int TimeKeeper::Frame(const char* source, int64_t (TimeKeeper::*elapsedUs)() const, void (TimeKeeper::*setBase)()) {
    if (!enabled) return 0;
    if (!started) {
        started = true;
        (this->*setBase)();
        frames = 0;
        return 0;
    }
    const int64_t period = GetPeriodUs();
    ++frames;
    if (frames > kFoldFrames) {
        frames -= kFoldFrames;
        if (mode == kModeChrono) {
            baseTicks += period * kFoldFrames * 10;
        } else {
            baseUs += period * kFoldFrames;
        }
    }
    auto delta = [&] { return (this->*elapsedUs)() - period * frames; };
    int64_t d = delta();
    if (d < -kRestartUs) {
        started = false;
        return -1;
    }
    if (d < -kOnTimeUs) {
        // Early: wait through the kit for the time left, pumping messages
        // between waits, until the frame is at most 10 ms ahead.
        const int64_t first = d;
        int64_t rounds = 0;
        do {
            kit::WaitUs(-d - kOnTimeUs);
            if (kit::ProcessMessage() != 0) {
                // The frame-limit seam ends a run like a quit: nothing failed.
                if (!kit::FrameLimitReached()) Log::Fatal(source, "ProcessMessage failure.");
                return -1;
            }
            ++rounds;
            d = delta();
        } while (d < -kOnTimeUs);
        if (verbose) {
            Log::Info(source, "waited cycles: %lld -- current delta: %lld >> %lld", static_cast<long long>(rounds),
                      static_cast<long long>(first), static_cast<long long>(d));
        }
        return 1;
    }
    if (d <= kOnTimeUs) return 0;
    if (d <= kRestartUs) return 2;
    if (verbose) Log::Info(source, "Too much slowness(delta = %lld); initializing.", static_cast<long long>(d));
    started = false;
    return -1;
}

void ApplyFrameRateSettings() {
    SaveFileHandler& settings = SettingsStore();
    TimeKeeper& keeper = TimeKeeper::GetInstance();
    if (settings.GetInt(StrCode("fps-limit"), 0) <= 0) {
        keeper.Disable();
        return;
    }
    const int frameRate = settings.GetInt(StrCode("frame-rate"), 0);
    keeper.Enable(TimeKeeper::kModeChrono, frameRate > 10 ? frameRate : 60);
}
