#pragma once
// Internal to the kit: what tests may ask of the window beyond the public
// header.

namespace kit::detail {

// True when the calling thread has a GL context current (never under the
// null renderer).
bool HasGlContext();

}  // namespace kit::detail
