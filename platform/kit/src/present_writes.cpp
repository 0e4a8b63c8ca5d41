#include "present_writes.h"

#include <GLES3/gl31.h>
// (after gl31.h, which it extends)
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cmath>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "coverage.h"
#include "table_writes.h"
#include "texel_lanes.h"

namespace kit::detail {

namespace {

// Rows read, composed and uploaded at a time: whole tile rows, few enough
// calls a frame, and buffers of a few hundred kilobytes.
constexpr int kBandRows = 4 * kCoverTile;

struct PresentWrites {
    Surface picture;   // the window's picture, rows as the layers'
    GLenum order = 0;  // its texel order (TexelOrder)
    std::vector<uint32_t> layerRows[kMaxPresentLayers];
    std::vector<uint32_t> out;
    std::vector<unsigned> bandMasks;  // of the band's tiles, tile row by tile row
};
PresentWrites g_present;

bool EnsurePicture(int w, int h) {
    Surface& s = g_present.picture;
    if (s.tex != 0 && s.w == w && s.h == h) return true;
    if (s.tex != 0) FreeSurface(s);
    s = Surface{};
    if (!MakeSurface(s, w, h, nullptr, true)) return false;
    g_present.order = TexelOrder(s.tex);
    glBindTexture(GL_TEXTURE_2D, 0);
    return true;
}

// The layers one plan lays over the window, and what the CPU composes them
// with: the base colour in the texel order the layers read back in, and
// each layer's known coverage (null where anything may be anywhere).
struct Composition {
    const PresentPlan* plan;
    int w, h, cols;
    bool blueFirst;
    uint32_t base;
    const Coverage* known[kMaxPresentLayers];
};

Composition CompositionOf(const PresentPlan& plan, int w, int h) {
    Composition c{&plan, w, h, (w + kCoverTile - 1) / kCoverTile, ReadsBlueFirst(), 0, {}};
    int bytes[4];
    BaseBytes(plan, bytes);
    c.base = static_cast<uint32_t>(bytes[0] | bytes[1] << 8 | bytes[2] << 16) |
             static_cast<uint32_t>(bytes[3]) << 24;
    if (c.blueFirst) c.base = SwapRedAndBlue(c.base);
    for (int i = 0; i < plan.count; ++i) {
        const Coverage* known = KnownCoverage(plan.layers[i]->fbo);
        if (known != nullptr && known->Width() == w && known->Height() == h) c.known[i] = known;
    }
    return c;
}

// Which layers show in each tile of the band's tile rows (bit i: layer i),
// row by row into g_present.bandMasks: a layer whose coverage is known only
// where a draw may have left colour. Returns the layers any of them shows.
unsigned MasksOfBand(const Composition& c, int y0, int rows) {
    std::vector<unsigned>& masks = g_present.bandMasks;
    masks.clear();
    unsigned any = 0;
    for (int row = y0 / kCoverTile; row * kCoverTile < y0 + rows; ++row) {
        for (int col = 0; col < c.cols; ++col) {
            unsigned mask = 0;
            for (int i = 0; i < c.plan->count; ++i) {
                if (c.known[i] == nullptr || c.known[i]->TileMarked(col, row)) mask |= 1u << i;
            }
            masks.push_back(mask);
            any |= mask;
        }
    }
    return any;
}

#ifdef __SSE2__
// LayOver on four texels at once, channel by channel in 16-bit lanes; the
// pack back to bytes saturates, which is the cut to 255.
inline __m128i LayOverFour(__m128i src, __m128i dst) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(255), half = _mm_set1_epi16(128);
    const __m128i srcLanes[2] = {_mm_unpacklo_epi8(src, zero), _mm_unpackhi_epi8(src, zero)};
    const __m128i dstLanes[2] = {_mm_unpacklo_epi8(dst, zero), _mm_unpackhi_epi8(dst, zero)};
    __m128i sums[2];
    for (int i = 0; i < 2; ++i) {
        // Each texel's alpha (its fourth lane) in all four of its lanes.
        const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(srcLanes[i], 0xff), 0xff);
        __m128i t = _mm_add_epi16(_mm_mullo_epi16(dstLanes[i], _mm_sub_epi16(full, alpha)), half);
        t = _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
        sums[i] = _mm_add_epi16(srcLanes[i], t);
    }
    return _mm_packus_epi16(sums[0], sums[1]);
}
#endif

// Lays the layers of `mask` over the base along `n` pixels of a row.
void ComposeRun(const uint32_t* const* layers, unsigned mask, uint32_t base, int n, uint32_t* out) {
    int order[kMaxPresentLayers];
    int count = 0;
    for (int i = 0; i < kMaxPresentLayers; ++i) {
        if (mask & (1u << i)) order[count++] = i;
    }
    if (count == 0) {
        std::fill_n(out, n, base);
        return;
    }
    int x = 0;
#ifdef __SSE2__
    const __m128i bases = _mm_set1_epi32(static_cast<int>(base));
    for (; x + 4 <= n; x += 4) {
        __m128i c = bases;
        for (int k = 0; k < count; ++k) {
            const __m128i src = _mm_loadu_si128(reinterpret_cast<const __m128i*>(layers[order[k]] + x));
            // Most of a layer's texels are opaque or hold nothing: then it
            // replaces what lies under it, or leaves it.
            if (OpaqueFour(src)) {
                c = src;
            } else if (!EmptyFour(src)) {
                c = LayOverFour(src, c);
            }
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), c);
    }
