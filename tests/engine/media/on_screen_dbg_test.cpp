/*
 * Tests OnScreenDbg, a singleton that holds a fixed array of timed messages. Print stamps each
 * text with the frame counter and stores it in the first entry whose remaining count has run out.
 * Draw sorts the array, renders the live entries and ages them by a frame, and Fade and
 * OutlineColour give each row's alpha factor and outline colour. The state tests write the
 * singleton's fields directly and reset it with test_support::Renew, while the drawing tests read
 * back the kit window's back buffer.
 */
#include "engine/media/on_screen_dbg.h"

#include <algorithm>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "kit/graphics.h"
#include "tests/support/kit_window.h"
#include "tests/support/renew.h"

namespace {

class OnScreenDbgTest : public ::testing::Test {
protected:
    static OnScreenDbg& dbg() { return OnScreenDbg::GetInstance(); }
};

TEST_F(OnScreenDbgTest, PrintPostsIntoTheFirstFreeEntry) {
    dbg().frameCounter = 42;
    OnScreenDbg::Print(0xFF0000, 99, "value %d", 7);
    const auto& m = dbg().messages[0];
    // The stored text is the frame counter right-aligned in ten columns, then " - " and the
    // formatted text: 42 gets eight leading spaces.
    EXPECT_STREQ(m.text, "        42 - value 7");
    EXPECT_EQ(m.colour, 0xFF0000);
    EXPECT_EQ(m.remaining, 99);
    // Remaining and lifetime both start at the frame count passed in, and the stamp copies the
    // current frame counter.
    EXPECT_EQ(m.lifetime, 99);
    EXPECT_EQ(m.stamp, 42u);

    dbg().messages[0].remaining = 0;  // expired entries are reused
    OnScreenDbg::Print(0x00FF00, 5, "next");
    EXPECT_STREQ(dbg().messages[0].text, "        42 - next");
    // Entry 0 is live again after "next", so the third message moves on to entry 1.
    OnScreenDbg::Print(0x00FF00, 5, "third");
    EXPECT_STREQ(dbg().messages[1].text, "        42 - third");
}

TEST_F(OnScreenDbgTest, FullListDropsAndLongTextsAreCut) {
    // Every entry now holds a live ten-frame message, so "dropped" finds no free entry and is
    // stored nowhere.
    for (int i = 0; i < OnScreenDbg::kMessageCount; ++i) OnScreenDbg::Print(0, 10, "m%d", i);
    OnScreenDbg::Print(0, 10, "dropped");
    for (const auto& m : dbg().messages) EXPECT_EQ(std::string(m.text).find("dropped"), std::string::npos);

    test_support::Renew(dbg());
    const std::string longText(3000, 'a');
    OnScreenDbg::Print(0, 10, "%s", longText.c_str());
    // The 3000 characters are cut so that the stored text, prefix included, is 1023 characters
    // long.
    EXPECT_EQ(std::strlen(dbg().messages[0].text), 1023u);
}

}  // namespace

namespace {

using test_support::Pixels;

class OnScreenDbgDrawTest : public ::testing::Test {
protected:
    // Each drawing test starts on an opaque black back buffer with blend mode 0 at 255, so earlier
    // tests' draw state can't leak into the readings.
    void SetUp() override {
        test_support::EnsureKitWindow();
        kit::SetDrawScreen(kit::kBackBuffer);
        test_support::FillScreen(kit::kBackBuffer, 0, 0, 0, 255);
        kit::SetDrawBlendMode(0, 255);
    }
    static OnScreenDbg& dbg() { return OnScreenDbg::GetInstance(); }
    // The brightest red value in the box (x0, y0)-(x1, y1) of the back buffer.
    static int MaxRed(const Pixels& p, int x0, int y0, int x1, int y1) {
        // Only channel 0 is read, and the box is half-open: x1 and y1 are not included.
        int best = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) best = std::max(best, static_cast<int>(p.at(x, y)[0]));
        }
        return best;
    }
};

TEST(OnScreenDbgFade, ShortMessagesFadeOverTheirSecondHalfLongOnesOverThirtyFrames) {
    struct Case {
        int remaining, lifetime;
        double fade;
    };
    const Case cases[] = {
        {20, 20, 1.0}, {10, 20, 1.0}, {5, 20, 0.5}, {1, 20, 0.1},     {60, 60, 1.0}, {15, 60, 0.5},
        {600, 600, 1.0}, {30, 600, 1.0}, {15, 600, 0.5}, {1, 61, 1.0 / 30}, {0, 0, 0.5}, {-3, 20, 0.0},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(OnScreenDbg::Fade(c.remaining, c.lifetime), c.fade) << c.remaining << "/" << c.lifetime;
    }
}

// Pure green counts as light while pure red and pure blue count as dark, so the channels are
// weighted unequally.
TEST(OnScreenDbgOutline, BlackBehindLightColoursWhiteBehindDark) {
    struct Case {
        int colour, outline;
    };
    // 0x808080 weighs 128.000128: just above the threshold.
    const Case cases[] = {{0xffffff, 0}, {0x000000, 0xffffff}, {0x808080, 0},      {0x7f7f7f, 0xffffff},
                          {0x00ff00, 0}, {0xff0000, 0xffffff}, {0x0000ff, 0xffffff}, {0xffff00, 0}};
    for (const Case& c : cases) EXPECT_EQ(OnScreenDbg::OutlineColour(c.colour), c.outline) << std::hex << c.colour;
}

