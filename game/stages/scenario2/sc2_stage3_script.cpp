/*
 * Runs scenario 2 stage 3 on the stage script machine. Each turn, mp_spawner_sc2_stage3 rebuilds
 * the difficulty's enemy-kind table, counts the turn, and then either plays one of the 32 timed
 * STATEs or hands over to the machine's boss sequence. A timed STATE is either a fairy-2 wave, or
 * a run of steps before, the kSpawns rows of the STATE it repeats, and steps after; spawnsOf lets
 * several STATEs reuse another's rows. The per-turn part only writes a layout request into
 * animWork, and the per-frame ap_spawner_sc2_stage3 eases the field origin toward that layout. The
 * boss handle lives in a stage word and is lent to the machine during the hand-over.
 */
#include "game/stages/scenario2/sc2_stage3_script.h"

#include <algorithm>
#include <cmath>

#include "game/stages/scenario1/sc1_stage1_enemies.h"
#include "game/stages/scenario2/sc2_stage1_enemies.h"
#include "game/stages/scenario2/sc2_stage3_enemies.h"
#include "game/stages/scenario2/sc2_stage3_looks.h"
#include "game/stages/scenario2/sc2_stage3_midboss.h"
#include "game/stages/scenario2/sc2_stage3_rabbits.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/entities/game_control.h"
#include "game/world/rhythm/turn_resolution.h"

namespace {

constexpr int kEntryColumn = 16;
constexpr int kFarEntryColumn = 18;
constexpr int kLeftEntryColumn = -16;
constexpr int kFanBallEntryColumn = 17;
// STATEs 0 to 31 are played by runTimedState; any other STATE goes to runHandOver.
constexpr int kTimedStates = 32;

// The hand-over STATEs have no length.
constexpr int32_t kStateLengths[kSc2Stage3StateTableSize] = {
    15, 16, 8,                                               // STATEs 0 to 2
    16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16,          // STATEs 3 to 14
    8,                                                       // STATE 15: the mid-boss comes in
    16, 16, 16, 16, 16, 16, 16,                              // STATEs 16 to 22
    4,                                                       // STATE 23
    16, 16, 16, 16,                                          // STATEs 24 to 27
    8, 8, 8, 8,                                              // STATEs 28 to 31
};

// One row of the enemy-kind table; hp and guard are indexed by the clamped difficulty, 0 for EASY
// to 4 for NIGHTMARE.
struct EnemyRowData {
    StringCode movementKey;
    StringCode kind;
    StringCode animationKey;
    int32_t hp[5];     // EASY, NORMAL, HARD, LUNATIC, NIGHTMARE
    int32_t guard[5];  // guard turns, by the same difficulties
};

constexpr StringCode kFairyDraw = StrCode("ap_zakofairy");
constexpr StringCode kUniqueDraw = StrCode("ap_fairy_uniques");
constexpr StringCode kBallDraw = StrCode("ap_onmyoBall");
constexpr StringCode kBrownRabbitDraw = StrCode("ap_patch_rabbit");
constexpr StringCode kFairy1Look = StrCode("fairyLookB");
constexpr StringCode kFairy2Look = StrCode("fairyLookE");
constexpr StringCode kFairy3Look = StrCode("fairyLookF");

// Rows must follow the Sc2Stage3EnemyRow order, since kSpawns and the built table index them by
// that enum.
constexpr EnemyRowData kEnemyRows[kSc2Stage3EnemyRows] = {
    {kSc2St3BrownRabbitKey, kBrownRabbitLook, kBrownRabbitDraw, {20, 30, 30, 40, 45}, {0, 0, 1, 1, 1}},
    {kSc2St3Fairy1Key, kFairy1Look, kFairyDraw, {9, 12, 13, 15, 20}, {0, 0, 0, 0, 0}},
    {kSc2St3Fairy2Key, kFairy2Look, kFairyDraw, {25, 35, 38, 42, 42}, {0, 0, 1, 1, 2}},
    {kSc2St3Fairy3Key, kFairy3Look, kFairyDraw, {50, 70, 105, 105, 120}, {0, 0, 0, 1, 1}},
    {kSc2St3BombFairyKey, kBombFairyLook, StrCode("ap_bombfairy"), {25, 38, 45, 57, 66}, {0, 0, 0, 0, 0}},
    {kSc2St3DjRabbitKey, kDjRabbitLook, StrCode("ap_dj_rabbit"), {20, 30, 30, 40, 45}, {0, 0, 1, 1, 1}},
    {kSc2St3UniqueFairyKey, kUniqueFairyLook, kUniqueDraw, {100, 110, 130, 160, 220}, {0, 1, 1, 1, 1}},
    {kSc2St3FanBall2Key, kYinYangBallLookB, kBallDraw, {10, 20, 25, 33, 77}, {0, 0, 1, 1, 1}},
    // The mid-boss sets her real HP on her first turn.
    {kAmbreKey, kAmbreLook, kAmbreLookKey, {9999, 9999, 9999, 9999, 9999}, {0, 0, 0, 0, 0}},
};

// The cells of spawnFairyRow's formations, by difficulty; column 0 = no fairy.
struct FormationCell {
    int8_t x, y;
};
// spawnFairyRow only reads indices 0 to 9; on EASY, cells 5 to 9 are empty, so each of turns 1 to
// 5 places only one fairy.
constexpr int kFormationCells = 10;
constexpr FormationCell kFairyRowTable[5][kFormationCells] = {
    // EASY
    {{10, -2}, {12, -1}, {10, 0}, {12, 1}, {10, 2}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}},
    // NORMAL
    {{10, -2}, {10, -1}, {10, 0}, {10, 1}, {10, 2}, {0, 0}, {11, -1}, {0, 0}, {11, 1}, {0, 0}},
    // HARD
    {{10, -2}, {10, -1}, {10, 0}, {10, 1}, {10, 2}, {11, -2}, {11, -1}, {11, 0}, {11, 1}, {11, 2}},
    // LUNATIC
    {{10, -2}, {10, -1}, {10, 0}, {10, 1}, {10, 2}, {11, 2}, {11, 1}, {11, 0}, {11, -1}, {11, -2}},
    // NIGHTMARE
    {{8, -2}, {8, -1}, {8, 0}, {8, 1}, {8, 2}, {9, 2}, {9, 1}, {9, 0}, {9, -1}, {9, -2}},
};

