// The practice and tutorials pages through the real main menu: layout,
// locks, the cursor's start on every visit, cancel and the tutorial runs.
#include "game/menus/practice_pages.h"

#include <gtest/gtest.h>

#include "game/menus/menu_state.h"
#include "game/menus/prompt_labels.h"
#include "game/training/training_menu_page.h"
#include "tests/game/menus/menu_flow_fixture.h"

namespace {

class PracticePagesTest : public MenuFlowFixture {
protected:
    PracticeListState& practice() { return menus().practice; }
    PracticeListState& tutorials() { return menus().tutorials; }
    // From the practice page the second entry opens the tutorials page, which needs 18 frames to
    // finish coming in.
    void OpenTutorials() {
        OpenPractice();
        Frame({kDown});
        Frame({kZ});
        Frames(18);
        ASSERT_TRUE(pages().IsActivated(tutorialsPage));
    }
    // Writes 1 into the unlock entry in the store.
    static void Unlock(StringCode id) { GameStore().GetInt(UnlockStateCategory, id) = 1; }
};

TEST_F(PracticePagesTest, EntriesStandOnTheirRowsAndLockedOnesAreGreyQuestionMarks) {
    const struct {
        bool unlocked;
        const char* practiceFirst;
        int practiceColour;
        const char* tutorialsSecond;
        int tutorialsColour;
    } cases[] = {
        {false, "?????", 0x999999, "?????", 0x999999},
        {true, "PRACTICE MENU", 0x000000, "Scenario #2 Intro - MAGIC FLOWER", 0x000000},
    };
    // Screens and processes are reset per case so each case opens the menus from a clean start.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unlocked);
        menuScreens() = MenuScreens{};
        GameStore().GetInt(UnlockStateCategory, UnlockPracticeMode) = c.unlocked;
        GameStore().GetInt(UnlockStateCategory, UnlockScenario2) = c.unlocked;
        OpenTutorials();
        // Both pages put their three entries on the same rows; the tutorials page draws at
        // priority 31, above the practice page's 16.
        const int ys[] = {500, 550, 600};
        for (int i = 0; i < kPracticeEntryCount; ++i) {
            EXPECT_EQ(practice().entries[i].y, ys[i]);
            EXPECT_EQ(tutorials().entries[i].y, ys[i]);
            EXPECT_EQ(practice().entries[i].priority, 16);
            EXPECT_EQ(tutorials().entries[i].priority, 31) << "above the practice page";
        }
        EXPECT_STREQ(practice().entries[0].text, c.practiceFirst);
        EXPECT_EQ(practice().entries[0].colour, c.practiceColour);
        EXPECT_STREQ(tutorials().entries[1].text, c.tutorialsSecond);
        EXPECT_EQ(tutorials().entries[1].colour, c.tutorialsColour);
        // The first tutorial is never locked, so its text is the same in both cases.
        EXPECT_STREQ(tutorials().entries[0].text, "Scenario #1 Intro - THE BASICS");
        EXPECT_EQ(TextOnRow(500), "Scenario #1 Intro - THE BASICS");
        ProcessManager::GetInstance().Reset();
    }
}

TEST_F(PracticePagesTest, ALockedEntryIsSelectableButOkOnlyPlaysDecideThenCancel) {
    OpenPractice();
    EXPECT_EQ(practice().cursor, 0);
    EXPECT_EQ(PromptLabels("ok"), std::vector<uint64_t>{kPromptConfirmLabel});
    // The locked entry can be chosen, but ok plays decide then cancel, and the training menu stays
    // deactivated.
    Frame({kZ});
    const auto decide = SoundsOf(kMenuDecideSE);
    const auto cancel = SoundsOf(kMenuCancelSE);
    EXPECT_EQ(decide.size(), 1u);
    EXPECT_EQ(cancel.size(), 1u);
    EXPECT_TRUE(pages().IsActivated(practicePage));
    EXPECT_EQ(pages().GetEntry(trainingMenuPage)->usability, kPageDeactivated);

    // The locked tutorial likewise, and no ok prompt on it.
    Frames(2);
    Frame({kDown});
    Frame({kZ});
    Frames(18);
    ASSERT_TRUE(pages().IsActivated(tutorialsPage));
    // The second tutorial is locked here, so it shows no ok prompt.
    Frame({kDown});
    Frame();
    EXPECT_TRUE(PromptLabels("ok").empty());
    Frame({kZ});
    EXPECT_EQ(SoundsOf(kMenuDecideSE).size(), 1u);
    EXPECT_EQ(SoundsOf(kMenuCancelSE).size(), 1u);
    EXPECT_FALSE(pages().HasValue(kMenuResultKey));
    // Thirty more frames start nothing.
    EXPECT_EQ(Frames(30), SceneTransition::Stay);
}

