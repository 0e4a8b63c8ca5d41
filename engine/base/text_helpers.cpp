/*
 * Bounded string editing, splitting and formatting, plus plane rotation and stepwise approach of
 * an angle. The buffer forms of ReplaceAll and EraseEnclosed copy the text into a std::string, run
 * the string form and copy the result back. Both SplitToBuffers forms share one tokenizer and
 * differ only in how each token is stored.
 */
#include "engine/base/text_helpers.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

int FormatBufferV(char* buffer, std::size_t size, const char* format, va_list args) {
    // vsnprintf returns the length the whole text would need, so the result is clamped to what was
    // stored: a 600-character text in 512 bytes gives 511.
    const int n = std::vsnprintf(buffer, size, format, args);
    if (n < 0) {
        buffer[0] = '\0';
        return -1;
    }
    return static_cast<std::size_t>(n) < size ? n : static_cast<int>(size) - 1;
}

int FormatBuffer512(char (&buffer)[512], const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = FormatBufferV(buffer, sizeof buffer, format, args);
    va_end(args);
    return n;
}

void EraseAll(std::string& text, std::string_view pattern) {
    if (pattern.empty()) return;
    std::size_t pos = text.find(pattern);
    while (pos != std::string::npos) {
        text.erase(pos, pattern.size());
        // Resuming at the erase point also removes an occurrence that the erasure brings together:
        // "abcbcc" with "bc" becomes "abcc" and then "ac".
        pos = text.find(pattern, pos);
    }
}

void EraseAll(char* text, const char* pattern) {
    if (text == nullptr || pattern == nullptr || *pattern == '\0') return;
    const std::size_t n = std::strlen(pattern);
    char* at = std::strstr(text, pattern);
    while (at != nullptr) {
        // memmove because the source and the target overlap; the +1 carries the terminator along.
        std::memmove(at, at + n, std::strlen(at + n) + 1);
        at = std::strstr(at, pattern);
    }
}

std::string& ReplaceAll(std::string& text, std::string_view pattern, std::string_view replacement) {
    if (pattern.empty()) return text;
    std::size_t pos = text.find(pattern);
    while (pos != std::string::npos) {
        text.replace(pos, pattern.size(), replacement);
        // With pattern "a" and replacement "aa", "aa" becomes "aaaa" and the loop ends, because
        // the search restarts after each inserted text.
        pos = text.find(pattern, pos + replacement.size());
    }
    return text;
}

bool ReplaceAll(char* text, std::size_t capacity, std::string_view pattern, std::string_view replacement) {
    if (text == nullptr || capacity == 0) return false;
    // strnlen limits the read to `capacity` bytes, so an unterminated buffer is read no further
    // than its capacity.
    std::string s(text, strnlen(text, capacity));
    ReplaceAll(s, pattern, replacement);
    // The whole result is built first and dropped if it is too long; the buffer is written only
    // when the text and its terminator fit.
    if (s.size() + 1 > capacity) return false;
    std::memcpy(text, s.c_str(), s.size() + 1);
    return true;
}

void EraseEnclosed(std::string& text, std::string_view pair) {
    if (pair.size() != 2) return;
    const char open = pair[0];
    const char close = pair[1];
    for (;;) {
        std::size_t start = std::string::npos;
        std::size_t end = std::string::npos;
        // Takes the first close that follows an open, with the last open before it, so the part
        // holds no inner open: "[a[b]c]" yields "[b]" first. With a pair such as "##", the close
        // test comes first, so the second '#' ends the part.
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            if (start == std::string::npos) {
                if (c == open) start = i;
            } else if (c == close) {
                end = i;
                break;
            } else if (c == open) {
                // A further opening character restarts the part there.
                start = i;
            }
        }
        if (start == std::string::npos || end == std::string::npos) return;
        const std::string part = text.substr(start, end - start + 1);
        // Every copy of the found part goes at once. The outer loop then scans again, so nested
        // pairs are peeled from the inside out: "[a[b]c]" becomes "[ac]" and then "".
        EraseAll(text, part);
    }
}

void EraseEnclosed(char* text, const char* pair) {
    if (text == nullptr || pair == nullptr) return;
    std::string s(text);
    EraseEnclosed(s, pair);
    // Erasing only shrinks the text, so it always fits where it was.
    std::memcpy(text, s.c_str(), s.size() + 1);
}

