// The first tutorial's script, run turn by turn on a fresh world: the
// opening, the talk steps, the exercises' waves and ends, the closing gifts
// and the fade back to the title, and what it leaves alone while the graze
// simulation runs.
#include "game/hud/hud_state.h"
#include "game/training/tutorial1.h"

#include <vector>

#include <gtest/gtest.h>

#include "game/training/training_patterns.h"
#include "game/training/tutorial_talk.h"
#include "game/world/entities/entity_pools.h"
#include "tests/game/training/tutorial_script_fixture.h"

namespace {

// Full hp for the player; the exercise seven tests drop it by 1000 so the script sees a hit.
constexpr int32_t kPlayerMaxHp = 10000;

class Tutorial1ScriptTest : public TutorialScriptFixture {
protected:
    // The chain of 5 set here is what the opening clears and what the simulation test expects
    // untouched. The turn limit later reads 7, the same value as the current turn set here.
    void SetUp() override {
        WorldFixture::SetUp();
        game().fieldExtentUp = 2;
        game().fieldExtentDown = 2;
        game().currentTurn = 7;
        game().chain = 5;
        Entity& p = Player();
        p.hp = p.prevHp = p.maxHp = kPlayerMaxHp;
        StartSpawner(StrCode("mp_spawner_TUTORIAL1"), StrCode("ap_spawner_TUTORIAL1"));
    }
    // One turn is one call of the spawner's movement script.
    void Turn() { mp_spawner_TUTORIAL1(spawner); }
    // Opens a talk from talk STATE `state`: the script then waits in state + 1.
    Entity* OpenTalk(int state) {
        // Jumps straight to the given state and opens a talk there by hand, without waiting for
        // the script to open its own.
        Enter(state);
        startTutorialTalk(spawner, StrCode("any-scene"));
        return Talk();
    }
};

// Until the display has started, the opening stays in state 0 and its turn count stays 0. Even so,
// it has already set the section state to 99, set the turn limit to 7 and cleared the chain.
TEST_F(Tutorial1ScriptTest, TheOpeningWaitsForTheDisplayAndTalksOnTheFourthTurn) {
    spawner->animWork[kTutorialAnimDisplayStarted] = 0;
    for (int i = 0; i < 3; ++i)
        Turn();
    EXPECT_EQ(State(), 0);
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(game().sectionState, 99);
    EXPECT_EQ(game().turnLimit, 7);
    EXPECT_EQ(game().chain, 0);
    spawner->animWork[kTutorialAnimDisplayStarted] = 1;
    for (int i = 0; i < 3; ++i)
        Turn();
    // Three turns after the display starts there is still no talk; the fourth opens scene s00 and
    // shows the debug message with the state and the turn count.
    EXPECT_EQ(Talk(), nullptr);
    Turn();
    ASSERT_NE(Talk(), nullptr);
    EXPECT_EQ(Talk()->spriteId, StrCode("tutorial1_s00"));
    EXPECT_EQ(Talk()->movementKey, StrCode("mp_talk_spawner"));
    EXPECT_EQ(State(), 1);
    EXPECT_EQ(Count(), 0);
    int colour = 0, lifetime = 0;
    EXPECT_TRUE(OnScreenMessage("STATE 00 -- TURN-COUNT 04", colour, lifetime));
    EXPECT_EQ(colour, 0x6600ff);
    EXPECT_EQ(lifetime, 40);
}

// The companion is absent until the talk's first signal. Two turns after the signal exactly one
// companion exists, entering from column 16 toward column 11, with its handle kept in the
// companion word. It stays after the talk finishes.
TEST_F(Tutorial1ScriptTest, TheCompanionEntersOnTheOpeningSignalOnce) {
    Entity* talk = OpenTalk(0);
    Turn();
    EXPECT_TRUE(Enemies(kTutorialCompanionMovement).empty());
    talk->moveWork[kTutorialTalkSignals] = 1;
    Turn();
    // A second turn with the signal still set must not spawn a second companion.
    Turn();
    auto companions = Enemies(kTutorialCompanionMovement);
    ASSERT_EQ(companions.size(), 1u);
    const Entity* c = companions[0];
    EXPECT_EQ(static_cast<EntityHandle>(Word(kTutorialWordCompanion)), c->handle);
    EXPECT_EQ(c->flags, uint64_t{0x101});
    EXPECT_EQ((TutorialCell{c->x, c->y}), (TutorialCell{11, 0}));
    EXPECT_EQ((TutorialCell{c->prevX, c->prevY}), (TutorialCell{16, 0}));
    EXPECT_EQ(c->hp, 99999999);
    EXPECT_EQ(c->maxHp, 99999999);
    EXPECT_EQ(c->phaseCount, 2);
    EXPECT_EQ(c->difficulty, 1);
    EXPECT_EQ(c->kind, kTutorialCompanionGroup);
    EXPECT_EQ(c->animationKey, StrCode("ap_bixiechan"));
    EXPECT_EQ(State(), 1);
    // The state moves on only when the talk reports finished, not on the signal.
    talk->moveWork[kTutorialTalkFinished] = 1;
    Turn();
    EXPECT_EQ(State(), 2);
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(Talk(), nullptr);
    EXPECT_EQ(Enemies(kTutorialCompanionMovement).size(), 1u);
}

// Each talk STATE opens its scene and silences the beat penalties until
// the scene has finished.
TEST_F(Tutorial1ScriptTest, EveryExerciseOpensWithItsTalkAndGoesOnWhenItFinishes) {
    // Talk states come every three states from 2 to 35, and each is followed by its wait state and
    // then the exercise itself.
    const struct {
        int state;
        const char* scene;
    } talks[] = {
        {2, "tutorial1_s02"},  {5, "tutorial1_s05"},  {8, "tutorial1_s08"},  {11, "tutorial1_s11"},
        {14, "tutorial1_s14"}, {17, "tutorial1_s17"}, {20, "tutorial1_s20"}, {23, "tutorial1_s23"},
        {26, "tutorial1_s26"}, {29, "tutorial1_s29"}, {32, "tutorial1_s32"}, {35, "tutorial1_s35"},
    };
    for (const auto& t : talks) {
        SCOPED_TRACE(t.scene);
        Enter(t.state);
        // These values are set beforehand so the test can see the talk override them (99 and 7)
        // and then restore them when it finishes.
        game().sectionState = 0;
        game().turnLimit = 2147483647;
        Turn();
        ASSERT_NE(Talk(), nullptr);
        EXPECT_EQ(Talk()->spriteId, StrCode(t.scene));
        EXPECT_EQ(State(), t.state + 1);
        EXPECT_EQ(game().sectionState, 99);
        EXPECT_EQ(game().turnLimit, 7);
        if (t.state == 35) continue;  // the closing has its own wait
        // Leftover counter and word-5 values must be zeroed when the talk finishes.
        Word(kTutorialWordCounter) = 3;
        Word(kTutorial1Word5) = 2;
        // An unfinished talk holds the wait state.
        Turn();
        EXPECT_EQ(State(), t.state + 1);
        Talk()->moveWork[kTutorialTalkFinished] = 1;
        Turn();
        EXPECT_EQ(State(), t.state + 2);
        EXPECT_EQ(Count(), 0);
        EXPECT_EQ(Talk(), nullptr);
        EXPECT_EQ(game().sectionState, 0);
        EXPECT_EQ(game().turnLimit, 2147483647);
        EXPECT_EQ(Word(kTutorialWordCounter), 0);
        EXPECT_EQ(Word(kTutorial1Word5), 0);
    }
}

// With meat in hand, state 32 opens the meat variant of its scene instead of the plain one.
TEST_F(Tutorial1ScriptTest, TheLastExerciseTalksAboutTheMeatWhenThePlayerHoldsIt) {
    Player().heldItem.code = StrCode("meat");
    Enter(32);
    Turn();
    ASSERT_NE(Talk(), nullptr);
    EXPECT_EQ(Talk()->spriteId, StrCode("tutorial1_s32_meat"));
}

// Dropping the talk's flags makes it count as finished, so a single turn moves state 3 on to 4 and
// restores the section state.
TEST_F(Tutorial1ScriptTest, ATalkSpawnerThatHasGoneCountsAsFinished) {
    OpenTalk(2)->flags = 0;
    Turn();
    EXPECT_EQ(State(), 4);
    EXPECT_EQ(game().sectionState, 0);
}

// Before the signal nothing changes. The first signal sets the exercise number to 0, which slides
// the hint panel out, and puts the player back on cell (0, 0).
TEST_F(Tutorial1ScriptTest, TheTalksFirstSignalHidesTheHintAndCentresThePlayer) {
    Entity* talk = OpenTalk(2);
    Word(kTutorialWordExerciseNumber) = 2;
    Player().x = 2;
    Player().y = -1;
    Turn();
    EXPECT_EQ(Word(kTutorialWordExerciseNumber), 2);
    talk->moveWork[kTutorialTalkSignals] = 1;
    Turn();
    EXPECT_EQ(Word(kTutorialWordExerciseNumber), 0);
    EXPECT_EQ((TutorialCell{Player().x, Player().y}), (TutorialCell{0, 0}));
    EXPECT_EQ(State(), 3);
}

// The first wave of four targets all start from (0, 0). Counter 4 marks them done and adds a
// second wave of four at other cells. Both waves are still present a turn later, making 8, and
// counter 8 ends the exercise with every target marked done.
TEST_F(Tutorial1ScriptTest, ExerciseOneBringsItsSecondWaveAtFourTouchesAndEndsAtEight) {
    Enter(4);
    Turn();
    auto first = Particles(kTarget1Movement);
    EXPECT_EQ(TutorialCellsOf(first), (std::vector<TutorialCell>{{-2, 0}, {2, 0}, {0, -2}, {0, 2}}));
    for (const Entity* t : first)
        EXPECT_EQ((TutorialCell{t->prevX, t->prevY}), (TutorialCell{0, 0}));
    EXPECT_EQ(Word(kTutorialWordExerciseNumber), 1);
    Word(kTutorialWordCounter) = 4;
    Turn();
    for (const Entity* t : first)
        EXPECT_EQ(t->moveWork[kTouchWordDone], 1);
    std::vector<TutorialCell> second;
    for (const Entity* t : Particles(kTarget1Movement))
        if (t->moveWork[kTouchWordDone] == 0) second.push_back({t->x, t->y});
    EXPECT_EQ(second, (std::vector<TutorialCell>{{-1, -2}, {2, -1}, {1, 2}, {-2, 1}}));
    Turn();
    EXPECT_EQ(Particles(kTarget1Movement).size(), 8u);
    EXPECT_EQ(State(), 4);
    Word(kTutorialWordCounter) = 8;
    Turn();
    EXPECT_EQ(State(), 5);
    for (const Entity* t : Particles(kTarget1Movement))
        EXPECT_EQ(t->moveWork[kTouchWordDone], 1);
}

// Only turns with a move count: twenty turns that alternate left and no input give 10, and six
// turns with up bring the counter to 16, which ends state 10.
TEST_F(Tutorial1ScriptTest, ExerciseThreeCountsTheTurnsWithAMoveUntilSixteen) {
    Enter(10);
    for (int i = 0; i < 20; ++i) {
        Player().inputBits = i % 2 == 0 ? kInputLeft : 0;
        Turn();
    }
    EXPECT_EQ(State(), 10);
    EXPECT_EQ(Word(kTutorialWordCounter), 10);
    for (int i = 0; i < 6; ++i) {
        Player().inputBits = kInputUp;
        Turn();
    }
    EXPECT_EQ(State(), 11);
}

// The first three fairies enter from column 16 with 8 hp. With all three gone and the counter at
// 3, two turns pass empty and the third brings the second wave: two fairies from column -4 and one
// from column 16. Counter 6 ends the exercise one turn later.
TEST_F(Tutorial1ScriptTest, ExerciseFourSendsTheSecondWaveThreeTurnsAfterTheThirdDefeat) {
    Enter(13);
    Turn();
    auto fairies = Enemies(kTarget3AttackMe);
    ASSERT_EQ(TutorialCellsOf(fairies), (std::vector<TutorialCell>{{6, -2}, {5, 0}, {6, 2}}));
    EXPECT_EQ(fairies[0]->prevX, 16);
    EXPECT_EQ(fairies[0]->hp, 8);
    for (Entity* f : fairies)
        f->flags = 0;
    Word(kTutorialWordCounter) = 3;
    Turn();
    Turn();
    EXPECT_TRUE(Enemies(kTarget3AttackMe).empty());
    Turn();
    auto second = Enemies(kTarget3AttackMe);
    ASSERT_EQ(TutorialCellsOf(second), (std::vector<TutorialCell>{{-3, 1}, {-3, -1}, {8, 0}}));
    EXPECT_EQ(second[0]->prevX, -4);
    EXPECT_EQ(second[2]->prevX, 16);
    Word(kTutorialWordCounter) = 6;
    Turn();
    EXPECT_EQ(State(), 13);
    Turn();
    EXPECT_EQ(State(), 14);
}

// A fairy removed from the first three is replaced on the next turn, and word 8 then reads 4.
// Reaching attack level 9 switches the power hint off, sets the counter to 8 and zeroes the
// fairies' hp within four turns; the state moves on the turn after.
TEST_F(Tutorial1ScriptTest, ExerciseSixKeepsThreePowerFairiesUntilLevelNine) {
    Player().attackLevel = 3;
    Enter(19);
    Turn();
    auto fairies = Enemies(kTarget5TakeMyPower);
    // Replacements 1, 2 and 3 stand at columns 5, 4 and 5.
    EXPECT_EQ(TutorialCellsOf(fairies), (std::vector<TutorialCell>{{5, -1}, {4, 0}, {5, 1}}));
    EXPECT_EQ(spawner->animWork[kTutorialAnimPowerHint], 1);
    fairies[1]->flags = 0;
    Turn();
    auto now = Enemies(kTarget5TakeMyPower);
    EXPECT_EQ(now.size(), 3u);
    EXPECT_EQ(Word(kTutorial1Word8), 4);
    Player().attackLevel = 9;
    for (int i = 0; i < 4; ++i)
        Turn();
    EXPECT_EQ(spawner->animWork[kTutorialAnimPowerHint], 0);
    EXPECT_EQ(Word(kTutorialWordCounter), 8);
    for (const Entity* f : Enemies(kTarget5TakeMyPower))
        EXPECT_EQ(f->hp, 0);
    EXPECT_EQ(State(), 19);
    Turn();
    EXPECT_EQ(State(), 20);
}

// Twelve turns give step 12. A hit then moves the counter back ten steps to 2, sets every fairy's
// hp to -52149, marks the bullet consumed and removes the items.
TEST_F(Tutorial1ScriptTest, ExerciseSevenWindsBackTenStepsOnAHitAndClearsTheField) {
    Enter(22);
    for (int i = 0; i < 12; ++i)
        Turn();
    EXPECT_EQ(Word(kTutorialWordCounter), 12);
    EXPECT_EQ(Enemies(kTarget6DodgeThis).size(), 4u);  // steps 1, 4, 7 and 10
    Entity* bullet = createProjectile();
    bullet->flags = kEntityLive;
    Entity* item = createItem();
    item->flags = kEntityLive;
    Player().hp = kPlayerMaxHp - 1000;
    Turn();
    EXPECT_EQ(Word(kTutorialWordCounter), 2);
    for (const Entity* f : Enemies(kTarget6DodgeThis))
        EXPECT_EQ(f->hp, -52149);
    EXPECT_NE(bullet->flags & kEntityConsumed, 0u);
    EXPECT_TRUE(Items().empty());
    // The four turns after a rewind forgive hits.
    for (int i = 0; i < 4; ++i) {
        Player().hp = kPlayerMaxHp - 1000;
        Turn();
        EXPECT_EQ(Word(kTutorialWordCounter), i < 3 ? 2 : 3);
    }
    // After the forgiven turns the player's hp is back at full.
    EXPECT_EQ(Player().hp, kPlayerMaxHp);
}

// With no hit, step 45 ends state 22 on that same turn and zeroes the fairies' hp.
TEST_F(Tutorial1ScriptTest, ExerciseSevenEndsAtStepFortyFiveWithFullHp) {
    Enter(22);
    for (int i = 0; i < 44; ++i)
        Turn();
    EXPECT_EQ(Word(kTutorialWordCounter), 44);
    EXPECT_EQ(State(), 22);
    Turn();
    EXPECT_EQ(State(), 23);
    EXPECT_EQ(Word(kTutorialWordCounter), 45);
    for (const Entity* f : Enemies(kTarget6DodgeThis))
        EXPECT_EQ(f->hp, 0);
}

// Exercise ten sends one carrier to cell (8, 0) with 32 hp and turns on the item hint. Taking an
// item sets the carrier's hp to -52149 at once, but the state only moves on the turn after.
TEST_F(Tutorial1ScriptTest, ExerciseTenEndsTheTurnAfterAnItemIsTaken) {
    Enter(31);
    Turn();
    auto carriers = Enemies(kTarget9Carrier);
    ASSERT_EQ(carriers.size(), 1u);
    EXPECT_EQ((TutorialCell{carriers[0]->x, carriers[0]->y}), (TutorialCell{8, 0}));
    EXPECT_EQ(carriers[0]->hp, 32);
    EXPECT_EQ(spawner->animWork[kTutorialAnimItemHint], 1);
    Player().heldItem.code = StrCode("bomb");
    Turn();
    EXPECT_EQ(State(), 31);
    EXPECT_EQ(carriers[0]->hp, -52149);
    Turn();
    EXPECT_EQ(State(), 32);
}

// Meat gives hint 12, a bomb gives hint 13, and anything else gives hint 11. The empty row is
// mapped to code 0, not hashed, so it stands for an empty hand.
TEST_F(Tutorial1ScriptTest, ExerciseElevenHintsByTheItemInHand) {
    const struct {
        const char* item;
        int hint;
    } rows[] = {{"meat", 12}, {"bomb", 13}, {"1up", 11}, {"", 11}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.item);
        Player().heldItem.code = r.item[0] != 0 ? StrCode(r.item) : 0;
        Enter(34);
        Turn();
        EXPECT_EQ(Word(kTutorialWordExerciseNumber), r.hint);
    }
}

