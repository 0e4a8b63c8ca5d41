#pragma once
// The in-game pause menu, run every frame while the game is paused: the pause
// page (resume, restart, options, quit) and the confirmation dialogs it opens,
// on the engine's page manager, which the pause borrows from the main menu.
#include <cstdint>
#include <deque>
#include <vector>

#include "engine/base/easing.h"
#include "engine/shell/process_manager.h"
#include "game/menus/menu_widgets.h"

class DrawField;

// Pause-menu results.
inline constexpr int kPauseStillOpen = 0;
inline constexpr int kPauseResume = 1;
inline constexpr int kPauseQuit = 2;
inline constexpr int kPauseRestartStage = 3;
inline constexpr int kPauseRestartBoss = 4;
inline constexpr int kPauseRetry = 5;
inline constexpr int kPauseRestartBossRush = 6;

// The pause page's rows.
enum PauseRow : int32_t {
    kPauseRowResume = 0,
    kPauseRowRestart = 1,
    kPauseRowConfig = 2,
    kPauseRowQuit = 3,
};
inline constexpr int kPauseRowCount = 4;
inline constexpr int kDialogMaxRows = 3;

struct PausePageState {
    // Falls with every full deactivation, so a return starts on RESUME.
    bool initialised = false;
    int32_t cursor = kPauseRowResume;
    MenuEntry rows[kPauseRowCount];
    uint8_t enabled[kPauseRowCount] = {1, 1, 1, 1};
    BoundedInt fade{0};  // 0..16: drives the title image
};

struct PauseDialogState {
    // Falls only when the dialog closes with a result; BACK keeps the cursor.
    bool initialised = false;
    int32_t cursor = 0;
    MenuEntry rows[kDialogMaxRows];
    BoundedInt fade{0};  // 0..16
};

// The menu's state, held by the game's owner.
struct PauseMenuState {
    std::deque<int> scriptedResults;  // the test seam's results still to give
    bool initialised = false;         // pages registered and the pause page open
    PausePageState page;
    PauseDialogState restartStage;
    PauseDialogState restartBoss;
    PauseDialogState retryTraining;
    PauseDialogState quitConfirm;
};
// The current game owner's pause menu.
PauseMenuState& pauseMenuState();

// 0 while a page is open, else the result the pages left.
int pauseMenu(DrawField* field);

// The pause pages; each always returns 0.
int pausePage(ProcessEntryData* entry, DrawField* field);
int restartStageDialog(ProcessEntryData* entry, DrawField* field);
int restartBossDialog(ProcessEntryData* entry, DrawField* field);
int retryTrainingDialog(ProcessEntryData* entry, DrawField* field);
int quitConfirmDialog(ProcessEntryData* entry, DrawField* field);

// Title images (one picture per language) of the pause page and dialogs.
inline constexpr uint64_t kPauseTitleSprite = StrCode("pause-title");
inline constexpr uint64_t kRestartTitleSprite = StrCode("pause-restart-title");
inline constexpr uint64_t kQuitTitleSprite = StrCode("pause-quit-title");

// Prompt labels the pause pages add to the shared move / confirm / back ones.
inline constexpr StringCode kPromptResumeLabel = StrCode("PAUSE_PROMPT_RESUME");
inline constexpr StringCode kPromptHoldLabel = StrCode("PAUSE_PROMPT_HOLD");

// Row descriptions (system texts).
inline constexpr StringCode kPauseDescResume = StrCode("PAUSE_DESC_RESUME");
inline constexpr StringCode kPauseDescRestart = StrCode("PAUSE_DESC_RESTART");
inline constexpr StringCode kPauseDescConfig = StrCode("PAUSE_DESC_CONFIG");
inline constexpr StringCode kPauseDescQuit = StrCode("PAUSE_DESC_QUIT");
inline constexpr StringCode kPauseDescBackToTraining = StrCode("PAUSE_DESC_BACK_TO_TRAINING");
inline constexpr StringCode kDialogDescRestartBoss = StrCode("PAUSE_DESC_RESTART_BOSS");
inline constexpr StringCode kDialogDescRestartStage = StrCode("PAUSE_DESC_RESTART_STAGE");
inline constexpr StringCode kDialogDescRestartStageHold = StrCode("PAUSE_DESC_RESTART_STAGE_HOLD");
inline constexpr StringCode kDialogDescRetry = StrCode("PAUSE_DESC_RETRY");
inline constexpr StringCode kDialogDescRestartBossRush = StrCode("PAUSE_DESC_RESTART_BOSSRUSH");
inline constexpr StringCode kDialogDescRestartBossRushHold = StrCode("PAUSE_DESC_RESTART_BOSSRUSH_HOLD");
inline constexpr StringCode kDialogDescBack = StrCode("PAUSE_DESC_DIALOG_BACK");
inline constexpr StringCode kDialogDescQuitHold = StrCode("PAUSE_DESC_QUIT_HOLD");
inline constexpr StringCode kDialogDescNo = StrCode("PAUSE_DESC_NO");

// Test seam: the results of the next calls, one a call, before any page runs.
void scriptPauseMenuResults(const std::vector<int>& results);
