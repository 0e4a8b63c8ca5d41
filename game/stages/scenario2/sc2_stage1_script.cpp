/*
 * Drives scenario 2 stage 1 on the stage script machine, one call of mp_spawner_sc2_stage1 per
 * turn. Each turn it rebuilds the enemy-kind table for the spawner's difficulty, counts the turn
 * and any turn on which the player's hit timer runs, then runs either a timed STATE (0 to 19) or
 * the hand-over. A timed STATE fires every kSpawns entry whose STATE and TURN-COUNT match, in
 * table order, adds the first unique fairy's escort in STATE 11, and then passes the STATE's
 * length from kStateLengths to the machine. Every spawn goes through spawnSc2Stage1Enemy, which
 * finds the row by movement key and picks the entry column from x. kStateLengths fills only
 * entries 0 to 19; the nine hand-over entries are zero.
 */
#include "game/stages/scenario2/sc2_stage1_script.h"

#include <algorithm>

#include "game/stages/scenario1/sc1_stage1_enemies.h"
#include "game/stages/scenario1/sc1_stage2_enemies.h"
#include "game/stages/scenario1/sc1_stage4_enemies.h"
#include "game/stages/scenario2/sc2_stage1_enemies.h"
#include "game/stages/stage_table.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/entities/game_control.h"

