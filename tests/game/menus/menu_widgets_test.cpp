// Menu entries, icon entries, slide cards and scenario cards, checked by the
// jobs they queue on a field.
#include "game/menus/menu_widgets.h"

#include <cmath>

#include <gtest/gtest.h>

#include "engine/base/easing.h"
#include "engine/media/draw_field.h"
#include "game/menus/menu_codes.h"
#include "tests/support/captured_jobs.h"

namespace {

// Ease-out curve the expected offsets are built from: ease(0) = 0, ease(1) = 1 and ease(0.5) =
// 0.75, so a move covers most of its distance early.
double ease(double u) { return (2.0 - u) * u; }

class MenuWidgetsTest : public ::testing::Test {
protected:
    DrawField field_{32};

    // Every entry has the same place, scale and ten-letter text, so one frame queues exactly ten
    // glyph jobs; only the state and counter differ between cases.
    MenuEntry Entry(int state, int counter) {
        MenuEntry e;
        e.x = 125;
        e.y = 385;
        e.scale = 6.0;
        e.priority = 16;
        e.setText("GAME START");
        e.state = state;
        e.counter = counter;
        return e;
    }
    std::vector<CapturedJob> Glyphs() { return CaptureJobs(field_, kSpriteGlyphFont); }
    // The first glyph of the text as queued this frame (one job a letter).
    CapturedJob FirstGlyph() {
        const auto jobs = Glyphs();
        EXPECT_FALSE(jobs.empty());
        // After the failed expectation an empty job is returned so the test goes on instead of
        // reading past an empty vector.
        return jobs.empty() ? CapturedJob{} : jobs.front();
    }
    // Where the first glyph lies for a text at the entry's own x.
    double RestingX(double yOffset = 0.0) {
        // A scratch field keeps the reference draw out of field_, so the jobs the tests count are
        // only those of the entry under test.
        DrawField scratch{32};
        MenuEntry e = Entry(kEntryShown, 0);
        drawMenuFrame(e, 1.0, &scratch, yOffset);
        return CaptureJobs(scratch, kSpriteGlyphFont).front().x;
    }
};

// Each row starts from a state with counter 5 and gives the state and counter after an open
// request and after a close request; e.g. opening a shown entry moves it to open with counter 0,
// closing an open entry moves it to closing with counter 0, and a sliding-in entry asked to open
// keeps its counter.
TEST_F(MenuWidgetsTest, StateOperationsFollowTheirTable) {
    const struct {
        int state, counter;
        int openState, openCounter;
        int closeState, closeCounter;
    } cases[] = {
        {kEntrySlidingIn, 5, kEntrySlidingInToOpen, 5, kEntrySlidingIn, 5},
        {kEntrySlidingInToOpen, 5, kEntrySlidingInToOpen, 5, kEntrySlidingIn, 5},
        {kEntryOpen, 5, kEntryOpen, 5, kEntryClosing, 0},
        {kEntryShown, 5, kEntryOpen, 0, kEntryShown, 5},
        {kEntryClosing, 5, kEntryOpen, 0, kEntryClosing, 5},
        {kEntryLeaving, 5, kEntryOpen, 0, kEntryLeaving, 5},
    };
    for (const auto& c : cases) {
        // Open and close get separate fresh entries so one request never sees the other's result;
        // the state in the message names the failing row.
        MenuEntry open = Entry(c.state, c.counter);
        MenuEntryState::requestOpen(open);
        EXPECT_EQ(open.state, c.openState) << c.state;
        EXPECT_EQ(open.counter, c.openCounter) << c.state;
        MenuEntry close = Entry(c.state, c.counter);
        MenuEntryState::requestClose(close);
        EXPECT_EQ(close.state, c.closeState) << c.state;
        EXPECT_EQ(close.counter, c.closeCounter) << c.state;
    }
}

TEST_F(MenuWidgetsTest, EntryOpenedWhileSlidingInOpensAfterEightCalls) {
    MenuEntry e = Entry(kEntrySlidingIn, 0);
    MenuEntryState::requestOpen(e);
    // The field is not cleared between these calls, so the eight frames leave 8 × 10 = 80 glyphs
    // and index 70 is the first glyph of the eighth frame.
    for (int i = 0; i < 8; ++i) drawMenuFrame(e, 1.0, &field_, 0.0);
    EXPECT_EQ(e.state, kEntryOpen);
    EXPECT_EQ(e.counter, 0);
    // The last slide-in frame sits at the entry's x at half strength.
    const double x0 = RestingX();
    const auto slid = Glyphs();
    ASSERT_EQ(slid.size(), 8u * 10u);
    EXPECT_DOUBLE_EQ(slid[70].x, x0);
    EXPECT_EQ(slid[70].blendParam, 127);
    for (int c = 1; c <= 10; ++c) {
        ClearJobs(field_);
        drawMenuFrame(e, 1.0, &field_, 0.0);
        const auto jobs = Glyphs();
        ASSERT_EQ(jobs.size(), 10u);
        // After opening, frame c uses t = min(1, c/5): at c = 2, t = 0.4, ease gives 0.64, the
        // shift is int(10.24) = 10 and the blend int(0.7 × 255) = 178; from c = 5 on the shift is
        // 16 and the blend 255.
        const double t = std::min(1.0, c / 5.0);
        const int shift = static_cast<int>(16 * ease(t));
        // Before the eighth frame the position jitters, so only a 3-pixel band is checked: half a
        // pixel times the scale of 6.
        if (c < 8) {
            // Jittered by at most half a pixel times the scale.
            EXPECT_NEAR(jobs[0].x, x0 + shift, 3.0 + 1e-9) << c;
        } else {
            EXPECT_DOUBLE_EQ(jobs[0].x, x0 + shift) << c;
        }
        EXPECT_EQ(jobs[0].blendParam, static_cast<int>((0.5 + 0.5 * t) * 255)) << c;
    }
}

TEST_F(MenuWidgetsTest, LeavingEntriesSlideAndFadeAndNothingAboveSix) {
    const double x0 = RestingX();
    DrawField shown{32};
    MenuEntry rest = Entry(kEntryShown, 0);
    drawMenuFrame(rest, 1.0, &shown, 0.0);
    const double y0 = CaptureJobs(shown, kSpriteGlyphFont).front().y;
    MenuEntry leaving = Entry(kEntryLeaving, 7);
    drawMenuFrame(leaving, 1.0, &field_, 10.0);
    CapturedJob job = FirstGlyph();
    // With u = 0.5 the shift is int(-75 × 0.75) = int(-56.25) = -56, and the quarter blend is
    // int(63.75) = 63.
    EXPECT_DOUBLE_EQ(job.x, x0 + static_cast<int>(-75 * ease(0.5)));
    EXPECT_DOUBLE_EQ(job.y, y0 + 10.0);
    EXPECT_EQ(job.blendParam, static_cast<int>(0.25 * 255));

    ClearJobs(field_);
    MenuEntry chosen = Entry(kEntryLeavingChosen, 15);
    // A chosen entry at counter 15 drawn at half alpha sits 16 + 75 pixels right of its resting x
    // and is fully faded.
    drawMenuFrame(chosen, 0.5, &field_, 0.0);
    job = FirstGlyph();
    EXPECT_DOUBLE_EQ(job.x, x0 + 16 + 75);
    EXPECT_EQ(job.blendParam, 0);

    ClearJobs(field_);
    // State 7 lies outside the table: it queues nothing, yet its counter still advances from 3 to
    // 4.
    MenuEntry gone = Entry(7, 3);
    drawMenuFrame(gone, 1.0, &field_, 0.0);
    EXPECT_TRUE(CaptureJobs(field_).empty());
    EXPECT_EQ(gone.state, 7);
    EXPECT_EQ(gone.counter, 4);
}

TEST_F(MenuWidgetsTest, IconEntryOpenedWhileSlidingInOpensAtFullBrightness) {
    MenuIconEntry icon;
    icon.spriteFamily = 0x1234;
    icon.spriteId = 5;
    MenuEntryState::requestOpen(icon);
    // The icon is opened while sliding in; fifteen draws leave it open with counter 16.
    for (int i = 0; i < 15; ++i) drawMenuIconEntry(&field_, 100, 200, 1.0, 0xffffff, 1.0, 1.0, 10, icon);
    EXPECT_EQ(icon.entry.state, kEntryOpen);
    EXPECT_EQ(icon.entry.counter, 16);
    ClearJobs(field_);
    // The colour argument passes straight to the job at full blend, and the job is queued one
    // priority above the 10 given.
    drawMenuIconEntry(&field_, 100, 200, 1.0, 0x80ff40, 1.0, 1.0, 10, icon);
    const auto jobs = CaptureJobs(field_, 0x1234);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].blendParam, 255);
    EXPECT_EQ(jobs[0].color & 0xffffff, 0x80ff40);
    EXPECT_EQ(jobs[0].priority, 11);
}

