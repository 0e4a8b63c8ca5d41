#pragma once
// The kit's clocks and waits.
//
// Real time: every clock reads the high-resolution performance counter.
// Virtual time (environment KIT_TIME=virtual): every clock reads a virtual
// counter that starts at 0 and that only the waits advance, so a frame-paced
// run takes no wall time and is deterministic. The manual sound device is
// advanced together with it (kit/sound.h).
#include <cstdint>

namespace kit {

// Milliseconds since the clocks started, wrapping like a 32-bit counter.
int NowMs();

// Microseconds since the clocks started.
int64_t NowUs();

// The high-resolution counter and its ticks per second. Under virtual time
// the counter counts virtual nanoseconds (frequency 1,000,000,000).
uint64_t PerfCounter();
uint64_t PerfFrequency();

// Waits: sleep until about 2 ms before the deadline, then spin while pumping
// window-system events. Under virtual time they advance the virtual clock by
// exactly the duration and take no wall time. Non-positive durations return
// at once.
void WaitMs(int ms);
void WaitUs(int64_t us);

// True when KIT_TIME=virtual was set when the clocks started.
bool IsVirtualTime();

}  // namespace kit
