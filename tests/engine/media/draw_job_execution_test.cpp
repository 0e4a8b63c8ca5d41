/*
 * Exercises the draw-job path end to end: jobs are queued on a DrawField (directly or through
 * Primitive and FontControl), executed by a shoot or a direct drawSprite call, and the target
 * screen is read back pixel by pixel. Most tests use the DrawTargetTest fixture, whose Job,
 * Sprite, Clear, Shoot, Read, Row and Column helpers build jobs, register cells and sample lit
 * pixels. GraphControl, Primitive, FontControl, AppClass and RNG_dxlib are reached through
 * GetInstance, so state set here, such as a bound field, a pushed priority or a language, is
 * undone before each test ends. Expected values are worked from the cell sizes and scales set up
 * in each test, usually within a tolerance of one.
 */
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/random_generators.h"
#include "engine/base/string_code.h"
#include "engine/base/text_draw_param.h"
#include "engine/media/app_class.h"
#include "engine/media/draw_field.h"
#include "engine/media/draw_job_execution.h"
#include "engine/media/font_control.h"
#include "engine/media/graph_control.h"
#include "engine/media/primitive.h"
#include "engine/shell/engine.h"
#include "kit/graphics.h"
#include "tests/support/draw_target.h"
#include "tests/support/kit_log_capture.h"
#include "tests/support/kit_window.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"

