/*
 * Runs the tutorial spawner's scripted talks by keeping their state in the spawner's movement
 * words. STATE and TURN-COUNT move together, the current talk spawner's handle is stored in its
 * own word, and that talk's finished flag and signal counter are polled every turn. A run goes
 * from runTutorialOpening, which calls startTutorialTalk, to runTutorialCompanionEntry or
 * waitTutorialTalk until the talk ends, and finally to runTutorialFadeOut. While a talk plays,
 * GameControl takes the talk section state and a turn limit; outside the graze simulation it is
 * given back the play values when the talk ends.
 */
#include "game/training/tutorial_talk.h"

#include "game/hud/hud_state.h"
#include "game/scenes/talk_player.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/entities/game_control.h"

namespace {

constexpr StringCode kTutorialTalkMovement = StrCode("mp_talk_spawner");
constexpr StringCode kTutorialTalkAnimation = StrCode("ap_talk_spawner");
// The opening talk starts on this turn of STATE 0 (once the display runs).
constexpr int kTutorialOpeningTalkTurn = 4;
// runTutorialCompanionEntry writes this STATE directly instead of going through
// advanceTutorialState.
constexpr int kTutorialFirstExerciseState = 2;
constexpr int kTutorialFadeFrames = 45;

// The companion: where it stands and where it enters from.
constexpr int kTutorialCompanionX = 11;
// The companion's x is the stand column and its prevX is this entry column, so it starts out at
// column 16.
constexpr int kTutorialCompanionEntryX = 16;
constexpr int32_t kTutorialCompanionHp = 99999999;
constexpr int32_t kTutorialCompanionPhases = 2;
constexpr uint64_t kTutorialCompanionFlags = kEntityLive | kEntityGuarded;

}  // namespace

// Resolves the handle stored in the talk word through getSpawnerPtr. Every caller treats a null
// result as the talk having gone and acts as if it had finished.
Entity* tutorialTalkSpawner(const Entity* spawner) {
    return getSpawnerPtr(static_cast<EntityHandle>(spawner->moveWork[kTutorialWordTalk]));
}

// Copies the spawner's difficulty and sets attack and defence to 0. The returned handle is what
// runTutorialCompanionEntry stores in the companion word.
EntityHandle createTutorialCompanionWith(const Entity* spawner, const TutorialCompanionLooks& looks) {
    Entity* c = createEnemy();
    c->flags = kTutorialCompanionFlags;
    c->x = kTutorialCompanionX;
    c->y = 0;
    c->prevX = kTutorialCompanionEntryX;
    c->prevY = 0;
    c->difficulty = spawner->difficulty;
    c->hp = c->prevHp = c->maxHp = kTutorialCompanionHp;
    c->attackLevel = 0;
    c->defence = 0;
    c->kind = looks.kind;
    c->movementKey = looks.movementKey;
    c->animationKey = looks.animationKey;
    c->phaseCount = kTutorialCompanionPhases;
    return c->handle;
}

// TURN-COUNT goes back to 0 so that each new STATE counts its turns from zero.
void advanceTutorialState(Entity* spawner) {
    ++spawner->moveWork[kTutorialWordState];
    spawner->moveWork[kTutorialWordTurnCount] = 0;
}

// The talk handle and the STATE advance are written even while simulating. Only the GameControl
// update is skipped; there the turn limit is pinned to the current turn.
void startTutorialTalk(Entity* spawner, StringCode cutsceneId) {
    Entity* talk = createSpawner(kTutorialTalkMovement, kTutorialTalkAnimation);
    talk->spriteId = cutsceneId;
    spawner->moveWork[kTutorialWordTalk] = static_cast<int32_t>(talk->handle);
    advanceTutorialState(spawner);
    GameControl& g = GameControl::GetInstance();
    if (g.simulating) return;
    g.sectionState = kTutorialTalkSectionState;
    g.turnLimit = g.currentTurn;
}