// What a spawn of the STATE table needs.
enum SpawnCondition : int8_t {
    kAlways = 0,
    kEasyOnly = 1,
    kNormalAndAbove = 2,
    kLunaticAndAbove = 3,
    kNightmareOnly = 4,
};

// The phase word a spawn may take from the script's turn total.
constexpr int8_t kPhaseTurnTotal = -1;

// One spawn of the STATE table: on TURN-COUNT `turn` of STATE `state`.
// `word2` is a rabbit's or fairy 1's phase, or a fairy 2's formation;
// `dir` a brown rabbit's vertical direction.
struct TimedSpawn {
    // Matched against spawnsOf(state), not the live STATE, so one row serves every STATE that
    // repeats it.
    int8_t state;
    int8_t turn;
    int8_t row;
    int8_t x, y;
    int8_t entry;
    SpawnCondition only;
    // Written to moveWork[2] only when nonzero; kPhaseTurnTotal swaps in the stage's turn total.
    int8_t word2;
    // Written to moveWork[3] only when nonzero, so 0 leaves the enemy's own choice.
    int8_t dir;
};

constexpr int8_t BR = kSc2Stage3BrownRabbit;
constexpr int8_t F1 = kSc2Stage3Fairy1;
constexpr int8_t F2 = kSc2Stage3Fairy2;
constexpr int8_t F3 = kSc2Stage3Fairy3;
constexpr int8_t BF = kSc2Stage3BombFairy;
constexpr int8_t DJ = kSc2Stage3DjRabbit;
constexpr int8_t UF = kSc2Stage3UniqueFairy;
constexpr int8_t MB = kSc2Stage3Midboss;
constexpr SpawnCondition ALL = kAlways;
constexpr SpawnCondition EZ = kEasyOnly;
constexpr SpawnCondition NRM = kNormalAndAbove;
constexpr SpawnCondition LUN = kLunaticAndAbove;
constexpr SpawnCondition NM = kNightmareOnly;
constexpr int8_t E = kEntryColumn;
constexpr int8_t L = kLeftEntryColumn;
constexpr int8_t TT = kPhaseTurnTotal;

