#pragma once
// The display-settings record and the pure rules over it: the effective
// window size, the internal render scale, the magnification with which the
// internal screens are shown, whether a record can be applied without a
// restart, and the choice of the legacy full-screen mode among a display's
// modes. The application object (app_class.h) applies them to the window.
#include <span>

struct DisplaySettings {
    // 0 windowed, 1 borderless window, 2 borderless full screen (the whole
    // display), 3 legacy full screen (exclusive; entering or leaving it needs a
    // restart).
    int displayMode = 0;
    // Display index; -1 lets the kit choose.
    int displayID = 0;
    // -1.0 automatic whole-number scale, -2.0 exact fractional scale, above 0
    // that scale; any other negative value counts as 1.0.
    double internalResolution = 0.0;
    // Window client size for modes 0 and 1; -1 means the screen size.
    int windowWidth = 0;
    int windowHeight = 0;
    // The size last handed to the screen mode; mode 2 uses it as the window
    // size. Not stored.
    int resolvedWidth = 0;
    int resolvedHeight = 0;
    // The display mode of mode 3.
    int legacyFullWidth = 0;
    int legacyFullHeight = 0;
    int legacyFullBit = 0;
    int legacyFullRefreshRate = 0;
    // The desktop scaling seen when the settings were last applied.
    double resolutionMagnificationRate = 0.0;

    bool operator==(const DisplaySettings&) const = default;
};

namespace display_mode {
inline constexpr int Windowed = 0;
inline constexpr int BorderlessWindow = 1;
inline constexpr int BorderlessFullScreen = 2;
inline constexpr int LegacyFullScreen = 3;
}  // namespace display_mode

// One full-screen mode a display offers.
struct FullScreenMode {
    int width = 0;
    int height = 0;
    int colorBit = 0;
    int refreshRate = 0;
};

// Window client width/height of `s` for an internal screen of the given size:
// windowWidth -1 gives the screen size; else mode 2 the resolved size, mode 3
// the legacy size, otherwise the window size.
int EffectiveWindowWidth(const DisplaySettings& s, int screenWidth);
int EffectiveWindowHeight(const DisplaySettings& s, int screenHeight);

// Render scale of the internal screens for a window of windowW x windowH
// showing a screen of screenW x screenH.
double InternalScale(double internalResolution, int windowW, int windowH, int screenW, int screenH);
// Factor from internal-screen pixels to window pixels at that scale.
double Magnification(double internalScale, int windowW, int windowH, int screenW, int screenH);

// Whether `next` can replace `applied` without a restart.
bool CanApplyWithoutRestart(const DisplaySettings& applied, const DisplaySettings& next);

// Settles the legacy full-screen mode of `s` among `modes` for a screen of
// screenW x screenH: none offered gives screenW x screenH x 32 at 60 Hz and
// turns mode 3 into windowed; an exact match is kept; otherwise the mode of
// least cost is taken (the first of equal costs).
void ChooseLegacyFullScreenMode(DisplaySettings& s, std::span<const FullScreenMode> modes, int screenW, int screenH);