// The talk word keeps its old handle after freeing. Later reads depend on getSpawnerPtr no longer
// resolving it.
void freeTutorialTalk(Entity* spawner) {
    if (Entity* talk = tutorialTalkSpawner(spawner)) TalkPlayer::removeTalkSpawner(talk);
}

void endTutorialTalkSection() {
    GameControl& g = GameControl::GetInstance();
    if (g.simulating) return;
    g.sectionState = kTutorialPlaySectionState;
    g.turnLimit = kTutorialNoTurnLimit;
}

// Returns every turn until the talk is finished. While the signal count is exactly 1, each turn
// clears the exercise number and moves the player back to (0, 0). A missing talk counts as
// finished, so the steps that follow run at once.
void waitTutorialTalk(Entity* spawner) {
    Entity* talk = tutorialTalkSpawner(spawner);
    if (talk != nullptr && talk->moveWork[kTutorialTalkFinished] != 1) {
        if (talk->moveWork[kTutorialTalkSignals] == 1) {
            spawner->moveWork[kTutorialWordExerciseNumber] = 0;
            Entity& player = GameControl::GetInstance().activeWorld().player;
            player.x = 0;
            player.y = 0;
        }
        return;
    }
    advanceTutorialState(spawner);
    freeTutorialTalk(spawner);
    endTutorialTalkSection();
    spawner->moveWork[kTutorialWordCounter] = 0;
    spawner->moveWork[kTutorialWordFirstExercise] = 0;
}

// The section state is written on every call, not just once. TURN-COUNT is forced to 0 on each
// turn until the display flag is set. Because startTutorialTalk advances STATE, the talk starts
// only once, on the turn when the count equals 4.
void runTutorialOpening(Entity* spawner, StringCode scene) {
    GameControl& g = GameControl::GetInstance();
    if (!g.simulating) {
        g.sectionState = kTutorialTalkSectionState;
        g.turnLimit = g.currentTurn;
    }
    int32_t& turnCount = spawner->moveWork[kTutorialWordTurnCount];
    if (spawner->animWork[kTutorialAnimDisplayStarted] == 0) {
        turnCount = 0;
        return;
    }
    if (turnCount == kTutorialOpeningTalkTurn) startTutorialTalk(spawner, scene);
}

// The companion is created on the first turn the talk is cued or finished. A stored handle that
// still resolves through getEnemyPtr stops a second one from being made. If the talk is already
// gone, both the creation and the move to STATE 2 happen in the same call.
void runTutorialCompanionEntry(Entity* spawner, EntityHandle (*createCompanion)(const Entity* spawner)) {
    Entity* talk = tutorialTalkSpawner(spawner);
    const bool finished = talk == nullptr || talk->moveWork[kTutorialTalkFinished] == 1;
    const bool cued = talk != nullptr && talk->moveWork[kTutorialTalkSignals] == 1;
    int32_t& companion = spawner->moveWork[kTutorialWordCompanion];
    if ((cued || finished) && getEnemyPtr(static_cast<EntityHandle>(companion)) == nullptr) {
        companion = static_cast<int32_t>(createCompanion(spawner));
    }
    if (!finished) return;
    spawner->moveWork[kTutorialWordState] = kTutorialFirstExerciseState;
    spawner->moveWork[kTutorialWordTurnCount] = 0;
    freeTutorialTalk(spawner);
}

// On TURN-COUNT 1 the fade starts. On every other turn the code only checks whether the HUD's
// display-level frame has reached its end, and then sets backToTitle.
void runTutorialFadeOut(Entity* spawner) {
    HudState& hud = hudState();
    GameControl& g = GameControl::GetInstance();
    if (g.simulating) return;
    if (spawner->moveWork[kTutorialWordTurnCount] == 1) {
        hud.setDisplayLevels(0.0, 0.0, 1.0, 1.0, kTutorialFadeFrames);
        return;
    }
    if (hud.displayLevelFrame >= hud.displayLevelFrames) g.backToTitle = 1;
}
