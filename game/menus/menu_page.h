#pragma once
// The steps every menu page shares: reading its inputs by name, knowing the
// first counted frame of a visit, opening the next page and leaving.
#include "engine/base/string_code.h"
#include "engine/shell/process_manager.h"

// Frames the named input has been held (0 when it is not registered).
int menuHeldFrames(const char* input);
// Held frames exactly 1.
bool menuPressed(const char* input);
// A cursor move: pressed, or held 40 frames and then every 5th frame.
bool menuRepeats(const char* input);

// The first counted frame of an activation: lay out and open the cursor's entry.
bool isFirstVisitFrame(const ProcessEntryData* entry);

// Opens `next` from `page`; with `wait` the next page's animations start once
// this page has finished leaving. Back from `next` returns to `page`.
void openMenuPage(MenuPage page, MenuPage next, bool wait);

// Whether the main menu's unlock notice is on screen this frame.
bool unlockNoticeShowing();
