// The difficulty panel on the live loadout page: wrapping, the layout fixed
// on the activation frame, the poses of the cursor card on the three kinds
// of step, and the value written only with the whole loadout.
#include "game/menus/difficulty_panel.h"

#include <gtest/gtest.h>

#include "game/menus/loadout_page.h"
#include "game/menus/prompt_labels.h"
#include "tests/game/menus/menu_flow_fixture.h"

namespace {

// One sprite family per difficulty card, indexed by difficulty.
constexpr uint64_t kCardFamilies[kDifficultyCardCount] = {0x3aaa9ed7ae2e336cull, 0x078ec546edba22b0ull,
                                                         0xa0131a5a1d6e4a7full, 0xb98da2bf9c81a869ull};

class DifficultyPanelTest : public MenuFlowFixture {
protected:
    DifficultyPanelState& panel() { return menus().loadout.difficulty; }
    // Expects exactly one job per card. When there is none it returns an empty job rather than
    // reading `jobs[0]`.
    CapturedJob Card(int difficulty) {
        const auto jobs = CaptureJobs(field_, kCardFamilies[difficulty]);
        EXPECT_EQ(jobs.size(), 1u) << difficulty;
        return jobs.empty() ? CapturedJob{} : jobs[0];
    }
};

// Left and right pressed together are both taken: the cursor goes one way and back, and a sound
// plays for each, hence 2 sounds. Up plays no sound and moves nothing.
TEST_F(DifficultyPanelTest, LeftAndRightWrapOverTheFourCards) {
    const struct {
        int from;
        std::initializer_list<int> keys;
        int want;
        size_t sounds;
    } cases[] = {
        {0, {kLeft}, 3, 1}, {3, {kRight}, 0, 1}, {1, {kRight}, 2, 1}, {2, {kLeft, kRight}, 2, 2},
        {1, {kUp}, 1, 0},   // up and down belong to the other panels
    };
    OpenLoadout();
    EXPECT_EQ(PromptLabels("menu-left"), std::vector<uint64_t>{kPromptMoveLabel});
    EXPECT_EQ(PromptLabels("ok"), std::vector<uint64_t>{kPromptConfirmLabel});
    EXPECT_EQ(PromptLabels("cancel"), std::vector<uint64_t>{kPromptBackLabel});
    for (const auto& c : cases) {
        panel().cursor = c.from;
        Frame(c.keys);
        EXPECT_EQ(panel().cursor, c.want) << c.from;
        EXPECT_EQ(SoundsOf(kMenuCursorSE).size(), c.sounds) << c.from;
        // A blank frame releases the keys so the next case's press is fresh.
        Frame();
    }
}

TEST_F(DifficultyPanelTest, CardsStandWhereTheActivationFrameLaidThemOut) {
    panel().cursor = 2;
    OpenLoadout();
    // The layout is fixed on the activation frame relative to the cursor (2): each card sits 600
    // px across and 60 px down per step from it.
    for (int i = 0; i < kDifficultyCardCount; ++i) {
        EXPECT_EQ(panel().cards[i].entry.x, 600 * (i - 2)) << i;
        EXPECT_EQ(panel().cards[i].entry.y, 60 * (i - 2)) << i;
    }
    Frames(20);
    const CapturedJob cursor = Card(2);
    EXPECT_DOUBLE_EQ(cursor.x, 640.0);
    EXPECT_DOUBLE_EQ(cursor.y, 360.0);
    EXPECT_DOUBLE_EQ(cursor.scaleX, 0.5);
    EXPECT_EQ(cursor.blendParam, 255);
    const CapturedJob next = Card(3);
    EXPECT_EQ(cursor.priority, 21) << "the open card one above the others";
    EXPECT_EQ(next.priority, 20);
    // Card 3 sits one step from the cursor card at (640, 360), so it is drawn at 640 + 600 = 1240
    // and 360 + 60 = 420.
    EXPECT_DOUBLE_EQ(next.x, 1240.0);
    EXPECT_DOUBLE_EQ(next.y, 420.0);

    Frame({kRight});
    Frames(30);
    EXPECT_EQ(panel().cards[3].entry.x, 600) << "the layout stays; the view follows the cursor";
    EXPECT_DOUBLE_EQ(Card(3).x, 640.0);
    EXPECT_DOUBLE_EQ(Card(3).y, 360.0);
    // Card 2 is one step before the new cursor card: 640 − 600 = 40 and 360 − 60 = 300.
    EXPECT_DOUBLE_EQ(Card(2).x, 40.0);
    EXPECT_DOUBLE_EQ(Card(2).y, 300.0);
}

TEST_F(DifficultyPanelTest, TheChosenCardShrinksWhileTheNextPanelRunsAndReturnsOnTheConfirmation) {
    OpenLoadout();
    Frame({kRight});
    Frames(20);
    // Z confirms the difficulty with the cursor on card 1.
    Frame({kZ});
    Frames(20);
    CapturedJob chosen = Card(1);
    EXPECT_DOUBLE_EQ(chosen.x, 640.0);
    EXPECT_DOUBLE_EQ(chosen.y, 360.0);
    // The chosen card stays centred at scale 0.5 × 0.86, with blend 0.25 × 255 truncated to 63.
    EXPECT_NEAR(chosen.scaleX, 0.5 * 0.86, 1e-12);
    EXPECT_EQ(chosen.blendParam, static_cast<int>(0.25 * 255));
    EXPECT_EQ(Card(0).blendParam, 0) << "the others fade out";
    // Card 0 sits one step before card 1, so its layout y is −60, added to 500 here.
    EXPECT_DOUBLE_EQ(Card(0).y, 500.0 - 60.0);

    // The second Z reaches the confirmation: the chosen card returns to scale 0.5 and full blend
    // at y 330, and still nothing is written.
    Frame({kZ});
    Frames(20);
    chosen = Card(1);
    EXPECT_DOUBLE_EQ(chosen.y, 330.0);
    EXPECT_DOUBLE_EQ(chosen.scaleX, 0.5);
    EXPECT_EQ(chosen.blendParam, 255);
    EXPECT_FALSE(pages().HasValue(kDifficultyKey));

    // Back to the first panel: the same card highlighted, nothing written.
    Frame({kX});
    Frames(2);
    Frame({kX});
    Frames(30);
    EXPECT_EQ(menus().loadout.loadoutStep, 0);
    EXPECT_EQ(panel().cursor, 1);
    EXPECT_FALSE(pages().HasValue(kDifficultyKey));
    EXPECT_DOUBLE_EQ(Card(1).y, 360.0);
}

}  // namespace