namespace {

// The current draw target of the test's own engine.
DrawGlobals& DrawGlobalsNow() { return GraphControl::GetInstance().drawGlobals; }

using DrawJobExecutionTest = DrawTargetTest;

// Blend mode, parameter and brightness of a job reach the kit's blend table
// unchanged: queued, shot into a named screen and read back.
TEST_F(DrawJobExecutionTest, BlendTableThroughTheWholePath) {
    // Each case fills the target with `ground`, queues the same box `times` times, shoots once and
    // compares pixel (103, 103) to `want`, within 1 per channel; "add twice" expects 100 + 100 =
    // 200 per colour channel over black.
    struct Case {
        const char* what;
        int mode, param, color, times;
        std::vector<uint8_t> ground;  // rgba of the target before the shoot
        std::vector<int> want;        // rgba inside; -1 = not checked
    };
    const std::vector<Case> cases = {
        {"alpha half", 17, 128, 0xffffff, 1, {0, 0, 0, 0}, {128, 128, 128, 128}},
        {"add twice", 2, 100, 0xffffff, 2, {0, 0, 0, 255}, {200, 200, 200, -1}},
        {"multiply", 19, 255, 0x404040, 1, {0x80, 0x80, 0x80, 255}, {0x40, 0x40, 0x40, 255}},
        {"alpha kept", 305, 255, 0xffffff, 1, {0, 0, 0, 0}, {255, 255, 255, 0}},
    };
    // Cases run in order on the same target; each refills the ground first, so no case sees the
    // pixels left by the one before.
    for (const Case& c : cases) {
        test_support::FillScreen(Target(), c.ground[0], c.ground[1], c.ground[2], c.ground[3]);
        for (int i = 0; i < c.times; ++i) {
            // The box cell is 2×2, so scale 4 at (100, 100) covers 100..107 on both axes and the
            // probe at (103, 103) lies inside.
            field_.queueSprite({.family = kBox, .priority = 1, .x = 100, .y = 100, .scaleX = 4, .scaleY = 4,
                                .blendMode = c.mode, .blendParam = c.param, .color = c.color});
        }
        Shoot();
        const test_support::Pixels px = test_support::ReadBack(Target());
        for (int ch = 0; ch < 4; ++ch) {
            // A negative `want` skips that channel, for modes whose resulting alpha the case does
            // not fix.
            if (c.want[ch] < 0) continue;
            EXPECT_NEAR(px.at(103, 103)[ch], c.want[ch], 1) << c.what << " channel " << ch;
        }
    }
    // After the alpha-keeping job, a plain alpha job writes alpha again.
    field_.queueSprite({.family = kBox, .priority = 1, .x = 100, .y = 100, .scaleX = 4, .scaleY = 4});
    // The default job is queued without a blend mode, so it proves that the alpha-keeping mode of
    // the last case is not left in effect for the next job.
    Shoot();
    EXPECT_EQ(test_support::ReadBack(Target()).at(103, 103)[3], 255);
}

// The 2×2 box scaled 5 by 3 covers 10 by 6 pixels, x 10..19 and y 20..25; the scanned window runs
// one pixel further on each side to catch any bleed.
TEST_F(DrawJobExecutionTest, ColouredBlockLandsExactlyWithNeighboursUntouched) {
    test_support::FillScreen(Target(), 0, 0, 0, 0);
    field_.queueSprite({.family = kBox, .priority = 1, .x = 10, .y = 20, .scaleX = 5, .scaleY = 3,
                        .color = 0xff0000});
    Shoot();
    const test_support::Pixels px = test_support::ReadBack(Target());
    // Every pixel of the window is compared as a whole rgba quadruple, inside against opaque red
    // and outside against the cleared transparent black.
    for (int y = 19; y <= 26; ++y) {
        for (int x = 9; x <= 20; ++x) {
            const bool inside = x >= 10 && x < 20 && y >= 20 && y < 26;
            const std::vector<uint8_t> got(px.at(x, y), px.at(x, y) + 4);
            EXPECT_EQ(got, inside ? std::vector<uint8_t>({255, 0, 0, 255}) : std::vector<uint8_t>({0, 0, 0, 0}))
                << x << "," << y;
        }
    }
    EXPECT_EQ(DrawGlobalsNow().drawnJobs, 0);  // the shoot resets the counters
}

// A sprite queued while the field shakes is drawn where the shake put it:
// the trembling of a boss's bullets shows on the screen.
TEST_F(DrawJobExecutionTest, AShakenFieldDrawsItsSpritesWhereTheShakePutThem) {
    // The loop replays the draws this test expects the shake to take from the generator: one
    // Double01, then two values in [-1, 1] scaled by the amplitude 8. It searches for a seed whose
    // offsets are at least 3 pixels on both axes, so the shift is larger than the 1-pixel
    // tolerance of the checks.
    RNG_dxlib& rng = RNG_dxlib::GetInstance();
    double dx = 0.0, dy = 0.0;
    int seed = 1;
    for (;; ++seed) {  // a seed that moves the box a few pixels on both axes
        rng.Seed(seed);
        rng.Double01();
        dx = 8.0 * rng.DoubleRange(-1.0, 1.0);
        dy = 8.0 * rng.DoubleRange(-1.0, 1.0);
        if (std::abs(dx) >= 3.0 && std::abs(dy) >= 3.0) break;
    }
    test_support::FillScreen(Target(), 0, 0, 0, 0);
    // Reseeding makes the shake during queueSprite draw the same numbers the loop just computed as
    // dx and dy.
    rng.Seed(seed);
    field_.setShake(true, 8.0, 1.0);
    field_.queueSprite({.family = kBox, .priority = 1, .x = 100, .y = 100, .scaleX = 5, .scaleY = 5});
    // The shake is switched off before the shoot, so the offset seen on screen must have been
    // stored in the job when it was queued.
    field_.setShake(false, 0.0, 0.0);
    Shoot();
    // The 2×2 box at scale 5 covers 100..109, so its middle row and column sit at 105 plus the
    // shake offset.
    const std::vector<int> row = Row(105 + static_cast<int>(dy), 80, 130);
    const std::vector<int> column = Column(105 + static_cast<int>(dx), 80, 130);
    ASSERT_FALSE(row.empty());
    ASSERT_FALSE(column.empty());
    EXPECT_NEAR(row.front(), 100.0 + dx, 1.0);
    EXPECT_NEAR(row.back(), 109.0 + dx, 1.0);
    EXPECT_NEAR(column.front(), 100.0 + dy, 1.0);
    EXPECT_NEAR(column.back(), 109.0 + dy, 1.0);
}

// drawSprite is called directly here instead of through a shoot, so the test selects the target
// itself and zeroes the counters it then reads.
TEST_F(DrawJobExecutionTest, FarOffJobsAreCulledUnlessNeverCull) {
    test_support::FillScreen(Target(), 0, 0, 0, 0);
    graphs().SelectScreen(StrCode("target"));
    DrawGlobalsNow().drawnJobs = DrawGlobalsNow().culledJobs = 0;
    DrawJob job{};
    job.family = kBox;
    // x = -5000 puts the 1×-scaled box far outside the target, which is what makes it a culling
    // candidate.
    job.x = -5000;
    job.y = 10;
    job.scaleX = job.scaleY = 1;
    job.blendMode = 17;
    job.blendParam = 255;
    job.color = 0xffffff;
    field_.drawSprite(job, 1.0, false, false, 0, 0);
    EXPECT_EQ(DrawGlobalsNow().culledJobs, 1);
    EXPECT_EQ(DrawGlobalsNow().drawnJobs, 0);
    // The never-cull flag travels in the colour word alongside the rgb bits; with it the same
    // far-off job counts as drawn, and the culled count stays at 1.
    job.color |= kDrawFlagNeverCull;
    field_.drawSprite(job, 1.0, false, false, 0, 0);
    EXPECT_EQ(DrawGlobalsNow().culledJobs, 1);
    EXPECT_EQ(DrawGlobalsNow().drawnJobs, 1);
}

// Neither an unknown family (0x1234) nor a known family with an unknown id (77) draws anything or
// logs under "drawSprite".
TEST_F(DrawJobExecutionTest, UnknownSpriteDrawsAndLogsNothing) {
    test_support::FillScreen(Target(), 0, 0, 0, 0);
    LogCapture log;
    field_.queueSprite({.family = 0x1234, .priority = 1, .x = 10, .y = 10});
    field_.queueSprite({.family = kBox, .id = 77, .priority = 1, .x = 10, .y = 10});
    Shoot();
    EXPECT_TRUE(log.MessagesFrom("drawSprite").empty());
    EXPECT_EQ(test_support::ReadBack(Target()).at(10, 10)[3], 0);
}

TEST_F(DrawJobExecutionTest, PrimitiveBoxThroughTheWholePath) {
    test_support::FillScreen(Target(), 0, 0, 0, 0);
    // With boundField set, Primitive queues its shapes as sprite jobs on that field at the current
    // pushed priority rather than drawing at once.
    Primitive& p = Primitive::GetInstance();
    p.boundField = &field_;
    p.PushPriority(2);
    // The field offset is applied when a shape is queued: the box's x1 of 10 is stored as 15, and
    // the offset is reset before the shoot.
    field_.setOffset(5, 0);
    EXPECT_EQ(p.QueueFilledBox(10, 10, 14, 12, 0x00ff00), 0);
    EXPECT_EQ(p.QueueLineAA(0, 0, 1, 1, 0xffffff, 1), 0);
    // The filled box takes plain-table entry 0 and becomes job id 0; the anti-aliased line's first
    // entry becomes job id 10000, so the two tables map to separate id ranges.
    ASSERT_EQ(field_.priorities[2].spriteJobs.size(), 2u);
    EXPECT_EQ(field_.priorities[2].spriteJobs[0].id, 0u);
    EXPECT_EQ(field_.priorities[2].spriteJobs[1].id, 10000u);
    EXPECT_EQ(p.plainTable[0].x1, 15);
    field_.setOffset(0, 0);
    p.PopPriority();
    p.boundField = nullptr;
    Shoot();
    const test_support::Pixels px = test_support::ReadBack(Target());
    // The kit's box covers x1..x2-1 and y1..y2-1.
    EXPECT_EQ(px.at(15, 10)[1], 255);
    EXPECT_EQ(px.at(18, 11)[1], 255);
    EXPECT_EQ(px.at(19, 11)[3], 0);
    EXPECT_EQ(px.at(15, 12)[3], 0);
    EXPECT_EQ(px.at(14, 10)[3], 0);
    // Executing an entry frees it (kind back to 0), so running entry 0 again below draws nothing.
    EXPECT_EQ(p.plainTable[0].kind, 0);  // executed entries are free
    test_support::FillScreen(Target(), 0, 0, 0, 0);
    graphs().SelectScreen(StrCode("target"));
    p.ExecuteJob(0);
    EXPECT_EQ(test_support::ReadBack(Target()).at(15, 10)[3], 0);
}

// Filling every plain and anti-aliased entry logs nothing; one more shape on each table logs a
// single message naming a count of 1280 and is dropped, so entry 0 keeps its first shape.
TEST_F(DrawJobExecutionTest, FullTableDropsTheNewShape) {
    Primitive& p = Primitive::GetInstance();
    p.boundField = &field_;
    LogCapture log;
    for (int i = 0; i < Primitive::kEntries; ++i) p.QueuePixel(i, 0, 0xffffff);
    EXPECT_TRUE(log.MessagesFrom("Primitive::Queue").empty());
    p.QueuePixel(9999, 0, 0xffffff);
    for (int i = 0; i < Primitive::kEntries; ++i) p.QueueLineAA(i, 0, 0, 0, 0xffffff, 1);
    p.QueueLineAA(9999, 0, 0, 0, 0xffffff, 1);
    p.boundField = nullptr;
    EXPECT_EQ(log.MessagesFrom("Primitive::Queue"),
              std::vector<std::string>{"Queueが最大数に達しています。 queue_count: 1280"});
    EXPECT_EQ(log.MessagesFrom("Primitive::QueueAA"),
              std::vector<std::string>{"Queueが最大数に達しています。 queue_count_aa: 1280"});
    EXPECT_EQ(p.plainTable[0].x1, 0);  // the first shape is kept
    // Only the accepted shapes became jobs: kEntries from each table, none for the two dropped.
    EXPECT_EQ(field_.priorities[0].spriteJobs.size(), 2u * Primitive::kEntries);
    // A DeleteOnly shoot over priorities 0 to 3 is used to discard the jobs queued here without a
    // draw target.
    field_.shoot(DrawFamily::DeleteOnly, 0, 3, 0, 0, 1.0);
}

// The stack takes 31 pushes on top of its base without a message; the 32nd is logged, ignored and
// leaves 31 current.
TEST_F(DrawJobExecutionTest, PriorityStackOverflowIsIgnoredAndUnderflowLogged) {
    Primitive& p = Primitive::GetInstance();
    LogCapture log;
    for (int i = 1; i <= 31; ++i) p.PushPriority(i);
    EXPECT_TRUE(log.MessagesFrom("PushPriority").empty());
    p.PushPriority(99);
    EXPECT_EQ(log.MessagesFrom("PushPriority"),
              std::vector<std::string>{"priority buffer exhausted -- something is definitely wrong."});
    EXPECT_EQ(p.CurrentPriority(), 31);
    // The pop after the ignored push removes only that ignored push, so 31 pops then bring the
    // stack back to 0 without a message.
    p.PopPriority();  // undoes the ignored push only
    EXPECT_EQ(p.CurrentPriority(), 31);
    for (int i = 0; i < 31; ++i) p.PopPriority();
    EXPECT_EQ(p.CurrentPriority(), 0);
    EXPECT_TRUE(log.MessagesFrom("PopPriority").empty());
    // Popping the empty stack logs once and leaves priorityIndex at 0 instead of going below it.
    p.PopPriority();
    EXPECT_EQ(log.MessagesFrom("PopPriority"), std::vector<std::string>{"tried to pop empty priority buffer."});
    EXPECT_EQ(p.priorityIndex, 0);
}

// Hue 120 at full saturation and value gives pure green; saturation 0 gives a grey equal to the
// value (128 → 0x808080); a negative hue at saturation 255 still comes out grey at its value (200
// → 0xc8c8c8).
TEST(HSVToRGBTest, Table) {
    EXPECT_EQ(HSVToRGB(120, 255, 255), 0x00ff00);
    EXPECT_EQ(HSVToRGB(0, 0, 128), 0x808080);
    EXPECT_EQ(HSVToRGB(-90, 255, 200), 0xc8c8c8);
}

using PlacementTest = DrawTargetTest;

// With origin 0.5 the 2-pixel cell is centred on 50 and covers 49..50; the top-left flag puts the
// cell's corner on the position, so it covers 50..51 and row 49 goes dark.
TEST_F(PlacementTest, TopLeftFlagPutsTheCellCornerAtThePosition) {
    Clear();
    DrawJob job = Job(50, 50);
    job.originX = job.originY = 0.5;
    field_.drawSprite(job, 1.0, false, false, 0, 0);
    EXPECT_EQ(Row(49, 40, 60), (std::vector<int>{49, 50}));
    Clear();
    job.color |= kDrawFlagTopLeft;
    field_.drawSprite(job, 1.0, false, false, 0, 0);
    EXPECT_EQ(Row(50, 40, 60), (std::vector<int>{50, 51}));
    EXPECT_TRUE(Row(49, 40, 60).empty());
}

TEST_F(PlacementTest, MirroredSpriteUsesItsRightMargin) {
    // A 6×2 cell whose image part is two columns wide: unmirrored, the lit pair starts 1 pixel
    // into the cell (51, 52); mirrored, it starts 3 pixels in (53, 54), the two margins having
    // traded sides.
    Sprite(kBox + 1, 0, 6, 2, 1, 3, boxImage_);
    Clear();
    DrawJob job = Job(50, 50);
    job.family = kBox + 1;
    field_.drawSprite(job, 1.0, false, false, 0, 0);
    EXPECT_EQ(Row(50, 40, 60), (std::vector<int>{51, 52}));
    Clear();
    job.mirror = true;
    field_.drawSprite(job, 1.0, false, false, 0, 0);
    EXPECT_EQ(Row(50, 40, 60), (std::vector<int>{53, 54}));
}

TEST_F(PlacementTest, DotFastJobLandsOnTheTruncatedPixel) {
    test_support::FillScreen(Target(), 0, 0, 0, 0);
    // dotFlag on the box entry makes the fast path place the job on whole pixels: at 10.7, 20.2
    // with scale 0.5 the 2-pixel cell becomes one pixel at (10, 20), truncated rather than
    // rounded.
    graphs().spriteInfoTable[graphs().FindSprite(kBox, 0)->index].dotFlag = 1;
    field_.queueSpriteFast({.family = kBox, .priority = 1, .x = 10.7, .y = 20.2, .scaleX = 0.5,
                            .scaleY = 0.5});
    // The fast path skips an unknown family silently; row 30 stays empty.
    field_.queueSpriteFast({.family = 0x4444, .priority = 1, .x = 30, .y = 30});  // unknown: skipped
    Shoot();
    EXPECT_EQ(Row(20, 5, 40), (std::vector<int>{10}));
    EXPECT_TRUE(Row(19, 5, 40).empty());
    EXPECT_TRUE(Row(21, 5, 40).empty());
    EXPECT_TRUE(Row(30, 5, 40).empty());
}

// On a white ground the red 2×2 cell at 50..51 gets black pixels on its four sides only: the
// checked edge pixels turn black, while the diagonal (49, 49) and (53, 50), two pixels out, stay
// white.
TEST_F(PlacementTest, OutlineAddsBlackOnePixelAround) {
    test_support::FillScreen(Target(), 255, 255, 255, 255);
    graphs().SelectScreen(StrCode("target"));
    DrawJob job = Job(50, 50);
    job.color = 0xff0000 | kDrawFlagOutline;
    field_.drawSprite(job, 1.0, false, false, 0, 0);
    const test_support::Pixels px = test_support::ReadBack(Target());
    auto rgb = [&](int x, int y) { return std::vector<int>{px.at(x, y)[0], px.at(x, y)[1], px.at(x, y)[2]}; };
    EXPECT_EQ(rgb(50, 50), (std::vector<int>{255, 0, 0}));
    for (auto [x, y] : {std::pair{49, 50}, {52, 51}, {50, 49}, {51, 52}}) {
        EXPECT_EQ(rgb(x, y), (std::vector<int>{0, 0, 0})) << x << "," << y;
    }
    EXPECT_EQ(rgb(53, 50), (std::vector<int>{255, 255, 255}));
    EXPECT_EQ(rgb(49, 49), (std::vector<int>{255, 255, 255}));
}

// On a 20-wide cell, cutA -10 with cutD 4 under flag 0x40 leaves exactly 10 lit columns in row 51.
TEST_F(PlacementTest, TwoCornerCutDrawsTheRemainingWidth) {
    const int wide = test_support::SolidImage(20, 4, 255, 255, 255, 255);
    Sprite(kBox + 2, 0, 20, 4, 0, 0, wide);
    Clear();
    DrawJob job = Job(100, 50);
    job.family = kBox + 2;
    job.partialFlags = 0x40;
    job.cutA = -10;
    job.cutB = 0;
    job.cutC = 0;
    job.cutD = 4;
    field_.drawSprite(job, 1.0, false, false, 0, 0);
    EXPECT_EQ(Row(51, 90, 130).size(), 10u);
    kit::DeleteImage(wide);
}

// In both loops the universal entry's red is drawn, even when an entry under the job's id itself
// exists in blue.
TEST_F(PlacementTest, CurrentLanguageIdFallsBackToUniversal) {
    const int red = test_support::SolidImage(2, 2, 255, 0, 0, 255);
    const int blue = test_support::SolidImage(2, 2, 0, 0, 255, 255);
    // With and without an entry under the current-language id itself.
    for (const bool withSelf : {true, false}) {
        const uint64_t family = withSelf ? 0x5151 : 0x5152;
        if (withSelf) Sprite(family, 0x7268e1d413440f37ULL, 2, 2, 0, 0, blue);
        Sprite(family, StrCode("universal"), 2, 2, 0, 0, red);
        Clear();
        DrawJob job = Job(10, 10);
        job.family = family;
        job.id = 0x7268e1d413440f37ULL;
        field_.drawSprite(job, 1.0, false, false, 0, 0);
        const test_support::Pixels px = test_support::ReadBack(Target());
        EXPECT_EQ(px.at(10, 10)[0], 255) << "with self: " << withSelf;
        EXPECT_EQ(px.at(10, 10)[2], 0) << "with self: " << withSelf;
    }
    kit::DeleteImage(red);
    kit::DeleteImage(blue);
}

// The sprite's only group is 5, which is not loaded; one drawSprite call logs two lines, the
// second naming family, id and group set, and loads group 5 as a side effect.
TEST_F(PlacementTest, UnloadedSpriteLogsAndLoadsItsGroups) {
    AssetGroupSet groups;
    groups.Set(5);
    graphs().RegisterSprite(0x6161, 0, "img/missing.png", 0, 0, 2, 2, 0, 0, 0, 0, 1, 1, 0, groups, 0, 0, -1, -1);
    LogCapture log;
    DrawJob job = Job(10, 10);
    job.family = 0x6161;
    field_.drawSprite(job, 1.0, false, false, 0, 0);
    const std::vector<std::string> lines = log.MessagesFrom("drawSprite");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "読み込まれていないアセットが要求されました！");
    EXPECT_EQ(lines[1], "spriteFamily: " + std::to_string(0x6161) + ", spriteName: 0, spInfo->groupCode = [" +
                            groups.ToString() + "]");
    EXPECT_TRUE(graphs().loadedGroups.Has(5));
}