TEST_F(MenuWidgetsTest, SlideCardWithNoLengthStaysHalfWay) {
    SlideCard card;
    card.spriteFamily = 0x99;
    card.arrivedId = 1;
    card.movingId = 2;
    card.sideOffset = 500;
    card.entryY = 300;
    // With no request made yet the card draws nothing.
    SlideCard::draw(card, &field_, 0.0);
    EXPECT_TRUE(CaptureJobs(field_).empty()) << "not shown before its first move";
    card.requestedX = 900;
    card.requestedY = 400;
    card.requestedLength = 0;
    SlideCard::draw(card, &field_, 0.0);
    auto jobs = CaptureJobs(field_, 0x99);
    ASSERT_EQ(jobs.size(), 1u);
    // Entered at 640 + 500 on its side, then half-way to the target.
    EXPECT_DOUBLE_EQ(jobs[0].x, 1140 + (900 - 1140) * 0.5);
    EXPECT_DOUBLE_EQ(jobs[0].y, 350.0);
    EXPECT_EQ(jobs[0].id, 2u);
    for (int i = 0; i < 3; ++i) {
        ClearJobs(field_);
        SlideCard::draw(card, &field_, 0.0);
        jobs = CaptureJobs(field_, 0x99);
        ASSERT_EQ(jobs.size(), 1u);
        EXPECT_DOUBLE_EQ(jobs[0].x, 1020.0) << "an unchanged request starts no move";
        EXPECT_EQ(jobs[0].id, 1u);
    }
    // Retargeting with 50 sends the card back to its side x of 1140 at y −100 over 20 frames.
    SlideCard::retarget(card, 50);
    EXPECT_DOUBLE_EQ(card.requestedX, 1140.0);
    EXPECT_DOUBLE_EQ(card.requestedY, -100.0);
    EXPECT_EQ(card.requestedLength, 20);
}

