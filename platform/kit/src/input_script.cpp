/*
 * Turns "FRAME KEY down|up" text into a list of key lines ordered by frame, and holds one running
 * script in a function-static state. TakeScriptedKeys hands lines out as frames advance. `next` is
 * a cursor into the sorted list, and every line before it has already been applied. The
 * environment's script is loaded lazily by the first TakeScriptedKeys call, unless SetInputScript
 * ran earlier.
 */
#include "input_script.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "kit/files.h"
#include "kit/input.h"
#include "kit/log.h"

namespace kit::detail {
namespace {

struct ScriptState {
    std::vector<ScriptedKey> lines;
    size_t next = 0;
    bool started = false;  // the environment has been consulted or a script set
};

ScriptState& State() {
    static ScriptState state;
    return state;
}

}  // namespace

std::vector<ScriptedKey> ParseInputScript(const std::string& text, const char* origin) {
    std::vector<ScriptedKey> result;
    std::istringstream in(text);
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        std::string frameText, keyText, actionText, extra;
        // A successful extraction means frameText is non-empty, so frameText[0] can be read. Blank
        // and whitespace-only lines end here too.
        if (!(words >> frameText) || frameText[0] == '#') continue;
        words >> keyText >> actionText;
        // Any fourth word makes the line malformed, so "5 A down now" is rejected.
        const bool hasExtra = static_cast<bool>(words >> extra);

        char* end = nullptr;
        const long long frame = std::strtoll(frameText.c_str(), &end, 10);
        // The line is rejected on trailing characters or a frame below 1: "12a" leaves end on 'a',
        // and "0" fails frame >= 1.
        const bool frameOk = *end == '\0' && frame >= 1;
        // Names match case-insensitively, or a number below kKeyCount is taken as the code. A
        // missing key word is empty and gives -1.
        const int code = FindKeyCode(keyText.c_str());
        const bool actionOk = actionText == "down" || actionText == "up";
        if (!frameOk || code < 0 || !actionOk || hasExtra) {
            LogMessage(LogLevel::Error, "InputScript", "%s:%d: expected \"FRAME KEY down|up\", got \"%s\"; line skipped",
                       origin, lineNumber, line.c_str());
            continue;
        }
        result.push_back({frame, code, actionText == "down"});
    }
    // The sort is stable, so "3 A down" then "3 A up" still apply in that order within frame 3.
    std::stable_sort(result.begin(), result.end(),
                     [](const ScriptedKey& a, const ScriptedKey& b) { return a.frame < b.frame; });
    return result;
}

void SetInputScript(std::vector<ScriptedKey> lines) {
    ScriptState& s = State();
    s.lines = std::move(lines);
    s.next = 0;
    s.started = true;
}

bool LoadInputScriptFile(const char* path) {
    std::string text;
    if (!ReadWholeFile(path, &text, kMaxInputScriptBytes)) {
        LogMessage(LogLevel::Error, "InputScript", "cannot read input script \"%s\"", path);
        return false;
    }
    SetInputScript(ParseInputScript(text, path));
    return true;
}

bool LoadInputScriptFromEnvironment() {
    const char* path = std::getenv("KIT_INPUT_SCRIPT");
    return path != nullptr && *path != '\0' && LoadInputScriptFile(path);
}

void TakeScriptedKeys(int64_t frame, void (*apply)(int code, bool down)) {
    ScriptState& s = State();
    // started is set before loading, so a missing or unreadable file is tried only once, not at
    // every pump.
    if (!s.started) {
        s.started = true;
        LoadInputScriptFromEnvironment();
    }
    // Frames are inclusive, and the cursor only moves forward. With lines for frames 1, 1 and 4, a
    // call for frame 2 applies the first two and leaves next at 2. A script set late applies every
    // past line in one call.
    while (s.next < s.lines.size() && s.lines[s.next].frame <= frame) {
        const ScriptedKey& line = s.lines[s.next++];
        apply(line.code, line.down);
    }
}

}  // namespace kit::detail
