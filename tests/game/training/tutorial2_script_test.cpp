// The second tutorial's script, turn by turn on a fresh world with a
// flower-character player: the branch on the charge type and the order of
// the charge-attack blocks, the flower held back, the toggle spawner, the
// exercises' goals, the closing and the fade.
#include "game/hud/hud_state.h"
#include "game/training/tutorial2.h"

#include <vector>

#include <gtest/gtest.h>

#include "game/training/training_patterns.h"
#include "game/training/tutorial1.h"
#include "game/training/tutorial_talk.h"
#include "game/world/entities/entity_pools.h"
#include "tests/game/training/tutorial_script_fixture.h"

namespace {

// Drives the second tutorial's spawner one turn at a time. State, Word, Enter, Talk and FinishTalk
// from TutorialScriptFixture read and set the spawner's words and its talk entity between turns.
class Tutorial2ScriptTest : public TutorialScriptFixture {
protected:
    void SetUp() override {
        // Calls WorldFixture::SetUp, then builds the player and starts the spawner; the table
        // tests call SetUp again per row for a fresh spawner.
        WorldFixture::SetUp();
        game().currentTurn = 9;
        Entity& p = Player();
        p.characterKind = 1;
        // hp, prevHp, maxHp and prevMaxHp are equal, so exercise three sees a rise only when a
        // test raises maxHp.
        p.hp = p.prevHp = p.maxHp = p.prevMaxHp = 10000;
        // Charge type 3 is the default start; the branch and whole-run tests set their own type
        // before any turn.
        p.chargeType = 3;
        p.attackLevel = 1;
        StartSpawner(StrCode("mp_spawner_TUTORIAL2"), StrCode("ap_spawner_TUTORIAL2"));
    }
    void Turn() { mp_spawner_TUTORIAL2(spawner); }
};

// The talk appears after the fourth turn with state 1, sectionState 99 and turnLimit 9. The
// companion enters only once the talk signals, at column 11 coming from column 16. The state moves
// to 2 after the talk finishes.
TEST_F(Tutorial2ScriptTest, TheOpeningTalksOnTheFourthTurnAndTheCompanionEntersOnItsSignal) {
    for (int i = 0; i < 4; ++i)
        Turn();
    ASSERT_NE(Talk(), nullptr);
    EXPECT_EQ(Talk()->spriteId, StrCode("tutorial2_s00"));
    EXPECT_EQ(State(), 1);
    EXPECT_EQ(game().sectionState, 99);
    EXPECT_EQ(game().turnLimit, 9);
    Talk()->moveWork[kTutorialTalkSignals] = 1;
    Turn();
    auto companions = Enemies(kTutorial2Companion);
    ASSERT_EQ(companions.size(), 1u);
    EXPECT_EQ(companions[0]->flags, uint64_t{0x101});
    EXPECT_EQ((TutorialCell{companions[0]->x, companions[0]->prevX}), (TutorialCell{11, 16}));
    EXPECT_EQ(companions[0]->kind, kTutorial2CompanionKind);
    EXPECT_EQ(companions[0]->animationKey, StrCode("ap_holchan_tutorial"));
    FinishTalk();
    Turn();
    EXPECT_EQ(State(), 2);
    EXPECT_EQ(Talk(), nullptr);
}

// STATE 19 picks the run by the charge type; each run plays its three blocks
// in its own order, each block's talk once, and ends in STATE 80.
TEST_F(Tutorial2ScriptTest, TheBranchOrdersTheThreeChargeBlocksByTheChargeType) {
    // Types 0 and 1 take the run at state 20, type 2 the run at 40 and type 3 the run at 60. talks
    // lists each block's closing talk in the order the run plays them.
    const struct {
        int32_t type;
        int run;
        std::vector<StringCode> talks;
    } rows[] = {
        {0,
         20,
         {StrCode("tutorial2_wide_done"), StrCode("tutorial2_spear_done"), StrCode("tutorial2_multi_done")}},
        {1,
         20,
         {StrCode("tutorial2_wide_done"), StrCode("tutorial2_spear_done"), StrCode("tutorial2_multi_done")}},
        {2,
         40,
         {StrCode("tutorial2_spear_done"), StrCode("tutorial2_wide_done"), StrCode("tutorial2_multi_done")}},
        {3,
         60,
         {StrCode("tutorial2_multi_done"), StrCode("tutorial2_wide_done"), StrCode("tutorial2_spear_done")}},
    };
    // Indexed by exercise number minus 4, so exercise 5 asks for type 1, exercise 6 for type 2 and
    // exercise 7 for type 3.
    const int32_t blockTypes[] = {0, 1, 2, 3};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.type);
        SetUp();
        Player().chargeType = r.type;
        Enter(19);
        Turn();
        EXPECT_EQ(State(), r.run);
        std::vector<StringCode> talks;
        // The 200-turn bound stops a run that never reaches state 80 instead of looping forever.
        for (int turn = 0; turn < 200 && State() != 80; ++turn) {
            const int state = State();
            // Step b: the player takes the block's type; b + 1: the goal is met.
            // (Exercises 4 to 7 are the blocks; before the first the number is not set yet.)
            const int offset = (state - r.run) % 5;
            const int block = Word(kTutorialWordExerciseNumber) - 4;
            if (offset == 0 && block >= 0 && block < 4) Player().chargeType = blockTypes[block];
            if (offset == 1) Word(kTutorialWordCounter) = 6;
            Turn();
            if (Entity* talk = Talk()) {
                // A talk can stay for more than one turn, so a sprite id is recorded only when it
                // differs from the last one kept.
                if (talks.empty() || talks.back() != talk->spriteId) talks.push_back(talk->spriteId);
                FinishTalk();
            }
        }
        EXPECT_EQ(State(), 80);
        EXPECT_EQ(talks, r.talks);
    }
}

