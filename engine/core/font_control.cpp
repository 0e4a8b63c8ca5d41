/*
 * Keeps the text scale and the base size in step: either setter recomputes the scaled size as base
 * times scale, so the order of the two calls does not matter.
 */
#include "engine/core/font_control.h"

FontControl& FontControl::GetInstance() {
    static FontControl instance;
    return instance;
}

void FontControl::SetTextScale(double scale, double x, double y) {
    textScale = scale;
    centerX = x;
    centerY = y;
    scaledWidth = baseWidth * scale;
    scaledHeight = baseHeight * scale;
}

void FontControl::SetBaseSize(double width, double height) {
    baseWidth = width;
    baseHeight = height;
    scaledWidth = width * textScale;
    scaledHeight = height * textScale;
}

int FontControl::recreateFonts() { return 0; }

void FontControl::InvalidateCompiledRows() {
    // Assigning a default key zeroes its identity; the used and age fields keep their values.
    for (CompiledRow& row : rows) row.key = CompiledRowKey{};
}
