/*
 * Reads menu inputs by name from the input singleton, plays menu sounds through the sound
 * singleton and opens pages through the page manager, recording where back returns to. Each input
 * query hashes the name again on every call.
 */
#include "game/menus/menu_page.h"

#include "engine/media/input_control.h"
#include "engine/media/sound_control.h"
#include "game/menus/menu_codes.h"
#include "game/menus/menu_state.h"

namespace {
// With these values a held input fires on frame 1, then on frames 40, 45, 50 and so on.
constexpr int kRepeatStartFrames = 40;
constexpr int kRepeatEveryFrames = 5;
}  // namespace

void playMenuSound(StringCode sound) { SoundControl::GetInstance().PlaySE(sound, 1.0, 1.0, 0, 0); }


int menuHeldFrames(const char* input) { return InputControl::GetInstance().GetDownFrames(StrCode(input)); }

bool menuPressed(const char* input) { return menuHeldFrames(input) == 1; }

bool menuRepeats(const char* input) {
    const int held = menuHeldFrames(input);
    return held == 1 || (held >= kRepeatStartFrames && held % kRepeatEveryFrames == 0);
}

bool isFirstVisitFrame(const ProcessEntryData* entry) {
    return entry->usability == kPageActivating && entry->usabilityCounter == 1;
}

void openMenuPage(MenuPage page, MenuPage next, bool wait) {
    ProcessManager& pages = ProcessManager::GetInstance();
    pages.SwitchTo(page, next, wait);
    // The return page is set after the switch, and only when the manager has an entry for next.
    if (ProcessEntryData* opened = pages.GetEntry(next)) opened->returnPage = page;
}

bool unlockNoticeShowing() { return menuScreens().unlockNoticeShowing; }
