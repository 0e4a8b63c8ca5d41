#pragma once
// A request to draw one text: which font (and edge font, drawn first, under
// the text), what (a compiled text frame or plain text), where, how it is
// anchored, spaced, scaled, turned, coloured and blended. Callers build one
// on the stack and hand it to the font manager.
#include <cstdint>

#include "engine/base/string_code.h"

namespace tt {
class textframe;
}

struct TextDrawParam {
    static constexpr int kInlineTextSize = 256;

    StringCode font = 0;
    StringCode edgeFont = 0;           // 0 = no edge
    tt::textframe* compiledText = nullptr;  // null for plain text
    double x = 0.0, y = 0.0;
    double anchorX = 0.0, anchorY = 0.0;    // fractions of the text block
    int32_t lineSpacing = 0;           // pixels added to the font's own
    int32_t characterSpacing = 0;      // pixels added to the font's own
    double scaleX = 1.0, scaleY = 1.0;
    double angle = 0.0;                // degrees
    int32_t color = 0xFFFFFF;
    int32_t edgeColor = 0;
    int32_t blendMode = 17;
    int32_t blendValue = 255;
    const char* text = nullptr;        // plain text; null: the inline buffer
    char inlineText[kInlineTextSize] = {};

    TextDrawParam() = default;

    TextDrawParam& Init(StringCode fontCode, double px, double py);
    // Back to the defaults with these fonts, at (0, 0).
    TextDrawParam& InitWithFonts(StringCode fontCode, StringCode edgeFontCode);
    // Each of the two kinds of text clears the other.
    TextDrawParam& SetCompiledText(tt::textframe* frame);
    TextDrawParam& SetText(const char* plainText);
    TextDrawParam& SetColor(int32_t colour, int32_t edgeColour);
    TextDrawParam& SetAnchor(double ax, double ay);
    // x: 0.5 for flag 0x10, 1.0 for 0x20, else 0; y: 0.5 for flag 1, 1.0 for 2, else 0.
    TextDrawParam& SetAnchorByFlags(int flags);
    TextDrawParam& SetBlend(int32_t mode, int32_t value);
    TextDrawParam& SetSpacing(int32_t character, int32_t line);
    TextDrawParam& SetPosition(double px, double py);
    // The same scale across and down.
    TextDrawParam& SetScale(double scale);
};
