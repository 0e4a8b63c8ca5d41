// Cobalt Marchers: process entry point.
#include <string>

#include "engine/core/app_class.h"
#include "engine/core/command_line.h"

int main(int argc, char** argv) {
    // The launch options are parsed from one command line, as the arguments
    // would arrive on the game's original platform.
    const std::string commandLine = JoinCommandLine(argc, argv);
    AppClass& app = AppClass::GetInstance();
    app.SetupLaunchOptions(commandLine.c_str());
    app.LogOutLaunchOptions();
    return 0;
}
