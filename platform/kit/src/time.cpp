#include "kit/time.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "virtual_time.h"

namespace kit {
namespace {

// Below this much time left a wait stops sleeping and spins: SDL_Delay
// oversleeps by up to a scheduler tick.
constexpr int64_t kSpinUs = 2000;

struct Clocks {
    bool isVirtual = false;
    uint64_t start = 0;      // real counter at start-up
    uint64_t frequency = 1;  // real counter ticks per second
    uint64_t virtualNs = 0;
    detail::VirtualTimeListener listener = nullptr;

    Clocks() {
        const char* mode = std::getenv("KIT_TIME");
        isVirtual = mode != nullptr && std::strcmp(mode, "virtual") == 0;
        frequency = SDL_GetPerformanceFrequency();
        start = SDL_GetPerformanceCounter();
    }
};

Clocks& State() {
    static Clocks clocks;
    return clocks;
}

uint64_t ElapsedUs() {
    Clocks& c = State();
    if (c.isVirtual) return c.virtualNs / 1000;
    const uint64_t ticks = SDL_GetPerformanceCounter() - c.start;
    // Split to keep ticks * 1e6 from overflowing on long runs.
    return ticks / c.frequency * 1000000 + ticks % c.frequency * 1000000 / c.frequency;
}

}  // namespace

int NowMs() { return static_cast<int>(static_cast<uint32_t>(ElapsedUs() / 1000)); }

int64_t NowUs() { return static_cast<int64_t>(ElapsedUs()); }

uint64_t PerfCounter() {
    Clocks& c = State();
    return c.isVirtual ? c.virtualNs : SDL_GetPerformanceCounter();
}

uint64_t PerfFrequency() {
    Clocks& c = State();
    return c.isVirtual ? 1000000000u : c.frequency;
}

bool IsVirtualTime() { return State().isVirtual; }

void WaitUs(int64_t us) {
    if (us <= 0) return;
    Clocks& c = State();
    if (c.isVirtual) {
        c.virtualNs += static_cast<uint64_t>(us) * 1000;
        SDL_PumpEvents();
        if (c.listener) c.listener(c.virtualNs);
        return;
    }
    const int64_t deadline = NowUs() + us;
    for (;;) {
        const int64_t left = deadline - NowUs();
        if (left <= 0) return;
        if (left > kSpinUs) {
            SDL_Delay(static_cast<Uint32>((left - kSpinUs) / 1000));
            // A sleep shorter than a millisecond falls through to the spin.
            if ((left - kSpinUs) >= 1000) continue;
        }
        SDL_PumpEvents();
    }
}

void WaitMs(int ms) { WaitUs(static_cast<int64_t>(ms) * 1000); }

namespace detail {

void SetVirtualTimeListener(VirtualTimeListener listener) { State().listener = listener; }

uint64_t VirtualNowNs() { return State().virtualNs; }

}  // namespace detail
}  // namespace kit
