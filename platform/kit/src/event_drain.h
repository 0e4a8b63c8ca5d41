#pragma once
// Internal to the kit, for tests until the window's message pump exists:
// does what one pump call does for the input listeners (frame hook, then
// every queued event).
#include <cstdint>

namespace kit::detail {

void DrainEventsAsPump(int64_t frame);

}  // namespace kit::detail
