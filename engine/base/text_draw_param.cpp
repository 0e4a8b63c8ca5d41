/*
 * Chained setters for one text draw request: each writes its own fields and returns the same
 * object, so calls can be strung together. InitWithFonts is the only one that first resets every
 * other field to the member defaults.
 */
#include "engine/base/text_draw_param.h"

// Sets only the font and the position; every other field keeps whatever it held before, unlike
// InitWithFonts.
TextDrawParam& TextDrawParam::Init(StringCode fontCode, double px, double py) {
    font = fontCode;
    x = px;
    y = py;
    return *this;
}

TextDrawParam& TextDrawParam::InitWithFonts(StringCode fontCode, StringCode edgeFontCode) {
    *this = TextDrawParam{};
    font = fontCode;
    edgeFont = edgeFontCode;
    return *this;
}

TextDrawParam& TextDrawParam::SetCompiledText(tt::textframe* frame) {
    compiledText = frame;
    text = nullptr;
    // Emptying the inline buffer as well leaves no plain text of either kind behind.
    inlineText[0] = '\0';
    return *this;
}

TextDrawParam& TextDrawParam::SetText(const char* plainText) {
    text = plainText;
    compiledText = nullptr;
    return *this;
}

TextDrawParam& TextDrawParam::SetColor(int32_t colour, int32_t edgeColour) {
    color = colour;
    edgeColor = edgeColour;
    return *this;
}

TextDrawParam& TextDrawParam::SetAnchor(double ax, double ay) {
    anchorX = ax;
    anchorY = ay;
    return *this;
}

TextDrawParam& TextDrawParam::SetAnchorByFlags(int flags) {
    // 0x10 is tested before 0x20, so with both set (flags 0x30) the anchor is 0.5; the same holds
    // for 1 and 2 on y.
    anchorX = (flags & 0x10) ? 0.5 : (flags & 0x20) ? 1.0 : 0.0;
    anchorY = (flags & 0x1) ? 0.5 : (flags & 0x2) ? 1.0 : 0.0;
    return *this;
}

TextDrawParam& TextDrawParam::SetBlend(int32_t mode, int32_t value) {
    blendMode = mode;
    blendValue = value;
    return *this;
}

TextDrawParam& TextDrawParam::SetSpacing(int32_t character, int32_t line) {
    characterSpacing = character;
    lineSpacing = line;
    return *this;
}

TextDrawParam& TextDrawParam::SetPosition(double px, double py) {
    x = px;
    y = py;
    return *this;
}

TextDrawParam& TextDrawParam::SetScale(double scale) {
    scaleX = scale;
    scaleY = scale;
    return *this;
}