// With drawing done as if without hardware, mode 291 inverts the colour before adding: 0x00ff80
// becomes 0xff007f, so black turns into (255, 0, 0x7f).
TEST_F(PlacementTest, InvertedColourFallbackWithoutHardwareDrawing) {
    test_support::FillScreen(Target(), 0, 0, 0, 255);
    graphs().SelectScreen(StrCode("target"));
    Engine::Current().drawAsIfWithoutHardware = true;
    DrawJob job = Job(10, 10);
    job.blendMode = 291;  // add, colour inverted
    job.color = 0x00ff80;
    field_.drawSprite(job, 1.0, false, false, 0, 0);
    const test_support::Pixels px = test_support::ReadBack(Target());
    EXPECT_NEAR(px.at(10, 10)[0], 255, 1);
    EXPECT_NEAR(px.at(10, 10)[1], 0, 1);
    EXPECT_NEAR(px.at(10, 10)[2], 0x7f, 1);
}

// With no bound field the shape is drawn at once at scale 1; a box from x 20 to 23 lights 20, 21
// and 22.
TEST_F(PlacementTest, UnboundShapeDrawsAtOnceAtScaleOne) {
    Clear();
    EXPECT_EQ(Primitive::GetInstance().QueueFilledBox(20, 20, 23, 21, 0xffffff), 0);
    EXPECT_EQ(Row(20, 15, 30), (std::vector<int>{20, 21, 22}));
}

TEST_F(PlacementTest, CircleSpritePicksThePowerOfTwoImage) {
    Primitive& p = Primitive::GetInstance();
    // Before PrepareCircleImages, queueing a circle returns 0 and adds no job; preparing twice
    // returns the same screen.
    EXPECT_EQ(p.QueueCircleSprite(0, 0, 100), 0);  // not prepared: nothing
    const int screen = p.PrepareCircleImages();
    EXPECT_EQ(p.PrepareCircleImages(), screen);
    p.boundField = &field_;
    p.QueueCircleSprite(50, 60, 100);
    p.QueueCircleSprite(50, 60, 600);
    p.boundField = nullptr;
    const std::vector<DrawJob>& jobs = field_.priorities[0].spriteJobs;
    ASSERT_EQ(jobs.size(), 2u);
    // Radius 100 uses circleImages[7] scaled by 100 / 128 = 0.78125; radius 600 uses
    // circleImages[9] scaled by 600 / 512.
    EXPECT_EQ(jobs[0].id, static_cast<uint64_t>(p.circleImages[7]));
    EXPECT_DOUBLE_EQ(jobs[0].scaleX, 0.78125);
    EXPECT_EQ(jobs[1].id, static_cast<uint64_t>(p.circleImages[9]));
    EXPECT_DOUBLE_EQ(jobs[1].scaleY, 600.0 / 512.0);
    // Circle images are made only for the sizes requested, so index 8, never asked for, stays -1.
    EXPECT_EQ(p.circleImages[8], -1);  // only the sizes drawn are made
}

