#pragma once
// Internal to the kit: batches of upright sprites written into a cleared
// screen by the CPU.
//
// A stage's background layers are a stack of large sprites magnified four
// times and filtered: a software rasteriser spends ten nanoseconds and more
// on each of their millions of pixels, though most of them lie inside one
// flat colour of a texel. Written by the CPU, a run of pixels between the
// same four texels is one comparison and a fill, and the edges go through
// the same integer arithmetic the rasteriser's 8-bit sampler and blend
// stage use (its filter weights are whole 256ths wherever the sprites lie
// on whole pixels at a power-of-two scale, so each pixel's weights are
// known exactly). The screen then takes the picture in one upload.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "render_core.h"

namespace kit::detail {

// Whether the CPU writes the batch's pixels as the GL stage draws them:
// premultiplied alpha at full tint, no alpha test or silhouette, alpha
// written, from an image of 8-bit RGBA texels (not a screen), every quad
// upright on whole pixels with its texels a power-of-two step apart.
bool SpriteWritesTake(const BatchKey& key, const Surface& source, const Vertex* v, size_t count);

// The pixels of a screen written on the CPU: `w` x `h` texels, bottom row
// first as the framebuffer's, in the screen's own texel order.
struct SpritePicture {
    int w = 0, h = 0;
    bool blueFirst = false;
    std::vector<uint32_t> texels;
};

// Starts `picture` as `target` after a transparent clear; false when the
// screen's texel order is not one the CPU writes (then nothing is to be
// written on the CPU).
bool StartSpritePicture(const Surface& target, SpritePicture* picture);
// A batch SpriteWritesTake accepted (its parts live with the caller).
struct SpriteBatch {
    const BatchKey* key;
    const Surface* source;
    const Vertex* v;
    size_t count;
};
// Writes the batches, in order, over the picture; parts of its rows on two
// threads at once where the process has two cores.
void WriteSpriteBatches(const std::vector<SpriteBatch>& batches, SpritePicture* picture);
// Reads `target` (a screen) back into the picture it was started as.
void ReadSpritePicture(const Surface& target, SpritePicture* picture);
// Uploads the picture into `target`.
void UploadSpritePicture(const Surface& target, const SpritePicture& picture);

// The pixels of a batch's quads (before clipping to the target).
int64_t SpritePixels(const Vertex* v, size_t count);

// Forgets the CPU copy of an image's texels (its surface is freed).
void ForgetSpriteTexels(GLuint tex);

}  // namespace kit::detail
