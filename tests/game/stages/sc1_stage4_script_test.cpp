// Scenario 1 stage 4's script: its enemy table, STATE lengths, the two
// mid-bosses with the orbiting balls, ball waves and kept columns around
// them, the boss pair, the ending and the per-turn debug jumps, driven turn
// by turn.
#include "game/stages/scenario1/sc1_stage4_script.h"

#include <algorithm>
#include <numeric>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/save_file_handler.h"
#include "engine/media/sound_control.h"
#include "game/bosses/boss_patterns.h"
#include "game/hud/hud_state.h"
#include "game/stages/scenario1/sc1_stage1_enemies.h"
#include "game/stages/scenario1/sc1_stage4_enemies.h"
#include "game/stages/stage_machine.h"
#include "game/stages/stage_patterns.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/progress/stage_records.h"
#include "tests/support/stage_script_fixture.h"

namespace {

constexpr StringCode kBall01 = StrCode("mp_ball_s4_01");
constexpr StringCode kBall02 = StrCode("mp_ball_s4_02");
constexpr StringCode kBall03 = StrCode("mp_ball_s4_03");
constexpr StringCode kFairy01 = StrCode("mp_fairy_s4_01");
constexpr StringCode kFairy03 = StrCode("mp_fairy_s4_03");
constexpr StringCode kKeeper = StrCode("mp_fairy_s4_02_noFollow");
constexpr StringCode kPelia = StrCode("mp_midboss_pelia");
constexpr StringCode kGaela = StrCode("mp_midboss_gaela");
constexpr StringCode kGaelaKind = 0xBF24DB9F5F1EBDAEull;
constexpr StringCode kPeliaKind = 0x001AE46CBD255743ull;

class Sc1Stage4ScriptTest : public StageScriptFixture {
protected:
    Sc1Stage4ScriptTest()
        : StageScriptFixture({StrCode("mp_spawner_sc1_stage4"), StrCode("ap_spawner_sc1_stage4"),
                              mp_spawner_sc1_stage4, ap_spawner_sc1_stage4, 18}) {}
    void SetUp() override {
        StageScriptFixture::SetUp();
        game().scenario = 1;
        game().stage = 4;
    }
    void RegisterPatterns() override {
        registerSpawnerPatterns();
        registerSc1Stage1EnemyPatterns();
        registerSc1Stage4EnemyPatterns();
        registerSc1Stage4MidbossPatterns();
    }
    // The table row of `key` as a fresh spawn fills it.
    Entity* Spawn(StringCode key, int difficulty) {
        spawner->difficulty = difficulty;
        Entity* e = createEnemy();
        spawnSc1Stage4Enemy(spawner, e, key, 9, 1, 16);
        return e;
    }
    // Runs the turns of the current STATE up to (not including) TURN-COUNT `turn`.
    void TurnsUntil(int turn) {
        while (Count() + 1 < turn) Turn();
    }
};

TEST_F(Sc1Stage4ScriptTest, TheTimedStatesLastTheSongAndJumpsSeekToTheirFirstBeat) {
    const int32_t* lengths = sc1Stage4StateLengths();
    // The timed STATEs add up to 415 beats, and STATE 0 alone takes 15.
    EXPECT_EQ(std::accumulate(lengths, lengths + kSc1Stage4FirstHandOverState, 0), 415);
    EXPECT_EQ(lengths[0], 15);
    // From the first hand-over on, every length is 0, so those STATEs end on events rather than on
    // the beat.
    for (int i = kSc1Stage4FirstHandOverState; i < kSc1Stage4StateTableSize; ++i) EXPECT_EQ(lengths[i], 0);
    // A jump lands on the sum of the lengths of the STATEs before it: STATE 1 lands on 15, which
    // is STATE 0's length, and STATE 26 lands on the full 415.
    const std::pair<int, int> jumps[] = {{26, 415}, {1, 15}, {7, 111}, {25, 399}};
    for (auto [state, beat] : jumps) {
        moveStageToState(spawner, state, StageStateLengths{lengths, kSc1Stage4StateTableSize});
        EXPECT_EQ(game().beatClock.beat, beat) << "STATE " << state;
    }
}

TEST_F(Sc1Stage4ScriptTest, StateZeroEndsOnItsFifteenthTurnAfterItsTwoBalls) {
    Enter(0);
    // Fourteen turns leave STATE 0 in place and the fifteenth moves on, matching its length of 15.
    Turns(14);
    EXPECT_EQ(State(), 0);
    Turn();
    EXPECT_EQ(State(), 1);
    const auto balls = Enemies(kBall01);
    ASSERT_EQ(balls.size(), 2u);
}

TEST_F(Sc1Stage4ScriptTest, TheTableFillsEachRowByDifficulty) {
    struct Case {
        const char* key;
        int difficulty;
        StringCode kind;
        const char* draw;
        int hp;
    };
    // An unknown key is still expected to get a row, that of a ball with 32 hp.
    const Case cases[] = {
        {"mp_ball_s4_01", kDifficultyHard, kYinYangBallLookA, "ap_onmyoBall", 40},
        {"mp_ball_s4_01", kDifficultyNightmare, kYinYangBallLookA, "ap_onmyoBall", 55},
        {"mp_ball_s4_02", kDifficultyHard, kYinYangBallLookC, "ap_onmyoBall", 32},
        {"mp_ball_s4_03", kDifficultyEasy, kYinYangBallLookD, "ap_onmyoBall", 30},
        {"mp_fairy_s4_01", kDifficultyLunatic, kFairyLookC, "ap_zakofairy", 35},
        {"mp_fairy_s4_02", kDifficultyHard, kFairyLookB, "ap_zakofairy", 8},
        {"mp_fairy_s4_03", kDifficultyNightmare, kFastFairyLook, "ap_VERY_SPEEDY_zakofairy", 32},
        {"mp_fairy_s4_04", kDifficultyNormal, kFairyLookA, "ap_zakofairy", 11},
        {"mp_midboss_pelia", kDifficultyNormal, kPeliaKind, "ap_pelia", 9999},
        {"mp_midboss_gaela", kDifficultyEasy, kGaelaKind, "ap_gaela", 9999},
        {"mp_itemCarrier09", kDifficultyEasy, kCarrierLook, "ap_fairy_itemCarrier", 54},
        {"mp_itemCarrier09", kDifficultyNormal, kCarrierLook, "ap_fairy_itemCarrier", 64},
        {"no-such-key", kDifficultyNormal, kYinYangBallLookA, "ap_onmyoBall", 32},
    };
    for (const Case& c : cases) {
        const Entity* e = Spawn(StrCode(c.key), c.difficulty);
        EXPECT_EQ(e->kind, c.kind) << c.key;
        EXPECT_EQ(e->animationKey, StrCode(c.draw)) << c.key;
        EXPECT_EQ(e->hp, c.hp) << c.key << " difficulty " << c.difficulty;
        EXPECT_EQ(e->maxHp, c.hp);
        // Every fresh row starts with no guard turns and only the live flag set, whatever the key.
        EXPECT_EQ(e->guardTurns, 0);
        EXPECT_EQ(e->flags, uint64_t{kEntityLive});
        EXPECT_EQ(e->prevX, 16);
        EXPECT_EQ(e->difficulty, c.difficulty);
    }
}

TEST_F(Sc1Stage4ScriptTest, StateSevenOpensWithTwoEnemiesOnNormalAndFourElsewhere) {
    const std::pair<int, size_t> cases[] = {{kDifficultyEasy, 4},  {kDifficultyNormal, 2}, {kDifficultyHard, 4},
                                            {kDifficultyLunatic, 4}, {kDifficultyNightmare, 4}};
    for (auto [difficulty, count] : cases) {
        // The pool is cleared between cases because each case enters STATE 7 again on the same
        // fixture.
        ClearEnemies();
        spawner->difficulty = difficulty;
        Enter(7);
        Turn();
        EXPECT_EQ(Enemies().size(), count) << "difficulty " << difficulty;
        // In every case half of the opening enemies are kBall01 balls: one of two on Normal, two
        // of four elsewhere.
        EXPECT_EQ(Enemies(kBall01).size(), count / 2);
    }
}

TEST_F(Sc1Stage4ScriptTest, TheFirstMidbossWalksInGuardedFromColumnTwentyTwo) {
    // The orbit-ball count is set to a nonzero value beforehand to show that the mid-boss spawn
    // resets it to 0.
    spawner->moveWork[kSc1Stage4OrbitBallCount] = 5;
    // It is entered with 12 turns done, so the next Turn() is STATE 7's turn 13, which brings the
    // first mid-boss.
    Enter(7, 12);
    Turn();
    Entity* m = Word(kSc1Stage4MidbossHandle);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->movementKey, kPelia);
    // It stands on column 18, and prevX 22 records the column it walks in from.
    EXPECT_EQ(m->x, 18);
    EXPECT_EQ(m->y, 0);
    EXPECT_EQ(m->prevX, 22);
    EXPECT_EQ(m->flags, uint64_t{kEntityLive | kEntityGuarded});
    EXPECT_EQ(m->kind, kPeliaKind);
    EXPECT_EQ(spawner->moveWork[kSc1Stage4OrbitBallCount], 0);
}

