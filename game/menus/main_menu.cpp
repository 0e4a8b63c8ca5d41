/*
 * Runs the main menu scene each frame. It sets the page manager up once, draws the title logo and
 * plays the opening scene. It then runs the registered pages and turns a resolved page's result
 * into the transition that starts a run, a training run or a tutorial, or quits. The menu state
 * and opening state live in the shared menu screens and carry across frames. Two inputs are read
 * outside the pages: a debug key that only logs, and a held Escape that resets settings and
 * bindings.
 */
#include "game/menus/main_menu.h"

#include "engine/base/log.h"
#include "engine/base/look_basics.h"
#include "engine/base/save_file_handler.h"
#include "engine/base/text_draw_param.h"
#include <array>
#include "engine/media/draw_field.h"
#include "engine/media/font_control.h"
#include "engine/media/game_input.h"
#include "engine/media/graph_control.h"
#include "engine/media/input_control.h"
#include "engine/media/sound_control.h"
#include "engine/media/text_bundle.h"
#include "engine/shell/load_animator.h"
#include "engine/shell/settings.h"
#include "game/menus/menu_codes.h"
#include "game/menus/menu_hooks.h"
#include "game/menus/menu_page.h"
#include "game/menus/menu_pages.h"
#include "game/menus/menu_state.h"
#include "game/menus/start_seam.h"
#include "game/menus/title_page.h"
#include "game/world/entities/game_control.h"
#include "game/world/progress/unlock_notice.h"
#include "game/world/run/asset_group_tables.h"

