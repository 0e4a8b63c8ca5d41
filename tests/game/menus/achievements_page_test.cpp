// The achievements page: the cursor across the icon grids and the records
// page, its choices, and the looks of the unlock icons and records cells.
#include "game/menus/achievements_page.h"

#include <vector>

#include <gtest/gtest.h>

#include "engine/base/save_file_handler.h"
#include "engine/media/achievement_registry.h"
#include "engine/media/button_prompt.h"
#include "game/menus/menu_codes.h"
#include "game/menus/menu_state.h"
#include "game/world/progress/boss_section.h"
#include "game/world/progress/stage_records.h"
#include "game/world/progress/unlock_registry.h"
#include "tests/game/menus/menu_page_host.h"

namespace {

constexpr uint64_t kMedalFamily = 0x037783FAC9FD0F85ull;
constexpr uint64_t kLockedIconId = 0x000000017C6B9FD1ull;
constexpr StringCode kOkInput = StrCode("ok");

// Fixture for the achievements page. `state()` returns the achievements struct held in
// `menuScreens()`, so each test edits the same state the page code reads and writes.
class AchievementsPageTest : public MenuPageHostTest {
protected:
    AchievementsPageState& state() { return menuScreens().achievements; }

    // The cursor set as given, with the sections built from the registries.
    void Place(int page, int row, int column, double fraction) {
        // The sections are rebuilt first so their counts and pages match the registries. The
        // cursor fields are written afterwards so they hold exactly the values a case gives.
        rebuildAchievementSections(state());
        state().page = page;
        state().row = row;
        state().column = column;
        // The fraction carries the horizontal place between grids of different widths. Column 4 of
        // a 5-wide achievements row is fraction 1.0, which lands on column 7 of the 8-wide unlock
        // row.
        state().columnFraction = fraction;
    }

