#include "game/menus/pause_menu.h"

#include <deque>

#include "engine/media/input_control.h"

namespace {
std::deque<int>& scripted() {
    static std::deque<int> results;
    return results;
}

// Open since the first call after the last result: the press that paused
// the game does not also resume it.
bool menuOpen = false;
}  // namespace

int pauseMenu(DrawField*) {
    int result = kPauseStillOpen;
    if (!scripted().empty()) {
        result = scripted().front();
        scripted().pop_front();
    } else if (menuOpen && InputControl::GetInstance().GetDownFrames(StrCode("pause")) == 1) {
        result = kPauseResume;
    }
    menuOpen = result == kPauseStillOpen;
    return result;
}

void scriptPauseMenuResults(const std::vector<int>& results) {
    scripted().assign(results.begin(), results.end());
    menuOpen = false;
}
