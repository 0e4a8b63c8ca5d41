#pragma once
// Collects every formatted log line while it lives (the log need not be
// enabled), so tests can check what an operation reported.
#include <string>
#include <vector>

class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& lines() const { return lines_; }
    // True when some line contains `text`.
    bool Contains(const std::string& text) const;
    // The number of lines containing `text`.
    int Count(const std::string& text) const;
    void Clear() { lines_.clear(); }
    // The messages of the lines from `source`, in order, without the level
    // and source prefix and without the newline.
    std::vector<std::string> MessagesFrom(const std::string& source) const;

private:
    std::vector<std::string> lines_;
};
