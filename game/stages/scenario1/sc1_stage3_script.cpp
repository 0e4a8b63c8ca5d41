/*
 * Runs scenario 1 stage 3 as the spawner entity's per-turn movement pattern and its draw pass.
 * Each turn, mp_spawner_sc1_stage3 rebuilds the difficulty-scaled enemy table, takes debug jumps,
 * counts the turn, then either runs a timed STATE or passes the spawner to the shared boss
 * hand-over. A timed STATE combines the kSpawns table, the dance section, the formations and STATE
 * 25's following fairies. A repeat STATE re-enters the spawner's own pattern as an earlier STATE,
 * with the state and turn words swapped and then restored. All shared state lives in the spawner's
 * moveWork words, and the draw pass reads and clears the turn-jumped word so one key press moves
 * only one STATE.
 */
#include "game/stages/scenario1/sc1_stage3_script.h"

#include <algorithm>

#include "engine/media/input_control.h"
#include "engine/media/on_screen_dbg.h"
#include "engine/shell/cheat_menu.h"
#include "game/hud/stage_hud.h"
#include "game/stages/scenario1/sc1_stage1_enemies.h"
#include "game/stages/scenario1/sc1_stage2_enemies.h"
#include "game/stages/scenario1/sc1_stage3_enemies.h"
#include "game/stages/stage_table.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/entities/game_control.h"
#include "game/world/looks/pattern_registry.h"

