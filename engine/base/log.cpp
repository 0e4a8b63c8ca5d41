/*
 * Formats each call into one line and appends it to the file SetLogOutput opened; the static level
 * functions reach the instance held by CurrentBaseParts. Before the log is enabled, warnings and
 * worse are held and written out once the file opens, and a capture, while set, sees every line.
 * ConnectKitLog feeds the kit's messages through the same path.
 */
#include "engine/base/log.h"

#include "engine/base/base_parts.h"

#include <cstdarg>
#include <cstring>

#include "kit/log.h"

namespace {

// Indexed by level & 3, so levels 0 to 3 give INFO to FATAL and any other level wraps onto one of
// these four.
constexpr const char* kLineFormats[] = {
    "[0/INFO: %s()]: %s\n",
    "[1/WARNING: %s()]: %s\n",
    "[2/ERROR: %s()]: %s\n",
    "[3/FATAL: %s()]: %s\n",
};

}  // namespace

Log& Log::GetInstance() { return *CurrentBaseParts().log; }

Log::~Log() {
    if (file_) std::fclose(file_);
}

void Log::Write(int level, const char* source, const char* format, va_list args) {
    // Lines are held only while the log is not enabled, only at level 1 and up, and only until 64
    // are held; once enabled, even with no file, nothing more is held.
    const bool keep = !enabled_ && level > 0 && earlyProblems_.size() < kMaxEarlyProblems;
    // Nothing is formatted when no destination wants the line, such as an info line before the log
    // is enabled with no capture set.
    if (!enabled_ && !capture_ && !keep) return;
    // Fixed buffers: a runaway message is cut, never overruns.
    char message[kMaxMessage + 1];
    std::vsnprintf(message, sizeof message, format, args);
    char line[kMaxLine + 1];
    std::snprintf(line, sizeof line, kLineFormats[level & 3], source ? source : "", message);
    if (enabled_ && file_) std::fputs(line, file_);
    if (keep) earlyProblems_.emplace_back(line);
    if (capture_) capture_(line);
}

#define CM_LOG_LEVEL(name, level)                                   \
    void Log::name(const char* source, const char* format, ...) {   \
        va_list args;                                               \
        va_start(args, format);                                     \
        GetInstance().Write(level, source, format, args);           \
        va_end(args);                                               \
    }
CM_LOG_LEVEL(Info, 0)
CM_LOG_LEVEL(Warning, 1)
CM_LOG_LEVEL(Error, 2)
CM_LOG_LEVEL(Fatal, 3)
#undef CM_LOG_LEVEL

bool Log::SetLogOutput(const char* path) {
    Log& log = GetInstance();
    if (log.file_) {
        // The log is still enabled with its old file open here, so this error lands in the old
        // file just before it closes.
        Error("Log::SetLogOutput", "既にログ機能を有効化済です: %s", log.path_);
        std::fclose(log.file_);
        log.file_ = nullptr;
    }
    log.enabled_ = true;
    std::snprintf(log.path_, sizeof log.path_, "%s", path ? path : "");
    log.file_ = std::fopen(log.path_, "a");
    if (!log.file_) return false;
    std::setvbuf(log.file_, nullptr, _IONBF, 0);
    // Written before the held lines below, so the file shows this line ahead of them.
    Info("SetLogOutput", "ログファイルのパスを %s に指定しました。", log.path_);
    for (const std::string& line : log.earlyProblems_) std::fputs(line.c_str(), log.file_);
    log.earlyProblems_.clear();
    return true;
}

void Log::SetCapture(LineCapture capture) { GetInstance().capture_ = std::move(capture); }

namespace {

void KitSink(kit::LogLevel level, const char* source, const char* message) {
    switch (level) {
        // The kit's text goes in as the argument of "%s", so a percent sign in it is never read as
        // a format.
        case kit::LogLevel::Info: Log::Info(source, "%s", message); break;
        case kit::LogLevel::Warning: Log::Warning(source, "%s", message); break;
        case kit::LogLevel::Error: Log::Error(source, "%s", message); break;
        case kit::LogLevel::Fatal: Log::Fatal(source, "%s", message); break;
    }
}

}  // namespace

void ConnectKitLog() { kit::SetLogSink(KitSink); }
