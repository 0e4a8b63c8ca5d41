// The flower ring and the flower queue: segments by counter, the wrap into
// later passes, the flashes and blinks a turn's change starts, the icon's
// bounce, tables the ring cannot show, and the queue's three levels.
#include "game/hud/flower_ring.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/base/easing.h"
#include "game/hud/hud_state.h"
#include "game/player/flower_tables.h"
#include "tests/game/hud/hud_fixture.h"
#include "tests/support/small_texts.h"

namespace {

// Level colours of the test table. Lit and the lit counts compare segment colours with exactly
// these values, so a flash, blink or dark colour never counts as lit.
constexpr int kRed = 0xff0000, kGreen = 0x00ff00, kBlue = 0x0000ff;
// The ring's icon falls back to this code while the counter is below the first level, as the icon
// test checks.
constexpr StringCode kTableCode = 0x1234;
// F = 3, C = 12: levels at 3 (red), 7 (green) and 12 (blue).
const FlowerTable kTable(kTableCode, 0,
                         {
                             {3, kRed, StrCode("LV_RED"), StrCode("icon-red"), {1}},
                             {7, kGreen, StrCode("LV_GREEN"), StrCode("icon-green"), {1}},
                             {12, kBlue, StrCode("LV_BLUE"), StrCode("icon-blue"), {1}},
                         });
// Anchor passed to every call. The pass text is expected at +35, +50 from it and the queue's
// middle label at +70, −16.
constexpr double kX = 680.0, kY = 645.0;
// Segments and queue names are read one priority above this, at 9, while the icon is expected at
// this priority itself.
constexpr int kPriority = 8;

// One segment as drawn (its own job, not its trail).
struct DrawnSegment {
    // Taken from the job's family, so it tells plain, level-end and over segments apart.
    uint64_t sprite;
    // Sweep is the job's gauge percentage and start its gauge start angle in degrees.
    double sweep, start;
    int colour;
};

class FlowerRingTest : public HudFixture {
protected:
    void SetUp() override {
        HudFixture::SetUp();
        // Ring state outlives each call, so it is reset here. Otherwise flashes, blinks or an icon
        // bounce left by an earlier test would colour this one. The pass flag is zeroed because
        // the ring sets it whenever it shows a pass.
        flowerRingState() = FlowerRingState{};
        game().flowerCountShown = 0;
    }
    // One call of the ring on a cleared field.
    int Ring(int counter, int start, int frames, const FlowerTable& table = kTable) {
        // Only the captured jobs are cleared. Ring state is kept, so repeated calls advance its
        // timers by one step each, which the fade and blink tests count on.
        Clear();
        // Arguments are the counter, its value at the turn's start and the frames since that
        // start, at scale 1.
        return drawItemIconWithCount(table, counter, start, frames, 1.0, &field_, kPriority, kX, kY);
    }
    // The segments in drawing order: each is the opaque copy closing its
    // trail of ten faint ones.
    std::vector<DrawnSegment> Segments() const {
        std::vector<DrawnSegment> out;
        int trail = 0;
        for (const DrawJob& j : field_.priorities[kPriority + 1].spriteJobs) {
            // Non-circular jobs on this priority are not segments and are skipped.
            if (!j.circular) continue;
            // Trail copies are told apart only by their faint blend parameter of 40.
            if (j.blendParam == 40) {
                ++trail;
                continue;
            }
            // Each segment must close a trail of exactly ten copies. The count is then reset for
            // the next one.
            EXPECT_EQ(trail, 10) << "ten trail copies before segment " << out.size();
            trail = 0;
            out.push_back({j.family, j.gaugePercentage, j.gaugeStartAngle, j.color});
        }
        return out;
    }
    CapturedJob Icon() const {
        const auto icons = Of("hud-item-icons");
        EXPECT_EQ(icons.size(), 1u);
        // Returns an empty job when the icon is missing, so the test goes on after the failed
        // expectation.
        return icons.empty() ? CapturedJob{} : icons[0];
    }
    static int Lit(const std::vector<DrawnSegment>& segs, int upTo, int colour) {
        int n = 0;
        // Bounded by both upTo and the segment count, so a short ring never reads past its end.
        for (int j = 0; j < upTo && j < static_cast<int>(segs.size()); ++j) n += segs[j].colour == colour;
        return n;
    }
};

TEST_F(FlowerRingTest, SegmentsFollowTheCounterAndPassTheCycleUpToTheFirstPassEnd) {
    struct Case {
        int counter;
        size_t segments;
    };
    // Counters 0 to 12 show the 12 segments of one cycle. Each count past 12 adds one more
    // segment, up to 14 at the first pass's end.
    for (const Case c : {Case{0, 12}, Case{5, 12}, Case{12, 12}, Case{13, 13}, Case{14, 14}}) {
        Ring(c.counter, c.counter, 30);
        const auto segs = Segments();
        ASSERT_EQ(segs.size(), c.segments) << "counter " << c.counter;
        for (size_t j = 0; j < segs.size(); ++j) {
            // Segments 12 and up are over segments. Segments 2, 6 and 11 end levels, being
            // thresholds 3, 7 and 12 less one.
            const bool over = j >= 12;
            const bool end = j == 2 || j == 6 || j == 11;
            const uint64_t sprite = over ? StrCode("hud-ring-segment-over")
                                         : (end ? StrCode("hud-ring-segment-end") : StrCode("hud-ring-segment"));
            EXPECT_EQ(segs[j].sprite, sprite) << "segment " << j;
            // Each segment sweeps 100 / 12 × 0.6 = 5 percent, and over segments 0.8 more.
            EXPECT_NEAR(segs[j].sweep, 100.0 / 12 * 0.6 + (over ? 0.8 : 0.0), 1e-9);
            // Segments sit 30 degrees apart. For example segment 0 starts at 0.2 × 30 + 89.5 =
            // 95.5, and over segment 12 at 12.2 × 30 + 89.5 − 1.44 = 454.06, past one full turn.
            EXPECT_NEAR(segs[j].start, (j + 0.2) * 30.0 + 89.5 - (over ? 1.44 : 0.0), 1e-9);
        }
    }
    // Lit by level colour up to the counter, dark beyond.
    Ring(8, 8, 30);
    const auto segs = Segments();
    // With counter 8, segments 0 to 2 are red and 3 to 6 green. Segment 7, holding count 8, takes
    // the next level's blue, and segment 8 is dark.
    EXPECT_EQ(Lit(segs, 3, kRed), 3);
    EXPECT_EQ(Lit(segs, 7, kGreen), 4);
    EXPECT_EQ(segs[7].colour, kBlue);
    EXPECT_EQ(segs[8].colour, 0x303030);
}

TEST_F(FlowerRingTest, PastTheFirstPassTheCounterWrapsAndShowsItsPass) {
    struct Case {
        int counter;
        int lit;  // segments in a level colour
        const char* text;
    };
    // The cases fit a wrap of (counter − 3) mod 12 + 3 with pass (counter − 3) / 12 + 1. For
    // example 26 gives 14 lit at x2, and 27 gives 3 lit at x3.
    for (const Case c : {Case{15, 3, "x2"}, Case{26, 14, "x2"}, Case{27, 3, "x3"}}) {
        // Reset each case, since the ring raises the flag on every later pass.
        game().flowerCountShown = 0;
        Ring(c.counter, c.counter, 30);
        const auto texts = Texts("hud-glyphs");
        // Of the ten queued glyph texts, only the last is checked for text, colour and place.
        ASSERT_EQ(texts.size(), 10u) << c.counter;
        EXPECT_EQ(texts.back().text, c.text);
        EXPECT_EQ(texts.back().colour, 0xff6622);
        EXPECT_DOUBLE_EQ(texts.back().x, kX + 35.0);
        EXPECT_DOUBLE_EQ(texts.back().y, kY + 50.0);
        EXPECT_EQ(game().flowerCountShown, 1) << c.counter;
        const auto segs = Segments();
        int lit = 0;
        for (const DrawnSegment& s : segs) lit += s.colour == kRed || s.colour == kGreen || s.colour == kBlue;
        EXPECT_EQ(lit, c.lit) << c.counter;
    }
    game().flowerCountShown = 0;
    // Counter 14 is still in the first pass, so neither text nor flag may appear.
    Ring(14, 14, 30);
    EXPECT_TRUE(Texts("hud-glyphs").empty());
    EXPECT_EQ(game().flowerCountShown, 0) << "the first pass sets no flag";
}

TEST_F(FlowerRingTest, AGainOnATurnsFirstFrameFlashesTheNewCountsWhiteFadingOverTwentyFrames) {
    // A gain from 8 to 11 on frame 0 flashes counts 9 to 11, that is, segments 8 to 10.
    Ring(11, 8, 0);
    auto segs = Segments();
    // 19 of 20 frames left after this call's step.
    for (int j : {8, 9, 10}) EXPECT_EQ(segs[j].colour, LerpColor(kBlue, 0xffffff, 19, 0, 20)) << j;
    EXPECT_EQ(segs[7].colour, kBlue) << "gained before";
    // Nine more calls make ten steps, leaving 10 of 20 frames, so the colour is halfway back to
    // blue.
    for (int f = 1; f < 10; ++f) Ring(11, 8, f);
    EXPECT_EQ(Segments()[9].colour, LerpColor(kBlue, 0xffffff, 10, 0, 20));
    // Ten further calls bring the steps to 20, which ends the flash.
    for (int f = 10; f < 20; ++f) Ring(11, 8, f);
    EXPECT_EQ(Segments()[9].colour, kBlue) << "faded after 20 frames";
}

TEST_F(FlowerRingTest, ReachingALevelBlinksItsSegmentsAlongTheLevel) {
    // Level 1 covers counts 4 to 7, so reaching 7 blinks all of its segments, including counts 4
    // and 5 gained earlier.
    Ring(8, 5, 0);  // reaches level 1 (threshold 7): segments 3 to 6
    // Blink colours are white or dark, taken 40 percent of the way toward the level's green.
    const int blinkWhite = LerpColor(0xffffff, kGreen, 0.4, 0, 1);
    const int blinkDark = LerpColor(0x303030, kGreen, 0.4, 0, 1);
    auto segs = Segments();
    // The timer (119 after the step) plus the segment's place in its level
    // picks white or dark by 6 frames.
    EXPECT_EQ(segs[3].colour, blinkWhite);  // 119 % 12 = 11
    // A timer plus place of 6 to 11 modulo 12 gives white, and 0 to 5 gives dark.
    EXPECT_EQ(segs[5].colour, blinkDark);   // 121 % 12 = 1
    EXPECT_EQ(segs[2].colour, kRed) << "another level";
    EXPECT_EQ(segs[7].colour, LerpColor(kBlue, 0xffffff, 19, 0, 20)) << "gained, level not reached: no blink";
    // Six more steps leave the timer at 113, and 113 % 12 = 5 makes segment 3 dark.
    for (int f = 1; f <= 6; ++f) Ring(8, 5, f);
    EXPECT_EQ(Segments()[3].colour, blinkDark) << "six frames on";
    // After 130 steps in all, the 120-frame blink is over and plain green returns.
    for (int f = 7; f < 130; ++f) Ring(8, 5, f);
    segs = Segments();
    for (int j = 3; j < 7; ++j) EXPECT_EQ(segs[j].colour, kGreen) << "the blink has run out on " << j;
}

TEST_F(FlowerRingTest, OnlyTheFirstFrameOfAChangedTurnTriggersAndNeverFromMinusOne) {
    // Each call starts from SetUp's cleared state, so any flash on segment 7 could come only from
    // that call.
    Ring(8, 5, 1);
    EXPECT_EQ(Segments()[7].colour, kBlue) << "not frame 0";
    Ring(8, -1, 0);
    EXPECT_EQ(Segments()[7].colour, kBlue) << "no start";
    Ring(8, 8, 0);
    EXPECT_EQ(Segments()[7].colour, kBlue) << "unchanged";
}

TEST_F(FlowerRingTest, ALossStopsTheBlinksAndFlashesTheLostCounts) {
    Ring(8, 5, 0);  // starts a blink of level 1
    // The later call reports a loss from 8 to 5 on frame 0. Lost counts 6 to 8 turn white, and the
    // blink started by the first call stops.
    Ring(5, 8, 0);
    const auto segs = Segments();
    for (int j : {5, 6, 7}) EXPECT_EQ(segs[j].colour, 0xffffff) << "39 of 40 frames left: full white";
    EXPECT_EQ(segs[3].colour, kGreen) << "no blink";
    // After 40 steps the lost segment is plain dark, since counter 5 no longer reaches it.
    for (int f = 1; f < 40; ++f) Ring(5, 8, f);
    EXPECT_EQ(Segments()[7].colour, 0x303030);
}

TEST_F(FlowerRingTest, CountsGainedBeforeTheCycleWrappedDoNotFlash) {
    // The gain from 10 to 13 crosses the cycle of 12. Counts 11 and 12, taken before the wrap,
    // stay plain blue, while count 13 flashes on segment 0.
    Ring(13, 10, 0);
    const auto segs = Segments();
    EXPECT_EQ(segs[10].colour, kBlue);
    EXPECT_EQ(segs[11].colour, kBlue);
    EXPECT_NE(segs[0].colour, kRed) << "the count after the wrap flashes";
}

TEST_F(FlowerRingTest, TheIconIsTheLevelReachedAndBouncesWhenItChanges) {
    // State was reset in SetUp, so even the first icon counts as a change and starts its bounce.
    Ring(2, 2, 30);
    EXPECT_EQ(Icon().id, kTableCode) << "below the first level: the table's own";
    EXPECT_DOUBLE_EQ(Icon().scaleX, 4.0) << "a change starts at twice the size";
    // Forty unchanged calls let the bounce settle at the resting scale of 2.
    for (int f = 0; f < 40; ++f) Ring(2, 2, 30);
    EXPECT_DOUBLE_EQ(Icon().scaleX, 2.0) << "settled";
    // Reaching threshold 3 switches to level 0's icon and restarts the bounce.
    Ring(3, 3, 30);
    EXPECT_EQ(Icon().id, StrCode("icon-red"));
    EXPECT_DOUBLE_EQ(Icon().scaleX, 4.0);
    EXPECT_EQ(Icon().priority, kPriority);
    // Counter 4 stays in level 0, so the bounce is not restarted but keeps shrinking.
    Ring(4, 4, 30);
    EXPECT_LT(Icon().scaleX, 4.0) << "the same level goes on settling";
}

TEST_F(FlowerRingTest, TablesTheRingCannotShowDrawNothing) {
    // The only level has threshold 0, so the cycle is 0 counts long. Both the ring and the queue
    // then return −1 and queue nothing.
    const FlowerTable zeroCycle(1, 0, {{0, kRed, 0, 0, {1}}});
    EXPECT_EQ(Ring(5, 4, 0, zeroCycle), -1);
    EXPECT_TRUE(CaptureJobs(field_).empty());
    EXPECT_EQ(drawFlowerQueuePanel(zeroCycle, 5, 4, 0, 1.0, &field_, kPriority, kX, kY), -1);
    EXPECT_TRUE(CaptureJobs(field_).empty());
}

TEST_F(FlowerRingTest, TimersCoverTablesWithManyLevelsAndCounts) {
    // 12 levels 20 counts apart: 240 counts a cycle, more than a fixed
    // hundred timers or ten levels would hold.
    const FlowerTable big(2, 0,
                          {{20, kRed, 0, 1, {1}},  {40, kRed, 0, 2, {1}},   {60, kRed, 0, 3, {1}},
                           {80, kRed, 0, 4, {1}},  {100, kRed, 0, 5, {1}},  {120, kRed, 0, 6, {1}},
                           {140, kRed, 0, 7, {1}}, {160, kRed, 0, 8, {1}},  {180, kRed, 0, 9, {1}},
                           {200, kRed, 0, 10, {1}}, {220, kRed, 0, 11, {1}}, {240, kBlue, 0, 12, {1}}});
    // The gain from 150 to 230 flashes counts 151 to 230, well past 100.
    Ring(230, 150, 0, big);
    const auto segs = Segments();
    ASSERT_EQ(segs.size(), 240u);
    EXPECT_EQ(segs[229].colour, LerpColor(kBlue, 0xffffff, 19, 0, 20)) << "a count above 100 flashes";
    // The loss from 230 to 10 flashes everything between, including segment 200.
    Ring(10, 230, 0, big);
    EXPECT_EQ(Segments()[200].colour, 0xffffff) << "and is flashed when lost";
    // A counter below zero lights nothing and flashes only counts from 0.
    Ring(-5, 3, 0);
    const auto below = Segments();
    ASSERT_EQ(below.size(), 12u);
    EXPECT_EQ(below[0].colour, 0xffffff) << "count 0 lost";
    EXPECT_EQ(below[3].colour, 0x303030);
}

class FlowerQueueTest : public FlowerRingTest {
protected:
    void SetUp() override {
        FlowerRingTest::SetUp();
        // Loads the font file that written_ created during construction. Member initialisers run
        // before SetUp, and dir_ is declared before written_, so the file exists in time.
        FontControl::GetInstance().createFont(StrCode("system-text-small-edge"),
                                              (dir_.path() / "small.dft").string().c_str(), 0, 0, 0, 0);
    }
    // The names the queue laid out, line by line: each line's nine halo
    // copies come before its own.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        const auto rows = CaptureJobs(field_, DrawFamily::CompiledRow);
        // Every tenth compiled row, from index 9, is a line's own copy. The nine before each are
        // its halo.
        for (size_t i = 9; i < rows.size(); i += 10) {
            EXPECT_EQ(rows[i].priority, 9);
            names.push_back(FontControl::GetInstance().GetCompiledRow(static_cast<int>(rows[i].id)).text);
        }
        return names;
    }
    void Queue(int counter) {
        Clear();
        // The counter is passed as its own turn-start value on frame 0, so the queue sees no
        // change.
        drawFlowerQueuePanel(kTable, counter, counter, 0, 1.0, &field_, kPriority, kX, kY);
    }

