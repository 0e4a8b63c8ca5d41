#pragma once
// What the menus open or show that lives on a floor above them: the training
// menu page and the boss rush's result panel (training), the opening and the
// calibration scenes (scenes). The game hands them in at start-up; until
// then the menus go without them.
#include <cstdint>

#include "engine/shell/process_manager.h"
#include "engine/base/string_code.h"

class DrawField;

// The opening scene the title page plays.
inline constexpr StringCode kNormalOpeningScene = 0x00000652553252D6ull;
static_assert(StrCode("normal") == kNormalOpeningScene);

struct MenuHooks {
    // The training menu page: registered with the other pages and opened
    // from the practice page, so it is also the page's key.
    MenuPage trainingMenuPage = nullptr;
    // A non-zero scene code starts that opening (0); code 0 plays one frame:
    // 0 while it runs, 1 once it is over or when none is set.
    int (*playOpeningScene)(DrawField* field, StringCode scene) = nullptr;
    // One frame of the calibration scene at `priority`: 1 once it has
    // finished; a null field and priority -1 set it up afresh.
    int (*calibrationScene)(DrawField* field, int priority) = nullptr;
    // The boss rush's result panel under the game-over titles.
    void (*drawTrainingResultPanel)(DrawField* field, double top, int timer, double offset) = nullptr;
};

void setMenuHooks(const MenuHooks& hooks);
const MenuHooks& menuHooks();
