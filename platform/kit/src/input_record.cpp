/*
 * When KIT_RECORD_INPUT is set to a non-empty value, each key event the pump delivers that changes
 * a key's held state is kept with the frame number last passed to the frame hook. WriteInputRecord
 * writes that list as text. Both listeners register during static initialisation. Because the
 * frame hook runs before a pump's events, each key is stamped with the frame it arrived in.
 */
#include "input_record.h"

#include <SDL2/SDL.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "key_table.h"
#include "kit/input.h"
#include "kit/log.h"
#include "pump_hooks.h"

namespace kit::detail {
namespace {

struct RecordedKey {
    int64_t frame;
    int code;
    bool down;
};

struct Recorder {
    // Starts at 1, so keys that arrive before any frame hook call land on frame 1, the lowest
    // frame a script accepts.
    int64_t frame = 1;
    std::vector<RecordedKey> keys;
    std::array<bool, kKeyCount> held{};  // repeats and unchanged states are not recorded
};

Recorder& Rec() {
    static Recorder recorder;
    return recorder;
}

bool Recording() {
    const char* path = std::getenv("KIT_RECORD_INPUT");
    return path != nullptr && *path != '\0';
}

void OnFrame(int64_t frame) {
    Rec().frame = frame;
}

void OnEvent(const void* raw) {
    const SDL_Event& e = *static_cast<const SDL_Event*>(raw);
    if (e.type != SDL_KEYDOWN && e.type != SDL_KEYUP) return;
    // The environment is read on every key event, so recording follows the variable as it is at
    // that moment.
    if (!Recording()) return;
    const int code = KeyCodeFromScancode(e.key.keysym.scancode);
    // Unmapped scancodes (-1) and code 0 are dropped.
    if (code <= 0 || code >= kKeyCount) return;
    const bool down = e.type == SDL_KEYDOWN;
    Recorder& r = Rec();
    // held starts all false, so a key-up with no recorded down is skipped, as are auto-repeat
    // downs; down, repeat-down, up gives two lines.
    if (r.held[code] == down) return;
    r.held[code] = down;
    r.keys.push_back({r.frame, code, down});
}

[[maybe_unused]] const bool g_registered = [] {
    AddEventListener(OnEvent);
    AddFrameListener(OnFrame);
    return true;
}();

}  // namespace

void WriteInputRecord() {
    if (!Recording()) return;
    const char* path = std::getenv("KIT_RECORD_INPUT");
    // Truncating means each call rewrites the whole list from the start.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // The header starts with '#', which ParseInputScript skips. Keys are written as numbers, which
    // FindKeyCode accepts, so the file loads back as a script.
    out << "# keys received, by drawn frame: FRAME KEY down|up\n";
    for (const RecordedKey& k : Rec().keys)
        out << k.frame << ' ' << k.code << ' ' << (k.down ? "down" : "up") << '\n';
    out.close();
    // Closing first flushes the data, so a failed write shows in the stream state.
    if (!out) {
        LogMessage(LogLevel::Error, "kit::End", "the input recording could not be written to %s", path);
        return;
    }
    LogMessage(LogLevel::Info, "kit::End", "%zu recorded key changes written to %s", Rec().keys.size(), path);
}

}  // namespace kit::detail
