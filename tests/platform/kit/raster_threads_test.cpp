// The software rasteriser's threads each keep cores of their own: dealt the
// process's cores round, they never share one, and the driver's real
// threads, found by their names once the window has drawn, hold such shares.
#include <gtest/gtest.h>
#include <sched.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "kit/graphics.h"
#include "kit/window.h"
#include "platform/kit/src/raster_threads.h"
#include "tests/support/kit_window.h"

namespace {

using kit::detail::SharesOfCores;
using Shares = std::vector<std::vector<int>>;

TEST(RasterThreads, SharesOfCoresDealTheCoresRound) {
    struct Case {
        std::vector<int> cores;
        int threads;
        Shares shares;
    };
    const Case cases[] = {
        {{4, 5}, 2, {{4}, {5}}},
        {{0, 1, 2, 3, 4, 5, 6, 7}, 2, {{0, 2, 4, 6}, {1, 3, 5, 7}}},
        {{0, 1, 2, 3, 4, 5, 6, 7}, 3, {{0, 3, 6}, {1, 4, 7}, {2, 5}}},
        {{2, 9, 11}, 3, {{2}, {9}, {11}}},
        // Fewer cores than threads: two would share one whatever is done.
        {{3}, 2, {}},
        {{0, 1, 2}, 4, {}},
        // One thread has nothing to be kept apart from.
        {{0, 1, 2, 3}, 1, {}},
        {{}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cores.size() << " cores, " << c.threads << " threads");
        EXPECT_EQ(SharesOfCores(c.cores, c.threads), c.shares);
    }
}

std::set<int> CoresOf(pid_t tid) {
    cpu_set_t set;
    CPU_ZERO(&set);
    std::set<int> cores;
    EXPECT_EQ(sched_getaffinity(tid, sizeof(set), &set), 0);
    for (int c = 0; c < CPU_SETSIZE; ++c) {
        if (CPU_ISSET(c, &set)) cores.insert(c);
    }
    return cores;
}

TEST(RasterThreads, TheDriversThreadsShareNoCore) {
    test_support::EnsureKitWindow();
    // The threads name themselves once they run; flips look for them.
    for (int i = 0; i < 3; ++i) {
        kit::ClearDrawScreen();
        kit::ScreenFlip();
    }
    std::vector<pid_t> threads;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(entry.path() / "comm");
        std::string name;
        if (std::getline(comm, name) && name.rfind("llvmpipe-", 0) == 0)
            threads.push_back(static_cast<pid_t>(std::stoi(entry.path().filename().string())));
    }
    const std::set<int> process = CoresOf(0);
    if (threads.size() < 2 || process.size() < threads.size())
        GTEST_SKIP() << threads.size() << " rasteriser threads on " << process.size() << " cores";
    std::set<int> dealt;
    for (pid_t tid : threads) {
        const std::set<int> own = CoresOf(tid);
        ASSERT_FALSE(own.empty());
        for (int c : own) {
            EXPECT_TRUE(process.count(c)) << "core " << c << " is not the process's";
            EXPECT_TRUE(dealt.insert(c).second) << "core " << c << " is shared";
        }
    }
    EXPECT_EQ(dealt, process);
}

}  // namespace
