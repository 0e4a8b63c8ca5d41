// Scenario 1 stage 2's script: its enemy table, STATE lengths, the guards,
// carriers and tracker rabbit it keeps, its repeat STATEs and the boss
// start, driven turn by turn.
#include "game/stages/scenario1/sc1_stage2_script.h"

#include <algorithm>
#include <numeric>
#include <vector>

#include <gtest/gtest.h>

#include "game/player/ice_character.h"
#include "game/stages/scenario1/sc1_stage1_enemies.h"
#include "game/stages/scenario1/sc1_stage2_enemies.h"
#include "game/stages/stage_machine.h"
#include "game/stages/stage_patterns.h"
#include "game/stages/stage_table.h"
#include "game/world/entities/entity_pools.h"
#include "tests/support/stage_script_fixture.h"

namespace {

// Movement keys of the enemies the script spawns; the tests pick spawned enemies out by these and
// compare them with each entity's movementKey.
constexpr StringCode kRabbit01 = StrCode("mp_rabbit_s2_01");
constexpr StringCode kRabbit03 = StrCode("mp_rabbit_s2_03");
constexpr StringCode kFairy02 = StrCode("mp_fairy_s2_02");
constexpr StringCode kFairy03 = StrCode("mp_fairy_s2_03");
constexpr StringCode kCharger01 = StrCode("mp_charger_s2_01");
constexpr StringCode kCharger02 = StrCode("mp_charger_s2_02");
constexpr StringCode kCarrier02 = StrCode("mp_itemCarrier02");
constexpr StringCode kCarrier03 = StrCode("mp_itemCarrier03");

class Sc1Stage2ScriptTest : public StageScriptFixture {
protected:
    Sc1Stage2ScriptTest()
        : StageScriptFixture({StrCode("mp_spawner_sc1_stage2"), StrCode("ap_spawner_sc1_stage2"),
                              mp_spawner_sc1_stage2, ap_spawner_sc1_stage2, 18}) {}
    // All three pattern sets are registered before any turn runs, so that any pattern a spawned
    // enemy names can be called during these turns.
    void RegisterPatterns() override {
        registerSpawnerPatterns();
        registerSc1Stage1EnemyPatterns();
        registerSc1Stage2EnemyPatterns();
    }
};

// The timed states, from 0 up to the first hand-over, add up to 424 beats, the song's length in
// the run test; every state from the hand-over to the table's end has length 0. A jump must put
// the beat clock on the sum of all earlier lengths and also set the state.
TEST_F(Sc1Stage2ScriptTest, TheTimedStatesLastTheSongAndJumpsSeekToTheirFirstBeat) {
    const int32_t* lengths = sc1Stage2StateLengths();
    EXPECT_EQ(std::accumulate(lengths, lengths + kSc1Stage2FirstHandOverState, 0), 424);
    EXPECT_EQ(lengths[10], 4);
    EXPECT_EQ(lengths[21], 4);
    for (int i = kSc1Stage2FirstHandOverState; i < kSc1Stage2StateTableSize; ++i) EXPECT_EQ(lengths[i], 0);
    // Each pair is a state and its first beat: 160 beats come before state 10 and 328 before state
    // 22, so states 10 to 21 span 168 beats; state 28 starts at 424, after every timed beat.
    const std::pair<int, int> jumps[] = {{28, 424}, {10, 160}, {22, 328}};
    for (auto [state, beat] : jumps) {
        moveStageToState(spawner, state, StageStateLengths{lengths, kSc1Stage2StateTableSize});
        EXPECT_EQ(game().beatClock.beat, beat) << "STATE " << state;
        EXPECT_EQ(State(), state);
    }
}

// Each case sets the spawner's difficulty and enters state 0. The first rabbit comes in from
// column 16, its prevX, and stands further left and with more hp as difficulty rises; Hard and
// Nightmare are alike. Its hp and maxHp match, so it enters unhurt.
TEST_F(Sc1Stage2ScriptTest, TheFirstRabbitEntersAtItsColumnWithHpByDifficulty) {
    struct Case {
        int difficulty, x, hp;
    };
    const Case cases[] = {{kDifficultyEasy, 14, 13}, {kDifficultyNormal, 12, 14}, {kDifficultyHard, 10, 22},
                          {kDifficultyNightmare, 10, 22}};
    for (const Case& c : cases) {
        // Cleared first so the rabbit from the previous case is not counted by the size check.
        ClearEnemies();
        spawner->difficulty = c.difficulty;
        Enter(0);
        Turn();
        const auto rabbits = Enemies();
        ASSERT_EQ(rabbits.size(), 1u);
        const Entity* r = rabbits[0];
        EXPECT_EQ(r->movementKey, kRabbit01);
        EXPECT_EQ(r->kind, kRabbitLookA);
        EXPECT_EQ(r->animationKey, StrCode("ap_rabbit"));
        EXPECT_EQ(r->x, c.x);
        EXPECT_EQ(r->y, 0);
        EXPECT_EQ(r->prevX, 16);
        EXPECT_EQ(r->hp, c.hp);
        EXPECT_EQ(r->maxHp, c.hp);
        EXPECT_EQ(r->difficulty, c.difficulty);
    }
}

// A key missing from the enemy table falls back to the table's first row, the rabbit with 14 hp,
// rather than leaving the entity unset; a known key such as carrier 03 still gets its own look and
// 120 hp.
TEST_F(Sc1Stage2ScriptTest, AnUnknownKeyTakesTheFirstRow) {
    Entity* e = createEnemy();
    spawnSc1Stage2Enemy(spawner, e, StrCode("mp_no_such_enemy"), 9, 1);
    EXPECT_EQ(e->movementKey, kRabbit01);
    EXPECT_EQ(e->hp, 14);
    Entity* c = createEnemy();
    spawnSc1Stage2Enemy(spawner, c, kCarrier03, 10, 0);
    EXPECT_EQ(c->kind, kCarrierLook);
    EXPECT_EQ(c->hp, 120);
}

// During guard states the script keeps the upper guard in the kStageWordTalkSpawner word and the
// lower one in kStageWordBossHandle, both on column 9, at rows -2 and 2, set to hold.
TEST_F(Sc1Stage2ScriptTest, AKilledGuardIsBackOnTheNextKeepingTurnAtItsOwnRow) {
    Enter(4);
    Turn();
    Entity* upper = Word(kStageWordTalkSpawner);
    Entity* lower = Word(kStageWordBossHandle);
    ASSERT_NE(upper, nullptr);
    ASSERT_NE(lower, nullptr);
    EXPECT_EQ(std::make_pair(upper->x, upper->y), std::make_pair(9, -2));
    EXPECT_EQ(std::make_pair(lower->x, lower->y), std::make_pair(9, 2));
    EXPECT_EQ(upper->movementKey, kFairy03);
    EXPECT_EQ(upper->moveWork[0], kGuardFairyHold);
    Turns(15);
    // One turn plus fifteen more take the script out of state 4; within state 5, turn 5 is the
    // next turn that restores a missing guard.
    ASSERT_EQ(State(), 5);
    Turn();  // STATE 5 turn 1
    Turn();  // turn 2: the lower guard is shot and removed
    lower = Word(kStageWordBossHandle);
    ASSERT_NE(lower, nullptr);
    // Clearing every flag removes the guard outright, so Word yields null for its slot on turns 3
    // and 4, until turn 5 makes a new guard on the same row, already holding.
    lower->flags = 0;
    Turns(2);
    EXPECT_EQ(Word(kStageWordBossHandle), nullptr);
    Turn();  // turn 5
    Entity* back = Word(kStageWordBossHandle);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(std::make_pair(back->x, back->y), std::make_pair(9, 2));
    EXPECT_EQ(back->moveWork[0], kGuardFairyHold);
}

// A guard flagged dying still counts as live, yet the keeping turn 5 already puts a fresh guard in
// the upper slot and leaves the old entity alone to finish.
TEST_F(Sc1Stage2ScriptTest, ADyingGuardIsReplacedAtOnceAndStaysUntilRemoved) {
    Enter(6);
    Turn();
    Entity* upper = Word(kStageWordTalkSpawner);
    ASSERT_NE(upper, nullptr);
    Turns(3);
    upper->flags |= kEntityDying;
    Turn();  // turn 5 keeps
    Entity* fresh = Word(kStageWordTalkSpawner);
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, upper);
    EXPECT_TRUE(upper->isLive());
    EXPECT_EQ(std::make_pair(fresh->x, fresh->y), std::make_pair(9, -2));
}

