// Graph blends of one picture over another and the image filters, as
// fragment shaders drawn over a whole target.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "coverage.h"
#include "kit/graphics.h"
#include "kit/log.h"
#include "present_writes.h"
#include "raster_frames.h"
#include "render_core.h"
#include "table_writes.h"

namespace kit::detail {
namespace {

const char* kQuadVertex = R"(#version 300 es
layout(location = 0) in vec2 a_pos;
out vec2 v_t;
void main() {
    v_t = a_pos;
    gl_Position = vec4(a_pos * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The blend passes' quad: each picture's texture coordinates are
// interpolated as they are, so a sample's coordinate is the varying itself
// (a software rasteriser samples such a coordinate on a shorter path than
// one the fragment shader computes).
const char* kBlendVertex = R"(#version 300 es
layout(location = 0) in vec2 a_pos;
uniform vec4 u_srcRect;
uniform vec4 u_blendRect;
uniform vec4 u_blend2Rect;
out vec2 v_src;
out vec2 v_blend;
out vec2 v_blend2;
void main() {
    v_src = mix(u_srcRect.xy, u_srcRect.zw, a_pos);
    v_blend = mix(u_blendRect.xy, u_blendRect.zw, a_pos);
    v_blend2 = mix(u_blend2Rect.xy, u_blend2Rect.zw, a_pos);
    gl_Position = vec4(a_pos * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The window pass's quad: the layers' coordinates, turned upright for the
// window, interpolated as they are.
const char* kPresentVertex = R"(#version 300 es
layout(location = 0) in vec2 a_pos;
out vec2 v_layer;
void main() {
    v_layer = vec2(a_pos.x, 1.0 - a_pos.y);
    gl_Position = vec4(a_pos * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Shared colour helpers: straight <-> premultiplied and the blend functions.
// The constants the blend functions compare and compute with are uniforms
// set once when a program is built (SetShaderConstants), not literals: on a
// software rasteriser the very same arithmetic against literals compiled to
// slower code (the stage background's chain cost a third more a pixel), for
// the same bits.
#define KIT_SHADER_COMMON                                                        \
    "precision highp float;\n"                                                   \
    "uniform float u_zero;\n"                                                    \
    "uniform float u_half;\n"                                                    \
    "uniform float u_one;\n"                                                     \
    "uniform float u_two;\n"                                                     \
    "vec3 unpremul(vec4 c) { return c.a > u_zero ? clamp(c.rgb / c.a, 0.0, 1.0) : vec3(0.0); }\n"

// The window's picture in one pass: the base colour, then up to three
// premultiplied layers over it (premultiplied over), turned upright for the
// window. A copy of the back buffer is one layer over a transparent base.
// The layer count (COUNT) is compiled in: a software rasteriser runs every
// branch, on every pixel of every frame. Layers of the window's size are
// bound with nearest filtering, so each pixel's sample lands on its own
// texel's centre and reads that texel as it is; a software rasteriser
// fetches it that way faster than through integer texel coordinates.
// Each layer is laid over the bytes below it in integer steps (a channel
// is s + round(d * (255 - sa) / 255), cut to 255), the arithmetic the CPU
// composes the window with (LayOver), so both give the same bytes on any
// driver. The integers are highp: a product of two bytes overflows the
// sixteen bits a driver may give mediump ones.
const char* kPresentFragment = KIT_SHADER_COMMON R"(
precision highp int;
uniform sampler2D u_layer0;
uniform sampler2D u_layer1;
uniform sampler2D u_layer2;
uniform ivec4 u_base;
in vec2 v_layer;
out vec4 o_col;
ivec4 layer(sampler2D s) { return ivec4(round(texture(s, v_layer) * 255.0)); }
ivec4 over(ivec4 s, ivec4 d) {
    ivec4 t = d * (255 - s.a) + 128;
    return min(s + ((t + (t >> 8)) >> 8), 255);
}
void main() {
    ivec4 c = u_base;
#if COUNT > 0
    c = over(layer(u_layer0), c);
#endif
#if COUNT > 1
    c = over(layer(u_layer1), c);
#endif
#if COUNT > 2
    c = over(layer(u_layer2), c);
#endif
    o_col = vec4(c) / 255.0;
}
)";

// The blend type is compiled in (TYPE), one program a type on first use: a
// software rasteriser runs every branch of a type chosen at run time, and
// the whole-window passes paid for all thirteen functions. Where both
// pictures lie texel for pixel under the destination, they are bound with
// nearest filtering: each sample lands on its texel's centre and reads the
// texel as it is (faster, on a software rasteriser, than a fetch by integer
// texel coordinates, and the same texel). The program is its head, a step
// function a blend (kBlendStep, its type compiled in) and the main
// function; a chain (CHAINED) runs a second step over the first one's
// result in the same pass, and is only built for pictures that lie texel
// for pixel. Drawn over the destination (OVER), the result leaves as a
// screen would hold it, for the blend stage to lay over what is there.
const char* kBlendHead = KIT_SHADER_COMMON R"(
uniform sampler2D u_src;
uniform sampler2D u_blend;
uniform float u_ratio;
uniform ivec4 u_sel;
in vec2 v_src;
in vec2 v_blend;
out vec4 o_col;

float fn(int f, float s, float b) {
    if (f == 0) return b;
    if (f == 2) return s * b;
    if (f == 3) return abs(s - b);
    if (f == 4) return min(u_one, s + b);
    if (f == 5) return u_one - (u_one - s) * (u_one - b);
    if (f == 6) return s < u_half ? u_two * s * b : u_one - u_two * (u_one - s) * (u_one - b);
    if (f == 7) return b >= u_one ? u_one : min(u_one, s / (u_one - b));
    if (f == 8) return b <= u_zero ? u_zero : u_one - min(u_one, (u_one - s) / b);
    if (f == 9) return min(s, b);
    if (f == 10) return max(s, b);
    if (f == 11) return (u_one - u_two * b) * s * s + u_two * b * s;
    if (f == 12) return b < u_half ? u_two * s * b : u_one - u_two * (u_one - s) * (u_one - b);
    return s + b - u_two * s * b;
}

float pick(int sel, vec4 s, vec4 b) { return sel < 4 ? s[sel] : b[sel - 4]; }
)";

// One blend of `B` over `S` of type STEP_TYPE, mixed by `ratio`, as the
// function STEP_NAME: the source is included once a step of the program.
const char* kBlendStep = R"(
vec4 STEP_NAME(vec4 S, vec4 B, float ratio) {
    vec4 C;
#if STEP_TYPE == 1
    {
        C = vec4(pick(u_sel.x, S, B), pick(u_sel.y, S, B), pick(u_sel.z, S, B), pick(u_sel.w, S, B));
    }
#elif STEP_TYPE == 18
    {
        // Picked from straight colours and premultiplied by the picked alpha,
        // so colour taken from one picture and alpha from another stays a
        // valid premultiplied texel.
        vec4 s = vec4(unpremul(S), S.a);
        vec4 b = vec4(unpremul(B), B.a);
        C = vec4(pick(u_sel.x, s, b), pick(u_sel.y, s, b), pick(u_sel.z, s, b), pick(u_sel.w, s, b));
        C.rgb *= C.a;
    }
#elif STEP_TYPE < 17
    {
        vec3 f = vec3(fn(STEP_TYPE, S.r, B.r), fn(STEP_TYPE, S.g, B.g), fn(STEP_TYPE, S.b, B.b));
        C = vec4(mix(S.rgb, f, B.a), S.a);
    }
#else
    {
        const int t = STEP_TYPE - 17;
        vec3 s = unpremul(S);
        vec3 b = unpremul(B);
        vec3 f = vec3(fn(t, s.r, b.r), fn(t, s.g, b.g), fn(t, s.b, b.b));
        C.rgb = (1.0 - B.a) * S.rgb + (1.0 - S.a) * B.rgb + S.a * B.a * f;
        C.a = S.a + B.a - S.a * B.a;
    }
#endif
    return mix(S, C, ratio);
}
)";

const char* kBlendMain = R"(
#if CHAINED
uniform sampler2D u_blend2;
in vec2 v_blend2;
uniform float u_ratio2;
#endif

#if UNIFORM_TOPS
// Over the part drawn, each top picture holds one colour: its bytes over
// 255, read as a fetch of that level would read them.
uniform vec4 u_top1;
uniform vec4 u_top2;
#endif

#if CHAINED || OVER || UNIFORM_TOPS
STORED_LEVEL
#endif

void main() {
    vec4 S = texture(u_src, v_src);
#if UNIFORM_TOPS
    vec4 B = stored(u_top1);
#else
    vec4 B = texture(u_blend, v_blend);
#endif
    o_col = blendFirst(S, B, u_ratio);
#if CHAINED && UNIFORM_TOPS
    o_col = blendSecond(stored(o_col), stored(u_top2), u_ratio2);
#elif CHAINED
    o_col = blendSecond(stored(o_col), texture(u_blend2, v_blend2), u_ratio2);
#endif
#if OVER
    o_col = stored(o_col);
#endif
}
)";

// A result as a screen would hold it and a read of that screen give it
// back (the first blend's, for the second; the last one, drawn over the
// destination, as a draw of the screen holding it would): clamped and
// rounded to 8 bits a channel (to the nearest, ties to even, as the store
// rounds), then turned into the value a fetch of the stored level gives.
// That value is the rasteriser's own, not always n / 255 to the last bit,
// and what follows can round differently on it.
const char* kStoredLevel = R"(#if LEVELS_BY_ARITHMETIC
STORED_BY_ARITHMETIC
#else
// A fetch from a texture of the 256 levels gives the very value.
uniform sampler2D u_levels;
vec4 stored(vec4 c) {
    ivec4 n = ivec4(roundEven(clamp(c, 0.0, 1.0) * 255.0));
    return vec4(texelFetch(u_levels, ivec2(n.r, 0), 0).r, texelFetch(u_levels, ivec2(n.g, 0), 0).g,
                texelFetch(u_levels, ivec2(n.b, 0), 0).b, texelFetch(u_levels, ivec2(n.a, 0), 0).a);
}
#endif)";

// The parts of a chain where both blends run over an opaque bottom picture
// and each top picture holds one colour, by table. There each channel of
// the result depends on the same channel of the bottom texel alone (every
// blend type but the channel selections), so the chain's own program, drawn
// once over a row of the 256 levels, gives every result it can give there:
// the pass looks each channel up in that row instead of running both blends
// at every pixel. The row holds the program's results as stored; drawn over
// the destination (OVER), they are read back as the program reads a stored
// result back, so the blend stage receives the very same values.
const char* kTableMain = R"(
uniform sampler2D u_src;
uniform sampler2D u_table;
uniform int u_tableRow;
in vec2 v_src;
out vec4 o_col;
#if OVER
STORED_LEVEL
#endif
void main() {
    // The level of each channel of the bottom texel.
    ivec3 n = ivec3(texture(u_src, v_src).rgb * 255.0 + 0.5);
    vec4 t = texelFetch(u_table, ivec2(n.r, u_tableRow), 0);
    o_col = vec4(t.r, texelFetch(u_table, ivec2(n.g, u_tableRow), 0).g,
                 texelFetch(u_table, ivec2(n.b, u_tableRow), 0).b, t.a);
#if OVER
    o_col = stored(o_col);
#endif
}
)";

// Writes the table's input row: texel n holds level n in each colour
// channel and is opaque.
const char* kTableInputFragment = R"(#version 300 es
precision highp float;
out vec4 o_col;
void main() {
    o_col = vec4(vec3(floor(gl_FragCoord.x) / 255.0), 1.0);
}
)";

}  // namespace

// The level by arithmetic: n / 255 as n times the constant, with the low
// bits of the mantissa the mask clears dropped, as some rasterisers' fetch
// of an 8-bit texel does. The mask is a uniform, so no compiler folds the
// level into the arithmetic around it. Used only where the probe below found
// it equal to the fetch for every level.
const char* kStoredByArithmetic = R"(
uniform uint u_levelMask;
vec4 stored(vec4 c) {
    vec4 level = roundEven(clamp(c, 0.0, 1.0) * 255.0) * (1.0 / 255.0);
    return uintBitsToFloat(floatBitsToUint(level) & u_levelMask);
}
)";

