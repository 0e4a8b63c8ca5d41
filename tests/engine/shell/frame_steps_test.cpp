/*
 * Checks the two steps that bracket each frame. FrameBeginStep ages compiled font rows and empties
 * the primitive tables. FrameEndStep serves pending sprite and sound load requests in turn, ages
 * every circular cache, waits on the pacing schedule and counts the frame. A failed load makes it
 * return -1 before any of the later work. The fixture swaps the frame end's loader table for two
 * recorders and restores it afterwards, so FrameEndStep only ever reaches the recorders here.
 */
#include "engine/shell/frame_steps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/time_keeper.h"
#include "engine/media/app_class.h"
#include "engine/media/font_control.h"
#include "engine/media/graph_control.h"
#include "engine/media/primitive.h"
#include "tests/support/fresh_graph_control.h"
#include "tests/support/recording_file_handler.h"

namespace {

// Loaders put in place of the sprite and sound loaders for one test, noting
// into one shared list the order in which the frame end served them.
class FrameStepsTest : public FreshGraphControl {
protected:
    void SetUp() override {
        FreshGraphControl::SetUp();
        // The current table is saved before the swap so TearDown can put it back; otherwise every
        // later test's frame end would keep serving these recorders.
        saved_ = FrameEndLoaders();
        // Sprites come first and sounds second, and the failure test depends on that order: a
        // failing sprite request stops the frame end before the sound loader is called.
        FrameEndLoaders() = {&sprites_, &sounds_};
    }
    void TearDown() override {
        FrameEndLoaders() = saved_;
        // The compiled font rows that FrameBeginStep ages are process-wide, so clearing them keeps
        // ages and used marks out of the next test.
        FontControl::GetInstance().clearCompiledCache();
        FreshGraphControl::TearDown();
    }

    // A cache of four cells with the given staleness values.
    CircularCache& CacheWith(std::vector<int32_t> staleness) {
        // operator[] creates the cache on first use, and later calls in the same test reuse it;
        // the family field is set to match its key.
        CircularCache& cache = graphs().circularCaches[700];
        cache.family = 700;
        // The cell count follows the vector, so the failure test gets two cells and the serving
        // test gets four.
        cache.cells.resize(staleness.size());
        for (size_t i = 0; i < staleness.size(); ++i) cache.cells[i].staleness = staleness[i];
        return cache;
    }
    // Reads the staleness back in cell order, so a whole cache can be compared with one vector
    // literal.
    static std::vector<int32_t> Staleness(const CircularCache& cache) {
        std::vector<int32_t> out;
        for (const CircularCache::Cell& cell : cache.cells) out.push_back(cell.staleness);
        return out;
    }