// With the count preset to 2 the next turn counts 3, which restores nothing, so no guards exist
// until turn 5, two turns later: jumping in does not make guards on the first turn.
TEST_F(Sc1Stage2ScriptTest, AJumpIntoAGuardStateMakesTheGuardsOnItsFirstKeepingTurn) {
    Enter(7);
    spawner->moveWork[kStageWordTurnCount] = 2;  // jumped in mid-STATE
    Turn();
    EXPECT_EQ(Word(kStageWordTalkSpawner), nullptr);
    Turns(2);
    EXPECT_NE(Word(kStageWordTalkSpawner), nullptr);
    EXPECT_NE(Word(kStageWordBossHandle), nullptr);
}

// Turn 13 is state 7's last keeping turn, so its guards are the ones state 8 meets. Even the lower
// guard, dying but not yet removed, is switched to leave on state 8's first turn, and the freed
// upper slot then holds carrier 02 at (11, -2).
TEST_F(Sc1Stage2ScriptTest, StateEightReleasesTheGuardsStillResolvingThenHoldsTheCarrier) {
    Enter(7);
    Turns(13);  // past the last keeping turn
    Entity* upper = Word(kStageWordTalkSpawner);
    Entity* lower = Word(kStageWordBossHandle);
    ASSERT_NE(upper, nullptr);
    ASSERT_NE(lower, nullptr);
    lower->flags |= kEntityDying;  // still resolves
    Turns(3);
    ASSERT_EQ(State(), 8);
    Turn();
    EXPECT_EQ(upper->moveWork[0], kGuardFairyLeave);
    EXPECT_EQ(lower->moveWork[0], kGuardFairyLeave);
    Entity* carrier = Word(kStageWordTalkSpawner);
    ASSERT_NE(carrier, nullptr);
    EXPECT_EQ(carrier->movementKey, kCarrier02);
    EXPECT_EQ(std::make_pair(carrier->x, carrier->y), std::make_pair(11, -2));
}