TEST_F(Sc1Stage4ScriptTest, OrbitBallsWaitForTheFirstMidbossThenComeEveryOddTurnUpToTheLimit) {
    struct Case {
        int difficulty;
        size_t limit;
    };
    const Case cases[] = {{kDifficultyEasy, 1}, {kDifficultyNormal, 2}, {kDifficultyHard, 4}};
    for (const Case& c : cases) {
        ClearEnemies();
        spawner->difficulty = c.difficulty;
        Enter(7, 12);
        Turn();
        Entity* m = Word(kSc1Stage4MidbossHandle);
        ASSERT_NE(m, nullptr);
        // Three more turns finish STATE 7 after turn 13. Then three turns of STATE 8, with the
        // mid-boss at full hp, add no orbit ball.
        Turns(3);  // the rest of STATE 7
        ASSERT_EQ(State(), 8);
        Turns(3);
        EXPECT_TRUE(Enemies(kBall02).empty()) << "no ball while the mid-boss fights";
        // Zero hp is enough to count as beaten, even while the entity is still live.
        m->hp = 0;  // beaten
        std::vector<int> phases;
        // A new kBall02 is told apart from earlier ones by pointer, so each ball counts only on
        // the turn it appears.
        for (int t = 4; t <= 13; ++t) {
            const auto before = Enemies(kBall02);
            Turn();
            for (const Entity* b : Enemies(kBall02)) {
                if (std::find(before.begin(), before.end(), b) != before.end()) continue;
                // New orbit balls come only on odd TURN-COUNTs, each at (11, 0), with phases 1, 2,
                // ... in moveWork[2]. They stop at the difficulty's limit: 1 on Easy, 2 on Normal,
                // 4 on Hard.
                EXPECT_EQ(Count() % 2, 1) << "turn " << Count();
                EXPECT_EQ(b->x, 11);
                EXPECT_EQ(b->y, 0);
                phases.push_back(b->moveWork[2]);
            }
        }
        EXPECT_EQ(Enemies(kBall02).size(), c.limit) << "difficulty " << c.difficulty;
        std::vector<int> expected;
        for (size_t i = 1; i <= c.limit; ++i) expected.push_back(static_cast<int>(i));
        EXPECT_EQ(phases, expected);
        EXPECT_EQ(spawner->moveWork[kSc1Stage4OrbitBallCount], static_cast<int>(c.limit));
    }
}

