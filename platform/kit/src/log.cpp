#include "kit/log.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace kit {
namespace {

void StderrSink(LogLevel level, const char* source, const char* message) {
    static const char* const kNames[] = {"INFO", "WARNING", "ERROR", "FATAL"};
    std::fprintf(stderr, "[kit %s: %s()]: %s\n", kNames[static_cast<int>(level) & 3], source, message);
}

LogSink g_sink = StderrSink;

}  // namespace

void SetLogSink(LogSink sink) { g_sink = sink ? sink : StderrSink; }

void LogMessage(LogLevel level, const char* source, const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    if (n > 0) std::vsnprintf(text.data(), text.size() + 1, format, args);
    va_end(args);
    g_sink(level, source, text.c_str());
}

}  // namespace kit