    // Maps the level name codes to short names, with "none" standing for no level.
    SmallTexts texts_{"LV_RED,`red`", "LV_GREEN,`green`", "LV_BLUE,`blue`", "flowerqueue-none,`none`"};
    TempDir dir_{true};
    // Initialised only to write the font description into the temp dir during construction.
    bool written_ = [this] {
        dir_.Write("small.dft", "size=16\n");
        return true;
    }();
};

TEST_F(FlowerQueueTest, TheQueueNamesThePreviousCurrentAndNextLevel) {
    struct Case {
        int counter;
        const char *previous, *current, *next;
    };
    // Counters 1, 4, 12 and 15 cover the first pass below level 0, level 0 itself, the last level
    // and a wrapped counter.
    const Case cases[] = {
        {1, "none", "none", "red"},    // below the first level, before any wrap
        {4, "none", "red", "green"},   // level 0
        {12, "green", "blue", "red"},  // the last level: the next is level 0
        {15, "blue", "red", "green"},  // wrapped: before level 0 stands the last
    };
    for (const Case& c : cases) {
        Queue(c.counter);
        const auto names = Names();
        ASSERT_EQ(names.size(), 3u) << c.counter;
        EXPECT_EQ(names[0], c.previous) << c.counter;
        EXPECT_EQ(names[1], c.current) << c.counter;
        EXPECT_EQ(names[2], c.next) << c.counter;
    }
    // Labels come from the last case's call, one per queue line.
    const auto labels = Texts("hud-queue-glyphs");
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_EQ(labels[0].text, "Previous");
    EXPECT_EQ(labels[1].text, "Current");
    EXPECT_EQ(labels[2].text, "Next Up");
    EXPECT_DOUBLE_EQ(labels[1].x, kX + 70.0);
    EXPECT_DOUBLE_EQ(labels[1].y, kY - 16.0);
    EXPECT_EQ(Strings("hud-queue-glyphs-shade").size(), 3u);
}

}  // namespace
