#include "game/stages/scenario2/sc2_stage4_script.h"

#include <algorithm>

#include "engine/media/input_control.h"
#include "engine/shell/cheat_menu.h"
#include "game/hud/stage_hud.h"
#include "game/scenes/talk_player.h"
#include "game/stages/scenario1/sc1_stage1_enemies.h"
#include "game/stages/scenario1/sc1_stage4_enemies.h"
#include "game/stages/scenario2/sc2_stage1_enemies.h"
#include "game/stages/scenario2/sc2_stage4_enemies.h"
#include "game/stages/stage_backgrounds.h"
#include "game/stages/stage_machine.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/entities/game_control.h"
#include "game/world/run/section_start.h"

namespace {

constexpr int kScenario = 2;
constexpr int kStage = 4;
constexpr int kBossMemberSlot = 0;
constexpr int kEntryColumn = 16;
constexpr int kFarEntryColumn = 18;  // for a spawn right of the entry column

// STATE 0 is one turn short, STATE 10 a short break; the hand-over STATEs
// have no length.
constexpr int32_t kStateLengths[kSc2Stage4StateTableSize] = {
    15,                                       // STATE 0
    16, 16, 16, 16, 16, 16, 16, 16, 16,      // STATEs 1 to 9
    4,                                        // STATE 10
    16, 16, 16, 16, 16, 16, 16, 16,          // STATEs 11 to 18
};

// HP by difficulty: EASY, NORMAL, HARD, LUNATIC, NIGHTMARE (and any other).
struct EnemyRowData {
    StringCode movementKey;
    StringCode kind;
    StringCode animationKey;
    int32_t hp[5];
};

constexpr StringCode kFairyDraw = StrCode("ap_zakofairy");
constexpr StringCode kUniqueDraw = StrCode("ap_fairy_uniques");

enum EnemyRow : int8_t {
    kFairyRow = 0,
    kFastFairyRow = 1,
    kBallRow = 2,
    kBonusRow = 3,
    kUniqueRow = 4,
    kEnemyRowCount = 5,
};

constexpr EnemyRowData kEnemyRows[kEnemyRowCount] = {
    {kSc2St4FairyKey, kFairyLookA, kFairyDraw, {80, 133, 160, 190, 220}},
    {kSc2St4FastFairyKey, kFastFairyLook, StrCode("ap_VERY_SPEEDY_zakofairy"), {30, 50, 66, 78, 86}},
    {kSc2St4BallKey, kYinYangBallLookA, StrCode("ap_onmyoBall"), {30, 55, 66, 78, 86}},
    {kSc2St4BonusFairyKey, kUniqueFairyLook, kUniqueDraw, {5, 5, 5, 5, 5}},
    {kSc2St4UniqueFairyKey, kUniqueFairyLook, kUniqueDraw, {160, 190, 220, 240, 280}},
};

// Which difficulties a spawn needs.
enum SpawnCondition : int8_t {
    kAlways = 0,
    kLunaticAndAbove = 1,
};

// One spawn of the STATE table, on TURN-COUNT `turn` of STATE `state`.
struct TimedSpawn {
    int8_t state;
    int8_t turn;
    int8_t row;
    int8_t x, y;
    SpawnCondition only;
};

constexpr int8_t F1 = kFairyRow;
constexpr int8_t F2 = kFastFairyRow;
constexpr int8_t OB = kBallRow;
constexpr int8_t U1 = kBonusRow;
constexpr int8_t U2 = kUniqueRow;
constexpr SpawnCondition ALL = kAlways;
constexpr SpawnCondition LUN = kLunaticAndAbove;

constexpr TimedSpawn kSpawns[] = {
    {0, 2, F1, 13, 0, ALL},
    {1, 1, F1, 13, 0, ALL},
    {2, 1, F1, 15, -1, ALL},
    {3, 1, F1, 15, 1, ALL},
    {4, 1, F2, 16, -2, ALL},  {4, 9, F2, 16, 2, ALL},
    {5, 1, F2, 16, -2, ALL},  {5, 5, F2, 16, -2, ALL},  {5, 9, F2, 16, -2, ALL},  {5, 9, F2, 16, 2, ALL},
    {6, 1, F1, 15, -1, ALL},  {6, 1, F1, 15, 1, ALL},
    {7, 1, F1, 15, -2, ALL},  {7, 1, F1, 15, 2, ALL},
    {8, 1, F2, 16, -2, ALL},  {8, 5, F2, 16, -2, ALL},  {8, 9, F2, 16, 2, ALL},   {8, 13, F2, 16, 2, LUN},
    {9, 1, F1, 14, -2, ALL},  {9, 1, F1, 14, 2, ALL},   {9, 1, F1, 18, 0, ALL},
    {10, 1, U1, 12, 0, ALL},
    {11, 1, OB, 16, 0, ALL},
    {12, 1, OB, 16, 0, ALL},
    {13, 1, OB, 16, 0, ALL},  {13, 9, OB, 16, 0, ALL},
    {14, 1, OB, 16, 0, ALL},  {14, 9, OB, 16, 0, ALL},
    {15, 1, OB, 16, 0, ALL},  {15, 1, F1, 15, -1, ALL},
    {16, 1, OB, 16, 0, ALL},  {16, 1, F1, 15, 1, ALL},
    {17, 1, U2, 16, 0, ALL},  {17, 1, F2, 15, 2, ALL},
    {18, 1, F2, 13, -2, ALL},
};

// The background cues of the timed STATEs (STATE 5's comes with its advance).
struct BackgroundCueAt {
    int state, turn;
};
constexpr BackgroundCueAt kBackgroundCues[] = {{2, 1}, {4, 1}};

// The warning rows and the fast fairies' leave.
constexpr int kWarningState = 5;
constexpr int kWarningTurn = 12;
constexpr int kLeaveSignalTurn = 13;
constexpr int kWarningRows[] = {-2, -1, 1, 2};  // row 0 stays free
constexpr int kWarningFirstColumn = -6;
constexpr int kWarningLastColumn = 22;
constexpr int kWarningClockOffset = 24;  // a column's clock starts at column - 24
constexpr int kCuedAdvanceTurn = 16;

// The STATEs whose every turn asks for the home layout.
struct StateRange {
    int first, last;
};
constexpr StateRange kHomeLayoutStates[] = {{0, 3}, {9, kSc2Stage4FirstHandOverState}};

// The origin x of each layout.
constexpr int32_t kLayoutX[] = {225, 335, 560};

// The hand-over STATEs.
constexpr int kTalkState = kSc2Stage4FirstHandOverState + 1;
constexpr int kBossFightState = kSc2Stage4FirstHandOverState + 2;
constexpr int kEndingFadeState = kSc2Stage4FirstHandOverState + 3;

constexpr StringCode kBossDraw = StrCode("ap_ebril");
constexpr int32_t kBossPhaseCount = 8;
constexpr StringCode kBossSong = StrCode("sc2-boss4-ebril");
constexpr StringCode kBossFirstPhase = StrCode("mp_sc2_boss4_ebril01");
constexpr uint64_t kBossCreationFlags = kEntityLive | kEntityGuarded;
constexpr int kBossColumn = 9;
constexpr int kBossRow = 0;

// The talk spawner's words: the scene's cue and its end mark.
constexpr int kTalkWordEnded = 1;
constexpr int kTalkWordCue = 2;

constexpr StringCode kJumpToBossCommand = StrCode("jumptoboss");

int32_t hpFor(const EnemyRowData& d, int difficulty) {
    return difficulty >= kDifficultyEasy && difficulty <= kDifficultyLunatic ? d.hp[difficulty]
                                                                            : d.hp[kDifficultyNightmare];
}

bool simulating() { return GameControl::GetInstance().simulating != 0; }

int& word(Entity* spawner, int w) { return spawner->moveWork[w]; }

void setState(Entity* spawner, int state) {
    word(spawner, kStageWordState) = state;
    word(spawner, kStageWordTurnCount) = 0;
}

void cueBackground(int32_t cue) {
    if (!simulating()) backgroundCue() = cue;
}

bool conditionHolds(const Entity* spawner, SpawnCondition only) {
    return only == kAlways || spawner->difficulty >= kDifficultyLunatic;
}

void runTableSpawns(Entity* spawner, int state, int turn) {
    for (const TimedSpawn& s : kSpawns) {
        if (s.state != state || s.turn != turn || !conditionHolds(spawner, s.only)) continue;
        spawnSc2Stage4Enemy(spawner, createEnemy(), kEnemyRows[s.row].movementKey, s.x, s.y);
    }
}

// A row of red rings on every row but the middle one, right to left.
void layWarningRows() {
    for (int y : kWarningRows) {
        for (int x = kWarningFirstColumn; x <= kWarningLastColumn; ++x) {
            Entity* p = createParticle(kSc2St4WarningDraw);
            p->x = p->prevX = x;
            p->y = p->prevY = y;
            p->animWork[kWarningClockWord] = x - kWarningClockOffset;
        }
    }
}

void signalFastFairiesToLeave() {
    for (Entity* f = findEnemyByMovement(kSc2St4FastFairyKey); f != nullptr;
         f = findEnemyByMovement(kSc2St4FastFairyKey, f)) {
        f->moveWork[kFastPhase] = kFastLeaveSignalled;
    }
}

void runTimedState(Entity* spawner) {
    const int state = word(spawner, kStageWordState);
    const int turn = word(spawner, kStageWordTurnCount);
    for (const BackgroundCueAt& c : kBackgroundCues) {
        if (c.state == state && c.turn == turn) cueBackground(kBackgroundCueNextPhase);
    }
    runTableSpawns(spawner, state, turn);
    if (state == kWarningState) {
        if (turn == kWarningTurn) layWarningRows();
        if (turn == kLeaveSignalTurn) signalFastFairiesToLeave();
        // The background moves on with this STATE's end; a simulated turn does neither.
        if (turn == kCuedAdvanceTurn) {
            if (!simulating()) {
                cueBackground(kBackgroundCueNextPhase);
                advanceStageState(spawner);
            }
            return;
        }
    }
    advanceStageStateAt(spawner, kStateLengths[state]);
}

void askForHomeLayout(Entity* spawner) {
    const int state = word(spawner, kStageWordState);
    for (const StateRange& r : kHomeLayoutStates) {
        if (state >= r.first && state <= r.last) spawner->animWork[kLayoutRequest] = kSc2Stage4LayoutHome;
    }
}

// --- the hand-over --------------------------------------------------------------------

Entity* finalBoss(Entity* spawner) {
    return getEnemyPtr(static_cast<EntityHandle>(word(spawner, kSc2Stage4FinalBossHandle)));
}

// The pre-boss talk: Ebril appears on the scene's cue (or its end) and
// starts once it has ended; without her the ending follows. A talk spawner
// that no longer exists counts as a finished scene, so a lost scene cannot
// hold the run forever.
void runPreBossTalk(Entity* spawner) {
    if (word(spawner, kStageWordTurnCount) == 1 && !simulating()) GameControl::GetInstance().saveBossStartPlayer();
    Entity* talk = getSpawnerPtr(static_cast<EntityHandle>(word(spawner, kStageWordTalkSpawner)));
    const bool ended = talk == nullptr || talk->moveWork[kTalkWordEnded] == 1;
    const bool cued = talk != nullptr && talk->moveWork[kTalkWordCue] == 1;
    if (word(spawner, kSc2Stage4FinalBossHandle) == 0 && (ended || cued)) createSc2Stage4Boss(spawner);
    if (!ended) return;
    TalkPlayer::removeTalkSpawner(talk);
    if (finalBoss(spawner) != nullptr) {
        setState(spawner, kBossFightState);
        startSc2Stage4Boss(static_cast<EntityHandle>(word(spawner, kSc2Stage4FinalBossHandle)));
    } else {
        setState(spawner, kEndingFadeState);
    }
}

// Restarted at the boss: the background jumps to its last phase, Ebril
// stands on the first turn and starts on the second.
void runBossStart(Entity* spawner) {
    cueBackground(kBackgroundCueLastPhase);
    const int turn = word(spawner, kStageWordTurnCount);
    if (turn == 1) {
        createSc2Stage4Boss(spawner);
    } else if (turn == 2) {
        startSc2Stage4Boss(static_cast<EntityHandle>(word(spawner, kSc2Stage4FinalBossHandle)));
        word(spawner, kStageWordState) = kBossFightState;
    }
}

// The machine runs the wait for the song's end, the ending fade and the
// ending; the talk watch and the fight are this stage's own, as it keeps
// its boss in its own word.
constexpr StageHandOver kHandOver = {
    kSc2Stage4FirstHandOverState,
    kScenario,
    kStage,
    kSc2Stage4PreBossTalk,
    0,        // no post-boss talk
    nullptr,  // the boss is created by the stage's own talk watch
    nullptr,
    false,    // STATE 19 only waits
    true,     // the ending follows
};

void runHandOver(Entity* spawner) {
    const int state = word(spawner, kStageWordState);
    if (state == kStageStateBossStart) {
        runBossStart(spawner);
    } else if (state == kTalkState) {
        runPreBossTalk(spawner);
    } else if (state == kBossFightState) {
        if (finalBoss(spawner) == nullptr) advanceStageState(spawner);
    } else {
        runStageHandOver(spawner, kHandOver);
        if (state == kSc2Stage4FirstHandOverState && word(spawner, kStageWordState) == kTalkState) {
            word(spawner, kSc2Stage4FinalBossHandle) = 0;
        }
    }
}

// --- the per-frame part -----------------------------------------------------------------

void initialiseLayout(Entity* s) {
    if (s->animWork[kLayoutInitialised] != 0) return;
    s->animWork[kLayoutInitialised] = 1;
    s->animWork[kLayoutRequest] = kSc2Stage4LayoutNone;
    s->animWork[kLayoutCurrent] = kSc2Stage4LayoutNone;
    s->animWork[kLayoutFrame] = 0;
    s->animWork[kLayoutFromX] = s->animWork[kLayoutToX] = kLayoutX[kSc2Stage4LayoutHome];
}

void takeLayoutRequest(Entity* s) {
    const int32_t request = s->animWork[kLayoutRequest];
    if (request == kSc2Stage4LayoutNone || request == s->animWork[kLayoutCurrent]) return;
    s->animWork[kLayoutFromX] = static_cast<int32_t>(GameControl::GetInstance().fieldOriginX);
    if (request >= kSc2Stage4LayoutHome && request <= kSc2Stage4LayoutFar) s->animWork[kLayoutToX] = kLayoutX[request];
    s->animWork[kLayoutCurrent] = request;
    s->animWork[kLayoutFrame] = 0;
}

// A smooth start and stop over 30 frames; the move ends on the frame after.
void runLayoutMove(Entity* s) {
    if (s->animWork[kLayoutCurrent] == kSc2Stage4LayoutNone) return;
    const double t = std::clamp(s->animWork[kLayoutFrame] / static_cast<double>(kLayoutMoveFrames), 0.0, 1.0);
    if (!simulating()) {
        const double from = s->animWork[kLayoutFromX];
        const double to = s->animWork[kLayoutToX];
        GameControl::GetInstance().fieldOriginX = from + (to - from) * t * t * (3.0 - 2.0 * t);
    }
    if (s->animWork[kLayoutFrame] > kLayoutMoveFrames) {
        s->animWork[kLayoutRequest] = kSc2Stage4LayoutNone;
        s->animWork[kLayoutCurrent] = kSc2Stage4LayoutNone;
    }
}

void runDebugJumps(Entity* spawner, const StageStateLengths& table) {
    if (stageDebugKeyFires(kStageDebugNextKey)) moveStageToState(spawner, word(spawner, kStageWordState) + 1, table);
    if (stageDebugKeyFires(kStageDebugPrevKey)) moveStageToState(spawner, word(spawner, kStageWordState) - 1, table);
    if (CheatMenu::IsActive(kJumpToBossCommand)) moveStageToState(spawner, kSc2Stage4FirstHandOverState, table);
}

}  // namespace