TEST_F(PlacementTest, GlyphAfterAnImagelessFirstByteLandsOneCellRight) {
    constexpr uint64_t kFont = 0x7171;
    Sprite(kFont, 'a', 4, 2, 0, 0, boxImage_);
    Sprite(kFont, 'b', 4, 2, 0, 0, boxImage_);
    // Setting index to 0 turns 'a' into a byte that has no image; it draws nothing but still
    // advances the pen.
    graphs().FindSprite(kFont, 'a')->index = 0;  // a byte without an image
    Clear();
    DrawJob job = Job(100, 50);
    job.family = kFont;
    job.glyph = job.fixedCell = true;
    job.glyphSpacing = 1;
    job.id = 'a';
    // Both calls are given the same x; with fixed cells of width 4 and spacing 1, 'b' lands at 100
    // + 4 + 1 = 105 and lights its two image columns, 105 and 106.
    field_.drawSprite(job, 1.0, false, false, 0, 0);
    job.id = 'b';
    job.lastGlyph = true;
    field_.drawSprite(job, 1.0, false, false, 0, 0);
    EXPECT_EQ(Row(50, 90, 120), (std::vector<int>{105, 106}));
    // After the last glyph of a run the pen offset goes back to 0 and the skipped-glyph count to
    // -1.
    EXPECT_EQ(field_.penX, 0.0);  // a last glyph leaves nothing pending
    EXPECT_EQ(field_.skippedGlyphs, -1);
}

// measureString tells where queueString's glyphs land: a text queued,
// drawn and read back covers exactly the span it gives (glyph images that
// fill their cells, so the lit pixels are the cells).
TEST_F(PlacementTest, MeasuredTextSpanIsWhereTheGlyphsAreDrawn) {
    constexpr uint64_t kFont = 0x7272;
    const int wide = test_support::SolidImage(6, 2, 255, 255, 255, 255);
    const int narrow = test_support::SolidImage(4, 2, 255, 255, 255, 255);
    Sprite(kFont, 'A', 6, 2, 0, 0, wide);
    Sprite(kFont, 'B', 6, 2, 0, 0, wide);
    Sprite(kFont, '.', 4, 2, 0, 0, narrow);
    Sprite(kFont, ' ', 6, 2, 0, 0, wide);
    graphs().FindSprite(kFont, ' ')->index = 0;  // a byte without an image
    // Each case measures a text at x 100, then queues, draws and reads back the same text in row
    // 51 to check that the lit run matches the measured span.
    struct Case {
        const char* text;
        int spacing;
        double scale, originX;
        double left, right;  // the span at x 100
    };
    // Origin moves the text by a fraction of one cell rather than the whole string: "AB" at scale
    // 2 has cells 12 wide, so origin 0.5 starts it at 100 - 6 = 94 and origin 1 at 88, each 24
    // wide. "A.B" with spacing 2 is 6 + 2 + 4 + 2 + 6 = 20, and "A." at scale 3 is (6 + 4) × 3 =
    // 30.
    const Case cases[] = {
        {"AB", 0, 2.0, 0.5, 94, 118},
        {"AB", 0, 2.0, 1.0, 88, 112},
        {"A.B", 2, 1.0, 0.0, 100, 120},  // cells of their own widths, 2 apart
        {" AB", 0, 1.0, 0.0, 100, 118},  // a leading blank takes the next cell's width
        {"A.", 0, 3.0, 0.0, 100, 130},
    };
    for (const Case& c : cases) {
        const TextSpan span = field_.measureString({.family = kFont, .text = c.text,
                                                    .glyphSpacing = c.spacing, .x = 100, .scaleX = c.scale,
                                                    .originX = c.originX});
        EXPECT_DOUBLE_EQ(span.left, c.left) << c.text;
        EXPECT_DOUBLE_EQ(span.right, c.right) << c.text;
        Clear();
        field_.queueString({.family = kFont, .text = c.text, .glyphSpacing = c.spacing, .priority = 1,
                            .x = 100, .y = 50, .scaleX = c.scale, .scaleY = c.scale, .originX = c.originX});
        Shoot();
        const std::vector<int> lit = Row(51, 60, 160);
        ASSERT_FALSE(lit.empty()) << c.text;
        // A leading blank draws nothing, so the first lit pixel cannot show span.left for that
        // case.
        if (c.text[0] != ' ') EXPECT_EQ(lit.front(), static_cast<int>(span.left)) << c.text;
        // span.right is one past the last lit column.
        EXPECT_EQ(lit.back(), static_cast<int>(span.right) - 1) << c.text;
    }
    // Both an empty text and an unknown font measure as no span: right stays at x.
    EXPECT_DOUBLE_EQ(
        field_.measureString({.family = kFont, .text = "", .x = 100, .scaleX = 2.0, .originX = 0.5}).right,
        100.0);
    EXPECT_DOUBLE_EQ(
        field_.measureString({.family = 0x7373, .text = "AB", .x = 100, .scaleX = 2.0, .originX = 0.5}).right,
        100.0)
        << "no such font";
    kit::DeleteImage(wide);
    kit::DeleteImage(narrow);
}

// ---- sprite choice: language, mipmap, alternate image ----

// Colours told apart by the first channel above 200: 0 red, 1 green, 2 blue.
int Dominant(const uint8_t* px) {
    for (int ch = 0; ch < 3; ++ch) {
        if (px[ch] > 200) return ch;
    }
    return -1;
}

TEST_F(PlacementTest, CurrentLanguageIdResolvesDownTheChain) {
    constexpr uint64_t kSelf = 0x7268e1d413440f37ULL;
    const uint64_t english = StrCode("english");
    // The language is set to english here and reset to 0 at the end, since AppClass is shared by
    // every test.
    AppClass::GetInstance().SetLanguage(english);
    // Each id shows an image of its own; the case names which ids exist.
    const std::vector<std::pair<uint64_t, std::vector<uint8_t>>> looks = {
        {english, {255, 0, 0}},         {StrCode("universal"), {0, 255, 0}}, {StrCode("japanese"), {0, 0, 255}},
        {0, {255, 255, 0}},             {kSelf, {0, 255, 255}},
    };
    std::vector<int> images;
    for (const auto& [id, rgb] : looks) images.push_back(test_support::SolidImage(2, 2, rgb[0], rgb[1], rgb[2], 255));
    // Family 0x5200 + k registers only the ids from index k of `looks` onward; the drawn colour is
    // always that of index k. That shows the lookup order for the job's id: english (the current
    // language), then universal, japanese, id 0, and last the id itself.
    for (size_t firstPresent = 0; firstPresent < looks.size(); ++firstPresent) {
        const uint64_t family = 0x5200 + firstPresent;
        for (size_t i = firstPresent; i < looks.size(); ++i) Sprite(family, looks[i].first, 2, 2, 0, 0, images[i]);
        Clear();
        DrawJob job = Job(10, 10);
        job.family = family;
        job.id = kSelf;
        field_.drawSprite(job, 1.0, false, false, 0, 0);
        const std::vector<uint8_t> want = looks[firstPresent].second;
        const test_support::Pixels shot = Read();
        const uint8_t* px = shot.at(10, 10);
        EXPECT_EQ((std::vector<uint8_t>{px[0], px[1], px[2]}), want) << "first present: " << firstPresent;
    }
    for (int image : images) kit::DeleteImage(image);
    AppClass::GetInstance().SetLanguage(0);
}