namespace {
constexpr uint64_t kPlainBoxFamily = StrCode("dot");
constexpr int kDebugKeyLine = 5754;
constexpr int kResetWarnFrom = 60;
constexpr int kResetAtFrames = 240;
constexpr int kResetBlinkFrames = 20;
constexpr int kResetWarningPriority = 30;
constexpr StringCode kResetWarningText = StrCode("MENU_RESET_WARNING");
constexpr StringCode kTitleSong = StrCode("title");

// The pages, in registration order; the title page first. The training
// menu's slot stays empty until the game hands the page in.
std::array<MenuPage, 13> menuPages() {
    // An unset training slot is a null entry, which registration and settling both skip.
    return {
        titlePage,       licensePage,   scenarioSelectPage,           loadoutPage,   achievementsPage,
        practicePage,    tutorialsPage, menuHooks().trainingMenuPage, musicRoomPage, optionsPage,
        inputConfigPage, displayConfigPage,                           calibrationPage,
    };
}

void activateTitle() {
    ProcessManager& pages = ProcessManager::GetInstance();
    pages.Enable(titlePage);
    ProcessEntryData* title = pages.GetEntry(titlePage);
    // A title that is already activating or live is left alone, so a repeated call never restarts
    // its entrance.
    if (title != nullptr && (title->usability == kPageDeactivated || title->usability == kPageDeactivating)) {
        title->usability = kPageActivating;
        title->usabilityCounter = 0;
    }
}

void zeroCounters(MenuPage page) {
    // A page the manager doesn't know is skipped.
    if (ProcessEntryData* e = ProcessManager::GetInstance().GetEntry(page)) {
        e->callCount = 0;
        e->usabilityCounter = 0;
        e->availabilityCounter = 0;
    }
}

// The settings and every binding back to their defaults, held Escape.
void resetSettingsAndBindings() {
    // Settings are reloaded and applied before the bindings; each input's reset is then applied
    // and saved in turn.
    LoadSettings(true);
    ApplySettings();
    for (GameInput* input : InputControl::GetInstance().gameInputOrder) {
        input->ResetEditToDefaults();
        input->ApplyEdit();
        input->SaveBindings();
    }
    playMenuSound(kPauseSE);
}

void drawResetWarning(DrawField* field, int held) {
    auto* text = static_cast<tt::textframe*>(SystemTextHolder::GetInstance().GetText(kResetWarningText));
    if (text == nullptr) return;
    TextDrawParam param;
    param.Init(StrCode("system-text-small-edge"), 10, 10);
    param.SetCompiledText(text);
    param.SetColor(0x606060, 0xffffff);
    // Blinks every 20 frames: at 60 held frames the alpha is 255, at 79 it is 255 - 255 x 19/20,
    // truncated to 12.
    param.SetBlend(kBlendPremultAlpha, static_cast<int>(255 - 255 * ((held % kResetBlinkFrames) / 20.0)));
    FontControl::GetInstance().drawString(param, field, kResetWarningPriority);
}

// The two inputs no registration creates: the debug key back to the title
// and a long Escape that resets the settings and bindings.
void readUnregisteredInputs(DrawField* field) {
    // While an unlock notice shows neither input is read, so Escape cannot reset anything beneath
    // it.
    if (menuScreens().unlockNoticeShowing) return;
    if (const int held = menuHeldFrames("debug-back-to-title"); held > 0) {
        Log::Info("main_menu", "Log_DebugKey @ L%d / keydown [`debug-back-to-title`]: %d.", kDebugKeyLine, held);
    }
    const int esc = menuHeldFrames("ESC");
    if (esc >= kResetWarnFrom && esc < kResetAtFrames) drawResetWarning(field, esc);
    // The equality test fires the reset once, at exactly 240 held frames; the warning shows from
    // 60 to 239.
    if (esc == kResetAtFrames) resetSettingsAndBindings();
}

void startTitleSong() {
    SoundControl& sound = SoundControl::GetInstance();
    // A different song in layer 0 is replaced, a stopped title song restarts from its beginning,
    // and a playing one is left alone.
    if (sound.bgmLayers[0].key != kTitleSong) {
        sound.PlayBGM(kTitleSong, 0, 1.0, 0.0);
    } else if (!sound.bgmLayers[0].playing) {
        sound.SeekBGM(0, 0);
        sound.ResumeBGMFadeIn(0, 1.0, 0.0);
    }
}

// Back from a training run: the training menu, with the practice and title
// pages behind it, and the player as the run last stored it.
void reopenTraining() {
    zeroCounters(practicePage);
    zeroCounters(menuHooks().trainingMenuPage);
    openMenuPage(titlePage, practicePage, false);
    openMenuPage(practicePage, menuHooks().trainingMenuPage, false);
    GameControl& game = GameControl::GetInstance();
    // The boss-start player takes precedence over the stage-start one; with neither live the
    // player is left as it is.
    if (game.bossStartPlayer.isLive()) {
        game.restoreBossStartPlayer(false);
    } else if (game.stageStartPlayer.isLive()) {
        game.restoreStageStartPlayer(false);
    }
}

void setUpPages(MenuScreens& m, DrawField* field) {
    ProcessManager& pages = ProcessManager::GetInstance();
    // The manager is cleared first, so each set-up registers every page afresh.
    pages.Reset();
    pages.SetDrawField(field);
    pages.SetTitlePage(titlePage);
    for (MenuPage page : menuPages()) {
        if (page != nullptr) pages.Register(page);
    }
    startTitleSong();
    pages.Enable(titlePage);
    zeroCounters(titlePage);
    // After a training run the menu reopens on the training page; after any other run the title
    // restarts its entrance.
    if (GameControl::GetInstance().training) {
        reopenTraining();
    } else if (m.menuState == kMenuRunStarted) {
        activateTitle();
    }
    // From here on main_menu skips set-up until menuState drops below kMenuSetUp again.
    m.menuState = kMenuSetUp;
}

bool skipInputHeld() {
    auto held = [](const char* name) { return menuHeldFrames(name) >= 1; };
    // Up and down, and left and right, count only in pairs; every other listed input counts on its
    // own.
    return (held("ingame-up") && held("ingame-down")) || held("charge") || held("ok") ||
           (held("ingame-left") && held("ingame-right")) || held("item") || held("cancel") || held("pause") ||
           held("ESC");
}

// Marks the frame's asset groups as the only ones to keep and starts
// loading the missing ones behind the in-game loading animation.
void requestAssetLoad() {
    LoadAnimator_Ingame& animator = LoadAnimator_Ingame::GetInstance();
    animator.fadeCounter.Set(0);
    animator.frameCounter = 0;
    GraphControl& sprites = GraphControl::GetInstance();
    sprites.requestPending = 1;
    sprites.unloadOthers = 1;
    sprites.loadAsync = 1;
}

SceneTransition startTraining(MenuScreens& m) {
    ProcessManager& pages = ProcessManager::GetInstance();
    GameControl& game = GameControl::GetInstance();
    m.menuState = kMenuRunStarted;
    game.trainingScenario = pages.GetValue(kScenarioKey);
    game.trainingStage = pages.GetValue(kStageKey);
    game.trainingSection = pages.GetValue(kTrainingSectionKey);
    game.training = 1;
    requireOnlyResidentAssetGroups();
    requireTrainingAssetGroups(game.trainingScenario, game.trainingStage);
    requestAssetLoad();
    return SceneTransition::StartTrainingRun;
}

SceneTransition startTutorial(MenuScreens& m) {
    ProcessManager& pages = ProcessManager::GetInstance();
    GameControl& game = GameControl::GetInstance();
    m.menuState = kMenuRunStarted;
    const int tutorial = pages.GetValue(kScenarioKey);
    game.setScenario(0, false);
    game.stage = tutorial;
    game.setCharacterType(pages.GetValue(kUsingCharacterKey));
    game.setDifficulty(1);
    game.loadoutItem = 0;
    // Tutorials 0 and 1 share one done flag and tutorial 2 has its own; any other number marks
    // nothing.
    if (tutorial == 0 || tutorial == 1) GameStore().GetInt(kTutorialDoneCategory, 0) = 1;
    if (tutorial == 2) GameStore().GetInt(kTutorial2DoneCategory, 0) = 1;
    requireOnlyResidentAssetGroups();
    requireCharacterAssetGroups(tutorial);
    requestAssetLoad();
    return SceneTransition::StartRunAtSetStage;
}

SceneTransition startNormalRun(MenuScreens& m, bool resultWritten) {
    ProcessManager& pages = ProcessManager::GetInstance();
    GameControl& game = GameControl::GetInstance();
    // Logged when kMenuResultKey holds no stored value but GetValue still gave the normal-run
    // request; the run starts anyway.
    if (!resultWritten) Log::Info("main_menu", "A page resolved without a menu result: starting a normal run.");
    m.menuState = kMenuRunStarted;
    const int scenario = pages.GetValue(kScenarioKey);
    game.setScenario(scenario, false);
    game.setCharacterType(pages.GetValue(kUsingCharacterKey));
    game.stage = 1;
    game.setDifficulty(pages.GetValue(kDifficultyKey));
    int low = 0, high = 0;
    pages.GetPair(kLoadoutKey, &low, &high);
    // The low half goes through uint32_t so a negative low word can't sign-extend over the high
    // half; high 1 with low 2 gives 4294967298.
    game.loadoutItem = (static_cast<StringCode>(static_cast<uint32_t>(high)) << 32) | static_cast<uint32_t>(low);
    requireOnlyResidentAssetGroups();
    requireRunAssetGroups(scenario, game.stage);
    requestAssetLoad();
    return SceneTransition::StartRun;
}

// Puts every resolved page back to Disabled and the title page live again.
void settleResolvedPages() {
    ProcessManager& pages = ProcessManager::GetInstance();
    for (MenuPage page : menuPages()) {
        ProcessEntryData* e = page != nullptr ? pages.GetEntry(page) : nullptr;
        if (e == nullptr || e->availability != kPageResolved) continue;
        e->availability = kPageDisabled;
        e->availabilityCounter = 0;
        e->dataWord = 0;
        e->returnPage = nullptr;
    }
    activateTitle();
}

SceneTransition actOnResults(MenuScreens& m) {
    ProcessManager& pages = ProcessManager::GetInstance();
    // With nothing resolved the result key is not read at all.
    if (!pages.AnyResolved()) return SceneTransition::Stay;
    // Pages are settled and the title made live before the result is read, so an unknown result
    // still leaves the title ready.
    settleResolvedPages();
    switch (pages.GetValue(kMenuResultKey)) {
    case kMenuRequestQuit: return SceneTransition::Quit;
    case kMenuRequestTraining: return startTraining(m);
    case kMenuRequestTutorial: return startTutorial(m);
    case kMenuRequestNormalRun: return startNormalRun(m, pages.HasValue(kMenuResultKey));
    default:
        Log::Info("main_menu", "Unknown menu result %d: staying in the menu.", pages.GetValue(kMenuResultKey));
        return SceneTransition::Stay;
    }
}

SceneTransition pageStep(MenuScreens& m, DrawField* field, bool withResults) {
    // The unlock notice is drawn and its flag set before the pages run, so the pages' input checks
    // see this frame's notice.
    m.unlockNoticeShowing = showUnlockNotice(field);
    ProcessManager::GetInstance().Run();
    return withResults ? actOnResults(m) : SceneTransition::Stay;
}

// The opening scene's frame; once it ends the title page goes live.
bool openingEnded(MenuScreens& m, DrawField* field) {
    const MenuHooks& hooks = menuHooks();
    // Without an opening hook the opening counts as ended at once; with one it ends when the hook
    // answers 1.
    if (hooks.playOpeningScene != nullptr && hooks.playOpeningScene(field, 0) != 1) return false;
    m.openingState = kOpeningDone;
    activateTitle();
    return true;
}

SceneTransition runOpeningAndPages(MenuScreens& m, DrawField* field, int logo) {
    // While the logo assembles, only a skip request is recorded and no page runs.
    if (logo == kLogoAssembling) {
        if (!m.unlockNoticeShowing && skipInputHeld()) m.openingState = kOpeningSkipAsked;
        return SceneTransition::Stay;
    }
    if (logo == kLogoLeaving) {
        // While the logo leaves, pages run without acting on results once the opening is skipped
        // or done; a pending opening is polled instead.
        if (m.openingState != kOpeningPending) return pageStep(m, field, false);
        openingEnded(m, field);
        return SceneTransition::Stay;
    }
    if (m.openingState == kOpeningSkipAsked) {
        activateTitle();
        m.openingState = kOpeningDone;
        return pageStep(m, field, true);
    }
    if (m.openingState == kOpeningPending) {
        // On the frame the opening ends the pages run once, but results are acted on only from the
        // next frame.
        if (openingEnded(m, field)) pageStep(m, field, false);
        return SceneTransition::Stay;
    }
    return pageStep(m, field, true);
}
}  // namespace