// Two turns in each of these states leave the state unchanged and start no talk.
TEST_F(Tutorial2ScriptTest, TheStatesBetweenTheRunsDoNothing) {
    for (int state : {36, 39, 56, 59, 76, 79, 93}) {
        Enter(state);
        Turn();
        Turn();
        EXPECT_EQ(State(), state);
        EXPECT_EQ(Talk(), nullptr);
    }
}

// In states 3, 5 and 6 a charge counter of 14 reads 9 after the turn, while in state 7 it stays at
// 14.
TEST_F(Tutorial2ScriptTest, TheFlowerIsHeldBackBeforeExerciseThree) {
    for (int state : {3, 5, 6, 7}) {
        Enter(state);
        Player().chargeCounter = 14;
        Turn();
        EXPECT_EQ(Player().chargeCounter, state == 7 ? 14 : 9) << state;
    }
}

// In exercise one the first two turns only raise the power hint. The third turn brings two power
// spawners at (8, -1) and (8, 1) with prevX 16 and 66 hp, and a cleared spawner is back by the
// next turn.
TEST_F(Tutorial2ScriptTest, ExerciseOneKeepsTwoPowerSpawnersFromItsThirdTurnUntilFive) {
    Enter(3);
    Turn();
    Turn();
    EXPECT_TRUE(Enemies(kPowerSpawner1a).empty());
    EXPECT_EQ(spawner->animWork[kTutorialAnimPowerHint], 1);
    Turn();
    auto spawners = Enemies(kPowerSpawner1a);
    EXPECT_EQ(TutorialCellsOf(spawners), (std::vector<TutorialCell>{{8, -1}, {8, 1}}));
    EXPECT_EQ(spawners[0]->prevX, 16);
    EXPECT_EQ(spawners[0]->hp, 66);
    spawners[0]->flags = 0;
    Turn();
    EXPECT_EQ(Enemies(kPowerSpawner1a).size(), 2u);
    // A counter of 5 ends the exercise: state 4, hint off and each spawner told to leave. State 4
    // then holds for two more turns before 5.
    Word(kTutorialWordCounter) = 5;
    Turn();
    EXPECT_EQ(State(), 4);
    EXPECT_EQ(spawner->animWork[kTutorialAnimPowerHint], 0);
    for (const Entity* e : Enemies(kPowerSpawner1a))
        EXPECT_EQ(e->moveWork[kTargetWordLeave], 1);
    Turn();
    Turn();
    EXPECT_EQ(State(), 4);
    Turn();
    EXPECT_EQ(State(), 5);
}

