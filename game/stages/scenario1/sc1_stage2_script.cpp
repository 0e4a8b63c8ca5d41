/*
 * Drives scenario 1 stage 2 from one spawner enemy whose pattern runs once per turn.
 * mp_spawner_sc1_stage2 opens and counts the turn, then either runs the timed STATE that the
 * spawner's state word names or hands over to the boss. A timed STATE runs the script's own kept
 * enemies and then the table spawns matched on state and turn. A repeat STATE instead replays
 * another STATE's turn through the spawner's own pattern before its own table spawns. Two spawner
 * words hold entity handles in turn for the guards, the carriers and the tracker rabbit, and the
 * steps rely on the STATE order for what those words hold.
 */
#include "game/stages/scenario1/sc1_stage2_script.h"

#include "game/stages/scenario1/sc1_stage1_enemies.h"
#include "game/stages/scenario1/sc1_stage2_enemies.h"
#include "game/stages/stage_machine.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/entities/game_control.h"
#include "game/world/looks/pattern_registry.h"

namespace {

// Column every spawned enemy enters from, passed to spawnStageEnemyFromRow.
constexpr int kEntryColumn = 16;

// Sixteen turns a STATE but the short STATEs 10 and 21; the hand-over
// STATEs have no length.
constexpr int32_t kStateLengths[kSc1Stage2StateTableSize] = {
    16, 16, 16, 16, 16, 16, 16, 16, 16, 16,  // STATEs 0 to 9
    4,                                        // STATE 10
    16, 16, 16, 16, 16, 16, 16, 16, 16, 16,  // STATEs 11 to 20
    4,                                        // STATE 21
    16, 16, 16, 16, 16, 16,                  // STATEs 22 to 27
};

// HP by difficulty: EASY, NORMAL, HARD and above.
struct HpByDifficulty {
    // hpFor gives easy for EASY and below, normal for NORMAL, and hard for every higher
    // difficulty.
    int32_t easy, normal, hard;
};

// Copied into a StageEnemyKind on every spawn, with HP chosen at that point.
struct EnemyRowData {
    StringCode movementKey;
    StringCode kind;
    StringCode animationKey;
    HpByDifficulty hp;
};

constexpr StringCode kRabbitDraw = StrCode("ap_rabbit");
constexpr StringCode kFairyDraw = StrCode("ap_zakofairy");
constexpr StringCode kChargerDraw = StrCode("ap_charger");
constexpr StringCode kCarrierDraw = StrCode("ap_fairy_itemCarrier");

// spawnRow reads only the movementKey of the row it indexes, and spawnSc1Stage2Enemy then finds
// the row again by that key, so the order here must match the row constants.
constexpr EnemyRowData kEnemyRows[kSc1Stage2EnemyRows] = {
    {StrCode("mp_rabbit_s2_01"), kRabbitLookA, kRabbitDraw, {13, 14, 22}},
    {StrCode("mp_rabbit_s2_02"), kRabbitLookB, kRabbitDraw, {12, 13, 16}},
    {StrCode("mp_rabbit_s2_03"), kRabbitLookC, kRabbitDraw, {28, 32, 40}},
    {StrCode("mp_fairy_s2_01"), kFairyLookE, kFairyDraw, {15, 15, 15}},
    {StrCode("mp_fairy_s2_02"), kFairyLookB, kFairyDraw, {18, 18, 18}},
    {StrCode("mp_fairy_s2_03"), kFairyLookD, kFairyDraw, {12, 12, 12}},
    {StrCode("mp_fairy_s2_04"), kFairyLookC, kFairyDraw, {50, 50, 65}},
    {StrCode("mp_fairy_s2_05"), kFairyLookA, kFairyDraw, {11, 11, 13}},
    {StrCode("mp_charger_s2_01"), kLockOnChargerLook, kChargerDraw, {16, 18, 24}},
    {StrCode("mp_charger_s2_02"), kChargerLook, kChargerDraw, {9, 10, 15}},
    {StrCode("mp_itemCarrier02"), kCarrierLook, kCarrierDraw, {78, 85, 100}},
    {StrCode("mp_itemCarrier03"), kCarrierLook, kCarrierDraw, {110, 120, 130}},
};

// Where a spawn's column is counted from.
enum SpawnColumn : int8_t {
    kAbsolute = 0,
    // For example at NORMAL the rabbit column is 12, so x 1 spawns on column 13.
    kFromRabbitColumn = 1,  // X0 + x
};

// Which difficulties a spawn happens on.
enum SpawnDifficulty : int8_t {
    kEveryDifficulty = 0,
    kHardAndAbove = 1,
};

constexpr int32_t kNoSignal = 0;  // leave moveWork[0] as the spawn made it

// One spawn of the STATE table: on TURN-COUNT `turn` of STATE `state`.
struct TimedSpawn {
    // state and turn must both match exactly; row indexes kEnemyRows.
    int8_t state;
    int8_t turn;
    int8_t row;
    int8_t x, y;
    SpawnColumn column;
    SpawnDifficulty only;
    int32_t signal;  // moveWork[0] of the new enemy
};

// Short names used only inside kSpawns.
constexpr int8_t RB1 = kSc1Stage2Rabbit01;
constexpr int8_t RB2 = kSc1Stage2Rabbit02;
constexpr int8_t RB3 = kSc1Stage2Rabbit03;
constexpr int8_t FA1 = kSc1Stage2Fairy01;
constexpr int8_t FA2 = kSc1Stage2Fairy02;
constexpr int8_t FA3 = kSc1Stage2Fairy03;
constexpr int8_t FA4 = kSc1Stage2Fairy04;
constexpr int8_t FA5 = kSc1Stage2Fairy05;
constexpr int8_t CH1 = kSc1Stage2Charger01;
constexpr int8_t CH2 = kSc1Stage2Charger02;
constexpr SpawnColumn X0 = kFromRabbitColumn;
constexpr SpawnColumn AB = kAbsolute;
constexpr SpawnDifficulty ALL = kEveryDifficulty;
constexpr SpawnDifficulty HRD = kHardAndAbove;

// The plain spawns, in the order they happen within a turn. The carriers,
// the guards, the tracker rabbit and STATE 9's first fairies are the
// script's own steps.
constexpr TimedSpawn kSpawns[] = {
    {0, 1, RB1, 0, 0, X0, ALL, 0},    {0, 5, RB1, 0, 0, X0, ALL, 0},
    {0, 9, RB2, 11, -1, AB, ALL, 1},  {0, 9, RB2, 12, 1, AB, ALL, 0},    {0, 13, FA1, 10, 0, AB, ALL, 0},
    {1, 1, RB1, 0, -1, X0, ALL, 0},   {1, 5, RB1, 0, 0, X0, ALL, 0},     {1, 9, RB1, 0, 1, X0, ALL, 0},
    {1, 13, FA1, 10, -1, AB, ALL, 0}, {1, 13, FA1, 10, 1, AB, ALL, 0},
    {2, 1, RB1, 1, 1, X0, ALL, 0},    {2, 2, RB1, 2, 1, X0, ALL, 0},     {2, 3, RB1, 3, 1, X0, ALL, 0},
    {2, 9, FA1, 10, 1, AB, ALL, 0},   {2, 10, FA1, 10, 0, AB, ALL, 0},   {2, 11, FA1, 10, -1, AB, ALL, 0},
    {3, 1, RB1, 11, -1, AB, ALL, 0},  {3, 2, RB1, 12, -1, AB, ALL, 0},   {3, 3, RB1, 13, -1, AB, ALL, 0},
    {3, 9, CH1, 10, 0, AB, ALL, 0},
    {4, 1, RB3, 10, 0, AB, ALL, 0},   {4, 9, FA2, 10, 0, AB, ALL, 0},
    {5, 1, FA1, 10, 0, AB, ALL, 0},   {5, 3, FA1, 11, -1, AB, ALL, 0},   {5, 3, FA1, 11, 1, AB, ALL, 0},
    {6, 1, RB3, 10, 0, AB, ALL, 0},   {6, 9, RB3, 10, 0, AB, ALL, 0},
    {7, 1, FA4, 8, 0, AB, ALL, 0},    {7, 3, CH1, 10, 0, AB, ALL, 0},
    {8, 5, RB2, 10, 1, AB, ALL, 0},   {8, 9, RB2, 10, 1, AB, HRD, 0},
    {9, 5, RB2, 10, -1, AB, ALL, 1},  {9, 9, RB2, 10, -1, AB, HRD, 1},
    {11, 1, FA3, 8, 2, AB, ALL, 0},   {11, 1, FA3, 8, -2, AB, ALL, 0},   {11, 2, RB1, 10, 0, AB, ALL, 0},
    {11, 9, CH1, 12, 0, AB, ALL, 0},  {11, 10, CH1, 13, 0, AB, HRD, 0},
    {12, 1, FA3, 8, 1, AB, ALL, 0},   {12, 1, FA3, 8, -1, AB, ALL, 0},
    {12, 2, RB2, 10, 0, AB, ALL, 0},  {12, 2, RB2, 11, 0, AB, ALL, 1},
    {12, 9, FA2, 9, 0, AB, ALL, 0},   {12, 9, FA2, 10, 0, AB, ALL, 0},   {12, 13, CH1, 12, 0, AB, ALL, 0},
    {13, 1, FA3, 8, 2, AB, ALL, 0},   {13, 1, FA3, 8, -2, AB, ALL, 0},   {13, 2, RB1, 10, 0, AB, ALL, 0},
    {13, 9, FA5, 7, -1, AB, ALL, 0},  {13, 10, FA5, 8, 0, AB, ALL, 0},   {13, 11, FA5, 7, 1, AB, ALL, 0},
    {13, 12, FA5, 6, 0, AB, ALL, 0},
    {14, 1, FA3, 8, 1, AB, ALL, 0},   {14, 1, FA3, 8, -1, AB, ALL, 0},
    {14, 2, RB1, 12, 0, AB, ALL, 0},  {14, 2, RB1, 14, 0, AB, ALL, 0},
    {14, 9, CH1, 12, 0, AB, ALL, 0},  {14, 13, CH2, 12, 0, AB, ALL, 0},
    {27, 12, CH2, 12, 0, AB, ALL, 0},
};

// The short STATEs share one wave.
constexpr int kShortWaveStates[] = {10, 21};

// The repeat STATEs and the STATE each plays again.
struct RepeatState {
    int state;
    int repeats;
};
// For example STATE 22 replays STATE 11 turn by turn and STATE 19 replays STATE 0; no target is
// itself a repeat STATE.
constexpr RepeatState kRepeats[] = {
    {15, 2}, {16, 3}, {19, 0}, {20, 1}, {22, 11}, {23, 12}, {24, 13}, {25, 14}, {26, 2}, {27, 3},
};
// Repeat STATEs advance after 16 turns, not by kStateLengths.
constexpr int kRepeatLength = 16;

// Guards hold the outer rows in STATEs 4 to 7 and leave on STATE 8 turn 1.
constexpr int kGuardFirstState = 4;
constexpr int kGuardLastState = 7;
// Keeping turns are 1, 5, 9 and 13 of a STATE.
constexpr int kKeepEvery = 4;
constexpr int kGuardColumn = 9;
constexpr int kUpperGuardRow = -2;
constexpr int kLowerGuardRow = 2;
constexpr int kGuardReleaseState = 8;

// The carriers, STATE 9's fairies and the tracker rabbit.
constexpr int kCarrier02Column = 11;
constexpr int kCarrier02Row = -2;
// STATE 9 turn 1 spawns one or two fairies, depending on whether STATE 8's carrier still resolves.
constexpr int kFirstFairiesState = 9;
constexpr int kFirstFairiesColumn = 8;
// STATE 17 turn 1 spawns the second carrier on row 0; STATEs 17 and 18 keep a tracker rabbit on
// the player's row.
constexpr int kCarrier03State = 17;
constexpr int kCarrier03Column = 10;
constexpr int kTrackerFirstState = 17;
constexpr int kTrackerLastState = 18;
constexpr int kTrackerColumn = 9;

// Rabbit entry columns: EASY, NORMAL, HARD and above.
constexpr int kRabbitColumns[] = {14, 12, 10};

// Boss of scenario 1 stage 2, with two phases, started on kBossFirstPhase with kBossSong.
constexpr int kBossScenario = 1;
constexpr int kBossStage = 2;
constexpr int kBossPhaseCount = 2;
constexpr StringCode kBossLook = StrCode("ap_nadele");
constexpr StringCode kBossFirstPhase = StrCode("mp_2boss_nadele01");
constexpr StringCode kBossSong = StrCode("boss2-nadele");

// For example Rabbit02's HP at NIGHTMARE is 16, its hard value.
int32_t hpFor(const HpByDifficulty& hp, int difficulty) {
    if (difficulty <= kDifficultyEasy) return hp.easy;
    if (difficulty == kDifficultyNormal) return hp.normal;
    return hp.hard;
}

// A reference, so writes through it change the spawner's moveWork slot directly.
int& word(Entity* spawner, int w) { return spawner->moveWork[w]; }

// The word holds an EntityHandle; callers treat a null result as the enemy being gone.
Entity* resolve(Entity* spawner, int w) { return getEnemyPtr(static_cast<EntityHandle>(word(spawner, w))); }

EntityHandle spawnRow(Entity* spawner, int row, int x, int y) {
    return spawnSc1Stage2Enemy(spawner, createEnemy(), kEnemyRows[row].movementKey, x, y);
}

// A guard that still resolves and is not dying is left alone. Otherwise a new Fairy03 takes column
// 9 on the given row, its handle replaces the word, and its signal becomes kGuardFairyHold so it
// does not leave after its 15th turn.
void keepGuard(Entity* spawner, int w, int row) {
    const Entity* guard = resolve(spawner, w);
    if (guard != nullptr && !guard->isDying()) return;
    const EntityHandle handle = spawnRow(spawner, kSc1Stage2Fairy03, kGuardColumn, row);
    word(spawner, w) = static_cast<int32_t>(handle);
    if (Entity* fresh = getEnemyPtr(handle)) fresh->moveWork[0] = kGuardFairyHold;
}

// The handle word is not cleared; from then on periodicShooterTurn moves the guard right each
// turn.
void releaseGuard(Entity* spawner, int w) {
    if (Entity* guard = resolve(spawner, w)) guard->moveWork[0] = kGuardFairyLeave;
}

// Uses the boss-handle word and only checks whether it resolves, not whether the tracker is dying,
// so no new tracker spawns while the old one still resolves.
void keepTracker(Entity* spawner) {
    if (resolve(spawner, kStageWordBossHandle) != nullptr) return;
    const int row = GameControl::GetInstance().activeWorld().player.y;
    word(spawner, kStageWordBossHandle) = static_cast<int32_t>(spawnRow(spawner, kSc1Stage2Rabbit03, kTrackerColumn, row));
}

// On the guards' keeping turns: a guard gone or dying is replaced at once.
void keepSc1Stage2Guards(Entity* spawner, int state, int turn) {
    // During STATEs 4 to 7 the talk-spawner word holds the upper guard and the boss-handle word
    // the lower one.
    if (state < kGuardFirstState || state > kGuardLastState || turn % kKeepEvery != 1) return;
    keepGuard(spawner, kStageWordTalkSpawner, kUpperGuardRow);
    keepGuard(spawner, kStageWordBossHandle, kLowerGuardRow);
}

// The script's own steps that come before the STATE's table spawns.
void runKeptEnemies(Entity* spawner, int state, int turn) {
    keepSc1Stage2Guards(spawner, state, turn);
    // The guards are released first because the talk-spawner word is then reused for the STATE 8
    // carrier.
    if (state == kGuardReleaseState && turn == 1) {
        releaseGuard(spawner, kStageWordTalkSpawner);
        releaseGuard(spawner, kStageWordBossHandle);
        word(spawner, kStageWordTalkSpawner) =
            static_cast<int32_t>(spawnRow(spawner, kSc1Stage2Carrier02, kCarrier02Column, kCarrier02Row));
    }
    // One fairy on row 0 while the carrier still resolves, otherwise two on rows -1 and 1.
    if (state == kFirstFairiesState && turn == 1) {
        if (resolve(spawner, kStageWordTalkSpawner) != nullptr) {
            spawnRow(spawner, kSc1Stage2Fairy02, kFirstFairiesColumn, 0);
        } else {
            spawnRow(spawner, kSc1Stage2Fairy02, kFirstFairiesColumn, -1);
            spawnRow(spawner, kSc1Stage2Fairy02, kFirstFairiesColumn, 1);
        }
    }
    if (state == kCarrier03State && turn == 1) {
        word(spawner, kStageWordTalkSpawner) =
            static_cast<int32_t>(spawnRow(spawner, kSc1Stage2Carrier03, kCarrier03Column, 0));
        // This word still holds the lower guard's handle from STATE 7 and is emptied here, before
        // keepTracker reads it later in this same call.
        word(spawner, kStageWordBossHandle) = 0;
    }
    if (state >= kTrackerFirstState && state <= kTrackerLastState && turn % kKeepEvery == 1) keepTracker(spawner);
}

// The same on both short STATEs: a charger on column 17 and a rabbit on column 10, both on row 0,
// on turn 1.
void runShortWave(Entity* spawner) {
    spawnRow(spawner, kSc1Stage2Charger02, 17, 0);
    spawnRow(spawner, kSc1Stage2Rabbit01, 10, 0);
}

// Scans the whole table each turn, after the short-wave spawns. For example {0, 9, RB2, 11, -1,
// AB, ALL, 1} makes a Rabbit02 on column 11, row -1, with moveWork[0] = 1. HRD entries are skipped
// below HARD.
void runTableSpawns(Entity* spawner, int state, int turn) {
    for (int s : kShortWaveStates) {
        if (s == state && turn == 1) runShortWave(spawner);
    }
    const bool hard = spawner->difficulty >= kDifficultyHard;
    for (const TimedSpawn& s : kSpawns) {
        if (s.state != state || s.turn != turn) continue;
        if (s.only == kHardAndAbove && !hard) continue;
        const int x = s.column == kFromRabbitColumn ? sc1Stage2RabbitColumn(spawner->difficulty) + s.x : s.x;
        const EntityHandle handle = spawnRow(spawner, s.row, x, s.y);
        Entity* fresh = getEnemyPtr(handle);
        // The signal is written after the spawn, so it replaces whatever the spawn put in
        // moveWork[0].
        if (fresh != nullptr && s.signal != kNoSignal) fresh->moveWork[0] = s.signal;
    }
}

// One turn of STATE n's spawns inside a repeat STATE: the spawner's own
// pattern runs a whole turn as STATE n, whose own advance is then undone.
void replayState(Entity* spawner, int n) {
    const int savedState = word(spawner, kStageWordState);
    const int savedTurn = word(spawner, kStageWordTurnCount);
    // The turn word goes one below the current turn for the nested call. Both words are written
    // back after it, so the nested call's changes to them are discarded.
    word(spawner, kStageWordTurnCount) = savedTurn - 1;
    word(spawner, kStageWordState) = n;
    // Runs the whole spawner pattern again for STATE n, including STATE n's kept enemies and table
    // spawns.
    PatternRegistry::GetInstance().callMovement(spawner, spawner->movementKey);
    word(spawner, kStageWordState) = savedState;
    word(spawner, kStageWordTurnCount) = savedTurn;
}

// -1 marks an ordinary STATE; 0 is a real target (STATE 19 replays STATE 0), hence the >= 0 test.
int repeatedState(int state) {
    for (const RepeatState& r : kRepeats) {
        if (r.state == state) return r.repeats;
    }
    return -1;
}

void runTimedState(Entity* spawner) {
    const int state = word(spawner, kStageWordState);
    const int turn = word(spawner, kStageWordTurnCount);
    const int repeats = repeatedState(state);
    // Repeat STATEs skip runKeptEnemies for their own number, so only the replayed STATE's steps
    // and their own table entries run, such as STATE 27 turn 12.
    if (repeats >= 0) {
        replayState(spawner, repeats);
        runTableSpawns(spawner, state, turn);
        advanceStageStateAt(spawner, kRepeatLength);
        return;
    }
    runKeptEnemies(spawner, state, turn);
    runTableSpawns(spawner, state, turn);
    advanceStageStateAt(spawner, kStateLengths[state]);
}

constexpr StageHandOver kHandOver = {
    kSc1Stage2FirstHandOverState,
    kBossScenario,
    kBossStage,
    kSc1Stage2PreBossTalk,
    kSc1Stage2PostBossTalk,
    createSc1Stage2Boss,
    startSc1Stage2Boss,
    false,  // STATE 28 only waits
    false,  // stage 3 follows
};

}  // namespace

