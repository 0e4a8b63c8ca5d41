/*
 * Drives the first tutorial as a state machine kept in the spawner's state word, run once a turn
 * by mp_spawner_TUTORIAL1. The states are an opening, the companion's entry, three states for each
 * of eleven exercises, a closing talk whose signals hand out gifts, and a fade. It also holds the
 * table of target kinds that createTutorialTarget and spawnTutorialTarget read to build each
 * target from its movement key. States pass progress through the spawner's moveWork words, and
 * tut1SetState restarts the turn count on each change.
 */
#include <algorithm>

#include "engine/media/achievement_registry.h"
#include "game/player/random_drops.h"
#include "game/stages/stage_machine.h"
#include "game/training/training_patterns.h"
#include "game/training/tutorial1.h"
#include "game/training/tutorial_talk.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/entities/game_control.h"

namespace {

// The STATEs around the eleven exercises.
constexpr int kTut1OpeningState = 0;
// States 2 to 34 are the exercises: eleven exercises of three states each fill them exactly, so
// the closing talk follows at 35.
constexpr int kTut1CompanionState = 1;
constexpr int kTut1FirstExerciseTalk = 2;
constexpr int kTut1ClosingTalkState = 35;
constexpr int kTut1ClosingState = 36;
constexpr int kTut1FadeState = 37;

// Every exercise takes three STATEs: its talk, the wait for the talk, and
// the exercise itself.
enum Tutorial1Step : int { kTut1StepTalk = 0, kTut1StepWait = 1, kTut1StepExercise = 2 };

// The talk scene of each exercise, by exercise number; the eleventh has the
// meat's own scene when the player holds the meat.
constexpr StringCode kTut1ExerciseTalks[] = {
    StrCode("tutorial1_s02"), StrCode("tutorial1_s05"), StrCode("tutorial1_s08"), StrCode("tutorial1_s11"),
    StrCode("tutorial1_s14"), StrCode("tutorial1_s17"), StrCode("tutorial1_s20"), StrCode("tutorial1_s23"),
    StrCode("tutorial1_s26"), StrCode("tutorial1_s29"), StrCode("tutorial1_s32"),
};
constexpr int kTut1Exercises = 11;


// Gifts of the closing talk, by its signal count.
enum Tutorial1ClosingCue : int {
    // The cues are thresholds on the talk's signal count, except the companion's leave, which
    // needs the count to be exactly 4.
    kTut1CueAchievement = 1,
    kTut1CueMagnet = 2,
    kTut1CueBeatAssist = 3,
    kTut1CueCompanionLeaves = 4,
};
// What the closing has given so far (word 5).
enum Tutorial1Gifts : int32_t { kTut1NoGift = 0, kTut1MagnetGiven = 1, kTut1BeatAssistGiven = 2 };

constexpr int kTut1PickupKind = 0;  // a held-item pickup of the plain kind

GameControl& tut1Game() {
    return GameControl::GetInstance();
}
bool tut1Simulating() {
    return tut1Game().simulating != 0;
}
Entity& tut1Player() {
    return tut1Game().activeWorld().player;
}
int32_t& tut1Word(Entity* s, int word) {
    return s->moveWork[word];
}

// Zeroing the turn count lets the new state's checks for turn 1 hold again on its first run.
void tut1SetState(Entity* s, int state) {
    s->moveWork[kTutorialWordState] = state;
    s->moveWork[kTutorialWordTurnCount] = 0;
}

StringCode tut1TalkOf(int exercise) {
    // Only exercise 11 can swap its scene, and only while the meat is held; exercise 3, for
    // example, plays kTut1ExerciseTalks[2].
    if (exercise == kTut1Exercises && tut1Player().heldItem.code == kTutorialMeat) return kTutorial1MeatTalk;
    return kTut1ExerciseTalks[exercise - 1];
}

// Rewards by the closing talk's signal count: the achievement, then the
// magnet, then the beat-assist charm (each once, the charm after the
// magnet), and the companion's leave.
void tut1ClosingGifts(Entity* s, int signals) {
    // Word 5 orders the two drops: the charm follows only the magnet, so if the count jumps from 1
    // to 3 in one turn both drop in this call, magnet first.
    int32_t& given = tut1Word(s, kTutorial1Word5);
    Entity& player = tut1Player();
    // The achievement has no gift word, so its unlock is requested on each turn from the first
    // signal on, outside simulation.
    if (signals >= kTut1CueAchievement && !tut1Simulating()) {
        AchievementRegistry::GetInstance().Unlock(kTutorialCompleteAchievement, 0);
    }
    if (signals >= kTut1CueMagnet && given == kTut1NoGift) {
        player.heldItem.clear();
        dropItem(&player, 0, kTutorialMagnet, kTut1PickupKind, player.x, player.y);
        given = kTut1MagnetGiven;
    }
    if (signals >= kTut1CueBeatAssist && given == kTut1MagnetGiven) {
        player.heldItem.clear();
        dropItem(&player, 0, kTutorialBeatAssistItem, kTut1PickupKind, player.x, player.y);
        given = kTut1BeatAssistGiven;
    }
    if (signals == kTut1CueCompanionLeaves) {
        if (Entity* companion = getEnemyPtr(static_cast<EntityHandle>(tut1Word(s, kTutorialWordCompanion)))) {
            companion->moveWork[kCompanionWordLeave] = 1;
        }
    }
}

void tut1Closing(Entity* s) {
    if (tut1Word(s, kTutorialWordTurnCount) == 1) {
        tut1Word(s, kTutorial1Word5) = kTut1NoGift;
        tut1Word(s, kTutorialWordExerciseNumber) = 0;
    }
    Entity* talk = tutorialTalkSpawner(s);
    if (talk != nullptr) tut1ClosingGifts(s, talk->moveWork[kTutorialTalkSignals]);
    // With no talk spawner the closing goes straight to the fade; with one, it waits for the
    // talk's finished flag and frees the talk first. Either way the counter restarts at 0.
    if (talk == nullptr) {
        tut1SetState(s, kTut1FadeState);
        tut1Word(s, kTutorialWordCounter) = 0;
    } else if (talk->moveWork[kTutorialTalkFinished] == 1) {
        tut1SetState(s, kTut1FadeState);
        freeTutorialTalk(s);
        endTutorialTalkSection();
        tut1Word(s, kTutorialWordCounter) = 0;
    }
}

void tut1ExerciseStates(Entity* s, int state) {
    // State 2 is exercise 1's talk, 3 its wait and 4 the exercise; state 34 gives (34-2)/3+1 = 11
    // with step 2, so exercise 11 itself runs.
    const int exercise = (state - kTut1FirstExerciseTalk) / 3 + 1;
    switch ((state - kTut1FirstExerciseTalk) % 3) {
        case kTut1StepTalk:
            startTutorialTalk(s, tut1TalkOf(exercise));
            break;
        case kTut1StepWait:
            waitTutorialTalk(s);
            break;
        default:
            runTutorial1Exercise(s, exercise);
            break;
    }
}

// The checks run in order, so "below 35" only catches states 2 to 34; the caller has already
// dropped negative states and those past kTutorial1LastState.
void tut1RunState(Entity* s) {
    const int state = tut1Word(s, kTutorialWordState);
    if (state == kTut1OpeningState) {
        runTutorialOpening(s, kTutorial1Opening);
    } else if (state == kTut1CompanionState) {
        runTutorialCompanionEntry(s, createTutorialCompanion);
    } else if (state < kTut1ClosingTalkState) {
        tut1ExerciseStates(s, state);
    } else if (state == kTut1ClosingTalkState) {
        startTutorialTalk(s, kTutorial1ClosingTalk);
    } else if (state == kTut1ClosingState) {
        tut1Closing(s);
    } else if (state == kTut1FadeState) {
        runTutorialFadeOut(s);
    }
}

}  // namespace