TEST_F(OnScreenDbgDrawTest, DrawsLiveMessagesOldestFirstAndAgesThem) {
    dbg().lineHeight = 30;
    dbg().frameCounter = 5;
    OnScreenDbg::Print(0xffffff, 3, "later");
    dbg().frameCounter = 2;
    OnScreenDbg::Print(0xffffff, 3, "earlier");
    dbg().messages[4].stamp = 1;                   // an expired entry with an old stamp takes no row
    OnScreenDbg::Draw(32, 32);
    // Draw advances the frame counter by one (2 to 3) and takes one frame off each live message (3
    // to 2, checked below).
    EXPECT_EQ(dbg().frameCounter, 3u);
    // Sorted by stamp, then index: expired entries with stamp 0 first.
    for (int i = 1; i < OnScreenDbg::kMessageCount; ++i) {
        // Draw leaves the array itself sorted, with Compare as its ordering.
        EXPECT_FALSE(OnScreenDbg::Compare(dbg().messages[i], dbg().messages[i - 1])) << i;
    }
    std::vector<std::string> live;
    for (const auto& m : dbg().messages) {
        if (m.remaining > 0) live.push_back(m.text);
    }
    ASSERT_EQ(live.size(), 2u);
    // "earlier" was printed second but carries stamp 2, so it sorts ahead of "later" with stamp 5.
    EXPECT_EQ(live[0], "         2 - earlier");
    EXPECT_EQ(live[1], "         5 - later");
    for (const auto& m : dbg().messages) {
        if (m.remaining > 0) {
            EXPECT_EQ(m.remaining, 2);
        }
    }
    // Two rows of text from (32, 32), line height + 2 apart: both rows
    // start with a digit and hold an "l", so their tops lie 32 pixels apart.
    const Pixels p = test_support::ReadBack(kit::kBackBuffer);
    // Returns the first row at or below from whose brightest red in columns 0-399 is over 100, or
    // -1 if there is none.
    auto firstLitRow = [&](int from) {
        for (int y = from; y < p.h; ++y) {
            if (MaxRed(p, 0, y, 400, y + 1) > 100) return y;
        }
        return -1;
    };
    const int top1 = firstLitRow(0);
    EXPECT_GE(top1, 31);  // the outline reaches one pixel up
    EXPECT_LT(top1, 40);
    // The second search starts at row 63, past the first row's glyphs; 30 of line height plus 2
    // puts the two tops 32 rows apart.
    EXPECT_EQ(firstLitRow(64 - 1) - top1, 32);
    // Nothing is lit left of x = 32, the x passed to Draw.
    EXPECT_EQ(MaxRed(p, 0, 0, 32, p.h), 0);
}

TEST_F(OnScreenDbgDrawTest, TextAlphaFollowsTheFade) {
    // White text on black: the black outline is invisible, so the brightest
    // pixel inside a solid glyph is the text's own alpha.
    struct Case {
        int lifetime, remaining, expected;
    };
    // A fade of 0.5 (5 of 20, or 15 of 600) halves the alpha to about 127, and one frame of leeway
    // covers the rounding.
    const Case cases[] = {{20, 20, 255}, {20, 10, 255}, {20, 5, 127}, {600, 30, 255}, {600, 15, 127}};
    for (const Case& c : cases) {
        test_support::FillScreen(kit::kBackBuffer, 0, 0, 0, 255);
        // Renew empties the singleton each time, so the message always lands in entry 0 and is the
        // only one drawn.
        test_support::Renew(dbg());
        OnScreenDbg::Print(0xffffff, c.lifetime, "■■■■■■■■■■■■■■■■");
        dbg().messages[0].remaining = c.remaining;
        OnScreenDbg::Draw(20, 20);
        const Pixels p = test_support::ReadBack(kit::kBackBuffer);
        EXPECT_NEAR(MaxRed(p, 0, 0, 640, 60), c.expected, 1) << c.lifetime << "/" << c.remaining;
    }
}

TEST_F(OnScreenDbgDrawTest, DarkTextGetsAWhiteOutlineAndTheBlendModeIsRestored) {
    // Draw changes the blend mode for its own drawing, and this non-default mode (2, 99) must be
    // back in place afterwards.
    kit::SetDrawBlendMode(2, 99);
    OnScreenDbg::Print(0x000000, 600, "■■■■");
    OnScreenDbg::Draw(20, 20);
    int mode = 0, param = 0;
    kit::GetDrawBlendMode(&mode, &param);
    EXPECT_EQ(mode, 2);
    EXPECT_EQ(param, 99);
    const Pixels p = test_support::ReadBack(kit::kBackBuffer);
    // The text is black, so a red of 254 or more can only come from the white outline that
    // OutlineColour picks for dark text.
    EXPECT_GE(MaxRed(p, 0, 0, 640, 60), 254);  // the outline ring
}

}  // namespace