#endif
    for (; x < n; ++x) {
        uint32_t c = base;
        for (int k = 0; k < count; ++k)
            c = LayOver(layers[order[k]][x], c);
        out[x] = c;
    }
}

}  // namespace

void BaseBytes(const PresentPlan& plan, int out[4]) {
    for (int c = 0; c < 4; ++c)
        out[c] = static_cast<int>(std::lround(std::clamp(plan.base[c], 0.0f, 1.0f) * 255.0f));
}

uint32_t LayOver(uint32_t src, uint32_t dst) {
    const uint32_t alpha = src >> 24;
    if (alpha == 255) return src;
    if (src == 0) return dst;
    // round(m / 255) for every m up to 255 * 255, by shifts.
    const uint64_t t = Spread(dst) * (255 - alpha) + kLaneHalves;
    const uint64_t share = ((t + ((t >> 8) & kLanes)) >> 8) & kLanes;
    return Gather(SaturateLanes(Spread(src) + share));
}

namespace {

// Reads the band's rows of the layers in `layers` (a mask), whole rows wide.
void ReadBand(const Composition& c, unsigned layers, int y0, int rows) {
    for (int i = 0; i < c.plan->count; ++i) {
        if ((layers & (1u << i)) == 0) continue;
        std::vector<uint32_t>& texels = g_present.layerRows[i];
        texels.resize(static_cast<size_t>(c.w) * kBandRows);
        glBindFramebuffer(GL_FRAMEBUFFER, c.plan->layers[i]->fbo);
        glReadPixels(0, y0, c.w, rows, c.blueFirst ? GL_BGRA_EXT : GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    }
}

// Composes the band's pixels into g_present.out, a run of tiles that show
// the same layers at a time.
void ComposeBand(const Composition& c, int y0, int rows) {
    g_present.out.resize(static_cast<size_t>(c.w) * kBandRows);
    const unsigned* masks = g_present.bandMasks.data();
    for (int row = y0 / kCoverTile; row * kCoverTile < y0 + rows; ++row, masks += c.cols) {
        const int rowEnd = std::min((row + 1) * kCoverTile, y0 + rows);
        for (int col = 0; col < c.cols;) {
            int end = col + 1;
            while (end < c.cols && masks[end] == masks[col])
                ++end;
            const int x0 = col * kCoverTile, x1 = std::min(end * kCoverTile, c.w);
            for (int y = row * kCoverTile; y < rowEnd; ++y) {
                const size_t at = static_cast<size_t>(y - y0) * c.w + x0;
                const uint32_t* layers[kMaxPresentLayers] = {};
                for (int i = 0; i < c.plan->count; ++i) {
                    if (!g_present.layerRows[i].empty()) layers[i] = g_present.layerRows[i].data() + at;
                }
                ComposeRun(layers, masks[col], c.base, x1 - x0, g_present.out.data() + at);
            }
            col = end;
        }
    }
}

// Uploads the composed band into the window's picture, in its texel order.
void UploadBand(const Composition& c, int y0, int rows) {
    uint32_t* out = g_present.out.data();
    if ((g_present.order == GL_BGRA_EXT) != c.blueFirst) {
        for (size_t i = 0; i < static_cast<size_t>(c.w) * rows; ++i)
            out[i] = SwapRedAndBlue(out[i]);
    }
    glBindTexture(GL_TEXTURE_2D, g_present.picture.tex);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y0, c.w, rows, g_present.order, GL_UNSIGNED_BYTE, out);
    glBindTexture(GL_TEXTURE_2D, 0);
}

// Copies the picture into the window upside down: the layers' first row is
// the picture's top, the window's the bottom. A driver that keeps the
// window's rows top down copies the rows as they are.
void CopyPictureIntoWindow(int w, int h) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, g_present.picture.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBlitFramebuffer(0, h, w, 0, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace

bool PresentOnCpu(const PresentPlan& plan, int w, int h) {
    for (int i = 0; i < plan.count; ++i) {
        const Surface& layer = *plan.layers[i];
        if (layer.w != w || layer.h != h || layer.fbo == 0 || layer.format != TexelFormat::Rgba8)
            return false;
    }
    if (!EnsurePicture(w, h) || g_present.order == 0) return false;
    // Composed in the order the layers read back in most cheaply; the alpha
    // channel is last in both, and the arithmetic treats the others alike.
    const Composition c = CompositionOf(plan, w, h);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    for (int y0 = 0; y0 < h; y0 += kBandRows) {
        const int rows = std::min(kBandRows, h - y0);
        ReadBand(c, MasksOfBand(c, y0, rows), y0, rows);
        ComposeBand(c, y0, rows);
        UploadBand(c, y0, rows);
    }
    CopyPictureIntoWindow(w, h);
    return true;
}

void FreePresentWrites() {
    if (g_present.picture.tex != 0) FreeSurface(g_present.picture);
    g_present = PresentWrites{};
}

}  // namespace kit::detail
