#pragma once
// Turns a debug cheat toggle on as the cheat menu leaves it after a visit
// (the menu enabled, the toggle ON). The next test's fresh menu has it off.
#include "engine/shell/cheat_menu.h"

inline void TurnOnCheatToggle(const char* key) {
    CheatMenu& menu = CheatMenu::GetInstance();
    menu.AddToggle(key, "root", key, "");
    menu.entries.find(StrCode(key)).value().state = true;
    menu.enabled = true;
    menu.anyToggleOn = true;
}