TEST_F(Sc1Stage4ScriptTest, AGoneFirstMidbossCountsAsFinished) {
    Enter(8);
    // A handle of 0 counts as a finished mid-boss, so turn 1, an odd turn, brings an orbit ball at
    // once.
    spawner->moveWork[kSc1Stage4MidbossHandle] = 0;
    Turn();
    EXPECT_EQ(Enemies(kBall02).size(), 1u);
}

TEST_F(Sc1Stage4ScriptTest, StateElevenEndsWithAFastFairyAndSendsTheOrbitBallsAway) {
    Enter(11, 15);
    // It is entered with 15 turns done, so the next Turn() is the last turn of STATE 11.
    Entity* ball = createEnemy();
    spawnSc1Stage4Enemy(spawner, ball, kBall02, 11, 0, 16);
    // The mid-boss word points at the ball only so that a live enemy stands behind it. That ball,
    // a kBall02, is then the one expected to get the leave signal, 1 in moveWork[1].
    spawner->moveWork[kSc1Stage4MidbossHandle] = static_cast<int32_t>(ball->handle);  // any live enemy
    Turn();
    EXPECT_EQ(ball->moveWork[1], 1);
    const auto fairies = Enemies(kFairy03);
    ASSERT_EQ(fairies.size(), 1u);
    EXPECT_EQ(fairies[0]->x, 6);
    // The fast fairy starts at column 6 with kFirstSweepDown in moveWork[0].
    EXPECT_EQ(fairies[0]->moveWork[0], kFirstSweepDown);
    EXPECT_EQ(State(), 12);
}