const int32_t* sc2Stage4StateLengths() { return kStateLengths; }

EntityHandle spawnSc2Stage4Enemy(const Entity* spawner, Entity* enemy, StringCode movementKey, int x, int y) {
    // The table is built for every spawn, HP chosen by the spawner's difficulty.
    StageEnemyKind table[kEnemyRowCount];
    for (int i = 0; i < kEnemyRowCount; ++i) {
        const EnemyRowData& d = kEnemyRows[i];
        table[i] = StageEnemyKind{d.kind, d.movementKey, d.animationKey, hpFor(d, spawner->difficulty), 0};
    }
    const StageEnemyKind& row = stageEnemyKindByKey(table, kEnemyRowCount, movementKey);
    return spawnStageEnemyFromRow(spawner, enemy, row, x, y, x > kEntryColumn ? kFarEntryColumn : kEntryColumn);
}

void createSc2Stage4Boss(Entity* spawner) {
    Entity* boss = createEnemy();
    boss->flags = kBossCreationFlags;
    boss->x = kBossColumn;
    boss->y = kBossRow;
    boss->prevX = kEntryColumn;
    boss->prevY = kBossRow;
    boss->difficulty = spawner->difficulty;
    boss->hp = boss->maxHp = kSc2Stage4BossHp;
    boss->attackLevel = boss->defence = 0;
    boss->kind = stageBossKind(kScenario, kStage, kBossMemberSlot);
    boss->movementKey = 0;
    boss->animationKey = kBossDraw;
    boss->phaseCount = kBossPhaseCount;
    word(spawner, kSc2Stage4FinalBossHandle) = static_cast<int32_t>(boss->handle);
}

void startSc2Stage4Boss(EntityHandle boss) { startStageBoss(boss, kBossSong, kBossFirstPhase); }

int32_t mp_spawner_sc2_stage4(Entity* spawner) {
    openStageTurn(spawner);
    countStageTurn(spawner);
    topUpOnStageStart(spawner);
    askForHomeLayout(spawner);
    const int state = word(spawner, kStageWordState);
    if (state >= 0 && state < kSc2Stage4FirstHandOverState) {
        runTimedState(spawner);
    } else {
        runHandOver(spawner);
    }
    return 0;
}

int32_t ap_spawner_sc2_stage4(Entity* spawner, DrawField* field) {
    const StageStateLengths table{kStateLengths, kSc2Stage4StateTableSize};
    drawNowPlayingBanner(spawner, field, 0.0);
    initialiseLayout(spawner);
    takeLayoutRequest(spawner);
    runLayoutMove(spawner);
    runDebugJumps(spawner, table);
    ++spawner->animWork[kLayoutFrame];
    return 0;
}
