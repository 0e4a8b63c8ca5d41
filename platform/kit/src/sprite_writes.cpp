#include "sprite_writes.h"

#include <GLES3/gl31.h>
// (after gl31.h, which it extends)
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <utility>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "row_parts.h"
#include "table_writes.h"
#include "texel_lanes.h"

namespace kit::detail {

namespace {

// An image's texels as the CPU reads them, in the order of the screens
// they are written into.
struct SpriteTexels {
    int w = 0, h = 0;
    bool blueFirst = false;
    std::vector<uint32_t> texels;
};
std::unordered_map<GLuint, SpriteTexels> g_spriteTexels;

// The texels of the image whose texture is `source`, read back once and
// kept until the image is freed.
const SpriteTexels* TexelsOf(const Surface& source, bool blueFirst) {
    SpriteTexels& kept = g_spriteTexels[source.tex];
    if (!kept.texels.empty() && kept.blueFirst == blueFirst) return &kept;
    if (kept.texels.empty()) {
        kept.w = source.w;
        kept.h = source.h;
        kept.texels.resize(static_cast<size_t>(source.w) * source.h);
        Backend().readPixels(source, 0, 0, source.w, source.h,
                             reinterpret_cast<uint8_t*>(kept.texels.data()));
        kept.blueFirst = false;
    }
    if (kept.blueFirst != blueFirst) {
        for (uint32_t& t : kept.texels)
            t = SwapRedAndBlue(t);
        kept.blueFirst = blueFirst;
    }
    return &kept;
}

// Where one axis of a quad samples: the position at the first pixel's
// centre and the step from one pixel to the next, in 256ths of a texel
// (as the rasteriser's 8-bit sampler takes them), less half a texel where
// the draw is filtered.
struct AxisSamples {
    int first = 0;  // pixel the quad starts at
    int end = 0;    // and the one past its last
    int64_t at = 0;
    int64_t step = 0;
};

// The axis from pixel `p0` (texture coordinate `t0`) to `p1` (`t1`) over
// `texels`; false unless every pixel centre samples at a whole 256th of a
// texel (the corners on whole pixels, an even number of 256ths a pixel),
// and, unfiltered, never on the edge between two texels, where the
// rasteriser's rounding would pick the side.
constexpr double kMostDrift = 0.25;

bool AxisOf(float p0, float p1, float t0, float t1, int texels, bool linear, AxisSamples* out) {
    if (p0 != std::floor(p0) || p1 != std::floor(p1) || !(p1 > p0)) return false;
    const double span = p1 - p0;
    const double step = (static_cast<double>(t1) - t0) * texels * 256.0 / span;
    const double evenStep = 2.0 * std::round(step / 2.0);
    const double start = static_cast<double>(t0) * texels * 256.0 + evenStep / 2.0 - (linear ? 128.0 : 0.0);
    const double wholeStart = std::round(start);
    // The coordinates come as floats: off by a little, the rasteriser's
    // positions still round to the whole 256ths the CPU takes.
    const double drift = std::fabs(start - wholeStart) + std::fabs(step - evenStep) * span;
    if (evenStep == 0.0 || drift > kMostDrift) return false;
    out->first = static_cast<int>(p0);
    out->end = static_cast<int>(p1);
    out->at = static_cast<int64_t>(wholeStart);
    out->step = static_cast<int64_t>(evenStep);
    if (!linear) {
        // The positions repeat modulo a texel within 256 pixels.
        const int64_t n = std::min<int64_t>(out->end - out->first, 256);
        for (int64_t i = 0; i < n; ++i) {
            if ((out->at + i * out->step) % 256 == 0) return false;
        }
    }
    return true;
}

bool QuadAxes(const UprightQuad& q, const Surface& source, bool linear, AxisSamples* x, AxisSamples* y) {
    return AxisOf(q.x0, q.x1, q.u0, q.u1, source.w, linear, x) &&
           AxisOf(q.y0, q.y1, q.v0, q.v1, source.h, linear, y);
}

// The 8-bit sampler's linear step between two texels, channel by channel,
// at `w` 256ths of the way from `a` to `b`.
inline uint64_t LerpLanes(uint64_t a, uint64_t b, uint64_t w) {
    return ((a * (256 - w) + b * w + kLaneHalves) >> 8) & kLanes;
}

// Premultiplied over, as the blend stage does it on 8-bit channels: the
// destination's share rounded from its product with what the source's
// alpha leaves, the sum saturated.
inline uint32_t Over(uint32_t src, uint32_t dst) {
    const uint64_t m = Spread(dst) * (255 - (src >> 24));
    const uint64_t share = ((m + ((m >> 8) & kLanes) + kLaneHalves) >> 8) & kLanes;
    return Gather(SaturateLanes(Spread(src) + share));
}

inline void Lay(uint32_t src, uint32_t* dst) {
    if ((src >> 24) == 255) {
        *dst = src;
    } else if (src != 0) {
        *dst = Over(src, *dst);
    }
}

inline int64_t FloorTexel(int64_t at) {
    return at >> 8;
}

// Where a filtered quad's pixel columns x0 to x1 sample: each pixel's two
// texel columns (clamped to the image) and its weight between them, from
// pixel x0 on. The same for every row of the quad.
struct FilteredColumns {
    std::vector<int32_t> left, right;
    std::vector<uint32_t> weights;
};

FilteredColumns ColumnsOf(const SpriteTexels& t, const AxisSamples& ax, int x0, int x1) {
    FilteredColumns c;
    const size_t n = static_cast<size_t>(x1 - x0);
    c.left.resize(n);
    c.right.resize(n);
    c.weights.resize(n);
    for (int x = x0; x < x1; ++x) {
        const int64_t s = ax.at + (x - ax.first) * ax.step;
        const int64_t column = FloorTexel(s);
        const size_t i = static_cast<size_t>(x - x0);
        c.weights[i] = static_cast<uint32_t>(s & 255);
        c.left[i] = static_cast<int32_t>(std::clamp<int64_t>(column, 0, t.w - 1));
        c.right[i] = static_cast<int32_t>(std::clamp<int64_t>(column + 1, 0, t.w - 1));
    }
    return c;
}

#ifdef __SSE2__
// The sampler's linear step on four pixels at once, channel by channel in
// 16-bit lanes (a product of a byte and a weight up to 256 and the
// rounding half still fit a lane): the first two pixels' weights in the
// lanes of `wLo`, the last two's in `wHi`.
inline __m128i LerpEach(__m128i a, __m128i b, __m128i wLo, __m128i wHi) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(256), half = _mm_set1_epi16(128);
    const __m128i as[2] = {_mm_unpacklo_epi8(a, zero), _mm_unpackhi_epi8(a, zero)};
    const __m128i bs[2] = {_mm_unpacklo_epi8(b, zero), _mm_unpackhi_epi8(b, zero)};
    const __m128i ws[2] = {wLo, wHi};
    __m128i sums[2];
    for (int i = 0; i < 2; ++i) {
        const __m128i t = _mm_add_epi16(
            _mm_add_epi16(_mm_mullo_epi16(as[i], _mm_sub_epi16(full, ws[i])), _mm_mullo_epi16(bs[i], ws[i])),
            half);
        sums[i] = _mm_srli_epi16(t, 8);
    }
    return _mm_packus_epi16(sums[0], sums[1]);
}

// One weight for all four pixels.
inline __m128i LerpFour(__m128i a, __m128i b, uint32_t w) {
    const __m128i lanes = _mm_set1_epi16(static_cast<int16_t>(w));
    return LerpEach(a, b, lanes, lanes);
}
#endif

// One texel row of the image filtered across the quad's columns: the
// sampler's first step, the same for every pixel row that samples this
// texel row.
void FilterTexelRow(const uint32_t* texels, const FilteredColumns& columns, uint32_t* out) {
    const int32_t* left = columns.left.data();
    const int32_t* right = columns.right.data();
    const uint32_t* weights = columns.weights.data();
    const int n = static_cast<int>(columns.weights.size());
    int x = 0;
#ifdef __SSE2__
    for (; x + 4 <= n; x += 4) {
        const __m128i a =
            _mm_setr_epi32(static_cast<int>(texels[left[x]]), static_cast<int>(texels[left[x + 1]]),
                           static_cast<int>(texels[left[x + 2]]), static_cast<int>(texels[left[x + 3]]));
        const __m128i b =
            _mm_setr_epi32(static_cast<int>(texels[right[x]]), static_cast<int>(texels[right[x + 1]]),
                           static_cast<int>(texels[right[x + 2]]), static_cast<int>(texels[right[x + 3]]));
        __m128i result = a;
        if (!SameFour(a, b)) {
            // Each pixel's weight in the four lanes of its channels.
            const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + x));
            const __m128i pairs = _mm_packs_epi32(w, w);
            const __m128i doubled = _mm_unpacklo_epi16(pairs, pairs);
            result =
                LerpEach(a, b, _mm_unpacklo_epi32(doubled, doubled), _mm_unpackhi_epi32(doubled, doubled));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), result);
    }