namespace {

// Spawns at x up to 16 slide in from column 16 and those further out slide in from 18: x = 15 uses
// 16, while x = 19 or 20 uses 18.
constexpr int kEntryColumn = 16;
constexpr int kFarEntryColumn = 18;

// The hand-over STATEs have no length.
constexpr int32_t kStateLengths[kSc2Stage1StateTableSize] = {
    7,                                        // STATE 0
    16, 16, 16, 16, 16, 16, 16, 16, 16, 16,  // STATEs 1 to 10
    64, 16, 16, 4, 16, 16, 16, 16, 32,       // STATEs 11 to 19
};

// HP by difficulty: EASY, NORMAL, HARD, LUNATIC, NIGHTMARE.
struct HpByDifficulty {
    // Indexed by the difficulty after buildSc2Stage1EnemyKinds has clamped it into
    // EASY..NIGHTMARE.
    int32_t byDifficulty[5];
};

// One row per Sc2Stage1EnemyRow value, in that order: buildSc2Stage1EnemyKinds copies
// kEnemyRows[i] into table row i, and rowKey reads a spawn's movement key by that same index.
struct EnemyRowData {
    // The key that spawnSc2Stage1Enemy looks the row up by.
    StringCode movementKey;
    StringCode kind;
    StringCode animationKey;
    HpByDifficulty hp;
};

constexpr StringCode kFairyDraw = StrCode("ap_zakofairy");
constexpr StringCode kRabbitDraw = StrCode("ap_rabbit");
constexpr StringCode kUniqueDraw = StrCode("ap_fairy_uniques");
constexpr StringCode kBallDraw = StrCode("ap_onmyoBall");

// Rows 6 and 7 share the unique look and draw and differ only in movement key and HP; for example,
// row 6 on NIGHTMARE gets 120 HP.
constexpr EnemyRowData kEnemyRows[kSc2Stage1EnemyRows] = {
    {StrCode("mp_zakofairy_sc2st1_00"), kFairyLookA, kFairyDraw, {{8, 8, 8, 9, 9}}},
    {StrCode("mp_zakofairy_sc2st1_01"), kFairyLookC, kFairyDraw, {{8, 8, 8, 9, 10}}},
    {StrCode("mp_zakofairy_sc2st1_02"), kFairyLookD, kFairyDraw, {{15, 16, 16, 18, 18}}},
    {StrCode("mp_zakofairy_sc2st1_03"), kFairyLookB, kFairyDraw, {{8, 9, 9, 10, 10}}},
    {StrCode("mp_rabbit_sc2st1_01"), kRabbitLookA, kRabbitDraw, {{14, 16, 16, 20, 25}}},
    {StrCode("mp_rabbit_sc2st1_02"), kRabbitLookB, kRabbitDraw, {{14, 16, 16, 20, 25}}},
    {kSc2UniqueFairy1Key, kUniqueFairyLook, kUniqueDraw, {{80, 98, 98, 105, 120}}},
    {StrCode("mp_zakofairy_sc2st1_unique2"), kUniqueFairyLook, kUniqueDraw, {{32, 42, 42, 50, 60}}},
    {StrCode("mp_ball_sc2st1_01"), kYinYangBallLookA, kBallDraw, {{15, 25, 28, 34, 40}}},
    {StrCode("mp_ball_sc2st1_02"), kYinYangBallLookB, kBallDraw, {{16, 26, 30, 36, 40}}},
};

// Which difficulties, or which state of the field, a spawn needs.
enum SpawnCondition : int8_t {
    kAlways = 0,
    kHardAndAbove = 1,
    kAtMostOneEnemy = 2,  // at most one live enemy on the field
};

// What the script writes into the new enemy's first two words.
enum SpawnWords : int8_t {
    kNoWords = 0,
    kBallTarget = 1,    // the flying ball's target cell (a, b)
    kRabbitPhase1 = 2,  // the rabbit's zig-zag starts the other way
};

// One spawn of the STATE table: on TURN-COUNT `turn` of STATE `state`.
struct TimedSpawn {
    // Matched against the spawner's STATE word.
    int8_t state;
    // Matched against the TURN-COUNT word as it stands after countStageTurn in the same call.
    int8_t turn;
    int8_t row;  // kKeyZero: a spawn by movement key 0
    // The spawn cell; x also chooses the entry column.
    int8_t x, y;
    SpawnCondition only;
    SpawnWords words;
    // Written into the enemy only with kBallTarget, as the ball's target column and row; ignored
    // otherwise.
    int8_t a, b;
};

// STATE 10 spawns with movement key 0, which the keyed lookup makes row 0.
constexpr int8_t kKeyZero = -1;

// Short aliases so each kSpawns entry fits on one line; each one equals the row, condition or word
// value it is set from.
constexpr int8_t F0 = kSc2Stage1Fairy00;
constexpr int8_t F1 = kSc2Stage1Fairy01;
constexpr int8_t F2 = kSc2Stage1Fairy02;
constexpr int8_t W3 = kSc2Stage1Walker03;
constexpr int8_t R1 = kSc2Stage1Rabbit01;
constexpr int8_t U1 = kSc2Stage1Unique1;
constexpr int8_t U2 = kSc2Stage1Unique2;
constexpr int8_t B1 = kSc2Stage1Ball01;
constexpr int8_t K0 = kKeyZero;
constexpr SpawnCondition ALL = kAlways;
constexpr SpawnCondition HRD = kHardAndAbove;
constexpr SpawnCondition FEW = kAtMostOneEnemy;
constexpr SpawnWords NW = kNoWords;
constexpr SpawnWords TGT = kBallTarget;
constexpr SpawnWords PH1 = kRabbitPhase1;

// The plain spawns, in the order they happen within a turn. STATE 11's
// turns after the first are the script's own step.
constexpr TimedSpawn kSpawns[] = {
    {0, 1, F0, 8, -1, ALL, NW, 0, 0},   {0, 2, F0, 8, 1, ALL, NW, 0, 0},
    {1, 2, F1, 6, 1, ALL, NW, 0, 0},    {1, 3, F1, 6, -1, ALL, NW, 0, 0},
    {1, 10, F1, 7, -2, ALL, NW, 0, 0},  {1, 11, F1, 7, 2, ALL, NW, 0, 0},
    {2, 2, F1, 8, 2, ALL, NW, 0, 0},    {2, 3, F1, 8, 1, ALL, NW, 0, 0},
    {2, 6, F1, 8, -1, ALL, NW, 0, 0},   {2, 7, F1, 8, -2, ALL, NW, 0, 0},
    {2, 10, F0, 9, -1, ALL, NW, 0, 0},  {2, 10, F0, 9, 1, ALL, NW, 0, 0},
    {2, 11, F2, 9, 0, ALL, NW, 0, 0},   {2, 13, R1, 16, 2, ALL, NW, 0, 0},
    {3, 1, W3, 15, -2, ALL, NW, 0, 0},  {3, 3, W3, 15, 2, ALL, NW, 0, 0},
    {3, 5, W3, 15, -2, ALL, NW, 0, 0},  {3, 7, W3, 15, 2, ALL, NW, 0, 0},
    {3, 9, W3, 15, -2, ALL, NW, 0, 0},  {3, 11, W3, 15, 2, ALL, NW, 0, 0},
    {3, 13, W3, 15, -2, ALL, NW, 0, 0}, {3, 15, W3, 15, 2, HRD, NW, 0, 0},
    {4, 2, R1, 16, 2, ALL, NW, 0, 0},   {4, 3, R1, 16, -2, ALL, PH1, 0, 0},
    {4, 15, F0, 8, 0, ALL, NW, 0, 0},
    {5, 1, B1, 20, 1, ALL, TGT, 1, 1},  {5, 5, B1, 18, -1, ALL, TGT, -1, -1},
    {5, 9, B1, 19, 0, FEW, TGT, 0, 0},
    {6, 1, F1, 6, 0, ALL, NW, 0, 0},    {6, 3, F1, 7, -1, ALL, NW, 0, 0},
    {6, 3, F1, 7, 1, ALL, NW, 0, 0},    {6, 5, F1, 8, -2, ALL, NW, 0, 0},
    {6, 5, F1, 8, 2, ALL, NW, 0, 0},    {6, 15, F0, 8, 0, ALL, NW, 0, 0},
    {7, 1, B1, 19, -2, ALL, TGT, 0, -2}, {7, 3, B1, 19, 2, ALL, TGT, 0, 2},
    {7, 5, B1, 17, 0, ALL, TGT, -2, 0}, {7, 7, B1, 21, 0, ALL, TGT, 2, 0},
    {8, 1, F1, 6, 0, ALL, NW, 0, 0},    {8, 3, F1, 7, -1, ALL, NW, 0, 0},
    {8, 3, F1, 7, 1, ALL, NW, 0, 0},    {8, 5, F1, 8, -2, ALL, NW, 0, 0},
    {8, 5, F1, 8, 2, ALL, NW, 0, 0},    {8, 7, F1, 9, -1, ALL, NW, 0, 0},
    {8, 7, F1, 9, 1, ALL, NW, 0, 0},    {8, 9, F2, 10, 0, ALL, NW, 0, 0},
    {9, 1, W3, 15, -2, ALL, NW, 0, 0},  {9, 3, W3, 15, 2, ALL, NW, 0, 0},
    {9, 5, W3, 15, -2, ALL, NW, 0, 0},  {9, 7, W3, 15, 2, ALL, NW, 0, 0},
    {9, 9, W3, 15, -2, ALL, NW, 0, 0},  {9, 11, W3, 15, 2, ALL, NW, 0, 0},
    {9, 13, W3, 15, -2, ALL, NW, 0, 0}, {9, 15, W3, 15, 2, ALL, NW, 0, 0},
    {10, 1, K0, 8, 0, ALL, NW, 0, 0},   {10, 1, K0, 8, 1, ALL, NW, 0, 0},
    {10, 1, K0, 8, -1, ALL, NW, 0, 0},
    {11, 1, U1, 9, 0, ALL, NW, 0, 0},
    {12, 2, F1, 6, -1, ALL, NW, 0, 0},  {12, 3, F1, 6, 1, ALL, NW, 0, 0},
    {12, 10, F1, 7, 2, ALL, NW, 0, 0},  {12, 11, F1, 7, -2, ALL, NW, 0, 0},
    {13, 2, F1, 8, -2, ALL, NW, 0, 0},  {13, 3, F1, 8, -1, ALL, NW, 0, 0},
    {13, 6, F1, 8, 1, ALL, NW, 0, 0},   {13, 7, F1, 8, 2, ALL, NW, 0, 0},
    {13, 10, F0, 9, 1, ALL, NW, 0, 0},  {13, 10, F0, 9, -1, ALL, NW, 0, 0},
    {13, 11, F2, 9, 0, ALL, NW, 0, 0},
    {14, 1, F0, 8, -1, ALL, NW, 0, 0},  {14, 3, F0, 8, 1, ALL, NW, 0, 0},
    {15, 1, B1, 20, -1, ALL, TGT, 1, -1}, {15, 3, B1, 20, 1, ALL, TGT, 1, 1},
    {15, 5, B1, 18, 1, ALL, TGT, -1, 1}, {15, 7, B1, 18, -1, ALL, TGT, -1, -1},
    {16, 1, F1, 6, 0, ALL, NW, 0, 0},   {16, 3, F1, 7, -1, ALL, NW, 0, 0},
    {16, 3, F1, 7, 1, ALL, NW, 0, 0},   {16, 5, F1, 8, 2, ALL, NW, 0, 0},
    {16, 5, F1, 8, -2, ALL, NW, 0, 0},
    {17, 1, U2, 9, 0, ALL, NW, 0, 0},
    {18, 1, B1, 21, -2, ALL, TGT, 2, -2}, {18, 1, B1, 21, 2, ALL, TGT, 2, 2},
    {18, 1, F1, 6, 0, ALL, NW, 0, 0},   {18, 3, F1, 7, -1, ALL, NW, 0, 0},
    {18, 3, F1, 7, 1, ALL, NW, 0, 0},   {18, 5, F1, 8, -2, ALL, NW, 0, 0},
    {18, 5, F1, 8, 2, ALL, NW, 0, 0},   {18, 7, F1, 9, -1, ALL, NW, 0, 0},
    {18, 7, F1, 9, 1, ALL, NW, 0, 0},   {18, 9, F2, 10, 0, ALL, NW, 0, 0},
    {19, 1, W3, 15, -2, ALL, NW, 0, 0}, {19, 1, W3, 15, 2, ALL, NW, 0, 0},
    {19, 3, W3, 17, -2, ALL, NW, 0, 0}, {19, 3, W3, 17, 2, ALL, NW, 0, 0},
    {19, 5, F2, 10, 0, ALL, NW, 0, 0},  {19, 9, R1, 16, -2, ALL, PH1, 0, 0},
    {19, 11, R1, 16, 2, ALL, NW, 0, 0}, {19, 13, R1, 16, -2, ALL, PH1, 0, 0},
    {19, 15, R1, 16, 2, ALL, NW, 0, 0},
};

// STATE 11: the first unique fairy's escort, by TURN-COUNT % 16, up to turn 57.
constexpr int kEscortState = 11;
// STATE 11 lasts 64 turns, so escort spawns stop at 57 and the STATE's last seven turns are quiet.
constexpr int kEscortLastTurn = 57;
// Escort turns are those where turn % 16 is 1, 5, 9 or 13. Since turn 1 is excluded, the first
// escort comes on turn 5 and the last is a flying ball on turn 57 (57 % 16 = 9).
constexpr int kEscortPeriod = 16;
constexpr int kEscortHomingBallTurn = 1;  // only once the fairy is gone
constexpr int kEscortFairyTurn = 5;
constexpr int kEscortFlyingBallTurn = 9;  // only once the fairy is gone
constexpr int kEscortPairTurn = 13;

// The boss: Dorena, alone, in the boss-section table's whole fight.
constexpr int kBossScenario = 2;
constexpr int kBossStage = 1;
constexpr int kBossPhaseCount = 2;
constexpr StringCode kBossLook = StrCode("ap_dorena");
constexpr StringCode kBossFirstPhase = StrCode("mp_sc2_boss1_dorena01");
constexpr StringCode kBossSong = StrCode("sc2-boss1-dorena");

// kKeyZero becomes movement key 0; any other value indexes kEnemyRows, so it must lie in 0..9.
StringCode rowKey(int row) { return row == kKeyZero ? 0 : kEnemyRows[row].movementKey; }

// The return after the switch covers a value outside the three enumerators and treats it like
// kAlways.
bool conditionHolds(const Entity* spawner, SpawnCondition only) {
    switch (only) {
        case kAlways: return true;
        case kHardAndAbove: return spawner->difficulty >= kDifficultyHard;
        // Counted at the moment of the spawn, after any earlier spawn of the same turn. STATE 5
        // turn 9's ball appears only when one enemy or none is left.
        case kAtMostOneEnemy: return countStageEnemiesByMovement(0) <= 1;
    }
    return true;
}

// Creates the entity first so the caller keeps the pointer and can write its movement words; the
// handle returned by spawnSc2Stage1Enemy is dropped.
Entity* spawnKey(const Entity* spawner, const StageEnemyKind* table, StringCode key, int x, int y) {
    Entity* enemy = createEnemy();
    spawnSc2Stage1Enemy(spawner, table, enemy, key, x, y);
    return enemy;
}

void runSpawn(const Entity* spawner, const StageEnemyKind* table, const TimedSpawn& s) {
    // The condition is tested before createEnemy, so a failed condition creates nothing.
    if (!conditionHolds(spawner, s.only)) return;
    Entity* enemy = spawnKey(spawner, table, rowKey(s.row), s.x, s.y);
    if (s.words == kBallTarget) {
        enemy->moveWork[kBallTargetColumnWord] = s.a;
        enemy->moveWork[kBallTargetRowWord] = s.b;
    } else if (s.words == kRabbitPhase1) {
        // Only PH1 writes the phase word; a plain rabbit spawn leaves the word as the spawn set
        // it.
        enemy->moveWork[kRabbitPhaseWord] = kRabbitPhaseDownFirst;
    }
}

// A missing fairy and a fairy still on the field but dying both count as gone, so balls start on
// the first escort turn after its HP runs out.
bool firstUniqueFairyGone() {
    const Entity* fairy = findEnemyByMovement(kSc2UniqueFairy1Key);
    return fairy == nullptr || fairy->isDying();
}

// After the unique fairy's own turn: fairies join it all along, balls once it is gone.
void runEscort(const Entity* spawner, const StageEnemyKind* table, int turn) {
    // Turn 1 is excluded because the plain table spawns the fairy on that turn, and 1 % 16 would
    // otherwise be a homing-ball turn.
    if (turn <= 1 || turn > kEscortLastTurn) return;
    const bool gone = firstUniqueFairyGone();
    switch (turn % kEscortPeriod) {
        case kEscortHomingBallTurn:
            // No side word is written here; the homing ball keeps whatever its spawn left in
            // kHomingBallSideWord.
            if (gone) spawnKey(spawner, table, rowKey(kSc2Stage1Ball02), 18, 0);
            break;
        case kEscortFairyTurn: {
            // The fairy takes the player's row as it is on this turn and appears at column 10,
            // entering from 16.
            const int row = GameControl::GetInstance().activeWorld().player.y;
            spawnKey(spawner, table, rowKey(kSc2Stage1Fairy01), 10, row);
            break;
        }
        case kEscortFlyingBallTurn:
            if (gone) {
                // Column 19 enters from 18; the target (0, 0) goes into the same words that a
                // table TGT spawn uses.
                Entity* ball = spawnKey(spawner, table, rowKey(kSc2Stage1Ball01), 19, 0);
                ball->moveWork[kBallTargetColumnWord] = 0;
                ball->moveWork[kBallTargetRowWord] = 0;
            }
            break;
        case kEscortPairTurn:
            spawnKey(spawner, table, rowKey(kSc2Stage1Fairy00), 11, -1);
            spawnKey(spawner, table, rowKey(kSc2Stage1Fairy00), 11, 1);
            break;
        default: break;
    }
}

// The caller guarantees STATE 0..19, which keeps kStateLengths[state] inside the filled part of
// the table.
void runTimedState(Entity* spawner, const StageEnemyKind* table) {
    const int state = spawner->moveWork[kStageWordState];
    const int turn = spawner->moveWork[kStageWordTurnCount];
    // Scans the whole table every turn; entries with the same STATE and turn run in table order,
    // so STATE 18 turn 1 spawns two balls and then a fairy.
    for (const TimedSpawn& s : kSpawns) {
        if (s.state == state && s.turn == turn) runSpawn(spawner, table, s);
    }
    if (state == kEscortState) runEscort(spawner, table, turn);
    // Advancing comes last, so every spawn of this turn uses the STATE and turn read above.
    advanceStageStateAt(spawner, kStateLengths[state]);
}

// The per-turn extra: a turn on which the player's hit timer runs counts.
void countHitTurn(Entity* spawner) {
    // Counts on every turn, timed STATEs included; runHandOver clears the count when the boss
    // appears, leaving only the fight's turns.
    if (GameControl::GetInstance().activeWorld().player.hitTimer > 0) ++spawner->moveWork[kSc2Stage1HitTurns];
}

StageHandOver handOver(const Entity* spawner) {
    // Zero hit turns since the boss was created picks the no-hit talk.
    const bool noHit = spawner->moveWork[kSc2Stage1HitTurns] == 0;
    return StageHandOver{
        kSc2Stage1FirstHandOverState,
        kBossScenario,
        kBossStage,
        kSc2Stage1PreBossTalk,
        noHit ? kSc2Stage1PostBossTalkNoHit : kSc2Stage1PostBossTalk,
        createSc2Stage1Boss,
        startSc2Stage1Boss,
        true,   // STATE 20 already runs STATE 21's work while it waits
        false,  // stage 2 follows
    };
}

// The hand-over; the hit count starts afresh with the boss's creation.
void runHandOver(Entity* spawner) {
    // Comparing the boss handle before and after shows whether this call created the boss. A
    // nonzero handle that changed resets the count, so hit turns from the timed STATEs never
    // decide the talk.
    const int32_t bossBefore = spawner->moveWork[kStageWordBossHandle];
    runStageHandOver(spawner, handOver(spawner));
    const int32_t bossAfter = spawner->moveWork[kStageWordBossHandle];
    if (bossAfter != 0 && bossAfter != bossBefore) spawner->moveWork[kSc2Stage1HitTurns] = 0;
}

}  // namespace

