/*
 * Drives scenario 2 stage 2 from a spawner entity. Each turn, mp_spawner_sc2_stage2 rebuilds the
 * enemy table for the difficulty and updates the wolf and second-unique cooldowns. It then either
 * plays the timed STATE table or hands over to the trio boss fight. A timed STATE runs its special
 * steps first, then every kSpawns entry whose STATE, TURN-COUNT and condition match, in array
 * order, and last asks the shared stage code to advance after the STATE's length. The movement
 * side only writes a layout request word; ap_spawner_sc2_stage2 on the drawing side carries it
 * out, and when the shared frame code changes STATE it resets the beat count to where that STATE
 * begins.
 */
#include "game/stages/scenario2/sc2_stage2_script.h"

#include <algorithm>

#include "engine/media/sound_control.h"
#include "game/hud/hud_state.h"
#include "game/hud/stage_hud.h"
#include "game/stages/scenario1/sc1_stage1_enemies.h"
#include "game/stages/scenario1/sc1_stage2_enemies.h"
#include "game/stages/scenario2/sc2_stage1_enemies.h"
#include "game/stages/scenario2/sc2_stage2_enemies.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/entities/game_control.h"

namespace {

// Spawns placed right of this column enter from kFarEntryColumn instead; for example x = 16 enters
// from 16, while x = 17 would enter from 18.
constexpr int kEntryColumn = 16;
constexpr int kFarEntryColumn = 18;
// STATEs 0 to 27 are played from kSpawns; any STATE outside that range goes to the hand-over.
constexpr int kTimedStates = 28;
// Used only by layoutFor to spot the last turn of STATE 7 and STATE 19.
constexpr int kStateLength = 16;

// STATE 0 is one beat short; the hand-over STATEs have no length.
constexpr int32_t kStateLengths[kSc2Stage2StateTableSize] = {
    15,                                                      // STATE 0
    16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16,  // STATEs 1 to 14
    16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16,      // STATEs 15 to 27
};

// One enemy kind before a difficulty is chosen; buildSc2Stage2EnemyKinds keeps one hp entry per
// row.
struct EnemyRowData {
    StringCode movementKey;
    StringCode kind;
    StringCode animationKey;
    int32_t hp[5];  // EASY, NORMAL, HARD, LUNATIC, NIGHTMARE
    int32_t guardTurns;
};

constexpr StringCode kFairyDraw = StrCode("ap_zakofairy");
constexpr StringCode kRabbitDraw = StrCode("ap_rabbit");
constexpr StringCode kGhostDraw = StrCode("ap_ghost");
constexpr StringCode kChargerDraw = StrCode("ap_charger");
constexpr StringCode kUniqueDraw = StrCode("ap_fairy_uniques");
constexpr StringCode kWolfDraw = StrCode("ap_wolfie_backstab");

// Indexed by the kSc2Stage2 row constants that kSpawns and spawnRow use, so the order here must
// follow those constants.
constexpr EnemyRowData kEnemyRows[kSc2Stage2EnemyRows] = {
    {kSc2St2RabbitKey, kRabbitLookA, kRabbitDraw, {8, 12, 13, 16, 16}, 1},
    {kSc2St2RabbitKey, kRabbitLookA, kRabbitDraw, {8, 12, 13, 16, 16}, 1},
    {StrCode("mp_fairy_sc2st2_01"), kFairyLookF, kFairyDraw, {10, 14, 16, 20, 20}, 0},
    {StrCode("mp_fairy_sc2st2_02"), kFairyLookC, kFairyDraw, {30, 33, 40, 45, 55}, 0},
    {StrCode("mp_ghost_sc2st2_01"), kGhostLook, kGhostDraw, {4, 4, 4, 4, 4}, 3},
    {StrCode("mp_charger_sc2st2_01"), kChargerLook, kChargerDraw, {9, 10, 15, 15, 15}, 0},
    {kSc2St2Unique1Key, kUniqueFairyLook, kUniqueDraw, {140, 160, 180, 220, 220}, 0},
    // NIGHTMARE goes on rising by 20 a level.
    {kSc2St2Unique2Key, kUniqueFairyLook, kUniqueDraw, {90, 110, 130, 150, 170}, 0},
    {kSc2St2WolfKey, kWolfLook, kWolfDraw, {22, 30, 34, 40, 40}, 0},
};

// What a spawn of the STATE table needs.
enum SpawnCondition : int8_t {
    kAlways = 0,
    kNormalAndAbove = 1,
    kHardAndAbove = 2,
    kNormalOrHard = 3,
    kLunaticAndAbove = 4,
    // Checked spawn by spawn, so a rabbit is still placed while the live rabbit count is five or
    // less.
    kRabbitRule = 5,        // at most five rabbits live
    // The cooldown is the spawner's kSc2Stage2WolfCooldown word; "few enough" means no live wolf,
    // or at most one on NIGHTMARE.
    kWolfRule = 6,          // the cooldown ran out and few enough wolves live
    kWolfRuleNoUnique = 7,  // the wolf rule, and no first unique fairy lives
};

// One spawn of the STATE table: on TURN-COUNT `turn` of STATE `state`.
struct TimedSpawn {
    // Matched against the spawner's STATE and TURN-COUNT words; x and y go to spawnRow as column
    // and row, so y may be negative.
    int8_t state;
    int8_t turn;
    int8_t row;
    int8_t x, y;
    SpawnCondition only;
};

// Short aliases that keep several kSpawns rows on one line.
constexpr int8_t R = kSc2Stage2Rabbit;
constexpr int8_t F1 = kSc2Stage2Fairy1;
constexpr int8_t F2 = kSc2Stage2Fairy2;
constexpr int8_t G = kSc2Stage2Ghost;
constexpr int8_t C = kSc2Stage2Charger;
constexpr int8_t U1 = kSc2Stage2Unique1;
constexpr int8_t W = kSc2Stage2Wolf;
constexpr SpawnCondition ALL = kAlways;
constexpr SpawnCondition NRM = kNormalAndAbove;
constexpr SpawnCondition HRD = kHardAndAbove;
constexpr SpawnCondition NH = kNormalOrHard;
constexpr SpawnCondition LUN = kLunaticAndAbove;
constexpr SpawnCondition RBT = kRabbitRule;
constexpr SpawnCondition WLF = kWolfRule;
constexpr SpawnCondition WNU = kWolfRuleNoUnique;

// The plain spawns, in the order they happen within a turn.
constexpr TimedSpawn kSpawns[] = {
    {0, 1, R, 12, -1, ALL},  {0, 1, R, 12, 1, ALL},   {0, 8, R, 12, -1, ALL},  {0, 8, R, 12, 1, ALL},
    {0, 12, F1, 8, 0, ALL},
    {1, 1, R, 12, -1, ALL},  {1, 1, R, 12, 1, ALL},   {1, 9, R, 12, -1, ALL},  {1, 9, R, 12, 1, ALL},
    {1, 13, F1, 8, 0, ALL},
    {2, 1, F1, 8, -1, ALL},  {2, 1, F2, 7, -1, ALL},  {2, 5, F1, 8, 1, ALL},   {2, 5, F2, 7, 1, ALL},
    {3, 1, F1, 7, 2, ALL},   {3, 1, F2, 6, 2, ALL},   {3, 5, F1, 7, 0, ALL},   {3, 5, F2, 6, 0, ALL},
    {4, 1, R, 12, -1, ALL},  {4, 1, R, 12, 1, ALL},   {4, 1, F1, 12, -1, ALL}, {4, 5, F1, 12, 1, ALL},
    {5, 1, R, 12, -1, ALL},  {5, 1, R, 12, 1, ALL},   {5, 1, F1, 12, -1, ALL}, {5, 5, F1, 12, 1, ALL},
    {5, 9, F2, 6, 0, ALL},   {5, 9, F1, 9, 0, ALL},
    {6, 1, G, 9, 5, ALL},    {6, 1, F1, 8, 0, NH},    {6, 1, F1, 8, 2, LUN},   {6, 9, G, 9, -5, ALL},
    {6, 9, F1, 8, 0, LUN},
    {7, 1, G, 9, 5, ALL},    {7, 1, G, 9, -5, ALL},   {7, 1, F1, 8, 0, NRM},   {7, 1, F2, 7, 0, HRD},
    {7, 9, F1, 6, 0, HRD},   {7, 13, C, 15, 0, ALL},
    {8, 1, U1, 11, 0, ALL},  {8, 2, R, 12, -1, ALL},  {8, 6, R, 12, 1, ALL},   {8, 9, F1, 8, -1, ALL},
    {8, 13, F1, 8, 1, ALL},
    {9, 2, R, 12, 1, ALL},   {9, 6, R, 12, -1, ALL},  {9, 9, F1, 8, 1, ALL},   {9, 13, F1, 8, -1, ALL},
    {9, 15, C, 16, -2, ALL}, {9, 15, C, 16, 2, ALL},
    {10, 2, R, 12, 1, ALL},  {10, 6, R, 12, -1, ALL}, {10, 10, R, 12, 1, ALL}, {10, 9, F1, 8, 1, ALL},
    {10, 13, F1, 8, -1, ALL},
    {11, 2, R, 12, -1, ALL}, {11, 6, R, 12, 1, ALL},  {11, 10, R, 12, -1, ALL}, {11, 9, F1, 8, -1, ALL},
    {11, 13, F1, 8, 1, ALL}, {11, 15, C, 16, -2, ALL}, {11, 15, C, 16, 2, ALL},
    {12, 1, F1, 8, 1, ALL},  {12, 5, F1, 8, -1, ALL}, {12, 9, F1, 8, 0, ALL},  {12, 13, G, 9, 0, ALL},
    {13, 1, R, 12, -1, ALL}, {13, 1, R, 12, 1, ALL},  {13, 9, R, 12, -1, ALL}, {13, 9, R, 12, 1, ALL},
    {13, 13, F1, 8, 0, ALL},
    {14, 1, F1, 8, 1, ALL},  {14, 1, F2, 7, 1, ALL},  {14, 5, F1, 8, -1, ALL}, {14, 5, F2, 7, -1, ALL},
    {15, 1, F1, 7, -2, ALL}, {15, 1, F2, 6, -2, ALL}, {15, 5, F1, 7, 0, ALL},  {15, 5, F2, 6, 0, ALL},
    {15, 16, W, 7, -1, ALL},
    {16, 1, R, 12, 1, RBT},  {16, 1, W, 6, 1, WLF},   {16, 5, R, 12, -1, RBT}, {16, 5, W, 6, -1, WLF},
    {16, 9, R, 12, 1, RBT},  {16, 9, W, 6, 1, WLF},   {16, 13, W, 6, -1, WLF}, {16, 13, F2, 7, 0, ALL},
    {17, 1, R, 12, -1, RBT}, {17, 1, W, 6, -1, WLF},  {17, 5, R, 12, 1, RBT},  {17, 5, W, 6, 1, WLF},
    {17, 9, R, 12, -1, RBT}, {17, 9, W, 6, -1, WLF},  {17, 13, W, 6, 1, WLF},
    {18, 1, G, 9, 5, ALL},   {18, 1, F1, 8, 0, NH},   {18, 1, F1, 8, 2, LUN},  {18, 9, G, 9, -5, ALL},
    {18, 9, F1, 8, 0, LUN},
    {19, 1, G, 9, 5, ALL},   {19, 1, G, 9, -5, ALL},  {19, 1, F1, 8, 0, NRM},  {19, 1, F2, 7, 0, HRD},
    {19, 9, F1, 6, 0, HRD},  {19, 13, W, 6, 0, ALL},  {19, 13, F1, 8, 0, ALL},
    {22, 1, R, 12, -1, ALL}, {22, 1, R, 13, -1, ALL}, {22, 5, R, 12, 0, ALL},  {22, 5, R, 13, 0, ALL},
    {22, 9, R, 12, 1, ALL},  {22, 9, R, 13, 1, ALL},  {22, 13, C, 15, -2, ALL}, {22, 13, C, 15, 2, ALL},
    {23, 1, U1, 11, 0, ALL}, {23, 2, R, 12, 1, ALL},  {23, 6, R, 12, -1, ALL}, {23, 9, F1, 8, 1, ALL},
    {23, 13, F1, 8, -1, ALL},
    {24, 2, R, 12, -1, ALL}, {24, 6, R, 12, 1, ALL},  {24, 9, F1, 8, -1, ALL}, {24, 13, F1, 8, 1, ALL},
    {24, 15, W, 6, 0, ALL},
    {25, 2, R, 12, -1, ALL}, {25, 6, R, 12, 1, ALL},  {25, 10, R, 12, -1, ALL}, {25, 9, F1, 8, -1, ALL},
    {25, 13, F1, 8, 1, ALL}, {25, 8, W, 6, 0, WNU},   {25, 16, W, 6, 0, WNU},
    {26, 2, R, 12, 1, ALL},  {26, 6, R, 12, -1, ALL}, {26, 10, R, 12, 1, ALL}, {26, 9, F1, 8, 1, ALL},
    {26, 13, F1, 8, -1, ALL}, {26, 8, W, 6, 0, WNU},  {26, 15, C, 16, -2, ALL}, {26, 15, C, 16, 2, ALL},
    {27, 1, F1, 8, 1, ALL},  {27, 5, F1, 8, -1, ALL}, {27, 9, F1, 8, 0, ALL},  {27, 13, G, 9, 0, ALL},
};

// STATEs with the stage's own steps besides the table.
constexpr int kWolfSignalState = 12;
// signalWolves runs on turn 1 of STATE 12 and of STATE 27.
constexpr int kWolfSignalStateAgain = 27;
constexpr int kWolfWaveState = 16;        // clears the wolf cooldown on its first turn
constexpr int kWolfWaveEndState = 17;     // signals the wolves once it has advanced
// STATEs 20 and 21 have no kSpawns entries; their only spawn is the second unique fairy, tried
// when turn % kUniqueEvery == 1, that is on turns 1, 5, 9 and 13.
constexpr int kUniqueStateFirst = 20;
constexpr int kUniqueStateLast = 21;
// Every turn of this STATE sets the leave signal on a second unique fairy that is still present.
constexpr int kUniqueSendOffState = 22;
constexpr int kUniqueEvery = 4;
constexpr int kRabbitLimit = 5;
// Reset while a second unique fairy lives, then lowered once a turn; it reads 3, 2, 1 and 0 on the
// four turns after the fairy is gone, so a new one can appear no sooner than the fourth.
constexpr int kUniqueCooldownTurns = 4;
constexpr int kUnique2Column = 10;
constexpr int kUnique2Row = 0;
// Indexed by the clamped difficulty, and reloaded every turn on which too many wolves live.
constexpr int32_t kWolfCooldown[5] = {20, 20, 16, 12, 12};  // EASY .. NIGHTMARE

// The trio: Pomi, Rone and Zoli, in the boss-section table's whole fight.
constexpr int kTrioScenario = 2;
constexpr int kTrioStage = 2;
// The guard flag stays set until startSc2Stage2Trio clears it.
constexpr uint64_t kTrioFlags = kEntityLive | kEntityGuarded;
constexpr int32_t kTrioHp = 1200;
constexpr int32_t kTrioPhases = 3;
constexpr int kTrioEntryColumn = 16;

// word is the spawner moveWork slot that holds this member's handle.
struct TrioMember {
    int x, y;
    StringCode animationKey;
    StringCode firstPhaseKey;
    int word;
};
// Order matters: index i selects stageBossKind member i, and the first entry's handle is the one
// the machine starts the fight by.
constexpr TrioMember kTrio[3] = {
    {9, 0, StrCode("ap_3fpomi"), StrCode("mp_sc2_boss2_3fpomi01"), kSc2Stage2TrioHandle1},
    {10, -1, StrCode("ap_3frone"), StrCode("mp_sc2_boss2_3frone01"), kSc2Stage2TrioHandle2},
    {10, 1, StrCode("ap_3fzoli"), StrCode("mp_sc2_boss2_3fzoli01"), kSc2Stage2TrioHandle3},
};
// Passed to requestSectionStart, the first in its earlier song argument and the other three in its
// three later song arguments.
constexpr StringCode kTrioSongs[4] = {StrCode("sc2-boss2-0-fairies"), StrCode("sc2-boss2-1-solar"),
                                      StrCode("sc2-boss2-2-lunar"), StrCode("sc2-boss2-3-stellar")};

// The field view's origin x for each request.
constexpr double kLayoutOriginX[3] = {225.0, 300.0, 640.0};
// Both values go unchanged to moveFieldOriginX.
constexpr double kLayoutTolerance = 0.5;
constexpr int kLayoutFrames = 30;

// Clamping keeps the value usable as an index into the five-entry difficulty arrays.
int difficultyOf(const Entity* spawner) {
    return std::clamp<int>(spawner->difficulty, kDifficultyEasy, kDifficultyNightmare);
}

// Wolves that may live beside a new one.
int wolfAllowance(const Entity* spawner) { return difficultyOf(spawner) == kDifficultyNightmare ? 1 : 0; }

// For example on HARD with no live wolf, this passes once the cooldown has fallen to 0; one live
// wolf blocks it, while NIGHTMARE still lets a second one in.
bool wolfRuleHolds(const Entity* spawner) {
    return spawner->moveWork[kSc2Stage2WolfCooldown] <= 0 &&
           countEnemiesByMovement(kSc2St2WolfKey) <= wolfAllowance(spawner);
}

// A value not listed in the enum falls through to true.
bool conditionHolds(const Entity* spawner, SpawnCondition only) {
    const int d = difficultyOf(spawner);
    switch (only) {
        case kAlways: return true;
        case kNormalAndAbove: return d >= kDifficultyNormal;
        case kHardAndAbove: return d >= kDifficultyHard;
        case kNormalOrHard: return d == kDifficultyNormal || d == kDifficultyHard;
        case kLunaticAndAbove: return d >= kDifficultyLunatic;
        case kRabbitRule: return countEnemiesByMovement(kSc2St2RabbitKey) <= kRabbitLimit;
        case kWolfRule: return wolfRuleHolds(spawner);
        case kWolfRuleNoUnique: return findEnemyByMovement(kSc2St2Unique1Key) == nullptr && wolfRuleHolds(spawner);
    }
    return true;
}

// Returns the created enemy, though the callers in this file ignore it.
Entity* spawnRow(const Entity* spawner, const StageEnemyKind* table, int row, int x, int y) {
    Entity* enemy = createEnemy();
    const int entry = x > kEntryColumn ? kFarEntryColumn : kEntryColumn;
    spawnStageEnemyFromRow(spawner, enemy, table[row], x, y, entry);
    // Rabbits hop in step with the stage's beat count.
    if (row == kSc2Stage2Rabbit) enemy->moveWork[kSc2RabbitPhase] = spawner->moveWork[kSc2Stage2StageTurn];
    return enemy;
}

// Runs before any spawn of the turn, so an enemy spawned now is only counted next turn. On HARD,
// each turn with a wolf over the allowance reloads 16; after it leaves, the word drops by one a
// turn and floors at 0.
void updateCooldowns(Entity* spawner) {
    int32_t& wolf = spawner->moveWork[kSc2Stage2WolfCooldown];
    if (countEnemiesByMovement(kSc2St2WolfKey) > wolfAllowance(spawner)) {
        wolf = kWolfCooldown[difficultyOf(spawner)];
    } else {
        wolf = std::max(wolf - 1, 0);
    }
    int32_t& unique = spawner->moveWork[kSc2Stage2UniqueCooldown];
    if (findEnemyByMovement(kSc2St2Unique2Key) != nullptr) {
        unique = kUniqueCooldownTurns;
    } else {
        unique = std::max(unique - 1, 0);
    }
}

// Signals only the first second unique fairy found.
void sendUnique2Away() {
    if (Entity* fairy = findEnemyByMovement(kSc2St2Unique2Key)) fairy->moveWork[kUnique2LeaveSignal] = 1;
}

// STATEs 6, 7, 18 and 19 ask for the right layout, except the last turn of 7 and of 19, which asks
// for home. For example STATE 6 turn 3 gives right, STATE 7 turn 16 gives home and STATE 8 gives
// home. The request word is rewritten on every timed turn.
int32_t layoutFor(int state, int turn) {
    const bool shifted = state == 6 || state == 7 || state == 18 || state == 19;
    if (!shifted) return kLayoutHome;
    const bool lastOfPair = (state == 7 || state == 19) && turn == kStateLength;
    return lastOfPair ? kLayoutHome : kLayoutRight;
}

// The steps of a STATE besides its table spawns, before them.
void runStateSteps(Entity* spawner, const StageEnemyKind* table, int state, int turn) {
    // Clearing the cooldown here, before the table spawns, lets the turn-1 wolf of STATE 16 pass
    // the cooldown part of the wolf rule; the live-wolf count still applies. The second unique
    // fairy needs both no live one and a cooldown of 0.
    if (state == kWolfWaveState && turn == 1) spawner->moveWork[kSc2Stage2WolfCooldown] = 0;
    if ((state == kWolfSignalState || state == kWolfSignalStateAgain) && turn == 1) signalWolves();
    if (state >= kUniqueStateFirst && state <= kUniqueStateLast && turn % kUniqueEvery == 1 &&
        findEnemyByMovement(kSc2St2Unique2Key) == nullptr && spawner->moveWork[kSc2Stage2UniqueCooldown] <= 0) {
        spawnRow(spawner, table, kSc2Stage2Unique2, kUnique2Column, kUnique2Row);
    }
    if (state == kUniqueSendOffState) sendUnique2Away();
}

// STATE and turn are read once before the spawns and the advance, so the wolf signal after
// advancing concerns the STATE that just ran.
void runTimedState(Entity* spawner, const StageEnemyKind* table) {
    const int state = spawner->moveWork[kStageWordState];
    const int turn = spawner->moveWork[kStageWordTurnCount];
    spawner->animWork[kSc2Stage2LayoutRequest] = layoutFor(state, turn);
    runStateSteps(spawner, table, state, turn);
    for (const TimedSpawn& s : kSpawns) {
        if (s.state == state && s.turn == turn && conditionHolds(spawner, s.only)) {
            spawnRow(spawner, table, s.row, s.x, s.y);
        }
    }
    if (advanceStageStateAt(spawner, kStateLengths[state]) && state == kWolfWaveEndState) signalWolves();
}

// The machine creates the boss through a read-only view of the spawner; the
// trio needs the spawner's own words.
EntityHandle createTrioForMachine(const Entity* spawner) {
    // getSpawnerPtr recovers the writable spawner from its handle; if it cannot, an empty handle
    // comes back and no trio is made.
    Entity* self = getSpawnerPtr(spawner->handle);
    return self == nullptr ? EntityHandle{} : createSc2Stage2Trio(self);
}

// The machine starts the boss by Pomi's handle; the others are the script's words.
void startTrioForMachine(EntityHandle pomi) {
    // Only Pomi's handle arrives, so the spawner is looked up by its movement key for the other
    // two; without a spawner the fight is not started.
    const Entity* spawner = findSpawnerByMovement(kSc2Stage2SpawnerKey);
    if (spawner == nullptr) return;
    startSc2Stage2Trio(pomi, static_cast<EntityHandle>(spawner->moveWork[kSc2Stage2TrioHandle2]),
                       static_cast<EntityHandle>(spawner->moveWork[kSc2Stage2TrioHandle3]));
}

// Built anew on every hand-over turn.
StageHandOver handOver() {
    return StageHandOver{
        kSc2Stage2FirstHandOverState,
        kTrioScenario,
        kTrioStage,
        kSc2Stage2PreBossTalk,
        kSc2Stage2PostBossTalk,
        createTrioForMachine,
        startTrioForMachine,
        false,  // STATE 28 only waits
        false,  // stage 3 follows
    };
}

// On the first hand-over STATE the layout goes home and the three handle words are zeroed before
// the trio is created; three STATEs later home is requested again.
void runHandOver(Entity* spawner) {
    const int state = spawner->moveWork[kStageWordState];
    if (state == kSc2Stage2FirstHandOverState) {
        spawner->animWork[kSc2Stage2LayoutRequest] = kLayoutHome;
        for (const TrioMember& m : kTrio) spawner->moveWork[m.word] = 0;
    }
    if (state == kSc2Stage2FirstHandOverState + 3) spawner->animWork[kSc2Stage2LayoutRequest] = kLayoutHome;
    runStageHandOver(spawner, handOver());
}

// The first frame drops whatever the request word held. A request is applied once and then
// cleared, while kLayoutNone and other out-of-range values are ignored. While simulating, the
// request stays pending for a later frame. The request indexes kLayoutOriginX directly, so the
// layout constants must follow that array's order.
void runLayoutRequest(Entity* spawner) {
    if (spawner->animWork[kSc2Stage2LayoutInitialised] == 0) {
        spawner->animWork[kSc2Stage2LayoutInitialised] = 1;
        spawner->animWork[kSc2Stage2LayoutRequest] = kLayoutNone;
    }
    GameControl& g = GameControl::GetInstance();
    const int32_t request = spawner->animWork[kSc2Stage2LayoutRequest];
    if (request < kLayoutHome || request > kLayoutCentre || g.simulating) return;
    hudState().moveFieldOriginX(kLayoutOriginX[request], kLayoutTolerance, kLayoutFrames);
    spawner->animWork[kSc2Stage2LayoutRequest] = kLayoutNone;
}

}  // namespace