#endif
    for (; x < n; ++x) {
        const uint32_t a = texels[left[x]], b = texels[right[x]];
        out[x] = a == b ? a : Gather(LerpLanes(Spread(a), Spread(b), weights[x]));
    }
}

// The two texel rows a pixel row samples between, filtered across the
// quad's columns: kept while the next pixel rows sample them too, as a
// magnified quad's rows do several at a time and a quad at its own size
// shares one row with the next pixel row.
class FilteredRows {
public:
    FilteredRows(const SpriteTexels& t, const FilteredColumns& columns) : t_(t), columns_(columns) {
        // Only grown: a row's texels are all written before they are read.
        for (std::vector<uint32_t>& k : buffers_) {
            if (k.size() < columns.weights.size()) k.resize(columns.weights.size());
        }
    }
    // Texel row `row` filtered; `keep` is the other row the pixel row needs.
    const uint32_t* Of(int64_t row, int64_t keep) {
        if (rows_[0] == row) return buffers_[0].data();
        if (rows_[1] == row) return buffers_[1].data();
        return Filter(row, rows_[0] == keep ? 1 : 0);
    }

private:
    const uint32_t* Filter(int64_t row, int slot) {
        rows_[slot] = row;
        FilterTexelRow(t_.texels.data() + row * t_.w, columns_, buffers_[slot].data());
        return buffers_[slot].data();
    }