// Raising maxHp from 10000 to 12000 moves state 11 to 12 on that same turn, sets the counter to 1
// and tells both 1b spawners to leave.
TEST_F(Tutorial2ScriptTest, ExerciseThreeEndsOnTheTurnTheMaxHpRose) {
    Enter(11);
    for (int i = 0; i < 3; ++i)
        Turn();
    EXPECT_EQ(Enemies(kPowerSpawner1b).size(), 2u);
    Player().maxHp = 12000;
    Turn();
    EXPECT_EQ(State(), 12);
    EXPECT_EQ(Word(kTutorialWordCounter), 1);
    for (const Entity* e : Enemies(kPowerSpawner1b))
        EXPECT_EQ(e->moveWork[kTargetWordLeave], 1);
}

// From type 3, the types 1, 1 and 2 make two changes (1 to 1 is not one), so the counter reads 2.
// The third change, 2 to 3, ends the exercise at state 16.
TEST_F(Tutorial2ScriptTest, ExerciseFourCountsThreeChangesOfTheChargeType) {
    Enter(15);
    Turn();
    for (int32_t type : {1, 1, 2}) {
        Player().chargeType = type;
        Turn();
    }
    EXPECT_EQ(Word(kTutorialWordCounter), 2);
    EXPECT_EQ(Enemies(kPowerSpawner2a).size(), 3u);
    Player().chargeType = 3;
    Turn();
    EXPECT_EQ(State(), 16);
}

// ensureChargeType returns true only once the player's type equals the wanted one. Until then it
// keeps at most one toggle, at (4, 0) from column 16 with the wanted type in moveWork[0], and
// spawns none while a generic item is live.
TEST_F(Tutorial2ScriptTest, ATogglerComesOnlyToAClearFieldAndLeavesOnceTheTypeMatches) {
    Player().chargeType = 3;
    EXPECT_FALSE(ensureChargeType(spawner, 1));
    auto toggles = Enemies(kAttackToggleSpawner);
    ASSERT_EQ(toggles.size(), 1u);
    EXPECT_EQ((TutorialCell{toggles[0]->x, toggles[0]->y}), (TutorialCell{4, 0}));
    EXPECT_EQ(toggles[0]->prevX, 16);
    EXPECT_EQ(toggles[0]->moveWork[0], 1);
    EXPECT_FALSE(ensureChargeType(spawner, 1));
    EXPECT_EQ(Enemies(kAttackToggleSpawner).size(), 1u);
    toggles[0]->flags = 0;
    Entity* pickup = createItem();
    pickup->flags = kEntityLive;
    pickup->animationKey = StrCode("ap_generic_item");
    EXPECT_FALSE(ensureChargeType(spawner, 2));
    EXPECT_TRUE(Enemies(kAttackToggleSpawner).empty());
    // With the field clear again this call places a new toggle, which the last line finds told to
    // leave once the type matches.
    pickup->flags = 0;
    EXPECT_FALSE(ensureChargeType(spawner, 2));
    Player().chargeType = 2;
    EXPECT_TRUE(ensureChargeType(spawner, 2));
    EXPECT_EQ(Enemies(kAttackToggleSpawner)[0]->moveWork[kTargetWordLeave], 1);
}

// Type 1 enters the wide block, and state 20 goes to 21. Three turns later the wide kill tracker
// is the post-turn hook, with three targets in each wide group. A change to type 2 returns the
// state to 20 with turn count 0, no hook and the wide targets told to leave.
TEST_F(Tutorial2ScriptTest, ChangingTheTypeInABlockSendsItBackToItsFirstState) {
    Player().chargeType = 1;
    Enter(20);
    Turn();
    EXPECT_EQ(State(), 21);
    for (int i = 0; i < 3; ++i)
        Turn();
    EXPECT_EQ(spawner->postTurnKey, kKillTrackWide);
    EXPECT_EQ(Enemies(kWideTarget1).size(), 3u);
    EXPECT_EQ(Enemies(kWideTarget2).size(), 3u);
    Player().chargeType = 2;
    Turn();
    EXPECT_EQ(State(), 20);
    EXPECT_EQ(spawner->moveWork[kTutorialWordTurnCount], 0);
    EXPECT_EQ(spawner->postTurnKey, 0u);
    for (const Entity* e : Enemies(kWideTarget1))
        EXPECT_EQ(e->moveWork[kTargetWordLeave], 1);
}