// The clamped difficulty picks one hp column for every row; for example HARD takes index 2, giving
// rabbits 13 hp and the wolf 34.
void buildSc2Stage2EnemyKinds(int difficulty, StageEnemyKind table[kSc2Stage2EnemyRows]) {
    const int d = std::clamp<int>(difficulty, kDifficultyEasy, kDifficultyNightmare);
    for (int i = 0; i < kSc2Stage2EnemyRows; ++i) {
        const EnemyRowData& r = kEnemyRows[i];
        table[i] = StageEnemyKind{r.kind, r.movementKey, r.animationKey, r.hp[d], r.guardTurns};
    }
}

// The same table drives runTimedState and runStageFrame; any entries past those listed are zero.
const int32_t* sc2Stage2StateLengths() { return kStateLengths; }

// Sums the lengths of the STATEs before n, with n clamped to the table. For example n = 2 gives 15
// + 16 = 31, and n at or below 0 gives 0.
int32_t sc2Stage2BeatOfState(int n) {
    int32_t beat = 0;
    for (int i = 0; i < std::min(std::max(n, 0), kSc2Stage2StateTableSize); ++i) beat += kStateLengths[i];
    return beat;
}

// Walks every wolf by passing the previous result back to findEnemyByMovement, and sets
// kWolfLeaveSignal on each one.
void signalWolves() {
    for (Entity* w = findEnemyByMovement(kSc2St2WolfKey); w != nullptr; w = findEnemyByMovement(kSc2St2WolfKey, w)) {
        w->moveWork[kWolfLeaveSignal] = 1;
    }
}