// Meat already in hand on entry shows hint 12, but using it drops back to hint 11. A 1up keeps
// hint 11. Only a bomb taken during the exercise, and then put on cooldown, ends state 34.
TEST_F(Tutorial1ScriptTest, ExerciseElevenEndsOnlyWithAMeatOrBombTakenInItAndUsed) {
    Player().heldItem.code = StrCode("meat");
    Enter(34);
    Turn();
    EXPECT_EQ(Word(kTutorialWordExerciseNumber), 12);
    // The meat brought along is used: another item is wanted.
    Player().heldItem.code = 0;
    Turn();
    EXPECT_EQ(State(), 34);
    EXPECT_EQ(Word(kTutorialWordExerciseNumber), 11);
    // Any other item does not count.
    Player().heldItem.code = StrCode("1up");
    Turn();
    // A 1up in hand leaves the hint at 11.
    EXPECT_EQ(Word(kTutorialWordExerciseNumber), 11);
    Player().heldItem.code = 0;
    Turn();
    Player().heldItem.code = StrCode("bomb");
    Turn();
    EXPECT_EQ(Word(kTutorialWordExerciseNumber), 13);
    EXPECT_EQ(spawner->animWork[kTutorialAnimItemUsedHint], 1);
    // Holding the bomb while it is ready does not end the exercise.
    Turn();
    EXPECT_EQ(State(), 34);
    Player().heldItem.cooldown = 3;  // used: cooling down
    Turn();
    EXPECT_EQ(State(), 35);
}

