/*
 * Runs the program shell. WinMain starts Steam, the settings, the kit, the archives, the screens,
 * the load sequence and the game in a fixed order. It then loops once per presented frame until
 * the main menu asks to quit, the message pump returns -1 or a scene returns -1. Each frame runs
 * the begin step, the cheats and the debug switches, then input and sound, clears the screens, and
 * runs the current scene through the SceneEntries table. It then shoots the main draw field into
 * the background and main screens, presents, flips, waits out any slow-down and hit-stop, and runs
 * the end step. Scene results drive a three-state machine (menu, game, ending), and every table
 * entry goes through Call, so an empty entry yields a zero result.
 */
#include "engine/core/main_loop.h"

#include "engine/core/engine.h"

#include <cstdio>

#include "engine/core/app_class.h"
#include "engine/core/app_info.h"
#include "engine/core/cheat_commands.h"
#include "engine/core/cheat_menu.h"
#include "engine/core/cheat_table.h"
#include "engine/core/font_control.h"
#include "engine/core/frame_steps.h"
#include "engine/core/load_sequence.h"
#include "engine/core/log.h"
#include "engine/core/on_screen_dbg.h"
#include "engine/core/profiler.h"
#include "engine/core/save_access_animator.h"
#include "engine/core/save_file_handler.h"
#include "engine/core/settings.h"
#include "engine/core/time_keeper.h"
#include "engine/media/achievement_registry.h"
#include "engine/media/button_prompt.h"
#include "engine/media/draw_field.h"
#include "engine/media/graph_control.h"
#include "engine/media/input_control.h"
#include "engine/media/primitive.h"
#include "engine/media/sound_control.h"
#include "engine/media/steamworks_handler.h"
#include "kit/files.h"
#include "kit/graphics.h"
#include "kit/sound.h"
#include "kit/time.h"
#include "kit/window.h"

// The table lives in the current Engine, so whatever fills it and the loop in WinMain share the
// same entries.
SceneEntries& GetSceneEntries() { return Engine::Current().sceneEntries; }

// Only the three listed scenario and character pairs have an ending; every other pair gives 0. For
// scenario 2 with character type 1, the stored flag must be exactly 1 to pick the alternative
// ending, and any other stored value picks the regular one.
StringCode EndingIdForRun(int scenario, int characterType) {
    if (scenario == 1 && characterType == 0) return kEndingScenario1;
    if (scenario == 2 && characterType == 1) {
        const bool alternative = GameStore().GetInt(kAlternativeEndingCategory, kAlternativeEndingKey) == 1;
        return alternative ? kEndingScenario2Alternative : kEndingScenario2;
    }
    if (scenario == 101 && characterType == 2) return kEndingScenario101;
    return 0;
}

void ApplyAudioOutputMode() {
    SaveFileHandler& settings = SettingsStore();
    // The presence check comes first, so an absent key is never read through GetInt.
    if (!settings.HasInt(StrCode("audio-mode"), 0)) return;
    // GetInt returns a reference into the store, so the reset below changes the stored value. For
    // example, a stored 7 is not passed to the kit and becomes 0, while a stored 0 is kept and
    // leaves the kit's own mode in place.
    int32_t& mode = settings.GetInt(StrCode("audio-mode"), 0);
    if (mode >= 1 && mode <= 4) {
        kit::SetAudioOutputMode(mode);
    } else if (mode != 0) {
        mode = 0;
    }
}