// Needs a writable spawner, because each member's handle is stored in its kTrio word. The three
// are created guarded, with no movement key, 1200 hp and three phases each, the spawner's
// difficulty, and prevX at the entry column. Pomi's handle is read back from its word and
// returned.
EntityHandle createSc2Stage2Trio(Entity* spawner) {
    for (int i = 0; i < 3; ++i) {
        const TrioMember& m = kTrio[i];
        Entity* e = createEnemy();
        e->flags = kTrioFlags;
        e->x = m.x;
        e->y = m.y;
        e->prevX = kTrioEntryColumn;
        e->prevY = m.y;
        e->difficulty = spawner->difficulty;
        e->hp = e->maxHp = kTrioHp;
        e->attackLevel = e->defence = 0;
        e->kind = stageBossKind(kTrioScenario, kTrioStage, i);
        e->movementKey = 0;
        e->animationKey = m.animationKey;
        e->phaseCount = kTrioPhases;
        spawner->moveWork[m.word] = static_cast<int32_t>(e->handle);
    }
    return static_cast<EntityHandle>(spawner->moveWork[kSc2Stage2TrioHandle1]);
}

// All or nothing: if any handle fails to resolve, it returns before the section request and leaves
// every member unchanged. Otherwise it starts the section, then clears each member's guard and
// gives it its first-phase movement in kTrio order.
void startSc2Stage2Trio(EntityHandle first, EntityHandle second, EntityHandle third) {
    Entity* members[3] = {getEnemyPtr(first), getEnemyPtr(second), getEnemyPtr(third)};
    for (Entity* e : members) {
        if (e == nullptr) return;
    }
    GameControl::GetInstance().requestSectionStart(0, 0, kTrioSongs[0], 1, kNoTurnLimit, 0, kTrioSongs[1],
                                                   kTrioSongs[2], kTrioSongs[3], 0, 0, 0);
    for (int i = 0; i < 3; ++i) {
        members[i]->flags &= ~static_cast<uint64_t>(kEntityGuarded);
        members[i]->movementKey = kTrio[i].firstPhaseKey;
    }
}