// The plain spawns, by the STATE whose spawns they are (STATEs 8, 14, 17 to
// 19 and 24 to 27 repeat earlier ones), in the order they happen in a turn.
constexpr TimedSpawn kSpawns[] = {
    {0, 1, BR, 12, 0, E, ALL, 1, 0},   {0, 1, BR, 14, 0, E, ALL, 1, 0},   {0, 1, BR, 13, 0, E, NM, 1, 0},
    {0, 8, BR, 13, -1, E, ALL, 0, 1},  {0, 8, BR, 13, 1, E, ALL, 0, 1},   {0, 8, BR, 13, 0, E, NM, TT, 1},
    {1, 1, BR, 15, -2, E, ALL, 0, 0},  {1, 1, BR, 15, 2, E, ALL, 0, 0},
    {1, 9, BR, 12, 0, E, ALL, 0, 0},   {1, 9, BR, 14, 0, E, ALL, 0, 0},   {1, 9, BR, 13, 0, E, NM, 0, 0},
    {5, 1, F3, 8, -2, E, ALL, 0, 0},   {5, 5, F3, 8, 2, E, ALL, 0, 0},    {5, 9, BF, 9, 0, E, ALL, 0, 0},
    {9, 1, UF, 10, 0, E, ALL, 0, 0},   {9, 1, DJ, -8, -1, L, ALL, 0, 0},  {9, 9, DJ, -8, 1, L, ALL, 0, 0},
    {10, 1, DJ, -8, 1, L, ALL, 0, 0},  {10, 9, DJ, -8, -1, L, ALL, 0, 0},
    {11, 1, DJ, -8, -2, L, ALL, 0, 0}, {11, 9, DJ, -8, 2, L, ALL, 0, 0},
    {12, 1, DJ, -8, 2, L, ALL, 0, 0},  {12, 9, DJ, -8, 0, L, ALL, 0, 0},
    {13, 1, BR, 12, 0, E, ALL, 0, 0},  {13, 1, BR, 14, 0, E, ALL, 0, 0},  {13, 1, BR, 13, 0, E, NM, 0, 0},
    {13, 9, BR, 13, -1, E, ALL, 0, 1}, {13, 9, BR, 13, 1, E, ALL, 0, 1},  {13, 9, BR, 13, 0, E, NM, TT, 1},
    {15, 1, MB, -4, 0, L, ALL, 0, 0},
    {16, 1, DJ, 10, 1, E, ALL, 0, 0},  {16, 1, BR, 10, -1, E, ALL, 0, 0},
    {16, 9, DJ, 10, -1, E, ALL, 0, 0}, {16, 9, BR, 10, 1, E, ALL, 0, 0},
    {22, 1, F3, 8, -2, E, ALL, 0, 0},  {22, 5, F3, 8, 2, E, ALL, 0, 0},
    {22, 9, BF, 9, 0, E, EZ, 0, 0},    {22, 9, BF, 9, -1, E, NRM, 0, 0},  {22, 10, BF, 9, 0, E, LUN, 0, 0},
    {22, 11, BF, 9, 1, E, NRM, 0, 0},
    {28, 1, BR, 10, 1, E, ALL, 0, -1}, {28, 1, BR, 10, -1, E, ALL, 0, 1},
    {28, 2, BR, 14, -1, E, ALL, 1, -1}, {28, 2, BR, 14, 1, E, ALL, 1, 1},
    {28, 5, F1, 11, -1, E, ALL, 0, 0}, {28, 5, F1, 11, 0, E, ALL, 0, 0},  {28, 5, F1, 11, 1, E, ALL, 0, 0},
    {29, 1, F2, 12, 0, E, ALL, 0, 0},  {29, 3, F2, 13, 0, E, ALL, 2, 0},
    {29, 4, F1, 11, 2, E, ALL, 0, 0},  {29, 5, F1, 11, 1, E, ALL, 1, 0},  {29, 6, F1, 11, 0, E, ALL, 2, 0},
    {29, 7, F1, 11, -1, E, ALL, 3, 0}, {29, 8, F1, 11, -2, E, ALL, 4, 0},
    {30, 1, BF, 11, 0, E, ALL, 0, 0},  {30, 3, F3, 8, -2, E, ALL, 0, 0},  {30, 5, DJ, 11, 0, E, ALL, 0, 0},
    {30, 7, F3, 8, 2, E, ALL, 0, 0},
    {31, 1, BR, 10, 1, E, ALL, 0, -1}, {31, 1, BR, 10, -1, E, ALL, 0, 1}, {31, 1, DJ, 12, 0, E, ALL, 0, 0},
};

// The STATE whose spawns a STATE repeats.
int spawnsOf(int state) {
    // For example, STATE 25 maps to 10, so it replays STATE 10's DJ rabbits on the same turns.
    if (state == 8) return 5;
    if (state == 14) return 1;
    if (state >= 17 && state <= 19) return 16;
    // STATEs 24 to 27 map onto 9 to 12, which also makes them wide STATEs in wideState.
    if (state >= 24 && state <= 27) return state - 15;
    return state;
}

// STATEs with steps of their own besides the table.
constexpr int kFairyRowState = 2;
// STATE 15 also spawns the mid-boss from the table, and its fairy rows are mirrored top to bottom.
constexpr int kMirroredFairyRowState = 15;
constexpr int kFairyRowTurns = 5;
constexpr int kFirstWideState = 9;
constexpr int kLastWideState = 12;
constexpr int kFirstMidbossState = 16;
constexpr int kLastMidbossState = 19;
constexpr int kSendAwayState = 31;
// On turn 5 of STATE 31 every enemy starts its retreat.
constexpr int kSendAwayTurn = 5;
constexpr int kFanBallTurnA = 1;
constexpr int kFanBallTurnB = 9;
// Each wide STATE advances the fan balls' shot-turn start by 16, so that start runs from 1 (source
// 9, turn 1) to 57 (source 12, turn 9).
constexpr int kFanBallShotsPerState = 16;

