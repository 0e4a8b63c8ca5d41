#include "game/stages/stage_backgrounds.h"

// Stand-in: the flag only; still lacks the background drawers that read it.
uint8_t stageBackgroundRestartFlag = 0;
