#pragma once
// The font manager's text scale and compiled-text cache rows, as far as the
// window sizing drives them.
// Stand-in: still lacks the fonts themselves, text jobs, layout and drawing.
#include <array>
#include <cstdint>

#include "engine/core/string_code.h"

class FontControl {
public:
    static constexpr int kCompiledRows = 256;

    // The identity of a compiled row; a cleared key matches no request.
    struct CompiledRowKey {
        uint64_t serialId = 0;
        uint64_t argumentHash = 0;
        StringCode fontCode = 0;
        StringCode edgeFontCode = 0;
        int characterSpacing = 0;
    };
    struct CompiledRow {
        int used = 0;
        int age = 0xFFFF;
        CompiledRowKey key;
    };

    static FontControl& GetInstance();

    // Text scale and centre of the scaled text space; the scaled size
    // follows the base size.
    void SetTextScale(double scale, double centerX, double centerY);
    double GetTextScale() const { return textScale; }
    double GetCenterX() const { return centerX; }
    double GetCenterY() const { return centerY; }
    void SetBaseSize(double width, double height);
    double GetScaledWidth() const { return scaledWidth; }
    double GetScaledHeight() const { return scaledHeight; }

    // Reloads fonts that no longer fit the window. 0.
    int recreateFonts();

    // Clears every row's key, so no row is found again.
    void InvalidateCompiledRows();
    const CompiledRow& GetCompiledRow(int index) const { return rows[index]; }
    CompiledRow& GetCompiledRow(int index) { return rows[index]; }

private:
    FontControl() = default;

    double textScale = 1.0;
    double centerX = 0.0;
    double centerY = 0.0;
    double baseWidth = 0.0;
    double baseHeight = 0.0;
    double scaledWidth = 0.0;
    double scaledHeight = 0.0;
    std::array<CompiledRow, kCompiledRows> rows{};
};