// STATEs that begin brown-rabbit runs; any DJ rabbits still on the field stop firing.
bool silencesDjRabbits(int state) { return state == 0 || state == 13 || state == 28; }

// The fairy-2 waves: their STATEs, rows and formation.
struct Fairy2Wave {
    int8_t state;
    int8_t outerRow;
    int8_t formation;
};
// outerRow is the distance of the upper and lower spawns from row 0; formation is the default one
// for non-crowded spawns.
constexpr Fairy2Wave kWaves[] = {
    {3, 2, 0}, {4, 3, 0}, {6, 2, 1}, {7, 3, 1}, {20, 2, 2}, {21, 3, 2},
};

// One spawning turn of a wave: it spawns while at most `limit` fairies 2
// live, on the difficulty's column.
constexpr int kNoLimit = 1000;
enum class WaveRow { kUpper, kLower, kMiddle, kLast };
struct WaveTurn {
    int8_t turn;
    WaveRow row;
    // Indexed by difficulty: a spawn happens only while the count of live fairies 2 is at most
    // this.
    int limit[5];
    int8_t column[5];
};
// Below LUNATIC, the middle spawn is placed here so that it is dropped at once yet still takes its
// turn.
constexpr int8_t kNeverOnField = -99;  // outside every kept range: gone by the next turn
constexpr WaveTurn kWaveTurns[] = {
    {1, WaveRow::kUpper, {2, 3, 3, 3, kNoLimit}, {14, 12, 12, 12, 10}},
    {5, WaveRow::kLower, {1, 2, 2, 3, kNoLimit}, {16, 14, 14, 14, 12}},
    {9, WaveRow::kMiddle, {1, 1, 1, 1, kNoLimit}, {kNeverOnField, kNeverOnField, kNeverOnField, 16, 14}},
    {13, WaveRow::kLast, {0, 0, 0, 0, 0}, {12, 12, 12, 12, 12}},
};
// Only the upper, lower and middle spawns check this; the last spawn uses kLastFormationLow or
// kLastFormationHigh instead.
constexpr int kCrowdedWave = 3;        // from this many fairies 2 alive ...
constexpr int32_t kCrowdFormation = 3;  // ... a new one below LUNATIC takes this formation
constexpr int32_t kLastFormationLow = 3;
constexpr int32_t kLastFormationHigh = 4;
constexpr int kLastWaveRow = 1;

// The field layouts.
struct LayoutData {
    double originX;
    int keptMin, keptMax;
};
// Indexed by Sc2Stage3Layout: originX is the target field origin, and keptMin and keptMax are
// written into GameControl's kept column range.
constexpr LayoutData kLayouts[kSc2Stage3Layouts] = {
    {225.0, -5, 18},
    {375.0, -18, 18},
    {425.0, -18, 18},
    {640.0, -18, 18},
};
// Matches the narrow layout's origin, so the first frame starts with no slide.
constexpr int32_t kFirstOriginX = 225;

// Fan-ball spawn limits.
constexpr int kFanBallLimit = 3;
// spawnDjFanBalls stops at 3 first fan balls, 5 DJ rabbits, or 6 of both together.
constexpr int kDjRabbitLimit = 5;
constexpr int kFanAndDjLimit = 6;
constexpr int kFanBallColumn = 10;

// The boss: Motlequin, his entrance pattern running from his creation on.
constexpr int kBossScenario = 2;
constexpr int kBossStage = 3;
// The boss starts live and guarded.
constexpr uint64_t kBossCreationFlags = kEntityLive | kEntityGuarded;
constexpr int kBossColumn = 9;
constexpr int kBossRow = 0;
constexpr int32_t kBossHp = 1200;
constexpr int32_t kBossPhaseCount = 5;
constexpr StringCode kBossIntro = StrCode("mp_sc2_boss3_intro");
constexpr StringCode kBossLook = StrCode("ap_quin_sc2");
constexpr StringCode kBossFirstPhase = StrCode("mp_sc2_boss3_quin01");
constexpr StringCode kBossSong = StrCode("sc2-boss3-quin");

int difficultyOf(const Entity* spawner) {
    // Clamping keeps every per-difficulty array index between 0 and 4.
    return std::clamp<int>(spawner->difficulty, kDifficultyEasy, kDifficultyNightmare);
}