namespace {

// Tokens of the source, or false when the source is refused.
bool Tokenize(const char* source, const char* delimiters, std::vector<std::string_view>& tokens) {
    // Adjacent delimiters give empty tokens, and a trailing delimiter gives an empty last token:
    // "a,,b," with "," gives four tokens, "a", "", "b" and "". With no delimiters the whole source
    // is one token.
    if (source == nullptr || source[0] == '\0') return false;
    // At most 16000 bytes are read; reaching that cap counts as too long.
    const std::size_t len = strnlen(source, 16000);
    if (len >= 16000) return false;
    const std::string_view src(source, len);
    const std::string_view delims = delimiters ? std::string_view(delimiters) : std::string_view{};
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = delims.empty() ? std::string_view::npos : src.find_first_of(delims, from);
        if (at == std::string_view::npos) {
            tokens.push_back(src.substr(from));
            return true;
        }
        tokens.push_back(src.substr(from, at - from));
        from = at + 1;
    }
}

}  // namespace

int SplitToBuffers(const char* source, const char* delimiters, std::span<std::string* const> buffers) {
    std::vector<std::string_view> tokens;
    if (!Tokenize(source, delimiters, tokens)) return -1;
    for (std::size_t i = 0; i < buffers.size(); ++i) {
        if (buffers[i] == nullptr) continue;
        if (i < tokens.size()) {
            buffers[i]->assign(tokens[i]);
        } else {
            buffers[i]->clear();
        }
    }
    return static_cast<int>(tokens.size());
}

int SplitToBuffers(const char* source, const char* delimiters, std::initializer_list<std::string*> buffers) {
    return SplitToBuffers(source, delimiters, std::span<std::string* const>(buffers.begin(), buffers.size()));
}

int SplitToBuffers(const char* source, const char* delimiters, std::span<const CharBuffer> buffers) {
    std::vector<std::string_view> tokens;
    if (!Tokenize(source, delimiters, tokens)) return -1;
    for (std::size_t i = 0; i < buffers.size(); ++i) {
        const CharBuffer& b = buffers[i];
        if (b.data == nullptr || b.size == 0) continue;
        const std::string_view t = i < tokens.size() ? tokens[i] : std::string_view{};
        // At most size - 1 bytes are copied so the terminator always fits: a 10-character token in
        // an 8-byte buffer keeps 7.
        const std::size_t n = t.size() < b.size ? t.size() : b.size - 1;
        if (n > 0) std::memcpy(b.data, t.data(), n);
        b.data[n] = '\0';
    }
    return static_cast<int>(tokens.size());
}

std::string ReplaceInString(const std::string& s, std::string_view pattern, std::string_view replacement,
                            bool onlyFirst, bool insertWhenEmpty) {
    std::string out = s;
    if (!pattern.empty()) {
        std::size_t pos = out.find(pattern);
        while (pos != std::string::npos) {
            out.replace(pos, pattern.size(), replacement);
            if (onlyFirst) break;
            pos = out.find(pattern, pos + replacement.size());
        }
        return out;
    }
    // An empty pattern without insertWhenEmpty, or an empty replacement, returns s unchanged.
    if (!insertWhenEmpty || replacement.empty()) return out;
    if (onlyFirst) return std::string(replacement) + out;
    std::string joined;
    // The reserve is the exact length: s "ab" with replacement "-" gives "-a-b-", 2 * 2 + 1 = 5
    // characters.
    joined.reserve(s.size() * (replacement.size() + 1) + replacement.size());
    for (char c : s) {
        joined.append(replacement);
        joined.push_back(c);
    }
    joined.append(replacement);
    return joined;
}

void RotateVector(double x, double y, double degrees, double& outX, double& outY) {
    // Radians per degree as the game has always used it, not the exact ratio.
    const double a = degrees * 0.0174532925;
    // Standard rotation: positive degrees turn from +x toward +y, so (1, 0) rotated by 90 gives
    // about (0, 1).
    const double c = std::cos(a);
    const double s = std::sin(a);
    outX = x * c - y * s;
    outY = x * s + y * c;
}

namespace {

// Brings the angle into [-180, 180] by whole turns: 540 becomes 180, and -190 becomes 170.
double NormaliseAngle(double a) {
    while (a > 180.0) a -= 360.0;
    while (a < -180.0) a += 360.0;
    return a;
}

// +1 when the shorter way from `from` to `to` is by increasing angle, -1 when it is by decreasing
// angle. A gap of exactly 180 goes up from below and down from above.
int AngleDirection(double from, double to) {
    if (to == from) return 0;
    if (to > from) return (to - from) <= 180.0 ? 1 : -1;
    return (from - to) <= 180.0 ? -1 : 1;
}

}  // namespace

double ApproachAngle(double current, double target, double step) {
    const double c = NormaliseAngle(current);
    const double t = NormaliseAngle(target);
    const int d = AngleDirection(c, t);
    // r is not normalised. If the step reaches or passes the target, the direction from r flips or
    // becomes 0 and the target is returned. For current 170, target -170, step 5, the result is
    // 175. With step 30, r is 200, which normalises to -160; that is past the target, so -170 is
    // returned.
    const double r = c + d * step;
    if (AngleDirection(NormaliseAngle(r), t) == d) return r;
    return t;
}
