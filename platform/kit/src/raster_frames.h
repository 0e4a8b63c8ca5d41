#pragma once
// Internal to the kit: which frames put pixels into surfaces.
//
// Under KIT_RASTER=screenshots a long headless run pays the GL ES
// rasteriser only for the frames KIT_SCREENSHOT photographs. In any other
// frame, draws, clears and blends into a surface that was cleared whole
// within the frame (the back buffer and every screen redrawn each frame) are
// checked and counted as always but not rasterised, and the window is not
// presented: that surface's picture is rebuilt from its next clear anyway.
// Only surfaces cleared in this frame and the one before count as redrawn
// each frame; others (caches cleared and drawn once, then read for many
// frames) are drawn for real in every frame. A surface whose drawing was
// skipped, or that a rasterised pass drew from such a surface, is marked
// until its next rasterised clear; reading a marked surface back (a
// screenshot) logs "KIT_RASTER=screenshots: ... read back after its drawing
// was skipped" once, so a picture built from skipped drawing never passes
// silently.
#include <GLES3/gl3.h>

namespace kit::detail {

// Reads KIT_RASTER ("all" when unset); false (logged) for any other value.
bool ChooseRasterMode();
// A new frame starts; `photographed` when a screenshot takes it.
void BeginRasterFrame(bool photographed);
// Whether the window is presented this frame.
bool PresentsThisFrame();
// The surface of texture `tex` is cleared whole: true when the clear is to
// be skipped (and the surface's picture is then stale until its next clear
// in a drawn frame).
bool SkipsClearOf(GLuint tex);
// True when a draw into the surface of texture `tex` is skipped this frame.
bool SkipsDrawInto(GLuint tex);
// A rasterised pass drew from `source` into `target`.
void NoteRasterDraw(GLuint target, GLuint source);
// The surface of texture `tex` is read back.
void NoteReadBack(GLuint tex);
// The surface of texture `tex` is freed (GL reuses the name).
void ForgetRasterSurface(GLuint tex);

}  // namespace kit::detail
