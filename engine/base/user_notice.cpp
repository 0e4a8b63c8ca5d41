/*
 * Formats one line of at most 1023 characters, cutting longer text, and writes it to standard
 * error.
 */
#include "engine/base/user_notice.h"

#include <cstdarg>
#include <cstdio>

void TellUser(const char* format, ...) {
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    std::fprintf(stderr, "%s\n", line);
}
