// The four confirmation dialogs of the pause page. One design: two or three
// rows, one of them BACK / NO; a confirming row acts on a press, or on a hold
// of more than its limit of frames while its label counts down.
#include <cstdio>

#include "engine/base/look_basics.h"
#include "engine/media/button_prompt.h"
#include "game/menus/menu_codes.h"
#include "game/menus/menu_page.h"
#include "game/menus/pause_menu.h"
#include "game/menus/pause_shared.h"
#include "game/menus/prompt_labels.h"
#include "game/world/entities/game_control.h"

namespace {
// Colour of the rows that end or restart play: every hold row and the training RETRY row.
constexpr int kWarningRed = 0x990000;
// Hold rows act only when the held frame count is strictly greater than the limit. With 32, the
// boss dialog's restart-stage row and the boss-rush row act on frame 33 of a hold. The quit YES
// row acts on frame 21.
constexpr int kRestartHoldFrames = 32;
constexpr int kQuitHoldFrames = 20;
// When trainingStage equals this value, the retry dialog's first row becomes a hold row that
// restarts the boss rush instead of a pressed RETRY.
constexpr int kBossRushTrainingStage = 99;
// Filled with holdLimit minus the frames held. With a limit of 32, it reads 31 on the first held
// frame and 0 on the 32nd.
constexpr char kHoldCountdown[] = "Are you sure? %d";

// kPress acts on an ok press. kHold acts only through a held ok. kBack leaves the dialog without a
// result.
enum class RowKind { kPress, kHold, kBack };

struct DialogRow {
    const char* label;
    int x, y, colour;
    RowKind kind;
    int holdLimit;  // frames ok must be held beyond, for a hold row
    int result;     // the pause's result, for a press or hold row
    StringCode description;
    // Replaces description while the countdown shows.
    StringCode holdDescription;
};

// What one dialog is, as of this frame.
struct DialogDesign {
    // The page function itself, used as its key for Close and Back.
    MenuPage page;
    int rowCount;
    // Only the first rowCount entries are used.
    DialogRow rows[kDialogMaxRows];
    // Each of the four designs opens on its BACK or NO row.
    int initialCursor;
    bool holdPromptOnHoldRow;  // the ok prompt reads "hold" on the hold row
    bool quietChoices;         // no decide sound on a press; BACK by ok only cancels
    uint64_t titleSprite;
};

// The row cancel jumps to. Falls back to the last row when no kBack row exists.
int backRow(const DialogDesign& d) {
    for (int i = 0; i < d.rowCount; ++i)
        if (d.rows[i].kind == RowKind::kBack) return i;
    return d.rowCount - 1;
}

// Returns -1 when there is no hold row. Callers compare against it before any indexing.
int holdRow(const DialogDesign& d) {
    for (int i = 0; i < d.rowCount; ++i)
        if (d.rows[i].kind == RowKind::kHold) return i;
    return -1;
}

void applyRow(MenuEntry& entry, const DialogRow& row) {
    setPauseRow(entry, row.label, row.x, row.y, row.colour, row.description);
}

// Runs only when initialised is false. That happens on the first opening and after
// finishWithResult, so a dialog left by BACK keeps its cursor.
void setUpDialog(PauseDialogState& s, const DialogDesign& d) {
    s.cursor = d.initialCursor;
    for (int i = 0; i < d.rowCount; ++i) applyRow(s.rows[i], d.rows[i]);
    boundPauseFade(s.fade);
    s.initialised = true;
}

// Rows that do not count down follow the design every frame (the retry
// dialog's first row follows the training mode, the quit row the run kind).
void refreshStillRows(PauseDialogState& s, const DialogDesign& d) {
    for (int i = 0; i < d.rowCount; ++i)
        if (d.rows[i].kind != RowKind::kHold) applyRow(s.rows[i], d.rows[i]);
}

void requestDialogPrompts(const PauseDialogState& s, const DialogDesign& d) {
    ButtonPrompt::Request(kPromptMoveLabel, StrCode("menu-up"));
    ButtonPrompt::Request(kPromptMoveLabel, StrCode("menu-down"));
    // The retry dialog turns this off, so its boss-rush hold row still shows the confirm prompt.
    const bool onHold = s.cursor == holdRow(d) && d.holdPromptOnHoldRow;
    ButtonPrompt::Request(onHold ? kPromptHoldLabel : kPromptConfirmLabel, StrCode("ok"));
    ButtonPrompt::Request(kPromptBackLabel, StrCode("cancel"));
}

// Stores the result under kMenuResultKey, where pauseMenu reads it, and closes this page. Clearing
// initialised makes the next opening start from initialCursor again.
void finishWithResult(PauseDialogState& s, const DialogDesign& d, int result) {
    ProcessManager& pages = ProcessManager::GetInstance();
    pages.SetValue(result, kMenuResultKey);
    pages.Close(d.page);
    s.initialised = false;
    leaveRows(s.rows, d.rowCount, s.cursor);
}

void goBack(PauseDialogState& s, const DialogDesign& d) {
    // Back leaves without a result and leaves initialised set.
    ProcessManager::GetInstance().Back(d.page, false);
    leaveRows(s.rows, d.rowCount, s.cursor);
}

// Cancel: off BACK it only moves there, on BACK it returns. True when left.
bool readDialogCancel(PauseDialogState& s, const DialogDesign& d) {
    playMenuSound(kMenuCancelSE);
    if (s.cursor != backRow(d)) {
        s.cursor = backRow(d);
        return false;
    }
    // A cancel on BACK plays the cancel and then the decide sound.
    playMenuSound(kMenuDecideSE);
    goBack(s, d);
    return true;
}

void readDialogOk(PauseDialogState& s, const DialogDesign& d) {
    const DialogRow& row = d.rows[s.cursor];
    // On a non-quiet design, BACK by ok plays both decide and cancel. The quiet retry dialog plays
    // only cancel.
    if (!d.quietChoices) playMenuSound(kMenuDecideSE);
    if (row.kind == RowKind::kBack) {
        playMenuSound(kMenuCancelSE);
        goBack(s, d);
    } else {
        // Only press rows reach this branch, because an ok on the hold row is not passed to
        // readDialogOk.
        finishWithResult(s, d, row.result);
    }
}

// With ok held on the hold row: act past the limit, else count down.
void readDialogHold(PauseDialogState& s, const DialogDesign& d, int held) {
    const int row = holdRow(d);
    const DialogRow& hold = d.rows[row];
    if (held > hold.holdLimit) {
        playMenuSound(kMenuDecideSE);
        finishWithResult(s, d, hold.result);
        return;
    }
    // Every visible field is rewritten, because restoreHoldRow puts the design's values back as
    // soon as ok is up.
    MenuEntry& entry = s.rows[row];
    std::snprintf(entry.text, sizeof entry.text, kHoldCountdown, hold.holdLimit - held);
    entry.description = hold.holdDescription;
    entry.colour = hold.colour;
    entry.x = hold.x;
    entry.y = hold.y;
}

void readDialogInputs(PauseDialogState& s, const DialogDesign& d) {
    const int before = s.cursor;
    if (const int direction = pauseCursorDirection(); direction != 0)
        s.cursor = ((s.cursor + direction) % d.rowCount + d.rowCount) % d.rowCount;
    const bool ok = menuPressed("ok");
    const bool cancel = menuPressed("cancel");
    // Only a cancel that left the dialog returns here. A cancel that just moved the cursor to BACK
    // carries on, so the highlight follows.
    if (cancel && !ok && readDialogCancel(s, d)) return;
    moveHighlight(s.rows, before, s.cursor);
    // A press on the hold row does nothing by itself. The held-frame count drives that row.
    if (ok && !cancel && s.cursor != holdRow(d)) {
        readDialogOk(s, d);
        return;
    }
    const int held = menuHeldFrames("ok");
    // The first held frame (1) already starts the countdown.
    if (held >= 1 && s.cursor == holdRow(d) && holdRow(d) >= 0) readDialogHold(s, d, held);
}

// The hold row reads its own label whenever ok is up or a notice shows.
void restoreHoldRow(PauseDialogState& s, const DialogDesign& d) {
    const int row = holdRow(d);
    if (row < 0) return;
    // While ok is held and no notice shows, the row keeps whatever readDialogHold wrote. On
    // release, the label, description, colour and place return from the design.
    if (menuHeldFrames("ok") >= 1 && !unlockNoticeShowing()) return;
    applyRow(s.rows[row], d.rows[row]);
}

// Called every frame with a freshly built design. restoreHoldRow runs before the inputs, so a
// countdown written this frame reaches the draw. Unlike pausePage, initialised is not cleared on
// deactivation.
int runDialog(PauseDialogState& s, const DialogDesign& d, ProcessEntryData* entry, DrawField* field) {
    if (!s.initialised) setUpDialog(s, d);
    // Designs are rebuilt each frame from GameControl, so these rows follow changes at once.
    refreshStillRows(s, d);
    stepPauseFade(s.fade, entry);
    if (pausePageShown(entry) && !unlockNoticeShowing()) requestDialogPrompts(s, d);
    if (isFirstVisitFrame(entry)) restartRowSlideIn(s.rows, d.rowCount, s.cursor);
    updatePauseTransitions(d.page, entry);
    restoreHoldRow(s, d);
    if (entry->usability == kPageActivated && !unlockNoticeShowing()) readDialogInputs(s, d);
    // Drawing continues while the page is Activating or Deactivating, so the title fades in and
    // out.
    if (entry->usability != kPageDeactivated) drawPausePage(field, d.titleSprite, s.fade, s.rows, d.rowCount);
    return 0;
}

PauseMenuState& pauseState() { return pauseMenuState(); }

// A BACK row at y 464 for the two-row designs, placed at the given x.
DialogRow backRowAt(int x) {
    return {"BACK", x, 464, kBlack, RowKind::kBack, 0, 0, kDialogDescBack, 0};
}
}  // namespace

