/*
 * Reads a debug key's held-frame count from the input singleton, turns it into act-or-wait by the
 * repeat rule, and logs each action.
 */
#include "game/world/debug/debug_keys.h"

#include "engine/base/log.h"
#include "engine/media/input_control.h"

namespace {
constexpr int kRepeatAfterFrames = 60;
}  // namespace

int debugKeyFrames(const char* name) { return InputControl::GetInstance().GetDownFrames(StrCode(name)); }

bool debugKeyActs(int heldFrames) {
    // Held counts 1, 60, 62, 64 act; counts 2 to 59 and odd counts from 61 do not.
    return heldFrames == 1 || (heldFrames >= kRepeatAfterFrames && heldFrames % 2 == 0);
}

void logDebugKey(const char* source, int line, const char* name, int heldFrames) {
    Log::Info(source, "Log_DebugKey @ L%d / keydown [`%s`]: %d.", line, name, heldFrames);
}