// A carrier returns in exercise 11 only to a free player on a clear field.
TEST_F(Tutorial1ScriptTest, ExerciseElevenSendsANewCarrierOnlyWhenOneIsWanted) {
    const struct {
        const char* why;
        StringCode held;
        int32_t cooldown;
        bool droppedItem;
        int goneTurns;
        bool carrier;
    } rows[] = {
        {"free player", 0, 0, false, 5, true},
        {"item cooling down", StrCode("1up"), 2, false, 5, true},
        {"item ready", StrCode("1up"), 0, false, 5, false},
        {"dropped item on the field", 0, 0, true, 5, false},
        {"carrier gone three turns", 0, 0, false, 3, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.why);
        // Each row rebuilds the world so that no carrier or word from an earlier row carries over.
        SetUp();
        Enter(34);
        Turn();  // the exercise starts: hint 11 with no item
        // Clearing the enemies removes any carrier already placed, so only this turn's spawn is
        // counted.
        for (Entity& e : live().enemies)
            e.flags = 0;
        Player().heldItem.code = r.held;
        Player().heldItem.cooldown = r.cooldown;
        Word(kTutorial1Word6) = static_cast<int32_t>(r.held % 10000000);
        // Word 8 is preset one below the row's gone turns: five lets a carrier come, but three
        // does not.
        Word(kTutorial1Word8) = r.goneTurns - 1;
        if (r.droppedItem) {
            Entity* item = createItem();
            item->flags = kEntityLive;
            item->movementKey = StrCode("mp_straight_movement");
        }
        Turn();
        EXPECT_EQ(Enemies(kTarget9Carrier).size(), r.carrier ? 1u : 0u);
    }
}