int restartStageDialog(ProcessEntryData* entry, DrawField* field) {
    // Two rows: a pressed RESTART THIS STAGE, and BACK.
    const DialogDesign d{restartStageDialog,
                         2,
                         {{"RESTART THIS STAGE", 300, 400, kBlack, RowKind::kPress, 0, kPauseRestartStage,
                           kDialogDescRestartStage, 0},
                          backRowAt(320)},
                         1,
                         true,
                         false,
                         kRestartTitleSprite};
    return runDialog(pauseState().restartStage, d, entry, field);
}

int restartBossDialog(ProcessEntryData* entry, DrawField* field) {
    // The boss restart acts on a press. The whole-stage restart is red and needs a hold past 32
    // frames.
    const DialogDesign d{restartBossDialog,
                         3,
                         {{"RESTART BOSS FIGHT", 300, 400, kBlack, RowKind::kPress, 0, kPauseRestartBoss,
                           kDialogDescRestartBoss, 0},
                          {"RESTART THIS STAGE", 320, 464, kWarningRed, RowKind::kHold, kRestartHoldFrames,
                           kPauseRestartStage, kDialogDescRestartStage, kDialogDescRestartStageHold},
                          {"BACK", 340, 528, kBlack, RowKind::kBack, 0, 0, kDialogDescBack, 0}},
                         2,
                         true,
                         false,
                         kRestartTitleSprite};
    return runDialog(pauseState().restartBoss, d, entry, field);
}

