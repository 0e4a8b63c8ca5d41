#pragma once
// Small text and angle helpers shared by the loaders, the text bundles and a
// few screens. Every helper that writes has a bounded form: it writes into a
// std::string or into a buffer whose size it is told.
#include <cstdarg>
#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

// Formats into a 512-byte buffer. Returns the number of characters stored;
// a text that does not fit is cut at 511 characters. -1 on a formatting error.
int FormatBuffer512(char (&buffer)[512], const char* format, ...) __attribute__((format(printf, 2, 3)));
// The same over a buffer of `size` bytes (terminator included) and a va_list.
int FormatBufferV(char* buffer, std::size_t size, const char* format, va_list args);

// Removes every occurrence of `pattern`, in place. An empty pattern does nothing.
void EraseAll(std::string& text, std::string_view pattern);
void EraseAll(char* text, const char* pattern);

// Replaces every occurrence; the search goes on after each inserted
// replacement, so a replacement containing the pattern is not rescanned.
std::string& ReplaceAll(std::string& text, std::string_view pattern, std::string_view replacement);
// Buffer form: `capacity` counts the terminator. When the result would not
// fit, the buffer is left untouched and false is returned.
bool ReplaceAll(char* text, std::size_t capacity, std::string_view pattern, std::string_view replacement);

// Removes every part enclosed by the two-character delimiter pair
// (delimiters included): "[]" and "##" strip markers from asset file names.
void EraseEnclosed(std::string& text, std::string_view pair);
void EraseEnclosed(char* text, const char* pair);

// A caller buffer with its size (terminator included).
struct CharBuffer {
    char* data;
    std::size_t size;
};

// Splits `source` at any of the delimiter characters. Token i goes to
// buffer i (null buffers skipped); leftover buffers are emptied. Returns the
// number of tokens (which may exceed the number of buffers), or -1 for a
// missing or empty source or one of 16,000 characters or more, in which case
// no buffer is touched.
int SplitToBuffers(const char* source, const char* delimiters, std::span<std::string* const> buffers);
int SplitToBuffers(const char* source, const char* delimiters, std::initializer_list<std::string*> buffers);
// Buffer form: a token longer than its buffer is cut to fit.
int SplitToBuffers(const char* source, const char* delimiters, std::span<const CharBuffer> buffers);

// A new string: s with the pattern replaced. With an empty pattern and
// insertWhenEmpty set, the replacement goes before every character and once
// at the end (only at the start with onlyFirst).
std::string ReplaceInString(const std::string& s, std::string_view pattern, std::string_view replacement,
                            bool onlyFirst, bool insertWhenEmpty);

// Rotates (x, y) by `degrees`.
void RotateVector(double x, double y, double degrees, double& outX, double& outY);

// Moves `current` one `step` toward `target` the shorter way round (degrees),
// or returns the target when the step reaches or passes it.
double ApproachAngle(double current, double target, double step);