// The talk's signals 1 to 4 each act once, in order. Signal 1 unlocks the achievement. Signal 2
// takes the bomb from the hand and drops a magnet at the player's cell. Signal 3 adds the beat
// assist item. Signal 4 tells the companion to leave without adding any item.
TEST_F(Tutorial1ScriptTest, TheClosingTalkGivesItsGiftsInOrderAndEachOnce) {
    Entity* talk = OpenTalk(35);
    Entity* companion = getEnemyPtr(createTutorialCompanion(spawner));
    Word(kTutorialWordCompanion) = static_cast<int32_t>(companion->handle);
    Player().heldItem.code = StrCode("bomb");
    Player().x = 1;
    Player().y = -1;
    Turn();
    EXPECT_TRUE(Unlocks().empty());
    talk->moveWork[kTutorialTalkSignals] = 1;
    Turn();
    EXPECT_EQ(Unlocks(), (std::vector<StringCode>{StrCode("tutorial-complete")}));
    EXPECT_TRUE(Items().empty());
    talk->moveWork[kTutorialTalkSignals] = 2;
    Turn();
    // A second turn on the same signal must not repeat its gift.
    Turn();
    EXPECT_EQ(Player().heldItem.code, 0u);
    auto items = Items();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->spriteId, StrCode("magnet"));
    EXPECT_EQ((TutorialCell{items[0]->x, items[0]->y}), (TutorialCell{1, -1}));
    talk->moveWork[kTutorialTalkSignals] = 3;
    Turn();
    Turn();
    items = Items();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1]->spriteId, kTutorialBeatAssistItem);
    EXPECT_EQ(companion->moveWork[kCompanionWordLeave], 0);
    talk->moveWork[kTutorialTalkSignals] = 4;
    Turn();
    EXPECT_EQ(companion->moveWork[kCompanionWordLeave], 1);
    EXPECT_EQ(Items().size(), 2u);
    EXPECT_EQ(State(), 36);
    // Finishing the closing talk moves 36 to 37 and restores the section state and turn limit.
    talk->moveWork[kTutorialTalkFinished] = 1;
    Turn();
    EXPECT_EQ(State(), 37);
    EXPECT_EQ(Talk(), nullptr);
    EXPECT_EQ(game().sectionState, 0);
    EXPECT_EQ(game().turnLimit, 2147483647);
}

