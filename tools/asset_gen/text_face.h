#pragma once
// Text drawn into placeholder pictures (labels, loading texts, ASCII glyphs),
// rasterised from an installed TrueType face.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/asset_gen/canvas.h"

namespace asset_gen {

class TextFace {
public:
    TextFace();
    ~TextFace();
    TextFace(const TextFace&) = delete;
    TextFace& operator=(const TextFace&) = delete;

    // Loads face `index` of a TTF/TTC file; false when it cannot be used.
    bool Load(const std::string& path, int index);
    bool loaded() const;

    // Width in pixels of one line of UTF-8 text at a pixel height.
    double Measure(const std::string& utf8, double pixelHeight) const;
    // Draws one line with its left end at x and its baseline at `baseline`.
    void DrawLine(Canvas& canvas, double x, double baseline, const std::string& utf8, double pixelHeight,
                  uint32_t colour) const;
    // Draws text (lines split at the two characters backslash-n or a line
    // feed) centred in the box, shrunk when it would not fit.
    void DrawCentred(Canvas& canvas, int x, int y, int w, int h, const std::string& utf8, double pixelHeight,
                     uint32_t colour) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

std::vector<uint32_t> DecodeUtf8(const std::string& s);
std::vector<std::string> SplitTextLines(const std::string& s);

}  // namespace asset_gen