TEST_F(Sc1Stage4ScriptTest, FastFairiesHoldBackOnNormalWhileTwoAreOut) {
    const std::pair<int, size_t> cases[] = {{kDifficultyNormal, 2}, {kDifficultyHard, 3}};
    for (auto [difficulty, expected] : cases) {
        ClearEnemies();
        spawner->difficulty = difficulty;
        // It is entered with 3 turns done, so fast fairies come on turns 4 and 8. On turn 12
        // Normal holds back while two are still out, and Hard adds a third.
        Enter(14, 3);
        Turn();   // turn 4
        Turns(4);  // turn 8
        EXPECT_EQ(Enemies(kFairy03).size(), 2u);
        Turns(4);  // turn 12
        EXPECT_EQ(Enemies(kFairy03).size(), expected) << "difficulty " << difficulty;
    }
}

TEST_F(Sc1Stage4ScriptTest, TheSecondRowKeeperComesByDifficulty) {
    struct Case {
        int difficulty;
        bool firstStays;
        size_t keepers;
    };
    const Case cases[] = {{kDifficultyEasy, true, 1},   {kDifficultyNormal, true, 1}, {kDifficultyNormal, false, 1},
                          {kDifficultyHard, true, 2}};
    for (const Case& c : cases) {
        ClearEnemies();
        spawner->difficulty = c.difficulty;
        Enter(12, 12);
        Turn();
        // Clearing the flags removes the first keeper before the second is due, and on Normal the
        // replacement is then expected on row 1.
        if (!c.firstStays) Enemies(kKeeper)[0]->flags = 0;
        Turns(2);
        const auto keepers = Enemies(kKeeper);
        EXPECT_EQ(keepers.size(), c.keepers) << "difficulty " << c.difficulty;
        if (!c.firstStays) {
            EXPECT_EQ(keepers[0]->y, 1);
        }
    }
}