    // Each recorder keeps its loads with their groups and async flag, keeps its unloads, and
    // answers a load with loadResult.
    RecordingFileHandler sprites_, sounds_;
    std::array<FileHandler*, 2> saved_{};
};

// Row 0 reaches 1 after the first call and 21 after the 21st; row 1 reaches the cap at once; row 2
// stays there; 0xFFFF is never aged. So after 30 calls the expected column holds.
TEST_F(FrameStepsTest, FrameBeginClearsRowUseAgesRowsUpTo21AndEmptiesThePrimitiveTables) {
    FontControl& fonts = FontControl::GetInstance();
    struct Row {
        int index, age, expectedAfter30;
    };
    // Ages grow by one a frame and stop at 21; the unused mark 0xFFFF stays.
    const Row rows[] = {{0, 0, 21}, {1, 20, 21}, {2, 21, 21}, {3, 0xFFFF, 0xFFFF}};
    for (const Row& r : rows) {
        fonts.GetCompiledRow(r.index).age = r.age;
        fonts.GetCompiledRow(r.index).used = 1;
    }
    FrameBeginStep();
    EXPECT_EQ(fonts.GetCompiledRow(0).age, 1);
    EXPECT_EQ(fonts.GetCompiledRow(1).age, 21);
    EXPECT_EQ(fonts.GetCompiledRow(0).used, 0);
    // Together with the call above, this makes 30 frames.
    for (int frame = 1; frame < 30; ++frame) FrameBeginStep();
    for (const Row& r : rows) EXPECT_EQ(fonts.GetCompiledRow(r.index).age, r.expectedAfter30) << r.index;

    Primitive& primitive = Primitive::GetInstance();
    primitive.plainCount = 1280;
    primitive.aaCount = 17;
    // The step returns 0 even with work to do, and both counts drop to 0 whatever they were (1280
    // and 17 here).
    EXPECT_EQ(FrameBeginStep(), 0);
    EXPECT_EQ(primitive.plainCount, 0);
    EXPECT_EQ(primitive.aaCount, 0);
}

// The staleness values trace the cap: 0 and 5 become 1 and 6, 9999999 reaches 10000000, and
// 10000000 stays put, so ageing stops at 10000000.
TEST_F(FrameStepsTest, FrameEndServesPendingRequestsWithTheirFlagsAgesCachesAndCountsTheFrame) {
    sprites_.requestPending = 1;
    sprites_.unloadOthers = 1;
    sprites_.loadAsync = 1;
    sprites_.requestedGroups.Set(3);
    // The sound request asks for a one-shot group and is synchronous with no unload, so each flag
    // can be told apart from the sprite request's.
    sounds_.requestPending = 1;
    sounds_.unloadOthers = 0;
    sounds_.loadAsync = 0;
    sounds_.oneShotGroups.Set(8);
    CircularCache& cache = CacheWith({0, 5, 9999999, 10000000});
    const uint64_t frame = AppClass::GetInstance().GetFrameCounter();

    EXPECT_EQ(FrameEndStep(), 0);

    ASSERT_EQ(sprites_.loads.size(), 1u);
    EXPECT_TRUE(sprites_.loads[0].groups.Has(3));
    EXPECT_TRUE(sprites_.loads[0].async);
    EXPECT_EQ(sprites_.unloads.size(), 1u) << "the sprite request unloads the other groups";
    ASSERT_EQ(sounds_.loads.size(), 1u);
    EXPECT_TRUE(sounds_.loads[0].groups.Has(8));
    EXPECT_FALSE(sounds_.loads[0].async);
    EXPECT_TRUE(sounds_.unloads.empty());
    // Serving clears requestPending, which is why the second call below loads nothing.
    EXPECT_EQ(sprites_.requestPending, 0);
    EXPECT_EQ(sounds_.requestPending, 0);
    EXPECT_EQ(Staleness(cache), (std::vector<int32_t>{1, 6, 10000000, 10000000}));
    EXPECT_EQ(AppClass::GetInstance().GetFrameCounter(), frame + 1);

    // Nothing pending: no loads, the rest as before.
    EXPECT_EQ(FrameEndStep(), 0);
    EXPECT_EQ(sprites_.loads.size(), 1u);
    EXPECT_EQ(sounds_.loads.size(), 1u);
    EXPECT_EQ(Staleness(cache), (std::vector<int32_t>{2, 7, 10000000, 10000000}));
    EXPECT_EQ(AppClass::GetInstance().GetFrameCounter(), frame + 2);
}

// In each case, the frame end is expected to return -1 and leave the caches, the pacing count and
// the frame counter as they were. Sounds are loaded only when the sprite request succeeded.
TEST_F(FrameStepsTest, FailedRequestSkipsTheRestOfTheFrameEnd) {
    struct Case {
        const char* name;
        int spriteResult, soundResult;
        size_t soundLoads;  // a failing sprite request leaves the sounds' for a later frame
    };
    TimeKeeper& pacing = TimeKeeper::GetInstance();
    for (const Case& c : {Case{"sprites fail", -1, 0, 0}, Case{"sounds fail", 0, -1, 1}}) {
        SCOPED_TRACE(c.name);
        // Pacing is enabled afresh in each case, so each case's priming call starts its own
        // schedule.
        pacing.Enable(TimeKeeper::kModeChrono, 60);
        ASSERT_EQ(FrameEndStep(), 0);  // nothing pending: starts the pacing schedule
        // Loads from the priming call or from the previous case are dropped, so the counts below
        // cover only the failing frame.
        sprites_.loads.clear();
        sounds_.loads.clear();
        sprites_.loadResult = c.spriteResult;
        sounds_.loadResult = c.soundResult;
        sprites_.requestPending = 1;
        sprites_.requestedGroups.Set(1);
        sounds_.requestPending = 1;
        sounds_.requestedGroups.Set(2);
        CircularCache& cache = CacheWith({0, 5});
        const uint64_t frame = AppClass::GetInstance().GetFrameCounter();
        // The pacing frame count is read before the failing call, so any wait that happened would
        // show as a change.
        const int64_t paced = pacing.GetFrames();

        EXPECT_EQ(FrameEndStep(), -1);

        EXPECT_EQ(sprites_.loads.size(), 1u);
        EXPECT_EQ(sounds_.loads.size(), c.soundLoads);
        EXPECT_EQ(Staleness(cache), (std::vector<int32_t>{0, 5})) << "no cache ageing";
        EXPECT_EQ(pacing.GetFrames(), paced) << "no frame wait";
        EXPECT_EQ(AppClass::GetInstance().GetFrameCounter(), frame) << "the frame is not counted";
        // Clearing the requests and results lets the next case's priming call find nothing pending
        // and succeed.
        sprites_.requestPending = 0;
        sounds_.requestPending = 0;
        sprites_.loadResult = 0;
        sounds_.loadResult = 0;
    }
    // Pacing is turned off so that later tests do not wait on its schedule.
    pacing.Disable();
}

}  // namespace