void buildSc2Stage1EnemyKinds(int difficulty, StageEnemyKind table[kSc2Stage1EnemyRows]) {
    // Out-of-range difficulties are clamped; a value above NIGHTMARE uses NIGHTMARE's HP.
    const int d = std::clamp<int>(difficulty, kDifficultyEasy, kDifficultyNightmare);
    for (int i = 0; i < kSc2Stage1EnemyRows; ++i) {
        const EnemyRowData& r = kEnemyRows[i];
        table[i] = StageEnemyKind{r.kind, r.movementKey, r.animationKey, r.hp.byDifficulty[d], 0};
    }
}

EntityHandle spawnSc2Stage1Enemy(const Entity* spawner, const StageEnemyKind* table, Entity* enemy,
                                 StringCode movementKey, int x, int y) {
    const int entry = x > kEntryColumn ? kFarEntryColumn : kEntryColumn;
    return spawnStageEnemyFromRow(spawner, enemy, stageEnemyKindByKey(table, kSc2Stage1EnemyRows, movementKey), x,
                                  y, entry);
}

// Points at the static table of 29 entries, whose entries 20 to 28 are zero.
const int32_t* sc2Stage1StateLengths() { return kStateLengths; }

EntityHandle createSc2Stage1Boss(const Entity* spawner) {
    // Kind row 0 of scenario 2 stage 1's boss section, drawn with kBossLook and fought in
    // kBossPhaseCount phases.
    const StageBossBody body{stageBossKind(kBossScenario, kBossStage, 0), kBossLook, kBossPhaseCount, 0};
    return createStageBoss(spawner, body);
}

