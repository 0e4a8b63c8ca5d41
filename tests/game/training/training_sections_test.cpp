// The training runtime's hooks and its attempt statistics: what each call
// sequence of the boss phases leaves in TrainingStats, the game object's
// section counters, the player and the practice display; and the boss
// rush's item layout.
#include "game/training/training_sections.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/player/random_drops.h"
#include "game/training/player_checkpoint.h"
#include "game/training/practice_checkpoint.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/progress/training_stats.h"
#include "tests/support/world_fixture.h"

namespace {

// Two bosses and two sections of the first boss. kOtherBoss and kSection2 let a test tell a new
// pair from the one already current.
constexpr StringCode kBoss = StrCode("boss-tovia");
constexpr StringCode kOtherBoss = StrCode("boss-nadele");
constexpr StringCode kSection1 = StrCode("mp_1boss_tovia01");
constexpr StringCode kSection2 = StrCode("mp_1boss_tovia02");

class TrainingSectionsTest : public WorldFixture {
protected:
    TrainingStats& stats() { return TrainingStats::GetInstance(); }
    // Fakes a played section by setting the game's per-section counters and switching miss
    // counting on. ExpectCountersCleared then checks that a hook zeroed all four.
    void Counters(int turns, int hits, int misses) {
        game().sectionTurns = turns;
        game().sectionHitTurns = hits;
        game().sectionMissedBeats = misses;
        game().missCountingOn = 1;
    }
    void ExpectCountersCleared(const std::string& why) {
        EXPECT_EQ(game().sectionTurns, 0) << why;
        EXPECT_EQ(game().sectionHitTurns, 0) << why;
        EXPECT_EQ(game().sectionMissedBeats, 0) << why;
        EXPECT_EQ(game().missCountingOn, 0) << why;
    }
    // A boss-start snapshot that differs from the live player.
    void TakeSnapshot(int hp) {
        game().bossStartPlayer = live().player;
        // The snapshot is marked live; the case that skips TakeSnapshot expects no restore.
        game().bossStartPlayer.flags = kEntityLive;
        game().bossStartPlayer.hp = hp;
        game().bossStartPlayer.x = 0;
    }
    // Timer 345 and mode 7 mark the display as untouched. A hook that restarts the result sets the
    // timer to 0 and writes its own mode.
    Entity* Display() {
        Entity* display = createSpawner(StrCode("mp_spawner_practiceMode"), kPracticeDisplayLook);
        display->animWork[kPracticeDisplayResultTimer] = 345;
        display->animWork[kPracticeDisplayResultMode] = 7;
        return display;
    }
};

// Training is not switched on here, so enterBossSection only saves a practice checkpoint, keyed by
// section and difficulty 3. The stats, counters and display stay as they were, and the other hooks
// change nothing.
TEST_F(TrainingSectionsTest, OutsideTrainingOnlyTheCheckpointIsSaved) {
    game().difficulty = 3;
    live().player.hp = 6000;
    Counters(10, 2, 1);
    enterBossSection(kBoss, kSection1);
    PracticeCheckpoint saved;
    ASSERT_TRUE(readPracticeCheckpoint(kSection1, 3, saved));
    EXPECT_EQ(saved.hp, 6000);
    // The checkpoint is stored per difficulty, so nothing is stored under difficulty 2.
    EXPECT_FALSE(hasPracticeCheckpoint(kSection1, 2));
    EXPECT_EQ(stats().currentSection, 0u) << "nothing remembered outside training";
    EXPECT_FALSE(stats().sectionOpen);
    EXPECT_EQ(game().sectionTurns, 10) << "the counters are left alone";

    Entity* display = Display();
    recordTrainingSection();
    finishTrainingSectionCleared();
    finishTrainingSectionFailed();
    showBossRushProgress();
    finishBossRushCleared();
    EXPECT_TRUE(stats().rows.empty());
    EXPECT_FALSE(stats().lastSucceeded);
    EXPECT_EQ(stats().flawlessStreak, 0);
    EXPECT_EQ(game().sectionTurns, 10);
    EXPECT_EQ(display->animWork[kPracticeDisplayResultTimer], 345);
}

// With simulating set, every hook, and even direct TrainingStats calls, leave no trace, whether
// training is on or off.
TEST_F(TrainingSectionsTest, WhileSimulatingNothingHappensAtAll) {
    game().training = 1;
    TakeSnapshot(7000);
    live().player.hp = 1000;
    Entity* display = Display();
    game().simulating = 1;
    Counters(10, 2, 1);
    for (uint8_t training : {0, 1}) {
        game().training = training;
        enterBossSection(kBoss, kSection1);
        recordTrainingSection();
        finishTrainingSectionFailed();
        finishTrainingSectionCleared();
        showBossRushProgress();
        finishBossRushCleared();
        stats().recordSection();
        stats().closeAttempt(true);
    }
    game().simulating = 0;
    EXPECT_FALSE(hasPracticeCheckpoint(kSection1, game().difficulty));
    EXPECT_EQ(stats().currentSection, 0u);
    EXPECT_TRUE(stats().rows.empty());
    EXPECT_EQ(stats().flawlessStreak, 0);
    EXPECT_EQ(live().player.hp, 1000);
    EXPECT_EQ(game().sectionTurns, 10);
    EXPECT_EQ(display->animWork[kPracticeDisplayResultTimer], 345);
}

// When enterBossSection restores the player from the boss-start snapshot:
// only for a fresh section outside the boss rush, and never with no snapshot.
TEST_F(TrainingSectionsTest, AFreshSectionRestoresTheBossStartPlayerWithoutSliding) {
    // Stage 99 is the boss rush. currentBoss and currentSection are what TrainingStats holds
    // before the call.
    const struct {
        const char* name;
        int stage;
        StringCode currentBoss, currentSection;
        bool snapshot;
        bool restored;
    } cases[] = {
        {"fresh section", 1, 0, 0, true, true},
        {"fresh whole fight", 2, 0, 0, true, true},
        {"boss rush", 99, 0, 0, true, false},
        {"section current (next phase or restart)", 1, kBoss, kSection1, true, false},
        {"only the boss current", 1, kBoss, 0, true, false},
        {"no snapshot held", 1, 0, 0, false, false},
    };
    for (const auto& c : cases) {
        // SetUp reruns for each case, so each one starts from a fresh world, fresh stats and no
        // snapshot.
        SetUp();
        game().training = 1;
        game().trainingStage = c.stage;
        if (c.snapshot) TakeSnapshot(7000);
        live().player.hp = 1000;
        // x and prevX are both 3, against the snapshot's x of 0. A restore takes hp only, and
        // prevX still equal to x shows the player did not slide.
        live().player.x = live().player.prevX = 3;
        stats().currentBoss = c.currentBoss;
        stats().currentSection = c.currentSection;
        Counters(10, 2, 1);
        // In every case, entering makes the new pair current, opens the section and zeroes the
        // counters. In training no practice checkpoint is saved, unlike the run outside training
        // above.
        enterBossSection(kOtherBoss, kSection2);
        EXPECT_EQ(live().player.hp, c.restored ? 7000 : 1000) << c.name;
        EXPECT_EQ(live().player.x, 3) << c.name << ": no slide";
        EXPECT_EQ(live().player.prevX, 3) << c.name;
        EXPECT_EQ(stats().currentBoss, kOtherBoss) << c.name;
        EXPECT_EQ(stats().currentSection, kSection2) << c.name;
        EXPECT_TRUE(stats().sectionOpen) << c.name;
        ExpectCountersCleared(c.name);
        EXPECT_FALSE(hasPracticeCheckpoint(kSection2, game().difficulty)) << c.name;
    }
}

// What each hook does to the section, its row, the counters and the practice
// display, after a section was entered and played.
TEST_F(TrainingSectionsTest, HooksKeepOrEndTheSectionAndRestartTheDisplay) {
    using Hook = void (*)();
    // recordTrainingSection adds the section's row. A failed section empties the rows but keeps
    // the pair. A clear and a boss-rush clear end the pair. Rush progress adds no row and leaves
    // the counters.
    const struct {
        const char* name;
        Hook hook;
        bool keepsPair;
        size_t rowsAfter;
        bool clearsCounters;
        int displayMode;  // -1: the display is left alone
    } cases[] = {
        {"recordTrainingSection", recordTrainingSection, true, 1, true, -1},
        {"finishTrainingSectionFailed", finishTrainingSectionFailed, true, 0, true, kPracticeResultAttempt},
        {"finishTrainingSectionCleared", finishTrainingSectionCleared, false, 0, true, kPracticeResultAttempt},
        {"showBossRushProgress", showBossRushProgress, true, 0, false, kPracticeResultRushProgress},
        {"finishBossRushCleared", finishBossRushCleared, false, 0, true, kPracticeResultAttempt},
    };
    for (const auto& c : cases) {
        // Each hook runs with and without a display entity, and it must do the rest of its work
        // either way.
        for (bool withDisplay : {true, false}) {
            SetUp();
            game().training = 1;
            Entity* display = withDisplay ? Display() : nullptr;
            enterBossSection(kBoss, kSection1);
            // The counters are set after enterBossSection, which zeroes them.
            Counters(10, 2, 1);
            c.hook();
            EXPECT_EQ(stats().currentSection, c.keepsPair ? kSection1 : 0u) << c.name;
            EXPECT_EQ(stats().currentBoss, c.keepsPair ? kBoss : 0u) << c.name;
            EXPECT_EQ(stats().rows.size(), c.rowsAfter) << c.name;
            if (c.clearsCounters) ExpectCountersCleared(c.name);
            else EXPECT_EQ(game().sectionTurns, 10) << c.name;
            if (display == nullptr) continue;
            EXPECT_EQ(display->animWork[kPracticeDisplayResultTimer], c.displayMode < 0 ? 345 : 0) << c.name;
            EXPECT_EQ(display->animWork[kPracticeDisplayResultMode], c.displayMode < 0 ? 7 : c.displayMode) << c.name;
        }
    }
}

// Section 1 is recorded twice. The second record replaces its row in place, so the row keeps index
// 0 with the newer 6/1/3 and the row count stays 2.
TEST_F(TrainingSectionsTest, ARecordedPairIsOverwrittenNotAddedAgain) {
    game().training = 1;
    enterBossSection(kBoss, kSection1);
    Counters(10, 2, 1);
    recordTrainingSection();
    enterBossSection(kBoss, kSection2);
    Counters(4, 0, 0);
    recordTrainingSection();
    enterBossSection(kBoss, kSection1);
    Counters(6, 1, 3);
    recordTrainingSection();
    ASSERT_EQ(stats().rows.size(), 2u);
    EXPECT_EQ(stats().rows[0].section, kSection1) << "in order of first recording";
    EXPECT_EQ(stats().rows[0].turns, 6);
    EXPECT_EQ(stats().rows[0].hitTurns, 1);
    EXPECT_EQ(stats().rows[0].missedBeats, 3);
    EXPECT_EQ(stats().rows[1].section, kSection2);
    EXPECT_EQ(stats().rows[1].turns, 4);
    // Recording a section also closes it.
    EXPECT_FALSE(stats().sectionOpen);
}

// Section 1 (10 turns, 2 hits, 1 miss) is recorded, then the clear records section 2 (8, 2, 0) and
// closes, for totals of 18/4/1. Both rows have 2 hit turns, and the tie goes to the later row. The
// streak of 4 drops to 0 because the attempt had hits.
TEST_F(TrainingSectionsTest, AClearedAttemptSumsItsRowsAndNamesTheWorstSection) {
    game().training = 1;
    stats().flawlessStreak = 4;
    enterBossSection(kBoss, kSection1);
    Counters(10, 2, 1);
    recordTrainingSection();
    enterBossSection(kBoss, kSection2);
    Counters(8, 2, 0);
    finishTrainingSectionCleared();
    EXPECT_TRUE(stats().lastSucceeded);
    EXPECT_EQ(stats().totalTurns, 18);
    EXPECT_EQ(stats().totalHitTurns, 4);
    EXPECT_EQ(stats().totalMissedBeats, 1);
    EXPECT_EQ(stats().worstBoss, kBoss);
    EXPECT_EQ(stats().worstSection, kSection2) << "the later row wins a tie";
    EXPECT_EQ(stats().worstHitTurns, 2);
    EXPECT_EQ(stats().lastBoss, kBoss);
    EXPECT_EQ(stats().lastSection, kSection2);
    EXPECT_EQ(stats().flawlessStreak, 0);
    EXPECT_TRUE(stats().rows.empty());
    EXPECT_FALSE(stats().sectionOpen);
}

// closeAttempt adds one to the streak only on a success with no hit turns and no missed beats
// across the rows, and an empty row list counts as clean. Every other outcome sets the streak to
// 0.
TEST_F(TrainingSectionsTest, TheFlawlessStreakCountsCleanSuccessesOnly) {
    const struct {
        const char* name;
        bool hasRow;
        int hits, misses;
        bool success;
        int streak;  // from 2
    } cases[] = {
        {"clean success", true, 0, 0, true, 3},
        {"success without rows", false, 0, 0, true, 3},
        {"success with one counted missed beat", true, 0, 1, true, 0},
        {"success with a hit turn", true, 1, 0, true, 0},
        {"clean failure", true, 0, 0, false, 0},
        {"failure without rows", false, 0, 0, false, 0},
    };
    for (const auto& c : cases) {
        SetUp();
        stats().flawlessStreak = 2;
        stats().currentBoss = kBoss;
        stats().currentSection = kSection1;
        Counters(12, c.hits, c.misses);
        // recordSection on TrainingStats turns the current pair and the game counters into a row.
        if (c.hasRow) stats().recordSection();
        stats().closeAttempt(c.success);
        EXPECT_EQ(stats().flawlessStreak, c.streak) << c.name;
        EXPECT_EQ(stats().lastSucceeded, c.success) << c.name;
        EXPECT_EQ(stats().currentSection, kSection1) << c.name << ": closing leaves the current pair";
    }
}

// Old worst fields are cleared when no row has a hit turn, while missed beats still sum, 2 + 0.
TEST_F(TrainingSectionsTest, NoHitTurnLeavesNoWorstRow) {
    stats().worstBoss = kBoss;
    stats().worstSection = kSection1;
    stats().worstHitTurns = 9;
    // Each row lists boss, section, turns, hit turns and missed beats, in that order.
    stats().rows = {{kBoss, kSection1, 10, 0, 2}, {kBoss, kSection2, 5, 0, 0}};
    stats().closeAttempt(true);
    EXPECT_EQ(stats().worstBoss, 0u);
    EXPECT_EQ(stats().worstSection, 0u);
    EXPECT_EQ(stats().worstHitTurns, 0);
    EXPECT_EQ(stats().totalMissedBeats, 2);
}

// Mid-rush totals are 20 + 10 = 30 turns, 3 + 1 = 4 hits and 1 + 4 = 5 misses, and the worst row
// is the one with 3 hits. The rows, streak, last boss and current pair are kept, so the attempt
// continues.
TEST_F(TrainingSectionsTest, BossRushProgressTotalsTheRowsAndKeepsTheAttemptOpen) {
    game().training = 1;
    game().trainingStage = 99;
    stats().flawlessStreak = 2;
    stats().lastBoss = kOtherBoss;
    stats().rows = {{kOtherBoss, kSection2, 20, 3, 1}, {kBoss, kSection1, 10, 1, 4}};
    stats().currentBoss = kBoss;
    stats().currentSection = kSection1;
    showBossRushProgress();
    EXPECT_TRUE(stats().lastSucceeded);
    EXPECT_EQ(stats().totalTurns, 30);
    EXPECT_EQ(stats().totalHitTurns, 4);
    EXPECT_EQ(stats().totalMissedBeats, 5);
    EXPECT_EQ(stats().worstSection, kSection2);
    EXPECT_EQ(stats().rows.size(), 2u);
    EXPECT_EQ(stats().flawlessStreak, 2);
    EXPECT_EQ(stats().lastBoss, kOtherBoss);
    EXPECT_EQ(stats().currentSection, kSection1);

    // The last boss down: closed without another row.
    Counters(50, 5, 5);
    finishBossRushCleared();
    EXPECT_EQ(stats().totalTurns, 30);
    EXPECT_EQ(stats().lastSection, kSection1);
    EXPECT_EQ(stats().currentSection, 0u);
    ExpectCountersCleared("rush cleared");
}

// reset returns every field, including the open flag and the current pair, to empty or zero.
TEST_F(TrainingSectionsTest, ResetEmptiesEverything) {
    stats().rows = {{kBoss, kSection1, 10, 1, 4}};
    stats().lastSucceeded = true;
    stats().totalTurns = stats().totalHitTurns = stats().totalMissedBeats = 3;
    stats().flawlessStreak = 5;
    stats().lastBoss = stats().lastSection = stats().worstBoss = stats().worstSection = kBoss;
    stats().worstHitTurns = 2;
    stats().sectionOpen = true;
    stats().currentBoss = stats().currentSection = kBoss;
    stats().reset();
    EXPECT_TRUE(stats().rows.empty());
    EXPECT_FALSE(stats().lastSucceeded);
    EXPECT_EQ(stats().totalTurns + stats().totalHitTurns + stats().totalMissedBeats, 0);
    EXPECT_EQ(stats().flawlessStreak, 0);
    // The OR of the codes is 0 only when every code is 0.
    EXPECT_EQ(stats().lastBoss | stats().lastSection | stats().worstBoss | stats().worstSection, 0u);
    EXPECT_EQ(stats().worstHitTurns, 0);
    EXPECT_FALSE(stats().sectionOpen);
    EXPECT_EQ(stats().currentBoss | stats().currentSection, 0u);
}

// Slots 1 to 4 land at their own offsets around the origin, each with its own pickup key; slots 5
// and 0 land at 0,0 with no pickup key. The previous position is five times the landing offset, so
// slot 1 starts from (-10, -10) and slides in to (-2, -2).
TEST_F(TrainingSectionsTest, BossRushItemsSlideInToTheirSlots) {
    constexpr StringCode kItem = StrCode("glove");
    const struct {
        int slot;
        int x, y;
        const char* pickup;
    } cases[] = {
        {1, -2, -2, "pu_uniqueitem_1"}, {2, 2, -1, "pu_uniqueitem_2"}, {3, -2, 1, "pu_uniqueitem_3"},
        {4, 2, 2, "pu_uniqueitem_4"},   {5, 0, 0, nullptr},           {0, 0, 0, nullptr},
    };
    for (const auto& c : cases) {
        Entity* item = dropBossRushItem(c.slot, kItem);
        ASSERT_TRUE(item->isLive()) << c.slot;
        EXPECT_EQ(item->x, c.x) << c.slot;
        EXPECT_EQ(item->y, c.y) << c.slot;
        EXPECT_EQ(item->prevX, 5 * c.x) << c.slot;
        EXPECT_EQ(item->prevY, 5 * c.y) << c.slot;
        EXPECT_EQ(item->pickupKey, c.pickup ? StrCode(c.pickup) : 0u) << c.slot;
        EXPECT_EQ(item->movementKey, 0x9fe7fb6eedfaa061ull) << c.slot;
        EXPECT_EQ(item->kind, 0x72680205f3da5158ull) << c.slot;
        EXPECT_EQ(item->spriteId, kItem) << c.slot;
        EXPECT_EQ(item->animationKey, StrCode("ap_generic_item")) << c.slot;
        // The held item's code is the item code with mpItem_ prepended, checked against the plain
        // string below.
        EXPECT_EQ(item->heldItem.code, PrependStrCode("mpItem_", kItem)) << c.slot;
    }
    EXPECT_EQ(PrependStrCode("mpItem_", kItem), StrCode("mpItem_glove"));
    // Every drop here uses the same item, so whichever tagged item the lookup finds has its
    // sprite.
    EXPECT_EQ(findItemByMovement(kBossRushItemTag)->spriteId, kItem);
}

TEST_F(TrainingSectionsTest, ABossRushItemTakesTheItemsLimits) {
    // The mallet has a cooldown and limited uses; the slot keeps them.
    HeldItem expected{};
    // A fresh HeldItem set to the same code supplies the limits to compare with.
    expected.set(StrCode("mallet"));
    Entity* item = dropBossRushItem(1, StrCode("mallet"));
    EXPECT_EQ(item->heldItem.cooldownLength, expected.cooldownLength);
    EXPECT_EQ(item->heldItem.usesLeft, expected.usesLeft);
    EXPECT_EQ(item->heldItem.maxUses, expected.maxUses);
}

}  // namespace
