#include "sprite_writes.h"

#include <GLES3/gl31.h>
// (after gl31.h, which it extends)
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <utility>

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
inline uint32_t Lerp2d(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t fs, uint32_t ft) {
    const uint64_t top = LerpLanes(Spread(a), Spread(b), fs), bottom = LerpLanes(Spread(c), Spread(d), fs);
    return Gather(LerpLanes(top, bottom, ft));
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

// One colour laid over `n` pixels.
inline void LayRun(uint32_t src, uint32_t* dst, int n) {
    if ((src >> 24) == 255) {
        std::fill_n(dst, n, src);
    } else if (src != 0) {
        for (int i = 0; i < n; ++i)
            dst[i] = Over(src, dst[i]);
    }
}

inline int64_t FloorTexel(int64_t at) {
    return at >> 8;
}

// The pixels of a quad's row that sample between the same two columns of
// texels: filtered, each pixel's weight differs, but where the texels
// agree the weights do not matter.
struct ColumnRun {
    int x0, x1;
    int64_t left, right;  // the columns, clamped to the picture
};

// Where a filtered quad's pixel columns x0 to x1 sample: the runs between
// the same two texel columns, each pixel's weight, and the first and last
// texel columns any of them reads. The same for every row of the quad.
struct FilteredColumns {
    std::vector<ColumnRun> runs;
    std::vector<uint32_t> weights;  // from pixel x0 on
    int64_t first = 0, last = 0;
};

FilteredColumns ColumnsOf(const SpriteTexels& t, const AxisSamples& ax, int x0, int x1) {
    FilteredColumns c;
    c.weights.resize(static_cast<size_t>(x1 - x0));
    for (int x = x0; x < x1; ++x) {
        const int64_t s = ax.at + (x - ax.first) * ax.step;
        const int64_t column = FloorTexel(s);
        c.weights[static_cast<size_t>(x - x0)] = static_cast<uint32_t>(s & 255);
        const int64_t left = std::clamp<int64_t>(column, 0, t.w - 1);
        const int64_t right = std::clamp<int64_t>(column + 1, 0, t.w - 1);
        if (!c.runs.empty() && c.runs.back().left == left && c.runs.back().right == right) {
            c.runs.back().x1 = x + 1;
        } else {
            c.runs.push_back({x, x + 1, left, right});
        }
    }
    c.first = c.runs.front().left;
    c.last = c.runs.front().right;
    for (const ColumnRun& run : c.runs) {
        c.first = std::min({c.first, run.left, run.right});
        c.last = std::max({c.last, run.left, run.right});
    }
    return c;
}

void WriteFilteredQuad(const SpriteTexels& t, const FilteredColumns& columns, const AxisSamples& ay, int x0,
                       int x1, int y0, int y1, SpritePicture* picture) {
    const std::vector<ColumnRun>& runs = columns.runs;
    const std::vector<uint32_t>& weights = columns.weights;
    const int64_t first = columns.first, last = columns.last;
    const size_t texelBytes = static_cast<size_t>(last - first + 1) * sizeof(uint32_t);
    const size_t pixelBytes = static_cast<size_t>(x1 - x0) * sizeof(uint32_t);
    // A row between two equal rows of opaque texels is the same row after
    // row, whatever it is drawn over: written once, then copied while the
    // rows it samples stay those two (at the image's edge the first row
    // may be sampled twice, and then with the next).
    const uint32_t* written = nullptr;
    const uint32_t* writtenFrom[2] = {nullptr, nullptr};
    for (int y = y0; y < y1; ++y) {
        const int64_t at = ay.at + (y - ay.first) * ay.step;
        const int64_t row = FloorTexel(at);
        const uint32_t ft = static_cast<uint32_t>(at & 255);
        const uint32_t* r0 = t.texels.data() + std::clamp<int64_t>(row, 0, t.h - 1) * t.w;
        const uint32_t* r1 = t.texels.data() + std::clamp<int64_t>(row + 1, 0, t.h - 1) * t.w;
        uint32_t* out = picture->texels.data() + static_cast<size_t>(y) * picture->w;
        if (written != nullptr && writtenFrom[0] == r0 && writtenFrom[1] == r1) {
            std::memcpy(out + x0, written + x0, pixelBytes);
            continue;
        }
        written = nullptr;
        if (std::memcmp(r0 + first, r1 + first, texelBytes) == 0 &&
            std::all_of(r0 + first, r0 + last + 1, [](uint32_t texel) { return (texel >> 24) == 255; })) {
            written = out;
            writtenFrom[0] = r0;
            writtenFrom[1] = r1;
        }
        for (const ColumnRun& run : runs) {
            const uint32_t a = r0[run.left], b = r0[run.right], c = r1[run.left], d = r1[run.right];
            if (a == b && c == d) {
                // Each row's pair agrees: the step between the rows alone.
                const uint32_t colour = a == c ? a : Gather(LerpLanes(Spread(a), Spread(c), ft));
                LayRun(colour, out + run.x0, run.x1 - run.x0);
                continue;
            }
            for (int x = run.x0; x < run.x1; ++x)
                Lay(Lerp2d(a, b, c, d, weights[static_cast<size_t>(x - x0)], ft), out + x);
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
