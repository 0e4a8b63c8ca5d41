#pragma once
// The program's shell: start-up in a fixed order, one loop iteration per
// displayed frame (frame begin, input, sound, one scene, the screens
// presented, frame end with pacing) until the main menu quits, the window
// closes or a scene fails, then shutdown with both save files written.
//
// The engine never calls game code by name: the loop reaches the scenes and
// the game's steps through the SceneEntries interface, which the game
// implements (GameSceneEntries in game/assembly/scene_entry_table.h) and
// hands over before WinMain runs. The caller builds the engine's owner
// (Engine) first. Tests put a double in its place to script results and
// record calls.
#include <cstdint>

#include "engine/base/string_code.h"
#include "engine/shell/scene_transition.h"

class DrawField;
class FileHandler;
class GraphControl;

// The game as the main loop sees it, grouped by what the loop asks. The game
// implements it (GameSceneEntries in game/assembly/scene_entry_table.h) and
// hands it over with SetSceneEntries before WinMain runs; until then a
// stand-in answers every call with nothing (a scene stays, a value is zero).
class SceneEntries {
public:
    virtual ~SceneEntries() = default;

    // The scenes, one frame each: the main menu (StartRun, StartRunAtSetStage,
    // StartTrainingRun, Quit), the game (BackToTitle, PlayRunEnding) and the
    // ending (StartStaffRoll once it is over); any of them Stay or Fatal.
    virtual SceneTransition main_menu(DrawField* field) = 0;
    virtual SceneTransition game(DrawField* field) = 0;
    // A non-zero id (re)starts that ending and stays; 0 runs one frame.
    virtual SceneTransition playEndingScene(DrawField* field, StringCode endingId) = 0;

    // The game's steps that start-up and the transitions call for.
    virtual void registerAllPatterns() = 0;
    virtual void gameinit_game() = 0;
    virtual void gameinit_player(bool keep) = 0;
    virtual void gameinit_finalize_and_start() = 0;
    virtual void clearWorlds() = 0;
    virtual void startStage(int scenario, int stage, int atBoss) = 0;
    // The training run's set-up on the game object (StartTrainingRun).
    virtual void startTrainingRun() = 0;
    // The staff roll's screen-transition tween, unless simulating.
    virtual void startStaffRollTransition() = 0;

    // The finished run, as the ending choice reads it.
    virtual int runScenario() = 0;
    virtual int runCharacterType() = 0;
    // The ending of a run that reached its end: 0 when none fits the run.
    virtual StringCode endingForRun(int scenario, int characterType) = 0;

    // The game object's hit-stop time (ms; null for none) and whether it is
    // simulating, read once a frame.
    virtual int32_t* hitStopMs() = 0;
    virtual bool isSimulating() = 0;

    // The scene-script bundles loaded behind the loading screen (null: none).
    virtual FileHandler* cutsceneBundle() = 0;
    virtual FileHandler* openingSceneBundle() = 0;
    virtual FileHandler* endingSceneBundle() = 0;
};

// The scenes the loop calls: the ones handed over last, else the stand-in.
SceneEntries& GetSceneEntries();
// Hands the game's scenes to the current engine owner (null: the stand-in
// again); they must live as long as the owner uses them.
void SetSceneEntries(SceneEntries* entries);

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