namespace {

// The probe: pixel n of a row of 256 is white in each channel where the
// arithmetic gives the fetch of level n from the levels texture.
const char* kLevelProbeFragment = R"(
uniform sampler2D u_levels;
out vec4 o_col;
void main() {
    int n = int(gl_FragCoord.x);
    vec4 fetched = texelFetch(u_levels, ivec2(n, 0), 0);
    o_col = vec4(equal(stored(vec4(float(n) / 255.0)), fetched));
}
)";

// As the blends, one program a filter (FILTER compiled in).
const char* kFilterFragment = KIT_SHADER_COMMON R"(
uniform sampler2D u_src;
uniform sampler2D u_map;
uniform vec4 u_srcRect;
uniform vec4 u_mapRect;
uniform vec2 u_texel;    // one source texel in uv
uniform vec2 u_srcSize;  // source rectangle in pixels
uniform ivec4 u_p;
uniform int u_p5;
uniform vec2 u_dir;      // blur direction
uniform vec4 u_colA;     // fill colour (clip), low colour (two colours)
uniform vec4 u_colB;     // high colour (two colours)
in vec2 v_t;
out vec4 o_col;
float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }

vec3 hsv(vec3 c) {
    float mx = max(c.r, max(c.g, c.b)), mn = min(c.r, min(c.g, c.b)), d = mx - mn;
    float h = 0.0;
    if (d > 0.0) {
        if (mx == c.r) h = mod((c.g - c.b) / d, 6.0);
        else if (mx == c.g) h = (c.b - c.r) / d + 2.0;
        else h = (c.r - c.g) / d + 4.0;
    }
    return vec3(h * 60.0, mx > 0.0 ? d / mx : 0.0, mx);
}

vec3 rgbFromHsv(vec3 c) {
    float h = mod(c.x, 360.0) / 60.0;
    float x = c.z * c.y * (1.0 - abs(mod(h, 2.0) - 1.0));
    float k = c.z * c.y;
    vec3 r;
    if (h < 1.0) r = vec3(k, x, 0.0);
    else if (h < 2.0) r = vec3(x, k, 0.0);
    else if (h < 3.0) r = vec3(0.0, k, x);
    else if (h < 4.0) r = vec3(0.0, x, k);
    else if (h < 5.0) r = vec3(x, 0.0, k);
    else r = vec3(k, 0.0, x);
    return r + (c.z - k);
}

void main() {
    vec2 uv = mix(u_srcRect.xy, u_srcRect.zw, v_t);
    if (FILTER == 1) {
        float sigma = max(0.01, float(u_p.y) / 100.0);
        int radius = clamp(u_p.x / 2, 1, 16);
        vec4 sum = vec4(0.0);
        float wsum = 0.0;
        for (int i = -16; i <= 16; ++i) {
            if (i < -radius || i > radius) continue;
            float w = exp(-float(i * i) / (2.0 * sigma * sigma));
            vec2 q = clamp(uv + u_dir * u_texel * float(i), u_srcRect.xy, u_srcRect.zw);
            sum += texture(u_src, q) * w;
            wsum += w;
        }
        o_col = sum / wsum;
        return;
    }
    if (FILTER == 2) {
        int n = max(1, u_p.x);
        vec2 px = floor(v_t * u_srcSize / float(n)) * float(n);
        vec4 sum = vec4(0.0);
        for (int y = 0; y < 8; ++y) {
            if (y >= n) break;
            for (int x = 0; x < 8; ++x) {
                if (x >= n) break;
                vec2 q = u_srcRect.xy + (px + vec2(float(x), float(y)) + 0.5) * u_texel;
                sum += texture(u_src, q);
            }
        }
        o_col = sum / float(n * n);
        return;
    }
    vec4 S = texture(u_src, uv);
    vec3 s = unpremul(S);
    float a = S.a;
    if (FILTER == 0) {
        float y = luma(s);
        float cb = float(u_p.x) / 255.0, cr = float(u_p.y) / 255.0;
        s = clamp(vec3(y + 1.402 * cr, y - 0.344 * cb - 0.714 * cr, y + 1.772 * cb), 0.0, 1.0);
    } else if (FILTER == 3) {
        float y = luma(s) * 255.0;
        bool hit = (u_p.x == 0) ? (y < float(u_p.y)) : (y > float(u_p.y));
        if (hit) {
            if (u_p.z != 0) { s = u_colA.rgb; a = u_colA.a; }
            else { s = vec3(0.0); a = 0.0; }
        }
    } else if (FILTER == 5) {
        vec3 c = hsv(s);
        c.x = (u_p.x == 0) ? c.x + float(u_p.y) : float(u_p.y);
        c.y = clamp(c.y * (1.0 + float(u_p.z) / 255.0), 0.0, 1.0);
        s = clamp(rgbFromHsv(c) + float(u_p.w) / 255.0, 0.0, 1.0);
    } else if (FILTER == 6) {
        s = 1.0 - s;
    } else if (FILTER == 7) {
        float lo = float(u_p.x) / 255.0, hi = float(u_p.y) / 255.0;
        float gamma = max(0.01, float(u_p.z) / 100.0);
        vec3 x = clamp((s - lo) / max(hi - lo, 1.0 / 255.0), 0.0, 1.0);
        x = pow(x, vec3(1.0 / gamma));
        s = (float(u_p.w) + x * float(u_p5 - u_p.w)) / 255.0;
    } else if (FILTER == 8) {
        bool low = luma(s) * 255.0 < float(u_p.x);
        s = low ? u_colA.rgb : u_colB.rgb;
        a *= low ? u_colA.a : u_colB.a;
    } else if (FILTER == 9) {
        float y = luma(s);
        if (u_p.y != 0) y = 1.0 - y;
        vec4 m = texture(u_map, vec2(mix(u_mapRect.x, u_mapRect.z, y), u_mapRect.y));
        s = unpremul(m);
        a *= m.a;
    }
    o_col = vec4(s * a, a);
}
)";

// Graph blend types run 0..30 (those a caller may pass are checked before).
constexpr int kBlendTypes = 31;
// Image filters run 0..9.
constexpr int kFilters = 10;

struct Programs {
    // By type, then by whether the result is drawn over the destination.
    GLuint blend[kBlendTypes][2] = {};
    // Chains by first and second type, then by whether drawn over the
    // destination; always texel for pixel.
    GLuint chain[kBlendTypes][kBlendTypes][2] = {};
    // The same for the parts of a chain where the top pictures hold one
    // colour (UNIFORM_TOPS): the first blend alone, and both.
    GLuint blendUniformTop[kBlendTypes][2] = {};
    GLuint chainUniformTops[kBlendTypes][kBlendTypes][2] = {};
    // The parts of a chain drawn by table, by whether drawn over the
    // destination.
    GLuint table[2] = {};
    GLuint filter[kFilters] = {};
    // By layer count.
    GLuint present[kMaxPresentLayers + 1] = {};
    GLuint vao = 0, vbo = 0;
    // Rectangles of a pass that visits only part of its target.
    GLuint rectVao = 0, rectVbo = 0;
    std::vector<float> rectCorners;
    Surface scratch[2];
    // Texel n holds n in every channel: a chain reads its first result
    // back through it, unless the arithmetic gives the same values.
    Surface levels;
    bool levelReadingChosen = false;
    bool levelsByArithmetic = false;
    GLuint levelMask = 0;
    // The chains' tables (a row each) and the row they are drawn from.
    Surface tables, tableInput;
    bool tablesRefused = false;
    // Where tables for the CPU's writes of pixels whose top pictures vary
    // are drawn, a batch of rows at a time, and read back.
    Surface pixelTables;
} g_gb;

void DeletePrograms(GLuint& program) {
    if (program) glDeleteProgram(program);
    program = 0;
}

// Every program of a table of programs.
template <typename T, size_t N>
void DeletePrograms(T (&programs)[N]) {
    for (T& p : programs) DeletePrograms(p);
}

bool EnsureScratch(int i, int w, int h) {
    Surface& s = g_gb.scratch[i];
    if (s.tex && s.w == w && s.h == h) return true;
    FreeSurface(s);
    return MakeSurface(s, w, h, nullptr, true);
}

using Rect = PassRect;

void DrawFullQuad() {
    glBindVertexArray(g_gb.vao);
    glDrawArrays(GL_TRIANGLES, 0, 6);
}

// Draws the pass program over the rectangles (pixels of a viewport of `w` x
// `h`, bottom row first), as the whole quad draws it over all of them.
void DrawRects(const std::vector<PixelRect>& rects, int w, int h) {
    std::vector<float>& v = g_gb.rectCorners;
    v.clear();
    for (const PixelRect& r : rects) {
        const float x0 = static_cast<float>(r.x0) / w, x1 = static_cast<float>(r.x1) / w;
        const float y0 = static_cast<float>(r.y0) / h, y1 = static_cast<float>(r.y1) / h;
        v.insert(v.end(), {x0, y0, x1, y0, x1, y1, x0, y0, x1, y1, x0, y1});
    }
    glBindVertexArray(g_gb.rectVao);
    glBindBuffer(GL_ARRAY_BUFFER, g_gb.rectVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(v.size() / 2));
}

// Runs `program` into scratch `i` of the destination's size.
void BeginPass(GLuint program, int i, int w, int h) {
    EnsureScratch(i, w, h);
    NoteGlWrite(g_gb.scratch[i].fbo);
    BindTarget(g_gb.scratch[i]);
    glDisable(GL_BLEND);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glUseProgram(program);
}

// The values of the shared helpers' constant uniforms, set in a freshly
// built program (a program keeps its uniforms' values). It leaves the
// program bound: every pass binds its own before it draws.
void SetShaderConstants(GLuint program) {
    glUseProgram(program);
    const std::pair<const char*, float> constants[] = {
        {"u_zero", 0.0f}, {"u_half", 0.5f}, {"u_one", 1.0f}, {"u_two", 2.0f}};
    for (const auto& [name, value] : constants) glUniform1f(glGetUniformLocation(program, name), value);
}

// One line of a program variant's preamble.
std::string Define(const char* name, int value) {
    return std::string("#define ") + name + " " + std::to_string(value) + "\n";
}

// The variant of a pass program with the `defines` lines before its
// fragment shader, built into `slot` on first use; 0 when it would not
// build (logged by CompileProgram).
GLuint ProgramVariant(GLuint& slot, const std::string& defines, const char* fragment, const char* name,
                      const char* vertex = kQuadVertex) {
    if (slot == 0) {
        slot = CompileProgram(vertex, ("#version 300 es\n" + defines + fragment).c_str(), name);
        if (slot != 0) SetShaderConstants(slot);
    }
    return slot;
}

// The program of one image filter or graph blend type.
GLuint FilterProgram(int filter) {
    if (filter < 0 || filter >= kFilters) return 0;
    return ProgramVariant(g_gb.filter[filter], Define("FILTER", filter), kFilterFragment, "image filter");
}

GLuint PresentProgram(int count) {
    return ProgramVariant(g_gb.present[count], Define("COUNT", count), kPresentFragment, "present",
                          kPresentVertex);
}

// The source of one blend step named `name` of type `type`.
std::string BlendStep(const char* name, int type) {
    return Define("STEP_TYPE", type) + "#define STEP_NAME " + name + "\n" + kBlendStep +
           "#undef STEP_TYPE\n#undef STEP_NAME\n";
}

// A program's source with the way of reading a stored level back put in.
std::string WithStoredLevel(const char* source) {
    std::string stored = kStoredLevel;
    const std::string arithmetic = "STORED_BY_ARITHMETIC";
    stored.replace(stored.find(arithmetic), arithmetic.size(), kStoredByArithmetic);
    std::string main = source;
    const std::string slot = "STORED_LEVEL";
    if (const size_t at = main.find(slot); at != std::string::npos) main.replace(at, slot.size(), stored);
    return main;
}

// The main function of a blend program, with the chosen way of reading a
// stored level back.
std::string BlendMain() {
    return WithStoredLevel(kBlendMain);
}