TEST_F(PlacementTest, MipmapVariantSuitsTheEffectiveScale) {
    constexpr uint64_t kFamily = 0x5300;
    // Cell 40×40 in red, with mipmap variants of 20 (factor 0.5) in green and 10 (factor 0.25) in
    // blue, so each drawn colour shows which image was picked.
    const int red = test_support::SolidImage(40, 40, 255, 0, 0, 255);
    const int green = test_support::SolidImage(20, 20, 0, 255, 0, 255);
    const int blue = test_support::SolidImage(10, 10, 0, 0, 255, 255);
    Sprite(kFamily, 0, 40, 40, 0, 0, red);
    for (auto [side, factor, image] : {std::tuple{20, 0.5, green}, std::tuple{10, 0.25, blue}}) {
        ASSERT_EQ(graphs().RegisterSprite(kFamily, 0, "img/box.png", 0, 0, side, side, 0, 0, 0, 0, 1, 1, 0,
                                          AssetGroupSet{}, 1, factor, -1, -1),
                  1);
        // RegisterSprite returns 1 for each variant, and the new entry at the table's end gets the
        // solid image in place of the file.
        graphs().spriteInfoTable.back().graphHandle = image;
    }
    struct Case {
        double jobScale, shootScale;
        int colour;  // 0 own (red), 1 half (green), 2 quarter (blue)
    };
    // m is the effective scale divided by each image's factor; the pick is the image with the
    // smallest m of 0.5 or more, or the largest image when none reaches 0.5. The last case has
    // effective scale 0.6 × 0.5 = 0.3, so it picks green just as 0.3 × 1 does.
    const std::vector<Case> cases = {
        {0.3, 1.0, 1},  // m = 0.3, 0.6, 1.2: the smallest at 0.5 or more
        {2.0, 1.0, 0},  // m = 2, 4, 8
        {0.1, 1.0, 2},  // m = 0.1, 0.2, 0.4: none reaches 0.5, the largest
        {0.6, 0.5, 1},  // the shoot's scale counts too
    };
    for (const Case& c : cases) {
        Clear();
        // Dividing the position by the shoot scale keeps the cell's corner at screen (100, 100) in
        // every case.
        field_.queueSprite({.family = kFamily, .priority = 1, .x = 100 / c.shootScale,
                            .y = 100 / c.shootScale, .scaleX = c.jobScale, .scaleY = c.jobScale});
        field_.shoot(StrCode("target"), 0, 3, 0, 0, c.shootScale);
        // Whatever image is chosen, the drawn size is the own cell's.
        const int side = static_cast<int>(40 * c.jobScale * c.shootScale + 0.5);
        const test_support::Pixels px = Read();
        EXPECT_EQ(Dominant(px.at(100 + side / 2, 100 + side / 2)), c.colour) << c.jobScale << " x " << c.shootScale;
        int lit = 0;
        // Counting alpha above 128 across the middle row measures the drawn width, which must
        // match the 40-pixel cell scaled, not the variant's own size.
        for (int x = 90; x < 200; ++x) lit += px.at(x, 100 + side / 2)[3] > 128 ? 1 : 0;
        EXPECT_NEAR(lit, side, 1) << c.jobScale << " x " << c.shootScale;
    }
    for (int image : {red, green, blue}) kit::DeleteImage(image);
}

TEST_F(PlacementTest, AlternateImageOrSilhouette) {
    const int red = test_support::SolidImage(2, 2, 255, 0, 0, 255);
    const int blue = test_support::SolidImage(2, 2, 0, 0, 255, 255);
    Sprite(0x5400, 0, 2, 2, 0, 0, red);
    Sprite(0x5401, 0, 2, 2, 0, 0, red);
    // Only family 0x5401 has an alternate image (blue); 0x5400 has none.
    graphs().spriteInfoTable[graphs().FindSprite(0x5401, 0)->index].alternateHandle = blue;
    struct Case {
        const char* what;
        uint64_t family;
        int color;
        std::vector<uint8_t> want;
    };
    // Without an alternate, the alternate flag falls back to a silhouette in the job colour; the
    // silhouette flag gives that silhouette even when an alternate exists.
    const std::vector<Case> cases = {
        {"plain", 0x5401, 0xffffff, {255, 0, 0}},
        {"alternate image", 0x5401, 0xffffff | kDrawFlagAlternateImage, {0, 0, 255}},
        {"no alternate: silhouette", 0x5400, 0x00ff00 | kDrawFlagAlternateImage, {0, 255, 0}},
        {"always silhouette", 0x5401, 0x00ff00 | kDrawFlagAlternateImage | kDrawFlagSilhouette, {0, 255, 0}},
    };
    for (const Case& c : cases) {
        Clear();
        DrawJob job = Job(10, 10);
        job.family = c.family;
        job.color = c.color;
        field_.drawSprite(job, 1.0, false, false, 0, 0);
        const test_support::Pixels shot = Read();
        const uint8_t* px = shot.at(10, 10);
        EXPECT_EQ((std::vector<uint8_t>{px[0], px[1], px[2]}), c.want) << c.what;
        // After each draw the kit's ignore-image-colour state is back off, so a silhouette does
        // not tint the jobs after it.
        EXPECT_FALSE(kit::GetIgnoreImageColor()) << c.what;
    }
    kit::DeleteImage(red);
    kit::DeleteImage(blue);
}

TEST_F(PlacementTest, UnloadedSpriteIsDrawnInTheSameShoot) {
    TempDir dir;
    // The sprite's picture is written to a real PNG so that loading group 6 during the shoot
    // actually succeeds.
    const std::string path = (dir.path() / "red.png").string();
    const int red = test_support::SolidImage(2, 2, 255, 0, 0, 255);
    ASSERT_EQ(kit::SaveImagePng(red, path.c_str(), true), 0);
    kit::DeleteImage(red);
    AssetGroupSet groups;
    groups.Set(6);
    ASSERT_EQ(graphs().RegisterSprite(0x5500, 0, path.c_str(), 0, 0, 2, 2, 0, 0, 0, 0, 1, 1, 0, groups, 0, 0, -1, -1),
              1);
    Clear();
    LogCapture log;
    field_.queueSprite({.family = 0x5500, .priority = 1, .x = 30, .y = 30});
    field_.queueSprite({.family = 0x5500, .priority = 1, .x = 40, .y = 30});
    Shoot();
    EXPECT_EQ(Dominant(Read().at(30, 30)), 0);
    EXPECT_EQ(Dominant(Read().at(40, 30)), 0);
    // Only the first job finds the groups unloaded.
    EXPECT_EQ(log.MessagesFrom("drawSprite").size(), 2u);
}

// A sprite whose picture file is missing: the load reports the file (the kit
// and the derivation), the sprite draws nothing while the jobs around it
// draw, and later frames neither load again nor log again, whether its group
// was loaded before the first draw or by it.
TEST_F(PlacementTest, SpriteOfAMissingPictureDrawsNothingAndIsReportedOnce) {
    TempDir dir;
    struct Case {
        const char* what;
        uint64_t family;
        int group;
        bool loadedFirst;
    };
    // Two families and groups so the cases do not share load state: one loads its group before the
    // first draw, the other leaves the load to the draw itself.
    for (const Case& c : {Case{"group loaded before the draw", 0x5501, 6, true},
                          Case{"group loaded by the draw", 0x5502, 7, false}}) {
        SCOPED_TRACE(c.what);
        const std::string path = (dir.path() / (std::to_string(c.group) + ".png")).string();  // never written
        AssetGroupSet groups;
        groups.Set(c.group);
        ASSERT_EQ(graphs().RegisterSprite(c.family, 0, path.c_str(), 0, 0, 4, 4, 0, 0, 0, 0, 1, 1, 0, groups,
                                          0, 0, -1, -1),
                  1);
        // The expected message names the file by its StrCode value and by its path.
        const std::string derivation = "Derivation Failure - sourceFile isn't loaded. [ " +
                                       std::to_string(StrCode(path.c_str())) + " ], filename: `" + path +
                                       "`.";
        LogCapture log;
        KitLogCapture kitLog;
        if (c.loadedFirst) graphs().LoadAssetGroups(groups, false);
        for (int frame = 0; frame < 2; ++frame) {
            SCOPED_TRACE("frame " + std::to_string(frame));
            Clear();
            field_.queueSprite({.family = c.family, .priority = 1, .x = 30, .y = 30, .scaleX = 4,
                                .scaleY = 4});
            // A plain box queued right after the missing sprite: scale 2 gives columns 60..63,
            // which must still be drawn.
            field_.queueSprite({.family = kBox, .priority = 1, .x = 60, .y = 30, .scaleX = 2, .scaleY = 2});
            Shoot();
            EXPECT_EQ(Row(31, 20, 50), std::vector<int>{}) << "nothing where the missing picture would be";
            EXPECT_EQ(Row(31, 55, 70), (std::vector<int>{60, 61, 62, 63})) << "the next job still draws";
            if (frame == 0) {
                // Only the draw-triggered load logs the two "drawSprite" lines; both cases log the
                // derivation failure once and one kit line starting with "kit::LoadImage: image "
                // that contains the path.
                EXPECT_EQ(log.MessagesFrom("drawSprite").size(), c.loadedFirst ? 0u : 2u);
                EXPECT_EQ(log.Count(derivation), 1);
                ASSERT_EQ(kitLog.lines().size(), 1u);
                EXPECT_EQ(kitLog.lines()[0].rfind("kit::LoadImage: image ", 0), 0u) << kitLog.lines()[0];
                EXPECT_TRUE(kitLog.Contains(path));
                // Clearing both logs after frame 0 lets frame 1 prove that nothing loads or logs
                // again.
                log.Clear();
                kitLog.Clear();
            } else {
                EXPECT_EQ(log.lines(), std::vector<std::string>{});
                EXPECT_EQ(kitLog.lines(), std::vector<std::string>{});
            }
        }
        EXPECT_TRUE(graphs().loadedGroups.Has(c.group));
        // The group stays marked loaded while the entry's handle stays -1, which is what stops
        // later frames from retrying.
        EXPECT_EQ(graphs().spriteInfoTable[graphs().FindSprite(c.family, 0)->index].graphHandle, -1);
    }
}