TEST_F(PracticePagesTest, CancelJumpsToBackThenGoesBackThePracticePageWaiting) {
    OpenTutorials();
    // Cancel off BACK only moves the cursor to BACK (2).
    Frame({kX});
    EXPECT_EQ(tutorials().cursor, 2);
    EXPECT_TRUE(pages().IsActivated(tutorialsPage));
    Frame();
    Frame({kX});
    EXPECT_EQ(SoundsOf(kMenuCancelSE).size(), 1u);
    EXPECT_EQ(SoundsOf(kMenuDecideSE).size(), 1u);
    // The practice page comes in with no predecessor, so it does not wait for the tutorials page
    // to leave.
    EXPECT_EQ(pages().GetEntry(practicePage)->usability, kPageActivating);
    EXPECT_EQ(pages().GetEntry(practicePage)->predecessor, nullptr) << "the tutorials page does not wait";
    EXPECT_EQ(tutorials().entries[2].state, kEntryLeavingChosen);
    Frames(18);
    ASSERT_TRUE(pages().IsActivated(practicePage));
    // The earlier practice visit left its cursor on the second entry; a new visit starts on the
    // first again.
    EXPECT_EQ(practice().cursor, 0) << "every visit starts on the first entry";

    Frame({kX});
    Frame();
    Frame({kX});
    EXPECT_EQ(pages().GetEntry(titlePage)->usability, kPageActivating);
    // Going back to the title, the title page has the practice page as its predecessor, so it
    // waits for that page to leave.
    EXPECT_EQ(pages().GetEntry(titlePage)->predecessor, practicePage) << "the practice page waits";
}

TEST_F(PracticePagesTest, OkOnBackGoesBackWithoutWaiting) {
    OpenPractice();
    // Set straight onto BACK; the plain frame lets the page see it before ok.
    practice().cursor = 2;
    Frame();
    Frame({kZ});
    EXPECT_EQ(SoundsOf(kMenuDecideSE).size(), 1u);
    EXPECT_EQ(SoundsOf(kMenuCancelSE).size(), 1u);
    EXPECT_EQ(pages().GetEntry(titlePage)->usability, kPageActivating);
    EXPECT_EQ(pages().GetEntry(titlePage)->predecessor, nullptr);
}

TEST_F(PracticePagesTest, TheUnlockedPracticeMenuOpensTheTrainingMenu) {
    Unlock(UnlockPracticeMode);
    OpenPractice();
    Frame({kZ});
    EXPECT_EQ(pages().GetEntry(trainingMenuPage)->usability, kPageActivating);
    // The training menu records the practice page as the page to return to.
    EXPECT_EQ(pages().GetEntry(trainingMenuPage)->returnPage, practicePage);
    EXPECT_EQ(practice().entries[0].state, kEntryLeavingChosen);
}

TEST_F(PracticePagesTest, EachTutorialClosesTheMenusWithItsRun) {
    const struct {
        int entry;
        int scenario, character, stage;
    } cases[] = {{0, 1, 0, 1}, {1, 2, 1, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        menuScreens() = MenuScreens{};
        Unlock(UnlockScenario2);
        OpenTutorials();
        tutorials().cursor = c.entry;
        Frame();
        EXPECT_EQ(PromptLabels("ok"), std::vector<uint64_t>{kPromptTutorialLabel});
        Frame({kZ});
        EXPECT_EQ(Value(kScenarioKey), c.scenario);
        EXPECT_EQ(Value(kUsingCharacterKey), c.character);
        EXPECT_EQ(Value(kMenuResultKey), kMenuRequestTutorial);
        // Within 20 frames the menus close with a run starting at the stage they set.
        EXPECT_EQ(Frames(20), SceneTransition::StartRunAtSetStage);
        EXPECT_EQ(game().stage, c.stage);
        ProcessManager::GetInstance().Reset();
    }
}

TEST_F(PracticePagesTest, TheHeaderBannerDropsInAndLeaves) {
    OpenTitle();
    Frame({kDown});
    Frame({kZ});
    auto headerY = [&] {
        const auto jobs = CaptureJobs(field_, StrCode("practice-header"));
        // -1000 marks a frame where the header is not drawn.
        return jobs.empty() ? -1000.0 : jobs[0].y;
    };
    Frames(40);
    EXPECT_DOUBLE_EQ(headerY(), 80.0);
    Frame({kX});
    Frame();
    Frame({kX});
    Frame();
    // Between -80 and 80 the header is still drawn, partway up while the page leaves.
    EXPECT_LT(headerY(), 80.0);
    EXPECT_GT(headerY(), -80.0);
}

}  // namespace
