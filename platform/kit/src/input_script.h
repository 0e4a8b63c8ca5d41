#pragma once
// Internal to the kit: input scripts, lines "FRAME KEY down|up" that press
// and release keys at given drawn frames (frame 1 runs until the first flip).
// The message pump's frame hook applies them at that frame's first pump call,
// before its events, so a scripted press is seen by every snapshot taken
// after that call. The
// script of the environment variable KIT_INPUT_SCRIPT is loaded at the first
// pump call; tests may set one directly.
#include <cstdint>
#include <string>
#include <vector>

namespace kit::detail {

struct ScriptedKey {
    int64_t frame;
    int code;
    bool down;
};

// Parses a script. Empty lines and lines starting with '#' are skipped;
// malformed lines are logged with `origin` and their line number and skipped.
// The result is ordered by frame, file order kept within one frame.
std::vector<ScriptedKey> ParseInputScript(const std::string& text, const char* origin);

// Replaces the running script. Lines for frames that have already passed are
// applied at the next pump call.
void SetInputScript(std::vector<ScriptedKey> lines);

// Reads and runs a script file; false (logged) when it cannot be read.
bool LoadInputScriptFile(const char* path);

// Runs the script named by KIT_INPUT_SCRIPT, when it names one; false when
// it names none or the file cannot be read.
bool LoadInputScriptFromEnvironment();

// Calls `apply` for every pending line up to and including `frame`, in order,
// and forgets them. On the first call the environment's script is loaded
// unless a script was set before.
void TakeScriptedKeys(int64_t frame, void (*apply)(int code, bool down));

}  // namespace kit::detail