    const SpriteTexels& t_;
    const FilteredColumns& columns_;
    int64_t rows_[2] = {-1, -1};
    // Per thread: both threads write quads at once, and buffers kept from
    // one quad to the next save an allocation each.
    static thread_local std::vector<uint32_t> buffers_[2];
};
thread_local std::vector<uint32_t> FilteredRows::buffers_[2];

bool AllOpaque(const uint32_t* texels, int n) {
    return std::all_of(texels, texels + n, [](uint32_t texel) { return (texel >> 24) == 255; });
}

// A pixel row `ft` 256ths of the way from the filtered texel row `top` to
// `bottom`, laid over `n` pixels.
void LayBetweenRows(const uint32_t* top, const uint32_t* bottom, uint32_t ft, int n, uint32_t* out) {
    int x = 0;
#ifdef __SSE2__
    for (; x + 4 <= n; x += 4) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + x));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + x));
        const __m128i src = SameFour(a, b) ? a : LerpFour(a, b, ft);
        // Opaque pixels replace what lies under them; empty ones leave it.
        if (OpaqueFour(src)) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), src);
        } else if (!EmptyFour(src)) {
            alignas(16) uint32_t four[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(four), src);
            for (int i = 0; i < 4; ++i)
                Lay(four[i], out + x + i);
        }
    }
