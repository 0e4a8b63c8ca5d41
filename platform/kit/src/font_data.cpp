/*
 * Parses a font descriptor's key=value text into a FontData, starting from the struct's defaults
 * and copying the result to the caller only once every line and the required size have checked
 * out. Each line is trimmed and split at its first '='. Its value goes through ParseInt's range
 * check or the face path rule. Every rejection goes through Fail, which either fills the caller's
 * string or logs, and then stops the parse.
 */
#include "font_data.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "kit/log.h"

namespace kit::detail {
namespace {

// Strips spaces, tabs, CR and LF at both ends, so CRLF files parse like LF ones; an all-blank
// string gives an empty one.
std::string Trim(const std::string& s) {
    const char* ws = " \t\r\n";
    const size_t b = s.find_first_not_of(ws);
    if (b == std::string::npos) return std::string();
    return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

bool ParseInt(const std::string& text, int low, int high, int* out) {
    if (text.empty()) return false;
    char* end = nullptr;
    // strtol sets errno only on failure, so a value left over from an earlier call would otherwise
    // reject a good number.
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 10);
    // Trailing text such as "12px" leaves end short of the terminator and is refused; bounds are
    // inclusive, so size 1024 passes and 1025 fails.
    if (errno != 0 || *end != '\0' || v < low || v > high) return false;
    *out = static_cast<int>(v);
    return true;
}

// A malformed file: logged, or kept in `error` when the caller gave one (a
// parse on a worker thread, logged later by the thread that uses it).
[[gnu::format(printf, 2, 3)]] void Fail(std::string* error, const char* format, ...) {
    va_list args;
    va_start(args, format);
    char text[1024];
    // Messages longer than 1023 bytes are cut short.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (error != nullptr)
        *error = text;
    else
        LogMessage(LogLevel::Error, "LoadFontData", "%s", text);
}

}  // namespace

bool ParseFontData(const std::string& text, const std::string& path, FontData* out, std::string* error) {
    FontData data;
    bool haveSize = false;
    size_t at = 0;
    int lineNumber = 0;
    // A byte-order mark is tolerated at the start.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) at = 3;
    // The <= reads a last line that has no newline; a text ending in '\n' yields one more empty
    // line, which is skipped.
    while (at <= text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = Trim(text.substr(at, end - at));
        at = end + 1;
        ++lineNumber;
        if (line.empty() || line[0] == '#') continue;
        const size_t eq = line.find('=');
        if (eq == std::string::npos) {
            Fail(error, "%s:%d: expected key=value: %s", path.c_str(), lineNumber,
                       line.c_str());
            return false;
        }
        const std::string key = Trim(line.substr(0, eq));
        const std::string value = Trim(line.substr(eq + 1));
        bool ok = true;
        if (key == "face") {
            ok = !value.empty();
            // A relative face is resolved against the descriptor's folder: path "fonts/x.dft" with
            // value "a.ttf" gives "fonts/a.ttf"; a path with no slash leaves the value as is.
            if (ok && value[0] != '/') {
                const size_t slash = path.find_last_of('/');
                data.face = slash == std::string::npos ? value : path.substr(0, slash + 1) + value;
            } else if (ok) {
                data.face = value;
            }
        } else if (key == "index") {
            ok = ParseInt(value, 0, 65535, &data.index);
        } else if (key == "size") {
            ok = ParseInt(value, 1, 1024, &data.size);
            // A key given twice keeps its last value.
            haveSize = ok;
        } else if (key == "thickness") {
            ok = ParseInt(value, 0, 9, &data.thickness);
        } else if (key == "antialias") {
            int aa = 1;
            ok = ParseInt(value, 0, 1, &aa);
            data.antialias = aa == 1;
        } else {
            Fail(error, "%s:%d: unknown key %s", path.c_str(), lineNumber,
                       key.c_str());
            return false;
        }
        if (!ok) {
            Fail(error, "%s:%d: bad value for %s: %s", path.c_str(), lineNumber,
                       key.c_str(), value.c_str());
            return false;
        }
    }
    if (!haveSize) {
        Fail(error, "%s: no size given", path.c_str());
        return false;
    }
    *out = data;
    return true;
}

}  // namespace kit::detail