// State 37 starts a 45-frame display level fade toward {0, 0, 1, 1} and waits; only when the HUD
// frame reaches 45 does it set the flag that goes back to the title.
TEST_F(Tutorial1ScriptTest, TheEndFadesForFortyFiveFramesThenGoesBackToTheTitle) {
    Enter(37);
    Turn();
    EXPECT_EQ(hudState().displayLevelFrames, 45);
    EXPECT_EQ(hudState().displayLevelFrame, 0);
    EXPECT_EQ((std::vector<double>(hudState().displayLevelTo, hudState().displayLevelTo + 4)),
              (std::vector<double>{0.0, 0.0, 1.0, 1.0}));
    Turn();
    EXPECT_EQ(game().backToTitle, 0);
    hudState().displayLevelFrame = 45;
    Turn();
    EXPECT_EQ(game().backToTitle, 1);
}

// The whole tutorial in process: each turn the test plays what the exercise
// asks (talks end, targets touched or defeated, power, a clean dodge run,
// an item taken and used) until the script sends the game back to the title
// with the achievement unlocked and both gifts given.
TEST_F(Tutorial1ScriptTest, TheWholeTutorialRunsFromTheOpeningBackToTheTitle) {
    std::vector<int> states;
    // The 400-turn cap keeps a stuck script from looping forever.
    for (int turn = 0; turn < 400 && game().backToTitle == 0; ++turn) {
        const int state = State();
        // Only changes of state are recorded, so the list shows the order in which states were
        // visited.
        if (states.empty() || states.back() != state) states.push_back(state);
        if (Entity* talk = Talk()) {
            // Signalling 4 at once in the closing still yields both gifts in order, as the final
            // checks show.
            talk->moveWork[kTutorialTalkSignals] = state == 36 ? 4 : 1;
            talk->moveWork[kTutorialTalkFinished] = 1;
        }
        // Moving right only in state 10 makes every turn of that exercise count as a move.
        Player().inputBits = state == 10 ? kInputRight : 0;
        int32_t& counter = Word(kTutorialWordCounter);
        switch (state) {
            case 4:
            case 7:
                // The counter jumps to the second-wave threshold, and on a later turn to the
                // ending value, for each counted exercise.
                counter = counter < 4 ? 4 : 8;
                break;
            case 28:
                counter = counter < 3 ? 3 : 8;
                break;
            case 13:
                counter = counter < 3 ? 3 : 6;
                break;
            case 16:
                counter = counter < 2 ? 2 : 4;
                break;
            case 19:
                Player().attackLevel = 9;
                break;
            case 25:
                counter = 2;
                break;
            case 31:
                Player().heldItem.code = StrCode("bomb");
                break;
            case 34:
                // A bomb is taken, and once the hint reads 13 the hand is emptied, which counts as
                // the bomb used.
                Player().heldItem.code = Word(kTutorialWordExerciseNumber) == 13 ? 0 : StrCode("bomb");
                break;
            case 37:
                // Ending the fade at once lets state 37 send the game back to the title.
                hudState().displayLevelFrame = hudState().displayLevelFrames;
                break;
            default:
                break;
        }
        Turn();
    }
    EXPECT_EQ(game().backToTitle, 1);
    std::vector<int> all;
    for (int s = 0; s <= 37; ++s)
        all.push_back(s);
    // Every state from 0 to 37 is seen in order, with none skipped.
    EXPECT_EQ(states, all);
    EXPECT_EQ(Unlocks(), (std::vector<StringCode>{StrCode("tutorial-complete")}));
    auto items = Items();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->spriteId, StrCode("magnet"));
    EXPECT_EQ(items[1]->spriteId, kTutorialBeatAssistItem);
}

