#include "engine/shell/main_loop.h"

#include "engine/shell/engine.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <span>
#include <vector>

#include "engine/base/app_info.h"
#include "engine/base/log.h"
#include "engine/base/profiler.h"
#include "engine/base/save_access_animator.h"
#include "engine/base/save_file_handler.h"
#include "engine/base/time_keeper.h"
#include "engine/media/achievement_registry.h"
#include "engine/media/app_class.h"
#include "engine/media/button_prompt.h"
#include "engine/media/draw_field.h"
#include "engine/media/font_control.h"
#include "engine/media/graph_control.h"
#include "engine/media/input_control.h"
#include "engine/media/on_screen_dbg.h"
#include "engine/media/primitive.h"
#include "engine/media/sound_control.h"
#include "engine/media/steamworks_handler.h"
#include "engine/shell/cheat_commands.h"
#include "engine/shell/cheat_menu.h"
#include "engine/shell/cheat_table.h"
#include "engine/shell/frame_steps.h"
#include "engine/shell/load_sequence.h"
#include "engine/shell/settings.h"
#include "kit/files.h"
#include "kit/graphics.h"
#include "kit/sound.h"
#include "kit/time.h"
#include "kit/window.h"

namespace {

// The scenes before the game hands its own over: every call does nothing, a
// scene stays and a value is zero.
class NoSceneEntries final : public SceneEntries {
public:
    SceneTransition main_menu(DrawField*) override { return SceneTransition::Stay; }
    SceneTransition game(DrawField*) override { return SceneTransition::Stay; }
    SceneTransition playEndingScene(DrawField*, StringCode) override { return SceneTransition::Stay; }
    void registerAllPatterns() override {}
    void gameinit_game() override {}
    void gameinit_player(bool) override {}
    void gameinit_finalize_and_start() override {}
    void clearWorlds() override {}
    void startStage(int, int, int) override {}
    void startTrainingRun() override {}
    void startStaffRollTransition() override {}
    int runScenario() override { return 0; }
    int runCharacterType() override { return 0; }
    StringCode endingForRun(int, int) override { return 0; }
    int32_t* hitStopMs() override { return nullptr; }
    bool isSimulating() override { return false; }
    FileHandler* cutsceneBundle() override { return nullptr; }
    FileHandler* openingSceneBundle() override { return nullptr; }
    FileHandler* endingSceneBundle() override { return nullptr; }
};

}  // namespace

SceneEntries& GetSceneEntries() {
    // Holds no state, so every owner may share it.
    static NoSceneEntries standIn;
    SceneEntries* const entries = Engine::Current().sceneEntries;
    return entries != nullptr ? *entries : standIn;
}

void SetSceneEntries(SceneEntries* entries) { Engine::Current().sceneEntries = entries; }

