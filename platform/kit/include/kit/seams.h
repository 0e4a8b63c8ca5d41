#pragma once
// The testing seams the kit reads from the environment (KIT_MAX_FRAMES,
// KIT_TIME, KIT_RENDERER, KIT_RASTER, KIT_SCREENSHOT, KIT_INPUT_SCRIPT,
// KIT_RECORD_INPUT, KIT_FRAME_TIMES), checked together before the process
// reads or writes anything, so that a mistyped value stops the start instead
// of quietly meaning something else.
#include <string>

namespace kit {

// False at the first bad value, with one line naming the variable and what
// is wrong in `error`. An unset or empty variable is off and always good.
bool CheckSeamValues(std::string* error);

}  // namespace kit
