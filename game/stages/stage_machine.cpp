/*
 * Runs every stage script from its spawner entity, whose moveWork slots hold the script's words.
 * STATE and TURN-COUNT change only through setState, which zeroes TURN-COUNT so that the next
 * countStageTurn makes it 1; the steps keyed to TURN-COUNT 1 therefore run once on entering a
 * STATE. After the timed STATEs, runStageHandOver routes STATEs N to N+4 in order: waiting for the
 * section to end, the pre-boss talk, the fight, and then either the post-boss talk and next stage
 * or the ending fade and ending. Each frame, runStageFrame draws the banner and applies the debug
 * STATE jumps.
 */
#include "game/stages/stage_machine.h"

#include <algorithm>

#include "engine/media/input_control.h"
#include "engine/media/on_screen_dbg.h"
#include "engine/media/sound_control.h"
#include "engine/shell/cheat_menu.h"
#include "game/hud/hud_state.h"
#include "game/hud/stage_hud.h"
#include "game/scenes/talk_player.h"
#include "game/stages/stage_table.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/entities/game_control.h"
#include "game/world/progress/boss_section.h"
#include "game/world/progress/stage_records.h"

namespace {

// Pattern keys for the talk spawner that createTalkSpawner makes for each talk scene.
constexpr StringCode kTalkSpawnerMovement = StrCode("mp_talk_spawner");
constexpr StringCode kTalkSpawnerAnimation = StrCode("ap_talk_spawner");
// runStageFrame polls this cheat command every frame and jumps to STATE N on each frame it reports
// active.
constexpr StringCode kJumpToBossCommand = StrCode("jumptoboss");

// The talk spawner's words: the scene's cue counter and its end mark.
constexpr int kTalkWordEnded = 1;
// The talk spawner's moveWork word read as the cue; a value of 1 lets watchPreBossTalk create the
// boss before the scene ends.
constexpr int kTalkWordCue = 2;

// The boss body before its start.
constexpr uint64_t kBossCreationFlags = kEntityLive | kEntityGuarded;
// createStageBoss puts the boss at column 9 with prevX 16, so it is drawn sliding in from column
// 16.
constexpr int kBossColumn = 9;
constexpr int kBossEntryColumn = 16;
// Both hp and maxHp get this value when the body is created.
constexpr int32_t kBossCreationHp = 500;

// Turns of the ending fade that start the fade itself.
constexpr int kEndingFadeTurn = 5;
// Frame counts for the song fades and HUD display-level transitions: 45 after the boss, 30 into
// the next stage, 180 for the ending.
constexpr double kPostBossFadeFrames = 45.0;
constexpr int kPostBossLevelFrames = 45;
constexpr int kNextStageLevelFrames = 30;
constexpr double kEndingFadeFrames = 180.0;
constexpr int kEndingLevelFrames = 180;

// The section state above which the song has ended and the field stayed
// clear for five turns.
constexpr int kStageEndSectionState = 4;

// Both accessors return references into the spawner's moveWork, so assigning through them changes
// the script's words directly.
int& turnCount(Entity* s) { return s->moveWork[kStageWordTurnCount]; }
int& state(Entity* s) { return s->moveWork[kStageWordState]; }

// Every STATE change comes through here. For example, advancing from STATE 3 gives STATE 4 with
// TURN-COUNT 0, and the next countStageTurn makes it 1.
void setState(Entity* spawner, int n) {
    state(spawner) = n;
    turnCount(spawner) = 0;
}

// Sound changes, reach records, debug lines and the ending flag are all skipped while the game is
// simulating.
bool simulating() { return GameControl::GetInstance().simulating != 0; }

Entity& activePlayer() { return GameControl::GetInstance().activeWorld().player; }

// Fades each song layer to volume 0 over `frames`; it does nothing while simulating.
void fadeAllSongLayers(double frames) {
    if (simulating()) return;
    for (int layer = 0; layer < kStageSongLayers; ++layer) {
        SoundControl::GetInstance().ChangeBGMVolume(layer, 0.0, frames);
    }
}

// The talk handle is stored in the script word so that later turns can find the scene; the scene's
// code travels in the talk spawner's spriteId.
EntityHandle createTalkSpawner(Entity* spawner, StringCode scene) {
    Entity* talk = createSpawner(kTalkSpawnerMovement, kTalkSpawnerAnimation);
    talk->spriteId = scene;
    spawner->moveWork[kStageWordTalkSpawner] = static_cast<int32_t>(talk->handle);
    return talk->handle;
}

// The script is done with its talk scene: the talk spawner goes.
void freeTalkSpawner(Entity* spawner) {
    // A handle that no longer resolves is skipped, so calling this after the scene has removed
    // itself does nothing.
    if (Entity* talk = getSpawnerPtr(static_cast<EntityHandle>(spawner->moveWork[kStageWordTalkSpawner]))) {
        TalkPlayer::removeTalkSpawner(talk);
    }
}

// The song has ended and the field stayed clear: the pre-boss talk begins.
bool waitForStageEnd(Entity* spawner, const StageHandOver& h) {
    // Stays false while sectionState is 4 or less. On the first true turn it records the reach
    // (not while simulating), opens the pre-boss scene and zeroes the boss handle, so
    // watchPreBossTalk creates the boss only once.
    if (GameControl::GetInstance().sectionState <= kStageEndSectionState) return false;
    if (!simulating()) countStageReach(h.scenario, h.stage);
    createTalkSpawner(spawner, h.preBossScene);
    spawner->moveWork[kStageWordBossHandle] = 0;
    return true;
}

// The pre-boss talk: the boss appears on the scene's cue (or its end) and
// starts once the scene has ended. A talk spawner that no longer exists
// counts as a finished scene, so a lost scene cannot hold the run forever.
void watchPreBossTalk(Entity* spawner, const StageHandOver& h) {
    Entity* talk = getSpawnerPtr(static_cast<EntityHandle>(spawner->moveWork[kStageWordTalkSpawner]));
    const bool ended = talk == nullptr || talk->moveWork[kTalkWordEnded] == 1;
    const bool cued = talk != nullptr && talk->moveWork[kTalkWordCue] == 1;
    int& boss = spawner->moveWork[kStageWordBossHandle];
    // The zero boss word acts as the guard: the boss is created on the first turn with either the
    // cue or the end, and never again.
    if (boss == 0 && (ended || cued)) boss = static_cast<int32_t>(h.createBoss(spawner));
    if (!ended) return;
    freeTalkSpawner(spawner);
    // If the boss exists, the script advances to N+2 and the boss starts. If creation gave nothing
    // the fight can't run, so the script jumps straight to N+3.
    if (getEnemyPtr(static_cast<EntityHandle>(boss)) != nullptr) {
        advanceStageState(spawner);
        h.startBoss(static_cast<EntityHandle>(boss));
    } else {
        setState(spawner, h.firstHandOverState + 3);
    }
}

void runPreBossTalk(Entity* spawner, const StageHandOver& h, bool watchTalk) {
    // Saves the player snapshot on the first turn of the STATE. When waitRunsTalkState is set,
    // this also happens on STATE N's first turn.
    if (turnCount(spawner) == 1) GameControl::GetInstance().saveBossStartPlayer();
    if (watchTalk) watchPreBossTalk(spawner, h);
}

void runBossFight(Entity* spawner) {
    // The fight ends when the boss handle no longer resolves to an enemy; the script then moves to
    // N+3.
    if (getEnemyPtr(static_cast<EntityHandle>(spawner->moveWork[kStageWordBossHandle])) == nullptr) {
        advanceStageState(spawner);
    }
}

// After the boss: the clear, half the player's HP back, the held item's
// stage refresh and the fade-out.
void clearStageAfterTalk() {
    GameControl& g = GameControl::GetInstance();
    g.onStageClear();
    Entity& player = activePlayer();
    // Restores half of maxHp with integer division; for example, maxHp 7 heals 3.
    player.heal(player.maxHp / 2, false);
    player.heldItem.refreshForStage(&player);
    fadeAllSongLayers(kPostBossFadeFrames);
    // The HUD display levels go to (0, 0, 0, 1) over 45 frames; runNextStage waits for this
    // transition to finish.
    hudState().setDisplayLevels(0, 0, 0, 1, kPostBossLevelFrames);
}

void runPostBossTalk(Entity* spawner, const StageHandOver& h) {
    // The first turn of N+3 opens the post-boss scene and returns. Later turns wait until the
    // scene has ended, and a scene that is gone counts as ended.
    if (turnCount(spawner) == 1) {
        createTalkSpawner(spawner, h.postBossScene);
        return;
    }
    Entity* talk = getSpawnerPtr(static_cast<EntityHandle>(spawner->moveWork[kStageWordTalkSpawner]));
    if (talk != nullptr && talk->moveWork[kTalkWordEnded] != 1) return;
    freeTalkSpawner(spawner);
    clearStageAfterTalk();
    advanceStageState(spawner);
}

// A transition has finished once its frame counter has reached its length; runNextStage and
// runEnding both poll this.
bool transitionDone() {
    const HudState& hud = hudState();
    return hud.displayLevelFrame >= hud.displayLevelFrames;
}

void runNextStage(Entity* spawner, const StageHandOver& h) {
    if (!transitionDone()) return;
    GameControl& g = GameControl::GetInstance();
    g.saveStageStartPlayer();
    hudState().setDisplayLevels(1, 1, 0, 1, kNextStageLevelFrames);
    // Starts stage + 1 of the same scenario, then zeroes the spawner's flags, which drops
    // kEntityLive along with the rest.
    g.startStage(h.scenario, h.stage + 1, false);
    spawner->flags = 0;
}

void runEndingFade(Entity* spawner) {
    if (turnCount(spawner) == 1) GameControl::GetInstance().onStageClear();
    // Turn 1 records the clear. Turn 5 starts the 180-frame fade and moves to N+4, where runEnding
    // waits for the fade.
    if (turnCount(spawner) == kEndingFadeTurn) {
        fadeAllSongLayers(kEndingFadeFrames);
        hudState().setDisplayLevels(0, 0, 1, 1, kEndingLevelFrames);
        advanceStageState(spawner);
    }
}

void runEnding() {
    // Runs every turn of N+4 and raises the ending flag only after the fade has finished, and
    // never while simulating.
    if (transitionDone() && !simulating()) GameControl::GetInstance().ending = 1;
}

// Restarted at the boss: the boss stands on the first turn and starts on
// the second, without a talk.
void runBossStart(Entity* spawner, const StageHandOver& h) {
    // Turn 1 creates the boss and turn 2 starts it. Setting STATE N+2 afterwards lets the fight
    // and everything after it follow the normal hand-over.
    if (turnCount(spawner) == 1) {
        spawner->moveWork[kStageWordBossHandle] = static_cast<int32_t>(h.createBoss(spawner));
    } else if (turnCount(spawner) == 2) {
        h.startBoss(static_cast<EntityHandle>(spawner->moveWork[kStageWordBossHandle]));
        setState(spawner, h.firstHandOverState + 2);
    }
}

}  // namespace