TEST_F(MenuWidgetsTest, LockedScenarioCardIsASilhouetteWithoutBanner) {
    ScenarioCard card;
    ScenarioCard::init(card, "SCENARIO 1", 0x11, 0x22, 0x33, 900, 360, 1.0, 200);
    card.state = kEntryOpen;
    // A locked card shows five placeholder glyphs, no banner, and each picture twice: a black copy
    // and then a silhouette-white copy.
    ScenarioCard::draw(card, &field_, false);
    EXPECT_EQ(Glyphs().size(), 5u) << "\"?????\"";
    EXPECT_TRUE(CaptureJobs(field_, 0x33).empty());
    for (uint64_t family : {0x11ull, 0x22ull}) {
        const auto pics = CaptureJobs(field_, family);
        ASSERT_EQ(pics.size(), 2u);
        EXPECT_EQ(pics[0].color, 0x000000);
        EXPECT_EQ(pics[1].color, kSilhouetteWhite);
    }
    ClearJobs(field_);
    ScenarioCard open;
    ScenarioCard::init(open, "SCENARIO 1", 0x11, 0x22, 0x33, 900, 360, 1.0, 200);
    open.state = kEntryOpen;
    ScenarioCard::draw(open, &field_, true);
    EXPECT_EQ(CaptureJobs(field_, 0x33).size(), 1u);
}

TEST_F(MenuWidgetsTest, LongLabelsAreCutToTheRecord) {
    const std::string longText(300, 'A');
    MenuEntry e;
    e.setText(longText.c_str());
    // Text longer than the record is cut to kMenuTextSize − 1 characters, leaving room for the
    // terminating null.
    EXPECT_EQ(std::string(e.text), std::string(kMenuTextSize - 1, 'A'));
    ScenarioCard card;
    ScenarioCard::init(card, longText.c_str(), 0, 0, 0, 0, 0, 1, 0);
    EXPECT_EQ(std::string(card.title).size(), size_t(kMenuTextSize - 1));
}

TEST(MenuHelpers, BoundedIntSetClampsBothWays) {
    const struct {
        int value, want;
    } cases[] = {{-5, 0}, {0, 0}, {7, 7}, {10, 10}, {11, 10}};
    for (const auto& c : cases) {
        // The starting value of 3 does not matter: Set clamps into [minimum, maximum] and returns
        // the object so Get can be chained.
        BoundedInt b{3};
        b.minimum = 0;
        b.maximum = 10;
        EXPECT_EQ(b.Set(c.value).Get(), c.want) << c.value;
    }
}

TEST(MenuHelpers, UseSmoothstepLeavesAResolvedTimelineResolved) {
    TimelineEval resolved;
    resolved.mode = TimelineEval::kResolved;
    // Only a linear timeline is switched to smoothstep; a resolved one keeps its mode.
    EXPECT_EQ(resolved.UseSmoothstep().mode, TimelineEval::kResolved);
    TimelineEval linear;
    linear.mode = TimelineEval::kLinear;
    EXPECT_EQ(linear.UseSmoothstep().mode, TimelineEval::kSmoothstep);
}

}  // namespace
