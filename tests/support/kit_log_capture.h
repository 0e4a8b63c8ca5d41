#pragma once
// Collects the kit's own log lines while it lives (the previous sink is
// restored as stderr afterwards).
#include <string>
#include <vector>

#include "kit/log.h"

class KitLogCapture {
public:
    struct Line {
        kit::LogLevel level;
        std::string source;
        std::string message;
    };

    KitLogCapture();
    ~KitLogCapture();
    KitLogCapture(const KitLogCapture&) = delete;
    KitLogCapture& operator=(const KitLogCapture&) = delete;

    const std::vector<Line>& lines() const;
    // True when some captured message contains `text`.
    bool Contains(const std::string& text) const;
};