    // A prompt only counts when its input is ok and it is marked fresh. A prompt left over from an
    // earlier frame therefore cannot make a locked entry look confirmable.
    static bool OkPromptShown() {
        for (const ButtonPrompt& p : ButtonPromptList::GetInstance().prompts) {
            if (p.inputCode == kOkInput && p.fresh) return true;
        }
        return false;
    }
};

// The 25 achievements at 5 per row make 5 rows, 2 rows per page, so they fill pages 0 to 2 with
// page 2 holding one row. The 9 unlocks fill page 3 as rows of 8 and 1, and page 4 is the records.
TEST_F(AchievementsPageTest, TheStripHasThreeAchievementPagesAnUnlockPageAndTheRecords) {
    rebuildAchievementSections(state());
    EXPECT_EQ(state().achievements.count, 25);
    EXPECT_EQ(state().achievements.pages, 3);
    EXPECT_EQ(state().unlocks.count, 9);
    EXPECT_EQ(state().unlocks.firstPage, 3);
    EXPECT_EQ(state().pageCount, 5);
    for (int page = 0; page < 5; ++page) {
        state().page = page;
        const ListSection* section = sectionOfPage();
        // `sectionOfPage` yields the achievements section for pages 0 to 2, the unlocks for page
        // 3, and null for the records page.
        EXPECT_EQ(section, page < 3 ? &state().achievements : page == 3 ? &state().unlocks : nullptr) << page;
    }
}

TEST_F(AchievementsPageTest, CursorMoves) {
    // When a case expects this value its row is not checked, since a row means nothing on the
    // records page.
    constexpr int kAnyRow = -99;  // the records page has no rows
    // Worked cases: from unlock row 0, column 5 (fraction 5/7), down finds no cell under it on row
    // 1, which only has column 0, so it goes on to the records. From the records, fraction 0.0
    // picks column 0, whose lowest unlock row is 1, while fraction 1.0 picks column 7, which only
    // row 0 has.
    const struct {
        const char* what;
        int page, row, column;
        double fraction;
        int dx, dy;
        int wantPage, wantRow, wantColumn;
    } cases[] = {
        {"right wraps on a full row", 0, 0, 4, 1.0, 1, 0, 0, 0, 0},
        {"left wraps on a full row", 1, 1, 0, 0.0, -1, 0, 1, 1, 4},
        {"right past the last icon of a part row", 3, 1, 0, 0.0, 1, 0, 3, 1, 0},
        {"left past the first icon of a part row", 3, 1, 0, 0.0, -1, 0, 3, 1, 0},
        {"down to the next page of a section", 0, 1, 2, 0.5, 0, 1, 1, 0, 2},
        {"down from the last achievements row keeps the width fraction", 2, 0, 4, 1.0, 0, 1, 3, 0, 7},
        {"up from the unlocks lands on a filled achievements row", 3, 0, 7, 1.0, 0, -1, 2, 0, 4},
        {"down past the empty cells of the last unlock row", 3, 0, 5, 5.0 / 7, 0, 1, 4, kAnyRow, 5},
        {"up on page 0, row 0 goes to the records", 0, 0, 3, 0.75, 0, -1, 4, kAnyRow, 3},
        {"down on the records goes to page 0, row 0", 4, 1, 3, 0.75, 0, 1, 0, 0, 3},
        {"up from the records: lowest unlock row under column 0", 4, 0, 0, 0.0, 0, -1, 3, 1, 0},
        {"up from the records: lowest unlock row under column 7", 4, 0, 0, 1.0, 0, -1, 3, 0, 7},
        {"both directions at once do nothing", 1, 1, 1, 0.25, 1, 1, 1, 1, 1},
    };
    // `Place` rebuilds the sections and sets every cursor field, so no case depends on the one
    // before it.
    for (const auto& c : cases) {
        Place(c.page, c.row, c.column, c.fraction);
        moveAchievementCursor(c.dx, c.dy);
        EXPECT_EQ(state().page, c.wantPage) << c.what;
        if (c.wantRow != kAnyRow) {
            EXPECT_EQ(state().row, c.wantRow) << c.what;
        }
        EXPECT_EQ(state().column, c.wantColumn) << c.what;
    }
}

// The difficulty on the records page wraps over 0 to 3: left from 0 gives 3 and right from 3 gives
// 0. Sideways moves never leave page 4.
TEST_F(AchievementsPageTest, SidewaysOnTheRecordsWrapsTheDifficulty) {
    const struct { int from, dx, want; } cases[] = {{0, -1, 3}, {3, 1, 0}, {1, 1, 2}, {2, -1, 1}};
    for (const auto& c : cases) {
        Place(4, 0, 0, 0.0);
        state().recordsDifficulty = c.from;
        moveAchievementCursor(c.dx, 0);
        EXPECT_EQ(state().recordsDifficulty, c.want) << c.from << " " << c.dx;
        EXPECT_EQ(state().page, 4);
    }
}

TEST_F(AchievementsPageTest, OkOnAnUnlockedAchievementOpensTheDetailUntilOkOrCancel) {
    AchievementRegistry::GetInstance().Unlock(StrCode("sc1-clear1"), 1);  // the second icon
    Open(achievementsPage);
    Press(kRightKey);
    ASSERT_EQ(state().column, 1);
    // Prompts are queued during a frame, so one frame must run before the ok prompt can be seen.
    Frame();
    EXPECT_TRUE(OkPromptShown());
    // Ok on the unlocked second icon opens the detail view and plays the decide sound once.
    Frame({kOk});
    EXPECT_TRUE(state().detailOpen);
    EXPECT_EQ(SoundsOf(kMenuDecideSE).size(), 1u);
    // This empty frame releases ok, so the presses that follow start fresh.
    Frame();
    Press(kRightKey);
    Press(kDownKey);
    EXPECT_EQ(state().column, 1) << "the grid does not move under the detail view";
    EXPECT_EQ(state().row, 0);
    Frame({kOk, kCancel});
    EXPECT_TRUE(state().detailOpen) << "ok and cancel together do nothing";
    // The keys are released so that cancel arrives alone on the next frame.
    Frame();
    Frame({kCancel});
    EXPECT_FALSE(state().detailOpen);
    // Cancel closes only the detail view: the page itself stays activated.
    EXPECT_TRUE(pages().IsActivated(achievementsPage)) << "cancel only closed the detail view";
}

// In a fresh save every entry is locked. Ok shows no prompt, opens nothing and plays no sound.
TEST_F(AchievementsPageTest, LockedEntriesOfferNoOkAndDoNothing) {
    Open(achievementsPage);
    Frame();
    EXPECT_FALSE(OkPromptShown());
    Frame({kOk});
    EXPECT_FALSE(state().detailOpen);
    EXPECT_TRUE(SoundsOf(kMenuDecideSE).empty());
    // The unlock page: the first id, still locked, queues no notice.
    state().page = 3;
    Frame();
    Frame({kOk});
    // Slot 0 of the notice category stays 0, meaning nothing was queued for a locked unlock.
    EXPECT_EQ(GameStore().GetCode(UnlockNoticeCategory, 0), 0u);
}

TEST_F(AchievementsPageTest, OkOnAnUnlockedUnlockShowsItsNoticeAgain) {
    // Setting the state of this item to 1 marks it unlocked. It is the third unlock id, hence
    // column 2 below.
    GameStore().GetInt(UnlockStateCategory, UnlockItemThepact) = 1;  // the third unlock id
    Open(achievementsPage);
    state().page = 3;
    state().column = 2;
    Frame();
    EXPECT_TRUE(OkPromptShown());
    Frame({kOk});
    // Ok on an unlocked unlock writes that unlock's id into notice slot 0, and the page stays
    // open.
    EXPECT_EQ(GameStore().GetCode(UnlockNoticeCategory, 0), UnlockItemThepact);
    EXPECT_TRUE(pages().IsActivated(achievementsPage));
}

// After cancel, the page is deactivating and the host page activating. The host records
// `achievementsPage` as its predecessor, which is what makes it wait.
TEST_F(AchievementsPageTest, CancelGoesBackWithWait) {
    Open(achievementsPage);
    Frame({kCancel});
    EXPECT_EQ(SoundsOf(kMenuCancelSE).size(), 1u);
    EXPECT_EQ(pages().GetEntry(achievementsPage)->usability, kPageDeactivating);
    EXPECT_EQ(pages().GetEntry(HostPage)->usability, kPageActivating);
    EXPECT_EQ(pages().GetEntry(HostPage)->predecessor, achievementsPage)
        << "the title waits for the page to leave";
}

// The expected colours: white for an unlocked icon, its own icon in 0x1111111 when available, and
// the locked icon in 0x666666 otherwise.
TEST_F(AchievementsPageTest, UnlockIconsByState) {
    // One item unlocked; scenario 2 and the items without prerequisites are
    // available, the three items behind scenario 2 are not.
    GameStore().GetInt(UnlockStateCategory, UnlockItemOrsoline) = 1;
    Open(achievementsPage);
    const std::vector<CapturedJob> icons = CaptureJobs(field_, UnlockIconFamily);
    // Returns -1 when no captured job has the id, which no expected colour equals.
    auto find = [&](uint64_t id) {
        for (const CapturedJob& j : icons)
            if (j.id == id) return j.color;
        return -1;
    };
    EXPECT_EQ(find(UnlockItemOrsoline), 0xFFFFFF) << "unlocked";
    EXPECT_EQ(find(UnlockScenario2), 0x1111111) << "available: its own icon as a dark silhouette";
    EXPECT_EQ(find(UnlockItemFlowerCharge), -1) << "behind scenario 2: not its own icon";
    int lockedIcons = 0;
    for (const CapturedJob& j : icons) {
        if (j.id == kLockedIconId && j.color == 0x666666) ++lockedIcons;
    }
    // These three are the three items behind scenario 2.
    EXPECT_EQ(lockedIcons, 3);
}

// Two held frames of up take only one step, from page 0, row 0 to the records. After 38 idle
// frames, the next press goes up from the records to unlock row 1, the lowest unlock row under
// column 0.
TEST_F(AchievementsPageTest, UpKeysWalkFromPageZeroToTheRecordsAndOnToTheUnlocks) {
    Open(achievementsPage);
    Frame({kUpKey});
    Frame({kUpKey});
    EXPECT_EQ(state().page, 4);
    for (int f = 0; f < 38; ++f)
        Frame();
    Frame({kUpKey});
    Frame({kUpKey});
    EXPECT_EQ(state().page, 3);
    EXPECT_EQ(state().row, 1);
}

class RecordCellTest : public AchievementsPageTest {
protected:
    void SetUp() override {
        AchievementsPageTest::SetUp();
        // Every records-cell draw in these tests runs with the page's fade set to 16.
        state().fade.Set(16);
    }
    // The job list is cleared before each draw so only this cell's jobs are captured. The portrait
    // family and id are fixed, and the cell is placed at (150, 300).
    std::vector<CapturedJob> Draw(int scenario, int stage, int sections, int difficulty) {
        ClearJobs(field_);
        drawRecordCell(&field_, {.portraitFamily = 0x72666AF71DB3EE00ull, .portraitId = 96, .x = 150, .y = 300,
                                 .scenario = scenario, .stage = stage, .sections = sections,
                                 .difficulty = difficulty});
        return CaptureJobs(field_);
    }
    // Marks the medal of that grade as owned for the given scenario, stage, section and
    // difficulty.
    static void Own(int scenario, int stage, int section, int difficulty, int grade) {
        GameStore().GetInt(kMedalCategory, medalCode(scenario, stage, section, difficulty, grade)) = 1;
    }
};

TEST_F(RecordCellTest, APortraitOnceTheStageWasReachedElseTheLockedIcon) {
    // Whichever picture appears first in the jobs decides the answer: the portrait family, or the
    // locked icon. The boss rush stage is drawn with 0 sections, and other stages with 2.
    auto portrait = [&](int scenario, int stage) {
        for (const CapturedJob& j : Draw(scenario, stage, stage == kBossRushStage ? 0 : 2, 0)) {
            if (j.family == 0x72666AF71DB3EE00ull) return true;
            if (j.family == UnlockIconFamily && j.id == kLockedIconId) return false;
        }
        ADD_FAILURE() << "no picture";
        return false;
    };
    EXPECT_FALSE(portrait(1, 1));
    // Counting a reach of scenario 1, stage 1 turns its locked icon into the portrait.
    countStageReach(1, 1);
    EXPECT_TRUE(portrait(1, 1));
    EXPECT_TRUE(portrait(1, kBossRushStage)) << "the first boss rush always";
    EXPECT_FALSE(portrait(2, kBossRushStage));
    // Scenario 2's boss rush shows its portrait only once `UnlockScenario2` is set.
    GameStore().GetInt(UnlockStateCategory, UnlockScenario2) = 1;
    EXPECT_TRUE(portrait(2, kBossRushStage));
}

TEST_F(RecordCellTest, MedalColoursByWhereTheyWereWon) {
    Own(1, 1, 1, 2, kMedalGold);  // section 1 gold here (difficulty 2)
    // This gold is also owned at another difficulty. Because it is owned at the drawn difficulty
    // too, it is drawn white with no silhouette.
    Own(1, 1, 1, 9999, kMedalGold);
    Own(1, 1, 2, 9999, kMedalSilver);   // section 2 silver elsewhere
    Own(1, 1, 99, 9999, kMedalBronze);  // the whole fight's bronze elsewhere
    const std::vector<CapturedJob> jobs = Draw(1, 1, 2, 2);
    struct Want {
        double x, y;
        int colour;
        int copies;  // the medal and, when won elsewhere, its silhouette on top
    };
    // Columns start at x + 20 and sit 20 px apart: section 1, section 2, then the whole fight
    // (section 99). Rows are gold, silver and bronze, at y 275, 300 and 325, each shifted 50, 51
    // and 52 px right. Unowned medals are 0x333333.
    const Want wants[] = {
        {150 + 20 + 50, 275, 0xFFFFFF, 1}, {150 + 20 + 51, 300, 0x333333, 1},
        {150 + 20 + 52, 325, 0x333333, 1}, {150 + 40 + 50, 275, 0x333333, 1},
        {150 + 40 + 51, 300, 0x88CCCC, 2}, {150 + 40 + 52, 325, 0x333333, 1},
        {150 + 60 + 50, 275, 0x333333, 1}, {150 + 60 + 51, 300, 0x333333, 1},
        {150 + 60 + 52, 325, 0xAA8833, 2},
    };
    for (const Want& w : wants) {
        std::vector<CapturedJob> at;
        for (const CapturedJob& j : jobs)
            if (j.family == kMedalFamily && j.x == w.x && j.y == w.y) at.push_back(j);
        ASSERT_EQ(static_cast<int>(at.size()), w.copies) << w.x << "," << w.y;
        EXPECT_EQ(at[0].color, w.colour) << w.x << "," << w.y;
        if (w.copies == 2) {
            // The second copy at a spot has the medal's colour with the 0x1000000 bit added and a
            // blend of 255 × 0.6, which is 153.
            EXPECT_EQ(at[1].color, w.colour | 0x1000000);
            EXPECT_EQ(at[1].blendParam, static_cast<int>(255 * 0.6));
        }
    }
}

// A boss rush cell has no sections, so it shows only the three whole-fight medals. The gold owned
// at another difficulty sits at x 240, scaled 2, in grey 0x888888, with a silhouette on top.
TEST_F(RecordCellTest, BossRushMedalsWonElsewhereAreGrey) {
    Own(2, kBossRushStage, 99, 9999, kMedalGold);
    std::vector<CapturedJob> gold;
    int medals = 0;
    for (const CapturedJob& j : Draw(2, kBossRushStage, 0, 1)) {
        if (j.family != kMedalFamily) continue;
        ++medals;
        if (j.id == 0) gold.push_back(j);
    }
    EXPECT_EQ(medals, 4) << "three medals and the gold's silhouette";
    ASSERT_EQ(gold.size(), 2u);
    EXPECT_EQ(gold[0].x, 150 + 90);
    EXPECT_EQ(gold[0].scaleX, 2.0);
    EXPECT_EQ(gold[0].color, 0x888888);
    EXPECT_EQ(gold[1].color, 0x1AA9900);
}

}  // namespace
