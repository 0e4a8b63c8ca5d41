/*
 * Derives the window size, the internal render scale and the magnification from a DisplaySettings
 * record, decides whether a new record can replace the applied one without a restart, and settles
 * the legacy full-screen mode from the modes a display offers. The functions keep no state of
 * their own, and only ChooseLegacyFullScreenMode writes into the record it is given.
 */
#include "engine/base/display_settings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

int EffectiveWindowWidth(const DisplaySettings& s, int screenWidth) {
    // A windowWidth of -1 is checked before the display mode, so it gives the screen size even in
    // modes 2 and 3.
    if (s.windowWidth == -1) return screenWidth;
    if (s.displayMode == display_mode::BorderlessFullScreen) return s.resolvedWidth;
    if (s.displayMode == display_mode::LegacyFullScreen) return s.legacyFullWidth;
    return s.windowWidth;
}

int EffectiveWindowHeight(const DisplaySettings& s, int screenHeight) {
    if (s.windowHeight == -1) return screenHeight;
    if (s.displayMode == display_mode::BorderlessFullScreen) return s.resolvedHeight;
    if (s.displayMode == display_mode::LegacyFullScreen) return s.legacyFullHeight;
    return s.windowHeight;
}

// Example: a 1920x1080 window over a 640x480 screen gives sx 3 and sy 2.25, so -1.0 gives
// ceil(2.25) = 3 and -2.0 gives 2.25; the smaller ratio is used so that the whole screen fits in
// both directions.
double InternalScale(double internalResolution, int windowW, int windowH, int screenW, int screenH) {
    const double sx = static_cast<double>(windowW) / screenW;
    const double sy = static_cast<double>(windowH) / screenH;
    if (internalResolution == -1.0) return std::ceil(std::min(sx, sy));
    if (internalResolution == -2.0) return std::min(sx, sy);
    if (internalResolution < 0.0) return 1.0;
    return internalResolution;
}

double Magnification(double internalScale, int windowW, int windowH, int screenW, int screenH) {
    const double sx = static_cast<double>(windowW) / screenW;
    const double sy = static_cast<double>(windowH) / screenH;
    // Both ratios are divided by the same scale, so this equals min(sx, sy) / internalScale;
    // continuing the example, a scale of 3 gives 2.25 / 3 = 0.75, and the screen rendered at 3x is
    // shrunk by 0.75 to fit the window.
    return std::min(sx / internalScale, sy / internalScale);
}

bool CanApplyWithoutRestart(const DisplaySettings& applied, const DisplaySettings& next) {
    const bool appliedLegacy = applied.displayMode == display_mode::LegacyFullScreen;
    const bool nextLegacy = next.displayMode == display_mode::LegacyFullScreen;
    // Entering legacy full screen needs a restart, and so does leaving it; two records with no
    // legacy mode between them can always be swapped live.
    if (nextLegacy && !appliedLegacy) return false;
    if (!appliedLegacy) return true;
    if (!nextLegacy) return false;
    // Legacy to legacy stays live only when the exclusive mode and the display are unchanged.
    return applied.legacyFullWidth == next.legacyFullWidth && applied.legacyFullHeight == next.legacyFullHeight &&
           applied.legacyFullRefreshRate == next.legacyFullRefreshRate &&
           applied.legacyFullBit == next.legacyFullBit && applied.displayID == next.displayID;
}

void ChooseLegacyFullScreenMode(DisplaySettings& s, std::span<const FullScreenMode> modes, int screenW, int screenH) {
    if (modes.empty()) {
        s.legacyFullWidth = screenW;
        s.legacyFullHeight = screenH;
        s.legacyFullBit = 32;
        s.legacyFullRefreshRate = 60;
        // With no modes offered, mode 3 cannot be entered, so it falls back to windowed; the
        // legacy fields still receive the screen size.
        if (s.displayMode == display_mode::LegacyFullScreen) s.displayMode = display_mode::Windowed;
        return;
    }
    // A saved mode that the display still offers is kept, even when another mode would cost less.
    for (const FullScreenMode& m : modes) {
        if (m.width == s.legacyFullWidth && m.height == s.legacyFullHeight && m.colorBit == s.legacyFullBit &&
            m.refreshRate == s.legacyFullRefreshRate) {
            return;
        }
    }
    // Closest to the screen size at 60 Hz and 32 bits; a mode smaller than the
    // screen in either direction is taken only when nothing else is offered.
    const FullScreenMode* best = nullptr;
    int64_t bestCost = 0;
    for (const FullScreenMode& m : modes) {
        // Example for a 1920x1080 screen: 1920x1080 at 60 Hz and 32 bits costs 0; 2560x1440 at 144
        // Hz and 32 bits costs 84 + 10 * (640 + 360) = 10084.
        int64_t cost = std::llabs(60LL - m.refreshRate) +
                       10LL * (std::llabs(static_cast<int64_t>(screenW) - m.width) +
                               std::llabs(static_cast<int64_t>(screenH) - m.height)) +
                       std::llabs(32LL - m.colorBit);
        // Continuing the example, 1280x720 at 60 Hz and 32 bits first costs 10000, then 10000 * 2
        // + 20000 = 40000, so the larger 2560x1440 mode wins.
        if (m.width < screenW || m.height < screenH) cost = cost * 2 + 20000;
        // The strict comparison keeps the first of equal costs.
        if (best == nullptr || cost < bestCost) {
            best = &m;
            bestCost = cost;
        }
    }
    s.legacyFullWidth = best->width;
    s.legacyFullHeight = best->height;
    s.legacyFullBit = best->colorBit;
    s.legacyFullRefreshRate = best->refreshRate;
}
