// Scenario 2 stage 1's script driven turn by turn: its STATE lengths, the
// enemy-kind table and the entry columns, the spawns that depend on the
// difficulty, the field or the unique fairy, the hit count and the talk it
// chooses after the boss, and the boss itself.
#include "game/stages/scenario2/sc2_stage1_script.h"

#include <algorithm>
#include <functional>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/stages/scenario1/sc1_stage1_enemies.h"
#include "game/stages/scenario1/sc1_stage2_enemies.h"
#include "game/stages/scenario1/sc1_stage4_enemies.h"
#include "game/stages/scenario2/sc2_stage1_enemies.h"
#include "game/stages/stage_machine.h"
#include "game/stages/stage_table.h"
#include "game/world/entities/entity_pools.h"
#include "tests/support/stage_script_fixture.h"

namespace {

// Movement keys of the stage's small enemies. The tests compare spawned enemies and spawn records
// against these keys, so a key renamed in the stage script has to be renamed here too.
constexpr StringCode kFairy00 = StrCode("mp_zakofairy_sc2st1_00");
constexpr StringCode kFairy01 = StrCode("mp_zakofairy_sc2st1_01");
constexpr StringCode kWalker = StrCode("mp_zakofairy_sc2st1_03");
constexpr StringCode kRabbit = StrCode("mp_rabbit_sc2st1_01");
constexpr StringCode kBall01 = StrCode("mp_ball_sc2st1_01");
constexpr StringCode kBall02 = StrCode("mp_ball_sc2st1_02");
// Kind value of the boss, compared as it stands with boss->kind when the stage restarts at the
// boss.
constexpr StringCode kDorenaKind = 0x7265F7A2AE8F369Full;

// Builds the fixture from the stage's movement and animation spawner keys and their two handler
// functions. Tests set a STATE with Enter, advance with Turn or Turns, and read the script's STATE
// back with State().
class Sc2Stage1ScriptTest : public StageScriptFixture {
protected:
    Sc2Stage1ScriptTest()
        : StageScriptFixture({StrCode("mp_spawner_sc2_stage1"), StrCode("ap_spawner_sc2_stage1"),
                              mp_spawner_sc2_stage1, ap_spawner_sc2_stage1, 22}) {}
};

// The timed STATEs before the first hand-over state add up to 363 beats, which matches the length
// the stage table gives for scenario 2 stage 1. Every later STATE has length 0, so time alone
// never ends it. The first turn spawns one row-zero fairy at (8, -1) that slides in from column
// 16.
TEST_F(Sc2Stage1ScriptTest, TheTimedStatesFillTheSongAndStateZeroLastsSevenTurns) {
    const int32_t* lengths = sc2Stage1StateLengths();
    EXPECT_EQ(std::accumulate(lengths, lengths + kSc2Stage1FirstHandOverState, 0), 363);
    for (int s = kSc2Stage1FirstHandOverState; s < kSc2Stage1StateTableSize; ++s) EXPECT_EQ(lengths[s], 0);
    StringCode movement = 0, animation = 0, songs[kStageSongLayers] = {};
    int32_t length = 0;
    ASSERT_EQ(lookupStageTable(2, 1, movement, animation, length, songs), 0);
    EXPECT_EQ(length, 363);
    EXPECT_EQ(movement, StrCode("mp_spawner_sc2_stage1"));

    Turn();
    auto enemies = Enemies();
    ASSERT_EQ(enemies.size(), 1u);
    EXPECT_EQ(enemies[0]->movementKey, kFairy00);
    EXPECT_EQ(std::make_pair(enemies[0]->x, enemies[0]->y), std::make_pair(8, -1));
    EXPECT_EQ(enemies[0]->prevX, 16);
    // Six more turns make seven in all, and STATE 0 is already over. STATE 1 adds nothing on the
    // eighth turn, so Count() still reads 1.
    Turns(6);
    EXPECT_EQ(State(), 1);
    Turn();  // turn 8 of the song
    EXPECT_EQ(State(), 1);
    EXPECT_EQ(Count(), 1);
}

// Each case checks one row of the enemy-kind table at one difficulty: its hp, its kind and its
// animation key, with extra always zero. The ending checks that key 0 given to spawnSc2Stage1Enemy
// resolves to row zero's movement key and its Normal hp of 8.
TEST_F(Sc2Stage1ScriptTest, EnemyKindsTakeTheirHpByDifficultyAndKeyZeroIsRowZero) {
    struct Case {
        int row, difficulty, hp;
        StringCode kind, look;
    };
    const Case cases[] = {
        {kSc2Stage1Fairy00, kDifficultyLunatic, 9, kFairyLookA, StrCode("ap_zakofairy")},
        {kSc2Stage1Fairy01, kDifficultyNightmare, 10, kFairyLookC, StrCode("ap_zakofairy")},
        {kSc2Stage1Fairy02, kDifficultyEasy, 15, kFairyLookD, StrCode("ap_zakofairy")},
        {kSc2Stage1Walker03, kDifficultyNormal, 9, kFairyLookB, StrCode("ap_zakofairy")},
        {kSc2Stage1Rabbit01, kDifficultyNightmare, 25, kRabbitLookA, StrCode("ap_rabbit")},
        {kSc2Stage1Rabbit02, kDifficultyLunatic, 20, kRabbitLookB, StrCode("ap_rabbit")},
        {kSc2Stage1Unique1, kDifficultyNormal, 98, kUniqueFairyLook, StrCode("ap_fairy_uniques")},
        {kSc2Stage1Unique2, kDifficultyNightmare, 60, kUniqueFairyLook, StrCode("ap_fairy_uniques")},
        {kSc2Stage1Ball01, kDifficultyHard, 28, kYinYangBallLookA, StrCode("ap_onmyoBall")},
        {kSc2Stage1Ball02, kDifficultyEasy, 16, kYinYangBallLookB, StrCode("ap_onmyoBall")},
    };
    // The table is rebuilt for each case because hp depends on the difficulty passed to
    // buildSc2Stage1EnemyKinds.
    for (const Case& c : cases) {
        StageEnemyKind table[kSc2Stage1EnemyRows];
        buildSc2Stage1EnemyKinds(c.difficulty, table);
        EXPECT_EQ(table[c.row].hp, c.hp) << "row " << c.row;
        EXPECT_EQ(table[c.row].kind, c.kind) << "row " << c.row;
        EXPECT_EQ(table[c.row].animationKey, c.look) << "row " << c.row;
        EXPECT_EQ(table[c.row].extra, 0);
    }
    StageEnemyKind table[kSc2Stage1EnemyRows];
    buildSc2Stage1EnemyKinds(kDifficultyNormal, table);
    Entity* e = createEnemy();
    // Key 0, column 8, row 0.
    spawnSc2Stage1Enemy(spawner, table, e, 0, 8, 0);
    EXPECT_EQ(e->movementKey, kFairy00);
    EXPECT_EQ(e->hp, 8);
}

// The entry column comes from the spawn column. Columns above 16 enter from 18 and columns up to
// 16 enter from 16, while prevY always equals the spawn row. For example, column 17 gives 18 and
// column 9 gives 16.
TEST_F(Sc2Stage1ScriptTest, EnemiesSpawnedBeyondColumnSixteenSlideInFromEighteen) {
    StageEnemyKind table[kSc2Stage1EnemyRows];
    buildSc2Stage1EnemyKinds(kDifficultyNormal, table);
    for (auto [column, entry] : {std::pair{20, 18}, std::pair{17, 18}, std::pair{16, 16}, std::pair{9, 16}}) {
        Entity* e = createEnemy();
        spawnSc2Stage1Enemy(spawner, table, e, kBall01, column, 1);
        EXPECT_EQ(e->prevX, entry) << "column " << column;
        EXPECT_EQ(e->prevY, 1);
    }
}

// Walkers come every second turn. Turns 1, 5, 9 and 13 use row -2, and turns 3, 7, 11 and 15 use
// row 2. With seven walkers the last one comes on turn 13, and with eight it comes on turn 15. In
// every case the last walker stands on column 15 after sixteen turns, and the STATE has moved on
// by one.
TEST_F(Sc2Stage1ScriptTest, StateThreeSendsSevenWalkersOnNormalAndEightOnHardStateNineEightAlways) {
    struct Case {
        int state, difficulty;
        size_t walkers;
    };
    const Case cases[] = {
        {3, kDifficultyNormal, 7}, {3, kDifficultyEasy, 7}, {3, kDifficultyHard, 8},
        {9, kDifficultyEasy, 8},   {9, kDifficultyNormal, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("STATE " + std::to_string(c.state) + " difficulty " + std::to_string(c.difficulty));
        ClearEnemies();
        spawner->difficulty = c.difficulty;
        Enter(c.state);
        // A new walker is detected when the count grows, and Enemies(kWalker).back() is taken as
        // the newest one.
        std::vector<std::pair<int, int>> spawns;  // (turn, row)
        for (int turn = 1; turn <= 16; ++turn) {
            const size_t before = Enemies(kWalker).size();
            Turn();
            if (Enemies(kWalker).size() > before) spawns.push_back({turn, Enemies(kWalker).back()->y});
        }
        EXPECT_EQ(Enemies(kWalker).size(), c.walkers);
        ASSERT_EQ(spawns.size(), c.walkers);
        for (auto [turn, row] : spawns) EXPECT_EQ(row, turn % 4 == 1 ? -2 : 2) << "turn " << turn;
        EXPECT_EQ(spawns.back().first, c.walkers == 8 ? 15 : 13);
        EXPECT_EQ(Enemies(kWalker).back()->x, 15);
        EXPECT_EQ(State(), c.state + 1);
    }
}

// After eight turns of STATE 5 there are two balls. The first targets (1, 1) and enters from 18
// because it spawned at column 20. The second targets column -1. On turn 9 a third ball comes only
// if one live enemy remains.
TEST_F(Sc2Stage1ScriptTest, StateFivesThirdBallComesOnlyOntoANearlyEmptyField) {
    for (int others : {1, 2}) {
        SCOPED_TRACE(std::to_string(others) + " live enemies on turn 9");
        ClearEnemies();
        Enter(5);
        Turns(8);
        auto balls = Enemies(kBall01);
        ASSERT_EQ(balls.size(), 2u);
        EXPECT_EQ(balls[0]->moveWork[0], 1);  // target (1, 1)
        EXPECT_EQ(balls[0]->moveWork[1], 1);
        EXPECT_EQ(balls[0]->prevX, 18);       // spawned at column 20
        EXPECT_EQ(balls[1]->moveWork[0], -1);
        // Clearing the flags removes the second ball and leaves one live enemy. The ball count
        // then reads two in both cases, so the third ball is told apart by its column.
        if (others == 1) balls[1]->flags = 0;
        Turn();
        EXPECT_EQ(Enemies(kBall01).size(), 2u);
        const auto after = Enemies(kBall01);
        // After its first step, the new ball is the only one standing on column 19.
        const bool third = std::any_of(after.begin(), after.end(), [](Entity* b) { return b->x == 19; });
        EXPECT_EQ(third, others == 1);
    }
}

// After three turns of STATE 4, the rabbit on row 2 starts its zig-zag going up and the rabbit on
// row -2 starts going down. The second rabbit enters from column 16.
TEST_F(Sc2Stage1ScriptTest, RabbitsOfStateFourStartTheirZigZagByPhase) {
    Enter(4);
    Turns(3);
    auto rabbits = Enemies(kRabbit);
    ASSERT_EQ(rabbits.size(), 2u);
    EXPECT_EQ(rabbits[0]->y, 2);
    EXPECT_EQ(rabbits[0]->moveWork[kRabbitPhaseWord], kRabbitPhaseUpFirst);
    EXPECT_EQ(rabbits[1]->y, -2);
    EXPECT_EQ(rabbits[1]->moveWork[kRabbitPhaseWord], kRabbitPhaseDownFirst);
    EXPECT_EQ(rabbits[1]->prevX, 16);
}

// On Nightmare, the key-zero entries of STATE 10 become three row-zero fairies on column 8. They
// take rows 0, 1 and -1, with the Nightmare hp of 9 and kFairyLookA.
TEST_F(Sc2Stage1ScriptTest, StateTensKeyZeroSpawnsAreRowZeroFairies) {
    spawner->difficulty = kDifficultyNightmare;
    Enter(10);
    Turn();
    auto enemies = Enemies();
    ASSERT_EQ(enemies.size(), 3u);
    const int rows[] = {0, 1, -1};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(enemies[i]->movementKey, kFairy00);
        EXPECT_EQ(enemies[i]->kind, kFairyLookA);
        EXPECT_EQ(enemies[i]->hp, 9);
        EXPECT_EQ(enemies[i]->x, 8);
        EXPECT_EQ(enemies[i]->y, rows[i]);
    }
}

// What STATE 11 spawned on each turn: (turn, movement key).
std::vector<std::pair<int, StringCode>> EscortSpawns(Entity* spawner, const std::function<void(int)>& beforeTurn) {
    std::vector<std::pair<int, StringCode>> out;
    std::vector<const Entity*> seen;
    // Runs 64 turns by calling the movement handler directly. beforeTurn runs first on each turn
    // so a test can change the field. Enemies already recorded are skipped through seen, and guard
    // balls are left out.
    for (int turn = 1; turn <= 64; ++turn) {
        beforeTurn(turn);
        mp_spawner_sc2_stage1(spawner);
        for (Entity& e : GameControl::GetInstance().activeWorld().enemies) {
            if (!e.isLive() || std::find(seen.begin(), seen.end(), &e) != seen.end()) continue;
            seen.push_back(&e);
            if (e.movementKey != kSc2UniqueGuardKey) out.push_back({turn, e.movementKey});
        }
    }
    return out;
}

// The player's row is set to -1 first, so that kFairy01 spawns can be checked against it. The
// small fairies come on k = 5, 13, ..., 57. Turns 5, 21, 37 and 53 each bring one kFairy01, turns
// 13, 29 and 45 each bring two kFairy00, and turn 57 brings one kFairy00. After 64 turns the
// script is in STATE 12.
TEST_F(Sc2Stage1ScriptTest, WhileTheUniqueFairyLivesOnlySmallFairiesJoinIt) {
    live().player.y = -1;
    Enter(11);
    const auto spawns = EscortSpawns(spawner, [](int) {});
    std::vector<std::pair<int, StringCode>> expected = {{1, kSc2UniqueFairy1Key}};
    for (int k = 5; k <= 57; k += 8) {
        expected.push_back({k, k % 16 == 5 ? kFairy01 : kFairy00});
        if (k % 16 == 13) expected.push_back({k, kFairy00});
    }
    EXPECT_EQ(spawns, expected);
    for (Entity* f : Enemies(kFairy01)) {
        EXPECT_EQ(f->x, 10);
        EXPECT_EQ(f->y, -1) << "on the player's row";
    }
    EXPECT_EQ(State(), 12);
}

// On turn 3 the unique fairy is either marked dying or removed, and both cases count as gone. From
// then on, flying balls come on turns 9, 25, 41 and 57, aimed at (0, 0) and entering from 18.
// Homing balls come on turns 17, 33 and 49. Nothing but guard balls spawns after turn 57.
TEST_F(Sc2Stage1ScriptTest, OnceTheUniqueFairyIsGoneOrDyingBallsComeTooUpToTurnFiftySeven) {
    for (bool dying : {true, false}) {
        SCOPED_TRACE(dying ? "dying" : "gone");
        ClearEnemies();
        Enter(11);
        const auto spawns = EscortSpawns(spawner, [&](int turn) {
            if (turn != 3) return;
            Entity* fairy = findEnemyByMovement(kSc2UniqueFairy1Key);
            if (dying) fairy->flags |= kEntityDying;
            else fairy->flags = 0;
        });
        std::vector<int> homing, flying;
        for (auto [turn, key] : spawns) {
            if (key == kBall02) homing.push_back(turn);
            if (key == kBall01) flying.push_back(turn);
            EXPECT_LE(turn, 57);
        }
        EXPECT_EQ(homing, (std::vector<int>{17, 33, 49}));
        EXPECT_EQ(flying, (std::vector<int>{9, 25, 41, 57}));
        for (Entity* b : Enemies(kBall01)) {
            EXPECT_EQ(b->moveWork[kBallTargetColumnWord], 0);
            EXPECT_EQ(b->moveWork[kBallTargetRowWord], 0);
            EXPECT_EQ(b->prevX, 18);
        }
    }
}

// A hitTimer of 3 set before the hand-over makes the count read 1 after that turn. A sectionState
// of 5 then lets the script reach the pre-boss talk. Ending the talk starts the boss and resets
// the count to 0. One turn with a hitTimer during the fight makes it 1. After the boss is removed,
// the next turn chooses the post-boss talk: the normal one if there were any hits, the no-hit one
// otherwise.
TEST_F(Sc2Stage1ScriptTest, TheHitCountStartsAtTheBossAndChoosesThePostBossTalk) {
    for (bool hitDuringFight : {false, true}) {
        SCOPED_TRACE(hitDuringFight ? "hit during the fight" : "no hit");
        ClearEnemies();
        game().sectionState = 0;
        live().player.hitTimer = 3;  // hits before the boss do not count
        Enter(kSc2Stage1FirstHandOverState);
        Turn();
        EXPECT_EQ(spawner->moveWork[kSc2Stage1HitTurns], 1);
        live().player.hitTimer = 0;
        game().sectionState = 5;
        Turn();
        ASSERT_EQ(State(), kSc2Stage1FirstHandOverState + 1);
        Entity* talk = getSpawnerPtr(static_cast<EntityHandle>(spawner->moveWork[kStageWordTalkSpawner]));
        ASSERT_NE(talk, nullptr);
        EXPECT_EQ(talk->spriteId, kSc2Stage1PreBossTalk);
        talk->moveWork[1] = 1;  // the end, without a cue
        Turn();
        ASSERT_EQ(State(), kSc2Stage1FirstHandOverState + 2);
        Entity* boss = Word(kStageWordBossHandle);
        ASSERT_NE(boss, nullptr);
        EXPECT_EQ(spawner->moveWork[kSc2Stage1HitTurns], 0);
        if (hitDuringFight) live().player.hitTimer = 2;
        Turn();
        live().player.hitTimer = 0;
        EXPECT_EQ(spawner->moveWork[kSc2Stage1HitTurns], hitDuringFight ? 1 : 0);
        boss->flags = 0;
        Turn();
        ASSERT_EQ(State(), kSc2Stage1FirstHandOverState + 3);
        Turn();
        Entity* post = getSpawnerPtr(static_cast<EntityHandle>(spawner->moveWork[kStageWordTalkSpawner]));
        ASSERT_NE(post, nullptr);
        EXPECT_EQ(post->spriteId, hitDuringFight ? kSc2Stage1PostBossTalk : kSc2Stage1PostBossTalkNoHit);
        // Removes the post-boss talk so the next pass starts without a leftover spawner.
        post->flags = 0;
    }
}

// On its first turn from the boss start, the script resets a count of 12 to 0. Dorena then stands
// guarded on (9, 0), entering from (16, 0), with no movement, 500 hp and two phases. On the next
// turn the guard is dropped, her movement is set, the STATE becomes the hand-over state plus two,
// and the boss song is requested.
TEST_F(Sc2Stage1ScriptTest, RestartedAtTheBossDorenaStandsThenStartsWithTheHitCountAtZero) {
    spawner->moveWork[kSc2Stage1HitTurns] = 12;
    Enter(kStageStateBossStart);
    Turn();
    Entity* boss = Word(kStageWordBossHandle);
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(spawner->moveWork[kSc2Stage1HitTurns], 0);
    EXPECT_EQ(boss->kind, kDorenaKind);
    EXPECT_EQ(boss->animationKey, StrCode("ap_dorena"));
    EXPECT_EQ(boss->phaseCount, 2);
    EXPECT_EQ(boss->hp, 500);
    EXPECT_EQ(boss->maxHp, 500);
    EXPECT_EQ(boss->flags, uint64_t{kEntityLive | kEntityGuarded});
    EXPECT_EQ(std::make_pair(boss->x, boss->y), std::make_pair(9, 0));
    EXPECT_EQ(std::make_pair(boss->prevX, boss->prevY), std::make_pair(16, 0));
    EXPECT_EQ(boss->movementKey, 0u);
    EXPECT_EQ(boss->difficulty, kDifficultyNormal);
    Turn();
    EXPECT_EQ(State(), kSc2Stage1FirstHandOverState + 2);
    EXPECT_FALSE(boss->flags & kEntityGuarded);
    EXPECT_EQ(boss->movementKey, StrCode("mp_sc2_boss1_dorena01"));
    EXPECT_EQ(game().sectionStartRequest.bgm[0], StrCode("sc2-boss1-dorena"));
}

// From STATE 11, the animation handler moves straight to the first hand-over state and sets the
// beat clock to 363, the sum of the timed lengths.
TEST_F(Sc2Stage1ScriptTest, JumpToBossGoesToStateTwentyAtBeat363) {
    ChooseJumpToBoss();
    Enter(11);
    ap_spawner_sc2_stage1(spawner, nullptr);
    EXPECT_EQ(State(), kSc2Stage1FirstHandOverState);
    EXPECT_EQ(game().beatClock.beat, 363);
}

TEST_F(Sc2Stage1ScriptTest, DebugNextFromStateElevenEntersStateTwelveAtBeat235) {
    Enter(11);
    Turn();
    DebugInput("debug-gonext")->downFrames = 1;
    ap_spawner_sc2_stage1(spawner, nullptr);
    EXPECT_EQ(State(), 12);
    // 235 beats: STATE 0's 7, ten STATEs of 16 each and STATE 11's 64. The field is emptied on the
    // way.
    EXPECT_EQ(game().beatClock.beat, 7 + 16 * 10 + 64);
    EXPECT_TRUE(Enemies().empty());
}

}  // namespace
