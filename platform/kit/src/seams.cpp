/*
 * Checks the KIT_ environment variables before the game reads them. A table pairs each variable's
 * name with a check that takes the value and, when it refuses it, writes a reason. CheckSeamValues
 * walks the table in order, skips any name that is unset or set to an empty string, and stops at
 * the first refused value with an error giving the name, the value and the reason.
 */
#include "kit/seams.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "kit/files.h"

namespace kit {
namespace {

namespace fs = std::filesystem;

// A whole number from 1 up, digits only.
bool IsFrameNumber(const std::string& text) {
    // At most 18 digits fit a long long, so strtoll cannot overflow here; the > 0 test then
    // refuses "0" and "000".
    if (text.empty() || text.size() > 18) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return std::strtoll(text.c_str(), nullptr, 10) > 0;
}

bool OneOf(const std::string& value, std::initializer_list<const char*> allowed, const char* what,
           std::string* why) {
    for (const char* name : allowed)
        if (value == name) return true;
    *why = "not " + std::string(what);
    return false;
}

// A file the game will write: its folder must exist, and the name must not
// be a folder.
bool IsWritablePlace(const std::string& path, std::string* why) {
    std::error_code ec;
    // With `ec` a missing path gives false instead of throwing, and a bare name like "out.png" has
    // an empty folder, so it passes.
    if (fs::is_directory(path, ec)) {
        *why = "names a folder, not a file";
        return false;
    }
    const fs::path folder = fs::path(path).parent_path();
    if (!folder.empty() && !fs::is_directory(folder, ec)) {
        *why = "its folder " + folder.string() + " does not exist";
        return false;
    }
    return true;
}

bool CheckMaxFrames(const std::string& value, std::string* why) {
    if (IsFrameNumber(value)) return true;
    *why = "not a frame count (a whole number from 1)";
    return false;
}

bool CheckTime(const std::string& value, std::string* why) {
    return OneOf(value, {"virtual", "real"}, "a clock (virtual or real)", why);
}

bool CheckRenderer(const std::string& value, std::string* why) {
    return OneOf(value, {"gles", "null"}, "a renderer (gles or null)", why);
}

bool CheckRaster(const std::string& value, std::string* why) {
    return OneOf(value, {"all", "screenshots"}, "a raster mode (all or screenshots)", why);
}

// FRAME:PATH[,...], each frame from 1 and each path a writable place.
bool CheckScreenshots(const std::string& value, std::string* why) {
    size_t start = 0;
    // Using <= makes a trailing comma yield one last empty item, which is skipped like the one in
    // "3:a.png,,7:b.png".
    while (start <= value.size()) {
        size_t end = value.find(',', start);
        if (end == std::string::npos) end = value.size();
        const std::string item = value.substr(start, end - start);
        start = end + 1;
        if (item.empty()) continue;
        const size_t colon = item.find(':');
        // The frame is whatever comes before the first colon, so the path may hold further colons;
        // "3:" is refused because its path is empty.
        if (colon == std::string::npos || !IsFrameNumber(item.substr(0, colon)) || colon + 1 >= item.size()) {
            *why = "entry \"" + item + "\" is not FRAME:PATH with a frame from 1";
            return false;
        }
        // IsWritablePlace has already written its own reason into `why`, which is then prefixed
        // with the entry.
        if (!IsWritablePlace(item.substr(colon + 1), why)) {
            *why = "entry \"" + item + "\": " + *why;
            return false;
        }
    }
    return true;
}

// The script must be a file that can be read whole within the input
// script's bound.
bool CheckInputScript(const std::string& value, std::string* why) {
    std::error_code ec;
    std::ifstream in(value, std::ios::binary);
    if (!in || fs::is_directory(value, ec)) {
        *why = "cannot be read";
        return false;
    }
    char chunk[65536];
    size_t total = 0;
    // The loop stops as soon as `total` passes the bound, so a huge file is read only a little
    // past kMaxInputScriptBytes.
    while (in && total <= kMaxInputScriptBytes) {
        in.read(chunk, sizeof chunk);
        total += static_cast<size_t>(in.gcount());
    }
    if (total > kMaxInputScriptBytes) {
        *why = "is larger than " + std::to_string(kMaxInputScriptBytes) + " bytes";
        return false;
    }
    // Reaching the end of the file sets only eof and fail, which end the loop; just bad means the
    // read itself failed.
    if (in.bad()) {
        *why = "cannot be read";
        return false;
    }
    return true;
}

struct Seam {
    const char* name;
    bool (*check)(const std::string& value, std::string* why);
};

// IsWritablePlace already has the check signature, so the two output paths use it directly.
constexpr Seam kSeams[] = {
    {"KIT_MAX_FRAMES", CheckMaxFrames},
    {"KIT_TIME", CheckTime},
    {"KIT_RENDERER", CheckRenderer},
    {"KIT_RASTER", CheckRaster},
    {"KIT_SCREENSHOT", CheckScreenshots},
    {"KIT_INPUT_SCRIPT", CheckInputScript},
    {"KIT_RECORD_INPUT", IsWritablePlace},
    {"KIT_FRAME_TIMES", IsWritablePlace},
};

}  // namespace

bool CheckSeamValues(std::string* error) {
    for (const Seam& seam : kSeams) {
        const char* value = std::getenv(seam.name);
        if (value == nullptr || *value == '\0') continue;
        std::string why;
        if (!seam.check(value, &why)) {
            *error = std::string(seam.name) + "=" + value + ": " + why;
            return false;
        }
    }
    return true;
}

}  // namespace kit