bool conditionHolds(const Entity* spawner, SpawnCondition only) {
    const int d = difficultyOf(spawner);
    switch (only) {
        case kAlways: return true;
        case kEasyOnly: return d == kDifficultyEasy;
        case kNormalAndAbove: return d >= kDifficultyNormal;
        case kLunaticAndAbove: return d >= kDifficultyLunatic;
        case kNightmareOnly: return d == kDifficultyNightmare;
    }
    // Reached only by values outside the enum; such a spawn is treated as unconditional.
    return true;
}

// While simulating, the layout move still counts its frames but leaves GameControl's origin and
// kept columns alone.
bool simulating() { return GameControl::GetInstance().simulating != 0; }

void runTableSpawns(const Entity* spawner, const StageEnemyKind* table, int state, int turn) {
    // Walks the whole kSpawns list once and spawns every row whose STATE and turn match, in table
    // order.
    const int source = spawnsOf(state);
    for (const TimedSpawn& s : kSpawns) {
        if (s.state != source || s.turn != turn || !conditionHolds(spawner, s.only)) continue;
        Entity* e = spawnSc2Stage3Enemy(spawner, table, table[s.row].movementKey, s.x, s.y, s.entry);
        // The NIGHTMARE rabbits of STATE 0 turn 8 and STATE 13 turn 9 take the stage's running
        // turn total as their phase word.
        const int32_t word2 = s.word2 == kPhaseTurnTotal ? spawner->moveWork[kSc2Stage3TurnTotal] : s.word2;
        if (word2 != 0) e->moveWork[2] = word2;
        if (s.dir != 0) e->moveWork[3] = s.dir;
    }
}

const Fairy2Wave* waveOf(int state) {
    for (const Fairy2Wave& w : kWaves) {
        if (w.state == state) return &w;
    }
    return nullptr;
}

int waveRow(const Fairy2Wave& wave, WaveRow row) {
    switch (row) {
        case WaveRow::kUpper: return -wave.outerRow;
        case WaveRow::kLower: return wave.outerRow;
        case WaveRow::kMiddle: return 0;
        case WaveRow::kLast: return kLastWaveRow;
    }
    return 0;
}

int32_t waveFormation(const Entity* spawner, const Fairy2Wave& wave, WaveRow row, int alive) {
    const bool belowLunatic = difficultyOf(spawner) < kDifficultyLunatic;
    if (row == WaveRow::kLast) return belowLunatic ? kLastFormationLow : kLastFormationHigh;
    return (belowLunatic && alive >= kCrowdedWave) ? kCrowdFormation : wave.formation;
}

// A fairy-2 wave: the rabbits hold their fire, and each spawning turn adds
// a fairy 2 while few enough live.
void runFairy2Wave(const Entity* spawner, const StageEnemyKind* table, const Fairy2Wave& wave, int turn) {
    // Both rabbit kinds are silenced on every turn of a wave, not only on its spawning turns.
    silenceEnemies(kSc2St3BrownRabbitKey);
    silenceEnemies(kSc2St3DjRabbitKey);
    // Counted once per turn, before spawning; each wave turn number appears in kWaveTurns only
    // once, so a single turn never spawns twice.
    const int alive = countEnemiesByMovement(kSc2St3Fairy2Key);
    const int d = difficultyOf(spawner);
    for (const WaveTurn& w : kWaveTurns) {
        // For example, on NORMAL at turn 5, two live fairies 2 still allow a spawn at column 14,
        // but three do not.
        if (w.turn != turn || alive > w.limit[d]) continue;
        Entity* e = spawnSc2Stage3Enemy(spawner, table, kSc2St3Fairy2Key, w.column[d], waveRow(wave, w.row),
                                        kEntryColumn);
        // For example, on NORMAL in STATE 6 at turn 1 with 3 alive, the new fairy gets formation 3
        // rather than the wave's 1.
        e->moveWork[kFairy2Formation] = waveFormation(spawner, wave, w.row, alive);
    }
}

bool wideState(int state) {
    const int source = spawnsOf(state);
    // True for STATEs 9 to 12 and 24 to 27.
    return source >= kFirstWideState && source <= kLastWideState;
}

// The steps of a STATE besides its table spawns: before them (silences and
// the mid-boss's hold) and after them (formations, fan balls, the send-away).
bool runStepsBefore(int state) {
    if (silencesDjRabbits(state)) silenceEnemies(kSc2St3DjRabbitKey);
    // In STATEs 16 to 19, while the mid-boss is alive, the brown rabbits are silenced, and the
    // false return skips that turn's table spawns and after-steps.
    if (state >= kFirstMidbossState && state <= kLastMidbossState && countEnemiesByMovement(kAmbreKey) > 0) {
        silenceEnemies(kSc2St3BrownRabbitKey);
        return false;
    }
    return true;
}

