// Cobalt Marchers: process entry point.
#include <string>

#include "engine/core/cheat_commands.h"
#include "engine/core/command_line.h"
#include "engine/core/log.h"
#include "engine/core/main_loop.h"
#include "game/world/debug/cheat_command_hooks.h"
#include "game/world/run/scene_entry_table.h"

int main(int argc, char** argv) {
    ConnectKitLog();
    FillSceneEntries(GetSceneEntries());
    FillCheatCommandHooks(GetCheatCommandHooks());
    // The launch-option parser reads one command line: the arguments joined
    // by spaces, those holding a space quoted.
    const std::string commandLine = JoinCommandLine(argc, argv);
    return WinMain(nullptr, nullptr, commandLine.c_str(), 0);
}
