#pragma once
// The in-game pause menu, run every frame while the game is paused.
// Stand-in: no pages; results come from a script (or "pause" resumes); still lacks the pause, confirmation and restart pages.
#include <deque>
#include <vector>

class DrawField;

// Pause-menu results.
inline constexpr int kPauseStillOpen = 0;
inline constexpr int kPauseResume = 1;
inline constexpr int kPauseQuit = 2;
inline constexpr int kPauseRestartStage = 3;
inline constexpr int kPauseRestartBoss = 4;
inline constexpr int kPauseRetry = 5;
inline constexpr int kPauseRestartBossRush = 6;

// The menu's state, held by the game's owner.
struct PauseMenuState {
    std::deque<int> scriptedResults;  // the test seam's results still to give
    // Open since the first call after the last result: the press that paused
    // the game does not also resume it.
    bool open = false;
};

// 0 while a page is open, else the result the pages left.
int pauseMenu(DrawField* field);

// Test seam: the results of the next calls, one a call, before any key is
// read; the menu counts as freshly opened again.
void scriptPauseMenuResults(const std::vector<int>& results);
