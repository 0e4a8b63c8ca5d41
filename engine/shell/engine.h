#pragma once
// The one owner of the engine's subsystems. Every `GetInstance()` in the
// engine hands out the current owner's instance, so the subsystems live as
// long as the owner: built in one written order (the member list below, top
// to bottom) and destroyed in reverse. The process entry builds one before
// start-up; a test builds a fresh one for every test, so no state leaks from
// one test into the next.
//
// Owners nest: building one makes it current, dropping it brings back the one
// that was current before. A program that builds none (a benchmark, a fuzz
// entry) gets one default owner on first use, kept until the process ends.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/base/app_info.h"
#include "engine/base/base_parts.h"
#include "engine/base/log.h"
#include "engine/base/profiler.h"
#include "engine/base/random_generators.h"
#include "engine/base/save_access_animator.h"
#include "engine/base/save_file_handler.h"
#include "engine/base/time_keeper.h"
#include "engine/media/achievement_announcer.h"
#include "engine/media/achievement_registry.h"
#include "engine/media/app_class.h"
#include "engine/media/button_prompt.h"
#include "engine/media/draw_job_execution.h"
#include "engine/media/font_control.h"
#include "engine/media/graph_control.h"
#include "engine/media/input_control.h"
#include "engine/media/media_parts.h"
#include "engine/media/on_screen_dbg.h"
#include "engine/media/primitive.h"
#include "engine/media/sound_control.h"
#include "engine/media/steamworks_handler.h"
#include "engine/media/text_bundle.h"
#include "engine/shell/cheat_commands.h"
#include "engine/shell/cheat_menu.h"
#include "engine/shell/config/display_configurator.h"
#include "engine/shell/config/input_configurator.h"
#include "engine/shell/load_animator.h"
#include "engine/shell/main_loop.h"
#include "engine/shell/process_manager.h"
#include "engine/shell/settings.h"

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The owner built last and not yet dropped (the default one if none).
    static Engine& Current();

private:
    // What the floors below see of this owner: pointers to the members below,
    // taken before any of them is built.
    BaseParts baseParts_;
    MediaParts mediaParts_;
    // Makes its owner current for the owner's whole life, on every floor: it
    // is built before and dropped after every subsystem, which may reach
    // their siblings through GetInstance() while they are built and
    // destroyed.
    class Currency {
    public:
        explicit Currency(Engine* owner);
        ~Currency();

    private:
        Engine* previous_;
        BaseParts* previousBase_;
        MediaParts* previousMedia_;
    };
    Currency currency_;

public:
    // The serial number of the compiled text made last; serials key the
    // fonts' cache of compiled rows. A plain number, ready before any member.
    uint64_t lastTextSerial = 0;
    // The log first: every other subsystem may log while built or dropped.
    Log log;
    AppInfo appInfo;
    TimeKeeper timeKeeper;
    RNG_dxlib rng;
    SteamworksHandler steamworks;
    SaveFileHandler settingsStore;
    SaveFileHandler gameStore;
    // The animator every loader starts with (it draws nothing); built before
    // the loaders that point at it.
    coreLib_DummyLoadAnimator dummyLoadAnimator;
    AppClass app;
    ProcessManager processes;
    SystemTextHolder systemTexts;
    GraphControl graph;
    Primitive primitive;
    FontControl fonts;
    SoundControl sound;
    InputControl input;
    ButtonPromptList buttonPrompts;
    AchievementDummyAnnouncer dummyAnnouncer;
    GameAchievementAnnouncer gameAnnouncer;
    AchievementRegistry achievements;
    OnScreenDbg onScreenDbg;
    Profiler profiler;
    CheatMenu cheatMenu;
    LoadAnimator_Init initAnimator;
    LoadAnimator_Ingame ingameAnimator;
    TestSaveAccessAnimator saveAnimator;
    DisplayConfigurator displayConfigurator;
    InputConfigurator inputConfigurator;

    // The game's scenes (null until the game hands them over: the loop's
    // stand-in) and the table of its cheat hooks, both set before start-up.
    SceneEntries* sceneEntries = nullptr;
    CheatCommandHooks cheatHooks;
    // The loaders whose pending loads run at the end of every frame.
    std::array<FileHandler*, 2> frameEndLoaders = {&graph, &sound};
    // The values ApplySettings took from the settings store.
    AppliedSettings appliedSettings;
    // The draw executors' record of the jobs they ran, while recordDraws is on.
    std::vector<ExecutedDraw> recordedDraws;
    bool recordDraws = false;
    // Drawing as if the kit lacked hardware drawing (the inverted colour
    // fallback of blend modes 291 and 307).
    bool drawAsIfWithoutHardware = false;
    // The wall times of the start-up and shut-down steps run so far, and how
    // many of them the log has had.
    std::vector<StepTime> stepTimes;
    size_t stepTimesLogged = 0;

private:
    static Engine* current_;
};