// Rows whose last field is true are built as particles and the rest as enemies; the graze fairy's
// guard of 2 is the value it is refilled to after four hits.
const TutorialTargetKind kTutorialTargetTable[kTutorialTargetKinds] = {
    {kTarget1Movement, kTouchTargetLook, 0, 999, 0, true},
    {kTarget2Diagonal, kTouchTargetLook, 0, 999, 0, true},
    {kTarget8Charge, kTouchTargetLook, 0, 999, 0, true},
    {kTarget3AttackMe, StrCode("ap_zakofairy"), 0x1576906c8dc181e8ULL, 8, 0, false},
    {kTarget4Combo, StrCode("ap_zakofairy"), 0x2f539c36dabfe12bULL, 10, 0, false},
    {kTarget5TakeMyPower, StrCode("ap_zakofairy"), 0x43abe2e462d1a16aULL, 8, 0, false},
    {kTarget6DodgeThis, StrCode("ap_zakofairy"), 0xaa24a540faa1a3adULL, 10, 0, false},
    {kTarget7Graze, StrCode("ap_zakofairy"), 0xbe7cebee82b363ecULL, 14, 2, false},
    {kTarget9Carrier, StrCode("ap_fairy_itemCarrier"), 0xf6130634aca0a26bULL, 32, 0, false},
    {kTutorialGhostMovement, kTutorialGhostLook, kTutorialGhostGroup, 40, 0, true},
    {kTutorialCompanionMovement, StrCode("ap_pelia"), kTutorialCompanionGroup, 99999999, 0, false},
};

