#pragma once
// Collects the kit's own log lines ("source: message") while it lives, for
// platform tests that check what the kit reported. One at a time.
#include <string>
#include <vector>

class KitLogCapture {
public:
    KitLogCapture();
    ~KitLogCapture();
    KitLogCapture(const KitLogCapture&) = delete;
    KitLogCapture& operator=(const KitLogCapture&) = delete;

    const std::vector<std::string>& lines() const;
    // True when some line contains `text`.
    bool Contains(const std::string& text) const;
    void Clear();
};
