#pragma once
// The kit's fonts: font-data files (".dft", our own descriptor naming a
// TrueType face, pixel size, thickness and anti-aliasing) loaded with an edge
// (outline) size, measured, and drawn into the current draw target with
// glyphs cached as premultiplied images. Text is UTF-8. Handle -1 stands for
// the default font everywhere a handle is taken.
#include <cstdint>

namespace kit {

// Loads a ".dft" file; `edgeSize` (0 none) is the outline width in pixels
// drawn around each glyph in the edge colour. The handle, or -1 with a log
// line (missing or malformed file, face that does not open). While
// asynchronous loading is on (`SetAsyncLoad`), an existing file is read and
// parsed on the kit's font worker and the handle comes at once; the first
// call that uses it waits, and a file that proves unusable is logged then
// and its handle becomes unknown.
int LoadFontData(const char* path, int edgeSize);

// 0, or -1 for a bad handle (the default font cannot be deleted).
int DeleteFont(int handle);

// Font types of the default font: bits that may be combined.
constexpr int kFontTypeEdge = 1;       // a one-pixel edge
constexpr int kFontTypeAntialias = 2;  // smooth glyph outlines

// The default font: the face file `name` when it exists, else the packaged
// CJK face, at `size` pixels; `thickness` 0..9 (6 and above bold) and `type`
// (font type bits); -1 keeps the current value of either (at first: 3, and
// anti-aliased without edge). 0, or -1 when no face opens.
int SetDefaultFont(const char* name, int size, int thickness = -1, int type = -1);

// Line spacing (distance from one baseline to the next) in pixels; -1 for a
// bad handle.
int GetFontLineSpacing(int handle);
int GetFontSize(int handle);
int GetFontEdgeSize(int handle);

// Character spacing: extra pixels after every character, may be negative.
int SetFontSpacing(int handle, int spacing);
int GetFontSpacing(int handle);

// Width in pixels of `text` (its first `length` bytes, or all of it for -1):
// the advances of its characters plus the character spacing after each.
// -1 for a bad handle.
int GetStringWidth(const char* text, int handle, int length = -1);

// Draws into the current draw target with the current blend mode, blend
// parameter and draw mode; `color` and `edgeColor` are 0xRRGGBB and take the
// place of the draw brightness for the draw. A font with an edge draws the
// whole string's edge first, then the characters over it. 0, or -1 for a bad
// handle or before the window is initialised.

// Top-left of the string at (x, y).
int DrawString(int x, int y, const char* text, unsigned color, int handle = -1, unsigned edgeColor = 0);

// Top-left at (x, y), scaled by (scaleX, scaleY).
int DrawExtendString(float x, float y, double scaleX, double scaleY, const char* text, unsigned color,
                     int handle = -1, unsigned edgeColor = 0);

// The string's point (centerX, centerY) (unscaled pixels from its top-left)
// placed at (x, y), the string scaled by (scaleX, scaleY) and turned by
// `angle` radians (clockwise on screen) about that point.
int DrawRotaString(float x, float y, double scaleX, double scaleY, double centerX, double centerY, double angle,
                   unsigned color, int handle, unsigned edgeColor, const char* text);

}  // namespace kit
