#pragma once
// The kit's renderer: images, screens, draw state, image draws, graph blends,
// image filters and read-back.
//
// Handles are ints; -1 reports failure. Images and screens share one handle
// space, so a screen can be drawn as an image. `kBackBuffer` (-2) names the
// back buffer as a draw target, and as a source for draws (onto another
// target), graph blends and read-back.
//
// Colour: every image is RGBA8. While the premultiplied-load switch is on
// (the default), loaded images are converted to premultiplied alpha with
// truncation (rgb = rgb * a / 255). Screens hold premultiplied colour.
//
// Blend modes (SetDrawBlendMode), with p the blend parameter, b the draw
// brightness, s the image colour, sa the image alpha (both straight), a the
// source alpha sa * p / 255 and d, da the target:
//    0 none        the texel times b replaces the target, its alpha times p
//    1 alpha       d = s * b * a + d * (1 - a),    da = a + da * (1 - a)
//    2 add         d = d + s * b * a,              da kept
//    3 subtract    d = d - s * b * a,              da kept
//    9 inverse     d = s * b * a * (1 - d) + d * (1 - a), da = a + da * (1 - a)
//   11 multiply    d = d * (s * b * a + 1 - a),    da kept
//   12 alpha x4    as 1 with the source colour times 4 (clamped to 1)
//   13 add x4      as 2 with the source colour times 4 (clamped to 1)
//   14 copy        as 0: texels written as they are (times b, alpha times p)
//   17 premultiplied alpha: source colour is taken as premultiplied,
//                  d = s * b * p + d * (1 - a), da = a + da * (1 - a)
//   18 premultiplied add       d = d + s * b * p,  da kept
//   19 premultiplied subtract  d = d - s * b * p,  da kept
//   22 premultiplied add x4    as 18 with the source colour times 4
//   33 screen-space blend: composed by the caller from graph blends 30 and
//                  18; drawn here it acts as 17
//   288 + m        mode m with alpha write off (the target keeps its alpha)
// For an image loaded premultiplied, "s * a" of the straight modes is its
// stored colour times p / 255, so modes 1 and 17 agree on it. Unknown modes
// draw as 1 (logged once per mode).
#include <cstdint>
#include <vector>