void ChooseLevelReading();

// The defines of a program that reads stored levels back (`readsLevels`)
// or not; the way to read them is chosen when the first such program is
// built, so a run that draws no chain never probes for it.
std::string LevelDefines(bool readsLevels) {
    if (readsLevels && !g_gb.levelReadingChosen) ChooseLevelReading();
    return Define("LEVELS_BY_ARITHMETIC", g_gb.levelsByArithmetic);
}

GLuint BlendProgram(int type, bool over = false, bool uniformTop = false) {
    if (type < 0 || type >= kBlendTypes) return 0;
    const std::string fragment = std::string(kBlendHead) + BlendStep("blendFirst", type) + BlendMain();
    GLuint& slot = uniformTop ? g_gb.blendUniformTop[type][over ? 1 : 0] : g_gb.blend[type][over ? 1 : 0];
    return ProgramVariant(slot,
                          Define("CHAINED", 0) + Define("OVER", over) + Define("UNIFORM_TOPS", uniformTop) +
                              LevelDefines(over || uniformTop),
                          fragment.c_str(), "graph blend", kBlendVertex);
}

// The texture of the 256 levels of a channel, made on first use; null when
// it cannot be made.
const Surface* LevelsSurface() {
    if (g_gb.levels.tex) return &g_gb.levels;
    uint8_t rgba[256 * 4];
    for (int n = 0; n < 256; ++n) {
        for (int c = 0; c < 4; ++c) rgba[n * 4 + c] = static_cast<uint8_t>(n);
    }
    if (!MakeSurface(g_gb.levels, 256, 1, rgba, false)) return nullptr;
    return &g_gb.levels;
}

GLuint ChainProgram(int type, int type2, bool over, bool uniformTops = false) {
    if (type < 0 || type >= kBlendTypes || type2 < 0 || type2 >= kBlendTypes) return 0;
    const std::string fragment = std::string(kBlendHead) + BlendStep("blendFirst", type) +
                                 BlendStep("blendSecond", type2) + BlendMain();
    GLuint& slot = uniformTops ? g_gb.chainUniformTops[type][type2][over ? 1 : 0]
                               : g_gb.chain[type][type2][over ? 1 : 0];
    return ProgramVariant(slot,
                          Define("CHAINED", 1) + Define("OVER", over) + Define("UNIFORM_TOPS", uniformTops) +
                              LevelDefines(true),
                          fragment.c_str(), "graph blend chain", kBlendVertex);
}

// Whether `r` lies texel for pixel, unflipped, over a destination of `w` x
// `h`: then a nearest sample at each pixel's centre reads its own texel.
bool LiesTexelForPixel(const Rect& r, int w, int h) {
    if (r.w != w || r.h != h) return false;
    const double x0 = r.uv[0] * static_cast<double>(r.s->w), x1 = r.uv[2] * static_cast<double>(r.s->w);
    const double y0 = r.uv[1] * static_cast<double>(r.s->h), y1 = r.uv[3] * static_cast<double>(r.s->h);
    auto whole = [](double t) { return std::fabs(t - std::round(t)) < 1e-3; };
    return whole(x0) && whole(y0) && std::fabs(x1 - x0 - w) <= 1e-3 && std::fabs(y1 - y0 - h) <= 1e-3;
}

// A pass whose destination is none of its sources is drawn straight into
// the destination rectangle; one that reads its destination goes through a
// scratch surface and is copied back (FinishPass).
bool ReadsDestination(const Rect& dest, const Rect& a, const Rect* b) {
    return dest.s->tex == a.s->tex || (b != nullptr && b->s != nullptr && dest.s->tex == b->s->tex);
}

void BeginDirectPass(GLuint program, const Rect& dest) {
    NoteGlWriteRect(dest.s->fbo, dest.x, dest.y, dest.x + dest.w, dest.y + dest.h);
    glBindFramebuffer(GL_FRAMEBUFFER, dest.s->fbo);
    glViewport(dest.x, dest.y, dest.w, dest.h);
    glDisable(GL_BLEND);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glUseProgram(program);
}

void FinishDirectPass() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glEnable(GL_BLEND);
}


void BindTexture(int unit, GLuint tex, bool linear) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, tex);
    GLint f = linear ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
}

void RestoreTextureFilters(GLuint a, GLuint b) {
    for (GLuint t : {a, b}) {
        if (!t) continue;
        glBindTexture(GL_TEXTURE_2D, t);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    glActiveTexture(GL_TEXTURE0);
}

bool IsWholeScreen(const Rect& dest) {
    return dest.x == 0 && dest.y == 0 && dest.w == dest.s->w && dest.h == dest.s->h && dest.s != &BackBuffer() &&
           dest.s->fbo != 0;
}

// The screen of `dest` (the whole of it) takes scratch `i`'s surface, which
// holds the pass's result, and the scratch the screen's old surface.
void TradeWithScratch(int i, const Rect& dest) {
    Surface& scratch = g_gb.scratch[i];
    // The surface records name a screen by its record, not by its GL
    // names, so only what remembers GL names need hear of the trade.
    Surface& screen = const_cast<Surface&>(*dest.s);
    TradeRasterSurfaces(screen, scratch);
    std::swap(screen.tex, scratch.tex);
    std::swap(screen.fbo, scratch.fbo);
}

// Copies the rectangles (relative to the destination's corner) between
// scratch `i` and the destination, one way or the other.
void BlitRects(int i, const Rect& dest, const std::vector<PixelRect>& rects, bool intoScratch) {
    const GLuint scratch = g_gb.scratch[i].fbo;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, intoScratch ? dest.s->fbo : scratch);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, intoScratch ? scratch : dest.s->fbo);
    for (const PixelRect& r : rects) {
        const int sx = intoScratch ? dest.x : 0, sy = intoScratch ? dest.y : 0;
        const int dx = intoScratch ? 0 : dest.x, dy = intoScratch ? 0 : dest.y;
        glBlitFramebuffer(sx + r.x0, sy + r.y0, sx + r.x1, sy + r.y1, dx + r.x0, dy + r.y0, dx + r.x1, dy + r.y1,
                          GL_COLOR_BUFFER_BIT, GL_NEAREST);
        if (!intoScratch) NoteGlWriteRect(dest.s->fbo, dest.x + r.x0, dest.y + r.y0, dest.x + r.x1, dest.y + r.y1);
    }
}

