#include "game/menus/pause_menu.h"

#include "engine/media/input_control.h"
#include "game/world/game_systems.h"

int pauseMenu(DrawField*) {
    PauseMenuState& menu = GameSystems::Current().pauseMenu;
    int result = kPauseStillOpen;
    if (!menu.scriptedResults.empty()) {
        result = menu.scriptedResults.front();
        menu.scriptedResults.pop_front();
    } else if (menu.open && InputControl::GetInstance().GetDownFrames(StrCode("pause")) == 1) {
        result = kPauseResume;
    }
    menu.open = result == kPauseStillOpen;
    return result;
}

void scriptPauseMenuResults(const std::vector<int>& results) {
    PauseMenuState& menu = GameSystems::Current().pauseMenu;
    menu.scriptedResults.assign(results.begin(), results.end());
    menu.open = false;
}
