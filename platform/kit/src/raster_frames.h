#pragma once
// Internal to the kit: which frames put pixels into surfaces.
//
// Under KIT_RASTER=screenshots a long headless run pays the GL ES
// rasteriser only for the frames KIT_SCREENSHOT photographs. In any other
// frame, clears and draws into a surface redrawn each frame (written whole,
// by a clear or a graph blend or filter over all of it, in this frame and
// the one before: the back buffer, the game's layer and work screens) are
// checked and counted as always but only written down, and the window is
// not presented. Surfaces drawn once and kept (caches) are drawn for real.
//
// A skipped picture that is read after all (a layer copied into a kept
// screen, a screenshot, a draw over it in a later frame) is first drawn for
// real from what was written down since its last clear. Where that cannot
// be done (a source changed or was freed since) the surface stays marked, and reading it back logs "KIT_RASTER=screenshots:
// surface N read back after its drawing was skipped" once, so a picture
// built from skipped drawing never passes silently.
#include <cstddef>

#include "render_core.h"

namespace kit::detail {

// Reads KIT_RASTER ("all" when unset); false (logged) for any other value.
bool ChooseRasterMode();
// A new frame starts; `photographed` when a screenshot takes it.
void BeginRasterFrame(bool photographed);
// Whether some frames of this run skip their drawing (KIT_RASTER=screenshots).
bool RasterSkipsFrames();
// Whether the window is presented this frame.
bool PresentsThisFrame();

// Whether drawing into `target` is skipped now.
bool SkipsDrawOf(const Surface& target);
// A whole clear of `s`: true when it is skipped (and written down).
bool SkipsClear(const Surface& s, const float rgba[4]);
// A batch is about to cover the whole of `target` with a whole picture.
void NoteWholeDraw(const Surface& target);
// A batch into `target`: true when it is skipped (and written down).
bool SkipsBatch(const Surface& target, const BatchKey& key, const Vertex* v, size_t count);
// A graph blend or filter pass into its destination: true when it is
// skipped (and written down). A graph blend over the whole of a
// destination it does not read also ends a held clear of it
// (repeated_screens.h).
bool SkipsGraphBlend(const GraphBlendPass& pass);
bool SkipsFilter(const FilterPass& pass);
// A rasterised pass reads `source` and writes `target`: skipped pictures of
// both are drawn first, and a source that stays skipped marks the target.
// Held screens (repeated_screens.h) among them get their pixels first too.
void BeforeRasterDraw(const Surface& target, const Surface& source);
// The same for a batch, whose held screens RepeatsBatch has dealt with.
void BeforeRasterBatch(const Surface& target, const Surface& source);
// A rasterised pass reads `source` (the window's layers at a flip).
void BeforeRasterRead(const Surface& source);
// The surface is read back: its skipped picture is drawn first, or logged.
void NoteReadBack(const Surface& s);
// The pictures of `a` and `b` trade textures (a pass's result taken over
// from its scratch): before the call `a` names the picture that `b` will
// name after it, and the other way round.
void TradeRasterSurfaces(const Surface& a, const Surface& b);
// The surface of texture `tex` is freed (GL reuses the name). Trades and
// frees also end what repeated_screens.h wrote down of either texture.
void ForgetRasterSurface(unsigned tex);

}  // namespace kit::detail