namespace {

// Cheat command that sends the stage straight to the first hand-over STATE from the draw pass.
constexpr StringCode kJumpToBossCommand = StrCode("jumptoboss");


// Fifteen turns for STATE 0, eight for the short STATEs 5, 15 and 25,
// sixteen for the others; the hand-over STATEs have no length.
constexpr int32_t kStateLengths[kSc1Stage3StateTableSize] = {
    15,                                     // STATE 0
    16, 16, 16, 16, 8,                      // STATEs 1 to 5
    16, 16, 16, 16, 16, 16, 16, 16, 16, 8,  // STATEs 6 to 15
    16, 16, 16, 16, 16, 16, 16, 16, 16, 8,  // STATEs 16 to 25
    16, 16, 16, 16, 16, 16,                 // STATEs 26 to 31
};

// Repeat STATEs advance after this many turns instead of reading kStateLengths; their entries in
// that table also hold 16, so the beat sums in firstBeatOf still agree.
constexpr int kRepeatLength = 16;

// HP by difficulty: EASY, NORMAL, HARD, LUNATIC, NIGHTMARE.
struct HpByDifficulty {
    // Read as values[d], where d is the difficulty clamped between kDifficultyEasy and
    // kDifficultyNightmare, so the five entries line up with those constants in order.
    int32_t values[5];
};

// One row of the stage's enemy-kind table; buildSc1Stage3EnemyTable copies it into a
// StageEnemyKind with that difficulty's HP.
struct EnemyRowData {
    // The key spawnSc1Stage3Enemy looks rows up by, so each row's key must differ from every other
    // row's for the lookup to find that row.
    StringCode movementKey;
    StringCode kind;
    StringCode animationKey;
    HpByDifficulty hp;
};

constexpr StringCode kMagicRabbitDraw = StrCode("ap_magirabbit");
constexpr StringCode kFairyDraw = StrCode("ap_zakofairy");
constexpr StringCode kGhostDraw = StrCode("ap_ghost");
constexpr StringCode kCarrierDraw = StrCode("ap_fairy_itemCarrier");
constexpr StringCode kRabbitDraw = StrCode("ap_rabbit");
constexpr StringCode kChargerDraw = StrCode("ap_charger");

// Order must follow Sc1Stage3EnemyRow, because spawnRow takes the movement key from table[row].
// The last two rows reuse stage 2's charger patterns.
constexpr EnemyRowData kEnemyRows[kSc1Stage3EnemyRows] = {
    {StrCode("mp_magirabbit_s3_01"), kMagicRabbitLookA, kMagicRabbitDraw, {{120, 125, 125, 130, 150}}},
    {StrCode("mp_magirabbit_s3_02"), kMagicRabbitLookB, kMagicRabbitDraw, {{75, 75, 100, 100, 100}}},
    {StrCode("mp_fairy_s3_01"), kFairyLookB, kFairyDraw, {{18, 19, 22, 22, 22}}},
    {StrCode("mp_fairy_s3_02"), kFairyLookA, kFairyDraw, {{14, 15, 15, 15, 15}}},
    {StrCode("mp_fairy_s3_03"), kFairyLookC, kFairyDraw, {{20, 22, 26, 26, 26}}},
    {StrCode("mp_ghost_s3_01"), kGhostLookB, kGhostDraw, {{30, 32, 38, 42, 45}}},
    {StrCode("mp_itemCarrier04"), kCarrierLook, kCarrierDraw, {{100, 110, 200, 200, 200}}},
    {StrCode("mp_itemCarrier05"), kCarrierLook, kCarrierDraw, {{100, 110, 200, 220, 220}}},
    {StrCode("mp_itemCarrier06"), kCarrierLook, kCarrierDraw, {{185, 200, 240, 240, 240}}},
    {StrCode("mp_dance_rabbit_s3_01"), kRabbitLookA, kRabbitDraw, {{13, 14, 15, 16, 20}}},
    {StrCode("mp_dance_rabbit_s3_02"), kRabbitLookB, kRabbitDraw, {{13, 14, 15, 16, 20}}},
    {StrCode("mp_dance_rabbit_s3_03"), kRabbitLookC, kRabbitDraw, {{17, 19, 21, 32, 40}}},
    {StrCode("mp_charger_s2_01"), kLockOnChargerLook, kChargerDraw, {{21, 24, 30, 30, 30}}},
    {StrCode("mp_charger_s2_02"), kChargerLook, kChargerDraw, {{9, 10, 15, 15, 15}}},
};

// Which difficulties a spawn happens on.
enum SpawnDifficulty : int8_t {
    kEveryDifficulty,
    kEasyOnly,
    kEasyAndNormal,
    kNormalAndAbove,
    kHardAndAbove,
    kLunaticAndAbove,
};

// What the script does with the new enemy's handle.
enum SpawnHandle : int8_t {
    kHandleDropped,
    kHandleToTalkWord,  // the latest carrier, kept in the talk spawner's word
};

// One plain spawn of the STATE table: on TURN-COUNT `turn` of STATE `state`.
struct TimedSpawn {
    int8_t state;
    int8_t turn;
    // An Sc1Stage3EnemyRow index.
    int8_t row;
    // Field cell; negative y is above the middle row, as playerSide reads it.
    int8_t x, y;
    // Tested against the spawner's difficulty by spawnsOn.
    SpawnDifficulty only;
    SpawnHandle handle;
};

// Short aliases keep each turn's spawns on one line of kSpawns.
constexpr int8_t MR1 = kSc1Stage3MagicRabbit01;
constexpr int8_t FA1 = kSc1Stage3Fairy01;
constexpr int8_t FA2 = kSc1Stage3Fairy02;
constexpr int8_t GH = kSc1Stage3Ghost01;
constexpr int8_t C04 = kSc1Stage3Carrier04;
constexpr int8_t C05 = kSc1Stage3Carrier05;
constexpr int8_t C06 = kSc1Stage3Carrier06;
constexpr int8_t CH1 = kSc1Stage3Charger01;
constexpr SpawnDifficulty ALL = kEveryDifficulty;
constexpr SpawnDifficulty E = kEasyOnly;
constexpr SpawnDifficulty EN = kEasyAndNormal;
constexpr SpawnDifficulty NUP = kNormalAndAbove;
constexpr SpawnDifficulty HUP = kHardAndAbove;
constexpr SpawnDifficulty LUP = kLunaticAndAbove;
constexpr SpawnHandle DROP = kHandleDropped;
constexpr SpawnHandle TALK = kHandleToTalkWord;
// Ghosts take this column; spawnRow gives the ghost row the far-left entry column, so they slide
// in from -16.
constexpr int8_t GX = kSc1Stage3GhostColumn;

// The plain spawns, in the order they happen within a turn. The dance
// section, the formations, STATE 25's fairies and the repeat STATEs' extras
// are the script's own steps.
constexpr TimedSpawn kSpawns[] = {
    {0, 1, MR1, 9, 0, ALL, DROP},    {0, 1, CH1, 8, 0, HUP, DROP},
    {1, 1, FA1, 10, -1, ALL, DROP},  {1, 1, FA1, 10, 0, NUP, DROP},  {1, 1, FA1, 10, 1, ALL, DROP},
    {1, 9, FA1, 11, -1, ALL, DROP},  {1, 9, FA1, 11, 1, ALL, DROP},
    {2, 1, FA1, 11, 0, ALL, DROP},   {2, 9, FA1, 10, 0, ALL, DROP},
    {3, 1, C04, 9, 0, ALL, TALK},    {3, 1, FA1, 7, -1, ALL, DROP},  {3, 1, FA1, 7, 0, NUP, DROP},
    {3, 1, FA1, 7, 1, ALL, DROP},
    {4, 1, FA1, 8, -1, NUP, DROP},   {4, 1, FA1, 8, 1, NUP, DROP},   {4, 1, FA1, 8, 0, ALL, DROP},
    {4, 1, FA1, 10, 0, E, DROP},
    {5, 1, FA2, 10, 0, ALL, DROP},   {5, 1, FA2, 11, -1, ALL, DROP},
    {5, 5, FA2, 11, 1, ALL, DROP},   {5, 5, FA2, 12, 0, ALL, DROP},
    {11, 1, FA1, 11, -1, ALL, DROP}, {11, 1, FA1, 11, 1, ALL, DROP}, {11, 1, GH, GX, -2, ALL, DROP},
    {11, 9, FA1, 11, 0, ALL, DROP},  {11, 9, GH, GX, -2, ALL, DROP},
    {12, 1, FA1, 10, -1, ALL, DROP}, {12, 1, FA1, 10, 1, ALL, DROP}, {12, 1, GH, GX, 2, ALL, DROP},
    {12, 9, FA1, 10, 0, ALL, DROP},  {12, 9, GH, GX, 2, ALL, DROP},
    {13, 1, C05, 9, 0, ALL, TALK},   {13, 1, GH, GX, 2, EN, DROP},   {13, 9, GH, GX, 2, EN, DROP},
    {13, 1, GH, GX, 2, HUP, DROP},   {13, 1, GH, GX, -2, HUP, DROP},
    {14, 1, GH, GX, -2, EN, DROP},   {14, 9, GH, GX, -2, EN, DROP},
    {14, 1, GH, GX, 2, HUP, DROP},   {14, 1, GH, GX, -2, HUP, DROP},
    {15, 1, FA2, 8, 0, ALL, DROP},   {15, 1, FA2, 7, 0, ALL, DROP},
    {15, 5, FA2, 9, -1, ALL, DROP},  {15, 5, FA2, 9, 1, ALL, DROP},
    {21, 1, C06, 11, -1, ALL, TALK},
    {24, 5, CH1, 7, -1, HUP, DROP},
    {25, 5, FA2, 8, 0, ALL, DROP},   {25, 6, FA2, 7, 0, ALL, DROP},  {25, 7, FA2, 6, 0, ALL, DROP},
    {30, 1, MR1, 9, 0, ALL, DROP},   {30, 1, CH1, 8, 0, NUP, DROP},  {30, 5, CH1, 7, -1, HUP, DROP},
    {30, 9, CH1, 7, -1, LUP, DROP},
    {31, 1, FA1, 9, -2, ALL, DROP},  {31, 3, FA1, 10, -1, ALL, DROP}, {31, 5, FA1, 9, 0, ALL, DROP},
    {31, 7, FA1, 8, 1, ALL, DROP},   {31, 9, FA1, 9, 2, ALL, DROP},
};

// The dance section: each dancer comes on (14, 0) at its turn.
constexpr int kDancerColumn = 14;
constexpr int kLeaderColumn = 13;
// Beat of a dance turn is turn + 16 × (state − 6); for example, STATE 7 turn 3 is beat 19, which
// the dancer receives in its beat word.
constexpr int kDanceBeatsPerState = 16;
struct DanceSpawn {
    int8_t state;
    int8_t turn;
    int8_t row;  // kSc1Stage3Dancer01 dances up, kSc1Stage3Dancer02 down
};
constexpr int8_t DU = kSc1Stage3Dancer01;
constexpr int8_t DD = kSc1Stage3Dancer02;
// Entries need not be sorted by turn; runDanceSection scans them all on each turn and spawns every
// one whose state and turn match.
constexpr DanceSpawn kDancers[] = {
    {6, 1, DU}, {6, 3, DU}, {6, 9, DD},  {6, 11, DD},
    {7, 1, DD}, {7, 9, DD}, {7, 3, DU},  {7, 11, DU},
    {8, 1, DD}, {8, 3, DD}, {8, 9, DU},  {8, 11, DU},
    {9, 1, DD}, {9, 9, DD}, {9, 3, DU},  {9, 11, DU},
};

// The formations: five fairies zig-zagging on two rows of one half of the
// field, one a turn from column 6, the late ones' fifth on turn 8.
struct Formation {
    int8_t state;
    int8_t edgeRow;   // odd turns; even turns one row nearer the middle
    int8_t mode;
    int8_t lastTurn;  // one a turn from turn 1 to this
    bool fifthOnTurn8;
};
// Example: STATE 21 has inner row −2/2 = −1, so the fairies go to (6,−2), (7,−1), (8,−2), (9,−1),
// (10,−2). STATE 23 stops at (9,−1) on turn 4 and adds (10,−1) on turn 8.
constexpr Formation kFormations[] = {
    {21, -2, kFormationLate, 5, false},
    {22, 2, kFormationLate, 5, false},
    {23, -2, kFormationEarly, 4, true},
    {24, 2, kFormationEarly, 4, true},
};
constexpr int kFormationColumnBase = 5;
constexpr int kFormationFifthTurn = 8;
constexpr int kFormationFifthColumn = 10;

// STATE 25's fairies follow the player's side of the field.
constexpr int kFollowState = 25;

// The repeat STATEs and the STATE each plays again.
enum RepeatOrder : int8_t {
    kAdvanceThenRepeat,  // STATEs 10 and 20: the repeat of their last turn finds nothing to do
    kRepeatThenAdd,
};
struct RepeatState {
    int8_t state;
    int8_t repeats;
    RepeatOrder order;
};
// The second field is the STATE replayed. Those are 0 and 6 to 9, none of which is itself a repeat
// STATE, so replayState never nests more than one level.
constexpr RepeatState kRepeats[] = {
    {10, 0, kAdvanceThenRepeat}, {20, 0, kAdvanceThenRepeat}, {16, 6, kRepeatThenAdd}, {17, 7, kRepeatThenAdd},
    {18, 8, kRepeatThenAdd},     {19, 9, kRepeatThenAdd},     {26, 6, kRepeatThenAdd}, {27, 7, kRepeatThenAdd},
    {28, 8, kRepeatThenAdd},     {29, 9, kRepeatThenAdd},
};

// The extras of a repeat STATE's first turn.
enum ExtraGhost : int8_t {
    kNoGhost,
    kGhostUnlessEasyCrowd,  // NORMAL and above; EASY with at most 3 live
    kGhostOnHardWhenFew,    // never EASY or NORMAL; HARD with at most 5 live; LUNATIC and above
};
enum ExtraFairies : int8_t {
    // Fairies come when the live count is at most kCrowdLimits for the difficulty.
    kWithinCrowdLimit,
    kNormalAndAboveAlways,
};
struct Cell {
    int8_t x, y;
};
struct RepeatExtras {
    int8_t state;
    ExtraGhost ghost;
    int8_t ghostRow;
    // When set, a ghost just spawned is counted before the fairies' crowd test.
    bool recountAfterGhost;
    ExtraFairies fairies;
    // How many of the cells are used; unused cells are zero.
    int8_t fairyCount;
    Cell cells[3];
};
// Example: STATE 27 on NORMAL always places a ghost at (−5,−2). It then recounts, and the two
// fairies at (9,±1) come only if at most 4 enemies live.
constexpr RepeatExtras kExtras[] = {
    {16, kNoGhost, 0, false, kWithinCrowdLimit, 2, {{8, 1}, {8, -1}}},
    {17, kNoGhost, 0, false, kWithinCrowdLimit, 2, {{9, 1}, {9, -1}}},
    {18, kNoGhost, 0, false, kWithinCrowdLimit, 2, {{10, 0}, {11, 0}}},
    {19, kNoGhost, 0, false, kWithinCrowdLimit, 3, {{9, 1}, {9, 0}, {9, -1}}},
    {26, kNoGhost, 0, false, kNormalAndAboveAlways, 2, {{8, 1}, {8, -1}}},
    {27, kGhostUnlessEasyCrowd, -2, true, kWithinCrowdLimit, 2, {{9, 1}, {9, -1}}},
    {28, kGhostOnHardWhenFew, 2, false, kWithinCrowdLimit, 2, {{10, 0}, {11, 0}}},
    {29, kGhostUnlessEasyCrowd, 2, true, kWithinCrowdLimit, 3, {{9, 1}, {9, 0}, {9, -1}}},
};
// Most live enemies with which the extra fairies still come, EASY to NIGHTMARE.
constexpr int kCrowdLimits[] = {4, 4, 6, 9, 99};
constexpr int kEasyGhostCrowd = 3;
constexpr int kHardGhostCrowd = 5;

constexpr int kBossScenario = 1;
constexpr int kBossStage = 3;
// Passed as the boss body's phase count in createSc1Stage3Boss.
constexpr int kBossPhaseCount = 4;
constexpr StringCode kBossLook = StrCode("ap_holchan");
constexpr StringCode kBossFirstPhase = StrCode("mp_3boss_holchan01");
constexpr StringCode kBossSong = StrCode("boss3-holchan");

// Returns a reference, so both reading and assigning act directly on the spawner's moveWork.
int& word(Entity* spawner, int w) { return spawner->moveWork[w]; }

// Nonzero while the game runs the simulated next turn; the debug keys are left alone then.
bool simulating() { return GameControl::GetInstance().simulating != 0; }

bool spawnsOn(SpawnDifficulty only, int difficulty) {
    switch (only) {
        case kEasyOnly: return difficulty <= kDifficultyEasy;
        case kEasyAndNormal: return difficulty <= kDifficultyNormal;
        case kNormalAndAbove: return difficulty >= kDifficultyNormal;
        case kHardAndAbove: return difficulty >= kDifficultyHard;
        case kLunaticAndAbove: return difficulty >= kDifficultyLunatic;
        case kEveryDifficulty: return true;
    }
    // A value outside the enum spawns on every difficulty.
    return true;
}

// Only the ghost row uses the far-left entry column. The row index only chooses the movement key,
// and spawnSc1Stage3Enemy then finds the row again by that key.
Entity* spawnRow(const Entity* spawner, const StageEnemyKind* table, int row, int x, int y) {
    const int entry = row == kSc1Stage3Ghost01 ? kSc1Stage3GhostEntryColumn : kSc1Stage3EntryColumn;
    Entity* enemy = createEnemy();
    spawnSc1Stage3Enemy(spawner, table, enemy, table[row].movementKey, x, y, entry);
    return enemy;
}

// The two words are written after the spawn call, so they replace whatever the spawn left in
// moveWork[0] and moveWork[1].
Entity* spawnWithWords(const Entity* spawner, const StageEnemyKind* table, int row, int x, int y, int32_t w0,
                       int32_t w1) {
    Entity* enemy = spawnRow(spawner, table, row, x, y);
    enemy->moveWork[0] = w0;
    enemy->moveWork[1] = w1;
    return enemy;
}

// The count the crowd tests and the dance leader compare against.
int liveEnemies() { return countStageEnemiesByMovement(0); }

// -1 when the player stands above the middle row, 1 below it, 0 on it.
int playerSide() {
    // Row 0 is the middle row, so the sign of y alone gives the side.
    const int y = GameControl::GetInstance().activeWorld().player.y;
    return y < 0 ? -1 : (y > 0 ? 1 : 0);
}

// --- the timed STATEs --------------------------------------------------------

void runTableSpawns(Entity* spawner, const StageEnemyKind* table, int state, int turn) {
    // Every entry is checked on every turn. Matching spawns happen in table order, so if two
    // carriers shared a turn, the talk word would keep the later one.
    for (const TimedSpawn& s : kSpawns) {
        if (s.state != state || s.turn != turn || !spawnsOn(s.only, spawner->difficulty)) continue;
        Entity* enemy = spawnRow(spawner, table, s.row, s.x, s.y);
        if (s.handle == kHandleToTalkWord) word(spawner, kStageWordTalkSpawner) = static_cast<int32_t>(enemy->handle);
    }
}

// On EASY the leader is tried on turns 5 and 13 only; on other difficulties it is tried on turns
// 1, 5, 9 and 13.
bool leaderTurn(int difficulty, int turn) {
    return difficulty <= kDifficultyEasy ? turn % 8 == 5 : turn % 4 == 1;
}

void runDanceSection(const Entity* spawner, const StageEnemyKind* table, int state, int turn) {
    if (state < kSc1Stage3FirstDanceState || state > kSc1Stage3LastDanceState) return;
    const int beat = turn + kDanceBeatsPerState * (state - kSc1Stage3FirstDanceState);
    for (const DanceSpawn& d : kDancers) {
        if (d.state != state || d.turn != turn) continue;
        const int32_t mirror = d.row == kSc1Stage3Dancer01 ? kDanceUp : kDanceDown;
        spawnWithWords(spawner, table, d.row, kDancerColumn, 0, mirror, beat);
    }
    // Tried on each leader turn of the dance STATEs; addDanceLeader itself declines while more
    // than one enemy lives.
    if (leaderTurn(spawner->difficulty, turn)) addDanceLeader(spawner, table, beat);
}

void runFormation(const Entity* spawner, const StageEnemyKind* table, int state, int turn) {
    for (const Formation& f : kFormations) {
        if (f.state != state) continue;
        // Integer division truncates toward zero: −2 gives −1 and 2 gives 1, the row next to the
        // edge row on the same half.
        const int inner = f.edgeRow / 2;
        if (turn >= 1 && turn <= f.lastTurn) {
            const int row = turn % 2 == 1 ? f.edgeRow : inner;
            // Column is turn + 5, so turn 1 lands on column 6. The fairy gets the formation mode
            // and its spawn turn as its mode and count words.
            spawnWithWords(spawner, table, kSc1Stage3Fairy03, turn + kFormationColumnBase, row, f.mode, turn);
        }
        if (f.fifthOnTurn8 && turn == kFormationFifthTurn) {
            spawnWithWords(spawner, table, kSc1Stage3Fairy03, kFormationFifthColumn, inner, f.mode, turn);
        }
    }
}

// STATE 25: the first fairies come on the player's side of the field.
void runFollowingFairies(const Entity* spawner, const StageEnemyKind* table, int state, int turn) {
    if (state != kFollowState) return;
    // With side −1, turn 1 places (10,−2) and turn 3 places (9,−1); with the player on the middle
    // row, both land on row 0. The table's later STATE 25 fairies stay fixed.
    const int side = playerSide();
    if (turn == 1) spawnRow(spawner, table, kSc1Stage3Fairy02, 10, 2 * side);
    if (turn == 3) spawnRow(spawner, table, kSc1Stage3Fairy02, 9, side);
}

// Order matters only within a turn: table spawns first, then dancers and leader, then formations,
// then the following fairies.
void runOwnSpawns(Entity* spawner, const StageEnemyKind* table, int state, int turn) {
    runTableSpawns(spawner, table, state, turn);
    runDanceSection(spawner, table, state, turn);
    runFormation(spawner, table, state, turn);
    runFollowingFairies(spawner, table, state, turn);
}

// --- the repeat STATEs -------------------------------------------------------

// One turn of STATE n's work inside a repeat STATE: the spawner's own
// pattern runs a whole turn as STATE n, whose own advance is then undone.
void replayState(Entity* spawner, int n) {
    // Both words are saved because the nested turn counts and advances on its own.
    const int savedState = word(spawner, kStageWordState);
    const int savedTurn = word(spawner, kStageWordTurnCount);
    // The turn word is lowered by one before the call and both words are restored after it, so the
    // nested turn's counting and advancing leave the repeat STATE's position unchanged.
    word(spawner, kStageWordTurnCount) = savedTurn - 1;
    word(spawner, kStageWordState) = n;
    // Keeps takeTurnDebugJumps out of the nested turn.
    word(spawner, kSc1Stage3WordReplaying) = 1;
    // Calls whatever pattern the spawner's movement key names, which re-enters the spawner's turn
    // with STATE n in the state word.
    PatternRegistry::GetInstance().callMovement(spawner, spawner->movementKey);
    word(spawner, kSc1Stage3WordReplaying) = 0;
    word(spawner, kStageWordState) = savedState;
    word(spawner, kStageWordTurnCount) = savedTurn;
}

bool extraGhostComes(ExtraGhost rule, int difficulty, int live) {
    switch (rule) {
        // On EASY the ghost needs at most 3 live enemies; NORMAL and above ignore the crowd.
        case kGhostUnlessEasyCrowd: return difficulty >= kDifficultyNormal || live <= kEasyGhostCrowd;
        case kGhostOnHardWhenFew:
            // HARD needs at most 5 live enemies; LUNATIC and NIGHTMARE ignore the crowd; EASY and
            // NORMAL never get it.
            return difficulty >= kDifficultyLunatic || (difficulty == kDifficultyHard && live <= kHardGhostCrowd);
        case kNoGhost: return false;
    }
    return false;
}

bool extraFairiesCome(ExtraFairies rule, int difficulty, int live) {
    // Ignores the crowd entirely: NORMAL and above always get the fairies, EASY never does.
    if (rule == kNormalAndAboveAlways) return difficulty >= kDifficultyNormal;
    // Clamping keeps the index inside the five-entry kCrowdLimits. For example, on HARD, 6 live
    // enemies still let the fairies come, but 7 do not.
    const int d = std::clamp(difficulty, static_cast<int>(kDifficultyEasy), static_cast<int>(kDifficultyNightmare));
    return live <= kCrowdLimits[d];
}

// A repeat STATE's own first-turn spawns, counted against the field as the
// repeated turn left it.
void runRepeatExtras(Entity* spawner, const StageEnemyKind* table, int state) {
    for (const RepeatExtras& x : kExtras) {
        if (x.state != state) continue;
        const int d = spawner->difficulty;
        int live = liveEnemies();
        if (extraGhostComes(x.ghost, d, live)) {
            spawnRow(spawner, table, kSc1Stage3Ghost01, kSc1Stage3GhostColumn, x.ghostRow);
            if (x.recountAfterGhost) live = liveEnemies();
        }
        // Each STATE has at most one kExtras entry, so returning here ends the scan just as
        // continuing would.
        if (!extraFairiesCome(x.fairies, d, live)) return;
        for (int i = 0; i < x.fairyCount; ++i) spawnRow(spawner, table, kSc1Stage3Fairy01, x.cells[i].x, x.cells[i].y);
    }
}

// Linear search; null means the STATE plays its own spawns.
const RepeatState* repeatOf(int state) {
    for (const RepeatState& r : kRepeats) {
        if (r.state == state) return &r;
    }
    return nullptr;
}

void runTimedState(Entity* spawner, const StageEnemyKind* table) {
    const int state = word(spawner, kStageWordState);
    const int turn = word(spawner, kStageWordTurnCount);
    const RepeatState* repeat = repeatOf(state);
    if (repeat == nullptr) {
        runOwnSpawns(spawner, table, state, turn);
        // The caller keeps the state below 32, so the index stays inside the spawned part of
        // kStateLengths.
        advanceStageStateAt(spawner, kStateLengths[state]);
        return;
    }
    if (repeat->order == kAdvanceThenRepeat) {
        // STATEs 10 and 20 advance before replaying STATE 0, so the replay runs after the state
        // word has already moved on.
        advanceStageStateAt(spawner, kRepeatLength);
        replayState(spawner, repeat->repeats);
        return;
    }
    // Other repeat STATEs replay first, so the extras' crowd checks see the replayed spawns, and
    // advance last.
    replayState(spawner, repeat->repeats);
    // Extras come only on the repeat STATE's first turn.
    if (turn == 1) runRepeatExtras(spawner, table, state);
    advanceStageStateAt(spawner, kRepeatLength);
}

// --- debug jumps -------------------------------------------------------------

int32_t firstBeatOf(int state) {
    // Sums the lengths of all earlier STATEs. For example, STATE 2 starts on beat 15 + 16 = 31,
    // and STATE 6 on beat 15 + 4×16 + 8 = 87.
    int32_t beat = 0;
    // Entries past the 32 initialised ones are zero, so every hand-over STATE maps to the same
    // beat; a negative state gives beat 0.
    const int entries = std::min(state, kSc1Stage3StateTableSize);
    for (int i = 0; i < entries; ++i) beat += kStateLengths[i];
    return beat;
}

// A jump taken by the turn: the song seeks to the STATE's first beat and
// the field keeps what is on it.
void jumpFromTurn(Entity* spawner, int step) {
    // No upper bound is applied here; only below zero is clamped.
    const int target = std::max(word(spawner, kStageWordState) + step, 0);
    // The turn count restarts, so the next count begins the target STATE from its start.
    word(spawner, kStageWordTurnCount) = 0;
    word(spawner, kStageWordState) = target;
    GameControl::GetInstance().seekToBeat(firstBeatOf(target));
    OnScreenDbg::Print(kStageDebugColour, kStageDebugLifetime, "moved to STATE %02d", target);
    // Tells this frame's draw pass that the key press is already used.
    word(spawner, kSc1Stage3WordTurnJumped) = 1;
}

// The turn's own look at the debug keys. A repeated turn and the
// simulated next turn leave them to the real turn.
void takeTurnDebugJumps(Entity* spawner) {
    if (simulating() || word(spawner, kSc1Stage3WordReplaying) != 0) return;
    // Both keys are checked in order, so if both fire in one turn, the two jumps cancel out.
    if (stageDebugKeyFires(kStageDebugNextKey)) jumpFromTurn(spawner, 1);
    if (stageDebugKeyFires(kStageDebugPrevKey)) jumpFromTurn(spawner, -1);
}

// Used for every STATE from 32 on, and also for a negative state.
constexpr StageHandOver kHandOver = {
    kSc1Stage3FirstHandOverState,
    kBossScenario,
    kBossStage,
    kSc1Stage3PreBossTalk,
    kSc1Stage3PostBossTalk,
    createSc1Stage3Boss,
    startSc1Stage3Boss,
    false,  // STATE 32 only waits
    false,  // stage 4 follows
};

}  // namespace

