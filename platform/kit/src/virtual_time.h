#pragma once
// Internal to the kit: modules that follow the virtual clock (the manual
// sound device) hear every advance of it.
#include <cstdint>

namespace kit::detail {

// Called on the main thread after the virtual clock moved to `nowNs`
// (virtual nanoseconds since the clocks started).
using VirtualTimeListener = void (*)(uint64_t nowNs);

void SetVirtualTimeListener(VirtualTimeListener listener);

// The virtual clock in nanoseconds (0 under real time).
uint64_t VirtualNowNs();

}  // namespace kit::detail
