#pragma once
// The kit's window for tests: opened once per test binary on first use (the
// offscreen video driver under CTest) and closed at exit. Fails the process
// loudly when the window or the GL ES renderer cannot be had, since every
// pixel check would be meaningless without it.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace test_support {

void EnsureKitWindow();

// A small RGBA picture for pixel checks: w x h pixels of rows, top first.
struct Pixels {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    const uint8_t* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * w + x) * 4]; }
};

// Read-back of a kit handle (screen, image or the back buffer).
Pixels ReadBack(int handle);

// A w x h image of one colour, stored as given (no conversion).
int SolidImage(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a);

// A screen of the image's size holding its texels as they are: drawn from,
// it covers nothing the kit can know of, and the CPU never writes batches
// from it, so its batches are the rasteriser's alone. Leaves it the draw
// screen with blend mode 14.
int ScreenCopyOf(int image);

// Fills a whole screen (or the back buffer) with exactly this RGBA.
void FillScreen(int screen, uint8_t r, uint8_t g, uint8_t b, uint8_t a);

// The colour at a point of a PNG file (a screenshot of the game binary), as
// 0xRRGGBB; -1 when it cannot be read. The file is decoded without a window,
// so the calling process never holds one while it starts the game.
int PixelAt(const std::filesystem::path& png, int x, int y);
// The pixels of the box (x0, y0) .. (x1, y1) of a PNG file that are not black;
// -1 when it cannot be read. Read as PixelAt reads.
int LitPixelsIn(const std::filesystem::path& png, int x0, int y0, int x1, int y1);
// The pixels of the box (x0, y0) .. (x1, y1) of a PNG file within `tolerance`
// of the colour 0xRRGGBB on every channel (0: exactly it); -1 when it cannot
// be read. Read as PixelAt reads.
int PixelsOfColour(const std::filesystem::path& png, int colour, int x0, int y0, int x1, int y1,
                   int tolerance = 0);

}  // namespace test_support
