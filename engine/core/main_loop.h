#pragma once
// The program's shell: start-up in a fixed order, one loop iteration per
// displayed frame (frame begin, input, sound, one scene, the screens
// presented, frame end with pacing) until the main menu quits, the window
// closes or a scene fails, then shutdown with both save files written.
//
// The engine never calls game code by name: the loop reaches the scenes and
// the game's steps through the SceneEntries table, which the game fills
// (FillSceneEntries in game/assembly/scene_entry_table.h) before WinMain runs.
// The caller builds the engine's owner (Engine) first.
// Tests replace single entries to script results and record calls.
#include <cstdint>

#include "engine/core/scene_transition.h"
#include "engine/core/string_code.h"

class DrawField;
class FileHandler;
class GraphControl;

struct SceneEntries {
    // The scenes, one frame each: the main menu (StartRun, StartRunAtSetStage,
    // StartTrainingRun, Quit), the game (BackToTitle, PlayRunEnding) and the
    // ending (StartStaffRoll once it is over); any of them Stay or Fatal.
    SceneTransition (*main_menu)(DrawField* field) = nullptr;
    SceneTransition (*game)(DrawField* field) = nullptr;
    // A non-zero id (re)starts that ending and stays; 0 runs one frame.
    SceneTransition (*playEndingScene)(DrawField* field, StringCode endingId) = nullptr;

    void (*registerAllPatterns)() = nullptr;
    void (*gameinit_game)() = nullptr;
    void (*gameinit_player)(bool keep) = nullptr;
    void (*gameinit_finalize_and_start)() = nullptr;
    void (*clearWorlds)() = nullptr;
    void (*startStage)(int scenario, int stage, int atBoss) = nullptr;
    // The training run's set-up on the game object (StartTrainingRun).
    void (*startTrainingRun)() = nullptr;
    // The staff roll's screen-transition tween, unless simulating.
    void (*startStaffRollTransition)() = nullptr;

    // The finished run, as the ending choice reads it.
    int (*runScenario)() = nullptr;
    int (*runCharacterType)() = nullptr;
    // The ending of a run that reached its end: 0 when none fits the run.
    StringCode (*endingForRun)(int scenario, int characterType) = nullptr;
    // The game object's hit-stop time (ms) and whether it is simulating.
    int32_t* (*hitStopMs)() = nullptr;
    bool (*isSimulating)() = nullptr;

    // The scene-script bundles loaded behind the loading screen.
    FileHandler* (*cutsceneBundle)() = nullptr;
    FileHandler* (*openingSceneBundle)() = nullptr;
    FileHandler* (*endingSceneBundle)() = nullptr;
};

// The table the loop calls through; an entry left null does nothing (and a
// scene left null stays).
SceneEntries& GetSceneEntries();

inline constexpr const char* kGameTitle = "Cobalt Marchers";
inline constexpr const char* kVersionText = "1.0.0 (linux)";
// The store's application id handed to Steam.
inline constexpr uint32_t kSteamAppId = 3170230;
inline constexpr const char* kArchiveKey = "lanternpebble";
inline constexpr int kWindowIconId = 52149;

// Start-up step: the audio output mode of the settings store ("audio-mode")
// handed to the kit. Only modes 1 to 4 are given; 0 leaves the kit's choice;
// any other value is stored back as 0. An absent key is left absent.
void ApplyAudioOutputMode();

// Start-up steps: the named screens the shell shoots and presents
// ("main-screen", "overlay-screen", "background-layer"; before the load
// sequence), and the work screens the scenes draw into ("tempscreen-1" to
// "tempscreen-3", where the stage backgrounds compose their finishing pass,
// and the circular-sprite cache; after it). Each screen's graph is made when
// it is first selected. Code that runs a scene without the shell (the
// benchmarks) creates the same screens through these, so a scene never finds
// one missing: a sprite job naming a missing screen draws the current target,
// which the kit refuses to draw onto itself.
void CreateMainScreens(GraphControl& graph);
void CreateWorkScreens(GraphControl& graph);

// The wall time of one start-up or shut-down step.
struct StepTime {
    const char* name;
    double ms;
};
// Keeps a step's time with the engine (Engine::stepTimes) and, once the log
// is on, writes its line at Info: `step "NAME": N.NNN ms`. Lines of steps that
// ran before the log opened follow as soon as it is open.
void RecordStepTime(const StepTime& step);

// The entry function: runs the start-up steps as one list, then the frames,
// then the shut-down steps. 0 after a normal end, -1 after a failed Steam
// start, kit start, load sequence or a fatal scene transition.
int WinMain(const char* commandLine);
