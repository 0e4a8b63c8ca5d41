#include "game/stages/scenario1/sc1_stage4_script.h"

#include <algorithm>

#include "engine/media/input_control.h"
#include "engine/media/on_screen_dbg.h"
#include "engine/shell/cheat_menu.h"
#include "game/hud/stage_hud.h"
#include "game/scenes/talk_player.h"
#include "game/stages/scenario1/sc1_stage4_enemies.h"
#include "game/stages/stage_machine.h"
#include "game/stages/stage_table.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/entities/game_control.h"
#include "game/world/run/section_start.h"
#include "game/world/looks/pattern_registry.h"

namespace {

constexpr int kEntryColumn = 16;
constexpr int kFirstMidbossEntryColumn = 22;

// STATE 0 is one turn short; the hand-over STATEs have no length.
constexpr int32_t kStateLengths[kSc1Stage4StateTableSize] = {
    15,                                       // STATE 0
    16, 16, 16, 16, 16, 16, 16, 16, 16, 16,  // STATEs 1 to 10
    16, 16, 16, 16, 16, 16, 16, 16, 16, 16,  // STATEs 11 to 20
    16, 16, 16, 16, 16,                      // STATEs 21 to 25
};

// The hand-over STATEs.
constexpr int kTalkState = kSc1Stage4FirstHandOverState + 1;
constexpr int kPairFightState = kSc1Stage4FirstHandOverState + 2;
constexpr int kEndingFadeState = kSc1Stage4FirstHandOverState + 3;

// HP by difficulty: EASY, NORMAL, HARD, LUNATIC and above.
struct HpByDifficulty {
    int32_t easy, normal, hard, lunatic;
};

// A row's kind: a sprite group, or the member of the stage's boss pair
// (the mid-boss rows share the pair's bodies).
struct EnemyRowData {
    StringCode movementKey;
    StringCode kind;
    int bossMember;  // the boss table's member slot; kNoBossMember for a plain kind
    StringCode animationKey;
    HpByDifficulty hp;
};

constexpr int kNoBossMember = -1;
// Slots of the pair's members in the boss-section table's whole fight.
constexpr int kPeliaMemberSlot = 1;
constexpr int kGaelaMemberSlot = 2;
constexpr int kBossScenario = 1;
constexpr int kBossStage = 4;

constexpr StringCode kBallDraw = StrCode("ap_onmyoBall");
constexpr StringCode kFairyDraw = StrCode("ap_zakofairy");
constexpr StringCode kPeliaDraw = StrCode("ap_pelia");
constexpr StringCode kGaelaDraw = StrCode("ap_gaela");
// The mid-bosses' own handlers set their HP on their first turn.
constexpr HpByDifficulty kMidbossPlaceholderHp = {9999, 9999, 9999, 9999};

constexpr EnemyRowData kEnemyRows[kSc1Stage4EnemyRows] = {
    {StrCode("mp_ball_s4_01"), kYinYangBallLookA, kNoBossMember, kBallDraw, {30, 32, 40, 55}},
    {StrCode("mp_ball_s4_02"), kYinYangBallLookC, kNoBossMember, kBallDraw, {30, 32, 32, 55}},
    {StrCode("mp_ball_s4_03"), kYinYangBallLookD, kNoBossMember, kBallDraw, {30, 32, 32, 55}},
    {StrCode("mp_fairy_s4_01"), StrCode("fairyLookC"), kNoBossMember, kFairyDraw, {14, 16, 20, 35}},
    {StrCode("mp_fairy_s4_02"), StrCode("fairyLookB"), kNoBossMember, kFairyDraw, {8, 8, 8, 8}},
    {StrCode("mp_fairy_s4_02_noFollow"), StrCode("fairyLookB"), kNoBossMember, kFairyDraw, {8, 8, 8, 8}},
    {StrCode("mp_fairy_s4_03"), kFastFairyLook, kNoBossMember, StrCode("ap_VERY_SPEEDY_zakofairy"), {30, 32, 32, 32}},
    {StrCode("mp_fairy_s4_04"), StrCode("fairyLookA"), kNoBossMember, kFairyDraw, {11, 11, 11, 11}},
    {StrCode("mp_midboss_pelia"), 0, kPeliaMemberSlot, kPeliaDraw, kMidbossPlaceholderHp},
    {StrCode("mp_midboss_gaela"), 0, kGaelaMemberSlot, kGaelaDraw, kMidbossPlaceholderHp},
    {StrCode("mp_itemCarrier09"), StrCode("carrierLook"), kNoBossMember, StrCode("ap_fairy_itemCarrier"),
     {54, 64, 64, 64}},
};

constexpr StringCode key(int row) { return kEnemyRows[row].movementKey; }

// Which difficulties, or which state of the field, a spawn needs.
enum SpawnCondition : int8_t {
    kAlways = 0,
    kNotOnNormal = 1,
    kHardAndAbove = 2,
    kNoEnemyLives = 3,   // no live enemy at all
    kFastFairyRule = 4,  // fewer than two very fast fairies, or HARD and above
    kSecondKeeper = 5,   // not on EASY; on NORMAL while no row keeper lives
};

constexpr int8_t kNoWord = -1;

// One spawn of the STATE table: on TURN-COUNT `turn` of STATE `state`;
// then, when `word` is not kNoWord, the new enemy's moveWork[word] = value.
struct TimedSpawn {
    int8_t state;
    int8_t turn;
    int8_t row;
    int8_t x, y;
    SpawnCondition only;
    int8_t word;
    int8_t value;
};

constexpr int8_t B1 = kSc1Stage4Ball01;
constexpr int8_t F1 = kSc1Stage4Fairy01;
constexpr int8_t F2 = kSc1Stage4Fairy02;
constexpr int8_t KP = kSc1Stage4Fairy02NoFollow;
constexpr int8_t F3 = kSc1Stage4Fairy03;
constexpr int8_t C9 = kSc1Stage4Carrier09;
constexpr SpawnCondition ALL = kAlways;
constexpr SpawnCondition NN = kNotOnNormal;
constexpr SpawnCondition HRD = kHardAndAbove;
constexpr SpawnCondition CLR = kNoEnemyLives;
constexpr SpawnCondition FFR = kFastFairyRule;
constexpr SpawnCondition KP2 = kSecondKeeper;
constexpr int8_t NW = kNoWord;
constexpr int8_t SWEEP = 0;  // the fast fairy's first sweep
constexpr int8_t VDIR = 2;   // the zig-zag fairy's vertical direction
constexpr int8_t UP = kFirstSweepUp;
constexpr int8_t DN = kFirstSweepDown;

// The plain spawns, in the order they happen within a turn. The mid-bosses,
// the orbiting balls, the ball waves and the signals are the script's own
// steps, run before these.
constexpr TimedSpawn kSpawns[] = {
    {0, 4, B1, 9, -2, ALL, NW, 0},    {0, 12, B1, 9, 2, ALL, NW, 0},
    {1, 3, B1, 9, 1, ALL, NW, 0},     {1, 11, B1, 9, -1, ALL, NW, 0},
    {2, 1, B1, 9, -2, ALL, NW, 0},    {2, 9, B1, 9, 2, ALL, NW, 0},
    {3, 1, B1, 9, -2, ALL, NW, 0},    {3, 5, B1, 9, 2, ALL, NW, 0},      {3, 9, B1, 9, -2, ALL, NW, 0},
    {4, 1, F1, 9, -2, ALL, NW, 0},    {4, 5, KP, 7, -1, CLR, NW, 0},     {4, 9, F1, 9, 2, ALL, NW, 0},
    {4, 13, KP, 7, 1, CLR, NW, 0},
    {5, 1, F1, 9, -2, ALL, NW, 0},    {5, 5, KP, 7, -1, CLR, NW, 0},     {5, 9, F1, 9, 2, ALL, NW, 0},
    {5, 13, KP, 7, 1, CLR, NW, 0},
    {6, 1, B1, 9, -2, ALL, NW, 0},    {6, 1, F1, 13, 2, ALL, NW, 0},
    {6, 9, B1, 9, 2, ALL, NW, 0},     {6, 9, F1, 13, -2, ALL, NW, 0},
    {7, 1, B1, 9, -2, ALL, NW, 0},    {7, 1, B1, 9, 2, NN, NW, 0},       {7, 1, F1, 13, -2, NN, NW, 0},
    {7, 1, F1, 13, 2, ALL, NW, 0},
    {12, 8, F3, 6, 0, FFR, SWEEP, UP}, {12, 13, KP, 9, -1, ALL, NW, 0},  {12, 15, KP, 9, 1, KP2, NW, 0},
    {12, 16, F3, 6, 0, FFR, SWEEP, DN},
    {13, 8, F3, 6, 0, FFR, SWEEP, UP}, {13, 13, KP, 9, 1, ALL, NW, 0},   {13, 15, KP, 9, -1, KP2, NW, 0},
    {13, 16, F3, 6, 0, FFR, SWEEP, DN},
    {14, 4, F3, 6, 0, FFR, SWEEP, UP}, {14, 8, F3, 6, 0, FFR, SWEEP, DN},
    {14, 12, F3, 6, 0, FFR, SWEEP, UP}, {14, 16, F3, 6, 0, FFR, SWEEP, DN},
    {15, 4, F3, 6, 0, FFR, SWEEP, UP}, {15, 9, B1, 9, -2, ALL, NW, 0},   {15, 9, B1, 9, 2, ALL, NW, 0},
    {20, 1, F1, 9, 0, ALL, NW, 0},    {20, 1, F1, 9, 2, ALL, NW, 0},     {20, 4, F2, 5, -1, ALL, NW, 0},
    {20, 9, F1, 9, -2, ALL, NW, 0},   {20, 9, F1, 9, 0, ALL, VDIR, -1},  {20, 12, F2, 5, 1, ALL, NW, 0},
    {21, 9, B1, 9, -2, ALL, NW, 0},   {21, 13, B1, 9, 2, HRD, NW, 0},
    {23, 9, F1, 9, -2, ALL, NW, 0},   {23, 9, F1, 9, 2, ALL, NW, 0},
    {24, 1, B1, 9, -2, ALL, NW, 0},   {24, 9, B1, 9, 2, ALL, NW, 0},
    {25, 1, B1, 9, 1, ALL, NW, 0},    {25, 9, C9, 9, -1, ALL, NW, 0},
};

// STATE 22 plays STATE 20's spawns again.
struct RepeatState {
    int state;
    int repeats;
};
constexpr RepeatState kRepeats[] = {{22, 20}};

// The first mid-boss and the orbiting balls after it.
constexpr int kFirstMidbossState = 7;
constexpr int kMidbossTurn = 13;
constexpr int kFirstMidbossColumn = 18;
constexpr int kOrbitFirstState = 8;
constexpr int kOrbitLastState = 11;
constexpr int kOrbitColumn = 11;
constexpr int kFastFairyState = 11;
constexpr int kFastFairyTurn = 16;
constexpr int kFastFairyColumn = 6;
// Live orbiting balls at most: EASY, NORMAL, HARD and above.
constexpr int kOrbitLimits[] = {1, 2, 4};

// The second mid-boss, the ball waves and the kept columns around them.
constexpr int kSecondMidbossState = 15;
constexpr int kSecondMidbossColumn = -14;
constexpr int kWaveFirstState = 16;
constexpr int kWaveLastState = 19;
constexpr int kWaveBallsTurn = 9;
constexpr int kWaveColumn = 9;
constexpr int kWideKeptMin = -18;
constexpr int kWideKeptMax = 18;
constexpr int kResetKeptMin = -3;
constexpr int kResetKeptMax = 18;
constexpr int kBoundsResetStates[] = {20, 22};

// The orbit groups of STATEs 21 and 23, and their leave signal.
constexpr int kOrbitGroupStates[] = {21, 23};
constexpr int kOrbitGroupTurn = 1;
constexpr int kOrbitGroupSignalTurn = 13;
constexpr int kOrbitGroupEasy = 2;
constexpr int kOrbitGroupHard = 4;
constexpr int kOrbitGroupPhaseStep = 2;

constexpr StringCode kJumpToBossCommand = StrCode("jumptoboss");

constexpr int kFastFairyAllowedLive = 2;

// The pair's song and first phases.
constexpr StringCode kPairSong = StrCode("boss4-gaepel");
constexpr StringCode kGaelaFirstPhase = StrCode("mp_4boss_gaela01");
constexpr StringCode kPeliaFirstPhase = StrCode("mp_4boss_pelia01");
constexpr int32_t kPairPhaseCount = 6;
constexpr int kGaelaRow = 1;
constexpr int kPeliaRow = -1;

int32_t hpFor(const HpByDifficulty& hp, int difficulty) {
    if (difficulty <= kDifficultyEasy) return hp.easy;
    if (difficulty == kDifficultyNormal) return hp.normal;
    if (difficulty == kDifficultyHard) return hp.hard;
    return hp.lunatic;
}

bool simulating() { return GameControl::GetInstance().simulating != 0; }

int& word(Entity* spawner, int w) { return spawner->moveWork[w]; }

Entity* resolveEnemy(Entity* spawner, int w) { return getEnemyPtr(static_cast<EntityHandle>(word(spawner, w))); }

EntityHandle spawnRow(Entity* spawner, int row, int x, int y, int entryColumn = kEntryColumn) {
    return spawnSc1Stage4Enemy(spawner, createEnemy(), key(row), x, y, entryColumn);
}

void setKeptColumns(int minColumn, int maxColumn) {
    if (simulating()) return;
    GameControl& g = GameControl::GetInstance();
    g.keptColumnMin = minColumn;
    g.keptColumnMax = maxColumn;
}

// A mid-boss is finished once its handle no longer resolves or its HP ran out.
bool midbossFinished(Entity* spawner) {
    const Entity* m = resolveEnemy(spawner, kSc1Stage4MidbossHandle);
    return m == nullptr || m->hp <= 0;
}

bool fastFairyRuleHolds(const Entity* spawner) {
    return countStageEnemiesByMovement(key(kSc1Stage4Fairy03)) < kFastFairyAllowedLive ||
           spawner->difficulty >= kDifficultyHard;
}

bool conditionHolds(const Entity* spawner, SpawnCondition only) {
    const int d = spawner->difficulty;
    switch (only) {
        case kAlways: return true;
        case kNotOnNormal: return d != kDifficultyNormal;
        case kHardAndAbove: return d >= kDifficultyHard;
        case kNoEnemyLives: return countStageEnemiesByMovement(0) == 0;
        case kFastFairyRule: return fastFairyRuleHolds(spawner);
        case kSecondKeeper:
            if (d == kDifficultyEasy) return false;
            return d >= kDifficultyHard || countStageEnemiesByMovement(key(kSc1Stage4Fairy02NoFollow)) == 0;
    }
    return false;
}

void spawnMidboss(Entity* spawner, int row, int x, int entryColumn) {
    const EntityHandle handle = spawnRow(spawner, row, x, 0, entryColumn);
    word(spawner, kSc1Stage4MidbossHandle) = static_cast<int32_t>(handle);
    if (Entity* m = getEnemyPtr(handle)) m->flags |= kEntityGuarded;
}

// Pelia walks in from the right; the orbit count starts afresh.
void bringFirstMidboss(Entity* spawner) {
    spawnMidboss(spawner, kSc1Stage4MidbossPelia, kFirstMidbossColumn, kFirstMidbossEntryColumn);
    word(spawner, kSc1Stage4OrbitBallCount) = 0;
}

// Gaela fights on the left: the fast fairies go and the kept columns widen.
void bringSecondMidboss(Entity* spawner) {
    signalEnemiesByMovement(key(kSc1Stage4Fairy03));
    setKeptColumns(kWideKeptMin, kWideKeptMax);
    spawnMidboss(spawner, kSc1Stage4MidbossGaela, kSecondMidbossColumn, kEntryColumn);
}

int orbitLimit(int difficulty) {
    return kOrbitLimits[std::clamp(difficulty, static_cast<int>(kDifficultyEasy), static_cast<int>(kDifficultyHard))];
}

// After the first mid-boss: a ball on every odd turn, each at the next phase.
void keepOrbitBalls(Entity* spawner, int turn) {
    if (!midbossFinished(spawner) || turn % 2 == 0) return;
    if (countStageEnemiesByMovement(key(kSc1Stage4Ball02)) >= orbitLimit(spawner->difficulty)) return;
    const int phase = ++word(spawner, kSc1Stage4OrbitBallCount);
    if (Entity* ball = getEnemyPtr(spawnRow(spawner, kSc1Stage4Ball02, kOrbitColumn, 0))) ball->moveWork[2] = phase;
}

void sendFastFairy(Entity* spawner, int32_t firstSweep) {
    if (Entity* f = getEnemyPtr(spawnRow(spawner, kSc1Stage4Fairy03, kFastFairyColumn, 0))) f->moveWork[0] = firstSweep;
}

// After the second mid-boss: balls zig-zag in from alternating edge rows.
void runBallWave(Entity* spawner, int state, int turn) {
    const bool finished = midbossFinished(spawner);
    if (state == kWaveLastState && turn >= kWaveBallsTurn) {
        if (turn == kWaveBallsTurn && finished) {
            spawnRow(spawner, kSc1Stage4Ball01, kWaveColumn, -2);
            spawnRow(spawner, kSc1Stage4Ball01, kWaveColumn, 2);
        }
    } else if (finished && turn % 4 == 1) {
        spawnRow(spawner, kSc1Stage4Ball03, kWaveColumn, turn % 8 == 1 ? -2 : 2);
    }
    setKeptColumns(kWideKeptMin, kWideKeptMax);
}

void spawnOrbitGroup(Entity* spawner) {
    const int count = spawner->difficulty >= kDifficultyHard ? kOrbitGroupHard : kOrbitGroupEasy;
    for (int i = 0; i < count; ++i) {
        Entity* ball = getEnemyPtr(spawnRow(spawner, kSc1Stage4Ball02, kOrbitColumn, 0));
        if (ball != nullptr) ball->moveWork[2] = kOrbitGroupPhaseStep * i;
    }
}

template <size_t N>
bool isOneOf(const int (&states)[N], int state) {
    return std::find(std::begin(states), std::end(states), state) != std::end(states);
}

// The script's own steps that come before the STATE's table spawns.
void runScriptSteps(Entity* spawner, int state, int turn) {
    if (state == kFirstMidbossState && turn == kMidbossTurn) bringFirstMidboss(spawner);
    if (state >= kOrbitFirstState && state <= kOrbitLastState) keepOrbitBalls(spawner, turn);
    if (state == kFastFairyState && turn == kFastFairyTurn && fastFairyRuleHolds(spawner)) {
        signalEnemiesByMovement(key(kSc1Stage4Ball02));
        sendFastFairy(spawner, kFirstSweepDown);
    }
    if (state == kSecondMidbossState && turn == kMidbossTurn) bringSecondMidboss(spawner);
    if (state >= kWaveFirstState && state <= kWaveLastState) runBallWave(spawner, state, turn);
    if (isOneOf(kBoundsResetStates, state) && resolveEnemy(spawner, kSc1Stage4MidbossHandle) == nullptr) {
        setKeptColumns(kResetKeptMin, kResetKeptMax);
    }
    if (isOneOf(kOrbitGroupStates, state)) {
        if (turn == kOrbitGroupTurn) spawnOrbitGroup(spawner);
        if (turn == kOrbitGroupSignalTurn) signalEnemiesByMovement(key(kSc1Stage4Ball02));
    }
}

int tableState(int state) {
    for (const RepeatState& r : kRepeats) {
        if (r.state == state) return r.repeats;
    }
    return state;
}

void runTableSpawns(Entity* spawner, int state, int turn) {
    const int source = tableState(state);
    for (const TimedSpawn& s : kSpawns) {
        if (s.state != source || s.turn != turn || !conditionHolds(spawner, s.only)) continue;
        Entity* fresh = getEnemyPtr(spawnRow(spawner, s.row, s.x, s.y));
        if (fresh != nullptr && s.word != kNoWord) fresh->moveWork[s.word] = s.value;
    }
}

void runTimedState(Entity* spawner) {
    const int state = word(spawner, kStageWordState);
    const int turn = word(spawner, kStageWordTurnCount);
    runScriptSteps(spawner, state, turn);
    runTableSpawns(spawner, state, turn);
    advanceStageStateAt(spawner, kStateLengths[state]);
}

// --- the hand-over --------------------------------------------------------------------

constexpr int kTalkWordEnded = 1;
constexpr int kTalkWordCue = 2;

void setState(Entity* spawner, int state) {
    word(spawner, kStageWordState) = state;
    word(spawner, kStageWordTurnCount) = 0;
}

// The pre-boss talk: the pair appears on the scene's cue (or its end) and
// starts once the scene has ended; without both members the ending follows.
// A talk spawner that no longer exists counts as a finished scene, as on
// the other stages, so a lost scene cannot hold the run forever.
void runPreBossTalk(Entity* spawner) {
    if (word(spawner, kStageWordTurnCount) == 1) GameControl::GetInstance().saveBossStartPlayer();
    Entity* talk = getSpawnerPtr(static_cast<EntityHandle>(word(spawner, kStageWordTalkSpawner)));
    const bool ended = talk == nullptr || talk->moveWork[kTalkWordEnded] == 1;
    const bool cued = talk != nullptr && talk->moveWork[kTalkWordCue] == 1;
    if (word(spawner, kStageWordBossHandle) == 0 && (ended || cued)) createSc1Stage4BossPair(spawner);
    if (!ended) return;
    TalkPlayer::removeTalkSpawner(talk);
    const bool bothResolve =
        resolveEnemy(spawner, kStageWordBossHandle) != nullptr && resolveEnemy(spawner, kSc1Stage4SecondBossHandle) != nullptr;
    if (bothResolve) {
        setState(spawner, kPairFightState);
        startSc1Stage4BossPair(static_cast<EntityHandle>(word(spawner, kStageWordBossHandle)),
                               static_cast<EntityHandle>(word(spawner, kSc1Stage4SecondBossHandle)));
    } else {
        setState(spawner, kEndingFadeState);
    }
}

void runPairFight(Entity* spawner) {
    if (resolveEnemy(spawner, kStageWordBossHandle) == nullptr &&
        resolveEnemy(spawner, kSc1Stage4SecondBossHandle) == nullptr) {
        advanceStageState(spawner);
    }
}

// Restarted at the pair: both stand on the first turn and start on the second.
void runPairStart(Entity* spawner) {
    const int turn = word(spawner, kStageWordTurnCount);
    if (turn == 1) {
        createSc1Stage4BossPair(spawner);
    } else if (turn == 2) {
        startSc1Stage4BossPair(static_cast<EntityHandle>(word(spawner, kStageWordBossHandle)),
                               static_cast<EntityHandle>(word(spawner, kSc1Stage4SecondBossHandle)));
        word(spawner, kStageWordState) = kPairFightState;
    }
}

// The machine runs the wait for the song's end, the ending fade and the
// ending; the pair's creation and start are this stage's own.
constexpr StageHandOver kHandOver = {
    kSc1Stage4FirstHandOverState,
    kBossScenario,
    kBossStage,
    kSc1Stage4PreBossTalk,
    0,        // no post-boss talk
    nullptr,  // the pair is created by the stage's own talk watch
    nullptr,
    false,    // STATE 26 only waits
    true,     // the ending follows
};

void runHandOver(Entity* spawner) {
    const int state = word(spawner, kStageWordState);
    if (state == kStageStateBossStart) {
        runPairStart(spawner);
    } else if (state == kTalkState) {
        runPreBossTalk(spawner);
    } else if (state == kPairFightState) {
        runPairFight(spawner);
    } else {
        runStageHandOver(spawner, kHandOver);
        if (state == kSc1Stage4FirstHandOverState && word(spawner, kStageWordState) == kTalkState) {
            word(spawner, kSc1Stage4SecondBossHandle) = 0;
        }
    }
}

// --- the developer's STATE jumps --------------------------------------------------------

// One STATE on or back (never below STATE 0), the song sought to its first
// beat; the field is left as it is. The frame is noted so that the
// per-frame part does not act on the same press again.
void runTurnDebugJumps(Entity* spawner) {
    if (simulating()) return;
    int step = 0;
    if (stageDebugKeyFires(kStageDebugNextKey)) step = 1;
    else if (stageDebugKeyFires(kStageDebugPrevKey)) step = -1;
    if (step == 0) return;
    const int state = std::max(word(spawner, kStageWordState) + step, 0);
    setState(spawner, state);
    int32_t beat = 0;
    for (int i = 0; i < std::min(state, kSc1Stage4StateTableSize); ++i) beat += kStateLengths[i];
    GameControl& g = GameControl::GetInstance();
    g.seekToBeat(beat);
    word(spawner, kSc1Stage4DebugJumpFrame) = g.ingameFrame;
    OnScreenDbg::Print(kStageDebugColour, kStageDebugLifetime, "moved to STATE %02d", state);
}

}  // namespace