TEST_F(Sc1Stage4ScriptTest, TheSecondMidbossWidensTheKeptColumnsUntilItsHandleIsGone) {
    // It is entered with 3 turns done, so the next turn is turn 4, which brings one fast fairy.
    Enter(15, 3);
    Turn();  // turn 4: a fast fairy
    ASSERT_EQ(Enemies(kFairy03).size(), 1u);
    Entity* fairy = Enemies(kFairy03)[0];
    TurnsUntil(13);
    Turn();
    EXPECT_EQ(fairy->moveWork[1], 1) << "signalled";
    // Turn 13 signals that fairy to leave, widens the kept columns to -18..18 and brings Gaela in
    // guarded, from column 16 to -14.
    EXPECT_EQ(game().keptColumnMin, -18);
    EXPECT_EQ(game().keptColumnMax, 18);
    Entity* m = Word(kSc1Stage4MidbossHandle);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->movementKey, kGaela);
    EXPECT_EQ(m->x, -14);
    EXPECT_EQ(m->y, 0);
    EXPECT_EQ(m->prevX, 16);
    EXPECT_EQ(m->kind, kGaelaKind);
    EXPECT_TRUE(m->flags & kEntityGuarded);
    m->movementKey = 0;

    // A straggler on column -17 survives the clearing through STATE 19.
    Entity* straggler = createEnemy();
    // Column -17 lies inside the widened -18..18, so the straggler must survive every STATE up to
    // 20.
    spawnSc1Stage4Enemy(spawner, straggler, kFairy01, -17, 1, 16);
    straggler->movementKey = 0;
    while (State() < 20) {
        Turn();
        ASSERT_TRUE(straggler->isLive()) << "STATE " << State() << " turn " << Count();
    }
    // The kept columns stay at -18 while the mid-boss is live, both at full hp and at hp 0 with
    // its flags not yet cleared.
    Turn();  // STATE 20: the mid-boss is still there
    EXPECT_EQ(game().keptColumnMin, -18);
    m->hp = 0;
    Turn();  // beaten but still resolving
    EXPECT_EQ(game().keptColumnMin, -18);
    m->flags = 0;
    Turn();
    // Only once its flags are cleared does the left edge narrow to -3; the right edge stays at 18.
    EXPECT_EQ(game().keptColumnMin, -3);
    EXPECT_EQ(game().keptColumnMax, 18);
    Turn();
    // On the turn after, the straggler on -17, now outside -3..18, is cleared.
    EXPECT_FALSE(straggler->isLive());
}

TEST_F(Sc1Stage4ScriptTest, TheKeptColumnsStayWhileSimulating) {
    // With 12 turns done, the turn below is turn 13, which outside simulation widens the columns.
    // While simulating they keep -5..18.
    Enter(15, 12);
    game().simulating = 1;
    Turn();
    game().simulating = 0;
    EXPECT_EQ(game().keptColumnMin, -5);
    EXPECT_EQ(game().keptColumnMax, 18);
}

TEST_F(Sc1Stage4ScriptTest, BallWavesFollowTheSecondMidbossOnceItIsFinished) {
    Enter(16);
    spawner->moveWork[kSc1Stage4MidbossHandle] = 0;  // gone
    // Each wave is recorded as STATE * 100 + TURN-COUNT together with the ball's row, with a
    // kBall01 row shifted by 10. So 1909 with 8 and 12 means two kBall01 on rows -2 and 2.
    std::vector<std::pair<int, int>> waves;  // (STATE, row) of each zig-zag ball
    while (State() < 20) {
        const int state = State();
        const size_t before = Enemies(kBall03).size() + Enemies(kBall01).size();
        Turn();
        if (Enemies(kBall03).size() + Enemies(kBall01).size() > before) {
            for (Entity& e : live().enemies) {
                if (!e.isLive() || e.moveWork[0] != 0) continue;
                waves.push_back({state * 100 + Count() , e.movementKey == kBall01 ? 10 + e.y : e.y});
            }
        }
        // Clearing every enemy after each turn leaves only the next turn's new spawns live, so the
        // scan above finds exactly them.
        for (Entity& e : live().enemies) e.flags = 0;
    }
    const std::vector<std::pair<int, int>> expected = {
        {1601, -2}, {1605, 2}, {1609, -2}, {1613, 2}, {1701, -2}, {1705, 2}, {1709, -2}, {1713, 2},
        {1801, -2}, {1805, 2}, {1809, -2}, {1813, 2}, {1901, -2}, {1905, 2}, {1909, 8},  {1909, 12},
    };
    // Waves come on turns 1, 5, 9 and 13 of STATEs 16 to 19, with rows alternating -2 and 2. STATE
    // 19's turn 9 brings the kBall01 pair instead.
    EXPECT_EQ(waves, expected);
}