// Freshness is read before openStageTurn so that the first turn can zero the beat count; the
// increment then makes that turn beat 1. Cooldowns are updated before topUpOnStageStart and before
// any spawn, and the enemy table is rebuilt on every turn.
int32_t mp_spawner_sc2_stage2(Entity* spawner) {
    const bool fresh = spawner->moveWork[kStageWordInitialised] == 0;
    openStageTurn(spawner);
    if (fresh) spawner->moveWork[kSc2Stage2StageTurn] = 0;
    StageEnemyKind table[kSc2Stage2EnemyRows];
    buildSc2Stage2EnemyKinds(spawner->difficulty, table);
    ++spawner->moveWork[kSc2Stage2StageTurn];
    countStageTurn(spawner);
    updateCooldowns(spawner);
    topUpOnStageStart(spawner);
    const int state = spawner->moveWork[kStageWordState];
    if (state >= 0 && state < kTimedStates) {
        runTimedState(spawner, table);
    } else {
        runHandOver(spawner);
    }
    return 0;
}

// The layout request is applied before the shared frame runs. When that frame changes STATE, the
// beat count is set to the start of the new STATE; for example entering STATE 2 sets 31, which the
// next movement turn raises to 32.
int32_t ap_spawner_sc2_stage2(Entity* spawner, DrawField* field) {
    runLayoutRequest(spawner);
    const int before = spawner->moveWork[kStageWordState];
    runStageFrame(spawner, field, StageStateLengths{kStateLengths, kSc2Stage2StateTableSize},
                  kSc2Stage2FirstHandOverState);
    const int after = spawner->moveWork[kStageWordState];
    if (after != before) spawner->moveWork[kSc2Stage2StageTurn] = sc2Stage2BeatOfState(after);
    return 0;
}
