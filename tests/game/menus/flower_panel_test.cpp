// The flower panel on the live loadout page of the flower character: the
// flower table, the cursor over five rows, and the preview's counter, timer,
// level list and the unavailable flowers' notice.
#include "game/menus/flower_panel.h"

#include <gtest/gtest.h>

#include <string>

#include "game/menus/loadout_page.h"
#include "game/player/flower_tables.h"
#include "tests/game/menus/menu_flow_fixture.h"

namespace {

// Family of the preview's text glyphs; each job's id is the character it draws.
constexpr uint64_t kPreviewGlyphs = 0xa61f59bba156995dull;
constexpr uint64_t kLevelIcons = 0xeba6c5930b19d5c7ull;

class FlowerPanelTest : public MenuFlowFixture {
protected:
    FlowerPanelState& panel() { return menus().loadout.flower; }
    // Character type 2 opens the loadout; Z confirms the difficulty, and 20 frames bring the
    // loadout to step 1, the flower panel.
    void OpenFlowers() {
        OpenLoadout(2);
        Frame({kZ});
        Frames(20);
        ASSERT_EQ(menus().loadout.loadoutStep, 1);
    }
    // The highlight bars: plain boxes under the level list.
    std::vector<CapturedJob> Bars() {
        std::vector<CapturedJob> bars;
        // The highlight bars are the plain "dot" boxes at priority 15.
        for (const CapturedJob& j : CaptureJobs(field_, StrCode("dot"))) {
            if (j.priority == 15) bars.push_back(j);
        }
        return bars;
    }
    std::string PreviewText() {
        std::string text;
        // Builds the preview text by appending each glyph id as a character, in capture order.
        for (const CapturedJob& j : CaptureJobs(field_, kPreviewGlyphs)) text += static_cast<char>(j.id);
        return text;
    }
};

TEST_F(FlowerPanelTest, TheTableListsTheFiveFlowers) {
    const struct {
        const char* name;
        uint64_t code;
        const char* label;
        uint64_t card;
    } want[kFlowerRowCount] = {
        {"flowerNormal", 0x9F3233D030C58213ull, "TYPE : FLOWER", 0xA023018E524A4ADDull},
        {"flowerNewbie", 0x9A60813348AECED2ull, "TYPE : FLOWER/PASSIVE", 0xA63141EB0631049Cull},
        {"flowerCharge", 0x9A6C9E397B99FBBAull, "TYPE : FLOWER/PASSIVE", 0xA65478A8B2DC3E74ull},
        {"flowerGraze", 0xBEDE94C99C9FB80Bull, "TYPE : FLOWER/PASSIVE", 0x2412DA52524D9805ull},
        {"flowerWhite", 0xBEDE45D76A25BC87ull, "TYPE : FLOWER/PASSIVE", 0x241471ECEA2B9889ull},
    };
    for (int i = 0; i < kFlowerRowCount; ++i) {
        // Each row's code must equal both the literal and the `StrCode` of the flower's name.
        EXPECT_EQ(kFlowerRows[i].code, want[i].code) << i;
        EXPECT_EQ(kFlowerRows[i].code, StrCode(want[i].name)) << i;
        EXPECT_EQ(std::string(kFlowerRows[i].typeLabel), want[i].label) << i;
        EXPECT_EQ(kFlowerRows[i].cardId, want[i].card) << i;
    }
}

// The level index is the last threshold reached, or −1 below 5. The wait is 45 at 0, 80 on a
// threshold, 300 on the last one (25) and 20 otherwise.
TEST_F(FlowerPanelTest, PreviewLevelAndWaitOverTheCounter) {
    // The normal flower: thresholds 5, 10, 15, 20 and 25.
    const struct {
        int n;
        int level;
        bool onThreshold;
        int wait;
    } cases[] = {
        {0, -1, false, 45}, {4, -1, false, 20}, {5, 0, true, 80},   {7, 0, false, 20},
        {10, 1, true, 80},  {24, 3, false, 20}, {25, 4, true, 300},
    };
    for (const auto& c : cases) {
        const FlowerPreviewLevel level = flowerPreviewLevel(kFlowerTableNormal, c.n);
        EXPECT_EQ(level.index, c.level) << c.n;
        EXPECT_EQ(level.onThreshold, c.onThreshold) << c.n;
        EXPECT_EQ(flowerPreviewWait(kFlowerTableNormal, c.n), c.wait) << c.n;
    }
}

TEST_F(FlowerPanelTest, ThePreviewLoopsThroughTheLevelsAndStartsOverAfterTheLastThreshold) {
    // Frames spent on each counter: 46 at 0, 81 on a threshold, 301 on the
    // last one, 21 otherwise.
    FlowerPanelState f;
    int frames = 0;
    for (int n = 0; n <= 25; ++n) {
        // Each counter value lasts one frame more than its wait: 45 + 1 = 46 at 0, 81 on a
        // threshold, 301 at 25, 21 otherwise. After the 301 frames at 25, both counter and timer
        // are back to 0.
        const int stay = n == 0 ? 46 : n == 25 ? 301 : n % 5 == 0 ? 81 : 21;
        for (int i = 0; i < stay; ++i) {
            ASSERT_EQ(f.previewCounter, n) << "frame " << frames;
            stepFlowerPreview(f, kFlowerTableNormal);
            ++frames;
        }
    }
    EXPECT_EQ(f.previewCounter, 0);
    EXPECT_EQ(f.previewTimer, 0);
}

TEST_F(FlowerPanelTest, TheCursorStartsOnTheNewbieFlowerWrapsAndRestartsThePreview) {
    OpenFlowers();
    EXPECT_EQ(panel().cursor, 1);
    const struct {
        int from;
        std::initializer_list<int> keys;
        int want;
    } cases[] = {{0, {kUp}, 4}, {4, {kDown}, 0}, {1, {kRight}, 2}, {1, {kUp, kDown}, 1}};
    for (const auto& c : cases) {
        panel().cursor = c.from;
        panel().previewCounter = 3;
        panel().previewTimer = 7;
        Frame(c.keys);
        EXPECT_EQ(panel().cursor, c.want) << c.from;
        EXPECT_EQ(panel().previewCounter, 0) << c.from;
        EXPECT_EQ(panel().previewTimer, 1) << c.from << ": restarted, then stepped once";
        Frame();
    }
}

TEST_F(FlowerPanelTest, ALockedFlowerShowsOnlyThePreviewUnavailableNotice) {
    OpenFlowers();
    panel().cursor = 2;  // the charge flower, not unlocked in a fresh save
    Frame();
    ASSERT_NE(panel().availability[2], kLoadoutAvailable);
    EXPECT_EQ(PreviewText(), "(Preview Unavailable)");
    const auto glyphs = CaptureJobs(field_, kPreviewGlyphs);
    // The notice's first glyph is at x 140 − 80 = 60 and y 440, with −2 spacing between glyphs. No
    // level bars are drawn under it.
    EXPECT_DOUBLE_EQ(glyphs.front().x, 140 - 80);
    EXPECT_DOUBLE_EQ(glyphs.front().y, 440);
    EXPECT_EQ(glyphs.front().glyphSpacing, -2);
    EXPECT_TRUE(Bars().empty());
}

TEST_F(FlowerPanelTest, TheLevelListHighlightsTheCurrentLevelWithABarGrowingOnItsThreshold) {
    OpenFlowers();  // the newbie flower: thresholds 6, 12, 18 and 24
    EXPECT_NE(PreviewText().find("FLOWER PREVIEW"), std::string::npos);
    EXPECT_NE(PreviewText().find("x6x12x18x24"), std::string::npos);
    int icons = 0;
    // Counts level icons with id 1 in the x = 60 column: one per threshold of the newbie flower,
    // so four.
    for (const CapturedJob& j : CaptureJobs(field_, kLevelIcons)) icons += j.id == 1 && j.x == 140 - 80;
    EXPECT_EQ(icons, 4);
    panel().previewCounter = 3;
    Frame();
    EXPECT_TRUE(Bars().empty()) << "below the first threshold no level is current";

    const struct {
        int n, timerBefore;
        double height, y;
    } cases[] = {{6, 4, 6.5, 565}, {6, 20, 13, 565}, {13, 0, 13, 590}};
    for (const auto& c : cases) {
        panel().previewCounter = c.n;
        panel().previewTimer = c.timerBefore;
        Frame();
        const auto bars = Bars();
        ASSERT_EQ(bars.size(), 1u) << c.n;
        EXPECT_DOUBLE_EQ(bars[0].scaleY, c.height) << c.n << " " << c.timerBefore;
        EXPECT_DOUBLE_EQ(bars[0].scaleX, 130) << c.n;
        EXPECT_DOUBLE_EQ(bars[0].x, 40) << c.n;
        EXPECT_DOUBLE_EQ(bars[0].y, c.y) << c.n;
        EXPECT_EQ(bars[0].priority, 15);
        EXPECT_EQ(bars[0].blendParam, 48);
    }
}

TEST_F(FlowerPanelTest, TheConfirmedLoadoutWritesTheFlowersCode) {
    OpenFlowers();
    // Left moves from the newbie flower (1) to the normal flower (0). Z, 20 frames, then Z confirm
    // the whole loadout.
    Frame({kLeft});  // the normal flower
    Frame({kZ});
    Frames(20);
    Frame({kZ});
    int low = 0, high = 0;
    ASSERT_TRUE(pages().GetPair(kLoadoutKey, &low, &high));
    // The pair stores the 64-bit flower code as two 32-bit halves. They are cast through
    // `uint32_t` so that a negative low half does not sign-extend into the high bits.
    EXPECT_EQ(static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32 | static_cast<uint32_t>(low),
              StrCode("flowerNormal"));
}

}  // namespace