void runStepsAfter(const Entity* spawner, const StageEnemyKind* table, int state, int turn) {
    // Each of turns 1 to 5 places cells turn-1 and turn+4 with phase turn; for example, turn 2
    // places cells 1 and 6 with phase 2.
    if ((state == kFairyRowState || state == kMirroredFairyRowState) && turn >= 1 && turn <= kFairyRowTurns) {
        const int mirror = state == kMirroredFairyRowState ? 1 : 0;
        spawnFairyRow(spawner, table, turn - 1, turn, mirror);
        spawnFairyRow(spawner, table, turn + 4, turn, mirror);
    }
    if (wideState(state) && (turn == kFanBallTurnA || turn == kFanBallTurnB)) {
        // For example, STATE 11 at turn 9 gives a shot start of 9 + 16*2 = 41.
        spawnDjFanBalls(spawner, table, turn + kFanBallShotsPerState * (spawnsOf(state) - kFirstWideState));
    }
    if (state == kSendAwayState && turn == kSendAwayTurn) {
        // Enemy projectiles are cleared only up to HARD; on LUNATIC and NIGHTMARE they stay on the
        // field during the retreat.
        if (difficultyOf(spawner) <= kDifficultyHard) cancelAllProjectiles();
        sendEnemiesAway();
    }
}

void runTimedState(Entity* spawner, const StageEnemyKind* table) {
    const int state = spawner->moveWork[kStageWordState];
    const int turn = spawner->moveWork[kStageWordTurnCount];
    // Written every timed turn; the per-frame part starts a slide only when this differs from the
    // layout it is currently moving to.
    spawner->animWork[kSc2Stage3LayoutRequest] = wideState(state) ? kSc2Stage3Wide : kSc2Stage3Narrow;
    if (const Fairy2Wave* wave = waveOf(state)) {
        runFairy2Wave(spawner, table, *wave, turn);
    } else if (runStepsBefore(state)) {
        runTableSpawns(spawner, table, state, turn);
        runStepsAfter(spawner, table, state, turn);
    }
    // Runs after the spawns, so a turn's spawns belong to the STATE that was current when the turn
    // began.
    advanceStageStateAt(spawner, kStateLengths[state]);
}

// --- the hand-over ------------------------------------------------------------------

StageHandOver handOver() {
    return StageHandOver{
        kSc2Stage3FirstHandOverState,
        kBossScenario,
        kBossStage,
        kSc2Stage3PreBossTalk,
        kSc2Stage3PostBossTalk,
        createSc2Stage3Boss,
        startSc2Stage3Boss,
        false,  // STATE 32 only waits
        false,  // stage 4 follows
    };
}

// The machine keeps its boss in its own word; this stage keeps it in
// stageBossHandle, so the machine runs on that word lent in and handed back.
void runHandOver(Entity* spawner) {
    const int state = spawner->moveWork[kStageWordState];
    // On entering the hand-over, the brown rabbits fall silent and the field returns to the narrow
    // layout.
    if (state == kSc2Stage3FirstHandOverState) {
        silenceEnemies(kSc2St3BrownRabbitKey);
        spawner->animWork[kSc2Stage3LayoutRequest] = kSc2Stage3Narrow;
    }
    if (state == kSc2Stage3FirstHandOverState + 3)
        spawner->animWork[kSc2Stage3LayoutRequest] = kSc2Stage3Narrow;
    // The machine sees the stage's boss word for the length of its run; any handle it creates or
    // clears is copied back to kSc2Stage3BossHandle.
    int32_t& machineBoss = spawner->moveWork[kStageWordBossHandle];
    int32_t& stageBoss = spawner->moveWork[kSc2Stage3BossHandle];
    const int32_t kept = machineBoss;
    machineBoss = stageBoss;
    runStageHandOver(spawner, handOver());
    stageBoss = machineBoss;
    // On STATE 32 the machine's word is zeroed; otherwise its earlier value is restored, so the
    // boss is tracked only in the stage word.
    machineBoss = state == kSc2Stage3FirstHandOverState ? 0 : kept;
}

// --- the per-frame part's layout move ----------------------------------------------

