#include "tests/support/kit_log_capture.h"

namespace {

std::vector<KitLogCapture::Line>& Captured() {
    static std::vector<KitLogCapture::Line> lines;
    return lines;
}

void Capture(kit::LogLevel level, const char* source, const char* message) {
    Captured().push_back({level, source, message});
}

}  // namespace

KitLogCapture::KitLogCapture() {
    Captured().clear();
    kit::SetLogSink(Capture);
}

KitLogCapture::~KitLogCapture() { kit::SetLogSink(nullptr); }

const std::vector<KitLogCapture::Line>& KitLogCapture::lines() const { return Captured(); }

bool KitLogCapture::Contains(const std::string& text) const {
    for (const Line& line : Captured()) {
        if (line.message.find(text) != std::string::npos) return true;
    }
    return false;
}
