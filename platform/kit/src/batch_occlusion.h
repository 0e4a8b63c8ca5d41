#pragma once
// Internal to the kit: within one batch, what a later quad covers with
// opaque texels needs no earlier quad drawn under it, and no quad needs the
// rows above its colour drawn.
//
// A batch draws its triangles in order into one target with one texture and
// one blend state. Where a later upright quad of the batch lays wholly
// opaque texels over premultiplied-over blending, the pixel ends as that
// texel whatever lay under it, so the parts of earlier quads below it are
// left out. A stack of full-width layers (a stage background) then draws
// little more than what shows of each layer. Where a quad's texels hold no
// colour, blending them changes nothing: a layer's rows above its wavy top
// edge are left out too, a group of columns at a time.
#include <cstddef>
#include <vector>

#include "coverage.h"
#include "render_core.h"

namespace kit::detail {

// Rewrites the batch's `vertices` without the covered parts of its quads
// and their clear tops; the picture it draws into a target of `targetW` x
// `targetH` stays the same. Batches it cannot reason about (blend modes that
// write texels as they are, textures of unknown opacity, triangles that are
// not upright quads) are left as they are; covers count only in the
// premultiplied-over modes. `opaque`, when given, receives the pixels the
// batch leaves wholly opaque, as far as the covers found tell.
void LeaveOutCoveredParts(const BatchKey& key, const Surface& source, int targetW, int targetH,
                          std::vector<Vertex>& vertices, std::vector<PixelRect>* opaque = nullptr);

// Rewrites the batch's `vertices` without the parts of its quads under
// `hidden`: whole pixels the next draw into the same target leaves opaque
// whatever lay under them. The picture the two draw stays the same. Batches
// it cannot reason about (many quads, triangles that are not upright quads,
// quads that would not cut exactly) are left as they are.
void LeaveOutPartsUnder(const BatchKey& key, const Surface& source, int targetW, int targetH,
                        std::vector<Vertex>& vertices, const std::vector<PixelRect>& hidden);

// The texels [x0, x1) x [y0, y1) of the source a batch of one upright,
// unmirrored quad draws; false for any other batch.
bool TexelsOfQuad(const Surface& source, const std::vector<Vertex>& vertices, PixelRect* texels);

// Splits a batch of one upright quad into the pixels that sample (filtered
// or not, with a pixel to spare) only texels of its own rectangle, moved
// into `inside`, and the rest, left in `vertices`; the two draw the quad's
// picture. False, with nothing moved, where texels do not span whole
// pixels from a corner on a whole pixel (cut elsewhere, a part's own
// interpolation could round a sample a step apart) or nothing is inside.
bool SplitInsideOfQuad(const BatchKey& key, const Surface& source, int targetW, int targetH,
                       std::vector<Vertex>& vertices, std::vector<Vertex>& inside);

}  // namespace kit::detail
