#pragma once
// The log: one text line per call at one of four levels, appended to a file.
// It stays silent until SetLogOutput opens its file, so every caller may log
// freely. Lines carry the reporting operation's name and no time stamp.
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

class Log {
public:
    static Log& GetInstance();
    Log() = default;
    ~Log();

    static void Info(const char* source, const char* format, ...) __attribute__((format(printf, 2, 3)));
    static void Warning(const char* source, const char* format, ...) __attribute__((format(printf, 2, 3)));
    static void Error(const char* source, const char* format, ...) __attribute__((format(printf, 2, 3)));
    static void Fatal(const char* source, const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Enables the log and opens `path` for appending, unbuffered, so each line
    // reaches the disk at once. True when the file opened; an unopenable file
    // leaves the log enabled without a file, so nothing is written.
    // Warnings and worse reported before the log was enabled (a damaged
    // settings file is read before the launch options open the log) are kept,
    // up to kMaxEarlyProblems lines, and written once the file is open.
    static bool SetLogOutput(const char* path);

    bool IsEnabled() const { return enabled_; }
    bool HasFile() const { return file_ != nullptr; }
    const char* GetPath() const { return path_; }

    // Test seam: while set, every formatted line (newline included) is also
    // handed to the capture, whether or not the log is enabled.
    using LineCapture = std::function<void(const std::string& line)>;
    static void SetCapture(LineCapture capture);

    // Longest message and longest line, in characters; longer ones are cut.
    static constexpr int kMaxMessage = 4999;
    static constexpr int kMaxLine = 9999;
    static constexpr size_t kMaxEarlyProblems = 64;

private:
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    void Write(int level, const char* source, const char* format, va_list args);

    bool enabled_ = false;
    char path_[65535] = {};
    std::FILE* file_ = nullptr;
    LineCapture capture_;
    std::vector<std::string> earlyProblems_;
};

// Routes the kit's own messages into the log, under the kit's source names.
// Start-up calls it once before the kit is initialised.
void ConnectKitLog();