// Points at all 41 lengths, zeros included.
const int32_t* sc1Stage3StateLengths() { return kStateLengths; }

void buildSc1Stage3EnemyTable(const Entity* spawner, StageEnemyKind (&table)[kSc1Stage3EnemyRows]) {
    // Clamping keeps hp.values inside its five entries, whatever the spawner's difficulty.
    const int d = std::clamp(spawner->difficulty, static_cast<int>(kDifficultyEasy),
                             static_cast<int>(kDifficultyNightmare));
    for (int i = 0; i < kSc1Stage3EnemyRows; ++i) {
        const EnemyRowData& r = kEnemyRows[i];
        table[i] = StageEnemyKind{r.kind, r.movementKey, r.animationKey, r.hp.values[d], 0};
    }
}

EntityHandle spawnSc1Stage3Enemy(const Entity* spawner, const StageEnemyKind* table, Entity* enemy,
                                 StringCode movementKey, int x, int y, int entryColumn) {
    // Rows are found by key, not by index; per the header, a key no row holds yields row 0.
    const StageEnemyKind& row = stageEnemyKindByKey(table, kSc1Stage3EnemyRows, movementKey);
    return spawnStageEnemyFromRow(spawner, enemy, row, x, y, entryColumn);
}

void addDanceLeader(const Entity* spawner, const StageEnemyKind* table, int beat) {
    // With two or more live enemies there is no leader on this beat.
    if (liveEnemies() > 1) return;
    // The leader stands at column 13, dances the downward mirror and starts on the beat the
    // section is at.
    spawnWithWords(spawner, table, kSc1Stage3Dancer03, kLeaderColumn, 0, kDanceDown, beat);
}

