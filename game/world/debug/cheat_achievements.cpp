/*
 * Fills the "acunlock" cheat submenu from the fixed name table and reads the chosen commands back.
 * Both functions walk the same table, so entries are added and checked in the same order.
 */
#include "game/world/debug/cheat_achievements.h"

#include <string>

#include "engine/shell/cheat_menu.h"

const char* const kCheatAchievements[kCheatAchievementCount] = {
    "sc1-clear1",           "sc1-clear2",          "sc1-clear3",         "sc1-attack-combo-8",
    "sc1-charge-attack",    "sc1-graze-100",       "sc1-power-10-clear", "sc1-power-30",
    "stage-fullcombo",      "tutorial-complete",   "sc2-clear1",         "sc2-clear2",
    "sc2-clear3",           "sc2-flower-microskill", "sc2-supercharge-flower", "sc2-power-10-clear",
    "sc2-flower-inv",       "sc2-wideattack",      "sc2-spearattack",    "sc2-multiattack",
};

StringCode CheatAchievementKeyCode(const char* achievement) {
    return StrCode(std::string("acunlock--") + achievement);
}

void addCheatAchievementEntries(const char* submenu) {
    if (std::string(submenu) != "acunlock") return;
    CheatMenu& menu = CheatMenu::GetInstance();
    for (const char* name : kCheatAchievements) {
        const std::string n = name;
        // This id and CheatAchievementKeyCode each write the "acunlock--" prefix separately, so
        // the two must stay equal or a chosen command is never seen.
        menu.AddEntry(("acunlock--" + n).c_str(), "acunlock", name, ("Unlock achievement: " + n).c_str());
    }
}

void chosenCheatAchievements(std::vector<StringCode>& chosen) {
    for (const char* name : kCheatAchievements) {
        // The code pushed is of the plain achievement name, not of the command id that was
        // checked.
        if (CheatMenu::IsActive(CheatAchievementKeyCode(name))) chosen.push_back(StrCode(name));
    }
}
