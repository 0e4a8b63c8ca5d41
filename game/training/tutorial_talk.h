#pragma once
// What both tutorials share: the tutorial spawner's words (init flag,
// TURN-COUNT and STATE as every stage script keeps them, then the talk and
// companion handles, the exercise words, the exercise number and its
// counter) and the two talk steps that open an exercise: start a talk scene,
// then wait for it to finish.
#include <cstdint>

#include "engine/base/string_code.h"
#include "game/world/entities/entity.h"

// Movement words of a tutorial spawner.
enum TutorialWord : int {
    kTutorialWordInitialised = 0,
    kTutorialWordTurnCount = 1,
    kTutorialWordState = 2,
    kTutorialWordTalk = 3,             // handle of the current talk spawner
    kTutorialWordCompanion = 4,        // companionHandle
    kTutorialWordFirstExercise = 5,    // exercise words 5..9
    kTutorialWordExerciseNumber = 10,  // exerciseNumber: the hint shown, 0 = none
    kTutorialWordCounter = 11,         // exerciseCounter: raised by the targets
};

// Animation words of a tutorial spawner that its script writes.
enum TutorialAnimWord : int {
    kTutorialAnimDisplayStarted = 10,  // 1 once the display has drawn its first frame
    kTutorialAnimPowerHint = 11,       // the counter shows the player's [P]
    kTutorialAnimItemHint = 12,        // the counter shows whether an item is held
    kTutorialAnimItemUsedHint = 13,    // the counter shows whether the item was used
};

// The talk spawner's words the tutorials read: its finished flag and its
// signal counter (the scene's `signal` events so far).
inline constexpr int kTutorialTalkFinished = 1;
inline constexpr int kTutorialTalkSignals = 2;

// The section state and turn limit of a scripted scene, and of play.
inline constexpr int32_t kTutorialTalkSectionState = 99;
inline constexpr int32_t kTutorialPlaySectionState = 0;
inline constexpr int32_t kTutorialNoTurnLimit = 2147483647;

// The live talk spawner of the script; null when it has gone.
Entity* tutorialTalkSpawner(const Entity* spawner);

// Creates a talk spawner playing `cutsceneId` and keeps its handle; STATE + 1
// and TURN-COUNT 0; outside the graze simulation the section state becomes
// 99 and the turn limit the current beat, so no beat penalty applies while
// the scene talks.
void startTutorialTalk(Entity* spawner, StringCode cutsceneId);

// Waits for the talk started by startTutorialTalk. While the scene runs,
// its first signal clears the exercise number and puts the player on (0, 0).
// Once it has finished (or its spawner has gone): STATE + 1, TURN-COUNT 0,
// the talk spawner freed, beat penalties on again (not while simulating),
// and the exercise counter and the first exercise word at 0.
void waitTutorialTalk(Entity* spawner);

// The talk spawner goes (its portraits with it).
void freeTutorialTalk(Entity* spawner);

// Beat penalties apply again: section state 0, no turn limit (nothing while
// simulating).
void endTutorialTalkSection();

// The next STATE, from TURN-COUNT 0.
void advanceTutorialState(Entity* spawner);

// STATE 0 of both tutorials: no beat penalties (outside the graze
// simulation); TURN-COUNT is held at 0 until the display has drawn its first
// frame; on TURN-COUNT 4 the opening talk `scene` starts.
void runTutorialOpening(Entity* spawner, StringCode scene);
// STATE 1 of both tutorials: the companion (made by `createCompanion`, its
// handle kept) enters on the opening talk's first signal or at its end; once
// the talk has finished (or gone), STATE 2 and the talk spawner freed.
void runTutorialCompanionEntry(Entity* spawner, EntityHandle (*createCompanion)(const Entity* spawner));
// The companion of both tutorials: a guarded enemy that walks in from
// column 16 to (11, 0) and cannot fall. Only its kind, its movement and its
// looks differ between the two.
struct TutorialCompanionLooks {
    StringCode kind;
    StringCode movementKey;
    StringCode animationKey;
};
EntityHandle createTutorialCompanionWith(const Entity* spawner, const TutorialCompanionLooks& looks);
// The last STATE of both tutorials: on its first turn the field fades over
// 45 frames to (0, 0, 1, 1); once the fade has run, back to the title.
// Nothing while simulating.
void runTutorialFadeOut(Entity* spawner);