namespace {

constexpr int kSceneMainMenu = 0;
constexpr int kSceneGame = 1;
constexpr int kSceneEnding = 3;
// Main-menu results above this end the loop: 9001 quits, while 3 starts a training run.
constexpr int kQuitThreshold = 9000;
// The stage number handed to startStage when the staff roll follows an ending.
constexpr int kStaffRollStage = 999;
constexpr double kFrameStep = 1.0;
// Draw-field priorities 0 to 9 are shot into the background layer; 10 up to 32 are shot into the
// main screen.
constexpr int kBackgroundTopPriority = 9;
constexpr int kPromptPriority = 31;
// Equals kBackgroundTopPriority + 1, so queued primitive shapes fall inside the main screen's
// shoot range.
constexpr int kPrimitiveBasePriority = 10;
// The glyph font of the debug counters.
constexpr uint64_t kCounterGlyphs = 0xba81375a6ac99798ull;

// Calls an entry of the table; a missing entry does nothing and gives 0.
template <typename Fn, typename... Args>
auto Call(Fn fn, Args... args) -> decltype(fn(args...)) {
    // A null entry returns a value-initialised result: 0 for ints, nullptr for pointers, false for
    // bools and a zero SceneTransition, which the scene switch treats as staying. With a void
    // result this is a plain return.
    if (fn == nullptr) return decltype(fn(args...))();
    return fn(args...);
}

const char* SceneSectionName(int scene) {
    switch (scene) {
    case kSceneMainMenu: return "Main Menu";
    case kSceneGame: return "GameControl";
    // Any scene value other than the menu and the game is labelled as the ending.
    default: return "Ending Sequence";
    }
}

void InitializeGame(const SceneEntries& entries) {
    Call(entries.gameinit_game);
    // The three init entries always run in this order; the player step is passed false.
    Call(entries.gameinit_player, false);
    Call(entries.gameinit_finalize_and_start);
}

// The kit's window settings before it starts: window mode, icon, and the
// screen mode of the applied display settings.
void GiveKitWindowSettings(AppClass& app) {
    // Windowed mode is set first, so only the legacy full-screen branch turns it off and sets the
    // monitor and exact mode. Every other display mode keeps a window sized by UpdateWindowSizes.
    kit::SetWindowMode(true);
    kit::SetWindowIconId(kWindowIconId);
    const DisplaySettings applied = app.GetAppliedDisplaySettings();
    if (applied.displayMode == display_mode::LegacyFullScreen) {
        kit::SetWindowMode(false);
        kit::SetDisplayIndex(applied.displayID);
        kit::SetGraphMode(applied.legacyFullWidth, applied.legacyFullHeight, applied.legacyFullBit,
                          applied.legacyFullRefreshRate);
    } else {
        app.UpdateWindowSizes();
    }
}

void ShutDownKit() {
    kit::ShutdownSound();
    kit::End();
}

void ClearScreens() {
    kit::SetDrawScreen(kit::kBackBuffer);
    kit::ClearDrawScreen();
    static constexpr StringCode kCleared[] = {
        StrCode("background-layer"), StrCode("main-screen"),  StrCode("overlay-screen"),
        StrCode("tempscreen-1"),     StrCode("tempscreen-2"), StrCode("tempscreen-3"),
    };
    // The back buffer has already been cleared; each named screen is cleared only if SelectScreen
    // finds it (a non-negative result), so screens not yet created are skipped.
    for (StringCode code : kCleared) {
        if (GraphControl::GetInstance().SelectScreen(code) < 0) continue;
        kit::ClearDrawScreen();
    }
    // Restores the back buffer as the target, so later drawing does not go into the last screen
    // cleared.
    kit::SetDrawScreen(kit::kBackBuffer);
}

// The hit-stop the game asked for: the pacing schedule moves by it so that
// the pause is not counted as lateness, and it is spent unless simulating.
void RunHitStop(const SceneEntries& entries) {
    int32_t* hitStop = Call(entries.hitStopMs);
    // A null pointer or a non-positive value means there is no hit-stop this frame.
    if (hitStop == nullptr || *hitStop <= 0) return;
    const int ms = *hitStop;
    // The pacing base is shifted by the same milliseconds before waiting, so the frame pacing does
    // not count the pause as lateness.
    TimeKeeper::GetInstance().ShiftBase(ms);
    kit::WaitMs(ms);
    // While simulating, the value is left in place and the same stop repeats on the next frame;
    // otherwise it is used up here.
    if (!Call(entries.isSimulating)) *hitStop = 0;
}

// The held-frame count of a debug input; 0 unless a game input of that name
// is registered, which the default input set never does.
int DebugHeld(const char* name) {
    InputControl& input = InputControl::GetInstance();
    // The registration check comes first, so an unregistered name reads as 0 held frames without
    // calling GetDownFrames.
    if (input.FindGameInput(StrCode(name)) == nullptr) return 0;
    return input.GetDownFrames(StrCode(name));
}

// True only on the first frame of a press, when the held count is exactly 1.
bool DebugPressed(const char* name) { return DebugHeld(name) == 1; }

// The held count at the release, on the frame of the release only.
int DebugReleased(const char* name) {
    const GameInput* input = InputControl::GetInstance().FindGameInput(StrCode(name));
    // An unregistered input, or one still held, gives 0; otherwise the result is the held count
    // recorded at its last release.
    if (input == nullptr || input->isDown) return 0;
    return input->lastDownFrames;
}

void LogDebugKey(int line, const char* name, int held) {
    Log::Info("WinMain", "Log_DebugKey @ L%d / keydown [`%s`]: %d.", line, name, held);
}

// The debug switches read at the top of a frame.
void RunDebugSwitches(int& onScreenMessages) {
    if (DebugPressed("debug-timekeeper-log")) TimeKeeper::GetInstance().ToggleVerbose();
    if (DebugPressed("debug-profiler-off")) Profiler::SetEnabled(false);
    if (DebugPressed("debug-profiler-on")) Profiler::SwitchOn();
    // The count is written through the reference, so the draw check later in the same frame
    // already sees the change.
    if (DebugPressed("debug-onscreen-off")) onScreenMessages = 0;
    if (DebugPressed("debug-onscreen-on")) onScreenMessages = 1;
}

// The debug slow-down after the flip: the wait is taken out of the pacing
// schedule like a hit-stop.
void RunDebugSlowDown() {
    const int slow = DebugHeld("debug-slow");
    const int superSlow = DebugHeld("debug-super-slow");
    if (slow > 0) LogDebugKey(__LINE__, "debug-slow", slow);
    if (superSlow > 0) LogDebugKey(__LINE__, "debug-super-slow", superSlow);
    int ms = 0;
    // Slow alone waits 60 ms, super-slow alone waits 200 ms, and both together wait 1000 ms. For
    // example, holding only debug-super-slow shifts the pacing base and waits 200 ms on every
    // frame it is held.
    if (slow > 0 && superSlow > 0) {
        ms = 1000;
    } else if (slow > 0) {
        ms = 60;
    } else if (superSlow > 0) {
        ms = 200;
    }
    if (ms == 0) return;
    TimeKeeper::GetInstance().ShiftBase(ms);
    kit::WaitMs(ms);
}

// Shapes and helpers of the frame queue on the main field from priority 10.
void BindPrimitive(DrawField* field) {
    Primitive& primitive = Primitive::GetInstance();
    // The primitive is re-bound every frame. The buffer index resets and slot 0 gets the first
    // main-screen priority, so shapes queued this frame are shot with the main screen. The scale
    // is re-read from the app.
    primitive.boundField = field;
    primitive.priorityIndex = 0;
    primitive.priorityBuffer[0] = kPrimitiveBasePriority;
    primitive.scale = AppClass::GetInstance().GetInternalScale();
}

// Everything drawn above the scene: the button prompts, the achievement
// pop-up and, when switched on, the draw-call and frame-rate counters.
void QueueForeground(DrawField* field, bool drawCallDisplay, int drawCalls) {
    // With the guide hidden the requests are still discarded every frame.
    if (SettingInt("button-guide-disabled") != 1) {
        // Prompts use priority 31, inside the main screen's range of 10 to 32.
        ButtonPrompt::DrawAll(field, kPromptPriority, 1280.0, 700.0);
    } else {
        ButtonPrompt::DrawAll(nullptr, 0, 0.0, 0.0);
    }
    // A null announcer is skipped; otherwise it gets the field every frame, including frames with
    // nothing queued.
    AchievementAnnouncerBase* announcer = AchievementRegistry::GetInstance().announcer;
    if (announcer != nullptr) announcer->Update(field);
    if (!drawCallDisplay) return;
    char text[64];
    // The 64-byte buffer truncates rather than overflows. The count comes from the top of the
    // iteration, before this frame draws anything.
    std::snprintf(text, sizeof text, "DRAWCALLS: %d", drawCalls);
    // The two counter lines sit at y 8 and y 24 with the prompt priority, so they are shot into
    // the main screen above the scene.
    field->queueString(kCounterGlyphs, -2, text, kPromptPriority, 0, 8.0, 8.0, 1.0, 1.0, 0.0, false, false, 0.0, 0.0,
                       17, 255, 0xffffff);
    std::snprintf(text, sizeof text, "FPS: %.2f", kit::GetFps());
    field->queueString(kCounterGlyphs, -2, text, kPromptPriority, 0, 8.0, 24.0, 1.0, 1.0, 0.0, false, false, 0.0, 0.0,
                       17, 255, 0xffffff);
}

}  // namespace

