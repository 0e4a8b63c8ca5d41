/*
 * Tests the free functions that turn DisplaySettings into a window size, an internal render scale
 * and magnification, a restart decision and a legacy full-screen mode. Mode numbers 0 to 3 are
 * used as written, and every call passes a 1280x720 screen or base size.
 */
#include "engine/base/display_settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Builds windowed settings; all other fields keep their DisplaySettings defaults.
DisplaySettings Windowed(int w, int h, double internalResolution) {
    DisplaySettings s;
    s.displayMode = display_mode::Windowed;
    s.internalResolution = internalResolution;
    s.windowWidth = w;
    s.windowHeight = h;
    return s;
}

// Modes 0 and 1 use the window size, mode 2 the resolved size and mode 3 the legacy full-screen
// size. A -1 in either direction uses the screen size passed in, so mode 2 with width -1 gives
// 1280 by the resolved 1080.
TEST(DisplaySettings, EffectiveWindowSizeFollowsTheMode) {
    DisplaySettings s = Windowed(1600, 900, -1.0);
    s.resolvedWidth = 1920;
    s.resolvedHeight = 1080;
    s.legacyFullWidth = 2560;
    s.legacyFullHeight = 1440;
    struct Case {
        int mode;
        int windowWidth, windowHeight;
        int expectedW, expectedH;
    };
    const Case cases[] = {
        {0, 1600, 900, 1600, 900},   {1, 1600, 900, 1600, 900}, {2, 1600, 900, 1920, 1080},
        {3, 1600, 900, 2560, 1440},
        {2, -1, 900, 1280, 1080},  // -1 means the screen size, in every mode, per direction
        {3, 1600, -1, 2560, 720},
    };
    for (const Case& c : cases) {
        s.displayMode = c.mode;
        s.windowWidth = c.windowWidth;
        s.windowHeight = c.windowHeight;
        EXPECT_EQ(EffectiveWindowWidth(s, 1280), c.expectedW) << "mode " << c.mode;
        EXPECT_EQ(EffectiveWindowHeight(s, 720), c.expectedH) << "mode " << c.mode;
    }
}

// In every case below, magnification is the smaller of w / (1280 × scale) and h / (720 × scale).
// For example, 1920x1080 at scale 2 gives 1920 / 2560 = 0.75, and 1000x720 at scale 1 keeps the
// width ratio 0.78 over the height ratio 1.
TEST(DisplaySettings, ScaleAndMagnification) {
    struct Case {
        int w, h;
        double internalResolution;
        double scale, magnification;
    };
    // -1 gives scale 2 for both 2560x1440 and 1920x1080, and 1 for 1280x720 and 1000x720. -2 gives
    // 1.5 at 1920x1200, -3 gives 1.0, and a positive value is used as it is.
    const Case cases[] = {
        {2560, 1440, -1.0, 2.0, 1.0},
        {1920, 1080, -1.0, 2.0, 0.75},
        {1920, 1200, -2.0, 1.5, 1.0},
        {1920, 1080, -3.0, 1.0, 1.5},
        {1920, 1080, -0.5, 1.0, 1.5},  // any other negative counts as 1.0
        {1920, 1080, 3.0, 3.0, 0.5},
        {1280, 720, -1.0, 1.0, 1.0},
        {1000, 720, -1.0, 1.0, 1000.0 / 1280.0},
    };
    for (const Case& c : cases) {
        const double s = InternalScale(c.internalResolution, c.w, c.h, 1280, 720);
        EXPECT_DOUBLE_EQ(s, c.scale) << c.w << "x" << c.h << " at " << c.internalResolution;
        EXPECT_DOUBLE_EQ(Magnification(s, c.w, c.h, 1280, 720), c.magnification)
            << c.w << "x" << c.h << " at " << c.internalResolution;
    }
}

// Moving into or out of mode 3 needs a restart, while moving between other modes does not. Within
// mode 3, any change to the legacy width, height, bits, refresh rate or display id needs one, but
// a window width change does not.
TEST(DisplaySettings, CanApplyWithoutRestart) {
    DisplaySettings legacy = Windowed(1280, 720, -1.0);
    legacy.displayMode = 3;
    legacy.displayID = 0;
    legacy.legacyFullWidth = 1920;
    legacy.legacyFullHeight = 1080;
    legacy.legacyFullBit = 32;
    legacy.legacyFullRefreshRate = 60;
    // Copies the legacy settings and applies one change, so each case differs from legacy in a
    // single field.
    auto with = [&](auto change) {
        DisplaySettings s = legacy;
        change(s);
        return s;
    };
    struct Case {
        const char* what;
        DisplaySettings applied, next;
        bool expected;
    };
    const Case cases[] = {
        {"0 -> 3", Windowed(1280, 720, -1.0), legacy, false},
        {"0 -> 2", Windowed(1280, 720, -1.0), with([](DisplaySettings& s) { s.displayMode = 2; }), true},
        {"1 -> 0", with([](DisplaySettings& s) { s.displayMode = 1; }), Windowed(1600, 900, -2.0), true},
        {"3 -> 2", legacy, with([](DisplaySettings& s) { s.displayMode = 2; }), false},
        {"3 -> 3 same", legacy, with([](DisplaySettings& s) { s.windowWidth = 99; }), true},
        {"3 -> 3 width", legacy, with([](DisplaySettings& s) { s.legacyFullWidth = 1600; }), false},
        {"3 -> 3 height", legacy, with([](DisplaySettings& s) { s.legacyFullHeight = 900; }), false},
        {"3 -> 3 bits", legacy, with([](DisplaySettings& s) { s.legacyFullBit = 16; }), false},
        {"3 -> 3 refresh", legacy, with([](DisplaySettings& s) { s.legacyFullRefreshRate = 144; }), false},
        {"3 -> 3 display", legacy, with([](DisplaySettings& s) { s.displayID = 1; }), false},
    };
    for (const Case& c : cases) EXPECT_EQ(CanApplyWithoutRestart(c.applied, c.next), c.expected) << c.what;
}

