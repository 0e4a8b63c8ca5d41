/*
 * pauseMenu is the per-frame entry point of the pause. It first hands out any scripted results. On
 * its first call it registers the pause pages and enables the pause page. It then runs the page
 * manager until a page resolves, and returns the result that page stored under kMenuResultKey.
 * pausePage keeps the four rows, the RESUME cursor and the fade in PauseMenuState, turns the
 * RESTART row on or off every frame, and opens the dialogs or the options page with openFromPause.
 * Those pages set the result that pauseMenu returns.
 */
#include "game/menus/pause_menu.h"

#include "engine/media/button_prompt.h"
#include "game/menus/menu_codes.h"
#include "game/menus/menu_page.h"
#include "game/menus/menu_pages.h"
#include "game/menus/pause_shared.h"
#include "game/menus/prompt_labels.h"
#include "game/world/entities/game_control.h"
#include "game/world/progress/training_stats.h"

namespace {
// Stages above this number do not allow a restart.
constexpr int kLastPlayableStage = 100;
constexpr int kRowColour = 0x000000;

PauseMenuState& pauseState() { return pauseMenuState(); }

// The pages of a pause, in the order the manager runs them.
constexpr MenuPage kPausePages[] = {
    pausePage,   restartStageDialog, restartBossDialog, retryTrainingDialog, optionsPage,
    quitConfirmDialog, inputConfigPage, displayConfigPage, calibrationPage,
};

// The manager is reset before the pages are registered, so pages left over from another menu do
// not stay registered. A pause page left Deactivated or Deactivating is set back to Activating
// with zeroed counters, so it plays its opening transition again.
void registerPausePages(DrawField* field) {
    ProcessManager& pages = ProcessManager::GetInstance();
    pages.Reset();
    pages.SetDrawField(field);
    for (MenuPage page : kPausePages) pages.Register(page);
    pages.Enable(pausePage);
    ProcessEntryData* entry = pages.GetEntry(pausePage);
    entry->callCount = 0;
    entry->usabilityCounter = 0;
    entry->availabilityCounter = 0;
    if (entry->usability == kPageDeactivated || entry->usability == kPageDeactivating) {
        entry->usability = kPageActivating;
    }
}

void setUpPausePage(PausePageState& s) {
    const GameControl& g = GameControl::GetInstance();
    s.cursor = kPauseRowResume;
    setPauseRow(s.rows[kPauseRowResume], "RESUME", 300, 400, kRowColour, kPauseDescResume);
    setPauseRow(s.rows[kPauseRowRestart], "RESTART", 320, 450, kRowColour, kPauseDescRestart);
    setPauseRow(s.rows[kPauseRowConfig], "CONFIG", 340, 500, kRowColour, kPauseDescConfig);
    setPauseRow(s.rows[kPauseRowQuit], "QUIT", 360, 550, kRowColour,
                g.training ? kPauseDescBackToTraining : kPauseDescQuit);
    boundPauseFade(s.fade);
    s.initialised = true;
}

// Not in a tutorial, not on the staff roll, and in training only inside a section.
bool restartAllowed() {
    const GameControl& g = GameControl::GetInstance();
    // For example, training with no section open hides RESTART, and so does scenario 0 or stage
    // 101.
    return g.scenario >= 1 && g.stage <= kLastPlayableStage &&
           (!g.training || TrainingStats::GetInstance().sectionOpen);
}

void requestPausePrompts(const PausePageState& s) {
    ButtonPrompt::Request(kPromptMoveLabel, StrCode("menu-up"));
    ButtonPrompt::Request(kPromptMoveLabel, StrCode("menu-down"));
    ButtonPrompt::Request(s.cursor == kPauseRowResume ? kPromptResumeLabel : kPromptConfirmLabel, StrCode("ok"));
}

// Repeats the step until it lands on an enabled row. With RESTART disabled, going down from RESUME
// (0) skips row 1 and lands on CONFIG (2). The loop always ends because only the RESTART row is
// ever disabled here.
void stepPauseCursor(PausePageState& s, int direction) {
    do {
        s.cursor = ((s.cursor + direction) % kPauseRowCount + kPauseRowCount) % kPauseRowCount;
    } while (!s.enabled[s.cursor]);
}

// Switches to `next` when both pages are registered; Back from it returns here.
void openFromPause(MenuPage next) {
    ProcessManager& pages = ProcessManager::GetInstance();
    ProcessEntryData* self = pages.GetEntry(pausePage);
    ProcessEntryData* opened = pages.GetEntry(next);
    if (self == nullptr || opened == nullptr) return;
    pages.SwitchTo(pausePage, next, false);
    // Records the pause page as the place a Back from the opened page leads to.
    opened->returnPage = pausePage;
}

// Training always gets the retry dialog. Otherwise the choice depends on whether a boss start is
// available.
MenuPage restartDialog() {
    const GameControl& g = GameControl::GetInstance();
    if (g.training) return retryTrainingDialog;
    return g.hasBossStartPlayer() ? restartBossDialog : restartStageDialog;
}

// Stores kPauseResume for pauseMenu to return and closes the pause page.
void resumeFromPause(PausePageState& s) {
    ProcessManager& pages = ProcessManager::GetInstance();
    pages.SetValue(kPauseResume, kMenuResultKey);
    pages.Close(pausePage);
    leaveRows(s.rows, kPauseRowCount, s.cursor);
}

void choosePauseRow(PausePageState& s) {
    playMenuSound(kMenuDecideSE);
    switch (s.cursor) {
    case kPauseRowResume:
        resumeFromPause(s);
        return;
    case kPauseRowRestart: openFromPause(restartDialog()); break;
    case kPauseRowConfig: openFromPause(optionsPage); break;
    // The default case handles the QUIT row.
    default: openFromPause(quitConfirmDialog); break;
    }
    // The rows leave even when openFromPause found no entry and switched nothing.
    leaveRows(s.rows, kPauseRowCount, s.cursor);
}

void readPauseInputs(PausePageState& s) {
    const int before = s.cursor;
    if (const int direction = pauseCursorDirection(); direction != 0) stepPauseCursor(s, direction);
    const bool ok = menuPressed("ok");
    const bool cancel = menuPressed("cancel");
    // When cancel and ok come in the same frame, both are ignored. A cancel away from RESUME only
    // moves the cursor there and plays the cancel sound. A cancel on RESUME also plays the decide
    // sound and resumes.
    if (cancel && !ok) {
        playMenuSound(kMenuCancelSE);
        if (s.cursor != kPauseRowResume) {
            s.cursor = kPauseRowResume;
        } else {
            playMenuSound(kMenuDecideSE);
            resumeFromPause(s);
            return;
        }
    }
    moveHighlight(s.rows, before, s.cursor);
    if (ok && !cancel) choosePauseRow(s);
}
}  // namespace