const int32_t* sc1Stage4StateLengths() { return kStateLengths; }

EntityHandle spawnSc1Stage4Enemy(const Entity* spawner, Entity* enemy, StringCode movementKey, int x, int y,
                                 int entryColumn) {
    // The table is built for every spawn, HP chosen by the spawner's difficulty.
    StageEnemyKind table[kSc1Stage4EnemyRows];
    for (int i = 0; i < kSc1Stage4EnemyRows; ++i) {
        const EnemyRowData& d = kEnemyRows[i];
        const StringCode kind =
            d.bossMember == kNoBossMember ? d.kind : stageBossKind(kBossScenario, kBossStage, d.bossMember);
        table[i] = StageEnemyKind{kind, d.movementKey, d.animationKey, hpFor(d.hp, spawner->difficulty), 0};
    }
    const StageEnemyKind& row = stageEnemyKindByKey(table, kSc1Stage4EnemyRows, movementKey);
    return spawnStageEnemyFromRow(spawner, enemy, row, x, y, entryColumn);
}

void createSc1Stage4BossPair(Entity* spawner) {
    const StageBossBody gaela{stageBossKind(kBossScenario, kBossStage, kGaelaMemberSlot), kGaelaDraw,
                              kPairPhaseCount, kGaelaRow};
    const StageBossBody pelia{stageBossKind(kBossScenario, kBossStage, kPeliaMemberSlot), kPeliaDraw,
                              kPairPhaseCount, kPeliaRow};
    word(spawner, kStageWordBossHandle) = static_cast<int32_t>(createStageBoss(spawner, gaela));
    word(spawner, kSc1Stage4SecondBossHandle) = static_cast<int32_t>(createStageBoss(spawner, pelia));
}