namespace kit {

constexpr int kBackBuffer = -2;

// ---- images ---------------------------------------------------------------

// Premultiplied conversion of images as they load (on by default).
int SetPremultipliedLoad(bool on);
bool GetPremultipliedLoad();
// Asynchronous loading: while on, `LoadImage` returns a handle at once and
// decodes on the kit's loader thread; the image is usable when
// `CountPendingLoads` no longer counts it (using it earlier waits for it).
// A file that turns out undecodable is logged and its handle becomes
// invalid. Sounds loaded meanwhile decode on worker threads too (see
// `LoadSound`), and font-data files parse on the font worker (see
// `LoadFontData`).
int SetAsyncLoad(bool on);
bool GetAsyncLoad();
// Loads still decoding or waiting for upload. Also finishes uploads of
// decoded images (call it from the main thread, as every kit call).
int CountPendingLoads();
// Whether `handle` is still loading: 1 loading, 0 ready, -1 unknown handle.
int CheckLoadPending(int handle);

// The pixels of a PNG or JPEG file as rows of straight RGBA bytes (top row
// first), without a window or a renderer: for tools and tests that inspect
// pictures. 0, or -1 when the file cannot be read or decoded.
int ReadImageFile(const char* path, int* width, int* height, std::vector<uint8_t>* rgba);
// PNG or JPEG file. -1 (logged) when the file is missing or undecodable, and
// for DDS files, which are not supported here.
int LoadImage(const char* path);
// An image from rows of RGBA bytes (top row first, w * 4 bytes a row). With
// `alreadyPremultiplied` false the premultiplied-load switch decides the
// conversion, as for files.
int MakeImageFromRgba(int width, int height, const uint8_t* rgba, bool alreadyPremultiplied);
// A view of a rectangle of `source` (an image, a view or a screen). Views die
// with their parent. -1 when the rectangle leaves the source.
int DeriveImage(int x, int y, int width, int height, int source);
// Releases an image or screen and every view of it. 0, or -1 for a handle
// that is not alive.
int DeleteImage(int handle);
// Size of an image, view or screen (the back buffer's for -2).
int GetImageSize(int handle, int* width, int* height);
bool IsImageAlive(int handle);

// The pixel storage the kit holds: images (loaded or made from pixels, four
// bytes a pixel; the fonts' glyph pages, one byte a pixel of coverage; views
// share their parent's and count nothing) and screens (the back buffer
// included, four bytes a pixel). An image still loading counts once it is
// decoded.
struct ImageMemory {
    int images = 0;
    int64_t imageBytes = 0;
    int screens = 0;
    int64_t screenBytes = 0;
};
ImageMemory GetImageMemory();

// ---- screens --------------------------------------------------------------

// A drawable screen (cleared to 0,0,0,0; without alpha to opaque black).
int MakeScreen(int width, int height, bool withAlpha);
// Draw target: a screen handle or kBackBuffer. -1 for a handle that is not a
// screen (the target is unchanged).
int SetDrawScreen(int handle);
int GetDrawScreen();
// Clears the whole draw target: screens with alpha to (0,0,0,0), others and
// the back buffer to the background colour, opaque.
int ClearDrawScreen();
// True for a screen with alpha that holds nothing: made or cleared, and
// neither drawn into nor the destination of a blend or filter since. Such a
// screen is transparent everywhere, so composing it changes nothing. False
// for anything else (the back buffer, images, screens without alpha).
bool IsScreenBlank(int handle);
// True when the back buffer's last clear gave it this colour (0xRRGGBB,
// opaque) and nothing was drawn into it since: an opaque box of the colour
// over it would change nothing.
bool IsBackBufferClearedTo(unsigned colour);

// ---- draw state -----------------------------------------------------------

int SetDrawBlendMode(int mode, int param);
int GetDrawBlendMode(int* mode, int* param);
int SetDrawBright(int red, int green, int blue);
int GetDrawBright(int* red, int* green, int* blue);
// 0 nearest neighbour (default), 1 bilinear.
constexpr int kDrawModeNearest = 0;
constexpr int kDrawModeBilinear = 1;
int SetDrawMode(int mode);
int GetDrawMode();
// Silhouette: draw the image's alpha in the draw brightness, ignoring its
// colour.
int SetIgnoreImageColor(bool on);
bool GetIgnoreImageColor();
// Alpha test on the source alpha (0..255) against `ref`: comparisons 1 never,
// 2 less, 3 equal, 4 less-equal, 5 greater, 6 not-equal, 7 greater-equal,
// 8 always; -1 restores the default (no test).
int SetDrawAlphaTest(int compare, int ref);
// Alpha write switch: off keeps the target's alpha for every mode.
int SetAlphaWrite(bool on);
bool GetAlphaWrite();
// The renderer draws every mode above itself (alpha write off included).
bool IsHardwareAccelerated();

// ---- image draws ----------------------------------------------------------
// `trans` false takes the image as opaque (alpha 1). Angles are radians,
// clockwise on screen. Integer variants place at whole pixels. `mirror`
// reverses the image horizontally within the drawn area. Every draw returns
// 0, or -1 for a dead handle or before `Init`.

// Top-left at (x, y), unscaled.
int DrawImage(int x, int y, int handle, bool trans);
int DrawImageF(float x, float y, int handle, bool trans);
// Image centre at (x, y), scaled and turned about it.
int DrawRotaImage(int x, int y, double scale, double angle, int handle, bool trans, bool mirror = false);
int DrawRotaImageF(float x, float y, double scale, double angle, int handle, bool trans, bool mirror = false);
// Image point (cx, cy) at (x, y), scaled by (sx, sy) and turned about it.
int DrawRotaImage3(int x, int y, int cx, int cy, double sx, double sy, double angle, int handle, bool trans,
                   bool mirror = false);
int DrawRotaImage3F(float x, float y, float cx, float cy, double sx, double sy, double angle, int handle, bool trans,
                    bool mirror = false);
// The rectangle (srcX, srcY, w, h) of the image, its point (cx, cy) placed at
// (x, y), scaled and turned as above. -1 when the rectangle leaves the image.
int DrawRectRotaImage3(int x, int y, int srcX, int srcY, int w, int h, int cx, int cy, double sx, double sy,
                       double angle, int handle, bool trans, bool mirror = false);
int DrawRectRotaImage3F(float x, float y, int srcX, int srcY, int w, int h, float cx, float cy, double sx, double sy,
                        double angle, int handle, bool trans, bool mirror = false);
// Whole image stretched into the box (x1, y1)-(x2, y2).
int DrawExtendImage(int x1, int y1, int x2, int y2, int handle, bool trans);
int DrawExtendImageF(float x1, float y1, float x2, float y2, int handle, bool trans);
// Rectangle of the image stretched into the box (x1, y1)-(x2, y2).
int DrawRectExtendImage(int x1, int y1, int x2, int y2, int srcX, int srcY, int w, int h, int handle, bool trans);
int DrawRectExtendImageF(float x1, float y1, float x2, float y2, int srcX, int srcY, int w, int h, int handle,
                         bool trans);

// Textured triangles: `count` vertices, three per triangle. (u, v) run 0..1
// over the image (a view's own rectangle). The vertex colour multiplies the
// draw brightness; its alpha multiplies the blend parameter.
struct TexturedVertex {
    float x, y, u, v;
    uint8_t r, g, b, a;
};
int DrawTexturedTriangles(const TexturedVertex* vertices, int count, int handle, bool trans);

// ---- graph blends and filters ---------------------------------------------
// Graph blend: each pixel of `src` (the bottom picture) is blended with the
// pixel of `blend` (the top picture) at the same place by `type`, and the
// result mixed with `src` by ratio / 255; the result replaces `dest`. Sources
// are stretched to `dest`'s size. Any of the three may be the back buffer or
// the same handle. The draw state does not apply.
//
// Types (s = src, b = blend, straight colours; a = alpha):
//   0 normal, 2 multiply, 3 difference, 4 add, 5 screen, 6 overlay, 7 dodge,
//   8 burn, 9 darken, 10 lighten, 11 soft light, 12 hard light,
//   13 exclusion: colour = lerp(s, f(s, b), ab), alpha = as;
//   17..30: the same thirteen functions on premultiplied pictures
//   (17 normal ... 30 exclusion): b is composited over s with the blend
//   function, colour = (1 - ab) S + (1 - as) B + as ab f(s, b) (S, B
//   premultiplied), alpha = as + ab - as ab;
//   1 and 18 channel select: each output channel r, g, b, a is picked by
//   params p1..p4 from 0..3 = src r, g, b, a and 4..7 = blend r, g, b, a;
//   1 picks the stored values as they are, 18 picks straight colours and
//   premultiplies the result by the picked alpha (colour of one picture
//   with the alpha of another stays a valid premultiplied picture).
// Functions: overlay s < 0.5 ? 2sb : 1 - 2(1-s)(1-b); soft light
// (1 - 2b) s^2 + 2bs; hard light as overlay with s and b swapped;
// exclusion s + b - 2sb; dodge min(1, s / (1 - b)); burn 1 - min(1,
// (1 - s) / b); difference |s - b|; screen 1 - (1-s)(1-b).
// 0, or -1 for an unknown type or dead handle.
int GraphBlendBlt(int src, int blend, int dest, int ratio, int type, int p1 = 0, int p2 = 0, int p3 = 0,
                  int p4 = 0);
// `GraphBlendBlt`(image, blend, image, ...).
int GraphBlend(int image, int blend, int ratio, int type, int p1 = 0, int p2 = 0, int p3 = 0, int p4 = 0);
// Two graph blends in a row: `GraphBlendBlt`(src, blend1, dest, ratio1,
// type1), then `GraphBlendBlt`(dest, blend2, dest, ratio2, type2), the
// channel-select parameters 0. The picture is the same to the byte; where
// every picture lies texel for pixel under `dest` and `blend2` is not a
// view of `dest`'s screen, both are drawn in one pass, the first result
// rounded to 8 bits a channel in between as `dest` would store it, and
// counted as one draw call. 0, or -1 as `GraphBlendBlt` fails (then nothing
// is drawn).
int GraphBlendChainBlt(int src, int blend1, int blend2, int dest, int ratio1, int type1, int ratio2, int type2);
// Draws onto the draw screen, at its top-left corner, what
// `GraphBlendChainBlt`(src, blend1, blend2, work, ...) leaves in a screen
// `work` of `src`'s size, as `DrawImage`(0, 0, work, true) draws it with the
// draw state. The picture is the same to the byte; where the draw screen is
// a screen of `src`'s size with alpha that none of the pictures is read
// from, the blend mode premultiplied alpha at 255, the bright white, no
// alpha test set and alpha written, and the chain is one pass, that pass
// draws straight onto the draw screen (one draw call) and no work screen is
// made. 0, or -1 as `GraphBlendChainBlt` fails (then nothing is drawn).
int DrawGraphBlendChain(int src, int blend1, int blend2, int ratio1, int type1, int ratio2, int type2);

// Image filters from `src` into `dest` (stretched to `dest`'s size), on
// premultiplied colour:
//   0 monochrome (p1 Cb, p2 Cr: -255..255 tint of the grey)
//   1 Gaussian blur (p1 kernel width in pixels 8, 16 or 32, p2 strength:
//     100 = sigma of 1 pixel)
//   2 down-scale (p1 divisor 2, 4 or 8: box average of p1 x p1 blocks)
//   3 brightness clip (p1 compare 0 below / 1 above, p2 threshold 0..255,
//     p3 fill flag, p4 fill colour 0xRRGGBB, p5 fill alpha): pixels whose
//     brightness passes are cleared, or filled when the flag is set
//   5 hue, saturation, brightness (p1 hue mode 0 shift / 1 set, p2 hue
//     degrees, p3 saturation -255..255, p4 brightness -255..255)
//   6 invert
//   7 levels (p1 min, p2 max, p3 gamma x100, p4 after-min, p5 after-max)
//   8 two colours (p1 threshold, p2 low colour, p3 low alpha, p4 high colour,
//     p5 high alpha)
//   9 gradient map (p1 map image, its top row read left to right, p2
//     reverse flag)
// 0, or -1 for an unknown filter or dead handle.
int FilterBlt(int src, int dest, int filter, int p1 = 0, int p2 = 0, int p3 = 0, int p4 = 0, int p5 = 0);

// ---- read-back -------------------------------------------------------------

// Pixels of an image, view, screen or the back buffer as RGBA rows, top row
// first. 0, or -1 for a dead handle or before `Init`.
int ReadBackRgba(int handle, std::vector<uint8_t>* rgba, int* width, int* height);
// The same written as a PNG (RGB, alpha dropped when `withAlpha` is false).
int SaveImagePng(int handle, const char* path, bool withAlpha = false);

}  // namespace kit