void ApplyAudioOutputMode() {
    SaveFileHandler& settings = SettingsStore();
    if (!settings.HasInt(StrCode("audio-mode"), 0)) return;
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
constexpr int kStaffRollStage = 999;
constexpr double kFrameStep = 1.0;
constexpr int kBackgroundTopPriority = 9;
constexpr int kPromptPriority = 31;
constexpr int kPrimitiveBasePriority = 10;
// The glyph font of the debug counters.
constexpr uint64_t kCounterGlyphs = 0xba81375a6ac99798ull;

// Calls a cheat hook; a missing hook does nothing and gives a zero value.
template <typename Fn, typename... Args>
auto Call(Fn fn, Args... args) -> decltype(fn(args...)) {
    if (fn == nullptr) return decltype(fn(args...))();
    return fn(args...);
}

const char* SceneSectionName(int scene) {
    switch (scene) {
    case kSceneMainMenu: return "Main Menu";
    case kSceneGame: return "GameControl";
    default: return "Ending Sequence";
    }
}

void InitializeGame(SceneEntries& entries) {
    entries.gameinit_game();
    entries.gameinit_player(false);
    entries.gameinit_finalize_and_start();
}

// The kit's window settings before it starts: window mode, icon, and the
// screen mode of the applied display settings.
void GiveKitWindowSettings(AppClass& app) {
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
    // A screen nothing drew into since its last clear is still clear.
    for (StringCode code : kCleared) GraphControl::GetInstance().ClearScreenIfDrawn(code);
    kit::SetDrawScreen(kit::kBackBuffer);
}

// The hit-stop the game asked for: the pacing schedule moves by it so that
// the pause is not counted as lateness, and it is spent unless simulating.
void RunHitStop(SceneEntries& entries) {
    int32_t* hitStop = entries.hitStopMs();
    if (hitStop == nullptr || *hitStop <= 0) return;
    const int ms = *hitStop;
    TimeKeeper::GetInstance().ShiftBase(ms);
    kit::WaitMs(ms);
    if (!entries.isSimulating()) *hitStop = 0;
}

// The held-frame count of a debug input; 0 unless a game input of that name
// is registered, which the default input set never does.
int DebugHeld(const char* name) {
    InputControl& input = InputControl::GetInstance();
    if (input.FindGameInput(StrCode(name)) == nullptr) return 0;
    return input.GetDownFrames(StrCode(name));
}

bool DebugPressed(const char* name) { return DebugHeld(name) == 1; }

// The held count at the release, on the frame of the release only.
int DebugReleased(const char* name) {
    const GameInput* input = InputControl::GetInstance().FindGameInput(StrCode(name));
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
        ButtonPrompt::DrawAll(field, kPromptPriority, 1280.0, 700.0);
    } else {
        ButtonPrompt::DrawAll(nullptr, 0, 0.0, 0.0);
    }
    AchievementAnnouncerBase* announcer = AchievementRegistry::GetInstance().announcer;
    if (announcer != nullptr) announcer->Update(field);
    if (!drawCallDisplay) return;
    char text[64];
    std::snprintf(text, sizeof text, "DRAWCALLS: %d", drawCalls);
    field->queueString({.family = kCounterGlyphs, .text = text, .glyphSpacing = -2,
                        .priority = kPromptPriority, .x = 8.0, .y = 8.0});
    std::snprintf(text, sizeof text, "FPS: %.2f", kit::GetFps());
    field->queueString({.family = kCounterGlyphs, .text = text, .glyphSpacing = -2,
                        .priority = kPromptPriority, .x = 8.0, .y = 24.0});
}

// What start-up, the frames and shut-down share.
struct MainLoop {
    const char* commandLine = "";
    SceneEntries& entries = GetSceneEntries();
    AppClass& app = AppClass::GetInstance();
    GraphControl& graph = GraphControl::GetInstance();
    TestSaveAccessAnimator& saveIndicator = TestSaveAccessAnimator::GetInstance();
    // The field every scene draws into, from the end of the load sequence.
    std::unique_ptr<DrawField> mainField;

    bool kitStarted = false;
    bool framesRan = false;
    int scene = kSceneMainMenu;
    bool drawCallDisplay = false;
    int onScreenMessages = 0;
    bool quit = false;
    bool fatal = false;
};

// ---- start-up steps ------------------------------------------------------

bool PrepareSteamRecord(MainLoop&) {
    SteamworksHandler& steamHandler = SteamworksHandler::GetInstance();
    steamHandler.enabled = 1;
    steamHandler.appId = kSteamAppId;
    return true;
}

bool SetInternalScreen(MainLoop& loop) {
    loop.app.SetScreenSize(1280, 720);
    return true;
}

// The settings are read and completed here but written back only once the
// kit has started (StartKit): a start that fails leaves the folder as it
// found it.
bool ReadSettings(MainLoop&) {
    ReadSettingsFile(false);
    return true;
}

bool StartSteam(MainLoop&) { return initialize_steamAPI() == 0; }

bool ApplyDisplaySettings(MainLoop& loop) {
    loop.app.RetrieveDisplaySettingsFromDataHolder();
    return true;
}

bool ApplyAudioOutput(MainLoop&) {
    ApplyAudioOutputMode();
    return true;
}

bool ReadLaunchOptions(MainLoop& loop) {
    loop.app.SetupLaunchOptions(loop.commandLine);
    loop.app.LogOutLaunchOptions();
    return true;
}

bool SetTitleAndVersion(MainLoop& loop) {
    loop.app.SetTitle(kGameTitle);
    loop.saveIndicator.scale = loop.app.GetInternalScale();
    AppInfo::GetInstance().SetVersionText(kVersionText);
    return true;
}

bool SetKitWindow(MainLoop& loop) {
    GiveKitWindowSettings(loop.app);
    loop.app.UpdateWindowTitle();
    kit::SetAlwaysRun(true);
    kit::SetBackgroundColor(0, 0, 0);
    return true;
}