// Base column of X0 spawns: 14 on EASY, 12 on NORMAL, 10 above.
int sc1Stage2RabbitColumn(int difficulty) {
    if (difficulty <= kDifficultyEasy) return kRabbitColumns[0];
    if (difficulty == kDifficultyNormal) return kRabbitColumns[1];
    return kRabbitColumns[2];
}

const int32_t* sc1Stage2StateLengths() { return kStateLengths; }

EntityHandle spawnSc1Stage2Enemy(const Entity* spawner, Entity* enemy, StringCode movementKey, int x, int y) {
    // The table is built for every spawn, HP chosen by the spawner's difficulty.
    StageEnemyKind table[kSc1Stage2EnemyRows];
    for (int i = 0; i < kSc1Stage2EnemyRows; ++i) {
        const EnemyRowData& d = kEnemyRows[i];
        table[i] = StageEnemyKind{d.kind, d.movementKey, d.animationKey, hpFor(d.hp, spawner->difficulty), 0};
    }
    // The row is chosen by movement key from the freshly built table.
    const StageEnemyKind& row = stageEnemyKindByKey(table, kSc1Stage2EnemyRows, movementKey);
    return spawnStageEnemyFromRow(spawner, enemy, row, x, y, kEntryColumn);
}

// Body kind from scenario 1 stage 2, index 0, with the boss look and two phases.
EntityHandle createSc1Stage2Boss(const Entity* spawner) {
    const StageBossBody body{stageBossKind(kBossScenario, kBossStage, 0), kBossLook, kBossPhaseCount, 0};
    return createStageBoss(spawner, body);
}

void startSc1Stage2Boss(EntityHandle boss) { startStageBoss(boss, kBossSong, kBossFirstPhase); }

int32_t mp_spawner_sc1_stage2(Entity* spawner) {
    // Opens and counts the turn and tops up, then acts on the state word as it stands after those
    // calls.
    openStageTurn(spawner);
    countStageTurn(spawner);
    topUpOnStageStart(spawner);
    const int state = spawner->moveWork[kStageWordState];
    // A negative state word also goes to the hand-over.
    if (state >= 0 && state < kSc1Stage2FirstHandOverState) {
        runTimedState(spawner);
    } else {
        runStageHandOver(spawner, kHandOver);
    }
    return 0;
}

int32_t ap_spawner_sc1_stage2(Entity* spawner, DrawField* field) {
    // Drawing is given the full length table and the first hand-over STATE.
    runStageFrame(spawner, field, StageStateLengths{kStateLengths, kSc1Stage2StateTableSize},
                  kSc1Stage2FirstHandOverState);
    return 0;
}
