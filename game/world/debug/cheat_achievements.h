#pragma once
// The game's achievement commands of the debug cheat menu: one command
// "acunlock--" + name under "acunlock" for each achievement it can unlock,
// and the achievements the commands chosen this frame unlock.
#include <vector>

#include "engine/base/string_code.h"

// The achievements the commands unlock, in menu order.
inline constexpr int kCheatAchievementCount = 20;
extern const char* const kCheatAchievements[kCheatAchievementCount];

// Key of an achievement's command: StrCode("acunlock--" + name).
StringCode CheatAchievementKeyCode(const char* achievement);

// Adds the achievement commands under "acunlock" in menu order; any other
// submenu gets none.
void addCheatAchievementEntries(const char* submenu);
// Appends the codes of the achievements whose command was chosen this frame,
// in menu order.
void chosenCheatAchievements(std::vector<StringCode>& chosen);