bool StartKit(MainLoop& loop) {
    if (kit::Init() == -1) return false;
    loop.kitStarted = true;
    WriteBackSettings();
    return true;
}

bool CorrectWindowSizes(MainLoop& loop) {
    loop.app.InitializeWindowSizes_post();
    loop.app.StoreDisplaySettingsToDataHolder(SettingsStore());
    InputControl::GetInstance().ReloadInputDevices();
    return true;
}

bool OpenArchives(MainLoop& loop) {
    kit::SetArchiveMode(true, kArchiveKey);
    loop.saveIndicator.LoadImages();
    return true;
}

bool CreateMainScreensStep(MainLoop& loop) {
    CreateMainScreens(loop.graph);
    return true;
}

bool RunLoadSequence(MainLoop&) {
    if (LoadSequence() != -1) return true;
    Log::Fatal("WinMain", "LoadSequence() failed.");
    return false;
}

bool CreateMainField(MainLoop& loop) {
    loop.mainField = std::make_unique<DrawField>(32);
    loop.mainField->initialize(DrawFieldSettings{-1, 1000, 4000, "mainfield", 1280.0, 720.0});
    return true;
}

bool CreateWorkScreensStep(MainLoop& loop) {
    CreateWorkScreens(loop.graph);
    return true;
}

bool SetUpDebugDisplays(MainLoop&) {
    OnScreenDbg& onScreen = OnScreenDbg::GetInstance();
    onScreen.font = StrCode("debug-text");
    onScreen.lineHeight = 12;
    CheckCheatStartupKeys();
    Profiler::SetTitle("coreLib Profiler");
    Profiler::SetFontHandle(FontControl::GetInstance().getFontHandle("debug-text"), 12);
    return true;
}

bool RegisterPatterns(MainLoop& loop) {
    loop.entries.registerAllPatterns();
    return true;
}

bool StartGame(MainLoop& loop) {
    InitializeGame(loop.entries);
    return true;
}

bool ApplyFrameRate(MainLoop&) {
    ApplyFrameRateSettings();
    return true;
}

// ---- shut-down steps -----------------------------------------------------

bool SayGoodbye(MainLoop& loop) {
    if (loop.framesRan && !loop.fatal) Log::Info("Main", "終了します。お疲れ様でした");
    return true;
}

bool WriteSaves(MainLoop& loop) {
    if (loop.framesRan) WriteSaveFiles();
    return true;
}

bool StopKit(MainLoop& loop) {
    if (loop.kitStarted) ShutDownKit();
    return true;
}

bool ReleaseMainField(MainLoop& loop) {
    Primitive::GetInstance().boundField = nullptr;
    loop.mainField.reset();
    return true;
}

struct Step {
    const char* name;
    bool (*run)(MainLoop&);
};

// Start-up, top to bottom; the first step that fails ends it.
// (Each failing step writes its own Fatal line where it has one.)
constexpr Step kStartUp[] = {
    {"prepare Steam's record", PrepareSteamRecord},
    {"set the internal screen", SetInternalScreen},
    {"read the settings", ReadSettings},
    {"start Steam", StartSteam},
    {"apply the display settings", ApplyDisplaySettings},
    {"apply the audio output", ApplyAudioOutput},
    {"read the launch options", ReadLaunchOptions},
    {"set the title and version", SetTitleAndVersion},
    {"give the kit its window settings", SetKitWindow},
    {"start the kit", StartKit},
    {"correct the window sizes", CorrectWindowSizes},
    {"open the archives", OpenArchives},
    {"create the main screens", CreateMainScreensStep},
    {"run the load sequence", RunLoadSequence},
    {"create the main field", CreateMainField},
    {"create the work screens", CreateWorkScreensStep},
    {"set up the debug displays", SetUpDebugDisplays},
    {"register the patterns", RegisterPatterns},
    {"start the game", StartGame},
    {"apply the frame rate", ApplyFrameRate},
};

// Shut-down: each step undoes only what start-up and the frames did, in the
// order the save files and the kit need (saves written while the kit is up).
constexpr Step kShutDown[] = {
    {"say goodbye", SayGoodbye},
    {"write the save files", WriteSaves},
    {"stop the kit", StopKit},
    {"release the main field", ReleaseMainField},
};

