#pragma once
// Internal to the kit: the window's picture composed by the CPU.
//
// The window's picture is the base colour with up to three layers laid over
// it (premultiplied over). On a software rasteriser that one pass costs as
// much as a third of a stage frame, though each of its pixels is a few
// integer steps: the CPU reads the layers back, lays them over one another
// with the present program's own integer arithmetic, and the window takes
// the result through one framebuffer copy, which such a driver makes a plain
// copy of rows (the picture is uploaded upside down, as the window's rows
// run).
#include <cstdint>

#include "render_core.h"

namespace kit::detail {

// The base colour's bytes (RGBA) as both the present program and the CPU
// lay the layers over them.
void BaseBytes(const PresentPlan& plan, int out[4]);

// The composition of one pixel's bytes: `src` (8-bit premultiplied RGBA in
// either texel order, alpha in the top byte) laid over `dst`, each channel
// s + round(d * (255 - sa) / 255), cut to 255.
uint32_t LayOver(uint32_t src, uint32_t dst);

// Draws the plan into the window of `w` x `h` pixels by the CPU; false,
// having drawn nothing, when it cannot (layers not of the window's size,
// not screens of 8-bit RGBA, or a window picture that cannot be made).
bool PresentOnCpu(const PresentPlan& plan, int w, int h);

// Frees the window picture and the buffers (the renderer shuts down).
void FreePresentWrites();

}  // namespace kit::detail
