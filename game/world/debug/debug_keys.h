#pragma once
// The debug game inputs ("debug-*"): registered only by the debug cheat code,
// so in a normal run they are never held and nothing here acts.
#include "engine/base/string_code.h"

// Frames the debug input has been held (1 on the frame it is pressed), 0
// while it is up or not registered.
int debugKeyFrames(const char* name);

// A held debug key repeats: it acts on its first frame, then, once held 60
// frames or more, on every frame with an even held count.
bool debugKeyActs(int heldFrames);

// The info line every debug key writes when it acts, under `source`.
void logDebugKey(const char* source, int line, const char* name, int heldFrames);