// ---- cut rectangles, tiling and gauges ----

TEST_F(PlacementTest, CutRectangles) {
    const int wide = test_support::SolidImage(20, 4, 255, 255, 255, 255);
    Sprite(0x5600, 0, 20, 4, 0, 0, wide);
    struct Case {
        const char* what;
        int flags;
        double a, b, c, d;
        std::vector<int> columns;  // lit in row 51 from x 95 to 125 (the job is at 100, 50)
        std::vector<int> rows;     // lit in column 105 from y 45 to 60
    };
    // span(a, b) lists every integer from a to b inclusive, for the expected lit runs.
    auto span = [](int from, int to) {
        std::vector<int> v;
        for (int i = from; i <= to; ++i) v.push_back(i);
        return v;
    };
    // The 20×4 cell sits at (100, 50). Under 0x100, a and b cut top and bottom and c and d cut
    // left and right in pixels: 1, 1, 2, 3 leave columns 102..116 and rows 51..52. Under 0x20 the
    // rectangle is x = a, y = b, width c, height d: 4, 1, 3, 2 light 104..106 by 51..52, and 0x80
    // moves that cut to the position (100..102). Percent cuts: 50 % from the right leaves
    // 100..109; 50 % top and 25 % bottom leave only row 52.
    const std::vector<Case> cases = {
        {"pixels from each side, stretched", 0x100, 1, 1, 2, 3, span(102, 116), span(51, 52)},
        {"percent from the right", 2, 0, 0, 0, 50, span(100, 109), span(50, 53)},
        {"percent from the left and right", 8 | 2, 0, 0, 50, 0, span(110, 119), {}},
        {"percent from the left, width in pixels", 8, 0, 0, 50, 0, {}, {}},
        {"percent from the top and bottom", 1 | 4, 50, 25, 0, 0, {}, span(52, 52)},
        {"all cut away", 8 | 2, 0, 0, 100, 0, {}, {}},
        {"explicit rectangle", 0x20, 4, 1, 3, 2, span(104, 106), span(51, 52)},
        {"negative width from the right edge", 0x20, 0, 0, -5, 4, span(115, 119), {}},
        {"origin relative to the cut", 0x20 | 0x80, 4, 1, 3, 2, span(100, 102), {}},
        {"stretched", 0x20 | 0x100, 4, 1, 3, 2, span(104, 106), span(51, 52)},
    };
    // Each case draws one job and records both a row and a column, since a cut may empty one of
    // them while leaving the other lit.
    for (const Case& c : cases) {
        Clear();
        DrawJob job = Job(100, 50);
        job.family = 0x5600;
        job.partialFlags = c.flags;
        job.cutA = c.a;
        job.cutB = c.b;
        job.cutC = c.c;
        job.cutD = c.d;
        field_.drawSprite(job, 1.0, false, false, 0, 0);
        EXPECT_EQ(Row(51, 95, 125), c.columns) << c.what;
        EXPECT_EQ(Column(105, 45, 60), c.rows) << c.what;
    }
    kit::DeleteImage(wide);
}

TEST_F(PlacementTest, GaugeSpriteCutsInPercentOfTheCell) {
    const int wide = test_support::SolidImage(20, 4, 255, 255, 255, 255);
    Sprite(0x5601, 0, 20, 4, 0, 0, wide);
    Clear();
    // Whatever id is given, id 0 is drawn; 50 % cut from the right leaves the left half.
    field_.queueGaugeSprite({.family = 0x5601, .priority = 1, .x = 100, .y = 50, .cutRight = 50});
    Shoot();
    EXPECT_EQ(Row(51, 95, 125), (std::vector<int>{100, 101, 102, 103, 104, 105, 106, 107, 108, 109}));
    kit::DeleteImage(wide);
}

TEST_F(PlacementTest, TilingRepeatsAcrossTheDrawArea) {
    struct Case {
        const char* what;
        bool across, down, acrossByFrame;
        double period, frameWidth;
        double x, y;
        std::vector<int> columns;  // lit in row 5, x 0..40
        std::vector<int> rows;     // lit in column 3, y 0..40
    };
    // The 2×2 box is repeated across the 0..40 window every period. From x -27 with period 10 the
    // copies fall on the same columns as from 3, as -27 + 30 = 3. By the frame's width the period
    // is 16, giving 3, 19 and 35. A period of 0 or below draws the single copy.
    const std::vector<Case> cases = {
        {"untiled", false, false, false, 10, -1, 3, 5, {3, 4}, {5, 6}},
        {"across", true, false, false, 10, -1, 3, 5, {3, 4, 13, 14, 23, 24, 33, 34}, {5, 6}},
        {"across from a negative position", true, false, false, 10, -1, -27, 5, {3, 4, 13, 14, 23, 24, 33, 34},
         {5, 6}},
        {"down", false, true, false, 10, -1, 3, 5, {3, 4}, {5, 6, 15, 16, 25, 26, 35, 36}},
        {"across by the frame's width", false, false, true, 0, 16, 3, 5, {3, 4, 19, 20, 35, 36}, {5, 6}},
        {"period 0: untiled", true, false, false, 0, -1, 3, 5, {3, 4}, {5, 6}},
        {"negative period: untiled", true, false, false, -10, -1, 3, 5, {3, 4}, {5, 6}},
    };
    for (const Case& c : cases) {
        Clear();
        // Only the by-frame case sets a frame width (16); the others pass -1. resetClipRect(0)
        // puts frame 0 back after the loop.
        field_.clipFrames[0].width = c.frameWidth;
        DrawJob job = Job(c.x, c.y);
        job.repeatAcross = c.across;
        job.repeatDown = c.down;
        job.repeatAcrossByFrame = c.acrossByFrame;
        job.repeatPeriodX = job.repeatPeriodY = c.period;
        field_.drawSprite(job, 1.0, false, false, 0, 0);
        EXPECT_EQ(Row(5, 0, 40), c.columns) << c.what;
        EXPECT_EQ(Column(3, 0, 40), c.rows) << c.what;
    }
    field_.resetClipRect(0);
}

TEST_F(PlacementTest, CircularGaugeSweepsFromTheStartAngle) {
    const int white = test_support::SolidImage(40, 40, 255, 255, 255, 255);
    Sprite(0x5700, 0, 40, 40, 0, 0, white);
    // Probes around the centre (100, 100) at 18, 162, 198 and 342 degrees
    // (clockwise on screen from the right).
    const std::pair<int, int> probes[] = {{115, 105}, {85, 105}, {85, 95}, {115, 95}};
    struct Case {
        double percentage, start;
        std::vector<bool> lit;
    };
    // The sweep runs clockwise from the start angle by percentage × 360: 25 % from 0 reaches 90
    // and lights only the 18° probe, and a negative percentage sweeps the other way, lighting
    // 342°. Start 450 acts as 90, lighting 162°; 150 % lights as much as 100 %, and 0 lights
    // nothing.
    const std::vector<Case> cases = {
        {25, 0, {true, false, false, false}},   {50, 0, {true, true, false, false}},
        {-25, 0, {false, false, false, true}},  {25, 180, {false, false, true, false}},
        {25, 450, {false, true, false, false}}, {100, 0, {true, true, true, true}},
        {150, 0, {true, true, true, true}},     {0, 0, {false, false, false, false}},
    };
    for (const Case& c : cases) {
        Clear();
        field_.place_circular({.family = 0x5700, .priority = 1, .x = 100, .y = 100, .originX = 0.5,
                               .originY = 0.5, .percentage = c.percentage, .startAngle = c.start});
        Shoot();
        const test_support::Pixels px = Read();
        std::vector<bool> lit;
        for (auto [x, y] : probes) lit.push_back(px.at(x, y)[3] > 128);
        EXPECT_EQ(lit, c.lit) << c.percentage << "% from " << c.start;
    }
    // The sweep runs to the square's corners: a full gauge covers the cell.
    Clear();
    field_.place_circular({.family = 0x5700, .priority = 1, .x = 100, .y = 100, .originX = 0.5,
                           .originY = 0.5, .percentage = 100});
    Shoot();
    // The 40×40 cell centred at 100 spans 80..119, so row 81, just inside its top edge, must be
    // lit all 40 columns wide.
    EXPECT_EQ(Row(81, 70, 130).size(), 40u);
    kit::DeleteImage(white);
}