int WinMain(void*, void*, const char* commandLine, int) {
    SceneEntries& entries = GetSceneEntries();
    AppClass& app = AppClass::GetInstance();

    // 1-4: Steam's record, the internal screen, the settings, Steam itself.
    SteamworksHandler& steamHandler = SteamworksHandler::GetInstance();
    // Steam is enabled and given the app id before initialize_steamAPI runs; if that fails,
    // WinMain returns -1 before the kit is initialised.
    steamHandler.enabled = 1;
    steamHandler.appId = kSteamAppId;
    // The internal screen size is set before the settings load.
    app.SetScreenSize(1280, 720);
    LoadSettings(false);
    if (initialize_steamAPI() != 0) return -1;

    // 5-12: display settings, audio output, launch options, title and the
    // kit's window settings.
    app.RetrieveDisplaySettingsFromDataHolder();
    ApplyAudioOutputMode();
    app.SetupLaunchOptions(commandLine);
    app.LogOutLaunchOptions();
    app.SetTitle(kGameTitle);
    // The save-access indicator takes the internal scale now, but its images load only after
    // archive mode is set.
    TestSaveAccessAnimator& saveIndicator = TestSaveAccessAnimator::GetInstance();
    saveIndicator.scale = app.GetInternalScale();
    AppInfo::GetInstance().SetVersionText(kVersionText);
    // The window mode, icon and graph mode reach the kit before kit::Init.
    GiveKitWindowSettings(app);
    app.UpdateWindowTitle();
    kit::SetAlwaysRun(true);
    kit::SetBackgroundColor(0, 0, 0);

    // 13-19: the kit, window corrections, archives, the three main screens.
    if (kit::Init() == -1) return -1;
    // With the kit running, the corrected window sizes are finalised and the display settings are
    // written back to the settings store.
    app.InitializeWindowSizes_post();
    app.StoreDisplaySettingsToDataHolder(SettingsStore());
    InputControl::GetInstance().ReloadInputDevices();
    // Archive mode is set before any image is loaded, including the indicator's images.
    kit::SetArchiveMode(true, kArchiveKey);
    saveIndicator.LoadImages();
    GraphControl& graph = GraphControl::GetInstance();
    // These three presentation screens are created before the load sequence; the temp screens and
    // the circular cache come after it.
    graph.CreateScreen("main-screen", 1.0);
    graph.CreateScreen("overlay-screen", 1.0);
    graph.CreateScreen("background-layer", 1.0);

    // 20: everything behind the loading screen.
    if (LoadSequence() == -1) {
        Log::Fatal("WinMain", "LoadSequence() failed.");
        ShutDownKit();
        return -1;
    }

    // 21-28: the main draw field and the remaining screens, debug displays,
    // the patterns and the game, pacing, one message pump.
    DrawField* mainField = new DrawField(32);
    mainField->initialize(DrawFieldSettings{-1, 1000, 4000, "mainfield", 1280.0, 720.0});
    graph.CreateScreen("tempscreen-1", 1.0);
    graph.CreateScreen("tempscreen-2", 1.0);
    graph.CreateScreen("tempscreen-3", 1.0);
    // Registered only when no screen of that code exists yet, so an earlier registration is kept.
    if (graph.FindScreen(StrCode("circular_cache")) == nullptr) {
        graph.RegisterScreen("circular_cache", StrCode("circular_cache"), CircularCache::kScreenWidth, false, false,
                             1.0);
    }
    OnScreenDbg& onScreen = OnScreenDbg::GetInstance();
    onScreen.font = StrCode("debug-text");
    onScreen.lineHeight = 12;
    CheckCheatStartupKeys();
    Profiler::SetTitle("coreLib Profiler");
    Profiler::SetFontHandle(FontControl::GetInstance().getFontHandle("debug-text"), 12);
    // Patterns are registered before the game is initialised, and frame-rate pacing is applied
    // last before the loop.
    Call(entries.registerAllPatterns);
    InitializeGame(entries);
    ApplyFrameRateSettings();

    int exitCode = 0;
    bool fatal = false;
    bool quit = false;
    bool drawCallDisplay = false;
    int onScreenMessages = 0;
    int scene = kSceneMainMenu;
    // One message pump runs before the loop; a -1 from the kit ends it before the first frame.
    bool pumpAlive = kit::ProcessMessage() != -1;
    while (pumpAlive && !quit) {
        // Read before this iteration draws anything, and shown later by the draw-call counter.
        const int drawCalls = kit::GetDrawCallCount();
        FrameBeginStep();
        runCheatCommands();
        RunDebugSwitches(onScreenMessages);
        Profiler::BeginFrame();

        Profiler::BeginSection("InputControl");
        BindPrimitive(mainField);
        InputControl::GetInstance().UpdateInputs(kFrameStep, "mainloop");
        // Once the key has been held past 60 frames, the joypad test runs again on every further
        // frame it stays held.
        if (const int held = DebugHeld("debug-keyboard-test"); held > 60) {
            LogDebugKey(__LINE__, "debug-keyboard-test", held);
            InputControl::GetInstance().TestJoyPad(1.0);
        }
        // Re-initialises the game on release, whatever scene is current.
        if (const int held = DebugReleased("debug-reset"); held > 0) {
            LogDebugKey(__LINE__, "debug-reset", held);
            InitializeGame(entries);
        }
        Profiler::EndSection("InputControl");
        Profiler::BeginSection("SoundControl");
        SoundControl::GetInstance().Update(kFrameStep);
        // Held past 45 frames, this forces the menu scene for this frame's scene step without
        // re-initialising the game.
        if (const int held = DebugHeld("debug-back-to-title"); held > 45) {
            LogDebugKey(__LINE__, "debug-back-to-title", held);
            scene = kSceneMainMenu;
        }
        Profiler::EndSection("SoundControl");

        Profiler::BeginSection("Clearing Screens");
        ClearScreens();
        Profiler::EndSection("Clearing Screens");

        // Each active ending cheat calls playEndingScene with its own id and switches to the
        // ending scene; the scene step below then calls it again with id 0 in the same frame.
        if (CheatMenu::IsActive(StrCode("ending1"))) {
            Call(entries.playEndingScene, mainField, kEndingScenario1);
            scene = kSceneEnding;
        }
        if (CheatMenu::IsActive(StrCode("ending2"))) {
            Call(entries.playEndingScene, mainField, kEndingScenario2);
            scene = kSceneEnding;
        }
        if (CheatMenu::IsActive(StrCode("ending2-bandage"))) {
            Call(entries.playEndingScene, mainField, kEndingScenario2Alternative);
            scene = kSceneEnding;
        }
        // A toggle, so the display flips on every frame the cheat reports as active.
        if (CheatMenu::IsActive(StrCode("toggle-drawcall-counter"))) drawCallDisplay = !drawCallDisplay;

        int result = 0;
        const char* sceneSection = SceneSectionName(scene);
        Profiler::BeginSection(sceneSection);
        switch (scene) {
        case kSceneMainMenu:
            result = Call(entries.main_menu, mainField);
            // Results 1 and 2 both start a fresh game; 2 also clears the worlds before calling
            // startStage.
            if (result == 1 || result == 2) {
                scene = kSceneGame;
                InitializeGame(entries);
                if (result == 2) {
                    Call(entries.clearWorlds);
                    Call(entries.startStage, -1, -1, 0);  // the scenario and stage the menu set
                }
            } else if (result == 3) {
                scene = kSceneGame;
                Call(entries.startTrainingRun);
            } else if (result > kQuitThreshold) {
                quit = true;
            }
            break;
        case kSceneGame:
            // The overlay screen is the draw target while the game step runs.
            graph.SelectScreen(StrCode("overlay-screen"));
            result = Call(entries.game, mainField);
            if (result == 1) {
                scene = kSceneMainMenu;
            } else if (result == 2) {
                // Result 2 means the run ended. Its ending is started only when one exists, but
                // the scene becomes the ending either way; for example, scenario 101 with
                // character 0 gives 0, so the ending scene runs without a new id.
                const StringCode ending = EndingIdForRun(Call(entries.runScenario), Call(entries.runCharacterType));
                if (ending != 0) Call(entries.playEndingScene, mainField, ending);
                scene = kSceneEnding;
            }
            break;
        case kSceneEnding:
            // Called with id 0 on every ending frame. Result 1 hands over to the staff roll: the
            // transition starts first, then the worlds are cleared and stage 999 of scenario 1
            // starts in the game scene.
            result = Call(entries.playEndingScene, mainField, StringCode{0});
            if (result == 1) {
                scene = kSceneGame;
                Call(entries.startStaffRollTransition);
                Call(entries.clearWorlds);
                Call(entries.startStage, 1, kStaffRollStage, 0);
            }
            break;
        default:
            break;
        }
        Profiler::EndSection(sceneSection);
        // A -1 from any scene leaves the loop before presenting. The farewell log is then skipped,
        // but the save files are still written.
        if (result == -1) {
            Log::Fatal("Main", "Fatal error - exiting program");
            exitCode = -1;
            fatal = true;
            break;
        }

        Profiler::BeginSection("Drawfield Shoots");
        Profiler::BeginSection("BG Layer");
        // Priorities 0 to 9 of the field's queue go into the background layer here. The foreground
        // is queued between the two shoots, so it lands with priorities 10 to 32 in the main
        // screen.
        mainField->shoot(StrCode("background-layer"), 0, kBackgroundTopPriority, 0, 0.0, 0.0, 1.0, 0.0);
        Profiler::EndSection("BG Layer");
        Profiler::BeginSection("FG Layer");
        QueueForeground(mainField, drawCallDisplay, drawCalls);
        mainField->shoot(StrCode("main-screen"), kBackgroundTopPriority + 1, 32, 0, 0.0, 0.0, 1.0, 0.0);
        Profiler::EndSection("FG Layer");
        Profiler::EndSection("Drawfield Shoots");

        Profiler::BeginSection("Screen Draws");
        kit::SetDrawScreen(kit::kBackBuffer);
        // The three screens are composited onto the back buffer in the listed order. The on-screen
        // debug text, the profiler overlay and the save indicator are drawn on top before the
        // flip.
        app.PresentScreens(0, {StrCode("background-layer"), StrCode("overlay-screen"), StrCode("main-screen")},
                           mainField);
        Profiler::EndSection("Screen Draws");
        Profiler::BeginSection("OnScreenDbg Draw");
        if (onScreenMessages == 1) OnScreenDbg::Draw(32, 32);
        Profiler::EndSection("OnScreenDbg Draw");
        if (Profiler::IsEnabled()) Profiler::EndFrame();
        Profiler::DrawOverlay(app.GetInternalScale());
        saveIndicator.draw();
        kit::ScreenFlip();

        // After the flip come the debug slow-down, then the hit-stop, each shifting the pacing
        // base by its wait, and then the end step's pacing.
        RunDebugSlowDown();
        RunHitStop(entries);
        FrameEndStep();
        // The pause request is cleared after every frame's end step.
        app.SetPauseRequest(false);
        pumpAlive = kit::ProcessMessage() != -1;
    }

    if (!fatal) Log::Info("Main", "終了します。お疲れ様でした");
    WriteSaveFiles();
    ShutDownKit();
    // The pointer is cleared before the delete so the primitive is not left pointing at the freed
    // field.
    Primitive::GetInstance().boundField = nullptr;
    delete mainField;
    return exitCode;
}