TEST_F(Sc1Stage4ScriptTest, OrbitGroupsSpreadOverTheDiamondAndLeaveOnSignal) {
    const std::pair<int, std::vector<int>> cases[] = {{kDifficultyNormal, {0, 2}}, {kDifficultyHard, {0, 2, 4, 6}}};
    for (const auto& [difficulty, phases] : cases) {
        ClearEnemies();
        spawner->difficulty = difficulty;
        Enter(21);
        Turn();
        std::vector<int> got;
        // STATE 21's first turn makes orbit groups with phases in steps of 2 from 0: two groups on
        // Normal, four on Hard.
        for (const Entity* b : Enemies(kBall02)) got.push_back(b->moveWork[2]);
        EXPECT_EQ(got, phases);
        TurnsUntil(13);
        Turn();
        // Turn 13 gives every orbit ball the leave signal in moveWork[1]. It also adds kBall01
        // balls: two on Hard, one on Normal.
        for (const Entity* b : Enemies(kBall02)) EXPECT_EQ(b->moveWork[1], 1);
        EXPECT_EQ(Enemies(kBall01).size(), difficulty >= kDifficultyHard ? 2u : 1u);
    }
}

// --- the pair and the ending -------------------------------------------------------------

TEST_F(Sc1Stage4ScriptTest, ThePairIsCreatedStandingAndStartsTogether) {
    // The pair is made standing: both guarded with no movement key, on column 9 with rows swapped
    // (Gaela 1, Pelia -1), each with 500 hp and 6 phases.
    createSc1Stage4BossPair(spawner);
    Entity* gaela = Word(kStageWordBossHandle);
    Entity* pelia = Word(kSc1Stage4SecondBossHandle);
    ASSERT_NE(gaela, nullptr);
    ASSERT_NE(pelia, nullptr);
    struct Member {
        Entity* e;
        int row;
        StringCode kind, draw, firstPhase;
    };
    const Member members[] = {{gaela, 1, kGaelaKind, StrCode("ap_gaela"), StrCode("mp_4boss_gaela01")},
                              {pelia, -1, kPeliaKind, StrCode("ap_pelia"), StrCode("mp_4boss_pelia01")}};
    for (const Member& m : members) {
        EXPECT_EQ(m.e->flags, uint64_t{kEntityLive | kEntityGuarded});
        EXPECT_EQ(m.e->x, 9);
        EXPECT_EQ(m.e->y, m.row);
        EXPECT_EQ(m.e->prevX, 16);
        EXPECT_EQ(m.e->prevY, m.row);
        EXPECT_EQ(m.e->hp, 500);
        EXPECT_EQ(m.e->maxHp, 500);
        EXPECT_EQ(m.e->phaseCount, 6);
        EXPECT_EQ(m.e->kind, m.kind);
        EXPECT_EQ(m.e->animationKey, m.draw);
        EXPECT_EQ(m.e->movementKey, 0u);
    }
    // Starting the pair queues one section start with only the first BGM slot set, a turn limit of
    // 0x7FFFFFFF and no spawner key. It then unguards both members and gives each its first phase.
    startSc1Stage4BossPair(gaela->handle, pelia->handle);
    EXPECT_EQ(game().sectionStartPending, 1);
    const SectionStartRequest& r = game().sectionStartRequest;
    EXPECT_EQ(r.bgm[0], StrCode("boss4-gaepel"));
    for (int i = 1; i < 6; ++i) EXPECT_EQ(r.bgm[i], 0u);
    EXPECT_EQ(r.turnLimit, 0x7FFFFFFF);
    EXPECT_EQ(r.spawnerMovementKey, 0u);
    for (const Member& m : members) {
        EXPECT_EQ(m.e->flags, uint64_t{kEntityLive});
        EXPECT_EQ(m.e->movementKey, m.firstPhase);
    }
}

TEST_F(Sc1Stage4ScriptTest, ThePairDoesNotStartWithAMemberMissing) {
    createSc1Stage4BossPair(spawner);
    Entity* gaela = Word(kStageWordBossHandle);
    // With the second member gone the start is refused: no section start is queued, and Gaela
    // stays guarded with no movement key.
    Word(kSc1Stage4SecondBossHandle)->flags = 0;
    startSc1Stage4BossPair(gaela->handle, static_cast<EntityHandle>(spawner->moveWork[kSc1Stage4SecondBossHandle]));
    EXPECT_EQ(game().sectionStartPending, 0);
    EXPECT_EQ(gaela->movementKey, 0u);
    EXPECT_TRUE(gaela->flags & kEntityGuarded);
}

