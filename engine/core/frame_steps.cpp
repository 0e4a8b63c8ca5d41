#include "engine/core/frame_steps.h"

int FrameBeginStep() { return 0; }
