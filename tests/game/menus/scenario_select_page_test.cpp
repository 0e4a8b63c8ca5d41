// The scenario select through the real main menu: cursor, locks, the
// loadout and tutorial roads, cancel and the held-key repeat.
#include "game/menus/scenario_select_page.h"

#include <gtest/gtest.h>

#include "game/menus/menu_state.h"
#include "game/menus/prompt_labels.h"
#include "tests/game/menus/menu_flow_fixture.h"

namespace {

// Rows of the two cards' labels as TextOnRow reads them.
constexpr int kScenario1Row = 648;
constexpr int kScenario2Row = 680;

class ScenarioSelectTest : public MenuFlowFixture {
protected:
    ScenarioSelectState& select() { return menus().scenarioSelect; }
    static void UnlockScenario2() { GameStore().GetInt(UnlockStateCategory, ::UnlockScenario2) = 1; }
};

// With two cards every single move toggles the cursor. Two opposite keys in one frame queue two
// cursor sounds yet leave the cursor where one move puts it.
TEST_F(ScenarioSelectTest, CursorWrapsOverTwoCardsAndAForwardMoveWins) {
    const struct {
        int from;
        std::initializer_list<int> keys;
        int want;
        size_t sounds;
    } cases[] = {
        {0, {kUp}, 1, 1},   {0, {kLeft}, 1, 1},  {1, {kDown}, 0, 1},        {1, {kRight}, 0, 1},
        {0, {kDown}, 1, 1}, {1, {kUp}, 0, 1},    {0, {kUp, kDown}, 1, 2},   {1, {kLeft, kRight}, 0, 2},
    };
    OpenScenarioSelect();
    for (const auto& c : cases) {
        select().cursor = c.from;
        Frame(c.keys);
        EXPECT_EQ(select().cursor, c.want) << c.from << " " << *c.keys.begin();
        EXPECT_EQ(SoundsOf(kMenuCursorSE).size(), c.sounds) << c.from << " " << *c.keys.begin();
        // A release frame between cases makes each press a fresh one rather than a held repeat.
        Frame();
    }
}

TEST_F(ScenarioSelectTest, AHeldDirectionMovesOnItsFirstFrameThenFromFortyEveryFifth) {
    OpenScenarioSelect();
    std::vector<int> moves;
    for (int held = 1; held <= 56; ++held) {
        const int before = select().cursor;
        Frame({kDown});
        if (select().cursor != before) moves.push_back(held);
    }
    // The first held frame moves, then frame 40, then every fifth frame after it.
    EXPECT_EQ(moves, (std::vector<int>{1, 40, 45, 50, 55}));
}

TEST_F(ScenarioSelectTest, ALockedSecondScenarioIsASilhouetteWithoutOk) {
    OpenScenarioSelect();
    EXPECT_EQ(TextOnRow(kScenario2Row), "?????");
    Frame({kDown});
    Frames(2);
    EXPECT_TRUE(PromptLabels("ok").empty());
    EXPECT_EQ(PromptLabels("cancel"), std::vector<uint64_t>{kPromptBackLabel});
    // The open locked card draws its pictures black, without a banner.
    const auto pictures = CaptureJobs(field_, 0xb62482b16a38e99bull);
    ASSERT_FALSE(pictures.empty());
    EXPECT_EQ(pictures[0].color, 0x000000);
    EXPECT_TRUE(CaptureJobs(field_, 0x1ceffdd7f62c13deull).empty());

    // Ok on the locked card plays decide then cancel and writes neither scenario nor character.
    Frame({kZ});
    EXPECT_EQ(SoundsOf(kMenuDecideSE).size(), 1u);
    EXPECT_EQ(SoundsOf(kMenuCancelSE).size(), 1u);
    EXPECT_FALSE(pages().HasValue(kScenarioKey));
    EXPECT_FALSE(pages().HasValue(kUsingCharacterKey));
    EXPECT_TRUE(pages().IsActivated(scenarioSelectPage));
    EXPECT_EQ(Frames(30), SceneTransition::Stay);
}

TEST_F(ScenarioSelectTest, TheFirstScenarioOpensTheLoadoutAtOnce) {
    OpenScenarioSelect();
    EXPECT_EQ(TextOnRow(kScenario1Row), "Scenario #1");
    EXPECT_EQ(PromptLabels("ok"), std::vector<uint64_t>{kPromptConfirmLabel});
    Frame({kZ});
    EXPECT_EQ(SoundsOf(kMenuDecideSE).size(), 1u);
    EXPECT_EQ(Value(kUsingCharacterKey), 0);
    EXPECT_EQ(Value(kScenarioKey), 1);
    EXPECT_FALSE(pages().HasValue(kMenuResultKey));
    const ProcessEntryData* loadout = pages().GetEntry(loadoutPage);
    EXPECT_EQ(loadout->usability, kPageActivating);
    // The loadout comes in with no predecessor, so it does not wait for this page to leave.
    EXPECT_EQ(loadout->predecessor, nullptr) << "no wait";
    EXPECT_EQ(loadout->returnPage, scenarioSelectPage);
    EXPECT_TRUE(pages().IsDeactivating(scenarioSelectPage));
    // The chosen card leaves as chosen, the other as plain leaving.
    EXPECT_EQ(select().cards[0].state, kEntryLeavingChosen);
    EXPECT_EQ(select().cards[1].state, kEntryLeaving);
}

// While the second tutorial has not been played, ok on scenario 2 requests that tutorial with
// character 1 instead of opening the loadout, starts the run at stage 2 within 20 frames and marks
// the tutorial done in the store.
TEST_F(ScenarioSelectTest, TheSecondScenarioStartsItsTutorialUntilItWasPlayed) {
    UnlockScenario2();
    OpenScenarioSelect();
    EXPECT_EQ(TextOnRow(kScenario2Row), "Scenario #2");
    Frame({kDown});
    Frame();
    EXPECT_EQ(PromptLabels("ok"), std::vector<uint64_t>{kPromptTutorialLabel});
    Frame({kZ});
    EXPECT_EQ(Value(kMenuResultKey), kMenuRequestTutorial);
    EXPECT_EQ(Value(kScenarioKey), 2);
    EXPECT_EQ(Value(kUsingCharacterKey), 1);
    EXPECT_NE(pages().GetEntry(loadoutPage)->usability, kPageActivating);
    EXPECT_EQ(Frames(20), SceneTransition::StartRunAtSetStage);
    EXPECT_EQ(game().stage, 2);
    EXPECT_EQ(GameStore().GetInt(kTutorial2DoneCategory, 0), 1);

    // Played: the same choice opens the loadout for the flower character.
    menuScreens() = MenuScreens{};
    OpenScenarioSelect();
    select().cursor = 1;
    Frame();
    EXPECT_EQ(PromptLabels("ok"), std::vector<uint64_t>{kPromptConfirmLabel});
    Frame({kZ});
    EXPECT_EQ(Value(kScenarioKey), 2);
    EXPECT_EQ(Value(kUsingCharacterKey), 1);
    EXPECT_FALSE(pages().HasValue(kMenuResultKey));
    EXPECT_EQ(pages().GetEntry(loadoutPage)->usability, kPageActivating);
}

TEST_F(ScenarioSelectTest, CancelGoesBackToTheTitleWithoutWaiting) {
    OpenScenarioSelect();
    // Cancel marks the current card as the chosen one leaving, and the title comes in without
    // waiting for this page.
    Frame({kX});
    EXPECT_EQ(SoundsOf(kMenuCancelSE).size(), 1u);
    EXPECT_TRUE(pages().IsDeactivating(scenarioSelectPage));
    const ProcessEntryData* title = pages().GetEntry(titlePage);
    EXPECT_EQ(title->usability, kPageActivating);
    EXPECT_EQ(title->predecessor, nullptr);
    EXPECT_EQ(select().cards[0].state, kEntryLeavingChosen);
    Frames(20);
    EXPECT_TRUE(pages().IsActivated(titlePage));
    EXPECT_EQ(pages().GetEntry(scenarioSelectPage)->usability, kPageDeactivated);
}

TEST_F(ScenarioSelectTest, TheHeadingDropsInWhileLiveAndRisesWhileLeaving) {
    OpenTitle();
    Frame({kZ});
    auto headingY = [&] {
        // -1000 marks a frame where the heading is not drawn.
        const auto jobs = CaptureJobs(field_, 0x57961ed2dde00dd1ull);
        return jobs.empty() ? -1000.0 : jobs[0].y;
    };
    Frames(15);
    EXPECT_EQ(headingY(), -1000.0) << "nothing drawn while it comes in";
    std::vector<double> ys;
    // Collects the heading's y on every frame it is drawn over 30 frames: it starts above -60,
    // never moves up and reaches 80 on its 17th drawn frame.
    for (int i = 0; i < 30; ++i) {
        Frame();
        if (headingY() != -1000.0) ys.push_back(headingY());
    }
    ASSERT_GE(ys.size(), 17u);
    EXPECT_LT(ys.front(), -60.0);
    for (size_t i = 1; i < ys.size(); ++i) EXPECT_GE(ys[i], ys[i - 1]) << i;
    EXPECT_DOUBLE_EQ(ys[16], 80.0) << "at the bottom 16 frames after it shows";
    Frame({kX});
    Frame();
    // One frame after cancel it is already above its resting place.
    EXPECT_LT(headingY(), 80.0);
}

}  // namespace