TEST(SquareEdgePointTest, RayLeavesTheUnitSquare) {
    struct Case {
        double angle, x, y;
    };
    for (const Case& c : std::vector<Case>{
             {0, 1, 0}, {45, 1, 1}, {90, 0, 1}, {135, -1, 1}, {180, -1, 0}, {270, 0, -1}, {-90, 0, -1}, {405, 1, 1}}) {
        double x = 0, y = 0;
        squareEdgePoint(c.angle, &x, &y);
        EXPECT_NEAR(x, c.x, 1e-6) << c.angle;
        EXPECT_NEAR(y, c.y, 1e-6) << c.angle;
    }
}

// ---- filters, graph blends and the screen-space blend ----

TEST_F(PlacementTest, FilterKindsReachTheKitFilters) {
    const int red = test_support::SolidImage(32, 32, 255, 0, 0, 255);
    Sprite(0x5800, 0, 32, 32, 0, 0, red);
    struct Case {
        const char* what;
        bool filtered;
        int kind;
        std::vector<int> params;
        std::vector<int> want;  // rgb at the cell's middle
    };
    // Kind 8 inverts red to cyan; kind 1 turns red into grey near 0.299 × 255 ≈ 76; kinds 6 and 7
    // set or shift the hue, red's 0 + 240 being blue.
    const std::vector<Case> cases = {
        {"unfiltered", false, 8, {}, {255, 0, 0}},
        {"invert", true, 8, {}, {0, 255, 255}},
        {"monochrome", true, 1, {0, 0}, {76, 76, 76}},
        {"hue set to 120", true, 6, {120, 0, 0}, {0, 255, 0}},
        {"hue shifted by 240", true, 7, {240, 0, 0}, {0, 0, 255}},
        {"brightness clip fill", true, 5, {1, 10, 0x0000ff, 255}, {0, 0, 255}},
    };
    for (const Case& c : cases) {
        Clear();
        DrawJob job = Job(100, 100);
        job.family = 0x5800;
        job.filtered = c.filtered;
        job.filterKind = c.kind;
        for (size_t i = 0; i < c.params.size(); ++i) job.filterParams[i] = c.params[i];
        field_.drawSprite(job, 1.0, false, false, 0, 0);
        // After a filtered draw the draw screen must again be the target, so later jobs do not
        // land elsewhere.
        EXPECT_EQ(kit::GetDrawScreen(), Target()) << c.what;
        const test_support::Pixels shot = Read();
        const uint8_t* px = shot.at(116, 116);
        for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(px[ch], c.want[ch], 2) << c.what << " channel " << ch;
    }
    kit::DeleteImage(red);
}

TEST_F(PlacementTest, FilterOnACellAboveTheLargestWorkSpriteIsSkipped) {
    const int red = test_support::SolidImage(1100, 4, 255, 0, 0, 255);
    Sprite(0x5801, 0, 1100, 4, 0, 0, red);
    // With a cell 1100 wide and the work sprite count set past those that exist, the filter is
    // skipped: the cell still draws, red and opaque, rather than inverted.
    graphs().workSpriteCount = 7;  // says 7 where 6 exist
    Clear();
    DrawJob job = Job(0, 10);
    job.family = 0x5801;
    job.filtered = true;
    job.filterKind = 8;
    field_.drawSprite(job, 1.0, false, false, 0, 0);
    const test_support::Pixels shot = Read();
    const uint8_t* px = shot.at(500, 11);
    EXPECT_EQ((std::vector<uint8_t>{px[0], px[1], px[2], px[3]}), (std::vector<uint8_t>{255, 0, 0, 255}));
    kit::DeleteImage(red);
}

TEST_F(PlacementTest, GraphBlendOfAnEffectJobAgainstTheTarget) {
    const int red = test_support::SolidImage(8, 8, 255, 0, 0, 255);
    Sprite(0x5900, 0, 8, 8, 0, 0, red);
    DrawFieldSettings settings;
    settings.priorityCount = 32;
    // A separate field with 32 priorities holds the effect jobs, so field_'s queues stay
    // untouched.
    DrawField effects;
    effects.initialize(settings);
    struct Case {
        const char* what;
        int type, ratio;
        std::vector<int> inside, outside;  // rgba
    };
    // Multiply of red against grey 128 gives (128, 0, 0) inside; at ratio 128 about half of the
    // effect applies, so green becomes 128 × 0.5 = 64. Outside the cell the grey is unchanged.
    const std::vector<Case> cases = {
        {"multiply", 2, 255, {128, 0, 0, 255}, {128, 128, 128, 255}},
        {"multiply at half", 2, 128, {128, 64, 64, 255}, {128, 128, 128, 255}},
        // Type 18: channel selection with the ratio as the red channel's
        // pick (4 = the sprite's red), the others the target's red.
        {"channel selection", 18, 4, {255, 128, 128, 128}, {0, 128, 128, 128}},
    };
    for (const Case& c : cases) {
        Clear(128, 128, 128, 255);
        effects.queueEffectJob(
            {.family = 0x5900, .x = 100, .y = 100, .graphBlendType = c.type, .graphBlendRatio = c.ratio});
        // queueEffectJob files the job under DrawField::kEffectPriority, which lies within the
        // 0..31 range of the shoot that follows.
        ASSERT_EQ(effects.priorities[DrawField::kEffectPriority].spriteJobs.size(), 1u);
        effects.shoot(StrCode("target"), 0, 31, 0, 0, 1.0);
        const test_support::Pixels px = Read();
        for (int ch = 0; ch < 4; ++ch) {
            EXPECT_NEAR(px.at(104, 104)[ch], c.inside[ch], 1) << c.what << " inside, channel " << ch;
            EXPECT_NEAR(px.at(90, 90)[ch], c.outside[ch], 1) << c.what << " outside, channel " << ch;
        }
    }
    // A graph blend needs one work screen of the triple: only that one holds
    // a window's worth of pixels.
    int w = 0, h = 0;
    kit::GetImageSize(Target(), &w, &h);
    const WorkScreens* work = graphs().GetWorkScreens(w, h, false);
    ASSERT_NE(work, nullptr);
    EXPECT_NE(work->screens[0], -1);
    EXPECT_EQ(work->screens[1], -1);
    EXPECT_EQ(work->screens[2], -1);
    kit::DeleteImage(red);
}

TEST_F(PlacementTest, ScreenSpaceBlendComposesThroughTheWorkScreens) {
    struct Case {
        int param;
        // Exclusion of 64 and white is 64 + 255 - 2 × 64 = 191; it is mixed with the target by
        // param / 255, so 128 gives about 64 + 127 × 0.5 ≈ 128 and 0 leaves 64.
        int inside;  // rgb: exclusion of 0x40 and white mixed with the target by param / 255
    };
    for (const Case& c : std::vector<Case>{{255, 191}, {128, 128}, {0, 64}}) {
        Clear(64, 64, 64, 255);
        field_.queueSprite({.family = kBox, .priority = 1, .x = 100, .y = 100, .scaleX = 4, .scaleY = 4,
                            .blendMode = 33, .blendParam = c.param});
        Shoot();
        const test_support::Pixels px = Read();
        for (int ch = 0; ch < 3; ++ch) {
            EXPECT_NEAR(px.at(104, 104)[ch], c.inside, 1) << c.param << " channel " << ch;
            EXPECT_EQ(px.at(90, 90)[ch], 64) << c.param << " channel " << ch;
        }
        EXPECT_EQ(px.at(104, 104)[3], 255);
    }
    // The draw target, blend and brightness are left as they were.
    Clear(64, 64, 64, 255);
    // Setting odd kit state before a direct draw checks that the work-screen path puts back the
    // draw screen, blend mode and brightness.
    kit::SetDrawBlendMode(3, 33);
    kit::SetDrawBright(9, 8, 7);
    DrawJob job = Job(100, 100);
    job.blendMode = 33;
    field_.drawSprite(job, 1.0, false, false, 0, 0);
    int mode = 0, param = 0, r = 0, g = 0, b = 0;
    kit::GetDrawBlendMode(&mode, &param);
    kit::GetDrawBright(&r, &g, &b);
    EXPECT_EQ((std::vector<int>{kit::GetDrawScreen(), mode, param, r, g, b}),
              (std::vector<int>{Target(), 3, 33, 9, 8, 7}));
}