// Run twice: with the carrier only dying, state 9's first turn sends one fairy on row 0; with it
// removed, two fairies on rows -1 and 1. Every fairy stands on column 8, and rows are sorted
// because pool order is not checked.
TEST_F(Sc1Stage2ScriptTest, StateNineSendsOneFairyWhileTheCarrierResolvesAndTwoOnceItIsGone) {
    for (const bool removed : {false, true}) {
        ClearEnemies();
        Enter(8);
        Turn();
        Entity* carrier = Word(kStageWordTalkSpawner);
        ASSERT_NE(carrier, nullptr);
        carrier->flags |= kEntityDying;
        if (removed) carrier->flags = 0;
        Enter(9);
        Turn();
        std::vector<int> rows;
        for (Entity* f : Enemies(kFairy02)) {
            rows.push_back(f->y);
            EXPECT_EQ(f->x, 8);
        }
        std::sort(rows.begin(), rows.end());
        EXPECT_EQ(rows, removed ? std::vector<int>({-1, 1}) : std::vector<int>({0}));
    }
}

// The tracker is put on the player's row at the moment it is made: row 1 on the first turn, then,
// after it is removed and the player moves, row -2 on turn 5. The boss-handle word is preset to an
// arbitrary handle, and the first turn overwrites it with the tracker.
TEST_F(Sc1Stage2ScriptTest, StateSeventeenBringsTheCarrierAndATrackerOnThePlayersRowAtOnce) {
    live().player.y = 1;
    Enter(17);
    spawner->moveWork[kStageWordBossHandle] = 12345;
    Turn();
    Entity* carrier = Word(kStageWordTalkSpawner);
    ASSERT_NE(carrier, nullptr);
    EXPECT_EQ(carrier->movementKey, kCarrier03);
    EXPECT_EQ(std::make_pair(carrier->x, carrier->y), std::make_pair(10, 0));
    Entity* tracker = Word(kStageWordBossHandle);
    ASSERT_NE(tracker, nullptr);
    EXPECT_EQ(tracker->movementKey, kRabbit03);
    EXPECT_EQ(std::make_pair(tracker->x, tracker->y), std::make_pair(9, 1));
    tracker->flags = 0;
    live().player.y = -2;
    Turns(3);
    EXPECT_EQ(Word(kStageWordBossHandle), nullptr);
    Turn();  // turn 5
    ASSERT_NE(Word(kStageWordBossHandle), nullptr);
    EXPECT_EQ(Word(kStageWordBossHandle)->y, -2);
}

// State 15 adds one rabbit on row 1 on each of its first three turns, at columns 13 to 15 once
// sorted. Count() is the number of turns done in the state; only the sixteenth changes the state
// and resets the count to 0.
TEST_F(Sc1Stage2ScriptTest, StateFifteenReplaysStateTwosRabbitsAndAdvancesOnlyOnItsOwnSixteenthTurn) {
    Enter(15);
    for (int t = 1; t <= 3; ++t) {
        Turn();
        EXPECT_EQ(State(), 15);
        EXPECT_EQ(Count(), t);
    }
    std::vector<int> xs;
    for (Entity* r : Enemies(kRabbit01)) {
        xs.push_back(r->x);
        EXPECT_EQ(r->y, 1);
    }
    std::sort(xs.begin(), xs.end());
    EXPECT_EQ(xs, (std::vector<int>{13, 14, 15}));
    Turns(12);
    EXPECT_EQ(State(), 15);
    EXPECT_EQ(Count(), 15);
    Turn();
    EXPECT_EQ(State(), 16);
    EXPECT_EQ(Count(), 0);
}

