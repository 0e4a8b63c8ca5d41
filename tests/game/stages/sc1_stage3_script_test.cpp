// Scenario 1 stage 3's script driven turn by turn: its enemy table and
// STATE lengths, the dance section and its leader, the repeat STATEs with
// their crowd limits, the ghosts, STATE 25's following fairies, the debug
// jumps of the per-turn and per-frame parts, and the boss start.
#include "game/stages/scenario1/sc1_stage3_script.h"

#include <algorithm>
#include <numeric>
#include <set>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/player/ice_character.h"
#include "game/stages/scenario1/sc1_stage1_enemies.h"
#include "game/stages/scenario1/sc1_stage3_enemies.h"
#include "game/stages/stage_machine.h"
#include "game/stages/stage_patterns.h"
#include "game/stages/stage_table.h"
#include "game/world/entities/entity_pools.h"
#include "tests/support/stage_script_fixture.h"

namespace {

// Movement keys the script hands its enemies; the tests find enemies by these. The charger key
// belongs to stage 2 and still turns up in STATE 0's wave.
constexpr StringCode kMagicRabbit01 = StrCode("mp_magirabbit_s3_01");
constexpr StringCode kFairy01 = StrCode("mp_fairy_s3_01");
constexpr StringCode kFairy02 = StrCode("mp_fairy_s3_02");
constexpr StringCode kFairy03 = StrCode("mp_fairy_s3_03");
constexpr StringCode kGhost = StrCode("mp_ghost_s3_01");
constexpr StringCode kDancer01 = StrCode("mp_dance_rabbit_s3_01");
constexpr StringCode kDancer02 = StrCode("mp_dance_rabbit_s3_02");
constexpr StringCode kLeader = StrCode("mp_dance_rabbit_s3_03");
constexpr StringCode kCharger01 = StrCode("mp_charger_s2_01");
// The boss's kind as the script writes it, compared only as it stands.
constexpr StringCode kHollinKind = 0xA3508F3434AA0DEEull;

using CellPair = std::pair<int, int>;

// Each test drives the spawner by turns and frames, reading its STATE through State() and its turn
// count within the STATE through Count().
class Sc1Stage3ScriptTest : public StageScriptFixture {
protected:
    // Binds the fixture to the stage 3 spawner's movement and animation keys and to its two
    // pattern functions.
    Sc1Stage3ScriptTest()
        : StageScriptFixture({StrCode("mp_spawner_sc1_stage3"), StrCode("ap_spawner_sc1_stage3"),
                              mp_spawner_sc1_stage3, ap_spawner_sc1_stage3, 18}) {}
    // Registers the spawner patterns and every stage's enemy patterns the script can spawn, so
    // that keys from earlier stages, such as the stage 2 charger, resolve.
    void RegisterPatterns() override {
        registerSpawnerPatterns();
        registerSc1Stage1EnemyPatterns();
        registerSc1Stage2EnemyPatterns();
        registerSc1Stage3EnemyPatterns();
    }
    // A set, so the order of the pool does not matter and the expected cells can be written as a
    // literal.
    std::set<CellPair> Cells(StringCode key) {
        std::set<CellPair> out;
        for (Entity* e : Enemies(key)) out.insert({e->x, e->y});
        return out;
    }
    // Idle enemies far off, standing still while the script runs.
    void Crowd(int n) {
        // Each has hp 1, so it counts as live in the script's crowd checks. The case tables add
        // these to the turn's own spawns: 6 others plus one dancer make 7 live.
        for (int i = 0; i < n; ++i) {
            Entity* e = createEnemy();
            e->x = 17;
            e->y = 0;
            e->hp = 1;
        }
    }
};

// moveStageToState sets the beat clock to the sum of the lengths before the target STATE. STATE 6
// lands on beat 87, the sum of lengths 0 to 5. Every hand-over STATE lands on 487, because those
// STATEs add nothing.
TEST_F(Sc1Stage3ScriptTest, TheTimedStatesLastTheSongAndJumpsSeekToTheirFirstBeat) {
    const int32_t* lengths = sc1Stage3StateLengths();
    // The timed STATEs together cover the song's 487 beats. The hand-over STATEs after them have
    // length 0 and are not counted.
    EXPECT_EQ(std::accumulate(lengths, lengths + kSc1Stage3FirstHandOverState, 0), 487);
    EXPECT_EQ(lengths[0], 15);
    for (int s : {5, 15, 25}) EXPECT_EQ(lengths[s], 8) << "STATE " << s;
    for (int i = kSc1Stage3FirstHandOverState; i < kSc1Stage3StateTableSize; ++i) EXPECT_EQ(lengths[i], 0);
    const std::pair<int, int> jumps[] = {{6, 87}, {16, 239}, {32, 487}, {40, 487}, {60, 487}};
    for (auto [state, beat] : jumps) {
        moveStageToState(spawner, state, StageStateLengths{lengths, kSc1Stage3StateTableSize});
        EXPECT_EQ(game().beatClock.beat, beat) << "STATE " << state;
    }
}

// Builds the enemy table once per difficulty and checks three rows' hp. It then checks that an
// unknown movement key falls back to the first magic rabbit with that difficulty's rabbit hp.
TEST_F(Sc1Stage3ScriptTest, TheTableGivesHpByDifficultyAndGhostsEnterFromBehindThePlayer) {
    struct Case {
        int difficulty;
        int rabbitHp, ghostHp, carrier05Hp;
    };
    const Case cases[] = {{kDifficultyEasy, 120, 30, 100}, {kDifficultyHard, 125, 38, 200},
                          {kDifficultyLunatic, 130, 42, 220}, {kDifficultyNightmare, 150, 45, 220}};
    for (const Case& c : cases) {
        spawner->difficulty = c.difficulty;
        StageEnemyKind table[kSc1Stage3EnemyRows];
        buildSc1Stage3EnemyTable(spawner, table);
        EXPECT_EQ(table[kSc1Stage3MagicRabbit01].hp, c.rabbitHp);
        EXPECT_EQ(table[kSc1Stage3Ghost01].hp, c.ghostHp);
        EXPECT_EQ(table[kSc1Stage3Carrier05].hp, c.carrier05Hp);
        Entity* unknown = createEnemy();
        // The key matches no row, so the spawned enemy takes the magic rabbit's movement, look,
        // animation and hp.
        spawnSc1Stage3Enemy(spawner, table, unknown, StrCode("mp_no_such_enemy"), 9, 1, 16);
        EXPECT_EQ(unknown->movementKey, kMagicRabbit01);
        EXPECT_EQ(unknown->kind, kMagicRabbitLookA);
        EXPECT_EQ(unknown->animationKey, StrCode("ap_magirabbit"));
        EXPECT_EQ(unknown->hp, c.rabbitHp);
    }
    // Back on NORMAL, the ghost spawned in STATE 11 has hp 32, a value missing from the case
    // table.
    spawner->difficulty = kDifficultyNormal;
    ClearEnemies();
    Enter(11);
    Turn();
    const auto ghosts = Enemies(kGhost);
    ASSERT_EQ(ghosts.size(), 1u);
    EXPECT_EQ(CellPair(ghosts[0]->x, ghosts[0]->y), CellPair(-5, -2));
    // prevX of -16 against x of -5 is how the ghost enters from the player's side, while the
    // fairies' prevX of 16 brings them in from the right.
    EXPECT_EQ(ghosts[0]->prevX, -16);
    EXPECT_EQ(ghosts[0]->kind, kGhostLookB);
    EXPECT_EQ(ghosts[0]->animationKey, StrCode("ap_ghost"));
    EXPECT_EQ(ghosts[0]->hp, 32);
    for (Entity* f : Enemies(kFairy01)) EXPECT_EQ(f->prevX, 16);
}

// STATE 0 lasts 15 turns: 1 + 13 turns leave it at STATE 0 and the 15th moves on. Repeat STATEs 10
// and 20 need one turn more: 1 + 14 stay put and the 16th advances.
TEST_F(Sc1Stage3ScriptTest, StateZeroEndsAfterFifteenTurnsAndItsRepeatsAfterSixteenToppingTheIceUp) {
    game().setCharacterType(kCharacterIce);
    Entity& p = live().player;
    p.kind = StrCode("dorena");
    p.hp = p.maxHp = 12000;
    spawner->difficulty = kDifficultyHard;
    Turn();
    // On an ice character, the first turn raises the charge to at least 50.
    EXPECT_GE(iceChargeValue(&p), 50.0);
    EXPECT_EQ(Cells(kMagicRabbit01), (std::set<CellPair>{{9, 0}}));
    EXPECT_EQ(Cells(kCharger01), (std::set<CellPair>{{8, 0}}));
    Turns(13);
    EXPECT_EQ(State(), 0);
    Turn();
    EXPECT_EQ(State(), 1);
    for (const int repeat : {10, 20}) {
        ClearEnemies();
        // Zeroes both charge sources so that the top-up in the repeat STATE is seen again, not
        // carried over.
        p.chargeCounter = 0;
        p.icePoints = 0;
        ASSERT_LT(iceChargeValue(&p), 50.0);
        Enter(repeat);
        Turn();
        EXPECT_GE(iceChargeValue(&p), 50.0) << "STATE " << repeat;
        EXPECT_EQ(State(), repeat);
        EXPECT_EQ(Count(), 1);
        EXPECT_EQ(Enemies(kMagicRabbit01).size(), 1u);
        EXPECT_EQ(Enemies(kCharger01).size(), 1u);
        Turns(14);
        EXPECT_EQ(State(), repeat) << "its 15th turn does not end it";
        Turn();
        EXPECT_EQ(State(), repeat + 1);
        // Count() is back to 0 because the next STATE has just begun.
        EXPECT_EQ(Count(), 0);
        EXPECT_EQ(Enemies(kMagicRabbit01).size(), 1u) << "the repeat of the 16th turn spawns nothing";
    }
}

// Enter(7, 2) marks two turns as done, so the next Turn is STATE 7's third. Its kind 01 dancer
// starts at beat 19, unmirrored. STATE 9's first turn gives a kind 02 dancer at beat 49 with the
// mirror flag set.
TEST_F(Sc1Stage3ScriptTest, DancersGetTheirBeatAndMirrorFlag) {
    Enter(7, 2);
    Turn();  // turn 3
    const auto dancers = Enemies(kDancer01);
    ASSERT_EQ(dancers.size(), 1u);
    EXPECT_EQ(dancers[0]->moveWork[kDanceWordBeat], 19);
    EXPECT_EQ(dancers[0]->moveWork[kDanceWordMirror], 0);
    EXPECT_EQ(CellPair(dancers[0]->x, dancers[0]->y), CellPair(14, 0));
    ClearEnemies();
    Enter(9);
    Turn();
    const auto twins = Enemies(kDancer02);
    ASSERT_EQ(twins.size(), 1u);
    EXPECT_EQ(twins[0]->moveWork[kDanceWordBeat], 49);
    EXPECT_EQ(twins[0]->moveWork[kDanceWordMirror], 1);
}

// A leader appears only on leader turns and only if the field holds at most one live enemy,
// counting the turn's own dancer. On EASY it appears only on turns 5 and 13.
TEST_F(Sc1Stage3ScriptTest, TheDanceLeaderComesOnlyOnAnEmptyField) {
    struct Case {
        int difficulty;
        int turn;     // of STATE 6
        int others;   // idle enemies already on the field
        bool leader;
    };
    const Case cases[] = {
        {kDifficultyNormal, 1, 0, true},   // the turn's dancer is the only one
        {kDifficultyNormal, 1, 1, false},
        {kDifficultyNormal, 5, 1, true},   // no dancer on turn 5: one live is enough
        {kDifficultyNormal, 5, 2, false},
        {kDifficultyNormal, 13, 0, true},
        {kDifficultyNormal, 3, 0, false},  // not a leader turn
        {kDifficultyEasy, 1, 0, false},    // EASY tries turns 5 and 13 only
        {kDifficultyEasy, 9, 0, false},
        {kDifficultyEasy, 5, 0, true},
        {kDifficultyEasy, 13, 0, true},
    };
    for (const Case& c : cases) {
        ClearEnemies();
        spawner->difficulty = c.difficulty;
        Crowd(c.others);
        // c.turn - 1 turns are marked done, so the Turn below is the case's turn.
        Enter(6, c.turn - 1);
        Turn();
        const auto leaders = Enemies(kLeader);
        EXPECT_EQ(leaders.size(), c.leader ? 1u : 0u)
            << "difficulty " << c.difficulty << " turn " << c.turn << " others " << c.others;
        if (leaders.empty()) continue;
        EXPECT_EQ(CellPair(leaders[0]->x, leaders[0]->y), CellPair(13, 0));
        EXPECT_EQ(leaders[0]->moveWork[kDanceWordMirror], 1);
        // The leader's beat word equals its STATE 6 turn, and it is always mirrored at (13, 0).
        EXPECT_EQ(leaders[0]->moveWork[kDanceWordBeat], c.turn);
    }
}

// The crowd limits follow from the cases: HARD allows 6 live and not 7, NORMAL 4 and not 5,
// LUNATIC 9 and not 10. NIGHTMARE still spawns with 41 live.
TEST_F(Sc1Stage3ScriptTest, RepeatStatesAddTheirFairiesOnlyWithinTheCrowdLimit) {
    struct Case {
        int state, difficulty, others;
        bool fairies;
    };
    // The counts are taken after the repeated turn's dancer is placed.
    const Case cases[] = {
        {16, kDifficultyHard, 6, false},    // 7 live
        {16, kDifficultyHard, 5, true},     // 6 live
        {16, kDifficultyNormal, 3, true},   // 4 live
        {16, kDifficultyNormal, 4, false},
        {19, kDifficultyLunatic, 8, true},  // 9 live
        {19, kDifficultyLunatic, 9, false},
        {17, kDifficultyNightmare, 40, true},
        {26, kDifficultyNormal, 20, true},  // STATE 26 knows no limit ...
        {26, kDifficultyEasy, 0, false},    // ... but skips EASY
    };
    for (const Case& c : cases) {
        ClearEnemies();
        spawner->difficulty = c.difficulty;
        Crowd(c.others);
        Enter(c.state);
        Turn();
        // STATE 19 adds three fairies; the other repeat STATEs add two.
        EXPECT_EQ(Enemies(kFairy01).size(), c.fairies ? static_cast<size_t>(c.state == 19 ? 3 : 2) : 0u)
            << "STATE " << c.state << " difficulty " << c.difficulty << " others " << c.others;
        // The repeat STATEs reuse dance turns, but never their leader.
        EXPECT_EQ(Enemies(kLeader).size(), 0u);
    }
}

// The ghost is placed before the fairies are counted, so it counts toward their limit. On EASY in
// STATE 27, 2 others plus the dancer make 3 live, the ghost makes 4, and the fairies still come.
TEST_F(Sc1Stage3ScriptTest, LateRepeatGhostsDependOnDifficultyAndCrowd) {
    struct Case {
        int state, difficulty, others;
        bool ghost;
        size_t fairies;
    };
    const Case cases[] = {
        {28, kDifficultyEasy, 0, false, 2},    {28, kDifficultyNormal, 0, false, 2},
        {28, kDifficultyHard, 4, true, 2},     // 5 live with the dancer
        {28, kDifficultyHard, 5, false, 2},    // 6 live; the fairies' limit is 6
        {28, kDifficultyLunatic, 12, true, 0},
        {27, kDifficultyEasy, 2, true, 2},     // 3 live: the ghost, then 4 live: the fairies too
        {27, kDifficultyEasy, 3, false, 2},
        {27, kDifficultyNormal, 3, true, 0},   // the ghost makes 5: no fairies
        {29, kDifficultyNormal, 2, true, 3},
    };
    for (const Case& c : cases) {
        ClearEnemies();
        spawner->difficulty = c.difficulty;
        Crowd(c.others);
        Enter(c.state);
        Turn();
        const auto ghosts = Enemies(kGhost);
        EXPECT_EQ(ghosts.size(), c.ghost ? 1u : 0u) << "STATE " << c.state << " difficulty " << c.difficulty;
        if (!ghosts.empty()) {
            EXPECT_EQ(ghosts[0]->x, -5);
            // STATE 27's ghost enters on row -2; STATEs 28 and 29 send theirs to row 2.
            EXPECT_EQ(ghosts[0]->y, c.state == 27 ? -2 : 2);
        }
        EXPECT_EQ(Enemies(kFairy01).size(), c.fairies) << "STATE " << c.state << " difficulty " << c.difficulty;
    }
}

// The first two fairies follow the player's row. From row -1 they take rows -2 and -1, from row 0
// both take row 0, and from row 2 they take rows 2 and 1.
TEST_F(Sc1Stage3ScriptTest, StateTwentyFiveSendsItsFirstFairiesToThePlayersSide) {
    struct Case {
        int playerRow;
        int first, second;
    };
    const Case cases[] = {{-1, -2, -1}, {0, 0, 0}, {2, 2, 1}};
    for (const Case& c : cases) {
        ClearEnemies();
        live().player.y = c.playerRow;
        Enter(25);
        Turn();
        EXPECT_EQ(Cells(kFairy02), (std::set<CellPair>{{10, c.first}})) << "player row " << c.playerRow;
        // The second fairy arrives on the third turn, one column nearer, at x 9.
        Turns(2);
        EXPECT_EQ(Cells(kFairy02), (std::set<CellPair>{{10, c.first}, {9, c.second}}));
    }
}

// STATE 21 sets five formation fairies on alternating rows -2 and -1 in mode 0, numbered 1 to 5.
// Its item carrier's handle is kept in the talk-spawner word.
TEST_F(Sc1Stage3ScriptTest, FormationsAndCarriersComeWhereTheScriptPutsThem) {
    Enter(21);
    Turns(5);
    std::set<std::vector<int>> fairies;  // (x, y, mode, count)
    for (Entity* f : Enemies(kFairy03)) {
        fairies.insert({f->x, f->y, f->moveWork[kFormationWordMode], f->moveWork[kFormationWordCount]});
    }
    EXPECT_EQ(fairies, (std::set<std::vector<int>>{
                           {6, -2, 0, 1}, {7, -1, 0, 2}, {8, -2, 0, 3}, {9, -1, 0, 4}, {10, -2, 0, 5}}));
    Entity* carrier = getEnemyPtr(static_cast<EntityHandle>(spawner->moveWork[kStageWordTalkSpawner]));
    ASSERT_NE(carrier, nullptr);
    EXPECT_EQ(carrier->movementKey, StrCode("mp_itemCarrier06"));
    EXPECT_EQ(CellPair(carrier->x, carrier->y), CellPair(11, -1));

    ClearEnemies();
    // STATE 24's formation runs in mode 1 on rows 2 and 1. Its fifth member carries count 8, not
    // 5.
    Enter(24);
    Turns(8);
    std::set<std::vector<int>> late;
    for (Entity* f : Enemies(kFairy03)) {
        late.insert({f->x, f->y, f->moveWork[kFormationWordMode], f->moveWork[kFormationWordCount]});
    }
    EXPECT_EQ(late, (std::set<std::vector<int>>{
                        {6, 2, 1, 1}, {7, 1, 1, 2}, {8, 2, 1, 3}, {9, 1, 1, 4}, {10, 1, 1, 8}}));
}

// A press seen by the turn moves one STATE, sets the beat to that STATE's start, keeps the field
// and runs the new STATE's first turn. The frame ignores that same press, and takes a fresh one
// that the turn did not see, clearing the field when it does.
TEST_F(Sc1Stage3ScriptTest, ATurnsDebugJumpMovesOneStateAndKeepsTheField) {
    GameInput* next = DebugInput("debug-gonext");
    GameInput* prev = DebugInput("debug-goprev");
    Entity* stay = createEnemy();
    stay->x = 12;
    stay->hp = 1;
    Enter(5, 3);
    next->downFrames = 1;
    Turn();
    EXPECT_EQ(State(), 6);
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(game().beatClock.beat, 87);
    EXPECT_TRUE(stay->isLive()) << "the turn's jump keeps the field";
    EXPECT_EQ(Enemies(kDancer01).size(), 1u) << "and runs the new STATE's first turn";
    Frame();  // the same press, seen again by the frame
    EXPECT_EQ(State(), 6);
    // A held press, with downFrames at 2, is new to neither part, so nothing moves.
    next->downFrames = 2;
    Turn();
    Frame();
    EXPECT_EQ(State(), 6);
    next->downFrames = 1;  // a new press the turn does not see: the frame takes it
    Frame();
    EXPECT_EQ(State(), 7);
    EXPECT_FALSE(stay->isLive()) << "the frame's jump clears the field";
    next->downFrames = 0;

    // Inside a repeat STATE the repeated turn does not take the press again.
    Enter(17, 4);
    next->downFrames = 1;
    Turn();
    EXPECT_EQ(State(), 18);
    EXPECT_EQ(game().beatClock.beat, 271) << "STATE 18's first beat, not STATE 9's";
    next->downFrames = 0;

    // Going back stops at STATE 0.
    Enter(0, 6);
    prev->downFrames = 1;
    Turn();
    EXPECT_EQ(State(), 0);
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(game().beatClock.beat, 0);
    Frame();
    EXPECT_EQ(State(), 0);
}

// With simulating set, the press is ignored: STATE 3's fifth turn runs normally and Count()
// reaches 5.
TEST_F(Sc1Stage3ScriptTest, TheSimulatedTurnTakesNoDebugJump) {
    GameInput* next = DebugInput("debug-gonext");
    Enter(3, 4);
    next->downFrames = 1;
    game().simulating = 1;
    Turn();
    game().simulating = 0;
    EXPECT_EQ(State(), 3);
    EXPECT_EQ(Count(), 5);
}

// Jump-to-boss, taken by the frame, leaves a timed STATE for the first hand-over STATE with the
// beat at the song's end.
TEST_F(Sc1Stage3ScriptTest, JumpToBossMovesToStateThirtyTwoAtTheSongsEnd) {
    ChooseJumpToBoss();
    Enter(12, 3);
    Frame();
    EXPECT_EQ(State(), kSc1Stage3FirstHandOverState);
    EXPECT_EQ(game().beatClock.beat, 487);
}

// The talk word holds the STATE 21 carrier, which is not a talk spawner. The talk therefore counts
// as finished, the boss is made, and the carrier is left alive.
TEST_F(Sc1Stage3ScriptTest, AJumpIntoThePreBossTalkLeavesTheCarrierInTheTalkWordAlone) {
    Enter(21);
    Turn();
    Entity* carrier = getEnemyPtr(static_cast<EntityHandle>(spawner->moveWork[kStageWordTalkSpawner]));
    ASSERT_NE(carrier, nullptr);
    Enter(kSc1Stage3FirstHandOverState + 1);
    Turn();  // no talk spawner behind the word: the scene counts as over
    EXPECT_EQ(State(), kSc1Stage3FirstHandOverState + 2);
    Entity* boss = getEnemyPtr(static_cast<EntityHandle>(spawner->moveWork[kStageWordBossHandle]));
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(boss->kind, kHollinKind);
    EXPECT_TRUE(carrier->isLive()) << "the carrier is no talk spawner to free";
}

// On the first turn the boss is made guarded at (9, 0), entering from x 16 with 500 hp and 4
// phases. The next turn lifts the guard, sets her first movement and moves the script to the fight
// STATE.
TEST_F(Sc1Stage3ScriptTest, StartedAtTheBossTheScriptMakesHollinAndStartsHerFight) {
    Enter(kStageStateBossStart);
    Turn();
    Entity* boss = getEnemyPtr(static_cast<EntityHandle>(spawner->moveWork[kStageWordBossHandle]));
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(boss->kind, kHollinKind);
    EXPECT_EQ(boss->animationKey, StrCode("ap_holchan"));
    EXPECT_EQ(boss->phaseCount, 4);
    EXPECT_EQ(boss->hp, 500);
    EXPECT_EQ(CellPair(boss->x, boss->y), CellPair(9, 0));
    EXPECT_EQ(boss->prevX, 16);
    EXPECT_TRUE(boss->flags & kEntityGuarded);
    Turn();
    EXPECT_EQ(State(), kSc1Stage3FirstHandOverState + 2);
    EXPECT_FALSE(boss->flags & kEntityGuarded);
    EXPECT_EQ(boss->movementKey, StrCode("mp_3boss_holchan01"));
}

}  // namespace
