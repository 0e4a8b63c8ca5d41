// Cobalt Marchers: process entry point.
#include <memory>
#include <string>

#include "engine/core/cheat_commands.h"
#include "engine/core/command_line.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/main_loop.h"
#include "game/world/cheat_command_hooks.h"
#include "game/world/game_systems.h"
#include "game/world/scene_entry_table.h"

int main(int argc, char** argv) {
    // The engine's subsystems, then the game's, live until the entry returns.
    const auto engine = std::make_unique<Engine>();
    const auto game = std::make_unique<GameSystems>();
    ConnectKitLog();
    FillSceneEntries(GetSceneEntries());
    FillCheatCommandHooks(GetCheatCommandHooks());
    // The launch-option parser reads one command line: the arguments joined
    // by spaces, those holding a space quoted.
    const std::string commandLine = JoinCommandLine(argc, argv);
    return WinMain(commandLine.c_str());
}