// Starts the boss with its song and the movement key of its first phase.
void startSc2Stage1Boss(EntityHandle boss) { startStageBoss(boss, kBossSong, kBossFirstPhase); }

int32_t mp_spawner_sc2_stage1(Entity* spawner) {
    // The turn is counted before the STATE and TURN-COUNT words are read, and the table is rebuilt
    // every turn from the spawner's current difficulty.
    openStageTurn(spawner);
    StageEnemyKind table[kSc2Stage1EnemyRows];
    buildSc2Stage1EnemyKinds(spawner->difficulty, table);
    countStageTurn(spawner);
    countHitTurn(spawner);
    topUpOnStageStart(spawner);
    const int state = spawner->moveWork[kStageWordState];
    // Any value outside 0..19, negatives included, goes to the hand-over.
    if (state >= 0 && state < kSc2Stage1FirstHandOverState) {
        runTimedState(spawner, table);
    } else {
        runHandOver(spawner);
    }
    return 0;
}

int32_t ap_spawner_sc2_stage1(Entity* spawner, DrawField* field) {
    // The frame runner gets the full table of 29 lengths, including the hand-over STATEs' zeros.
    runStageFrame(spawner, field, StageStateLengths{kStateLengths, kSc2Stage1StateTableSize},
                  kSc2Stage1FirstHandOverState);
    return 0;
}