// Linear scan that returns the first match. On a miss it returns table[0], so the table needs at
// least one row.
const StageEnemyKind& stageEnemyKindByKey(const StageEnemyKind* table, int rows, StringCode movementKey) {
    for (int i = 0; i < rows; ++i) {
        if (table[i].movementKey == movementKey) return table[i];
    }
    return table[0];
}

EntityHandle spawnStageEnemyFromRow(const Entity* spawner, Entity* enemy, const StageEnemyKind& row, int x, int y,
                                    int entryColumn) {
    enemy->flags = kEntityLive;
    enemy->x = x;
    enemy->y = y;
    enemy->difficulty = spawner->difficulty;
    enemy->prevX = entryColumn;
    enemy->prevY = y;
    // hp, prevHp and maxHp all start at the row's value. prevX is set to entryColumn and prevY to
    // y, so the slide-in is purely horizontal.
    enemy->hp = enemy->prevHp = enemy->maxHp = row.hp;
    enemy->guardTurns = enemy->prevGuardTurns = row.extra;
    enemy->attackLevel = 0;
    enemy->defence = 0;
    enemy->kind = row.kind;
    enemy->movementKey = row.movementKey;
    enemy->animationKey = row.animationKey;
    return enemy->handle;
}

// Marks the script as initialised so openStageTurn won't reset it to STATE 0. The target beat is
// the sum of the lengths before STATE n, capped at tableSize entries. For lengths {16, 32, 24}, n
// = 2 seeks to beat 48, and n = 5 seeks to 72.
void moveStageToState(Entity* spawner, int n, const StageStateLengths& table) {
    spawner->moveWork[kStageWordInitialised] = 1;
    setState(spawner, std::max(n, 0));
    int32_t beat = 0;
    const int entries = std::min(state(spawner), table.tableSize);
    for (int i = 0; i < entries; ++i) beat += table.lengths[i];
    GameControl::GetInstance().seekToBeat(beat);
    clearObjectPools();
    OnScreenDbg::Print(kStageDebugColour, kStageDebugLifetime, "moved to STATE %02d", state(spawner));
}