EntityHandle createSc1Stage3Boss(const Entity* spawner) {
    // The boss kind comes from the stage boss table for scenario 1 stage 3, entry 0.
    const StageBossBody body{stageBossKind(kBossScenario, kBossStage, 0), kBossLook, kBossPhaseCount, 0};
    return createStageBoss(spawner, body);
}

// Starts the boss with its song and its first-phase movement key.
void startSc1Stage3Boss(EntityHandle boss) { startStageBoss(boss, kBossSong, kBossFirstPhase); }

int32_t mp_spawner_sc1_stage3(Entity* spawner) {
    openStageTurn(spawner);
    // Rebuilt each turn, so a difficulty change applies to the next spawn.
    StageEnemyKind table[kSc1Stage3EnemyRows];
    buildSc1Stage3EnemyTable(spawner, table);
    // Debug jumps come before the turn is counted, so a jump's zeroed turn word is counted like
    // any other.
    takeTurnDebugJumps(spawner);
    countStageTurn(spawner);
    topUpOnStageStart(spawner);
    const int state = word(spawner, kStageWordState);
    // States from 0 to 31 run the timed script; any other value goes to the hand-over.
    if (state >= 0 && state < kSc1Stage3FirstHandOverState) {
        runTimedState(spawner, table);
    } else {
        runStageHandOver(spawner, kHandOver);
    }
    return 0;
}

int32_t ap_spawner_sc1_stage3(Entity* spawner, DrawField* field) {
    drawNowPlayingBanner(spawner, field, 0.0);
    // A press the turn already took this frame moves no further STATE.
    const bool takenByTurn = word(spawner, kSc1Stage3WordTurnJumped) != 0;
    // Cleared on every draw, so the flag covers only one frame.
    word(spawner, kSc1Stage3WordTurnJumped) = 0;
    const StageStateLengths table{kStateLengths, kSc1Stage3StateTableSize};
    const int state = word(spawner, kStageWordState);
    if (!takenByTurn) {
        if (stageDebugKeyFires(kStageDebugNextKey)) moveStageToState(spawner, state + 1, table);
        // Reads the state word again, because the next key may already have moved it.
        if (stageDebugKeyFires(kStageDebugPrevKey)) moveStageToState(spawner, word(spawner, kStageWordState) - 1, table);
    }
    // Applies whether or not the turn took a jump this frame.
    if (CheatMenu::IsActive(kJumpToBossCommand)) moveStageToState(spawner, kSc1Stage3FirstHandOverState, table);
    return 0;
}
