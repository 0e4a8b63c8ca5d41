/*
 * Hands Log::SetCapture a callback that appends each formatted line to this object's own list, and
 * clears the callback on destruction. The callback captures this, which is why copying is deleted.
 */
#include "tests/support/log_capture.h"

#include "engine/base/log.h"

LogCapture::LogCapture() {
    Log::SetCapture([this](const std::string& line) { lines_.push_back(line); });
}

LogCapture::~LogCapture() { Log::SetCapture(nullptr); }

bool LogCapture::Contains(const std::string& text) const { return Count(text) > 0; }

int LogCapture::Count(const std::string& text) const {
    int n = 0;
    for (const auto& line : lines_) n += line.find(text) != std::string::npos ? 1 : 0;
    return n;
}

std::vector<std::string> LogCapture::MessagesFrom(const std::string& source) const {
    std::vector<std::string> out;
    // For source "Load" the tag is " Load()]: ". A line holding " Load()]: done\n" yields "done".
    // Only the first match in a line is used.
    const std::string tag = " " + source + "()]: ";
    for (const std::string& line : lines_) {
        const auto at = line.find(tag);
        if (at == std::string::npos) continue;
        std::string message = line.substr(at + tag.size());
        if (!message.empty() && message.back() == '\n') message.pop_back();
        out.push_back(message);
    }
    return out;
}
