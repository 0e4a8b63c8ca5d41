// Work shared over the rows of a picture: every row is done exactly once,
// and all of it before the call returns, however many rows, however slow
// the helper is, and however often the helper is stopped between calls.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/kit/src/row_parts.h"

namespace {

using kit::detail::ForRowParts;
using kit::detail::StopRowHelper;

TEST(RowParts, EveryRowIsDoneOnceBeforeTheCallReturns) {
    const std::thread::id caller = std::this_thread::get_id();
    for (int rows : {0, 1, 63, 64, 65, 720, 1081}) {
        for (bool slowHelper : {false, true}) {
            SCOPED_TRACE(testing::Message() << rows << " rows, slow helper " << slowHelper);
            for (int round = 0; round < 3; ++round) {
                std::vector<std::atomic<int>> done(static_cast<size_t>(rows));
                ForRowParts(rows, int64_t{rows} * 1280, [&](int begin, int end) {
                    EXPECT_LE(0, begin);
                    EXPECT_LT(begin, end);
                    EXPECT_LE(end, rows);
                    // A part the helper is held up in (preempted) is still
                    // waited for; the caller's parts last long enough for
                    // the helper to wake and take some.
                    if (slowHelper) {
                        const bool helper = std::this_thread::get_id() != caller;
                        std::this_thread::sleep_for(std::chrono::milliseconds(helper ? 5 : 1));
                    }
                    for (int y = begin; y < end; ++y)
                        ++done[static_cast<size_t>(y)];
                });
                int once = 0;
                for (const std::atomic<int>& d : done)
                    once += d.load() == 1;
                EXPECT_EQ(once, rows);
                if (round == 1) StopRowHelper();
            }
        }
    }
    StopRowHelper();
}

}  // namespace