void startLayoutMove(Entity* spawner, GameControl& g) {
    int32_t* w = spawner->animWork;
    const int32_t request = w[kSc2Stage3LayoutRequest];
    // An out-of-range request is dropped without moving anything.
    if (request < 0 || request >= kSc2Stage3Layouts) {
        w[kSc2Stage3LayoutRequest] = kSc2Stage3NoLayout;
        return;
    }
    const LayoutData& layout = kLayouts[request];
    // The slide starts from wherever the origin is now, which may be partway through an earlier
    // slide.
    w[kSc2Stage3LayoutFromX] = static_cast<int32_t>(std::trunc(g.fieldOriginX));
    if (!simulating()) {
        g.keptColumnMin = layout.keptMin;
        g.keptColumnMax = layout.keptMax;
    }
    w[kSc2Stage3LayoutToX] = static_cast<int32_t>(layout.originX);
    w[kSc2Stage3LayoutCurrent] = request;
    w[kSc2Stage3LayoutFrame] = 0;
}

// Called before runStageFrame, and before the frame counter is incremented, so the first frame of
// a slide uses t = 0.
void runLayoutMove(Entity* spawner) {
    int32_t* w = spawner->animWork;
    // First frame only: no request and no slide are pending, and from/to are set to the narrow
    // origin.
    if (w[kSc2Stage3LayoutInitialised] == 0) {
        w[kSc2Stage3LayoutInitialised] = 1;
        w[kSc2Stage3LayoutRequest] = kSc2Stage3NoLayout;
        w[kSc2Stage3LayoutCurrent] = kSc2Stage3NoLayout;
        w[kSc2Stage3LayoutFrame] = 0;
        w[kSc2Stage3LayoutFromX] = w[kSc2Stage3LayoutToX] = kFirstOriginX;
    }
    GameControl& g = GameControl::GetInstance();
    if (w[kSc2Stage3LayoutRequest] != kSc2Stage3NoLayout &&
        w[kSc2Stage3LayoutRequest] != w[kSc2Stage3LayoutCurrent]) {
        startLayoutMove(spawner, g);
    }
    if (w[kSc2Stage3LayoutCurrent] == kSc2Stage3NoLayout) return;
    const double t =
        std::clamp(static_cast<double>(w[kSc2Stage3LayoutFrame]) / kSc2Stage3LayoutFrames, 0.0, 1.0);
    if (!simulating()) {
        const double from = w[kSc2Stage3LayoutFromX];
        // Smoothstep easing: at frame 15 of 30, t is 0.5 and so is the eased factor, which gives
        // 300 on a move from 225 to 375.
        g.fieldOriginX = from + (w[kSc2Stage3LayoutToX] - from) * (3.0 - 2.0 * t) * t * t;
    }
    // Finishes at frame 31; frame 30 has already placed the origin at its target.
    if (w[kSc2Stage3LayoutFrame] > kSc2Stage3LayoutFrames) {
        w[kSc2Stage3LayoutRequest] = kSc2Stage3NoLayout;
        w[kSc2Stage3LayoutCurrent] = kSc2Stage3NoLayout;
    }
}

bool lazyFanBallOnRow(int row) {
    for (Entity* b = findEnemyByMovement(kSc2St3FanBall2Key); b != nullptr;
         b = findEnemyByMovement(kSc2St3FanBall2Key, b)) {
        if (b->y == row) return true;
    }
    return false;
}

}  // namespace

// Fills every row with the difficulty's hp and guard. The mid-boss row gets 9999, which she
// replaces on her first turn.
void buildSc2Stage3EnemyKinds(int difficulty, StageEnemyKind table[kSc2Stage3EnemyRows]) {
    const int d = std::clamp<int>(difficulty, kDifficultyEasy, kDifficultyNightmare);
    for (int i = 0; i < kSc2Stage3EnemyRows; ++i) {
        const EnemyRowData& r = kEnemyRows[i];
        table[i] = StageEnemyKind{r.kind, r.movementKey, r.animationKey, r.hp[d], r.guard[d]};
    }
}

const int32_t* sc2Stage3StateLengths() { return kStateLengths; }

Entity* spawnSc2Stage3Enemy(const Entity* spawner, const StageEnemyKind* table, StringCode movementKey, int x,
                            int y, int entryColumn) {
    Entity* enemy = createEnemy();
    spawnStageEnemyFromRow(spawner, enemy, stageEnemyKindByKey(table, kSc2Stage3EnemyRows, movementKey), x, y,
                           entryColumn);
    return enemy;
}

void spawnFairyRow(const Entity* spawner, const StageEnemyKind* table, int index, int phase, int mirror) {
    // An out-of-range index or a zero column spawns nothing.
    if (index < 0 || index >= kFormationCells) return;
    const FormationCell& cell = kFairyRowTable[difficultyOf(spawner)][index];
    if (cell.x <= 0) return;
    const int row = mirror == 1 ? -cell.y : cell.y;
    // Cells past column 16 enter from column 18; every cell in the table is at column 12 or less
    // and enters from 16.
    const int entry = cell.x <= kEntryColumn ? kEntryColumn : kFarEntryColumn;
    Entity* e = spawnSc2Stage3Enemy(spawner, table, kSc2St3Fairy1Key, cell.x, row, entry);
    e->moveWork[kFairy1Phase] = phase;
}

