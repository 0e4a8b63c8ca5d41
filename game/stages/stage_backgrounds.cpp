#include "game/stages/stage_backgrounds.h"

// Stand-in: nothing yet; still lacks the background drawers that read GameControl::stageBackgroundRestartFlag.
