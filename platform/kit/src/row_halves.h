#pragma once
// Internal to the kit: work on the rows of a picture done in two halves at
// once.
//
// The CPU writes whole pictures at the start of a stage frame, while the
// rasteriser's threads still wait for their first scenes: the second core
// is idle then. Rows that depend on no other row are split between the
// caller and one helper thread; the caller returns when both halves are
// done, so the result is the one a single pass gives.
#include <functional>

namespace kit::detail {

// Runs `work(begin, end)` over rows [0, rows): the first half on a helper
// thread, the second on the caller's, and returns when both are done. All
// on the caller's thread where the machine has a single core or there are
// too few rows to be worth a hand-over.
void ForRowHalves(int rows, const std::function<void(int begin, int end)>& work);

// Ends the helper thread (the renderer shuts down); a later call starts it
// again.
void StopRowHelper();

}  // namespace kit::detail
