#pragma once
// The kit's window for the benchmarks that draw with the kit alone: made
// once, at 1280 x 720, and closed when the program exits.

namespace bench_support {

// False (said on standard error) when the kit cannot start.
bool OpenKitWindow();

}  // namespace bench_support