// An unknown key falls back to the first row, so it is built as a plain movement ring carrying
// that row's movement key.
const TutorialTargetKind& tutorialTargetKind(StringCode movementKey) {
    for (const TutorialTargetKind& row : kTutorialTargetTable) {
        if (row.movementKey == movementKey) return row;
    }
    return kTutorialTargetTable[0];
}

// The previous cell is set to the start cell, so drawing slides the target in from there. For
// example, x 6, y -2, startX 16 and kTutorialOwnRow enter along row -2 from column 16.
EntityHandle spawnTutorialTarget(const Entity* spawner, Entity* e, StringCode movementKey, int x, int y,
                                 int startX, int startY) {
    const TutorialTargetKind& row = tutorialTargetKind(movementKey);
    e->x = x;
    e->y = y;
    e->flags = kEntityLive;
    e->difficulty = spawner->difficulty;
    e->prevX = startX;
    e->prevY = startY == kTutorialOwnRow ? y : startY;
    e->attackLevel = 0;
    e->defence = 0;
    // Setting prevHp equal to hp keeps the graze fairy's hit check from seeing a loss on its first
    // turn.
    e->hp = e->prevHp = e->maxHp = row.hp;
    e->guardTurns = e->prevGuardTurns = row.guardTurns;
    e->kind = row.spriteGroup;
    e->movementKey = row.movementKey;
    e->animationKey = row.animationKey;
    return e->handle;
}

EntityHandle createTutorialTarget(const Entity* spawner, StringCode movementKey, int x, int y, int startX,
                                  int startY) {
    const TutorialTargetKind& row = tutorialTargetKind(movementKey);
    Entity* e = row.touchTarget ? createParticle(row.animationKey) : createEnemy();
    return spawnTutorialTarget(spawner, e, movementKey, x, y, startX, startY);
}

EntityHandle createTutorialCompanion(const Entity* spawner) {
    return createTutorialCompanionWith(
        spawner, {kTutorialCompanionGroup, kTutorialCompanionMovement, kTutorialCompanionLook});
}

Entity* tutorial1Spawner() {
    return findSpawnerByMovement(StrCode("mp_spawner_TUTORIAL1"));
}

// Each turn opens and counts the stage turn before the state runs, and the chain is zeroed only
// outside simulation. A state outside 0..kTutorial1LastState does nothing.
int32_t mp_spawner_TUTORIAL1(Entity* spawner) {
    openStageTurn(spawner);
    countStageTurn(spawner);
    if (!tut1Simulating()) tut1Game().chain = 0;
    const int state = spawner->moveWork[kTutorialWordState];
    if (state < 0 || state > kTutorial1LastState) return 0;
    tut1RunState(spawner);
    return 0;
}