TEST_F(Sc1Stage4ScriptTest, TheTalkLeadsToThePairOrStraightToTheEnding) {
    for (bool memberLost : {false, true}) {
        ClearEnemies();
        game().sectionStartPending = 0;
        Enter(kSc1Stage4FirstHandOverState);
        // A stale second-boss handle of 77 shows that the hand-over turn resets that word to 0
        // before the talk begins.
        spawner->moveWork[kSc1Stage4SecondBossHandle] = 77;
        game().sectionState = 5;
        Turn();
        ASSERT_EQ(State(), 27);
        EXPECT_EQ(spawner->moveWork[kSc1Stage4SecondBossHandle], 0);
        Entity* talk = getSpawnerPtr(static_cast<EntityHandle>(spawner->moveWork[kStageWordTalkSpawner]));
        ASSERT_NE(talk, nullptr);
        EXPECT_EQ(talk->spriteId, kSc1Stage4PreBossTalk);
        // On the talk spawner, moveWork[2] is the cue that creates the pair, and moveWork[1] ends
        // the talk.
        talk->moveWork[2] = 1;  // the cue
        Turn();
        ASSERT_NE(Word(kStageWordBossHandle), nullptr);
        ASSERT_NE(Word(kSc1Stage4SecondBossHandle), nullptr);
        EXPECT_EQ(State(), 27);
        if (memberLost) Word(kSc1Stage4SecondBossHandle)->flags = 0;
        talk->moveWork[1] = 1;  // the end
        Turn();
        // At the end of the talk the pair starts and the fight, STATE 28, follows. With a member
        // lost, nothing starts and the script goes straight to the ending, STATE 29.
        EXPECT_EQ(State(), memberLost ? 29 : 28);
        EXPECT_EQ(game().sectionStartPending, memberLost ? 0 : 1);
        EXPECT_FALSE(talk->isLive());
    }
}

TEST_F(Sc1Stage4ScriptTest, ThePairFightEndsOnlyWhenBothAreGone) {
    Enter(28);
    createSc1Stage4BossPair(spawner);
    Turn();
    EXPECT_EQ(State(), 28);
    // Losing one member keeps STATE 28; it moves to 29 only once both members are gone.
    Word(kStageWordBossHandle)->flags = 0;
    Turn();
    EXPECT_EQ(State(), 28);
    Word(kSc1Stage4SecondBossHandle)->flags = 0;
    Turn();
    EXPECT_EQ(State(), 29);
}

TEST_F(Sc1Stage4ScriptTest, TheEndingFadesOutAndSetsTheEndingFlagOnceTheFadeIsDone) {
    game().difficulty = kDifficultyHard;
    Enter(29);
    Turn();
    // The ending's first turn records a clear for scenario 1, stage 4 on the current difficulty.
    EXPECT_EQ(GameStore().GetInt(kStageClearsCategory, stageRecordCode(1, 4, kDifficultyHard)), 1);
    Turns(3);
    EXPECT_EQ(State(), 29);
    // On TURN-COUNT 5 it moves to STATE 30, fades all six BGM layers over 180 and sends the HUD
    // display levels to 0, 0, 1, 1 over 180 frames.
    Turn();  // TURN-COUNT 5
    EXPECT_EQ(State(), 30);
    for (int layer = 0; layer < 6; ++layer) {
        EXPECT_EQ(SoundControl::GetInstance().bgmLayers[layer].fadeDuration, 180.0) << "layer " << layer;
    }
    const double levels[] = {0, 0, 1, 1};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(hudState().displayLevelTo[i], levels[i]);
    EXPECT_EQ(hudState().displayLevelFrames, 180);
    Turns(3);
    EXPECT_EQ(game().ending, 0);
    // The ending flag waits for the HUD fade; setting the frame to its end lets the next turn set
    // the flag.
    hudState().displayLevelFrame = hudState().displayLevelFrames;
    Turn();
    EXPECT_EQ(game().ending, 1);
    EXPECT_EQ(State(), 30);
    // No stage follows, so no section start is queued and the spawner stays live.
    EXPECT_EQ(game().sectionStartPending, 0) << "no stage follows";
    EXPECT_TRUE(spawner->isLive());
}

