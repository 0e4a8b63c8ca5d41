#pragma once
// The debug cheat commands run once a frame by the main loop.
// Stand-in: does nothing; still lacks every command of the cheat table.

void runCheatCommands();
