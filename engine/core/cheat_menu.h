#pragma once
// The debug cheat menu: toggles and one-shot commands queried by StringCode,
// enabled only by the cheat table built at start-up.
// Stand-in: always disabled; still lacks the entries, the open input (CheckMenuKey does nothing) and the modal menu.
#include "engine/core/string_code.h"

class CheatMenu {
public:
    static CheatMenu& GetInstance();

    // Whether the entry of `code` is active; false while the menu is disabled.
    static bool IsActive(StringCode code);
    // Opens the menu on its key; nothing while it is disabled.
    void CheckMenuKey();

private:
    CheatMenu() = default;
};