int retryTrainingDialog(ProcessEntryData* entry, DrawField* field) {
    const bool bossRush = GameControl::GetInstance().trainingStage == kBossRushTrainingStage;
    const DialogRow first =
        bossRush ? DialogRow{"RESTART BOSSRUSH", 320, 400, kWarningRed, RowKind::kHold, kRestartHoldFrames,
                             kPauseRestartBossRush, kDialogDescRestartBossRush, kDialogDescRestartBossRushHold}
                 : DialogRow{"RETRY", 320, 400, kWarningRed, RowKind::kPress, 0, kPauseRetry, kDialogDescRetry, 0};
    // Quiet choices: a press plays no decide sound.
    const DialogDesign d{retryTrainingDialog, 2, {first, backRowAt(340)}, 1, false, true, kRestartTitleSprite};
    return runDialog(pauseState().retryTraining, d, entry, field);
}

int quitConfirmDialog(ProcessEntryData* entry, DrawField* field) {
    // YES returns kPauseQuit either way. Only its description changes with training.
    const StringCode quitDescription =
        GameControl::GetInstance().training ? kPauseDescBackToTraining : kPauseDescQuit;
    const DialogDesign d{quitConfirmDialog,
                         2,
                         {{"YES", 300, 400, kWarningRed, RowKind::kHold, kQuitHoldFrames, kPauseQuit,
                           quitDescription, kDialogDescQuitHold},
                          {"NO", 320, 464, kBlack, RowKind::kBack, 0, 0, kDialogDescNo, 0}},
                         1,
                         true,
                         false,
                         kQuitTitleSprite};
    return runDialog(pauseState().quitConfirm, d, entry, field);
}