void spawnDjFanBalls(const Entity* spawner, const StageEnemyKind* table, int shotStart) {
    // No fan balls while the unique fairy lives.
    if (findEnemyByMovement(kSc2St3UniqueFairyKey) != nullptr) return;
    const int balls = countEnemiesByMovement(kSc2St3FanBall1Key);
    const int rabbits = countEnemiesByMovement(kSc2St3DjRabbitKey);
    // The limits count the first fan ball and the DJ rabbits, but the balls spawned here are the
    // lazy second kind.
    if (balls >= kFanBallLimit || rabbits >= kDjRabbitLimit || balls + rabbits >= kFanAndDjLimit) return;
    for (int row : {-1, 1}) {
        // A row that already has a lazy fan ball is skipped, so each of rows -1 and 1 holds at
        // most one from this spawner.
        if (lazyFanBallOnRow(row)) continue;
        Entity* b =
            spawnSc2Stage3Enemy(spawner, table, kSc2St3FanBall2Key, kFanBallColumn, row, kFanBallEntryColumn);
        // The shot-turn start set here is taken from runStepsAfter.
        b->moveWork[kFanShotTurns] = shotStart;
    }
}

void silenceEnemies(StringCode movementKey) {
    // One word index is used for both rabbit kinds, so this loop silences either one.
    static_assert(static_cast<int>(kBrownHoldFire) == static_cast<int>(kDjHoldFire),
                  "both rabbits hold their fire on one word");
    for (Entity* e = findEnemyByMovement(movementKey); e != nullptr;
         e = findEnemyByMovement(movementKey, e)) {
        e->moveWork[kBrownHoldFire] = 1;
    }
}

void sendEnemiesAway() {
    // Sets each found enemy's retreat word to 1.
    for (Entity* e = findEnemyByMovement(0); e != nullptr; e = findEnemyByMovement(0, e)) {
        e->moveWork[kRetreatTurn] = 1;
    }
}

EntityHandle createSc2Stage3Boss(const Entity* spawner) {
    Entity* boss = createEnemy();
    // The stats are set directly here rather than through the enemy-kind table, since the boss has
    // no row in it.
    boss->flags = kBossCreationFlags;
    boss->x = kBossColumn;
    boss->y = kBossRow;
    // The previous column is set to the entry column, so the boss is placed as if coming in from
    // column 16 to 9.
    boss->prevX = kEntryColumn;
    boss->prevY = kBossRow;
    boss->difficulty = spawner->difficulty;
    boss->hp = boss->maxHp = kBossHp;
    boss->attackLevel = boss->defence = 0;
    boss->kind = stageBossKind(kBossScenario, kBossStage, 0);
    boss->movementKey = kBossIntro;
    boss->animationKey = kBossLook;
    boss->phaseCount = kBossPhaseCount;
    return boss->handle;
}

void startSc2Stage3Boss(EntityHandle boss) { startStageBoss(boss, kBossSong, kBossFirstPhase); }

int32_t mp_spawner_sc2_stage3(Entity* spawner) {
    // Read before openStageTurn so that the first turn can be told apart from later ones.
    const bool fresh = spawner->moveWork[kStageWordInitialised] == 0;
    openStageTurn(spawner);
    // The turn total is zeroed only on the first turn, then counts every turn, hand-over turns
    // included.
    if (fresh) spawner->moveWork[kSc2Stage3TurnTotal] = 0;
    StageEnemyKind table[kSc2Stage3EnemyRows];
    // The table is rebuilt on each turn from the spawner's current difficulty.
    buildSc2Stage3EnemyKinds(spawner->difficulty, table);
    countStageTurn(spawner);
    ++spawner->moveWork[kSc2Stage3TurnTotal];
    topUpOnStageStart(spawner);
    const int state = spawner->moveWork[kStageWordState];
    // Timed STATEs get their steps from this file; STATE 32 and later go to the machine's
    // hand-over.
    if (state >= 0 && state < kTimedStates) {
        runTimedState(spawner, table);
    } else {
        runHandOver(spawner);
    }
    return 0;
}

int32_t ap_spawner_sc2_stage3(Entity* spawner, DrawField* field) {
    runLayoutMove(spawner);
    runStageFrame(spawner, field, StageStateLengths{kStateLengths, kSc2Stage3StateTableSize},
                  kSc2Stage3FirstHandOverState);
    // Counted after the slide so that frame 0 is the first frame of a newly started slide.
    ++spawner->animWork[kSc2Stage3LayoutFrame];
    return 0;
}
