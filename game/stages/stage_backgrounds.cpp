#include "game/stages/stage_backgrounds.h"

#include "game/world/entities/game_control.h"

// Stand-in: still lacks the background drawers that read GameControl::stageBackgroundRestartFlag and the cue.
int32_t& backgroundCue() { return GameControl::GetInstance().backgroundWork.i32[kBackgroundCueWord]; }