#endif
    for (; x < n; ++x) {
        const uint32_t src =
            top[x] == bottom[x] ? top[x] : Gather(LerpLanes(Spread(top[x]), Spread(bottom[x]), ft));
        Lay(src, out + x);
    }
}

void WriteFilteredQuad(const SpriteTexels& t, const FilteredColumns& columns, const AxisSamples& ay, int x0,
                       int x1, int y0, int y1, SpritePicture* picture) {
    const int n = x1 - x0;
    FilteredRows rows(t, columns);
    // Between two equal rows that filter to opaque pixels, a pixel row is
    // the filtered row itself, whatever it is drawn over.
    int64_t pair[2] = {-1, -1};
    bool copies = false;
    for (int y = y0; y < y1; ++y) {
        const int64_t at = ay.at + (y - ay.first) * ay.step;
        const int64_t row = FloorTexel(at);
        const uint32_t ft = static_cast<uint32_t>(at & 255);
        const int64_t r0 = std::clamp<int64_t>(row, 0, t.h - 1),
                      r1 = std::clamp<int64_t>(row + 1, 0, t.h - 1);
        const uint32_t* top = rows.Of(r0, r1);
        const uint32_t* bottom = rows.Of(r1, r0);
        uint32_t* out = picture->texels.data() + static_cast<size_t>(y) * picture->w + x0;
        if (pair[0] != r0 || pair[1] != r1) {
            pair[0] = r0;
            pair[1] = r1;
            copies = (r0 == r1 || std::memcmp(top, bottom, static_cast<size_t>(n) * sizeof(uint32_t)) == 0) &&
                     AllOpaque(top, n);
        }
        if (copies) {
            std::memcpy(out, top, static_cast<size_t>(n) * sizeof(uint32_t));
        } else {
            LayBetweenRows(top, bottom, ft, n, out);
        }
    }
}

void WriteNearestQuad(const SpriteTexels& t, const AxisSamples& ax, const AxisSamples& ay, int x0, int x1,
                      int y0, int y1, SpritePicture* picture) {
    for (int y = y0; y < y1; ++y) {
        const int64_t row = std::clamp<int64_t>(FloorTexel(ay.at + (y - ay.first) * ay.step), 0, t.h - 1);
        const uint32_t* in = t.texels.data() + row * t.w;
        uint32_t* out = picture->texels.data() + static_cast<size_t>(y) * picture->w;
        for (int x = x0; x < x1; ++x) {
            const int64_t column = FloorTexel(ax.at + (x - ax.first) * ax.step);
            Lay(in[std::clamp<int64_t>(column, 0, t.w - 1)], out + x);
        }
    }
}

}  // namespace

bool SpriteWritesTake(const BatchKey& key, const Surface& source, const Vertex* v, size_t count) {
    if (source.fbo != 0 || source.tex == 0 || source.format != TexelFormat::Rgba8 || count % 6 != 0)
        return false;
    for (size_t i = 0; i < count; i += 6) {
        UprightQuad q;
        AxisSamples x, y;
        if (!AsUprightQuad(v + i, 6, &q) || !QuadAxes(q, source, key.linear, &x, &y)) return false;
    }
    return true;
}

int64_t SpritePixels(const Vertex* v, size_t count) {
    int64_t pixels = 0;
    for (size_t i = 0; i + 6 <= count; i += 6) {
        UprightQuad q;
        if (AsUprightQuad(v + i, 6, &q)) pixels += static_cast<int64_t>((q.x1 - q.x0) * (q.y1 - q.y0));
    }
    return pixels;
}