// The first wave puts the fronts on a slope, (4, -1), (6, 0), (8, 1), with each back one column
// further. Once all enemies are gone, the next wave mirrors it to (8, -1), (6, 0), (4, 1).
TEST_F(Tutorial2ScriptTest, TheSpearWavesAlternateTheirFronts) {
    Player().chargeType = 2;
    Enter(41);
    for (int i = 0; i < 3; ++i)
        Turn();
    EXPECT_EQ(TutorialCellsOf(Enemies(kSpearTarget1)), (std::vector<TutorialCell>{{4, -1}, {6, 0}, {8, 1}}));
    EXPECT_EQ(TutorialCellsOf(Enemies(kSpearTarget2)), (std::vector<TutorialCell>{{5, -1}, {7, 0}, {9, 1}}));
    for (Entity& e : live().enemies)
        e.flags = 0;
    Turn();
    EXPECT_EQ(TutorialCellsOf(Enemies(kSpearTarget1)), (std::vector<TutorialCell>{{8, -1}, {6, 0}, {4, 1}}));
}

// Ten power spawners come by the third turn. A counter of 74 with Player().moveWork[10] set, or 75
// without it, leaves state 84; only 75 with it set moves to 85.
TEST_F(Tutorial2ScriptTest, ExerciseNineNeedsSeventyFiveAndTheFlowerUsedInOneTurn) {
    Enter(84);
    for (int i = 0; i < 3; ++i)
        Turn();
    EXPECT_EQ(Enemies(kPowerSpawner3).size(), 10u);
    Word(kTutorialWordCounter) = 74;
    Player().moveWork[10] = 1;
    Turn();
    EXPECT_EQ(State(), 84);
    Word(kTutorialWordCounter) = 75;
    Player().moveWork[10] = 0;
    Turn();
    EXPECT_EQ(State(), 84);
    Player().moveWork[10] = 1;
    Turn();
    EXPECT_EQ(State(), 85);
}

// The miniboss comes on the third turn at (8, 0). While it stands the state stays 88; once it is
// dying and killed, the next turn moves to 89 with the counter at 1.
TEST_F(Tutorial2ScriptTest, ExerciseTenEndsWhenTheMinibossFalls) {
    Enter(88);
    Turn();
    Turn();
    EXPECT_TRUE(Enemies(kMiniboss).empty());
    Turn();
    auto boss = Enemies(kMiniboss);
    ASSERT_EQ(boss.size(), 1u);
    EXPECT_EQ((TutorialCell{boss[0]->x, boss[0]->y}), (TutorialCell{8, 0}));
    Turn();
    EXPECT_EQ(State(), 88);
    boss[0]->flags |= kEntityDying | kEntityKilled;
    Turn();
    EXPECT_EQ(State(), 89);
    EXPECT_EQ(Word(kTutorialWordCounter), 1);
}

// The closing unlocks the achievement on its second turn. The companion whose handle sits in
// kTutorialWordCompanion is sent off only after the talk signals. Once the talk finishes, the
// state reaches 92 with sectionState 0. The next turn starts a 45-frame level display, and the
// game returns to the title when that display reaches 45.
TEST_F(Tutorial2ScriptTest, TheClosingUnlocksTheAchievementAndSendsTheCompanionOff) {
    Enter(90);
    Turn();
    Entity* talk = Talk();
    ASSERT_NE(talk, nullptr);
    EXPECT_EQ(talk->spriteId, StrCode("tutorial2_s90"));
    Entity* companion = getEnemyPtr(createTutorial2Companion(spawner));
    Word(kTutorialWordCompanion) = static_cast<int32_t>(companion->handle);
    Turn();
    EXPECT_EQ(Unlocks(), (std::vector<StringCode>{StrCode("tutorial-complete")}));
    EXPECT_EQ(companion->moveWork[kCompanionWordLeave], 0);
    talk->moveWork[kTutorialTalkSignals] = 1;
    Turn();
    EXPECT_EQ(companion->moveWork[kCompanionWordLeave], 1);
    FinishTalk();
    Turn();
    EXPECT_EQ(State(), 92);
    EXPECT_EQ(game().sectionState, 0);
    Turn();
    EXPECT_EQ(hudState().displayLevelFrames, 45);
    hudState().displayLevelFrame = 45;
    Turn();
    EXPECT_EQ(game().backToTitle, 1);
}

