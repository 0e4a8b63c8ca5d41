/*
 * Runs scenario 1 stage 1 from a spawner entity's per-turn pattern. Each turn opens and counts the
 * turn, and then either plays a timed STATE from 0 up to kSc1Stage1FirstHandOverState or passes
 * control to the shared boss hand-over described by kHandOver. A timed STATE first keeps or
 * dismisses the two guards, whose handles persist in spawner words 3 and 4. It then spawns every
 * kSpawns entry matching the state and turn through spawnSc1Stage1Enemy, which builds the enemy
 * kind from kEnemyRows and the difficulty. Drawing goes through runStageFrame with the same state
 * length table.
 */
#include "game/stages/scenario1/sc1_stage1_script.h"

#include "game/stages/scenario1/sc1_stage1_enemies.h"
#include "game/stages/stage_machine.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/entities/game_control.h"

namespace {

// Passed to spawnStageEnemyFromRow along with each spawn's own x and y.
constexpr int kEntryColumn = 16;

// Indexed by STATE 0..19, giving the turn at which advanceStageStateAt moves on. STATEs 1 and 19
// last 32 turns and STATE 10 lasts 8.
constexpr int32_t kStateLengths[kSc1Stage1StateTableSize] = {
    16, 32, 16, 16, 16, 16, 16, 16, 16, 16, 8, 16, 16, 16, 16, 16, 16, 16, 16, 32,
};

// HP by difficulty: EASY, NORMAL, HARD and above.
struct HpByDifficulty {
    int32_t easy, normal, hard;
};

struct EnemyRowData {
    StringCode movementKey;
    StringCode kind;
    StringCode animationKey;
    HpByDifficulty hp;
};

// Indexed by the row id from kSpawns and the guard, so the row constants must keep to this order.
// The last entry is the carrier.
constexpr EnemyRowData kEnemyRows[kSc1Stage1EnemyRows] = {
    {StrCode("mp_zakofairy_s1_00"), kFairyLookA, StrCode("ap_zakofairy"), {8, 8, 10}},
    {StrCode("mp_zakofairy_s1_01"), kFairyLookA, StrCode("ap_zakofairy"), {8, 8, 10}},
    {StrCode("mp_zakofairy_s1_02"), kFairyLookB, StrCode("ap_zakofairy"), {10, 11, 13}},
    {StrCode("mp_zakofairy_s1_03"), kFairyLookC, StrCode("ap_zakofairy"), {9, 9, 10}},
    {StrCode("mp_zakofairy_s1_04"), kFairyLookD, StrCode("ap_zakofairy"), {22, 22, 22}},
    {StrCode("mp_zakofairy_s1_05"), kFairyLookE, StrCode("ap_zakofairy"), {16, 16, 16}},
    {StrCode("mp_itemCarrier01"), kCarrierLook, StrCode("ap_fairy_itemCarrier"), {55, 64, 70}},
};

// One spawn of the STATE table: on TURN-COUNT `turn` of STATE `state`.
struct TimedSpawn {
    int8_t state;
    int8_t turn;
    int8_t row;
    int8_t x, y;
};

constexpr int8_t R00 = kSc1Stage1Fairy00;
constexpr int8_t R01 = kSc1Stage1Fairy01;
constexpr int8_t R02 = kSc1Stage1Fairy02;
constexpr int8_t R03 = kSc1Stage1Fairy03;
constexpr int8_t R04 = kSc1Stage1Fairy04;
// Narrowed to int8_t so they fit TimedSpawn's row field.
constexpr int8_t RC = kSc1Stage1Carrier;

// In the order they happen within a turn.
constexpr TimedSpawn kSpawns[] = {
    {0, 2, R01, 8, 0},   {0, 4, R01, 8, -1},  {0, 4, R01, 8, 1},
    {1, 1, R00, 7, -2},  {1, 3, R00, 6, -1},  {1, 5, R00, 6, 0},   {1, 7, R00, 6, 1},
    {1, 9, R00, 7, 2},   {1, 11, R00, 8, 1},  {1, 13, R00, 8, 0},  {1, 15, R00, 8, -1},
    {2, 1, R03, 8, -2},  {2, 3, R03, 8, -1},  {2, 5, R03, 8, 0},   {2, 9, R03, 8, 0},
    {2, 11, R03, 8, 1},  {2, 13, R03, 8, 2},
    {3, 1, R02, 8, 0},   {3, 5, R02, 8, -1},  {3, 5, R02, 8, 1},
    {4, 1, R03, 8, 2},   {4, 3, R03, 8, 1},   {4, 5, R03, 8, 0},   {4, 9, R03, 8, 0},
    {4, 11, R03, 8, -1}, {4, 13, R03, 8, -2},
    {5, 1, R02, 8, 0},   {5, 5, R02, 8, -1},  {5, 5, R02, 8, 1},   {5, 9, R02, 9, 0},
    {6, 1, R01, 6, 0},   {6, 3, R01, 7, -1},  {6, 3, R01, 7, 1},   {6, 5, R01, 8, -2},  {6, 5, R01, 8, 2},
    {7, 1, R02, 6, 0},   {7, 3, R02, 7, -1},  {7, 3, R02, 7, 1},   {7, 5, R02, 8, -2},  {7, 5, R02, 8, 2},
    {7, 13, R02, 6, 0},
    {8, 1, RC, 7, -1},   {8, 5, R03, 8, -2},  {8, 7, R03, 8, -2},  {8, 9, R03, 8, -2},  {8, 11, R03, 8, -2},
    {9, 5, R03, 8, 2},   {9, 7, R03, 8, 2},   {9, 9, R03, 8, 2},   {9, 11, R03, 8, 2},
    {10, 1, R00, 8, 0},  {10, 1, R00, 8, 1},  {10, 1, R00, 8, -1},
    {11, 1, R04, 10, -2}, {11, 5, R04, 9, 2},
    {12, 1, R02, 8, 0},  {12, 5, R01, 8, -1}, {12, 5, R01, 8, 1},
    {13, 1, R04, 10, -2}, {13, 5, R04, 9, 2},
    {14, 1, R02, 8, 0},  {14, 5, R01, 8, -1}, {14, 5, R01, 8, 1},
    {15, 1, R01, 6, 0},  {15, 3, R01, 7, -1}, {15, 3, R01, 7, 1},  {15, 5, R01, 8, -2}, {15, 5, R01, 8, 2},
    {16, 1, R02, 6, 0},  {16, 3, R02, 7, -1}, {16, 3, R02, 7, 1},  {16, 5, R02, 8, -2}, {16, 5, R02, 8, 2},
    {17, 1, R01, 10, -2}, {17, 1, R01, 10, 2}, {17, 1, R01, 6, 0}, {17, 3, R01, 7, -1}, {17, 3, R01, 7, 1},
    {17, 5, R01, 8, -2}, {17, 5, R01, 8, 2},
    {18, 1, R01, 10, -2}, {18, 1, R01, 10, 2}, {18, 1, R02, 6, 0}, {18, 3, R02, 7, -1}, {18, 3, R02, 7, 1},
    {18, 5, R02, 8, -2}, {18, 5, R02, 8, 2},  {18, 13, R02, 6, 0},
    {19, 1, R00, 7, -2}, {19, 3, R00, 8, -1}, {19, 5, R00, 8, 0},  {19, 7, R00, 8, 1},
    {19, 9, R00, 7, 2},  {19, 11, R00, 6, 1}, {19, 13, R00, 6, 0}, {19, 15, R00, 6, -1},
};

// The guards hold the outer rows in STATEs 11 to 14 and leave on the first
// turns of STATEs 15 and 19.
constexpr int kGuardFirstState = 11;
constexpr int kGuardLastState = 14;
// Upkeep runs on turns ≡ 1 mod 4: in a 16-turn STATE that is turns 1, 5, 9 and 13.
constexpr int kGuardUpkeepEvery = 4;
constexpr int kGuardLeaveStates[] = {15, 19};
constexpr int kGuardColumn = 8;
constexpr int kUpperGuardRow = -2;
constexpr int kLowerGuardRow = 2;
constexpr int kUpperGuardWord = 3;
constexpr int kLowerGuardWord = 4;

// The first boss's body in the boss-section table, its draw and phase keys.
constexpr int kBossScenario = 1;
constexpr int kBossStage = 1;
constexpr int kBossPhaseCount = 2;
constexpr StringCode kBossLook = StrCode("ap_tovia");
constexpr StringCode kBossFirstPhase = StrCode("mp_1boss_tovia01");
constexpr StringCode kBossSong = StrCode("boss1-tovia");

// Any difficulty at or below Easy uses the easy HP, and anything above Normal uses the hard HP.
int32_t hpFor(const HpByDifficulty& hp, int difficulty) {
    if (difficulty <= kDifficultyEasy) return hp.easy;
    if (difficulty == kDifficultyNormal) return hp.normal;
    return hp.hard;
}

StageEnemyKind enemyKind(int row, int difficulty) {
    const EnemyRowData& d = kEnemyRows[row];
    return StageEnemyKind{d.kind, d.movementKey, d.animationKey, hpFor(d.hp, difficulty), 0};
}

void keepGuard(Entity* spawner, int word, int row) {
    // A new guard is spawned only when the stored handle no longer resolves, so a killed guard
    // comes back at the next upkeep. The hold signal keeps the new guard from taking the timed
    // exit until sendGuardAway tells it to leave.
    if (getEnemyPtr(static_cast<EntityHandle>(spawner->moveWork[word])) != nullptr) return;
    Entity* guard = createEnemy();
    spawner->moveWork[word] =
        static_cast<int32_t>(spawnSc1Stage1Enemy(spawner, guard, kSc1Stage1Guard05, kGuardColumn, row));
    guard->moveWork[0] = kGuardFairyHold;
}

// A guard that is already gone is skipped.
void sendGuardAway(Entity* spawner, int word) {
    if (Entity* guard = getEnemyPtr(static_cast<EntityHandle>(spawner->moveWork[word]))) {
        guard->moveWork[0] = kGuardFairyLeave;
    }
}

void runGuards(Entity* spawner, int state, int turn) {
    if (state >= kGuardFirstState && state <= kGuardLastState && turn % kGuardUpkeepEvery == 1) {
        keepGuard(spawner, kUpperGuardWord, kUpperGuardRow);
        keepGuard(spawner, kLowerGuardWord, kLowerGuardRow);
    }
    for (int leaveState : kGuardLeaveStates) {
        if (state == leaveState && turn == 1) {
            sendGuardAway(spawner, kUpperGuardWord);
            sendGuardAway(spawner, kLowerGuardWord);
        }
    }
}

// Guards are handled before the timed spawns, and the state advances only after both, so the
// spawns of a STATE's last turn still happen.
void runTimedState(Entity* spawner) {
    const int state = spawner->moveWork[kStageWordState];
    const int turn = spawner->moveWork[kStageWordTurnCount];
    runGuards(spawner, state, turn);
    for (const TimedSpawn& s : kSpawns) {
        if (s.state == state && s.turn == turn) spawnSc1Stage1Enemy(spawner, createEnemy(), s.row, s.x, s.y);
    }
    advanceStageStateAt(spawner, kStateLengths[state]);
}

constexpr StageHandOver kHandOver = {
    kSc1Stage1FirstHandOverState,
    kBossScenario,
    kBossStage,
    kSc1Stage1PreBossTalk,
    kSc1Stage1PostBossTalk,
    createSc1Stage1Boss,
    startSc1Stage1Boss,
    true,   // STATE 20 already runs STATE 21's work while it waits
    false,  // stage 2 follows
};

}  // namespace