TEST_F(PlacementTest, BlendsThroughWorkScreensNeedATripleOfTheTargetSize) {
    // A 640-wide screen has no work screens: neither kind draws anything.
    ASSERT_EQ(graphs().RegisterScreen("bare", StrCode("bare"), 640, false, false, 1.0), 0);
    const int bare = graphs().FindScreen(StrCode("bare"))->graphHandle;
    ASSERT_EQ(graphs().GetWorkScreens(640, 360, false), nullptr);
    DrawFieldSettings settings;
    settings.priorityCount = 32;
    DrawField effects;
    effects.initialize(settings);
    test_support::FillScreen(bare, 64, 64, 64, 255);
    effects.queueSprite({.family = kBox, .priority = 1, .x = 10, .y = 10, .scaleX = 4, .scaleY = 4,
                         .blendMode = 33});
    effects.queueEffectJob({.family = kBox, .x = 30, .y = 10, .scaleX = 4, .scaleY = 4, .graphBlendType = 2,
                            .graphBlendRatio = 255});
    effects.shoot(StrCode("bare"), 0, 31, 0, 0, 1.0);
    const test_support::Pixels px = test_support::ReadBack(bare);
    EXPECT_EQ(px.at(12, 12)[0], 64);
    EXPECT_EQ(px.at(32, 12)[0], 64);
}

TEST_F(PlacementTest, BlendNineDrawsOnlyTexelsAboveTheAlphaReference) {
    // Two columns of alpha 10, two of alpha 255, all white (premultiplied).
    std::vector<uint8_t> rgba;
    for (int y = 0; y < 2; ++y) {
        // Each texel is premultiplied, so rgb equals alpha: the columns hold 10 or 255 in all four
        // channels.
        for (uint8_t a : {10, 10, 255, 255}) rgba.insert(rgba.end(), {a, a, a, a});
    }
    const int image = kit::MakeImageFromRgba(4, 2, rgba.data(), true);
    Sprite(0x5a00, 0, 4, 2, 0, 0, image);
    Clear(0, 0, 0, 255);
    DrawJob job = Job(10, 10);
    job.family = 0x5a00;
    job.blendMode = 9;
    field_.drawSprite(job, 1.0, false, false, 0, 0);
    // The test is off again afterwards: the faint texels draw in mode 17.
    job = Job(20, 10);
    job.family = 0x5a00;
    field_.drawSprite(job, 1.0, false, false, 0, 0);
    const test_support::Pixels px = Read();
    // Under mode 9 only the opaque columns draw (x 12 white, x 10 still black); the second job
    // draws its faint texels at about 10.
    EXPECT_EQ(px.at(10, 10)[0], 0);
    EXPECT_EQ(px.at(12, 10)[0], 255);
    EXPECT_NEAR(px.at(20, 10)[0], 10, 1);
    kit::DeleteImage(image);
}

TEST_F(PlacementTest, FastJobOfAnEntryWithoutARecordIsSkipped) {
    // Only a mipmap variant: the entry itself has no record.
    ASSERT_EQ(graphs().RegisterSprite(0x5b00, 0, "img/box.png", 0, 0, 2, 2, 0, 0, 0, 0, 1, 1, 0, AssetGroupSet{}, 1,
                                      0.5, -1, -1),
              1);
    graphs().spriteInfoTable.back().graphHandle = boxImage_;
    // An entry registered only as a mipmap variant has no record of its own (index -1), and the
    // fast path skips it instead of drawing the variant.
    ASSERT_EQ(graphs().FindSprite(0x5b00, 0)->index, -1);
    Clear();
    field_.queueSpriteFast({.family = 0x5b00, .priority = 1, .x = 10, .y = 10});
    Shoot();
    EXPECT_EQ(Read().at(10, 10)[3], 0);
}

// ---- text executors ----

// The box of pixels whose red passes 128.
struct LitBox {
    // The start values leave right below left when no pixel passes, which the tests check before
    // using a box.
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    explicit LitBox(const test_support::Pixels& px) {
        for (int y = 0; y < px.h; ++y)
            for (int x = 0; x < px.w; ++x)
                if (px.at(x, y)[0] > 128) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
    }
    std::vector<int> Edges() const { return {left, top, right, bottom}; }
};

class TextExecutorTest : public DrawTargetTest {
protected:
    // SetUp writes a one-line font description into a fresh temp dir and creates the font from it,
    // failing the test if createFont does not return 0.
    static constexpr StringCode kFont = StrCode("plain");
    void SetUp() override {
        DrawTargetTest::SetUp();
        dir_.Write("plain.dft", "size=24\n");
        ASSERT_EQ(fonts_.createFont(kFont, (dir_.path() / "plain.dft").string().c_str(), 0, 0, 0, 0), 0);
    }
    void TearDown() override {
        DrawTargetTest::TearDown();
    }
    // A job of black brightness first, so the text job must set its own.
    void QueueBlackBox() { field_.queueSprite({.family = kBox, .priority = 0, .x = 600, .y = 600,
                                               .color = 0}); }

    FontControl& fonts_ = FontControl::GetInstance();
    TempDir dir_;
};

TEST_F(TextExecutorTest, TextJobIsDrawnMovedByTheFieldOffset) {
    Clear();
    // Drawn at once at (50, 30), this gives the reference box that the queued text must match.
    ASSERT_EQ(fonts_.drawText(kFont, 50, 30, 0xff0000, 0, "■"), 0);  // at once: the reference
    const LitBox reference(Read());
    ASSERT_GE(reference.right, reference.left);
    const int midX = (reference.left + reference.right) / 2, midY = (reference.top + reference.bottom) / 2;

    struct Case {
        int blendParam;
        int alpha;  // in the middle of the glyph
    };
    for (const Case& c : std::vector<Case>{{255, 255}, {128, 128}}) {
        Clear();
        // Between beginQueuedText and endQueuedText, drawText returns a slot holding the text
        // instead of drawing it.
        fonts_.beginQueuedText();
        const int slot = fonts_.drawText(kFont, 20, 10, 0xff0000, 0, "■");
        fonts_.endQueuedText();
        ASSERT_GE(slot, 0);
        QueueBlackBox();
        // The text is queued at (20, 10) with offset (30, 20), so it must land on the reference
        // drawn at (50, 30).
        field_.setOffset(30, 20);
        field_.queueTextJob({.slot = slot, .priority = 1, .blendParam = c.blendParam});
        field_.setOffset(0, 0);
        Shoot();
        const test_support::Pixels px = Read();
        // Only at full blend is the lit box compared; at 128 the red may fall below the box's 128
        // threshold.
        if (c.blendParam == 255) {
            EXPECT_EQ(LitBox(px).Edges(), reference.Edges());
        }
        // The job's blend parameter at full brightness.
        EXPECT_NEAR(px.at(midX, midY)[3], c.alpha, 1) << c.blendParam;
        EXPECT_NEAR(px.at(midX, midY)[0], c.alpha, 1) << c.blendParam;
        // Running the text job frees its slot, its font handle going back to -1.
        EXPECT_EQ(fonts_.GetTextJob(slot).fontHandle, -1);  // the slot is free again
    }
}

TEST_F(TextExecutorTest, CompiledRowAndCompiledJobAreDrawnWhereTheirExecutorsPutThem) {
    TextDrawParam param;
    param.Init(kFont, 20, 20).SetText("■").SetColor(0xff0000, 0);
    // The compiled row belongs to field_ at priority 1; both cases below reuse the same row.
    const int row = fonts_.compileString(param, &field_, 1);
    ASSERT_GE(row, 0);

    struct Case {
        const char* what;
        bool compiledJob;
    };
    for (const Case& c : std::vector<Case>{{"row", false}, {"job", true}}) {
        // References drawn at once: the row moved by (30, 20); the row at
        // (230, 60) with scale 2 and anchors (0.5, 0).
        Clear();
        if (c.compiledJob) {
            ASSERT_EQ(fonts_.drawCompiledJob(row, 230, 60, 2.0, 0.5, 0.0), 0);
        } else {
            ASSERT_EQ(fonts_.drawCompiledRow(30, 20, row), 0);
        }
        const LitBox reference(Read());
        ASSERT_GE(reference.right, reference.left) << c.what;

        Clear();
        QueueBlackBox();
        field_.setOffset(30, 20);
        if (c.compiledJob) {
            // (200, 40) plus the offset (30, 20) is (230, 60), where the reference job was drawn,
            // with scale 2 and anchors (0.5, 0) passed as real1..real3.
            field_.queueCompiledJob(
                {.job = row, .priority = 1, .x = 200, .y = 40, .real1 = 2.0, .real2 = 0.5, .real3 = 0.0});
        } else {
            // A row queued without a position lands at the field offset alone, matching the
            // reference drawn at (30, 20).
            field_.queueCompiledRow({.row = row, .priority = 1});
        }
        field_.setOffset(0, 0);
        Shoot();
        const test_support::Pixels px = Read();
        EXPECT_EQ(LitBox(px).Edges(), reference.Edges()) << c.what;
        const int midX = (reference.left + reference.right) / 2, midY = (reference.top + reference.bottom) / 2;
        EXPECT_GT(px.at(midX, midY)[0], 250) << c.what;
    }
}

}  // namespace