TEST_F(Tutorial1ScriptTest, StatesPastTheEndDoNothing) {
    // State 38 lies past the last handled state, so a turn there changes nothing.
    Enter(38);
    Turn();
    EXPECT_EQ(State(), 38);
    EXPECT_EQ(Talk(), nullptr);
    EXPECT_EQ(game().sectionState, 0);
}

// In the graze simulation the script plays on its own world but leaves the
// game's section, turn limit, chain, achievements and display levels alone.
TEST_F(Tutorial1ScriptTest, WhileSimulatingTheScriptTouchesNothingOfTheGame) {
    game().simulating = 1;
    Entity* sim = createSpawner(StrCode("mp_spawner_TUTORIAL1"), StrCode("ap_spawner_TUTORIAL1"));
    // The simulated spawner is marked initialised and its display started, so the opening's waits
    // do not hold it.
    sim->moveWork[kTutorialWordInitialised] = 1;
    sim->animWork[kTutorialAnimDisplayStarted] = 1;
    game().sectionState = 3;
    game().turnLimit = 50;
    for (int state : {0, 2, 36, 37}) {
        SCOPED_TRACE(state);
        sim->moveWork[kTutorialWordState] = state;
        // Starting state 0 with turn count 3 lets the two calls below reach the turn on which the
        // opening acts.
        sim->moveWork[kTutorialWordTurnCount] = state == 0 ? 3 : 0;
        if (state == 36) {
            Entity* talk = tutorialTalkSpawner(sim);
            ASSERT_NE(talk, nullptr);
            // Signal 4 and finished make the closing give its gifts and hand over to state 37
            // during these two calls.
            talk->moveWork[kTutorialTalkSignals] = 4;
            talk->moveWork[kTutorialTalkFinished] = 1;
        }
        mp_spawner_TUTORIAL1(sim);
        mp_spawner_TUTORIAL1(sim);
        // The game's values set before the loop, and the chain of 5 from the fixture, must survive
        // every state.
        EXPECT_EQ(game().sectionState, 3);
        EXPECT_EQ(game().turnLimit, 50);
        EXPECT_EQ(game().chain, 5);
        EXPECT_EQ(hudState().displayLevelFrames, 0);
        EXPECT_EQ(game().backToTitle, 0);
        EXPECT_TRUE(Unlocks().empty());
    }
}

}  // namespace
