#pragma once
// Frame pacing: keeps the frame loop on a fixed, absolute schedule of `fps`
// frames a second. Once per frame the frame wait compares the time since the
// base with the time the frames counted since the base should have taken,
// waits while the frame is early, and starts the schedule over when it has
// drifted by more than 100 ms either way. Short stalls are made up by the
// following frames running without a wait; a long stall restarts the
// schedule.
//
// Two clocks, both read through the kit (so KIT_TIME=virtual governs them):
// mode 1 counts 100 ns ticks of the kit's monotonic high-resolution counter,
// mode 2 its microseconds.
#include <cstdint>

class TimeKeeper {
public:
    static constexpr int kModeNone = 0;
    static constexpr int kModeChrono = 1;
    static constexpr int kModeDxlib = 2;

    static TimeKeeper& GetInstance();
    TimeKeeper() = default;

    // The frame wait of the current mode. 0 on time (or disabled, or the first
    // call of a schedule), 1 waited, 2 late by 10 to 100 ms, -1 schedule
    // restarted (or mode 0, or a failed message pump).
    int CHRONO_Frame();

    // Moves the schedule's base later by `ms` while pacing is enabled, so that
    // a deliberate wait (hit-stop, debug slow-down) is not counted as lateness.
    void ShiftBase(int64_t ms);

    // Frame period in microseconds (integer division: 16,666 at 60 fps).
    int64_t GetPeriodUs() const { return 1000000 / fps; }

    int GetFps() const { return fps; }
    int GetMode() const { return mode; }
    bool IsEnabled() const { return enabled; }
    bool IsStarted() const { return started; }
    int64_t GetFrames() const { return frames; }
    bool IsVerbose() const { return verbose; }
    void ToggleVerbose() { verbose = !verbose; }

    // Set up by ApplyFrameRateSettings: pacing off keeps mode and fps.
    void Disable() { enabled = false; }
    // Pacing on in `newMode` at `newFps`; the next frame wait starts a new
    // schedule.
    void Enable(int newMode, int newFps);

private:

    int Frame(const char* source, int64_t (TimeKeeper::*elapsedUs)() const, void (TimeKeeper::*setBase)());
    int64_t ElapsedChronoUs() const;
    int64_t ElapsedDxlibUs() const;
    void SetChronoBase();
    void SetDxlibBase();
    // The schedule is folded forward every this many frames to keep the
    // numbers small.
    static constexpr int64_t kFoldFrames = 1200;

    int64_t frames = 0;
    int fps = 60;
    int64_t baseUs = 0;
    int64_t baseTicks = 0;
    bool enabled = false;
    bool started = false;
    bool verbose = false;
    int mode = kModeNone;
};

// Applies the settings "fps-limit" (0 or less: pacing off) and "frame-rate"
// (10 or less: 60) from the settings store.
void ApplyFrameRateSettings();
