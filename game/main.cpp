// Cobalt Marchers: process entry point.
#include <string>

#include "engine/core/app_class.h"
#include "engine/core/command_line.h"

int main(int argc, char** argv) {
    // The launch-option parser reads one command line: the arguments joined
    // by spaces, those holding a space quoted.
    const std::string commandLine = JoinCommandLine(argc, argv);
    AppClass& app = AppClass::GetInstance();
    app.SetupLaunchOptions(commandLine.c_str());
    app.LogOutLaunchOptions();
    return 0;
}
