#pragma once
// The start seam for tests and automation: CM_START names a run that the
// title menu starts at once, bypassing its pages and every unlock. The value
// is "key=value" fields separated by commas:
//   scenario=1|2|101   stage=N (a stage the stage table holds)
//   character=0..2     difficulty=0..4
//   item=NAME          (none, bomb, meat, charm, flowerNormal, flowerNewbie,
//                       orsoline, thepact, sc1Reward, flowerCharge,
//                       flowerGraze, flowerWhite)
//   boss=0|1           (1: the stage starts at its boss)
//   training=N         (the practice section N of that stage; with stage=99
//                       the scenario's boss rush)
// Omitted fields take scenario 1 stage 1, character 0, NORMAL, no item. An
// unknown or repeated key, an empty or malformed value, or a value outside
// its range fails the whole seam with a message naming the field.
#include <optional>
#include <string>

#include "engine/base/string_code.h"
#include "engine/shell/scene_transition.h"

struct StartRequest {
    int scenario = 1;
    int stage = 1;
    int character = 0;
    int difficulty = 1;
    StringCode item = 0;
    bool atBoss = false;
    int trainingSection = -1;  // -1: a normal run
};

// The training stage of a scenario's boss rush.
inline constexpr int kStartSeamBossRushStage = 99;

// The stage table lives above the menus: the game hands in its question
// "does the scenario hold this stage" before the seam is read. Without it
// no stage is accepted.
using StageInTableQuery = bool (*)(int scenario, int stage);
void setStartSeamStageQuery(StageInTableQuery query);

// Parses a CM_START value; false with `error` naming the field.
bool ParseStartSeam(const std::string& text, StartRequest* out, std::string* error);

// What the seam keeps between start-up and the run it starts, held by the
// game's owner.
struct StartSeamState {
    std::optional<StartRequest> pending;  // until the title menu starts it
    bool atBoss = false;                  // until the run's first section start
};
// The current game owner's seam state.
StartSeamState& startSeamState();

// Reads CM_START once at start-up, before anything is saved or the owners
// are built. True when it is unset or valid (a valid request goes to
// `request`, for the title menu once the game's owner holds it); false with
// `error` set otherwise.
bool LoadStartSeamFromEnvironment(std::optional<StartRequest>* request, std::string* error);

// Exit code of a start stopped by a bad CM_START value.
inline constexpr int kBadStartSeamExitCode = 2;

// The title menu's step: when a request is waiting, writes it into the game
// object, asks for its asset groups and returns the menu's transition for it
// (StartRun, or StartTrainingRun for a practice run); Stay when none is
// waiting. A request is started once.
SceneTransition startRequestedRun();

// Whether the run now starting was asked to begin at its boss; read (and
// forgotten) by the run's first section start.
bool takeStartAtBoss();
