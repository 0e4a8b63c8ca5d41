// Cobalt Marchers: process entry point.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "engine/base/command_line.h"
#include "engine/base/log.h"
#include "engine/shell/cheat_commands.h"
#include "engine/shell/engine.h"
#include "engine/shell/main_loop.h"
#include "game/assembly/cheat_command_hooks.h"
#include "game/assembly/floor_hooks.h"
#include "game/assembly/game_systems.h"
#include "game/assembly/run_report.h"
#include "game/assembly/scene_entry_table.h"
#include "game/menus/start_seam.h"
#include "kit/seams.h"

int main(int argc, char** argv) {
    // A bad testing seam stops here, before any file is read or written.
    connectFloors();
    std::optional<StartRequest> startRequest;
    std::string seamError;
    if (!kit::CheckSeamValues(&seamError) || !LoadStartSeamFromEnvironment(&startRequest, &seamError) ||
        !checkRunReportSeam(&seamError)) {
        std::fprintf(stderr, "%s\n", seamError.c_str());
        return kBadStartSeamExitCode;
    }
    // The engine's subsystems, then the game's, live until the entry returns;
    // the scenes the engine calls outlive both.
    GameSceneEntries scenes;
    const auto engine = std::make_unique<Engine>();
    const auto game = std::make_unique<GameSystems>();
    game->startSeam.pending = startRequest;
    ConnectKitLog();
    SetSceneEntries(&scenes);
    FillCheatCommandHooks(GetCheatCommandHooks());
    // The launch-option parser reads one command line: the arguments joined
    // by spaces, those holding a space quoted.
    const std::string commandLine = JoinCommandLine(argc, argv);
    const int exitCode = WinMain(commandLine.c_str());
    writeRunReportIfAsked();
    return exitCode;
}
