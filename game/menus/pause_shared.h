#pragma once
// What the pause page and its dialogs share: the fade that drives their
// title image, the transitions, the leaving rows and the title drawing.
#include <cstdint>

#include "engine/base/easing.h"
#include "engine/shell/process_manager.h"
#include "game/menus/menu_widgets.h"

class DrawField;

inline constexpr int kPauseTransitionFrames = 16;
inline constexpr int kPauseFadeTop = 16;
inline constexpr int kPausePriority = 31;
inline constexpr double kPauseRowScale = 6.0;

// Bounds the fade to 0..16 once, when the page sets itself up.
void boundPauseFade(BoundedInt& fade);
// Shown this frame: Activated, or Activating past its first counted frame.
bool pausePageShown(const ProcessEntryData* entry);
// One step toward 0, then two toward 16 while shown: up by one per frame
// while shown, down by one otherwise.
void stepPauseFade(BoundedInt& fade, const ProcessEntryData* entry);
// Completes the page's transitions: at once while it is being enabled, else
// after 16 frames.
void updatePauseTransitions(MenuPage page, const ProcessEntryData* entry);
// The first frame of an activation: every row slides in again and the
// cursor row is to be highlighted.
void restartRowSlideIn(MenuEntry* rows, int count, int cursor);
// Every row leaves; the cursor row as the chosen one.
void leaveRows(MenuEntry* rows, int count, int cursor);
// -1, +1 or 0 from up and down (each with the cursor sound); down wins when
// both fire.
int pauseCursorDirection();
// Moves the highlight when the cursor changed.
void moveHighlight(MenuEntry* rows, int before, int after);
// The title image sliding down with the fade, and then the rows.
void drawPausePage(DrawField* field, uint64_t titleSprite, const BoundedInt& fade, MenuEntry* rows, int count);
// Sets up a row: colour, priority 31, scale 6.0, label, place, description.
void setPauseRow(MenuEntry& row, const char* label, int x, int y, int colour, uint64_t description);