void openStageTurn(Entity* spawner) {
    // A fresh spawner starts at STATE 0. Every turn, objects outside the kept column range are
    // cleared.
    if (spawner->moveWork[kStageWordInitialised] == 0) {
        spawner->moveWork[kStageWordInitialised] = 1;
        setState(spawner, 0);
    }
    const GameControl& g = GameControl::GetInstance();
    clearObjectsOutsideColumns(g.keptColumnMin, g.keptColumnMax);
}

void countStageTurn(Entity* spawner) {
    ++turnCount(spawner);
    if (!simulating()) {
        OnScreenDbg::Print(kStageDebugColour, kStageDebugLifetime, "STATE %02d -- TURN-COUNT %02d", state(spawner),
                           turnCount(spawner));
    }
}

void topUpOnStageStart(Entity* spawner) {
    // Because setState zeroes TURN-COUNT, a debug jump back to STATE 0 repeats this top-up on the
    // next turn.
    if (state(spawner) == 0 && turnCount(spawner) == 1) topUpIceChargeForStage();
}

bool advanceStageStateAt(Entity* spawner, int length) {
    // Matches equality only, so a length of 8 advances on exactly the turn TURN-COUNT reaches 8.
    if (turnCount(spawner) != length) return false;
    advanceStageState(spawner);
    return true;
}

