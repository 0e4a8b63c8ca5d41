#pragma once
// The kit's clocks.
#include <cstdint>

namespace kit {

// Milliseconds since an arbitrary start, wrapping like a 32-bit counter.
int NowMs();

}  // namespace kit
