/*
 * Installs a sink on the kit's log that collects "source: message" strings in one function-local
 * static list. The constructor empties that list before installing the sink, and the destructor
 * removes the sink, so two captures must not overlap.
 */
#include "tests/support/kit_log_capture.h"

#include "kit/log.h"

namespace {

std::vector<std::string>& Lines() {
    static std::vector<std::string> lines;
    return lines;
}

// The level is dropped, so lines of every level look alike.
void Collect(kit::LogLevel, const char* source, const char* message) {
    Lines().push_back(std::string(source) + ": " + message);
}

}  // namespace

KitLogCapture::KitLogCapture() {
    Lines().clear();
    kit::SetLogSink(&Collect);
}

KitLogCapture::~KitLogCapture() { kit::SetLogSink(nullptr); }

const std::vector<std::string>& KitLogCapture::lines() const { return Lines(); }

bool KitLogCapture::Contains(const std::string& text) const {
    for (const auto& line : Lines())
        if (line.find(text) != std::string::npos) return true;
    return false;
}

void KitLogCapture::Clear() { Lines().clear(); }