int pausePage(ProcessEntryData* entry, DrawField* field) {
    PausePageState& s = pauseState().page;
    if (!s.initialised) setUpPausePage(s);
    // One step down and then two up while shown, so the fade rises by one per frame while shown
    // and falls by one otherwise. It reaches 16 after 16 shown frames.
    s.fade.StepToward(0);
    s.enabled[kPauseRowRestart] = restartAllowed() ? 1 : 0;
    if (isFirstVisitFrame(entry)) restartRowSlideIn(s.rows, kPauseRowCount, s.cursor);
    updatePauseTransitions(pausePage, entry);
    if (pausePageShown(entry)) {
        s.fade.StepToward(kPauseFadeTop);
        s.fade.StepToward(kPauseFadeTop);
        if (!unlockNoticeShowing()) requestPausePrompts(s);
    }
    if (entry->usability == kPageActivated && !unlockNoticeShowing()) readPauseInputs(s);
    // Clearing initialised on full deactivation makes the next opening rebuild the rows. Nothing
    // is drawn once the page is Deactivated.
    if (entry->usability == kPageDeactivated) {
        s.initialised = false;
        return 0;
    }
    drawPausePage(field, kPauseTitleSprite, s.fade, s.rows, kPauseRowCount);
    return 0;
}

int pauseMenu(DrawField* field) {
    PauseMenuState& menu = pauseState();
    // Each queued result is returned by one call, and no page runs for that call.
    if (!menu.scriptedResults.empty()) {
        const int result = menu.scriptedResults.front();
        menu.scriptedResults.pop_front();
        return result;
    }
    ProcessManager& pages = ProcessManager::GetInstance();
    if (!menu.initialised) {
        registerPausePages(field);
        menu.initialised = true;
    }
    pages.Run();
    // kPauseStillOpen is returned until some page resolves.
    if (!pages.AnyResolved()) return kPauseStillOpen;
    // Clearing this flag makes the next pause register the pages again. The pause page is then
    // sent into Deactivating so it leaves through its own transition.
    menu.initialised = false;
    if (ProcessEntryData* entry = pages.GetEntry(pausePage);
        entry != nullptr && (entry->usability == kPageActivated || entry->usability == kPageActivating)) {
        entry->usability = kPageDeactivating;
        entry->usabilityCounter = 0;
    }
    // When no page stored a value, the result is kPauseStillOpen.
    return pages.HasValue(kMenuResultKey) ? pages.GetValue(kMenuResultKey) : kPauseStillOpen;
}

void scriptPauseMenuResults(const std::vector<int>& results) {
    PauseMenuState& menu = pauseState();
    menu.scriptedResults.assign(results.begin(), results.end());
    // Forces a fresh registration once the scripted queue runs out.
    menu.initialised = false;
}