// Runs the steps in order, timing each; false at the first that fails.
bool RunSteps(std::span<const Step> steps, MainLoop& loop) {
    for (const Step& step : steps) {
        const auto begun = std::chrono::steady_clock::now();
        const bool ok = step.run(loop);
        const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - begun;
        RecordStepTime(StepTime{step.name, spent.count()});
        if (!ok) return false;
    }
    return true;
}

// ---- one frame -----------------------------------------------------------

void UpdateInputs(MainLoop& loop) {
    ProfilerScope section("InputControl");
    BindPrimitive(loop.mainField.get());
    InputControl::GetInstance().UpdateInputs(kFrameStep, "mainloop");
    if (const int held = DebugHeld("debug-keyboard-test"); held > 60) {
        LogDebugKey(__LINE__, "debug-keyboard-test", held);
        InputControl::GetInstance().TestJoyPad(1.0);
    }
    if (const int held = DebugReleased("debug-reset"); held > 0) {
        LogDebugKey(__LINE__, "debug-reset", held);
        InitializeGame(loop.entries);
    }
}

void UpdateSound(MainLoop& loop) {
    ProfilerScope section("SoundControl");
    SoundControl::GetInstance().Update(kFrameStep);
    if (const int held = DebugHeld("debug-back-to-title"); held > 45) {
        LogDebugKey(__LINE__, "debug-back-to-title", held);
        loop.scene = kSceneMainMenu;
    }
}

// The developer's menu may jump to an ending or switch the counters.
void RunCheatJumps(MainLoop& loop) {
    if (Call(GetCheatCommandHooks().runEndingCommands, loop.mainField.get())) loop.scene = kSceneEnding;
    if (CheatMenu::IsActive(StrCode("toggle-drawcall-counter"))) loop.drawCallDisplay = !loop.drawCallDisplay;
}

// The current scene's frame.
SceneTransition SceneFrame(MainLoop& loop) {
    switch (loop.scene) {
    case kSceneMainMenu: return loop.entries.main_menu(loop.mainField.get());
    case kSceneGame:
        loop.graph.SelectScreen(StrCode("overlay-screen"));
        return loop.entries.game(loop.mainField.get());
    case kSceneEnding: return loop.entries.playEndingScene(loop.mainField.get(), StringCode{0});
    default: return SceneTransition::Stay;
    }
}

// The ending that fits the finished run is started (when one does) and the
// ending scene plays it.
void StartRunEnding(MainLoop& loop) {
    const StringCode ending =
        loop.entries.endingForRun(loop.entries.runScenario(), loop.entries.runCharacterType());
    if (ending != 0) loop.entries.playEndingScene(loop.mainField.get(), ending);
    loop.scene = kSceneEnding;
}

// The staff roll is a stage of the game scene, entered behind a screen
// transition.
void StartStaffRoll(MainLoop& loop) {
    loop.scene = kSceneGame;
    loop.entries.startStaffRollTransition();
    loop.entries.clearWorlds();
    loop.entries.startStage(1, kStaffRollStage, 0);
}

// The loop's step after a scene's frame; a fatal end is the frame's own.
void FollowTransition(MainLoop& loop, SceneTransition next) {
    switch (next) {
    case SceneTransition::StartRun:
        loop.scene = kSceneGame;
        InitializeGame(loop.entries);
        break;
    case SceneTransition::StartRunAtSetStage:
        loop.scene = kSceneGame;
        InitializeGame(loop.entries);
        loop.entries.clearWorlds();
        loop.entries.startStage(-1, -1, 0);  // the scenario and stage the scene set
        break;
    case SceneTransition::StartTrainingRun:
        loop.scene = kSceneGame;
        loop.entries.startTrainingRun();
        break;
    case SceneTransition::BackToTitle: loop.scene = kSceneMainMenu; break;
    case SceneTransition::PlayRunEnding: StartRunEnding(loop); break;
    case SceneTransition::StartStaffRoll: StartStaffRoll(loop); break;
    case SceneTransition::Quit: loop.quit = true; break;
    case SceneTransition::Stay:
    case SceneTransition::Fatal: break;
    }
}

// The current scene's frame and the step it asks for.
SceneTransition RunScene(MainLoop& loop) {
    ProfilerScope section(SceneSectionName(loop.scene));
    const SceneTransition next = SceneFrame(loop);
    FollowTransition(loop, next);
    return next;
}