SceneTransition main_menu(DrawField* field) {
    MenuScreens& m = menuScreens();
    // A run requested through the start seam skips the menu entirely, and the logo, opening and
    // menu states are marked finished.
    if (const SceneTransition requested = startRequestedRun(); requested != SceneTransition::Stay) {
        // The test seam's run stands for the whole opening.
        m.logoPhase = kLogoDone;
        m.openingStarted = true;
        m.openingState = kOpeningDone;
        m.menuState = kMenuRunStarted;
        return requested;
    }
    readUnregisteredInputs(field);
    // A box from the plain family, scaled 960 x 540, is queued every frame at priority 1.
    field->queueSprite({.family = kPlainBoxFamily, .priority = 1, .scaleX = 960.0, .scaleY = 540.0});
    if (m.menuState < kMenuSetUp) setUpPages(m, field);
    const int logo = drawTitleLogo(field);
    if (!m.openingStarted) {
        // The opening scene is started once, with no field, and is afterwards only polled through
        // openingEnded.
        if (menuHooks().playOpeningScene != nullptr) menuHooks().playOpeningScene(nullptr, kNormalOpeningScene);
        m.openingStarted = true;
    }
    return runOpeningAndPages(m, field, logo);
}

const char* mainMenuWhereabouts() {
    if (menuScreens().menuState == kMenuRunStarted) return "run";
    const ProcessEntryData* title = ProcessManager::GetInstance().GetEntry(titlePage);
    // The title counts only when it is enabled and fully activated; while it is entering or
    // leaving, this reads as menu.
    const bool titleLive =
        title != nullptr && title->availability == kPageEnabled && title->usability == kPageActivated;
    return titleLive ? "title" : "menu";
}