TEST_F(Sc1Stage4ScriptTest, StartingAtThePairCreatesItThenStartsIt) {
    // From the boss-start STATE, the first turn only creates the pair; the second starts it and
    // moves to STATE 28.
    Enter(kStageStateBossStart);
    Turn();
    ASSERT_NE(Word(kStageWordBossHandle), nullptr);
    ASSERT_NE(Word(kSc1Stage4SecondBossHandle), nullptr);
    EXPECT_EQ(game().sectionStartPending, 0);
    Turn();
    EXPECT_EQ(State(), 28);
    EXPECT_EQ(game().sectionStartPending, 1);
    EXPECT_EQ(Word(kStageWordBossHandle)->movementKey, StrCode("mp_4boss_gaela01"));
}

// --- the developer's jumps ----------------------------------------------------------------

TEST_F(Sc1Stage4ScriptTest, PerTurnJumpsMoveOneStateStopAtZeroAndLeaveTheField) {
    GameInput* next = DebugInput("debug-gonext");
    GameInput* prev = DebugInput("debug-goprev");
    game().ingameFrame = 40;
    Enter(0, 5);
    // Going back from STATE 0 stays on STATE 0 but still seeks the beat from 9 back to 0, STATE
    // 0's first beat.
    game().beatClock.beat = 9;
    prev->downFrames = 1;
    Turn();
    EXPECT_EQ(State(), 0);
    EXPECT_EQ(Count(), 1) << "the jump comes before the turn is counted";
    EXPECT_EQ(game().beatClock.beat, 0);
    prev->downFrames = 0;

    Enter(6, 3);
    Entity* straggler = createEnemy();
    spawnSc1Stage4Enemy(spawner, straggler, kFairy01, 5, 0, 16);
    next->downFrames = 1;
    // Going forward from STATE 6 lands on STATE 7 at beat 111 and leaves the straggler in place.
    // The message names the new STATE two digits wide, in 0x6600FF, for 40 frames.
    Turn();
    EXPECT_EQ(State(), 7);
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(game().beatClock.beat, 111);
    EXPECT_TRUE(straggler->isLive());
    int colour = 0, lifetime = 0;
    EXPECT_TRUE(OnScreenMessage("moved to STATE 07", colour, lifetime));
    EXPECT_EQ(colour, 0x6600FF);
    EXPECT_EQ(lifetime, 40);

    // The same press on the same frame: the per-frame part leaves it alone.
    ap_spawner_sc1_stage4(spawner, nullptr);
    EXPECT_EQ(State(), 7);
    // A later frame of the held key that is no repeat: nothing either.
    ++game().ingameFrame;
    // downFrames of 2 is a held key rather than a fresh press, so it is ignored as well.
    next->downFrames = 2;
    ap_spawner_sc1_stage4(spawner, nullptr);
    EXPECT_EQ(State(), 7);
    // The next press seen only by the per-frame part moves one STATE.
    ++game().ingameFrame;
    next->downFrames = 1;
    ap_spawner_sc1_stage4(spawner, nullptr);
    EXPECT_EQ(State(), 8);
}

TEST_F(Sc1Stage4ScriptTest, PerTurnJumpsDoNothingWhileSimulating) {
    // While simulating, the jump is ignored but the turn is still counted, taking the count from 2
    // to 3.
    GameInput* next = DebugInput("debug-gonext");
    Enter(3, 2);
    next->downFrames = 1;
    game().simulating = 1;
    Turn();
    game().simulating = 0;
    EXPECT_EQ(State(), 3);
    EXPECT_EQ(Count(), 3);
}

}  // namespace
