#pragma once
// Where the kit reports its own problems (a missing file, an unsupported
// format, a device that would not open). The engine points the sink at its
// log; until then lines go to stderr.

namespace kit {

enum class LogLevel : int { Info = 0, Warning = 1, Error = 2, Fatal = 3 };

using LogSink = void (*)(LogLevel level, const char* source, const char* message);

// nullptr restores the stderr sink.
void SetLogSink(LogSink sink);

void LogMessage(LogLevel level, const char* source, const char* format, ...) __attribute__((format(printf, 3, 4)));

}  // namespace kit