void ShootFields(MainLoop& loop, int drawCalls) {
    ProfilerScope shoots("Drawfield Shoots");
    {
        ProfilerScope layer("BG Layer");
        loop.mainField->shoot(StrCode("background-layer"), 0, kBackgroundTopPriority, 0.0, 0.0, 1.0);
    }
    ProfilerScope layer("FG Layer");
    QueueForeground(loop.mainField.get(), loop.drawCallDisplay, drawCalls);
    loop.mainField->shoot(StrCode("main-screen"), kBackgroundTopPriority + 1, 32, 0.0, 0.0, 1.0);
}

void PresentFrame(MainLoop& loop) {
    {
        ProfilerScope section("Screen Draws");
        kit::SetDrawScreen(kit::kBackBuffer);
        loop.app.PresentScreens(0, {StrCode("background-layer"), StrCode("overlay-screen"), StrCode("main-screen")},
                                loop.mainField.get());
    }
    {
        ProfilerScope section("OnScreenDbg Draw");
        if (loop.onScreenMessages == 1) OnScreenDbg::Draw(32, 32);
    }
    if (Profiler::IsEnabled()) Profiler::EndFrame();
    Profiler::DrawOverlay(loop.app.GetInternalScale());
    loop.saveIndicator.draw();
    kit::ScreenFlip();
}

// One displayed frame; false when the loop must stop (a scene ended fatally).
bool RunFrame(MainLoop& loop) {
    const int drawCalls = kit::GetDrawCallCount();
    FrameBeginStep();
    runCheatCommands();
    RunDebugSwitches(loop.onScreenMessages);
    Profiler::BeginFrame();
    UpdateInputs(loop);
    UpdateSound(loop);
    {
        ProfilerScope section("Clearing Screens");
        ClearScreens();
    }
    RunCheatJumps(loop);
    if (RunScene(loop) == SceneTransition::Fatal) {
        Log::Fatal("Main", "Fatal error - exiting program");
        loop.fatal = true;
        return false;
    }
    ShootFields(loop, drawCalls);
    PresentFrame(loop);
    RunDebugSlowDown();
    RunHitStop(loop.entries);
    FrameEndStep();
    loop.app.SetPauseRequest(false);
    return true;
}

// Frames until the main menu quits, the window closes or a scene fails.
void RunFrames(MainLoop& loop) {
    loop.framesRan = true;
    bool pumpAlive = kit::ProcessMessage() != -1;
    while (pumpAlive && !loop.quit) {
        if (!RunFrame(loop)) return;
        pumpAlive = kit::ProcessMessage() != -1;
    }
}

}  // namespace

void CreateMainScreens(GraphControl& graph) {
    graph.CreateScreenOnFirstUse("main-screen", 1.0);
    graph.CreateScreenOnFirstUse("overlay-screen", 1.0);
    graph.CreateScreenOnFirstUse("background-layer", 1.0);
}

void CreateWorkScreens(GraphControl& graph) {
    graph.CreateScreenOnFirstUse("tempscreen-1", 1.0);
    graph.CreateScreenOnFirstUse("tempscreen-2", 1.0);
    graph.CreateScreenOnFirstUse("tempscreen-3", 1.0);
    if (graph.FindScreen(StrCode("circular_cache")) == nullptr) {
        graph.RegisterScreen("circular_cache", StrCode("circular_cache"), CircularCache::kScreenWidth, false, false,
                             1.0);
    }
}

void RecordStepTime(const StepTime& step) {
    Engine& engine = Engine::Current();
    engine.stepTimes.push_back(step);
    // Steps that ran before the launch options opened the log are written
    // once it is open, in their order.
    if (!Log::GetInstance().IsEnabled()) return;
    for (; engine.stepTimesLogged < engine.stepTimes.size(); ++engine.stepTimesLogged) {
        const StepTime& logged = engine.stepTimes[engine.stepTimesLogged];
        Log::Info("StartUp", "step \"%s\": %.3f ms", logged.name, logged.ms);
    }
}

int WinMain(const char* commandLine) {
    MainLoop loop;
    loop.commandLine = commandLine != nullptr ? commandLine : "";
    if (RunSteps(kStartUp, loop)) RunFrames(loop);
    RunSteps(kShutDown, loop);
    return loop.framesRan && !loop.fatal ? 0 : -1;
}