// Up to turn 11 the only charger is charger 01, made on the turn that state 3 uses for it (turn
// 9); charger 02 comes on turn 12.
TEST_F(Sc1Stage2ScriptTest, StateTwentySevenAddsItsOwnChargerOnTurnTwelve) {
    Enter(27);
    Turns(11);
    EXPECT_TRUE(Enemies(kCharger02).empty());
    EXPECT_EQ(Enemies(kCharger01).size(), 1u);  // STATE 3's on turn 9
    Turn();
    const auto chargers = Enemies(kCharger02);
    ASSERT_EQ(chargers.size(), 1u);
    EXPECT_EQ(chargers[0]->x, 12);
}

TEST_F(Sc1Stage2ScriptTest, OnlyHardAndAboveGetStateElevensSecondCharger) {
    for (const int difficulty : {kDifficultyNormal, kDifficultyHard}) {
        ClearEnemies();
        spawner->difficulty = difficulty;
        Enter(11);
        Turns(10);
        EXPECT_EQ(Enemies(kCharger01).size(), difficulty == kDifficultyHard ? 2u : 1u);
    }
    // and in its repeat, STATE 22, the same
    ClearEnemies();
    // The difficulty is still Hard from the loop's last pass, so the repeat is expected to add the
    // second charger too.
    Enter(22);
    Turns(10);
    EXPECT_EQ(Enemies(kCharger01).size(), 2u);
}

// States 10 and 21 both open with one charger 02 at column 17 and one rabbit, and each lasts four
// turns, its length in the table.
TEST_F(Sc1Stage2ScriptTest, TheShortStatesShareOneWave) {
    for (const int state : {10, 21}) {
        ClearEnemies();
        Enter(state);
        Turn();
        ASSERT_EQ(Enemies(kCharger02).size(), 1u) << "STATE " << state;
        EXPECT_EQ(Enemies(kCharger02)[0]->x, 17);
        EXPECT_EQ(Enemies(kRabbit01).size(), 1u);
        Turns(3);
        EXPECT_EQ(State(), state + 1);
    }
}

// The player is set up as an ice character with 12000 hp and a charge below 50; the first turn of
// state 19 raises the charge to at least 50 while the state stays 19 with one turn counted.
TEST_F(Sc1Stage2ScriptTest, StateNineteenTopsTheIceChargeUpAgainAsStateZeroDid) {
    game().setCharacterType(kCharacterIce);
    Entity& p = live().player;
    p.kind = StrCode("dorena");
    p.hp = p.maxHp = 12000;
    ASSERT_LT(iceChargeValue(&p), 50.0);
    Enter(19);
    Turn();
    EXPECT_GE(iceChargeValue(&p), 50.0);
    EXPECT_EQ(State(), 19);
    EXPECT_EQ(Count(), 1);
}

// Entered at the boss start, the first turn puts the boss, guarded, in the boss-handle word at (9,
// 0) with 500 hp and two phases. The second turn moves the script two states past the first
// hand-over, lifts the guard and gives her the first phase's movement key.
TEST_F(Sc1Stage2ScriptTest, StartedAtTheBossTheScriptMakesNadeleAndStartsHerFight) {
    Enter(kStageStateBossStart);
    Turn();
    Entity* boss = Word(kStageWordBossHandle);
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(boss->kind, 0xBEF43344EA3016C3ull);
    EXPECT_EQ(boss->animationKey, StrCode("ap_nadele"));
    EXPECT_EQ(boss->phaseCount, 2);
    EXPECT_EQ(boss->hp, 500);
    EXPECT_EQ(std::make_pair(boss->x, boss->y), std::make_pair(9, 0));
    EXPECT_TRUE(boss->flags & kEntityGuarded);
    Turn();
    EXPECT_EQ(State(), kSc1Stage2FirstHandOverState + 2);
    EXPECT_FALSE(boss->flags & kEntityGuarded);
    EXPECT_EQ(boss->movementKey, StrCode("mp_2boss_nadele01"));
}

}  // namespace