void startSc1Stage4BossPair(EntityHandle first, EntityHandle second) {
    Entity* gaela = getEnemyPtr(first);
    Entity* pelia = getEnemyPtr(second);
    if (gaela == nullptr || pelia == nullptr) return;
    GameControl::GetInstance().requestSectionStart(0, 0, kPairSong, 1, kNoTurnLimit, 0, 0, 0, 0, 0, 0, 0);
    gaela->flags &= ~static_cast<uint64_t>(kEntityGuarded);
    gaela->movementKey = kGaelaFirstPhase;
    pelia->flags &= ~static_cast<uint64_t>(kEntityGuarded);
    pelia->movementKey = kPeliaFirstPhase;
}

int32_t mp_spawner_sc1_stage4(Entity* spawner) {
    openStageTurn(spawner);
    runTurnDebugJumps(spawner);
    countStageTurn(spawner);
    topUpOnStageStart(spawner);
    const int state = word(spawner, kStageWordState);
    if (state >= 0 && state < kSc1Stage4FirstHandOverState) {
        runTimedState(spawner);
    } else {
        runHandOver(spawner);
    }
    return 0;
}

int32_t ap_spawner_sc1_stage4(Entity* spawner, DrawField* field) {
    const StageStateLengths table{kStateLengths, kSc1Stage4StateTableSize};
    // A press the per-turn part has already answered on this frame moves no
    // further STATE here.
    if (word(spawner, kSc1Stage4DebugJumpFrame) == GameControl::GetInstance().ingameFrame) {
        word(spawner, kSc1Stage4DebugJumpFrame) = 0;
        drawNowPlayingBanner(spawner, field, 0.0);
        if (CheatMenu::IsActive(kJumpToBossCommand)) moveStageToState(spawner, kSc1Stage4FirstHandOverState, table);
        return 0;
    }
    runStageFrame(spawner, field, table, kSc1Stage4FirstHandOverState);
    return 0;
}
