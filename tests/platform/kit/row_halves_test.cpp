// Work split over the rows of a picture: every row is done exactly once,
// and all of it before the call returns, however many rows and however
// often the helper is stopped between calls.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "platform/kit/src/row_halves.h"

namespace {

using kit::detail::ForRowHalves;
using kit::detail::StopRowHelper;

TEST(RowHalves, EveryRowIsDoneOnceBeforeTheCallReturns) {
    for (int rows : {0, 1, 63, 64, 65, 720, 1081}) {
        SCOPED_TRACE(rows);
        for (int round = 0; round < 3; ++round) {
            std::vector<std::atomic<int>> done(static_cast<size_t>(rows));
            std::atomic<int> calls{0};
            ForRowHalves(rows, [&](int begin, int end) {
                ++calls;
                EXPECT_LE(0, begin);
                EXPECT_LT(begin, end);
                EXPECT_LE(end, rows);
                for (int y = begin; y < end; ++y)
                    ++done[static_cast<size_t>(y)];
            });
            int once = 0;
            for (const std::atomic<int>& d : done)
                once += d.load() == 1;
            EXPECT_EQ(once, rows);
            EXPECT_LE(calls.load(), 2);
            if (round == 1) StopRowHelper();
        }
    }
    StopRowHelper();
}

}  // namespace
