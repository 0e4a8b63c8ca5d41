#include "engine/core/frame_steps.h"

#include "engine/core/font_control.h"

int FrameBeginStep() {
    FontControl::GetInstance().AgeCompiledRows();
    return 0;
}
