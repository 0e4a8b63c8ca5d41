#include "engine/shell/cheat_table.h"

#include <string>

#include "engine/media/input_control.h"
#include "engine/shell/cheat_commands.h"
#include "engine/shell/cheat_menu.h"
#include "kit/input.h"
#include "kit/time.h"
#include "kit/window.h"

namespace {

enum class Kind { Command, Toggle, Submenu };

// One row of the menu: key, parent, kind, label, description.
struct CheatRow {
    const char* key;
    const char* parent;
    Kind kind;
    const char* label;
    const char* description;
};

constexpr Kind C = Kind::Command;
constexpr Kind T = Kind::Toggle;
constexpr Kind S = Kind::Submenu;  // an entry that gets children

// The children of the root up to "override-bgm", each submenu followed by
// its children (the generated ones and the game's are added where the table
// names them).
constexpr CheatRow kHeadRows[] = {
    {"OPstats", "root", C, "instant win stats", "get some overpowered stats."},
    {"heal", "root", C, "fullheal", "fully heal your character."},
    {"die", "root", C, "death", "set your character's HP to 0."},
    {"jumptoboss", "root", C, "go to boss battle", "skip the entire stage and jump to boss battle."},
    {"rewind_active", "root", T, "rewind time",
     "Rewind the time.  Must be activated beforehand.\n(BACKSPACE key to activate. intended to be used with No Tempo "
     "mode)"},
    {"stagejump", "root", S, "change stage", "change stage and scenario. player character remains the same."},
    // (the game's stage jumps)
    {"ending", "root", S, "invoke ending", "invoke ending sequence."},
    // (the game's endings)
    {"unlock-things", "root", S, "unlock bunch of things", "bunch of things are unlocked."},
    {"unlock-bunch-o-thing-silently", "unlock-things", C, "silently unlock", "skips notification."},
    {"unlock-bunch-o-thing", "unlock-things", C, "normal", "notifications are shown. it may take a long time!"},
    {"godmode", "root", T, "no damage", "you don't take damage."},
    {"override-bgm", "root", S, "Override BGM", "Play different BGM during gameplay."},
    // (the game's music toggles)
};

constexpr CheatRow kAchievementRows[] = {
    {"acunlock", "root", S, "unlock achievement",
     "unlock achievement(s) and display the 'achievement unlocked' window."},
    {"aclock", "root", C, "lock all achievements", "lock achievements."},
    // (the game's achievement commands, under "acunlock")
};

constexpr CheatRow kTailRows[] = {
    {"savetest", "root", C, "SavePlayerState test", "testing..."},
    {"loadtest", "root", C, "LoadPlayerState test", "testing..."},
    {"toggle-drawcall-counter", "root", C, "Toggle Counter", "Displays upper-left"},
    {"toggle-door-lite", "root", C, "Toggle door litemode", "Toggle sc2 stage4 door draw algorithm"},
    {"toggle-hpbar-mode", "root", C, "Toggle HP bar mode", "Toggle HP bar drawing mode"},
    {"add-100loops", "root", C, "Add 100 loops", "Adds 100 to mus_loops variable.  it can cause some havoc."},
    {"add-1000loops", "root", C, "Add 1000 loops", "Adds 1000 to mus_loops variable.  it will cause some havoc."},
    {"add-10000loops", "root", C, "Add 10000 loops",
     "Adds 10000 to mus_loops variable.  this is most likely a bad idea."},
    {"recordmode", "root", T, "Replay test: Record", "testing some replay feature"},
    {"replaymode", "root", T, "Replay test: Play", "play"},
    {"replay-debuginfo", "root", T, "Replay test: Show debug info", "debug"},
    {"replay-cheataccuracy", "root", T, "Replay test: Cheat Accuracy", "scores will be halved while replay playback"},
};

constexpr int32_t kOpenKey = 39;       // Semicolon
constexpr int32_t kOpenPadButton = 10005;  // any pad's BACK
constexpr int32_t kRewindKey = 14;     // Backspace

void Add(const CheatRow& row) {
    CheatMenu& menu = CheatMenu::GetInstance();
    if (row.kind == Kind::Toggle)
        menu.AddToggle(row.key, row.parent, row.label, row.description);
    else  // commands and submenus alike: a submenu is an entry with children
        menu.AddEntry(row.key, row.parent, row.label, row.description);
}

// Adds the rows up to and including `key`.
const CheatRow* AddThrough(const CheatRow* row, const char* key) {
    for (;; ++row) {
        Add(*row);
        if (std::string(row->key) == key) return row + 1;
    }
}

// The game's children of a submenu, right after the submenu's row.
void AddGameEntries(const char* submenu) {
    const CheatCommandHooks& hooks = GetCheatCommandHooks();
    if (hooks.addSubmenuEntries != nullptr) hooks.addSubmenuEntries(submenu);
}

}  // namespace

void buildCheatTable() {
    CheatMenu& menu = CheatMenu::GetInstance();
    if (menu.tableBuilt) return;
    menu.tableBuilt = true;
    menu.RegisterOpenInput(kOpenKey);
    menu.RegisterOpenInput(kOpenPadButton);

    const CheatRow* row = AddThrough(kHeadRows, "stagejump");
    AddGameEntries("stagejump");
    row = AddThrough(row, "ending");
    AddGameEntries("ending");
    AddThrough(row, "override-bgm");
    AddGameEntries("override-bgm");
    for (const CheatRow& r : kAchievementRows) Add(r);
    AddGameEntries("acunlock");
    for (const CheatRow& r : kTailRows) Add(r);

    InputControl::GetInstance().RegisterDefault("debug-rewind", kRewindKey);
}

bool CheatStartupKeysHeld() {
    for (int key : kCheatStartupHeldKeys)
        if (!kit::IsKeyDown(key)) return false;
    for (int key : kCheatStartupUpKeys)
        if (kit::IsKeyDown(key)) return false;
    return true;
}

bool CheckCheatStartupKeys() {
    if (!CheatStartupKeysHeld()) return false;
    kit::WaitMs(kCheatStartupGapMs);
    // The kit's keyboard state follows the window system's events as the
    // pump delivers them; a closed window shows up again at the next pump.
    kit::ProcessMessage();
    if (!CheatStartupKeysHeld()) return false;
    buildCheatTable();
    return true;
}