EntityHandle spawnSc1Stage1Enemy(const Entity* spawner, Entity* enemy, int row, int x, int y) {
    // An out-of-range row falls back to row 0 instead of reading past kEnemyRows.
    if (row < 0 || row >= kSc1Stage1EnemyRows) row = 0;
    return spawnStageEnemyFromRow(spawner, enemy, enemyKind(row, spawner->difficulty), x, y, kEntryColumn);
}

EntityHandle createSc1Stage1Boss(const Entity* spawner) {
    // The body takes boss kind 0 of scenario 1 stage 1 from the boss-section table and its two
    // phases; the first phase and the song are set later by startSc1Stage1Boss.
    const StageBossBody body{stageBossKind(kBossScenario, kBossStage, 0), kBossLook, kBossPhaseCount, 0};
    return createStageBoss(spawner, body);
}

void startSc1Stage1Boss(EntityHandle boss) { startStageBoss(boss, kBossSong, kBossFirstPhase); }

int32_t mp_spawner_sc1_stage1(Entity* spawner) {
    openStageTurn(spawner);
    countStageTurn(spawner);
    topUpOnStageStart(spawner);
    const int state = spawner->moveWork[kStageWordState];
    // Negative states, as well as those from the first hand-over state on, go to runStageHandOver.
    if (state >= 0 && state < kSc1Stage1FirstHandOverState) {
        runTimedState(spawner);
    } else {
        runStageHandOver(spawner, kHandOver);
    }
    return 0;
}

int32_t ap_spawner_sc1_stage1(Entity* spawner, DrawField* field) {
    // Frames use the same length table as the turns, so drawing and the turn logic agree on where
    // each STATE ends.
    runStageFrame(spawner, field, StageStateLengths{kStateLengths, kSc1Stage1StateTableSize},
                  kSc1Stage1FirstHandOverState);
    return 0;
}
