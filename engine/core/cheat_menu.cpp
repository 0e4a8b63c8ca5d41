/*
 * Holds the single cheat menu; every query reports an inactive entry, and the key check does
 * nothing.
 */
#include "engine/core/cheat_menu.h"

CheatMenu& CheatMenu::GetInstance() {
    static CheatMenu instance;
    return instance;
}

bool CheatMenu::IsActive(StringCode) { return false; }

void CheatMenu::CheckMenuKey() {}
