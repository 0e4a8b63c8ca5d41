#pragma once
// Internal to the kit: work on the rows of a picture shared with a helper
// thread.
//
// The CPU writes whole pictures at the start of a stage frame, while the
// rasteriser's threads often still wait for their first scenes: the second
// core is idle then. Rows that depend on no other row are cut into parts,
// which the caller and one helper thread take in turn. The caller never
// waits for a helper that has not started (it takes every part itself),
// only for the part the helper is writing, so a busy machine costs no more
// than doing all of it on one thread.
#include <cstdint>
#include <functional>

namespace kit::detail {

// Runs `work(begin, end)` over rows [0, rows) in parts, each exactly once,
// on the caller's thread and a helper thread, and returns when all are
// done. All on the caller's thread where the process may run on a single
// core, or the rows (holding `texels` in all) are too few to be worth a
// hand-over.
void ForRowParts(int rows, int64_t texels, const std::function<void(int begin, int end)>& work);

// Ends the helper thread (the renderer shuts down); a later call starts it
// again.
void StopRowHelper();

}  // namespace kit::detail
