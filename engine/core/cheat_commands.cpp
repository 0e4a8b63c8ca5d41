#include "engine/core/cheat_commands.h"

void runCheatCommands() {}