bool StartSpritePicture(const Surface& target, SpritePicture* picture) {
    if (target.tex == 0 || target.format != TexelFormat::Rgba8) return false;
    glActiveTexture(GL_TEXTURE0);
    const GLenum order = TexelOrder(target.tex);
    glBindTexture(GL_TEXTURE_2D, 0);
    if (order == 0) return false;
    picture->w = target.w;
    picture->h = target.h;
    picture->blueFirst = order == GL_BGRA_EXT;
    // Kept from one picture to the next; a plain memset clears it fastest.
    picture->texels.resize(static_cast<size_t>(target.w) * target.h);
    std::memset(picture->texels.data(), 0, picture->texels.size() * sizeof(uint32_t));
    return true;
}

namespace {

// A quad to write, its sampling (and, filtered, its columns) worked out
// once for every part of the rows.
struct QuadWrite {
    const SpriteTexels* texels;
    bool linear;
    AxisSamples ax, ay;
    int x0, x1;               // its columns on the picture
    FilteredColumns columns;  // filtered, where those sample
};

// The quads of the batches that lie on the picture, in order, each with its
// source's texels (read back here: only the drawing thread calls the
// driver).
std::vector<QuadWrite> QuadWritesOf(const std::vector<SpriteBatch>& batches, const SpritePicture& picture) {
    std::vector<QuadWrite> writes;
    for (const SpriteBatch& b : batches) {
        const SpriteTexels* texels = nullptr;
        for (size_t i = 0; i + 6 <= b.count; i += 6) {
            UprightQuad q;
            QuadWrite w;
            if (!AsUprightQuad(b.v + i, 6, &q) || !QuadAxes(q, *b.source, b.key->linear, &w.ax, &w.ay))
                continue;
            w.x0 = std::max(w.ax.first, 0);
            w.x1 = std::min(w.ax.end, picture.w);
            if (w.x0 >= w.x1 || std::max(w.ay.first, 0) >= std::min(w.ay.end, picture.h)) continue;
            if (texels == nullptr) texels = TexelsOf(*b.source, picture.blueFirst);
            w.texels = texels;
            w.linear = b.key->linear;
            if (w.linear) w.columns = ColumnsOf(*texels, w.ax, w.x0, w.x1);
            writes.push_back(std::move(w));
        }
    }
    return writes;
}

}  // namespace

void WriteSpriteBatches(const std::vector<SpriteBatch>& batches, SpritePicture* picture) {
    const std::vector<QuadWrite> writes = QuadWritesOf(batches, *picture);
    // Each row of the picture depends only on the quads over it: parts of
    // the rows are written on two threads at once.
    ForRowParts(picture->h, int64_t{picture->w} * picture->h, [&](int rowBegin, int rowEnd) {
        for (const QuadWrite& w : writes) {
            const int y0 = std::max({w.ay.first, 0, rowBegin}), y1 = std::min({w.ay.end, picture->h, rowEnd});
            if (y0 >= y1) continue;
            if (w.linear) {
                WriteFilteredQuad(*w.texels, w.columns, w.ay, w.x0, w.x1, y0, y1, picture);
            } else {
                WriteNearestQuad(*w.texels, w.ax, w.ay, w.x0, w.x1, y0, y1, picture);
            }
        }
    });
}

void UploadSpritePicture(const Surface& target, const SpritePicture& picture) {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, target.tex);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, picture.w, picture.h, picture.blueFirst ? GL_BGRA_EXT : GL_RGBA,
                    GL_UNSIGNED_BYTE, picture.texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
}

void ReadSpritePicture(const Surface& target, SpritePicture* picture) {
    const bool readsBlueFirst = picture->blueFirst && ReadsBlueFirst();
    glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, picture->w, picture->h, readsBlueFirst ? GL_BGRA_EXT : GL_RGBA, GL_UNSIGNED_BYTE,
                 picture->texels.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (picture->blueFirst && !readsBlueFirst) {
        for (uint32_t& t : picture->texels)
            t = SwapRedAndBlue(t);
    }
}

void ForgetSpriteTexels(GLuint tex) {
    g_spriteTexels.erase(tex);
}

}  // namespace kit::detail