// Copies scratch `i` into the destination rectangle. A pass over the whole
// of a screen trades surfaces with the scratch instead: the scratch holds
// the result, so the screen takes it and the scratch the screen's old
// surface, and no copy is drawn.
void FinishPass(int i, const Rect& dest) {
    if (IsWholeScreen(dest)) {
        NoteGlWrite(dest.s->fbo);
        TradeWithScratch(i, dest);
    } else {
        BlitRects(i, dest, {PixelRect{0, 0, dest.w, dest.h}}, false);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glEnable(GL_BLEND);
}

// Whether a blend of this type gives the bottom picture back as it is
// wherever the top one is transparent black: every type but the channel
// selections (1 and 18), which take the top picture's channels as they are.
bool KeepsBottomUnderNothing(int type) { return type != 1 && type != 18; }

// The parts of the destination an in-place blend may change, and those it
// leaves as they are (rectangles relative to the destination's corner).
struct BlendRegion {
    std::vector<PixelRect> changed, kept;
    int64_t changedArea = 0, keptArea = 0;
};

// Where a blend of type `type` with the top picture `b`, texel for pixel
// over `d`, may change its bottom picture: known only when the framebuffer
// of `b` has a known coverage, outside which the top picture is transparent
// black and the blend gives the bottom one back.
std::optional<BlendRegion> TopPictureRegion(const Rect& b, const Rect& d, int type) {
    if (!KeepsBottomUnderNothing(type)) return std::nullopt;
    if (b.w != d.w || b.h != d.h) return std::nullopt;
    const Coverage* c = KnownCoverage(b.s->fbo);
    if (c == nullptr || c->Width() != b.s->w || c->Height() != b.s->h) return std::nullopt;
    BlendRegion region;
    const PixelRect within{b.x, b.y, b.x + b.w, b.y + b.h};
    region.changed = c->Rects(within, true);
    region.kept = c->Rects(within, false);
    for (auto* rects : {&region.changed, &region.kept}) {
        for (PixelRect& r : *rects) r = {r.x0 - b.x, r.y0 - b.y, r.x1 - b.x, r.y1 - b.y};
    }
    for (const PixelRect& r : region.changed) region.changedArea += r.Area();
    for (const PixelRect& r : region.kept) region.keptArea += r.Area();
    return region;
}

// The region of a blend of a picture onto itself, texel for pixel.
std::optional<BlendRegion> InPlaceRegion(const GraphBlendPass& pass, bool exact) {
    const Rect& s = pass.src;
    const Rect& d = pass.dest;
    if (!exact) return std::nullopt;
    if (s.s->tex != d.s->tex || s.x != d.x || s.y != d.y || s.w != d.w || s.h != d.h) return std::nullopt;
    return TopPictureRegion(pass.blend, d, pass.type);
}

// The in-place blend over its changed parts only, into scratch 0 (its
// program bound and set up). The result goes back as whichever copy is the
// smaller: the changed parts into the destination, or, for a whole screen,
// the kept parts into the scratch, which then takes the screen's place.
void FinishRegionPass(const BlendRegion& region, const Rect& d) {
    const bool trade = IsWholeScreen(d) && region.keptArea < region.changedArea;
    if (trade) {
        Surface& scratch = g_gb.scratch[0];
        BlitRects(0, d, region.kept, true);
        // The scratch's picture is the screen's with the changed parts
        // written over.
        if (const Coverage* old = KnownCoverage(d.s->fbo)) {
            Coverage next = *old;
            for (const PixelRect& r : region.changed) next.MarkRect(r.x0, r.y0, r.x1, r.y1);
            SetKnownCoverage(scratch.fbo, next);
        }
        TradeWithScratch(0, d);
    } else {
        BlitRects(0, d, region.changed, false);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glEnable(GL_BLEND);
}

void SetRect(GLuint program, const char* name, const float* uv) {
    glUniform4f(glGetUniformLocation(program, name), uv[0], uv[1], uv[2], uv[3]);
}

// Whether the arithmetic with `mask` gives, in every channel of every one
// of the 256 levels, the value a fetch of the levels texture gives.
bool ArithmeticGivesEveryLevel(GLuint program, const Surface& levels, Surface& row, GLuint mask) {
    BindTarget(row);
    glDisable(GL_BLEND);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glUseProgram(program);
    BindTexture(0, levels.tex, false);
    glUniform1i(glGetUniformLocation(program, "u_levels"), 0);
    glUniform1ui(glGetUniformLocation(program, "u_levelMask"), mask);
    DrawFullQuad();
    std::array<uint8_t, 256 * 4> agree{};
    glReadPixels(0, 0, 256, 1, GL_RGBA, GL_UNSIGNED_BYTE, agree.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glEnable(GL_BLEND);
    return std::all_of(agree.begin(), agree.end(), [](uint8_t v) { return v == 255; });
}

// Chooses how chains read a stored level back: by arithmetic where one of
// the masks gives every level exactly (this rasteriser's fetch is then
// known to the bit), else through the levels texture. Made before the
// first program that reads levels is built, as the choice is compiled in;
// it binds its own target and program, so it runs before a pass sets its
// own up.
void ChooseLevelReading() {
    g_gb.levelReadingChosen = true;
    g_gb.levelsByArithmetic = false;
    g_gb.levelMask = 0;
    const Surface* levels = LevelsSurface();
    Surface row;
    if (levels == nullptr || !MakeSurface(row, 256, 1, nullptr, true)) return;
    const std::string fragment = std::string("#version 300 es\nprecision highp float;\n") + kStoredByArithmetic +
                                 kLevelProbeFragment;
    const GLuint probe = CompileProgram(kQuadVertex, fragment.c_str(), "graph blend level probe");
    // n / 255 as it is, then with the low 13 bits of the mantissa dropped.
    for (GLuint mask : {0xFFFFFFFFu, 0xFFFFE000u}) {
        if (probe == 0 || !ArithmeticGivesEveryLevel(probe, *levels, row, mask)) continue;
        g_gb.levelsByArithmetic = true;
        g_gb.levelMask = mask;
        break;
    }
    if (probe != 0) glDeleteProgram(probe);
    FreeSurface(row);
}

}  // namespace

bool GlInitGraphBlend() {
    // The normal blend and the back buffer's present are built now, so a
    // driver that cannot build them fails the start rather than the first frame.
    if (!BlendProgram(0) || !FilterProgram(0) || !PresentProgram(1)) return false;
    const float quad[12] = {0, 0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 1};
    glGenVertexArrays(1, &g_gb.vao);
    glGenBuffers(1, &g_gb.vbo);
    glBindVertexArray(g_gb.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g_gb.vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glGenVertexArrays(1, &g_gb.rectVao);
    glGenBuffers(1, &g_gb.rectVbo);
    glBindVertexArray(g_gb.rectVao);
    glBindBuffer(GL_ARRAY_BUFFER, g_gb.rectVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindVertexArray(0);
    return true;
}

bool LevelsByArithmetic(GLuint* mask) {
    if (!g_gb.levelReadingChosen) ChooseLevelReading();
    *mask = g_gb.levelMask;
    return g_gb.levelsByArithmetic;
}

void ReadChainLevelsByFetch(bool byFetch) {
    // Fetching is what the choice starts from; otherwise the next program
    // that reads levels probes again.
    g_gb.levelReadingChosen = byFetch;
    g_gb.levelsByArithmetic = false;
    g_gb.levelMask = 0;
    // The programs that read levels back are built again with the choice.
    for (auto& byType : g_gb.blend) {
        if (byType[1]) glDeleteProgram(byType[1]);
        byType[1] = 0;
    }
    for (auto& byFirst : g_gb.chain) {
        for (auto& bySecond : byFirst) {
            for (GLuint& p : bySecond) {
                if (p) glDeleteProgram(p);
                p = 0;
            }
        }
    }
    DeletePrograms(g_gb.blendUniformTop);
    DeletePrograms(g_gb.chainUniformTops);
    DeletePrograms(g_gb.table);
}

namespace {
void ForgetChainRecords();
void ForgetTables();
}  // namespace

void GlShutdownGraphBlend() {
    FreePresentWrites();
    ForgetChainRecords();
    ForgetTables();
    for (Surface& s : g_gb.scratch) FreeSurface(s);
    FreeSurface(g_gb.tables);
    FreeSurface(g_gb.tableInput);
    FreeSurface(g_gb.pixelTables);
    FreeSurface(g_gb.levels);
    if (g_gb.vbo) glDeleteBuffers(1, &g_gb.vbo);
    if (g_gb.vao) glDeleteVertexArrays(1, &g_gb.vao);
    if (g_gb.rectVbo) glDeleteBuffers(1, &g_gb.rectVbo);
    if (g_gb.rectVao) glDeleteVertexArrays(1, &g_gb.rectVao);
    for (auto& byType : g_gb.blend) {
        for (GLuint p : byType) {
            if (p) glDeleteProgram(p);
        }
    }
    for (auto& byFirst : g_gb.chain) {
        for (auto& bySecond : byFirst) {
            for (GLuint p : bySecond) {
                if (p) glDeleteProgram(p);
            }
        }
    }
    DeletePrograms(g_gb.blendUniformTop);
    DeletePrograms(g_gb.chainUniformTops);
    DeletePrograms(g_gb.table);
    for (GLuint p : g_gb.filter) {
        if (p) glDeleteProgram(p);
    }
    for (GLuint p : g_gb.present) {
        if (p) glDeleteProgram(p);
    }
    g_gb = Programs{};
}

namespace {

// Which layers of the plan may show in each tile of the window: a layer
// whose framebuffer holds transparent black in a tile adds nothing there
// (premultiplied over leaves what lies under it), so the tile is drawn
// without it. Layers whose coverage is not known may show anywhere. Empty
// when every tile shows every layer.
struct PresentGroup {
    unsigned layers;                // bit i: layer i is drawn
    std::vector<PixelRect> window;  // rectangles of the window, bottom row first
};

std::vector<PresentGroup> PresentGroups(const PresentPlan& plan, int w, int h) {
    const Coverage* known[kMaxPresentLayers] = {};
    bool any = false;
    for (int i = 0; i < plan.count; ++i) {
        const Coverage* c = KnownCoverage(plan.layers[i]->fbo);
        if (c != nullptr && c->Width() == w && c->Height() == h) {
            known[i] = c;
            any = true;
        }
    }
    if (!any) return {};
    const unsigned all = (1u << plan.count) - 1;
    Coverage byMask[1u << kMaxPresentLayers];
    for (Coverage& c : byMask) c.Reset(w, h);
    const Coverage& grid = byMask[0];
    for (int row = 0; row < grid.Rows(); ++row) {
        for (int col = 0; col < grid.Cols(); ++col) {
            unsigned mask = 0;
            for (int i = 0; i < plan.count; ++i) {
                if (known[i] == nullptr || known[i]->TileMarked(col, row)) mask |= 1u << i;
            }
            byMask[mask].MarkTile(col, row);
        }
    }
    if (byMask[all].Rects({0, 0, w, h}, false).empty()) return {};
    std::vector<PresentGroup> groups;
    for (unsigned mask = 0; mask <= all; ++mask) {
        std::vector<PixelRect> rects = byMask[mask].Rects({0, 0, w, h}, true);
        if (rects.empty()) continue;
        // Layer rows run top down; the window's bottom up.
        for (PixelRect& r : rects) r = {r.x0, h - r.y1, r.x1, h - r.y0};
        groups.push_back({mask, std::move(rects)});
    }
    return groups;
}

// Draws the layers of `mask` over the base, through the present program of
// their count, over the rectangles (or the whole window when null).
void PresentLayers(const PresentPlan& plan, unsigned mask, const std::vector<PixelRect>* rects, int w, int h) {
    const Surface* layers[kMaxPresentLayers] = {};
    int count = 0;
    for (int i = 0; i < plan.count; ++i) {
        if (mask & (1u << i)) layers[count++] = plan.layers[i];
    }
    const GLuint p = PresentProgram(count);
    if (p == 0) return;
    glUseProgram(p);
    static constexpr const char* kLayerUniforms[kMaxPresentLayers] = {"u_layer0", "u_layer1", "u_layer2"};
    for (int i = 0; i < kMaxPresentLayers; ++i) {
        // Unused units hold the white texel, so every sampler names a texture.
        const Surface& layer = i < count ? *layers[i] : WhiteSurface();
        BindTexture(i, layer.tex, w != layer.w || h != layer.h);
        glUniform1i(glGetUniformLocation(p, kLayerUniforms[i]), i);
    }
    int base[4];
    BaseBytes(plan, base);
    glUniform4i(glGetUniformLocation(p, "u_base"), base[0], base[1], base[2], base[3]);
    // Not counted: the count is of what the frame drew.
    if (rects != nullptr) {
        DrawRects(*rects, w, h);
    } else {
        glBindVertexArray(g_gb.vao);
        glDrawArrays(GL_TRIANGLES, 0, 6);
    }
    for (int i = 0; i < kMaxPresentLayers; ++i) RestoreTextureFilters(i < count ? layers[i]->tex : 0, 0);
}

}  // namespace

void GlPresent(const PresentPlan& plan, int w, int h) {
    DrawHeldBatches();
    if (PresentOnCpu(plan, w, h)) return;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, w, h);
    glDisable(GL_BLEND);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    bool exact = true;
    for (int i = 0; i < plan.count; ++i) exact = exact && plan.layers[i]->w == w && plan.layers[i]->h == h;
    const unsigned all = (1u << plan.count) - 1;
    // Parts of the window drawn with fewer layers need texel-for-pixel
    // layers: a filtered fetch could round differently across the parts.
    const std::vector<PresentGroup> groups = exact ? PresentGroups(plan, w, h) : std::vector<PresentGroup>{};
    if (groups.empty()) {
        PresentLayers(plan, all, nullptr, w, h);
    } else {
        for (const PresentGroup& g : groups) PresentLayers(plan, g.layers, &g.window, w, h);
    }
    glEnable(GL_BLEND);
}

namespace {

// The uniforms a blend program of either kind reads of the first blend (its
// program in use).
void SetFirstBlendUniforms(GLuint p, const GraphBlendPass& pass) {
    glUniform1i(glGetUniformLocation(p, "u_src"), 0);
    glUniform1i(glGetUniformLocation(p, "u_blend"), 1);
    SetRect(p, "u_srcRect", pass.src.uv);
    SetRect(p, "u_blendRect", pass.blend.uv);
    glUniform1f(glGetUniformLocation(p, "u_ratio"), pass.ratio / 255.0f);
    glUniform4i(glGetUniformLocation(p, "u_sel"), pass.sel[0], pass.sel[1], pass.sel[2], pass.sel[3]);
}

// Whether a blend of this type gives an opaque result wherever its bottom
// picture is opaque: every type but the channel selections (1 and 18),
// which may take the top picture's alpha.
bool KeepsOpaqueBottomOpaque(int type) { return type != 1 && type != 18; }

// Moves the parts of `rects` (relative to the destination's corner) where
// the bottom picture `s`, texel for pixel under them, is known to be wholly
// opaque into `opaque`.
void TakeOpaqueBottomParts(const Rect& s, std::vector<PixelRect>& rects, std::vector<PixelRect>& opaque) {
    const Coverage* c = KnownOpaque(s.s->fbo);
    if (c == nullptr || c->Width() != s.s->w || c->Height() != s.s->h || rects.empty()) return;
    std::vector<PixelRect> known = c->Rects({s.x, s.y, s.x + s.w, s.y + s.h}, true);
    for (PixelRect& k : known) k = {k.x0 - s.x, k.y0 - s.y, k.x1 - s.x, k.y1 - s.y};
    TakeRects(rects, known, opaque);
}

// The tile colours of the screen the picture `r` lies in: read back on the
// second read of the screen without a write between, so a screen drawn
// every frame is never read back. Null while not known.
const TileColours* ColoursOfPicture(const Rect& r) {
    const Surface& s = *r.s;
    if (s.fbo == 0 || s.format != TexelFormat::Rgba8) return nullptr;
    if (const TileColours* known = KnownTileColours(s.fbo)) return known;
    if (!NoteReadOfPicture(s.fbo)) return nullptr;
    // A band of tile rows at a time: a whole screen's copy would add
    // megabytes to the peak of a stage's first frame.
    constexpr int kBandRows = 8 * kCoverTile;
    std::vector<uint8_t> rgba(static_cast<size_t>(s.w) * kBandRows * 4);
    TileColours colours;
    colours.Reset(s.w, s.h);
    glBindFramebuffer(GL_FRAMEBUFFER, s.fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    for (int y = 0; y < s.h; y += kBandRows) {
        const int rows = std::min(kBandRows, s.h - y);
        glReadPixels(0, y, s.w, rows, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        colours.ReadRows(y, rows, rgba.data());
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    NoteTileColours(s.fbo, std::move(colours));
    return KnownTileColours(s.fbo);
}

// A part of a chain's destination where each top picture reads one colour.
struct UniformTops {
    uint32_t colours[2] = {0, 0};  // bytes of the first and the second top picture's colour
    Coverage tiles;                // of the destination
};
// Each distinct pair of colours is a draw of its own.
constexpr size_t kMostUniformTops = 8;

// The texel of its surface that a picture lying texel for pixel starts at.
struct TexelOrigin {
    int x, y;
    explicit TexelOrigin(const Rect& r)
        : x(static_cast<int>(std::lround(r.uv[0] * static_cast<double>(r.s->w)))),
          y(static_cast<int>(std::lround(r.uv[1] * static_cast<double>(r.s->h)))) {}
};

// The tiles of the destination `d` (`count` top pictures, texel for pixel
// over it, with their colours) where each top picture reads one colour, by
// the colours read.
std::vector<UniformTops> UniformTopsOver(const Rect& d, const Rect* const* tops, const TileColours* const* colours,
                                         int count) {
    std::vector<UniformTops> found;
    int originX[2], originY[2];
    for (int i = 0; i < count; ++i) {
        const TexelOrigin origin(*tops[i]);
        originX[i] = origin.x;
        originY[i] = origin.y;
    }
    for (int y = 0; y < d.h; y += kCoverTile) {
        for (int x = 0; x < d.w; x += kCoverTile) {
            const PixelRect tile{x, y, std::min(x + kCoverTile, d.w), std::min(y + kCoverTile, d.h)};
            uint32_t read[2] = {0, 0};
            bool uniform = true;
            for (int i = 0; i < count && uniform; ++i) {
                const PixelRect under{tile.x0 + originX[i], tile.y0 + originY[i], tile.x1 + originX[i],
                                      tile.y1 + originY[i]};
                uniform = colours[i]->ColourOf(under, &read[i]);
            }
            if (!uniform) continue;
            auto same = std::find_if(found.begin(), found.end(), [&](const UniformTops& u) {
                return u.colours[0] == read[0] && u.colours[1] == read[1];
            });
            if (same == found.end()) {
                if (found.size() == kMostUniformTops) continue;
                found.push_back({{read[0], read[1]}, {}});
                found.back().tiles.Reset(d.w, d.h);
                same = found.end() - 1;
            }
            same->tiles.MarkRect(tile.x0, tile.y0, tile.x1, tile.y1);
        }
    }
    return found;
}

// Sets a uniform to a colour's bytes over 255.
void SetColourUniform(GLuint program, const char* name, uint32_t colour) {
    uint8_t bytes[4];
    std::memcpy(bytes, &colour, 4);
    glUniform4f(glGetUniformLocation(program, name), bytes[0] / 255.0f, bytes[1] / 255.0f, bytes[2] / 255.0f,
                bytes[3] / 255.0f);
}

// A part of a chain's destination: its rectangles, whether the second blend
// runs there, whether it goes through the blend stage, and the top
// pictures' colours when they are one there.
struct ChainPart {
    std::vector<PixelRect> rects;
    bool chained;
    bool blended;
    bool uniformTops = false;
    uint32_t top1 = 0, top2 = 0;
    GLuint program = 0;
    int tableRow = -1;  // the row of the chains' tables it is drawn by, if any
    bool onCpu = false;  // drawn by table, written by the CPU
    // Written by the CPU, each pixel through the table of the top pictures'
    // colours there (the part's top pictures vary within a tile).
    bool pixelTops = false;
};

// The chain's destination in parts. Where the second top picture is known
// to hold transparent black, the second blend would give the first one's
// result back as stored: those parts are drawn by the first blend's own
// program, which is what the two passes leave there. Drawn over the
// destination (`overRecipe`), the parts where the bottom picture is known
// to be opaque give an opaque result, which premultiplied over lays down as
// it is: those are written without the blend stage. Where the top pictures
// hold one colour each (a screen read back, such as a stage's sliding
// pictures), the part's program takes the colours as uniforms instead of
// fetching them at every pixel: the same values, for a software
// rasteriser's costliest step.
std::vector<ChainPart> ChainParts(const GraphBlendPass& pass, const std::optional<BlendRecipe>& overRecipe) {
    const Rect& s = pass.src;
    const Rect& b = pass.blend;
    const Rect& b2 = pass.blend2;
    const Rect& d = pass.dest;
    std::vector<PixelRect> changed{PixelRect{0, 0, d.w, d.h}}, kept;
    if (auto region = TopPictureRegion(b2, d, pass.type2)) {
        changed = std::move(region->changed);
        kept = std::move(region->kept);
    }
    std::vector<PixelRect> changedOpaque, keptOpaque;
    if (overRecipe && IsPremultipliedOver(*overRecipe) && KeepsOpaqueBottomOpaque(pass.type) &&
        KeepsOpaqueBottomOpaque(pass.type2)) {
        TakeOpaqueBottomParts(s, changed, changedOpaque);
        TakeOpaqueBottomParts(s, kept, keptOpaque);
    }
    const TileColours* colours1 = ColoursOfPicture(b);
    const TileColours* colours2 = ColoursOfPicture(b2);
    std::vector<UniformTops> bothUniform, firstUniform;
    if (colours1 != nullptr && colours2 != nullptr && !(changed.empty() && changedOpaque.empty())) {
        const Rect* tops[] = {&b, &b2};
        const TileColours* read[] = {colours1, colours2};
        bothUniform = UniformTopsOver(d, tops, read, 2);
    }
    if (colours1 != nullptr && !(kept.empty() && keptOpaque.empty())) {
        const Rect* tops[] = {&b};
        firstUniform = UniformTopsOver(d, tops, &colours1, 1);
    }
    std::vector<ChainPart> parts;
    auto addParts = [&](std::vector<PixelRect>& rects, bool chained, bool blended) {
        for (const UniformTops& u : chained ? bothUniform : firstUniform) {
            if (rects.empty()) break;
            ChainPart part{{}, chained, blended, true, u.colours[0], u.colours[1]};
            TakeRects(rects, u.tiles.Rects({0, 0, d.w, d.h}, true), part.rects);
            if (!part.rects.empty()) parts.push_back(std::move(part));
        }
        if (!rects.empty()) parts.push_back({std::move(rects), chained, blended});
    };
    const bool over = overRecipe.has_value();
    addParts(changed, true, over);
    addParts(changedOpaque, true, false);
    addParts(kept, false, over);
    addParts(keptOpaque, false, false);
    return parts;
}

// Each part's program; false when one cannot be built. `readsLevels`: some
// program reads stored levels back.
bool BuildChainPrograms(const GraphBlendPass& pass, std::vector<ChainPart>& parts, bool* readsLevels) {
    *readsLevels = false;
    for (ChainPart& p : parts) {
        p.program = p.chained ? ChainProgram(pass.type, pass.type2, p.blended, p.uniformTops)
                              : BlendProgram(pass.type, p.blended, p.uniformTops);
        if (p.program == 0) return false;
        // The second step reads the first one's result back through the
        // levels, a pass drawn over its destination its own result, and one
        // given the top pictures' colours those.
        *readsLevels = *readsLevels || p.chained || p.blended || p.uniformTops;
    }
    return true;
}

// The pixels of the destination's surface that the parts write whatever
// lies there: drawn straight into the destination, those without the blend
// stage.
std::vector<PixelRect> ReplacedPixels(const std::vector<ChainPart>& parts, const Rect& d, bool direct) {
    std::vector<PixelRect> replaced;
    for (const ChainPart& p : parts) {
        if (!direct || p.blended) continue;
        for (const PixelRect& r : p.rects) replaced.push_back({r.x0 + d.x, r.y0 + d.y, r.x1 + d.x, r.y1 + d.y});
    }
    return replaced;
}

// The uniforms of a program that reads stored levels back: the levels
// texture on unit 3, and the mask of the arithmetic.
void SetStoredLevelUniforms(GLuint program) {
    glUniform1i(glGetUniformLocation(program, "u_levels"), 3);
    glUniform1ui(glGetUniformLocation(program, "u_levelMask"), g_gb.levelMask);
}

// Binds a part's program and sets its uniforms (the levels texture, where
// read, on unit 3).
void UsePartProgram(const GraphBlendPass& pass, const ChainPart& p) {
    glUseProgram(p.program);
    SetFirstBlendUniforms(p.program, pass);
    if (p.chained) {
        glUniform1i(glGetUniformLocation(p.program, "u_blend2"), 2);
        SetRect(p.program, "u_blend2Rect", pass.blend2.uv);
        glUniform1f(glGetUniformLocation(p.program, "u_ratio2"), pass.ratio2 / 255.0f);
    }
    if (p.chained || p.blended || p.uniformTops) SetStoredLevelUniforms(p.program);
    if (p.uniformTops) {
        SetColourUniform(p.program, "u_top1", p.top1);
        SetColourUniform(p.program, "u_top2", p.top2);
    }
}

// The chains' tables: a row of 256 results for each set of uniforms a part
// drawn by table was drawn with, kept while they are in use (a stage's
// chain draws the same colours frame after frame) and made again when a
// row is taken for other uniforms.
constexpr int kTableRows = 32;

struct TableKey {
    int type = 0, type2 = 0, ratio = 0, ratio2 = 0;
    bool chained = false, blended = false;
    uint32_t top1 = 0, top2 = 0;
    bool operator==(const TableKey&) const = default;
};

struct TableKeyHash {
    size_t operator()(const TableKey& k) const {
        uint64_t h = 1469598103934665603ull;
        for (uint64_t v :
             {uint64_t(k.type), uint64_t(k.type2), uint64_t(k.ratio), uint64_t(k.ratio2),
              uint64_t(k.chained) << 1 | uint64_t(k.blended), uint64_t(k.top1), uint64_t(k.top2)})
            h = (h ^ v) * 1099511628211ull;
        return static_cast<size_t>(h);
    }
};

struct TableRow {
    TableKey key;
    bool made = false;
    uint64_t lastUse = 0;
};

struct Tables {
    TableRow rows[kTableRows];
    LevelTable read[kTableRows];  // each row as read back, for parts written by the CPU
    uint64_t uses = 0;
    // The tables of the CPU's parts whose top pictures vary by pixel, by the
    // colours met at a pixel: a stage's chain meets the same few hundred
    // pairs frame after frame.
    std::unordered_map<TableKey, LevelTable, TableKeyHash> byPixel;
    std::array<int, 4> lastParams{};  // the last pass's types and ratios
} g_tables;

// At most this many tables by pixel are kept (a KiB each): past it they are
// all forgotten and made again as they are met.
constexpr size_t kMostPixelTables = 1024;
// At most this many tables by pixel are made for one pass.
constexpr size_t kMostNewPixelTables = 64;

void ForgetTables() {
    g_tables = Tables{};
}

// Whether each channel of a blend's result depends on the same channel of
// its pictures alone: every type but the channel selections.
bool WorksByChannel(int type) {
    return type != 1 && type != 18;
}

GLuint TableProgram(bool over) {
    const std::string fragment = std::string(KIT_SHADER_COMMON) + WithStoredLevel(kTableMain);
    return ProgramVariant(g_gb.table[over ? 1 : 0], Define("OVER", over) + LevelDefines(over),
                          fragment.c_str(), "graph blend table", kBlendVertex);
}

// The tables' surface and their input row, made on first use; false (for
// the rest of the run: chains are then drawn by their programs) when they
// cannot be made.
bool EnsureTableSurfaces() {
    if (g_gb.tables.tex && g_gb.tableInput.tex) return true;
    if (g_gb.tablesRefused) return false;
    g_gb.tablesRefused = true;
    if (!MakeSurface(g_gb.tables, 256, kTableRows, nullptr, true)) return false;
    if (!MakeSurface(g_gb.tableInput, 256, 1, nullptr, true)) {
        FreeSurface(g_gb.tables);
        return false;
    }
    const GLuint program = CompileProgram(kQuadVertex, kTableInputFragment, "graph blend table input");
    if (program == 0) {
        FreeSurface(g_gb.tables);
        FreeSurface(g_gb.tableInput);
        return false;
    }
    g_gb.tablesRefused = false;
    BindTarget(g_gb.tableInput);
    glDisable(GL_BLEND);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glUseProgram(program);
    DrawFullQuad();
    glDeleteProgram(program);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glEnable(GL_BLEND);
    return true;
}

// Draws the part's own program over the input row into row `row` of
// `tables` (`levels`: the levels texture, where programs read it).
void DrawTableRow(const GraphBlendPass& pass, const ChainPart& p, const Surface& tables, int row,
                  const Surface* levels) {
    glBindFramebuffer(GL_FRAMEBUFFER, tables.fbo);
    glViewport(0, row, 256, 1);
    glDisable(GL_BLEND);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    UsePartProgram(pass, p);
    const float whole[4] = {0, 0, 1, 1};
    SetRect(p.program, "u_srcRect", whole);
    BindTexture(0, g_gb.tableInput.tex, false);
    if (levels != nullptr) BindTexture(3, levels->tex, false);
    DrawFullQuad();
    glActiveTexture(GL_TEXTURE0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glEnable(GL_BLEND);
}

// Makes row `row` of the chains' tables for the part, and keeps it as read
// back for the parts the CPU writes.
void MakeTableRow(const GraphBlendPass& pass, const ChainPart& p, int row, const Surface* levels) {
    DrawTableRow(pass, p, g_gb.tables, row, levels);
    Backend().readPixels(g_gb.tables, 0, row, 256, 1, g_tables.read[row].rgba);
}

// The key of the table of a part of the pass with the top pictures'
// colours `top1` and `top2`: a part of the first blend alone is told apart
// by neither the second blend nor the second colour.
TableKey KeyOfTable(const GraphBlendPass& pass, bool chained, bool blended, uint32_t top1, uint32_t top2) {
    return chained ? TableKey{pass.type, pass.type2, pass.ratio, pass.ratio2, true, blended, top1, top2}
                   : TableKey{pass.type, 0, pass.ratio, 0, false, blended, top1, 0};
}

// The row of the tables that holds the part's results, made if no row does;
// -1 when the tables cannot be made.
int TableRowFor(const GraphBlendPass& pass, const ChainPart& p, const Surface* levels) {
    const TableKey key = KeyOfTable(pass, p.chained, p.blended, p.top1, p.top2);
    ++g_tables.uses;
    int oldest = 0;
    for (int i = 0; i < kTableRows; ++i) {
        TableRow& r = g_tables.rows[i];
        if (r.made && r.key == key) {
            r.lastUse = g_tables.uses;
            return i;
        }
        if (r.lastUse < g_tables.rows[oldest].lastUse) oldest = i;
    }
    if (!EnsureTableSurfaces()) return -1;
    MakeTableRow(pass, p, oldest, levels);
    g_tables.rows[oldest] = {key, true, g_tables.uses};
    return oldest;
}

// The read-back colours of the part's top pictures (the second null for a
// part of the first blend alone), when each has a palette; false otherwise.
bool TopPalettes(const GraphBlendPass& pass, bool chained, const TileColours** top1,
                 const TileColours** top2) {
    *top1 = KnownTileColours(pass.blend.s->fbo);
    *top2 = chained ? KnownTileColours(pass.blend2.s->fbo) : nullptr;
    if (*top1 == nullptr || !(*top1)->HasPalette()) return false;
    return !chained || (*top2 != nullptr && (*top2)->HasPalette());
}

// Where the CPU writes a chain's parts, the parts over an opaque bottom
// whose top pictures vary within a tile (their edges and stripes) are taken
// too, to be written pixel by pixel through the table of the colours met
// there; the rest keep their programs.
void TakePixelTopsParts(const GraphBlendPass& pass, std::vector<ChainPart>& parts) {
    const size_t count = parts.size();
    for (size_t i = 0; i < count; ++i) {
        const ChainPart& p = parts[i];
        if (p.uniformTops || p.blended || p.tableRow >= 0 || (p.chained && !WorksByChannel(pass.type2)))
            continue;
        const TileColours *top1, *top2;
        if (!TopPalettes(pass, p.chained, &top1, &top2)) continue;
        std::vector<PixelRect> opaque;
        TakeOpaqueBottomParts(pass.src, parts[i].rects, opaque);
        if (opaque.empty()) continue;
        // Keeps the part's program, for when the CPU cannot write it.
        ChainPart byPixel = parts[i];
        byPixel.rects = std::move(opaque);
        byPixel.onCpu = true;
        byPixel.pixelTops = true;
        parts.push_back(std::move(byPixel));
    }
}

// Moves the parts of the chain where both blends run with one colour of
// each top picture, over the bottom picture where it is known to be opaque,
// into parts of their own drawn by table (`levels`: the levels texture,
// where programs read it). Where the CPU writes the parts (`onCpu`: the
// pass is drawn straight into its destination), those written without the
// blend stage are taken, and those of the first blend alone as well. Drawn
// by the rasteriser, a part of the first blend alone keeps its program: its
// few steps cost a software rasteriser less than the table's three fetches.
void TakeTableParts(const GraphBlendPass& pass, std::vector<ChainPart>& parts, const Surface* levels,
                    bool onCpu) {
    if (!WorksByChannel(pass.type)) return;
    const size_t count = parts.size();
    for (size_t i = 0; i < count; ++i) {
        const bool cpu = onCpu && !parts[i].blended;
        if (!parts[i].uniformTops || !(parts[i].chained ? WorksByChannel(pass.type2) : cpu)) continue;
        std::vector<PixelRect> opaque;
        TakeOpaqueBottomParts(pass.src, parts[i].rects, opaque);
        if (opaque.empty()) continue;
        ChainPart byTable = parts[i];
        byTable.rects = std::move(opaque);
        const GLuint program = TableProgram(byTable.blended);
        byTable.tableRow = program != 0 ? TableRowFor(pass, byTable, levels) : -1;
        if (byTable.tableRow < 0) {
            parts[i].rects.insert(parts[i].rects.end(), byTable.rects.begin(), byTable.rects.end());
            continue;
        }
        byTable.program = program;
        byTable.onCpu = cpu;
        parts.push_back(std::move(byTable));
    }
    if (onCpu) TakePixelTopsParts(pass, parts);
    std::erase_if(parts, [](const ChainPart& p) { return p.rects.empty(); });
}

// Binds the program of a part drawn by table and sets its uniforms (the
// tables on unit 4).
void UseTableProgram(const GraphBlendPass& pass, const ChainPart& p) {
    glUseProgram(p.program);
    glUniform1i(glGetUniformLocation(p.program, "u_src"), 0);
    SetRect(p.program, "u_srcRect", pass.src.uv);
    glUniform1i(glGetUniformLocation(p.program, "u_table"), 4);
    glUniform1i(glGetUniformLocation(p.program, "u_tableRow"), p.tableRow);
    // Drawn over the destination, it reads its result back as stored.
    if (p.blended) SetStoredLevelUniforms(p.program);
}

// Rows of tables drawn at a time, then read back together.
constexpr int kPixelTableRows = 64;

// Makes the tables of `keys` for the pixel part `p`, drawn by the program
// its colours would be given as uniforms, a batch of rows at a time, into
// the kept tables; false when they cannot be drawn.
bool MakePixelTables(const GraphBlendPass& pass, const ChainPart& p, const std::vector<TableKey>& keys,
                     const Surface* levels) {
    if (!EnsureTableSurfaces()) return false;
    if (g_gb.pixelTables.tex == 0 && !MakeSurface(g_gb.pixelTables, 256, kPixelTableRows, nullptr, true))
        return false;
    ChainPart uniform = p;
    uniform.uniformTops = true;
    uniform.program =
        p.chained ? ChainProgram(pass.type, pass.type2, false, true) : BlendProgram(pass.type, false, true);
    if (uniform.program == 0) return false;
    std::vector<uint8_t> rows(static_cast<size_t>(256) * 4 * kPixelTableRows);
    for (size_t first = 0; first < keys.size(); first += kPixelTableRows) {
        const int count = static_cast<int>(std::min<size_t>(kPixelTableRows, keys.size() - first));
        for (int i = 0; i < count; ++i) {
            uniform.top1 = keys[first + i].top1;
            uniform.top2 = keys[first + i].top2;
            DrawTableRow(pass, uniform, g_gb.pixelTables, i, levels);
        }
        if (!Backend().readPixels(g_gb.pixelTables, 0, 0, 256, count, rows.data())) return false;
        for (int i = 0; i < count; ++i)
            std::memcpy(g_tables.byPixel[keys[first + i]].rgba, &rows[static_cast<size_t>(i) * 256 * 4],
                        256 * 4);
    }
    return true;
}

// Makes sure the tables of the pairs met are kept; false when some are not.
// A few new pairs are made at once; many (a new stage's first frames) a
// batch a frame while the pass stays the same, as a fade's passes change
// every frame and their tables would serve one frame only.
bool KeepPixelTables(const GraphBlendPass& pass, const ChainPart& p,
                     const std::vector<std::pair<size_t, TableKey>>& metKeys, const Surface* levels) {
    const std::array<int, 4> params{pass.type, pass.type2, pass.ratio, pass.ratio2};
    const bool steady = params == g_tables.lastParams;
    g_tables.lastParams = params;
    auto missingOf = [&] {
        std::vector<TableKey> missing;
        for (const auto& [m, key] : metKeys) {
            if (!g_tables.byPixel.contains(key)) missing.push_back(key);
        }
        return missing;
    };
    std::vector<TableKey> missing = missingOf();
    if (missing.empty()) return true;
    if (g_tables.byPixel.size() + missing.size() > kMostPixelTables) {
        g_tables.byPixel.clear();
        missing = missingOf();
    }
    if (missing.size() <= kMostNewPixelTables) return MakePixelTables(pass, p, missing, levels);
    if (steady) {
        missing.resize(kMostNewPixelTables);
        MakePixelTables(pass, p, missing, levels);
    }
    return false;
}

// Writes a part whose top pictures vary by pixel: each pixel through the
// table of the two colours there. False, having written nothing, when a
// top picture's colours are not known there or the tables are not all
// kept yet.
bool WritePixelTopsPart(const GraphBlendPass& pass, const ChainPart& p, const Surface* levels) {
    const TileColours *top1, *top2;
    if (!TopPalettes(pass, p.chained, &top1, &top2)) return false;
    const TexelOrigin from(pass.src), at1(pass.blend), at2(p.chained ? pass.blend2 : pass.blend);
    const int n2 = top2 != nullptr ? top2->PaletteSize() : 1;
    int widest = 0;
    for (const PixelRect& r : p.rects)
        widest = std::max(widest, r.x1 - r.x0);
    // The two top pictures' colour indices of `n` pixels of a row; `into2`
    // keeps its zeros without a second top picture.
    auto indices = [&](int x, int y, int n, uint8_t* into1, uint8_t* into2) {
        return top1->RowIndices(x + at1.x, y + at1.y, n, into1) &&
               (top2 == nullptr || top2->RowIndices(x + at2.x, y + at2.y, n, into2));
    };
    std::vector<uint8_t> i1(static_cast<size_t>(widest)), i2(static_cast<size_t>(widest), 0);
    // The pairs of colours the part meets, and the tables not yet kept.
    std::vector<uint8_t> met(static_cast<size_t>(top1->PaletteSize()) * n2, 0);
    for (const PixelRect& r : p.rects) {
        for (int y = r.y0; y < r.y1; ++y) {
            if (!indices(r.x0, y, r.x1 - r.x0, i1.data(), i2.data())) return false;
            for (int x = 0; x < r.x1 - r.x0; ++x)
                met[static_cast<size_t>(i1[x]) * n2 + i2[x]] = 1;
        }
    }
    std::vector<std::pair<size_t, TableKey>> metKeys;
    for (size_t m = 0; m < met.size(); ++m) {
        if (!met[m]) continue;
        metKeys.emplace_back(m,
                             KeyOfTable(pass, p.chained, false, top1->PaletteColour(static_cast<int>(m / n2)),
                                        top2 != nullptr ? top2->PaletteColour(static_cast<int>(m % n2)) : 0));
    }
    if (!KeepPixelTables(pass, p, metKeys, levels)) return false;
    std::vector<const LevelTable*> tables(met.size(), nullptr);
    for (const auto& [m, key] : metKeys)
        tables[m] = &g_tables.byPixel.at(key);
    // Called from two threads at once (the rows are shared with a helper):
    // each thread keeps its own indices.
    const RowTables rowTables = [&](int x, int y, int n, const LevelTable** out) {
        thread_local std::vector<uint8_t> j1, j2;
        j1.resize(static_cast<size_t>(n));
        j2.assign(static_cast<size_t>(n), 0);
        indices(x, y, n, j1.data(), j2.data());
        for (int k = 0; k < n; ++k)
            out[k] = tables[static_cast<size_t>(j1[k]) * n2 + j2[k]];
    };
    const Rect& d = pass.dest;
    return WriteThroughPixelTables(*pass.src.s, from.x, from.y, *d.s, d.x, d.y, p.rects, rowTables);
}

// Writes the parts that the CPU writes, and takes them out of `parts`; a
// part it cannot write stays, for its program (`levels`: the levels
// texture, where programs read it).
void WriteCpuParts(const GraphBlendPass& pass, std::vector<ChainPart>& parts, const Surface* levels) {
    const Rect& s = pass.src;
    const Rect& d = pass.dest;
    const TexelOrigin from(s);
    bool wrote = false;
    for (ChainPart& p : parts) {
        if (!p.onCpu) continue;
        const bool written = p.pixelTops ? WritePixelTopsPart(pass, p, levels)
                                         : WriteThroughTable(*s.s, from.x, from.y, *d.s, d.x, d.y, p.rects,
                                                             g_tables.read[p.tableRow]);
        if (!written) {
            p.onCpu = false;
            p.pixelTops = false;
            continue;
        }
        p.rects.clear();
        wrote = true;
    }
    if (wrote) NoteGlWriteRect(d.s->fbo, d.x, d.y, d.x + d.w, d.y + d.h);
    std::erase_if(parts, [](const ChainPart& p) { return p.rects.empty(); });
}

// Draws each part with its program and uniforms (the pass begun, its
// pictures bound, the tables on unit 4 where a part is drawn by them).
void DrawChainParts(const GraphBlendPass& pass, const std::vector<ChainPart>& parts) {
    for (const ChainPart& p : parts) {
        if (p.blended) {
            glEnable(GL_BLEND);
        } else {
            glDisable(GL_BLEND);
        }
        if (p.tableRow >= 0) {
            UseTableProgram(pass, p);
        } else {
            UsePartProgram(pass, p);
        }
        DrawRects(p.rects, pass.dest.w, pass.dest.h);
    }
}

// What a chain's whole tiles written straight (not through the blend
// stage), with one colour of each top picture, were drawn from: there the
// result is a function of the bottom picture's pixels and the two colours
// alone.
struct TileInputs {
    bool qualifies = false;  // the tile is one of those
    bool chained = false;
    uint32_t top1 = 0, top2 = 0;
    bool operator==(const TileInputs&) const = default;
};

// The last chain drawn into a screen: the pass (but for where its top
// pictures lie, which reach the qualifying tiles only as their colours),
// the bottom picture's write serial, and every tile's inputs, row by row
// over the destination rectangle (a flat table: a stage frame's chain has
// thousands of tiles, and the table is made anew each frame).
struct ChainRecord {
    GLuint destTex = 0, srcTex = 0, srcFbo = 0;
    uint64_t srcSerial = 0;
    int srcX = 0, srcY = 0, destX = 0, destY = 0, destW = 0, destH = 0;
    int type = 0, type2 = 0, ratio = 0, ratio2 = 0, overMode = 0;
    std::vector<TileInputs> tiles;
    bool SamePass(const ChainRecord& o) const {
        return destTex == o.destTex && srcTex == o.srcTex && srcFbo == o.srcFbo && srcSerial == o.srcSerial &&
               srcX == o.srcX && srcY == o.srcY && destX == o.destX && destY == o.destY && destW == o.destW &&
               destH == o.destH && type == o.type && type2 == o.type2 && ratio == o.ratio &&
               ratio2 == o.ratio2 && overMode == o.overMode;
    }
};
// By the destination's framebuffer.
std::unordered_map<GLuint, ChainRecord> g_chainRecords;

void ForgetChainRecords() { g_chainRecords.clear(); }

ChainRecord RecordOf(const GraphBlendPass& pass, const std::vector<ChainPart>& parts) {
    const Rect& s = pass.src;
    const Rect& d = pass.dest;
    ChainRecord r{d.s->tex, s.s->tex, s.s->fbo, WriteSerial(s.s->fbo), s.x, s.y, d.x, d.y, d.w, d.h,
                  pass.type, pass.type2, pass.ratio, pass.ratio2, pass.overMode, {}};
    Coverage inside;
    inside.Reset(d.w, d.h);
    r.tiles.resize(static_cast<size_t>(inside.Cols()) * inside.Rows());
    for (const ChainPart& p : parts) {
        if (!p.uniformTops || p.blended) continue;
        inside.Reset(d.w, d.h);
        for (const PixelRect& q : p.rects) inside.MarkInside(q.x0, q.y0, q.x1, q.y1);
        for (int row = 0; row < inside.Rows(); ++row) {
            for (int col = 0; col < inside.Cols(); ++col) {
                if (!inside.TileMarked(col, row)) continue;
                r.tiles[static_cast<size_t>(row) * inside.Cols() + col] = {true, p.chained, p.top1, p.top2};
            }
        }
    }
    return r;
}

// The tiles of the destination rectangle that still hold what the chain
// `now` would draw there: drawn by the last chain into the screen from the
// same inputs and the same bottom picture, and written by nothing since.
// They are taken out of the parts (parts left empty are dropped) and
// returned, merged into rectangles.
std::vector<PixelRect> KeepRepeatedTiles(const GraphBlendPass& pass, const ChainRecord& now,
                                         std::vector<ChainPart>& parts) {
    const Rect& d = pass.dest;
    const auto last = g_chainRecords.find(d.s->fbo);
    const Coverage* written = WrittenSinceWatch(d.s->fbo);
    if (last == g_chainRecords.end() || !last->second.SamePass(now) || written == nullptr ||
        written->Width() != d.s->w || written->Height() != d.s->h || d.x % kCoverTile != 0 ||
        d.y % kCoverTile != 0)
        return {};
    Coverage repeated;
    repeated.Reset(d.w, d.h);
    const std::vector<TileInputs>& was = last->second.tiles;
    bool any = false;
    for (size_t i = 0; i < now.tiles.size() && i < was.size(); ++i) {
        const int col = static_cast<int>(i) % repeated.Cols(), row = static_cast<int>(i) / repeated.Cols();
        if (!now.tiles[i].qualifies || !(was[i] == now.tiles[i]) ||
            written->TileMarked(col + d.x / kCoverTile, row + d.y / kCoverTile))
            continue;
        repeated.MarkTile(col, row);
        any = true;
    }
    if (!any) return {};
    const std::vector<PixelRect> rects = repeated.Rects({0, 0, d.w, d.h}, true);
    for (ChainPart& p : parts) {
        std::vector<PixelRect> taken;
        TakeRects(p.rects, rects, taken);
    }
    std::erase_if(parts, [](const ChainPart& p) { return p.rects.empty(); });
    return rects;
}

// A chain in one pass, in the parts ChainParts finds.
int GlGraphBlendChain(const GraphBlendPass& pass) {
    const Rect& s = pass.src;
    const Rect& b = pass.blend;
    const Rect& b2 = pass.blend2;
    const Rect& d = pass.dest;
    // Batches held for a destination the chain does not read wait for the
    // parts it writes whatever lies there (DrawHeldBatchesUnder); any other
    // held batch is drawn first.
    const GLuint into = d.s->fbo;
    if (into == 0 || into == s.s->fbo || into == b.s->fbo || into == b2.s->fbo || !HeldBatchesOnlyInto(into))
        DrawHeldBatches();
    if (!LiesTexelForPixel(s, d.w, d.h) || !LiesTexelForPixel(b, d.w, d.h) || !LiesTexelForPixel(b2, d.w, d.h))
        return 0;
    const bool over = pass.Over();
    const bool direct = !ReadsDestination(d, s, &b);
    // Drawn over the destination, the pass blends onto it where it lies.
    if (over && !direct) return 0;
    const std::optional<BlendRecipe> overRecipe =
        over ? std::optional<BlendRecipe>(RecipeFor(pass.overMode)) : std::nullopt;
    std::vector<ChainPart> parts = ChainParts(pass, overRecipe);
    bool readsLevels = false;
    if (!BuildChainPrograms(pass, parts, &readsLevels)) return 0;
    if (parts.empty()) return 1;
    readsLevels = readsLevels && !g_gb.levelsByArithmetic;
    const Surface* levels = readsLevels ? LevelsSurface() : nullptr;
    if (readsLevels && levels == nullptr) return 0;
    TakeTableParts(pass, parts, levels, direct);
    // Tiles that still hold this chain's result are left as they are, and
    // whatever waits to be drawn into them first is not drawn there.
    ChainRecord now = direct ? RecordOf(pass, parts) : ChainRecord{};
    const std::vector<PixelRect> repeated =
        direct ? KeepRepeatedTiles(pass, now, parts) : std::vector<PixelRect>{};
    std::vector<PixelRect> replaced = ReplacedPixels(parts, d, direct);
    for (const PixelRect& r : repeated) replaced.push_back({r.x0 + d.x, r.y0 + d.y, r.x1 + d.x, r.y1 + d.y});
    DrawHeldBatchesUnder(into, replaced);
    if (direct) {
        WriteCpuParts(pass, parts, levels);
        g_chainRecords[into] = std::move(now);
    } else {
        g_chainRecords.erase(into);
    }
    if (parts.empty()) {
        WatchWrites(into, d.s->w, d.s->h);
        return 1;
    }
    const GLuint opening = parts.front().program;
    if (direct) {
        BeginDirectPass(opening, d);
    } else {
        BeginPass(opening, 0, d.w, d.h);
    }
    if (overRecipe) {
        glBlendEquationSeparate(overRecipe->rgbEq, overRecipe->aEq);
        glBlendFuncSeparate(overRecipe->rgbSrc, overRecipe->rgbDst, overRecipe->aSrc, overRecipe->aDst);
    }
    BindTexture(0, s.s->tex, false);
    BindTexture(1, b.s->tex, false);
    BindTexture(2, b2.s->tex, false);
    if (levels != nullptr) BindTexture(3, levels->tex, false);
    const bool byTable =
        std::any_of(parts.begin(), parts.end(), [](const ChainPart& p) { return p.tableRow >= 0; });
    if (byTable) BindTexture(4, g_gb.tables.tex, false);
    DrawChainParts(pass, parts);
    RestoreTextureFilters(b2.s->tex, levels != nullptr ? levels->tex : 0);
    RestoreTextureFilters(s.s->tex, b.s->tex);
    if (direct) {
        FinishDirectPass();
    } else {
        FinishPass(0, d);
    }
    // What is written into the destination from here on.
    if (direct) WatchWrites(into, d.s->w, d.s->h);
    return 1;
}

}  // namespace

int GlGraphBlend(const GraphBlendPass& pass) {
    if (pass.Chained()) return GlGraphBlendChain(pass);
    DrawHeldBatches();
    const Rect& s = pass.src;
    const Rect& b = pass.blend;
    const Rect& d = pass.dest;
    const bool exact = LiesTexelForPixel(s, d.w, d.h) && LiesTexelForPixel(b, d.w, d.h);
    const GLuint p = BlendProgram(pass.type);
    if (p == 0) return 0;
    const auto region = InPlaceRegion(pass, exact);
    // Nowhere to change: the destination already is the result.
    if (region && region->changed.empty()) return 1;
    const bool direct = !region && !ReadsDestination(d, s, &b);
    if (direct) {
        BeginDirectPass(p, d);
    } else {
        BeginPass(p, 0, d.w, d.h);
    }
    BindTexture(0, s.s->tex, s.w != d.w || s.h != d.h);
    BindTexture(1, b.s->tex, b.w != d.w || b.h != d.h);
    SetFirstBlendUniforms(p, pass);
    if (region) {
        DrawRects(region->changed, d.w, d.h);
    } else {
        DrawFullQuad();
    }
    RestoreTextureFilters(s.s->tex, b.s->tex);
    if (direct) {
        FinishDirectPass();
    } else if (region) {
        FinishRegionPass(*region, d);
    } else {
        FinishPass(0, d);
    }
    return 1;
}

int GlFilter(const FilterPass& pass) {
    DrawHeldBatches();
    const Rect& s = pass.src;
    const Rect& d = pass.dest;
    const Rect& m = pass.map;
    const int filter = pass.filter;
    const int p1 = pass.p[0], p2 = pass.p[1], p3 = pass.p[2], p4 = pass.p[3], p5 = pass.p[4];
    const GLuint p = FilterProgram(filter);
    if (p == 0) return 0;
    auto setup = [&](const Rect& from, const float* dir) {
        glUniform1i(glGetUniformLocation(p, "u_src"), 0);
        glUniform1i(glGetUniformLocation(p, "u_map"), 1);
        SetRect(p, "u_srcRect", from.uv);
        glUniform2f(glGetUniformLocation(p, "u_texel"), 1.0f / from.s->w, 1.0f / from.s->h);
        glUniform2f(glGetUniformLocation(p, "u_srcSize"), static_cast<float>(from.w), static_cast<float>(from.h));
        glUniform4i(glGetUniformLocation(p, "u_p"), p1, p2, p3, p4);
        glUniform1i(glGetUniformLocation(p, "u_p5"), p5);
        glUniform2f(glGetUniformLocation(p, "u_dir"), dir[0], dir[1]);
        // Colours are unpacked here: 0xRRGGBB and an alpha of 0..255.
        auto colour = [&](const char* name, int rgb, int alpha) {
            glUniform4f(glGetUniformLocation(p, name), ((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f,
                        (rgb & 255) / 255.0f, std::clamp(alpha, 0, 255) / 255.0f);
        };
        if (filter == 3) colour("u_colA", p4, p5);
        if (filter == 8) {
            colour("u_colA", p2, p3);
            colour("u_colB", p4, p5);
        }
    };
    const float horizontal[2] = {1, 0}, vertical[2] = {0, 1};
    int passes = 1;
    bool direct = false;
    if (filter == 1) {
        // Separable blur: across into scratch 1, then down into scratch 0.
        BeginPass(p, 1, s.w, s.h);
        BindTexture(0, s.s->tex, false);
        setup(s, horizontal);
        DrawFullQuad();
        Rect mid{&g_gb.scratch[1], 0, 0, s.w, s.h, {0, 0, 1, 1}};
        // The first pass read the source: the second may write over it.
        direct = true;
        BeginDirectPass(p, d);
        BindTexture(0, mid.s->tex, s.w != d.w || s.h != d.h);
        setup(mid, vertical);
        DrawFullQuad();
        RestoreTextureFilters(s.s->tex, mid.s->tex);
        passes = 2;
    } else {
        direct = !ReadsDestination(d, s, filter == 9 ? &m : nullptr);
        if (direct) {
            BeginDirectPass(p, d);
        } else {
            BeginPass(p, 0, d.w, d.h);
        }
        BindTexture(0, s.s->tex, filter != 2 && (s.w != d.w || s.h != d.h));
        if (filter == 9) {
            BindTexture(1, m.s->tex, true);
            float top[4] = {m.uv[0], (m.y + 0.5f) / m.s->h, m.uv[2], m.uv[3]};
            SetRect(p, "u_mapRect", top);
        }
        setup(s, horizontal);
        DrawFullQuad();
        RestoreTextureFilters(s.s->tex, filter == 9 ? m.s->tex : 0);
    }
    if (direct) {
        FinishDirectPass();
    } else {
        FinishPass(0, d);
    }
    return passes;
}

}  // namespace kit::detail

namespace kit {

using namespace detail;

namespace {

bool Resolve(int handle, PassRect* r) {
    Surface* s = SurfaceOf(handle, &r->x, &r->y, &r->w, &r->h);
    if (!s) return false;
    r->s = s;
    r->uv[0] = static_cast<float>(r->x) / s->w;
    r->uv[1] = static_cast<float>(r->y) / s->h;
    r->uv[2] = static_cast<float>(r->x + r->w) / s->w;
    r->uv[3] = static_cast<float>(r->y + r->h) / s->h;
    return true;
}

bool Drawable(const PassRect& dest, const char* source) {
    if (dest.s->fbo) return true;
    LogMessage(LogLevel::Error, source, "the destination is not a screen");
    return false;
}

void CountPasses(int passes) {
    for (int i = 0; i < passes; ++i) CountDrawCall();
}

}  // namespace

namespace {

bool KnownBlendType(int type, const char* source) {
    if ((type >= 0 && type <= 13) || (type >= 17 && type <= 30)) return true;
    LogMessage(LogLevel::Error, source, "graph blend type %d is not supported", type);
    return false;
}

// Runs a resolved and checked pass into the screen of `dest`.
void RunGraphBlend(GraphBlendPass& pass, int dest) {
    NoteDrawInto(dest);
    Flush();
    const Surface* used[] = {pass.src.s, pass.blend.s, pass.dest.s, pass.blend2.s};
    if (PassTouchesBackBuffer(used, 4)) ResolveBackBuffer();
    // A screen that holds a copy of a picture is read as that picture; one
    // written, or whose picture is written, gets its copy first.
    DrawHeldCopiesTouching(*pass.dest.s);
    for (PassRect* read : {&pass.src, &pass.blend, &pass.blend2}) {
        if (read->s == nullptr) continue;
        if (const Surface* held = HeldPictureOf(*read->s)) read->s = held;
    }
    if (SkipsGraphBlend(pass)) {
        CountPasses(kNullBackend.graphBlend(pass));
        return;
    }
    BeforeRasterDraw(*pass.dest.s, *pass.src.s);
    BeforeRasterDraw(*pass.dest.s, *pass.blend.s);
    if (pass.Chained()) BeforeRasterDraw(*pass.dest.s, *pass.blend2.s);
    CountPasses(Backend().graphBlend(pass));
}

// Whether a chain runs as one pass: every picture lies texel for pixel under
// the destination, and the second top picture is not the destination's
// screen (the second blend would read what the first one wrote there).
bool ChainFuses(const GraphBlendPass& pass) {
    const PassRect& d = pass.dest;
    if (pass.blend2.s == d.s) return false;
    for (const PassRect* r : {&pass.src, &pass.blend, &pass.blend2}) {
        if (!LiesTexelForPixel(*r, d.w, d.h)) return false;
    }
    return true;
}

// Whether a chain drawn over `pass.dest` (the whole draw screen) is one
// pass straight onto it: a screen of the pictures' size, none of them, with
// alpha, drawn onto with a state under which the chain's picture would
// reach the blend stage as it is, and a chain that fuses.
bool DrawsOverInOnePass(const GraphBlendPass& pass) {
    const PassRect& d = pass.dest;
    if (d.s->fbo == 0 || d.s->tex == BackBuffer().tex || !d.s->hasAlpha) return false;
    if (d.x != 0 || d.y != 0 || d.w != d.s->w || d.h != d.s->h || d.w != pass.src.w || d.h != pass.src.h) return false;
    if (pass.src.s->tex == d.s->tex || pass.blend.s->tex == d.s->tex) return false;
    return DrawsPictureAsItIs(State()) && ChainFuses(pass);
}

}  // namespace

int GraphBlendBlt(int src, int blend, int dest, int ratio, int type, int p1, int p2, int p3, int p4) {
    if (!RendererReady()) return -1;
    if (!KnownBlendType(type, "kit::GraphBlendBlt")) return -1;
    GraphBlendPass pass{};
    if (!Resolve(src, &pass.src) || !Resolve(blend, &pass.blend) || !Resolve(dest, &pass.dest)) return -1;
    if (!Drawable(pass.dest, "kit::GraphBlendBlt")) return -1;
    pass.ratio = std::clamp(ratio, 0, 255);
    pass.type = type;
    const int sel[4] = {p1, p2, p3, p4};
    for (int i = 0; i < 4; ++i) pass.sel[i] = std::clamp(sel[i], 0, 7);
    RunGraphBlend(pass, dest);
    return 0;
}

int GraphBlendChainBlt(int src, int blend1, int blend2, int dest, int ratio1, int type1, int ratio2, int type2) {
    if (!RendererReady()) return -1;
    if (!KnownBlendType(type1, "kit::GraphBlendChainBlt") || !KnownBlendType(type2, "kit::GraphBlendChainBlt"))
        return -1;
    GraphBlendPass pass{};
    if (!Resolve(src, &pass.src) || !Resolve(blend1, &pass.blend) || !Resolve(blend2, &pass.blend2) ||
        !Resolve(dest, &pass.dest))
        return -1;
    if (!Drawable(pass.dest, "kit::GraphBlendChainBlt")) return -1;
    if (!ChainFuses(pass)) {
        if (GraphBlendBlt(src, blend1, dest, ratio1, type1) != 0) return -1;
        return GraphBlendBlt(dest, blend2, dest, ratio2, type2);
    }
    pass.ratio = std::clamp(ratio1, 0, 255);
    pass.type = type1;
    pass.ratio2 = std::clamp(ratio2, 0, 255);
    pass.type2 = type2;
    RunGraphBlend(pass, dest);
    return 0;
}

int DrawGraphBlendChain(int src, int blend1, int blend2, int ratio1, int type1, int ratio2, int type2) {
    if (!RendererReady()) return -1;
    if (!KnownBlendType(type1, "kit::DrawGraphBlendChain") || !KnownBlendType(type2, "kit::DrawGraphBlendChain"))
        return -1;
    GraphBlendPass pass{};
    if (!Resolve(src, &pass.src) || !Resolve(blend1, &pass.blend) || !Resolve(blend2, &pass.blend2)) return -1;
    const int target = GetDrawScreen();
    if (Resolve(target, &pass.dest) && DrawsOverInOnePass(pass)) {
        pass.ratio = std::clamp(ratio1, 0, 255);
        pass.type = type1;
        pass.ratio2 = std::clamp(ratio2, 0, 255);
        pass.type2 = type2;
        pass.overMode = State().blendMode;
        RunGraphBlend(pass, target);
        return 0;
    }
    // Otherwise as the call says: the chain into a screen of its own, drawn.
    const int work = MakeScreen(pass.src.w, pass.src.h, true);
    if (work == -1) return -1;
    int result = GraphBlendChainBlt(src, blend1, blend2, work, ratio1, type1, ratio2, type2);
    if (result == 0) {
        SetDrawScreen(target);
        result = DrawImage(0, 0, work, true);
    }
    DeleteImage(work);
    return result;
}

int GraphBlend(int image, int blend, int ratio, int type, int p1, int p2, int p3, int p4) {
    return GraphBlendBlt(image, blend, image, ratio, type, p1, p2, p3, p4);
}

int FilterBlt(int src, int dest, int filter, int p1, int p2, int p3, int p4, int p5) {
    if (!RendererReady()) return -1;
    if (filter < 0 || filter > 9 || filter == 4) {
        LogMessage(LogLevel::Error, "kit::FilterBlt", "image filter %d is not supported", filter);
        return -1;
    }
    FilterPass pass{};
    if (!Resolve(src, &pass.src) || !Resolve(dest, &pass.dest)) return -1;
    if (!Drawable(pass.dest, "kit::FilterBlt")) return -1;
    NoteDrawInto(dest);
    if (filter == 9 && !Resolve(p1, &pass.map)) return -1;
    if (filter == 2 && p1 != 2 && p1 != 4 && p1 != 8) {
        LogMessage(LogLevel::Error, "kit::FilterBlt", "down-scale divisor %d is not 2, 4 or 8", p1);
        return -1;
    }
    Flush();
    const Surface* used[] = {pass.src.s, pass.dest.s, pass.map.s};
    if (PassTouchesBackBuffer(used, 3)) ResolveBackBuffer();
    DrawHeldCopiesTouching(*pass.dest.s);
    if (const Surface* held = HeldPictureOf(*pass.src.s)) pass.src.s = held;
    if (pass.map.s != nullptr)
        if (const Surface* held = HeldPictureOf(*pass.map.s)) pass.map.s = held;
    pass.filter = filter;
    const int params[5] = {p1, p2, p3, p4, p5};
    for (int i = 0; i < 5; ++i) pass.p[i] = params[i];
    if (SkipsFilter(pass)) {
        CountPasses(kNullBackend.filter(pass));
        return 0;
    }
    BeforeRasterDraw(*pass.dest.s, *pass.src.s);
    if (pass.map.s) BeforeRasterDraw(*pass.dest.s, *pass.map.s);
    CountPasses(Backend().filter(pass));
    return 0;
}

}  // namespace kit