// The whole tutorial in process, for each starting charge type: each turn
// the test plays what the exercise asks, until the script sends the game
// back to the title with the achievement unlocked.
TEST_F(Tutorial2ScriptTest, TheWholeTutorialRunsFromTheOpeningBackToTheTitle) {
    // Each start type runs with a 600-turn bound. A talk is signalled and finished on the turn it
    // is seen, and each exercise state gets the input that meets its goal.
    for (int32_t startType : {1, 2, 3}) {
        SCOPED_TRACE(startType);
        SetUp();
        Player().chargeType = startType;
        int blocks = 0;
        for (int turn = 0; turn < 600 && game().backToTitle == 0; ++turn) {
            const int state = State();
            if (Entity* talk = Talk()) {
                talk->moveWork[kTutorialTalkSignals] = 1;
                talk->moveWork[kTutorialTalkFinished] = 1;
            }
            int32_t& counter = Word(kTutorialWordCounter);
            const int number = Word(kTutorialWordExerciseNumber);
            // Cleared every turn so the flower word is set only in state 84.
            Player().moveWork[10] = 0;
            if (state == 3) counter = 5;
            if (state == 7) Player().attackLevel = 9;
            if (state == 11) Player().maxHp += 1000;
            // Cycles 1 to 2 to 3 to 1, so each turn in state 15 changes the charge type.
            if (state == 15) Player().chargeType = Player().chargeType % 3 + 1;
            // Inside the runs the type follows the exercise number. Each turn spent on a block's
            // first state (20 plus a multiple of 5) adds to blocks.
            if (state >= 20 && state < 80 && number >= 5 && number <= 7) {
                Player().chargeType = number - 4;
                if ((state - 20) % 5 == 0) ++blocks;
                counter = 6;
            }
            if (state == 80) ++Player().wideLevel;
            if (state == 84) {
                counter = 75;
                Player().moveWork[10] = 1;
            }
            if (state == 88) {
                // Only the dying flag is set here, unlike the miniboss test, which also sets
                // killed.
                if (Entity* boss = findEnemyByMovement(kMiniboss)) boss->flags |= kEntityDying;
            }
            // Setting the frame to the display's length ends the fade on this turn.
            if (state == 92) hudState().displayLevelFrame = hudState().displayLevelFrames;
            Turn();
        }
        EXPECT_EQ(game().backToTitle, 1) << "stopped in STATE " << State();
        EXPECT_GE(blocks, 3);
        EXPECT_EQ(Unlocks(), (std::vector<StringCode>{StrCode("tutorial-complete")}));
    }
}

// While simulating, the closing states run through the talk without unlocking anything.
// sectionState stays at 3, no level display starts and backToTitle is never set.
TEST_F(Tutorial2ScriptTest, WhileSimulatingTheClosingUnlocksNothing) {
    game().simulating = 1;
    Entity* sim = createSpawner(StrCode("mp_spawner_TUTORIAL2"), StrCode("ap_spawner_TUTORIAL2"));
    // A separate spawner is marked initialised and placed directly in state 90, rather than
    // entered through the fixture's spawner.
    sim->moveWork[kTutorialWordInitialised] = 1;
    sim->moveWork[kTutorialWordState] = 90;
    game().sectionState = 3;
    mp_spawner_TUTORIAL2(sim);
    mp_spawner_TUTORIAL2(sim);
    tutorialTalkSpawner(sim)->moveWork[kTutorialTalkFinished] = 1;
    for (int i = 0; i < 3; ++i)
        mp_spawner_TUTORIAL2(sim);
    EXPECT_TRUE(Unlocks().empty());
    EXPECT_EQ(game().sectionState, 3);
    EXPECT_EQ(hudState().displayLevelFrames, 0);
    EXPECT_EQ(game().backToTitle, 0);
}

}  // namespace