void advanceStageState(Entity* spawner) { setState(spawner, state(spawner) + 1); }

bool runStageHandOver(Entity* spawner, const StageHandOver& h) {
    const int n = h.firstHandOverState;
    const int s = state(spawner);
    // The boss-start STATE is checked first, before any of N to N+4.
    if (s == kStageStateBossStart) {
        runBossStart(spawner, h);
    } else if (s == n) {
        // While it waits, the stage may already run the talk STATE's work:
        // its snapshot, but no talk watch (the word still holds a guard).
        const bool started = waitForStageEnd(spawner, h);
        // When waitRunsTalkState is set, the talk watch runs only on the turn the wait ends;
        // earlier turns only take the snapshot.
        if (h.waitRunsTalkState) runPreBossTalk(spawner, h, started);
        if (started) advanceStageState(spawner);
    } else if (s == n + 1) {
        runPreBossTalk(spawner, h, true);
    } else if (s == n + 2) {
        runBossFight(spawner);
    } else if (s == n + 3) {
        if (h.finalStage) runEndingFade(spawner);
        else runPostBossTalk(spawner, h);
    } else if (s == n + 4) {
        if (h.finalStage) runEnding();
        else runNextStage(spawner, h);
    } else {
        // Any other STATE is left to the script's own timed code.
        return false;
    }
    return true;
}

EntityHandle createStageBoss(const Entity* spawner, const StageBossBody& body) {
    Entity* boss = createEnemy();
    // The boss is live but guarded, and has movementKey 0, so it doesn't move until startStageBoss
    // gives it its first phase.
    boss->flags = kBossCreationFlags;
    boss->x = kBossColumn;
    boss->y = body.row;
    boss->prevX = kBossEntryColumn;
    boss->prevY = body.row;
    boss->hp = boss->maxHp = kBossCreationHp;
    boss->attackLevel = boss->defence = 0;
    boss->kind = body.kind;
    boss->movementKey = 0;
    boss->animationKey = body.animationKey;
    boss->phaseCount = body.phaseCount;
    boss->difficulty = spawner->difficulty;
    return boss->handle;
}

void startStageBoss(EntityHandle handle, StringCode bgm, StringCode firstPhaseKey) {
    Entity* boss = getEnemyPtr(handle);
    if (boss == nullptr) return;
    // Requests a section with the boss's song and no turn limit; every other argument is passed as
    // 0.
    GameControl::GetInstance().requestSectionStart(0, 0, bgm, 1, kNoTurnLimit, 0, 0, 0, 0, 0, 0, 0);
    boss->flags &= ~static_cast<uint64_t>(kEntityGuarded);
    boss->movementKey = firstPhaseKey;
}

StringCode stageBossKind(int scenario, int stage, int member) {
    for (const BossSection& row : getBossSectionTable()) {
        // Uses the first row matching the scenario, the stage and the whole-fight section.
        if (row.scenario == scenario && row.stage == stage && row.section == kWholeFightSection) {
            return row.members[member].kind;
        }
    }
    return 0;
}

void runStageFrame(Entity* spawner, DrawField* field, const StageStateLengths& table, int firstHandOverState) {
    // The order matters: next is applied before previous, so if both keys fire in one frame the
    // song seeks twice and STATE ends where it started.
    drawNowPlayingBanner(spawner, field, 0.0);
    if (stageDebugKeyFires(kStageDebugNextKey)) moveStageToState(spawner, state(spawner) + 1, table);
    if (stageDebugKeyFires(kStageDebugPrevKey)) moveStageToState(spawner, state(spawner) - 1, table);
    if (CheatMenu::IsActive(kJumpToBossCommand)) moveStageToState(spawner, firstHandOverState, table);
}

// A held key waits this many frames, then repeats every this many frames.
namespace {
constexpr int kDebugRepeatStart = 20;
constexpr int kDebugRepeatEvery = 3;
}  // namespace

bool stageDebugKeyFires(StringCode key) {
    const int32_t frames = InputControl::GetInstance().GetDownFrames(key);
    // For a held key, fires on frame 1, then on 21, 24, 27 and so on (20 % 3 isn't 0, so frame 20
    // itself is skipped).
    return frames == 1 || (frames >= kDebugRepeatStart && frames % kDebugRepeatEvery == 0);
}