struct LegacyCase {
    const char* what;
    std::vector<FullScreenMode> modes;
    FullScreenMode stored;
    FullScreenMode expected;
};

// A stored mode is kept only when all four values match a listed one; otherwise the lowest cost
// wins, ties going to the earliest listed. The costs given are 10 per pixel of width and height
// difference, doubled plus 20000 when narrower or lower. 59 and 61 Hz cost the same, and 24 bits
// at 60 Hz beats 32 bits at 50 Hz.
TEST(DisplaySettings, LegacyModeChoice) {
    const std::vector<FullScreenMode> common = {
        {1024, 768, 32, 60}, {1280, 720, 32, 59}, {1280, 720, 32, 60}, {1920, 1080, 32, 60}, {1280, 720, 16, 60},
    };
    const LegacyCase cases[] = {
        {"exact stored values kept even when not the cheapest", common, {1920, 1080, 32, 60}, {1920, 1080, 32, 60}},
        {"exact match on all four values only", common, {1920, 1080, 32, 75}, {1280, 720, 32, 60}},
        {"cheapest mode", common, {0, 0, 0, 0}, {1280, 720, 32, 60}},
        // 1280x768 costs 480; 1366x720 costs 860; 1024x768 is narrower:
        // 3040 * 2 + 20000.
        {"narrower or lower is penalised", {{1024, 768, 32, 60}, {1366, 720, 32, 60}, {1280, 768, 32, 60}},
         {0, 0, 0, 0}, {1280, 768, 32, 60}},
        // Every mode smaller: 1024x768 costs 3040 * 2 + 20000, 1280x600 costs
        // 1200 * 2 + 20000.
        {"all smaller: least doubled cost", {{1024, 768, 32, 60}, {1280, 600, 32, 60}}, {0, 0, 0, 0},
         {1280, 600, 32, 60}},
        {"first of equal costs", {{1280, 720, 32, 61}, {1280, 720, 32, 59}}, {0, 0, 0, 0}, {1280, 720, 32, 61}},
        {"refresh against bits", {{1280, 720, 24, 60}, {1280, 720, 32, 50}}, {0, 0, 0, 0}, {1280, 720, 24, 60}},
    };
    for (const LegacyCase& c : cases) {
        DisplaySettings s = Windowed(1280, 720, -1.0);
        s.displayMode = 3;
        s.legacyFullWidth = c.stored.width;
        s.legacyFullHeight = c.stored.height;
        s.legacyFullBit = c.stored.colorBit;
        s.legacyFullRefreshRate = c.stored.refreshRate;
        ChooseLegacyFullScreenMode(s, c.modes, 1280, 720);
        EXPECT_EQ(s.legacyFullWidth, c.expected.width) << c.what;
        EXPECT_EQ(s.legacyFullHeight, c.expected.height) << c.what;
        EXPECT_EQ(s.legacyFullBit, c.expected.colorBit) << c.what;
        EXPECT_EQ(s.legacyFullRefreshRate, c.expected.refreshRate) << c.what;
        EXPECT_EQ(s.displayMode, 3) << c.what;
    }
}

// With no modes listed, the legacy mode becomes the screen size at 32 bits and 60 Hz. Settings in
// mode 3 drop to mode 0, while other modes keep theirs.
TEST(DisplaySettings, NoModesGiveTheScreenSizeAndLeaveLegacyFullScreen) {
    for (int mode : {0, 2, 3}) {
        DisplaySettings s = Windowed(1280, 720, -1.0);
        s.displayMode = mode;
        s.legacyFullWidth = 1920;
        ChooseLegacyFullScreenMode(s, {}, 1280, 720);
        EXPECT_EQ(s.legacyFullWidth, 1280);
        EXPECT_EQ(s.legacyFullHeight, 720);
        EXPECT_EQ(s.legacyFullBit, 32);
        EXPECT_EQ(s.legacyFullRefreshRate, 60);
        EXPECT_EQ(s.displayMode, mode == 3 ? 0 : mode);
    }
}

}  // namespace
