#pragma once
// Everything loaded behind the start-up loading screen: the game save, the
// settings applied, the text bundles and scene scripts, with the screen kept
// up for at least one second and then slid out.
#include "engine/base/string_code.h"

// Status texts of the loading screen, one per phase.
inline constexpr StringCode kLoadingTextGraphics = 0x03772dd8d32c8d4dull;
inline constexpr StringCode kLoadingTextSounds = 0x03772c7f5357244eull;
inline constexpr StringCode kLoadingTextFontsAndTexts = 0x03772b4c3f160bcfull;
inline constexpr StringCode kLoadingTextClosing = 0xb036fa092ac1075cull;

// Sprite groups of the start-up when loading on demand: kept resident, and
// loaded once with them (the first tutorial's only until it has been played).
inline constexpr int kResidentGroups[] = {0, 1};
inline constexpr int kStartupOneShotGroups[] = {10, 11, 2, 3, 4, 5};
inline constexpr int kFirstTutorialGroups[] = {2, 3, 4, 5, 20, 100, 101};

// The loading screen stays up at least this long (kit milliseconds).
inline constexpr int kMinimumLoadingMs = 1000;

struct FontRow {
    const char* name;
    const char* file;
    int edgeSize;
    int spacing;
};

// The fonts created at start-up, in order.
inline constexpr FontRow kStartupFonts[] = {
    {"debug", "asset/font/[NAA]Simple14.dft", 0, 0},
    {"debug-text", "asset/font/[NAA]k8x12S12.dft", 0, 0},
    {"talk-text-edge", "asset/font/LTG24.dft", 2, -6},
    {"talk-text", "asset/font/LTG24.dft", 0, -2},
    {"talk-text-rubi-edge", "asset/font/LTG12.dft", 1, -3},
    {"talk-text-rubi", "asset/font/LTG12.dft", 0, -1},
    {"talk-text-edge_en", "asset/font/Yaldevi24.dft", 2, -4},
    {"talk-text_en", "asset/font/Yaldevi24.dft", 0, 0},
    {"talk-text-rubi-edge_en", "asset/font/Yaldevi12.dft", 1, -2},
    {"talk-text-rubi_en", "asset/font/Yaldevi12.dft", 0, 0},
    {"tutorial", "asset/font/LTG21.dft", 0, 0},
    {"tutorial-edge", "asset/font/LTG21.dft", 2, -4},
    {"tutorial-weak-edge", "asset/font/LTG21.dft", 1, -2},
    {"opening", "asset/font/LTG36.dft", 0, -3},
    {"opening-edge", "asset/font/LTG36.dft", 4, -11},
    {"opening_en", "asset/font/Yaldevi36.dft", 0, 0},
    {"opening-edge_en", "asset/font/Yaldevi36.dft", 4, -8},
    {"system-text", "asset/font/LTG24.dft", 1, -3},
    {"system-text-bitsmall", "asset/font/LTG21.dft", 1, -2},
    {"system-text-small-edge", "asset/font/LTG18.dft", 1, -2},
    {"system-text-smaller-edge", "asset/font/LTG16.dft", 1, -2},
    {"system-text-small", "asset/font/LTG18.dft", 0, 0},
    {"system-text-smaller", "asset/font/LTG16.dft", 0, 0},
    {"music-text", "asset/font/nyashi16.dft", 0, -1},
};

// The status text the loading screen shows now.
StringCode CurrentLoadingText();

// The sprite groups loaded behind the loading screen by the setting
// "asset-loading": 0 loads on demand, so only the groups the title needs are
// loaded now (and the first tutorial's while the game save does not mark it
// played), every later group being requested by its scene; anything else
// loads every group at once. 0, or -1 (logged Fatal) when the load failed.
int LoadStartupSpriteGroups();

// 0, or -1 after a failure (a failed load or message pump is logged; a
// window closed during the minimum display time or the closing is not).
int LoadSequence();
