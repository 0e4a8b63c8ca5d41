// The batched sprite/triangle pipeline, the blend table and the draw state,
// with the GL ES backend's device side.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>

#include <GLES3/gl3.h>
// After the core header: the extension header names its types.
#include <GLES2/gl2ext.h>

#include "batch_occlusion.h"
#include "coverage.h"
#include "kit/graphics.h"
#include "kit/log.h"
#include "raster_frames.h"
#include "render_core.h"
#include "repeated_screens.h"
#include "row_parts.h"
#include "sprite_writes.h"

namespace kit::detail {

// The device-independent renderer state.
struct Renderer {
    bool ready = false;
    Surface backBuffer;
    Surface white;
    DrawState state;
    std::vector<Vertex> vertices;
    // Vertices pending in the batch; a backend that takes no pixels is
    // handed only this count, so nothing is copied for it.
    size_t pendingVertices = 0;
    int drawCalls = 0;
    BatchKey key;        // what the pending vertices were drawn with
    Surface keySource;   // the surface the pending vertices sample
    Surface keyTarget;   // the surface they are drawn into
    std::set<int> loggedModes;
    ShapeScratch shapes;
    // The back buffer's picture, held back while it is only a clear colour
    // with whole screens composed over it: the flip shows it in one window
    // pass, and anything else that touches the back buffer or one of those
    // screens first draws it for real, as it would have been drawn.
    struct Deferred {
        bool solid = false;         // the back buffer is its clear colour, plus the layers
        bool clearPending = false;  // that clear is not done yet
        float base[4] = {0, 0, 0, 0};
        int count = 0;
        Surface layers[kMaxPresentLayers];
        BatchKey keys[kMaxPresentLayers];
        Vertex quads[kMaxPresentLayers][6];
    } deferred;
    // Whole copies of one picture into a blank screen of its size, held back:
    // a blend that reads the screen reads the picture itself, and anything
    // else that reads or writes either draws the copy first. Work screens
    // take such copies for every blend of a screen.
    struct HeldCopy {
        Surface target;
        Surface source;
        BatchKey key;
        Vertex quad[6];
    };
    std::vector<HeldCopy> held;
    bool keyTargetBlank = false;  // the pending batch's target held nothing before it
};

namespace {
Renderer g_renderer;
const RenderBackend* g_backend = &kGlesBackend;

// Every combination of the sprite program's features (SpriteFeatures).
constexpr unsigned kSpriteVariants = 1024;

// What only the GL ES backend holds.
struct GlState {
    // Sprite shader variants by feature bits (see SpriteFeatures), compiled
    // on first use, so the common draw runs the shortest shader.
    struct Program {
        GLuint id = 0;
        GLint uScale = -1, uAtCmp = -1, uAtRef = -1, uTexel = -1, uLevelMask = -1;
    };
    Program programs[kSpriteVariants];
    GLuint vao = 0, vbo = 0;
    GLuint samplers[2] = {0, 0};
    size_t vboCapacity = 0;
    // Screens store their texels blue first where the driver offers it: a
    // software rasteriser blends into and stores that order, its own,
    // several per cent faster a pass (the bytes read back are the same
    // either way; the blend stage may round an edge a level apart).
    bool bgraScreens = false;
} g_gl;

// Framebuffers that hold only a transparent clear: clearing one again
// writes every pixel to what it already is (work screens are cleared
// before and after each use).
bool HoldsTransparentClear(GLuint fbo) {
    const Coverage* c = KnownCoverage(fbo);
    return c != nullptr && c->Empty();
}

const char* kSpriteVertex = R"(#version 300 es
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_col;
uniform vec2 u_scale;
out vec2 v_uv;
out vec4 v_col;
void main() {
    v_uv = a_uv;
    v_col = a_col;
    gl_Position = vec4(a_pos * u_scale - 1.0, 0.0, 1.0);
}
)";

// The tint arrives shaped by the blend mode (see TintFor); the features turn
// a straight texture premultiplied, force it opaque, draw a silhouette, test
// the alpha, lift transparent parts to white for the multiply mode and scale
// the colour for the x4 modes. Fills and shapes, drawn with the white texel,
// skip the texture: a software rasteriser samples it on every pixel. So do
// the parts of a quad that sample one colour only (UNIFORM_TEXEL): the
// texel's bytes come as a uniform and turn into what a fetch of them gives
// by the arithmetic the probe found exact (stored, kStoredByArithmetic).
// A batch whose every vertex has full tint (FULL_TINT) leaves out the
// multiply by a tint of exactly one, and with it the tint's interpolation
// at every pixel: the same values, for less of the rasteriser's work.
enum SpriteFeatures : unsigned {
    kPremulTexel = 1,
    kOpaque = 2,
    kSilhouette = 4,
    kSilhouettePremul = 8,
    kAlphaTest = 16,
    kMultiply = 32,
    kTimes4 = 64,
    kWhiteTexel = 128,
    kUniformTexel = 256,
    kFullTint = 512,
};

const char* kSpriteFragment = R"(
precision highp float;
uniform sampler2D u_tex;
uniform int u_atCmp;
uniform float u_atRef;
in vec2 v_uv;
in vec4 v_col;
out vec4 o_col;
#ifdef UNIFORM_TEXEL
uniform vec4 u_texel;  // the texel's bytes over 255
#endif
void main() {
#ifdef WHITE_TEXEL
    vec4 t = vec4(1.0);
#elif defined(UNIFORM_TEXEL)
    vec4 t = stored(u_texel);
#else
    vec4 t = texture(u_tex, v_uv);
#endif
#ifdef SILHOUETTE
    t.rgb = vec3(1.0);
#endif
#ifdef SILHOUETTE_PREMUL
    t.rgb = vec3(t.a);
#endif
#ifdef OPAQUE
    t.a = 1.0;
#endif
#ifdef PREMUL_TEXEL
    t.rgb *= t.a;
#endif
#ifdef FULL_TINT
    vec4 c = t;
#else
    vec4 c = t * v_col;
#endif
#ifdef ALPHA_TEST
    float a = floor(c.a * 255.0 + 0.5);
    bool pass = true;
    if (u_atCmp == 1) pass = false;
    else if (u_atCmp == 2) pass = a < u_atRef;
    else if (u_atCmp == 3) pass = a == u_atRef;
    else if (u_atCmp == 4) pass = a <= u_atRef;
    else if (u_atCmp == 5) pass = a > u_atRef;
    else if (u_atCmp == 6) pass = a != u_atRef;
    else if (u_atCmp == 7) pass = a >= u_atRef;
    if (!pass) discard;
#endif
#ifdef MULTIPLY
    c.rgb += 1.0 - c.a;
#endif
#ifdef TIMES4
    c.rgb *= 4.0;
#endif
    o_col = c;
}
)";

// Blend-mode numbers of the kit, as the game passes them.
enum BlendCode : int {
    kBlendNone = 0,         // texels as they are (no blending)
    kBlendAlpha = 1,
    kBlendAdd = 2,
    kBlendSub = 3,
    kBlendInvert = 9,       // inverted destination under alpha
    kBlendMula = 11,        // multiply towards white by alpha
    kBlendAlphaX4 = 12,
    kBlendAddX4 = 13,
    kBlendCopy = 14,
    kBlendPmaAlpha = 17,
    kBlendPmaAdd = 18,
    kBlendPmaSub = 19,
    kBlendPmaAlphaX4 = 22,  // premultiplied add, source times 4
    kBlendPmaOver = 33,     // premultiplied alpha under another name
};
// Modes from here to kAlphaWriteOffLast are the same modes with alpha write off.
constexpr int kAlphaWriteOffBase = 288;
constexpr int kAlphaWriteOffLast = 543;

enum Shading : unsigned {
    kShadeStraight = 1,  // straight textures are premultiplied in the shader
    kShadeRaw = 2,       // texels and tint pass as they are
    kShadeTimes4 = 4,    // source colour times 4
    kShadeMultiply = 8,  // rgb += 1 - a
};

// GL blend factors; every mode produces a premultiplied source colour in the
// shader, so the GL stage only needs premultiplied factors.
struct BlendFactors {
    GLenum rgbEq, rgbSrc, rgbDst, aEq, aSrc, aDst;
};
constexpr BlendFactors kOverFactors = {GL_FUNC_ADD, GL_ONE, GL_ONE_MINUS_SRC_ALPHA,
                                       GL_FUNC_ADD, GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
constexpr BlendFactors kAddFactors = {GL_FUNC_ADD, GL_ONE, GL_ONE, GL_FUNC_ADD, GL_ZERO, GL_ONE};
constexpr BlendFactors kSubFactors = {GL_FUNC_REVERSE_SUBTRACT, GL_ONE, GL_ONE, GL_FUNC_ADD, GL_ZERO, GL_ONE};
constexpr BlendFactors kReplaceFactors = {GL_FUNC_ADD, GL_ONE, GL_ZERO, GL_FUNC_ADD, GL_ONE, GL_ZERO};
constexpr BlendFactors kInvertFactors = {GL_FUNC_ADD, GL_ONE_MINUS_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA,
                                         GL_FUNC_ADD, GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
constexpr BlendFactors kMulaFactors = {GL_FUNC_ADD, GL_DST_COLOR, GL_ZERO, GL_FUNC_ADD, GL_ZERO, GL_ONE};

struct BlendRow {
    int code;
    BlendFactors factors;
    unsigned shading;
};

const BlendRow kBlendRows[] = {
    {kBlendNone, kReplaceFactors, kShadeRaw},
    {kBlendAlpha, kOverFactors, kShadeStraight},
    {kBlendAdd, kAddFactors, kShadeStraight},
    {kBlendSub, kSubFactors, kShadeStraight},
    {kBlendInvert, kInvertFactors, kShadeStraight},
    {kBlendMula, kMulaFactors, kShadeStraight | kShadeMultiply},
    {kBlendAlphaX4, kOverFactors, kShadeStraight | kShadeTimes4},
    {kBlendAddX4, kAddFactors, kShadeStraight | kShadeTimes4},
    {kBlendCopy, kReplaceFactors, kShadeRaw},
    {kBlendPmaAlpha, kOverFactors, 0},
    {kBlendPmaOver, kOverFactors, 0},
    {kBlendPmaAdd, kAddFactors, 0},
    {kBlendPmaSub, kSubFactors, 0},
    {kBlendPmaAlphaX4, kAddFactors, kShadeTimes4},
};

BlendRecipe RecipeOf(const BlendRow& row) {
    const BlendFactors& f = row.factors;
    return BlendRecipe{f.rgbEq,
                       f.rgbSrc,
                       f.rgbDst,
                       f.aEq,
                       f.aSrc,
                       f.aDst,
                       (row.shading & kShadeStraight) != 0,
                       (row.shading & kShadeRaw) != 0,
                       (row.shading & kShadeTimes4) != 0,
                       (row.shading & kShadeMultiply) != 0,
                       true};
}

const BlendRow* FindBlendRow(int code) {
    for (const BlendRow& row : kBlendRows) {
        if (row.code == code) return &row;
    }
    return nullptr;
}

}  // namespace

BlendRecipe RecipeFor(int mode) {
    bool alphaWrite = true;
    if (mode >= kAlphaWriteOffBase && mode <= kAlphaWriteOffLast) {
        mode -= kAlphaWriteOffBase;
        alphaWrite = false;
    }
    const BlendRow* row = FindBlendRow(mode);
    if (!row) {
        if (g_renderer.loggedModes.insert(mode).second)
            LogMessage(LogLevel::Warning, "kit::SetDrawBlendMode", "blend mode %d is not supported; drawn as 1",
                       mode);
        row = FindBlendRow(kBlendAlpha);
    }
    BlendRecipe r = RecipeOf(*row);
    r.alphaWrite = alphaWrite;
    return r;
}

bool IsPremultipliedOver(const BlendRecipe& br) {
    return br.rgbEq == GL_FUNC_ADD && br.rgbSrc == GL_ONE && br.rgbDst == GL_ONE_MINUS_SRC_ALPHA &&
           br.aEq == GL_FUNC_ADD && br.aSrc == GL_ONE && br.aDst == GL_ONE_MINUS_SRC_ALPHA;
}

bool WritesAlpha(const BatchKey& key, const BlendRecipe& br) {
    return key.alphaWrite && br.alphaWrite && key.targetAlpha;
}

bool KeepsOpaque(const BlendRecipe& br, bool writesAlpha) {
    if (!writesAlpha) return true;
    // Alpha added onto an opaque pixel saturates; premultiplied over adds
    // the source's alpha to what the source leaves of the destination's.
    return br.aEq == GL_FUNC_ADD &&
           (br.aDst == GL_ONE || (br.aSrc == GL_ONE && br.aDst == GL_ONE_MINUS_SRC_ALPHA));
}

bool DrawsPictureAsItIs(const DrawState& s) {
    const bool premultipliedAlpha = s.blendMode == kBlendPmaAlpha || s.blendMode == kBlendPmaOver;
    return premultipliedAlpha && s.blendParam == 255 && s.brightR == 255 && s.brightG == 255 && s.brightB == 255 &&
           !s.ignoreColor && s.alphaTestCmp == -1 && s.alphaWrite;
}

Renderer& R() { return g_renderer; }
bool RendererReady() { return g_renderer.ready; }
DrawState& State() { return g_renderer.state; }
ShapeScratch& Shapes() { return g_renderer.shapes; }
Surface& BackBuffer() { return g_renderer.backBuffer; }
const Surface& WhiteSurface() { return g_renderer.white; }
void CountDrawCall() { ++g_renderer.drawCalls; }
int TakeDrawCalls() {
    int n = g_renderer.drawCalls;
    g_renderer.drawCalls = 0;
    return n;
}

const RenderBackend& Backend() { return *g_backend; }

bool ChooseBackend() {
    const char* env = std::getenv("KIT_RENDERER");
    std::string want = env ? env : "";
    if (want.empty() || want == kGlesBackend.name) {
        g_backend = &kGlesBackend;
        return true;
    }
    if (want == kNullBackend.name) {
        g_backend = &kNullBackend;
        return true;
    }
    LogMessage(LogLevel::Fatal, "kit::Init", "KIT_RENDERER=%s is not a renderer (gles or null)", want.c_str());
    return false;
}

namespace {
// Logs the info log of a shader or program whose status is false.
bool StatusOk(GLuint object, GLenum status, void (*get)(GLuint, GLenum, GLint*),
              void (*info)(GLuint, GLsizei, GLsizei*, GLchar*), const char* what, const char* name) {
    GLint ok = 0;
    get(object, status, &ok);
    if (ok) return true;
    char log[2048] = {0};
    info(object, sizeof log, nullptr, log);
    LogMessage(LogLevel::Error, "kit::Init", "shader %s failed to %s: %s", name, what, log);
    return false;
}
}  // namespace

GLuint CompileProgram(const char* vs, const char* fs, const char* name) {
    auto compile = [name](GLenum type, const char* src) -> GLuint {
        GLuint s = glCreateShader(type);
        glShaderSource(s, 1, &src, nullptr);
        glCompileShader(s);
        if (StatusOk(s, GL_COMPILE_STATUS, glGetShaderiv, glGetShaderInfoLog, "compile", name)) return s;
        glDeleteShader(s);
        return 0;
    };
    GLuint v = compile(GL_VERTEX_SHADER, vs);
    GLuint f = compile(GL_FRAGMENT_SHADER, fs);
    if (!v || !f) {
        if (v) glDeleteShader(v);
        if (f) glDeleteShader(f);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    if (StatusOk(p, GL_LINK_STATUS, glGetProgramiv, glGetProgramInfoLog, "link", name)) return p;
    glDeleteProgram(p);
    return 0;
}

void BindTarget(const Surface& s) {
    glBindFramebuffer(GL_FRAMEBUFFER, s.fbo);
    glViewport(0, 0, s.w, s.h);
}

namespace {

void GlFreeSurface(Surface& s) {
    DrawHeldBatches();
    NoteGlWrite(s.fbo);
    if (s.fbo) glDeleteFramebuffers(1, &s.fbo);
    if (s.tex) glDeleteTextures(1, &s.tex);
    s.fbo = 0;
    s.tex = 0;
}

bool GlMakeSurface(Surface& s, const uint8_t* pixels, bool withFbo);

// A screen the driver would not make in the blue-first order after all:
// every later one is made in RGBA order.
bool MakeInRgbaOrder(Surface& s, bool withFbo) {
    LogMessage(LogLevel::Info, "kit::Init", "screens store their texels in RGBA order");
    g_gl.bgraScreens = false;
    return GlMakeSurface(s, nullptr, withFbo);
}

bool GlMakeSurface(Surface& s, const uint8_t* pixels, bool withFbo) {
    DrawHeldBatches();
    const bool bgra = withFbo && pixels == nullptr && s.format == TexelFormat::Rgba8 && g_gl.bgraScreens;
    glGenTextures(1, &s.tex);
    glBindTexture(GL_TEXTURE_2D, s.tex);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (s.format == TexelFormat::Coverage8) {
        // One channel; the swizzle makes every sampler (sprites, graph blends,
        // filters) read it as premultiplied white (c, c, c, c).
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, s.w, s.h, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
        for (GLenum channel :
             {GL_TEXTURE_SWIZZLE_R, GL_TEXTURE_SWIZZLE_G, GL_TEXTURE_SWIZZLE_B, GL_TEXTURE_SWIZZLE_A})
            glTexParameteri(GL_TEXTURE_2D, channel, GL_RED);
    } else if (bgra) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_BGRA_EXT, s.w, s.h, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE, nullptr);
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, s.w, s.h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (glGetError() != GL_NO_ERROR) {
        GlFreeSurface(s);
        return bgra && MakeInRgbaOrder(s, withFbo);
    }
    if (withFbo) {
        glGenFramebuffers(1, &s.fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, s.fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s.tex, 0);
        GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (status != GL_FRAMEBUFFER_COMPLETE) {
            GlFreeSurface(s);
            return bgra && MakeInRgbaOrder(s, withFbo);
        }
    }
    return true;
}

void HoldClear(const Surface& s, const float rgba[4], std::vector<PixelRect> rects);

void GlClear(const Surface& s, float r, float g, float b, float a) {
    const bool transparent = r == 0 && g == 0 && b == 0 && a == 0;
    if (transparent && HoldsTransparentClear(s.fbo)) {
        DrawHeldBatches();
        return;
    }
    std::vector<PixelRect> rects{PixelRect{0, 0, s.w, s.h}};
    if (transparent) {
        // Tiles known to hold transparent black already are left as they are.
        const Coverage* known = KnownCoverage(s.fbo);
        if (known != nullptr && known->Width() == s.w && known->Height() == s.h)
            rects = known->Rects({0, 0, s.w, s.h}, true);
        NoteTransparentClear(s.fbo, s.w, s.h);
    } else {
        // Watched writes are noted where the clear is drawn in the end: a
        // pass may yet keep it off pixels it leaves as they are.
        HoldingBackClear holding;
        NoteGlWrite(s.fbo);
        if (a >= 1.0f) NoteOpaqueClear(s.fbo, s.w, s.h);
    }
    const float rgba[4] = {r, g, b, a};
    HoldClear(s, rgba, std::move(rects));
}

const GlState::Program* SpriteProgram(unsigned features) {
    GlState::Program& p = g_gl.programs[features % kSpriteVariants];
    if (p.id) return &p;
    std::string fs = "#version 300 es\n";
    const std::pair<unsigned, const char*> defines[] = {{kPremulTexel, "PREMUL_TEXEL"},
                                                        {kOpaque, "OPAQUE"},
                                                        {kSilhouette, "SILHOUETTE"},
                                                        {kSilhouettePremul, "SILHOUETTE_PREMUL"},
                                                        {kAlphaTest, "ALPHA_TEST"},
                                                        {kMultiply, "MULTIPLY"},
                                                        {kTimes4, "TIMES4"},
                                                        {kWhiteTexel, "WHITE_TEXEL"},
                                                        {kUniformTexel, "UNIFORM_TEXEL"},
                                                        {kFullTint, "FULL_TINT"}};
    for (const auto& [bit, name] : defines) {
        if (features & bit) fs += std::string("#define ") + name + "\n";
    }
    if (features & kUniformTexel) fs += std::string("precision highp float;\n") + kStoredByArithmetic;
    fs += kSpriteFragment;
    p.id = CompileProgram(kSpriteVertex, fs.c_str(), "sprite");
    if (!p.id) return nullptr;
    p.uScale = glGetUniformLocation(p.id, "u_scale");
    p.uAtCmp = glGetUniformLocation(p.id, "u_atCmp");
    p.uAtRef = glGetUniformLocation(p.id, "u_atRef");
    p.uTexel = glGetUniformLocation(p.id, "u_texel");
    p.uLevelMask = glGetUniformLocation(p.id, "u_levelMask");
    glUseProgram(p.id);
    glUniform1i(glGetUniformLocation(p.id, "u_tex"), 0);
    return &p;
}

unsigned FeaturesOf(const BatchKey& k, const BlendRecipe& br) {
    unsigned features = 0;
    if (br.straight && !k.texPremul && !br.raw) features |= kPremulTexel;
    if (!k.trans) features |= kOpaque;
    if (k.silhouette) features |= k.texPremul ? kSilhouettePremul : kSilhouette;
    if (k.atCmp > 0) features |= kAlphaTest;
    if (br.multiply) features |= kMultiply;
    if (br.times4) features |= kTimes4;
    if (k.tex == WhiteSurface().tex) {
        features |= kWhiteTexel;
    } else if (k.uniformTexel) {
        features |= kUniformTexel;
    }
    return features;
}

void UploadVertices(const Vertex* v, size_t count) {
    glBindVertexArray(g_gl.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g_gl.vbo);
    // Fresh storage of just this batch's size: the driver need not wait for
    // the last draw, and a software driver clears no more than it is given
    // (orphaning the largest batch's size made every small batch pay for it).
    const size_t bytes = count * sizeof(Vertex);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), v, GL_STREAM_DRAW);
}

// A column one pixel wide, as tall as the last target that needed it: the
// leading full-width quads of a batch are drawn into it and copied across.
Surface g_column;

// Targets narrower than this draw their batches as they come.
constexpr int kLeastWidthForColumns = 64;

bool ColumnOfHeight(int h) {
    if (g_column.tex != 0 && g_column.h == h) return true;
    if (g_column.tex != 0) GlFreeSurface(g_column);
    g_column = Surface{};
    g_column.w = 1;
    g_column.h = h;
    return GlMakeSurface(g_column, nullptr, true);
}

// Whether the two triangles of six corners at rectangle corners share one
// diagonal: exactly two shared corners, opposite each other, and no corner
// twice in a triangle, so they cover the rectangle once.
bool TrianglesShareADiagonal(const Vertex* v) {
    auto same = [](const Vertex& a, const Vertex& b) { return a.x == b.x && a.y == b.y; };
    int shared[2];
    int found = 0;
    for (int i = 0; i < 3; ++i) {
        for (int j = 3; j < 6; ++j) {
            if (same(v[i], v[j]) && found < 2) shared[found++] = i;
        }
        if (same(v[i], v[(i + 1) % 3]) || same(v[3 + i], v[3 + (i + 1) % 3])) return false;
    }
    return found == 2 && v[shared[0]].x != v[shared[1]].x && v[shared[0]].y != v[shared[1]].y;
}

}  // namespace

bool AsUprightQuad(const Vertex* v, size_t count, UprightQuad* q) {
    if (count != 6) return false;
    float xs[2] = {v[0].x, v[0].x}, ys[2] = {v[0].y, v[0].y};
    for (size_t i = 1; i < count; ++i) {
        xs[0] = std::min(xs[0], v[i].x);
        xs[1] = std::max(xs[1], v[i].x);
        ys[0] = std::min(ys[0], v[i].y);
        ys[1] = std::max(ys[1], v[i].y);
    }
    if (!(xs[0] < xs[1]) || !(ys[0] < ys[1])) return false;
    float us[2] = {0, 0}, vs[2] = {0, 0};
    for (size_t i = 0; i < count; ++i) {
        const int cx = v[i].x == xs[0] ? 0 : v[i].x == xs[1] ? 1 : -1;
        const int cy = v[i].y == ys[0] ? 0 : v[i].y == ys[1] ? 1 : -1;
        if (cx < 0 || cy < 0) return false;
        if (i == 0) {
            us[cx] = v[i].u;
            vs[cy] = v[i].v;
        }
    }
    // Each side at one coordinate: every corner agrees with the first on the
    // sides it shares with it, and the far sides are set by any corner there.
    for (size_t i = 0; i < count; ++i) {
        const int cx = v[i].x == xs[0] ? 0 : 1, cy = v[i].y == ys[0] ? 0 : 1;
        const int fx = v[0].x == xs[0] ? 0 : 1, fy = v[0].y == ys[0] ? 0 : 1;
        if (cx != fx) us[cx] = v[i].u;
        if (cy != fy) vs[cy] = v[i].v;
    }
    for (size_t i = 0; i < count; ++i) {
        const int cx = v[i].x == xs[0] ? 0 : 1, cy = v[i].y == ys[0] ? 0 : 1;
        if (v[i].u != us[cx] || v[i].v != vs[cy]) return false;
    }
    if (!TrianglesShareADiagonal(v)) return false;
    *q = {xs[0], ys[0], xs[1], ys[1], us[0], vs[0], us[1], vs[1]};
    return true;
}

namespace {

// How many of the batch's leading quads (at least two) span the target's
// whole width in one colour from the white texture, and the rows they
// reach. Drawn over transparent black, they leave every pixel of a row
// alike, whatever their blending.
size_t FullWidthRun(const BatchKey& k, const Vertex* v, size_t count, int* top, int* bottom) {
    if (k.tex != WhiteSurface().tex || k.targetW < kLeastWidthForColumns || k.atCmp != -1 || k.silhouette) return 0;
    size_t quads = 0;
    float y0 = static_cast<float>(k.targetH), y1 = 0.0f;
    for (size_t i = 0; i + 6 <= count; i += 6) {
        const Vertex* quad = v + i;
        UprightQuad q;
        if (!AsUprightQuad(quad, 6, &q)) break;
        const bool oneTint = std::all_of(quad + 1, quad + 6, [quad](const Vertex& c) {
            return c.r == quad->r && c.g == quad->g && c.b == quad->b && c.a == quad->a;
        });
        if (!oneTint || q.x0 > 0 || q.x1 < k.targetW) break;
        y0 = std::min(y0, q.y0);
        y1 = std::max(y1, q.y1);
        ++quads;
    }
    if (quads < 2) return 0;
    *top = std::max(static_cast<int>(std::floor(y0)), 0);
    *bottom = std::min(static_cast<int>(std::ceil(y1)), k.targetH);
    return *bottom > *top ? quads : 0;
}

bool GlDrawBatch(const BatchKey& k, const Vertex* v, size_t count);
bool GlReadPixels(const Surface& s, int x, int y, int w, int h, uint8_t* out);

// What the column held after the last run drawn through it: the run's
// state and corners, and the bytes of its rows. A screen's run comes back
// alike frame after frame (the field's bands), and then is not drawn again.
struct ColumnRows {
    BatchKey key;
    std::vector<Vertex> narrow;
    int top = 0, bottom = 0;
    std::vector<uint8_t> rgba;  // rows top to bottom - 1
};
ColumnRows g_columnRows;

// The bytes of the rows [top, bottom) the quads `narrow` leave in the
// column, drawn with the batch's own state: read back when the run is not
// the last one drawn through the column. Null when the column cannot be had.
const std::vector<uint8_t>* RowsThroughColumn(const BatchKey& k, std::vector<Vertex> narrow, int top,
                                              int bottom) {
    ColumnRows& last = g_columnRows;
    if (last.key == k && last.top == top && last.bottom == bottom && last.narrow.size() == narrow.size() &&
        std::memcmp(last.narrow.data(), narrow.data(), narrow.size() * sizeof(Vertex)) == 0)
        return &last.rgba;
    last = ColumnRows{};
    if (!ColumnOfHeight(k.targetH)) return nullptr;
    GlClear(g_column, 0, 0, 0, 0);
    BatchKey column = k;
    column.fbo = g_column.fbo;
    column.targetW = 1;
    if (!GlDrawBatch(column, narrow.data(), narrow.size())) return nullptr;
    std::vector<uint8_t> rgba(static_cast<size_t>(bottom - top) * 4);
    GlReadPixels(g_column, 0, top, 1, bottom - top, rgba.data());
    last = ColumnRows{k, std::move(narrow), top, bottom, std::move(rgba)};
    return &last.rgba;
}

// Clears each run of alike rows of `rgba` (rows [top, bottom) of the
// target) to its colour: what a copy of the column across them writes.
void ClearRowsAcross(const BatchKey& k, int top, int bottom, const std::vector<uint8_t>& rgba) {
    NoteGlWriteRect(k.fbo, 0, top, k.targetW, bottom);
    glBindFramebuffer(GL_FRAMEBUFFER, k.fbo);
    glViewport(0, 0, k.targetW, k.targetH);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_SCISSOR_TEST);
    for (int y = top; y < bottom;) {
        const uint8_t* colour = &rgba[static_cast<size_t>(y - top) * 4];
        int end = y + 1;
        while (end < bottom && std::memcmp(&rgba[static_cast<size_t>(end - top) * 4], colour, 4) == 0) ++end;
        glClearColor(colour[0] / 255.0f, colour[1] / 255.0f, colour[2] / 255.0f, colour[3] / 255.0f);
        glScissor(0, y, k.targetW, end - y);
        glClear(GL_COLOR_BUFFER_BIT);
        y = end;
    }
    glDisable(GL_SCISSOR_TEST);
}

// The leading full-width quads of the batch, when every pixel of their rows
// holds transparent black: drawn into the column with the batch's own
// state, and each row of the column then cleared across the target. The
// pixels are those the quads write, for clears of the rows in place of each
// quad's blending over all of them. The number of vertices drawn; 0 when
// not done.
size_t DrawFullWidthRunThroughColumn(const BatchKey& k, const Vertex* v, size_t count) {
    int top = 0, bottom = 0;
    const size_t quads = FullWidthRun(k, v, count, &top, &bottom);
    if (quads == 0) return 0;
    const Coverage* coverage = KnownCoverage(k.fbo);
    if (coverage == nullptr || !coverage->Rects({0, top, k.targetW, bottom}, true).empty()) return 0;
    std::vector<Vertex> narrow(v, v + quads * 6);
    for (Vertex& corner : narrow) corner.x = corner.x <= 0 ? 0.0f : 1.0f;
    const std::vector<uint8_t>* rows = RowsThroughColumn(k, std::move(narrow), top, bottom);
    if (rows == nullptr) return 0;
    ClearRowsAcross(k, top, bottom, *rows);
    return quads * 6;
}

// Whether a vertex's tint leaves every channel as it is.
bool FullTint(const Vertex& v) {
    return (v.r & v.g & v.b & v.a) == 65535;
}

// The triangles drawn on the GL stage, the bookkeeping done before.
bool RasterBatch(const BatchKey& batchKey, const Vertex* v, size_t count) {
    // A batch of one texel's colour is drawn by fetching it where the
    // arithmetic is not known to give the fetch (made first: the probe
    // binds its own target and program).
    GLuint levelMask = 0;
    BatchKey k = batchKey;
    if (k.uniformTexel && !LevelsByArithmetic(&levelMask)) k.uniformTexel = false;
    BlendRecipe br = RecipeFor(k.mode);
    const bool writeAlpha = WritesAlpha(k, br);
    glBindFramebuffer(GL_FRAMEBUFFER, k.fbo);
    glViewport(0, 0, k.targetW, k.targetH);
    unsigned features = FeaturesOf(k, br);
    if (std::all_of(v, v + count, FullTint)) features |= kFullTint;
    const GlState::Program* prog = SpriteProgram(features);
    if (!prog) return false;
    glUseProgram(prog->id);
    glUniform2f(prog->uScale, 2.0f / k.targetW, 2.0f / k.targetH);
    if (features & kAlphaTest) {
        glUniform1i(prog->uAtCmp, k.atCmp);
        glUniform1f(prog->uAtRef, static_cast<float>(k.atRef));
    }
    if (features & kUniformTexel) {
        glUniform1ui(prog->uLevelMask, levelMask);
        glUniform4f(prog->uTexel, k.texel[0] / 255.0f, k.texel[1] / 255.0f, k.texel[2] / 255.0f,
                    k.texel[3] / 255.0f);
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, k.tex);
    glBindSampler(0, g_gl.samplers[k.linear ? 1 : 0]);
    glEnable(GL_BLEND);
    glBlendEquationSeparate(br.rgbEq, br.aEq);
    glBlendFuncSeparate(br.rgbSrc, br.rgbDst, br.aSrc, br.aDst);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, writeAlpha ? GL_TRUE : GL_FALSE);
    UploadVertices(v, count);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(count));
    glBindSampler(0, 0);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    return true;
}

// Batches whose drawing waits for the next ones into the same target: where
// a later batch lays opaque pixels whatever lies under them (a stage's bands
// over its sky and the glow on it), those parts of them need not be drawn.
// Their bookkeeping is done when they are handed over; a batch into another
// target, and anything else that reaches the GL stage, draws them first, in
// order (DrawHeldBatches).
// A clear waits too (`clear`): the later batches' opaque pixels are taken
// out of the rectangles it clears.
struct HeldBatch {
    BatchKey key;
    Surface source;
    std::vector<Vertex> vertices;
    bool clear = false;
    float colour[4] = {0, 0, 0, 0};
    std::vector<PixelRect> rects;  // of the target, what the clear still clears
    Surface target;                // a clear's
};
std::vector<HeldBatch> g_heldBatches;

// Whether the CPU writes a held batch as RasterBatch would draw it: the
// plain sprite program at full tint, premultiplied over with alpha
// written, from an image it can read.
bool SpriteWritesTakeHeld(const HeldBatch& h) {
    const BlendRecipe br = RecipeFor(h.key.mode);
    const Vertex* v = h.vertices.data();
    const size_t count = h.vertices.size();
    return !h.clear && FeaturesOf(h.key, br) == 0 && IsPremultipliedOver(br) && WritesAlpha(h.key, br) &&
           std::all_of(v, v + count, FullTint) && SpriteWritesTake(h.key, h.source, v, count);
}

// Batches into a screen are written by the CPU once their quads hold at
// least half as many pixels as the screen: below, the upload of the whole
// screen costs about what the rasteriser saves.
constexpr int64_t kScreenPixelsPerLeastSpriteWrite = 2;

// A picture written by the CPU, kept from one use to the next (a window's
// worth of texels).
SpritePicture g_spritePicture;

// For each held entry, the pixels of its quads when the CPU takes it, and
// -1 when it does not (the clear first among them).
std::vector<int64_t> TakesOf(const std::vector<HeldBatch>& held) {
    std::vector<int64_t> takes(held.size(), -1);
    for (size_t i = 0; i < held.size(); ++i) {
        if (SpriteWritesTakeHeld(held[i]))
            takes[i] = SpritePixels(held[i].vertices.data(), held[i].vertices.size());
    }
    return takes;
}

// The pixels of the run of taken entries from `first` on; `end` is set
// past it.
int64_t TakenPixels(const std::vector<int64_t>& takes, size_t first, size_t* end) {
    int64_t pixels = 0;
    size_t i = first;
    for (; i < takes.size() && takes[i] >= 0; ++i)
        pixels += takes[i];
    *end = i;
    return pixels;
}

// Whether the held entries start with a transparent clear of a screen,
// which the CPU's picture may start from.
bool StartsWithTransparentClear(const std::vector<HeldBatch>& held) {
    if (held.size() < 2 || !held[0].clear) return false;
    const float* c = held[0].colour;
    return c[0] == 0 && c[1] == 0 && c[2] == 0 && c[3] == 0;
}

// Whether the batches the CPU takes after that clear are large enough to
// be worth writing.
bool WorthWritingOnCpu(const std::vector<HeldBatch>& held, const std::vector<int64_t>& takes) {
    int64_t pixels = 0;
    for (int64_t t : takes)
        pixels += std::max<int64_t>(t, 0);
    const Surface& target = held[0].target;
    return pixels * kScreenPixelsPerLeastSpriteWrite >= static_cast<int64_t>(target.w) * target.h;
}

// Draws the held entries of a screen whose transparent clear comes first
// (StartsWithTransparentClear), with what the CPU takes of them: the clear leaves every pixel transparent
// (tiles it skips already were, and parts later batches cover opaquely are written by them), so the picture
// starts transparent on the CPU. Runs of batches the CPU takes are written there; a batch it does not take is
// drawn by the rasteriser over the picture once the screen has it, and a large run after that reads the
// screen back first. False, having drawn nothing, when the screen's texels are not in an order the CPU
// writes.
bool DrawHeldThroughCpu(const std::vector<HeldBatch>& held, const std::vector<int64_t>& takes) {
    const HeldBatch& clear = held[0];
    const Surface& target = clear.target;
    if (!StartSpritePicture(target, &g_spritePicture)) return false;
    if (!clear.rects.empty()) NoteClearedRects(clear.key.fbo, clear.rects);
    const int64_t screenPixels = static_cast<int64_t>(target.w) * target.h;
    bool onCpu = true;  // the picture holds the screen's pixels, the screen not yet
    for (size_t i = 1; i < held.size();) {
        size_t end = i;
        const int64_t pixels = TakenPixels(takes, i, &end);
        if (end > i && (onCpu || pixels * kScreenPixelsPerLeastSpriteWrite >= screenPixels)) {
            if (!onCpu) ReadSpritePicture(target, &g_spritePicture);
            onCpu = true;
            std::vector<SpriteBatch> batches;
            for (; i < end; ++i)
                batches.push_back(SpriteBatch{&held[i].key, &held[i].source, held[i].vertices.data(),
                                              held[i].vertices.size()});
            WriteSpriteBatches(batches, &g_spritePicture);
            continue;
        }
        if (onCpu) UploadSpritePicture(target, g_spritePicture);
        onCpu = false;
        for (end = std::max(end, i + 1); i < end; ++i) {
            if (!held[i].vertices.empty())
                RasterBatch(held[i].key, held[i].vertices.data(), held[i].vertices.size());
        }
    }
    if (onCpu) UploadSpritePicture(target, g_spritePicture);
    return true;
}

// Clears the rectangles of the target.
void RasterClear(const HeldBatch& h) {
    if (h.rects.empty()) return;
    NoteClearedRects(h.key.fbo, h.rects);
    glBindFramebuffer(GL_FRAMEBUFFER, h.key.fbo);
    glViewport(0, 0, h.key.targetW, h.key.targetH);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(h.colour[0], h.colour[1], h.colour[2], h.colour[3]);
    const bool whole = h.rects.size() == 1 && h.rects[0].x0 == 0 && h.rects[0].y0 == 0 &&
                       h.rects[0].x1 == h.key.targetW && h.rects[0].y1 == h.key.targetH;
    if (whole) {
        glClear(GL_COLOR_BUFFER_BIT);
        return;
    }
    glEnable(GL_SCISSOR_TEST);
    for (const PixelRect& r : h.rects) {
        glScissor(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glDisable(GL_SCISSOR_TEST);
}

// Leaves out of a held batch or clear what `hidden` (pixels of its target
// the next draw writes whatever lies under them) covers.
void LeaveOutUnder(HeldBatch& h, const std::vector<PixelRect>& hidden) {
    if (h.clear) {
        std::vector<PixelRect> covered;
        TakeRects(h.rects, hidden, covered);
    } else {
        LeaveOutPartsUnder(h.key, h.source, h.key.targetW, h.key.targetH, h.vertices, hidden);
    }
}

// A clear replaces every pixel of its target: the batches held for that
// target are not drawn, as nothing read them.
void HoldClear(const Surface& s, const float rgba[4], std::vector<PixelRect> rects) {
    if (!g_heldBatches.empty() && g_heldBatches.front().key.fbo == s.fbo) {
        g_heldBatches.clear();
    } else {
        DrawHeldBatches();
    }
    HeldBatch h;
    h.key.fbo = s.fbo;
    h.key.targetW = s.w;
    h.key.targetH = s.h;
    h.clear = true;
    h.target = s;
    std::copy(rgba, rgba + 4, h.colour);
    h.rects = std::move(rects);
    g_heldBatches.push_back(std::move(h));
}

// What the renderer told of the batch it hands over next (DescribeNextBatch).
struct NextBatch {
    const Surface* source = nullptr;
    const std::vector<PixelRect>* opaque = nullptr;
};
NextBatch g_nextBatch;

// Batches of more quads than this are drawn at once: cutting them under the
// next batch is not tried.
constexpr size_t kMostHeldQuads = 64;

bool GlDrawBatch(const BatchKey& k, const Vertex* v, size_t count) {
    const NextBatch next = std::exchange(g_nextBatch, NextBatch{});
    BlendRecipe br = RecipeFor(k.mode);
    const bool drawable = SpriteProgram(FeaturesOf(k, br)) != nullptr;
    std::vector<HeldBatch>& held = g_heldBatches;
    if (!held.empty() && held.front().key.fbo != k.fbo) DrawHeldBatches();
    if (drawable && next.opaque != nullptr) {
        for (HeldBatch& h : held) LeaveOutUnder(h, *next.opaque);
    }
    // A batch whose leading rows go through the column is drawn now: the
    // column's passes would come before the batches held.
    int runTop = 0, runBottom = 0;
    const bool holds = drawable && next.source != nullptr && count % 6 == 0 && count / 6 <= kMostHeldQuads &&
                       FullWidthRun(k, v, count, &runTop, &runBottom) == 0;
    if (!holds) {
        // A batch drawn at once over the clear of its screen that waits
        // may be written by the CPU with it.
        if (drawable && next.source != nullptr && !held.empty() && held.front().clear &&
            held.front().key.fbo == k.fbo) {
            HeldBatch now{.key = k, .source = *next.source, .vertices = std::vector<Vertex>(v, v + count)};
            if (SpriteWritesTakeHeld(now)) {
                held.push_back(std::move(now));
                DrawHeldBatches();
                NoteGlWriteTriangles(k.fbo, v, count, KeepsOpaque(br, WritesAlpha(k, br)));
                return true;
            }
        }
        DrawHeldBatches();
    }
    if (const size_t done = DrawFullWidthRunThroughColumn(k, v, count)) {
        v += done;
        count -= done;
        if (count == 0) return true;
    }
    const bool writeAlpha = WritesAlpha(k, br);
    NoteGlWriteTriangles(k.fbo, v, count, KeepsOpaque(br, writeAlpha));
    if (holds) {
        held.push_back(HeldBatch{.key = k, .source = *next.source, .vertices = std::vector<Vertex>(v, v + count)});
        return true;
    }
    return RasterBatch(k, v, count);
}

bool GlInit() {
    // The everyday variant is built now, so a broken driver fails Init.
    if (!SpriteProgram(0)) return false;
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    g_gl.bgraScreens =
        extensions != nullptr && std::strstr(extensions, "GL_EXT_texture_format_BGRA8888") != nullptr;
    glGenVertexArrays(1, &g_gl.vao);
    glGenBuffers(1, &g_gl.vbo);
    glBindVertexArray(g_gl.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g_gl.vbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_SHORT, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, r)));
    g_gl.vboCapacity = 0;
    glGenSamplers(2, g_gl.samplers);
    for (int i = 0; i < 2; ++i) {
        GLint f = i ? GL_LINEAR : GL_NEAREST;
        glSamplerParameteri(g_gl.samplers[i], GL_TEXTURE_MIN_FILTER, f);
        glSamplerParameteri(g_gl.samplers[i], GL_TEXTURE_MAG_FILTER, f);
        glSamplerParameteri(g_gl.samplers[i], GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glSamplerParameteri(g_gl.samplers[i], GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    return GlInitGraphBlend();
}

void GlShutdown() {
    g_heldBatches.clear();
    g_spritePicture = SpritePicture{};
    StopRowHelper();
    GlShutdownGraphBlend();
    if (g_column.tex != 0) GlFreeSurface(g_column);
    g_column = Surface{};
    g_columnRows = ColumnRows{};
    if (g_gl.samplers[0]) glDeleteSamplers(2, g_gl.samplers);
    if (g_gl.vbo) glDeleteBuffers(1, &g_gl.vbo);
    if (g_gl.vao) glDeleteVertexArrays(1, &g_gl.vao);
    for (GlState::Program& p : g_gl.programs) {
        if (p.id) glDeleteProgram(p.id);
    }
    g_gl = GlState{};
}

bool GlReadPixels(const Surface& s, int x, int y, int w, int h, uint8_t* out) {
    DrawHeldBatches();
    GLuint fbo = s.fbo;
    GLuint temp = 0;
    if (!fbo) {
        glGenFramebuffers(1, &temp);
        glBindFramebuffer(GL_FRAMEBUFFER, temp);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s.tex, 0);
        fbo = temp;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (temp) glDeleteFramebuffers(1, &temp);
    // A read ignores the swizzle: (c, 0, 0, 255) comes back, given as the
    // (c, c, c, c) that draws see.
    if (s.format == TexelFormat::Coverage8) {
        const size_t texels = static_cast<size_t>(w) * h;
        for (size_t i = 0; i < texels; ++i) std::memset(out + i * 4 + 1, out[i * 4], 3);
    }
    return true;
}

bool GlReadWindow(int w, int h, uint8_t* out) {
    DrawHeldBatches();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out);
    // The window's rows run bottom up.
    const size_t row = static_cast<size_t>(w) * 4;
    std::vector<uint8_t> swap(row);
    for (int y = 0; y < h / 2; ++y) {
        uint8_t* top = out + row * y;
        uint8_t* bottom = out + row * (h - 1 - y);
        std::copy(top, top + row, swap.data());
        std::copy(bottom, bottom + row, top);
        std::copy(swap.begin(), swap.end(), bottom);
    }
    return true;
}

// Draws the held batches; the CPU may write the first of them when every
// pixel of their target is theirs to write (`cpuMayWrite`).
void DrawHeld(bool cpuMayWrite) {
    // Taken out first: the list is empty while they draw.
    std::vector<HeldBatch> held;
    held.swap(g_heldBatches);
    if (cpuMayWrite && StartsWithTransparentClear(held)) {
        const std::vector<int64_t> takes = TakesOf(held);
        if (WorthWritingOnCpu(held, takes) && DrawHeldThroughCpu(held, takes)) return;
    }
    for (const HeldBatch& h : held) {
        if (h.clear) {
            RasterClear(h);
        } else if (!h.vertices.empty()) {
            RasterBatch(h.key, h.vertices.data(), h.vertices.size());
        }
    }
}

}  // namespace

void DrawHeldBatches() {
    DrawHeld(true);
}

bool HeldBatchesOnlyInto(GLuint fbo) { return g_heldBatches.empty() || g_heldBatches.front().key.fbo == fbo; }

void DrawHeldBatchesUnder(GLuint fbo, const std::vector<PixelRect>& replaced) {
    if (!g_heldBatches.empty() && g_heldBatches.front().key.fbo == fbo) {
        for (HeldBatch& h : g_heldBatches) LeaveOutUnder(h, replaced);
    }
    // What is replaced keeps its pixels: the CPU's picture would write them.
    DrawHeld(replaced.empty());
}

void DescribeNextBatch(const Surface& source, const std::vector<PixelRect>& opaque) {
    g_nextBatch = NextBatch{&source, &opaque};
}

void NoteGlWrite(GLuint fbo) { ForgetCoverage(fbo); }

const RenderBackend kGlesBackend = {
    "gles",
    true,
    true,
    GlInit,
    GlShutdown,
    GlMakeSurface,
    GlFreeSurface,
    GlClear,
    GlDrawBatch,
    GlPresent,
    GlReadPixels,
    GlReadWindow,
    GlGraphBlend,
    GlFilter,
};

// ---- device-independent steps ----------------------------------------------

bool MakeSurface(Surface& s, int w, int h, const uint8_t* rgba, bool withFbo) {
    s.w = w;
    s.h = h;
    return Backend().makeSurface(s, rgba, withFbo);
}

namespace {

bool IsLayer(const Renderer::Deferred& d, const Surface& s) {
    for (int i = 0; i < d.count; ++i) {
        if (d.layers[i].tex == s.tex) return true;
    }
    return false;
}

// Six vertices that map the whole of a source of the target's size onto the
// whole target, texel for pixel, at full tint: two triangles sharing a
// diagonal of the rectangle.
bool IsWholeTargetCopy(const Vertex* v, size_t count, int w, int h) {
    if (count != 6) return false;
    for (size_t i = 0; i < count; ++i) {
        const bool cornerX = v[i].x == 0.0f || v[i].x == static_cast<float>(w);
        const bool cornerY = v[i].y == 0.0f || v[i].y == static_cast<float>(h);
        if (!cornerX || !cornerY || v[i].u != v[i].x / w || v[i].v != v[i].y / h) return false;
        if (v[i].r != 65535 || v[i].g != 65535 || v[i].b != 65535 || v[i].a != 65535) return false;
    }
    return TrianglesShareADiagonal(v);
}

// Whether every texel of the rectangle [x0, x1) x [y0, y1) of an image's
// surface is one colour, and which: read from the texture once (an image's
// texels never change) for rectangles of a few texels, such as a box
// sprite's cell stretched over a screen, or of a sprite drawn over a large
// part of its target.
constexpr int kMostUniformTexels = 256;
constexpr int kMostUniformSpriteTexels = 256 * 256;
std::map<std::tuple<GLuint, int, int, int, int>, std::optional<std::array<uint8_t, 4>>> g_uniformTexels;

std::optional<std::array<uint8_t, 4>> UniformColourOf(const Surface& s, int x0, int y0, int x1, int y1) {
    const auto key = std::make_tuple(s.tex, x0, y0, x1, y1);
    if (const auto found = g_uniformTexels.find(key); found != g_uniformTexels.end()) return found->second;
    std::optional<std::array<uint8_t, 4>> colour;
    std::vector<uint8_t> px(static_cast<size_t>(x1 - x0) * (y1 - y0) * 4);
    if (Backend().readPixels(s, x0, y0, x1 - x0, y1 - y0, px.data())) {
        colour = std::array<uint8_t, 4>{px[0], px[1], px[2], px[3]};
        for (size_t i = 4; i < px.size() && colour; i += 4) {
            if (std::memcmp(&px[i], px.data(), 4) != 0) colour.reset();
        }
    }
    g_uniformTexels.emplace(key, colour);
    return colour;
}

void ForgetUniformTexels(GLuint tex) {
    std::erase_if(g_uniformTexels, [tex](const auto& entry) { return std::get<0>(entry.first) == tex; });
}

// Whether the batch paints every pixel of the target one colour, which a
// clear to that colour (`rgba`) writes as well: one upright quad over the
// whole target, of image texels all of one colour sampled unfiltered with
// whole pixels to a texel from a corner on a whole pixel (so no pixel
// centre falls near another texel), untinted or with channels tinted to
// nothing, replacing the target or drawn over it where that leaves the
// texel itself (an opaque texel, or a target holding a transparent clear).
bool FillsWithOneColour(const BatchKey& key, const Surface& source, const Surface& target, const Vertex* v,
                        size_t count, float rgba[4]) {
    if (!Backend().takesPixels || count != 6 || key.linear || source.fbo != 0) return false;
    const BlendRecipe br = RecipeFor(key.mode);
    const bool over = IsPremultipliedOver(br);
    const bool replace = br.rgbEq == GL_FUNC_ADD && br.rgbSrc == GL_ONE && br.rgbDst == GL_ZERO &&
                         br.aEq == GL_FUNC_ADD && br.aSrc == GL_ONE && br.aDst == GL_ZERO;
    if (!(over || replace) || !WritesAlpha(key, br)) return false;
    if ((FeaturesOf(key, br) & ~kWhiteTexel) != 0) return false;
    UprightQuad q;
    if (!AsUprightQuad(v, count, &q) || q.x0 > 0 || q.y0 > 0 || q.x1 < target.w || q.y1 < target.h)
        return false;
    bool tinted[4];
    for (int c = 0; c < 4; ++c) {
        const uint16_t t = (&v[0].r)[c];
        if (t != 0 && t != 65535) return false;
        for (size_t i = 1; i < count; ++i) {
            if ((&v[i].r)[c] != t) return false;
        }
        tinted[c] = t != 0;
    }
    std::array<uint8_t, 4> texel = {255, 255, 255, 255};
    if (key.tex != WhiteSurface().tex) {
        auto whole = [](double t, long* out) {
            *out = std::lround(t);
            return std::fabs(t - static_cast<double>(*out)) < 1e-3;
        };
        long ta, tb, sa, sb;
        if (!whole(static_cast<double>(q.u0) * source.w, &ta) ||
            !whole(static_cast<double>(q.u1) * source.w, &tb) ||
            !whole(static_cast<double>(q.v0) * source.h, &sa) ||
            !whole(static_cast<double>(q.v1) * source.h, &sb))
            return false;
        const long tx0 = std::min(ta, tb), tx1 = std::max(ta, tb), ty0 = std::min(sa, sb),
                   ty1 = std::max(sa, sb);
        if (tx0 < 0 || ty0 < 0 || tx1 > source.w || ty1 > source.h || tx0 == tx1 || ty0 == ty1) return false;
        if ((tx1 - tx0) * (ty1 - ty0) > kMostUniformTexels) return false;
        const double stepX = (static_cast<double>(q.x1) - q.x0) / static_cast<double>(tx1 - tx0);
        const double stepY = (static_cast<double>(q.y1) - q.y0) / static_cast<double>(ty1 - ty0);
        if (!CutsOnWholePixels(stepX, stepY, q.x0, q.y0)) return false;
        const auto colour = UniformColourOf(source, static_cast<int>(tx0), static_cast<int>(ty0),
                                            static_cast<int>(tx1), static_cast<int>(ty1));
        if (!colour) return false;
        texel = *colour;
    }
    uint8_t out[4];
    for (int c = 0; c < 4; ++c)
        out[c] = tinted[c] ? texel[c] : 0;
    if (over && out[3] != 255 && !HoldsTransparentClear(target.fbo)) return false;
    for (int c = 0; c < 4; ++c)
        rgba[c] = out[c] / 255.0f;
    return true;
}

// Whether the pending batch is a whole screen composed over the back buffer
// (premultiplied over, unscaled, untinted) that can wait for the flip.
bool CanDeferAsLayer(const Renderer& r) {
    const BatchKey& k = r.key;
    const Surface& src = r.keySource;
    return r.deferred.solid && r.deferred.count < kMaxPresentLayers && k.fbo == r.backBuffer.fbo &&
           src.fbo != 0 && src.tex != r.backBuffer.tex && src.w == r.backBuffer.w && src.h == r.backBuffer.h &&
           k.mode == kBlendPmaAlpha && k.texPremul && !k.linear && !k.silhouette && k.trans && k.atCmp == -1 &&
           k.alphaWrite && k.targetAlpha && IsWholeTargetCopy(r.vertices.data(), r.vertices.size(), src.w, src.h);
}

void DeferAsLayer(Renderer& r) {
    Renderer::Deferred& d = r.deferred;
    d.layers[d.count] = r.keySource;
    d.keys[d.count] = r.key;
    std::copy(r.vertices.begin(), r.vertices.end(), d.quads[d.count]);
    ++d.count;
}

// Whether drawing the batch would read or write the back buffer or write a
// held-back layer.
bool TouchesDeferred(const Renderer& r, const BatchKey& k) {
    const Renderer::Deferred& d = r.deferred;
    if (!d.solid) return false;
    if (k.fbo == r.backBuffer.fbo || k.tex == r.backBuffer.tex) return true;
    for (int i = 0; i < d.count; ++i) {
        if (k.fbo == d.layers[i].fbo) return true;
    }
    return false;
}

}  // namespace

namespace {

constexpr size_t kMaxHeldCopies = 4;

// Whether the pending batch is a whole copy of a picture into a blank screen
// of its size (over, untinted, texel for pixel), whose result is the picture
// itself.
bool CanHoldCopy(const Renderer& r) {
    const BatchKey& k = r.key;
    const Surface& src = r.keySource;
    const Surface& dst = r.keyTarget;
    const bool overMode = k.mode == kBlendPmaAlpha || k.mode == kBlendPmaOver || k.mode == kBlendAlpha;
    if (!Backend().takesPixels || !r.keyTargetBlank || r.held.size() >= kMaxHeldCopies) return false;
    if (dst.fbo == 0 || dst.tex == r.backBuffer.tex || src.tex == r.backBuffer.tex || src.tex == dst.tex) return false;
    if (src.w != dst.w || src.h != dst.h || !overMode || !k.texPremul || !k.trans || k.silhouette) return false;
    if (k.atCmp != -1 || !k.alphaWrite || !k.targetAlpha || SkipsDrawOf(dst)) return false;
    for (const Renderer::HeldCopy& h : r.held) {
        // A copy of a held copy would read what is not drawn yet.
        if (h.target.tex == src.tex || h.target.tex == dst.tex) return false;
    }
    return IsWholeTargetCopy(r.vertices.data(), r.pendingVertices, dst.w, dst.h);
}

void HoldCopy(Renderer& r) {
    Renderer::HeldCopy h;
    h.target = r.keyTarget;
    h.source = r.keySource;
    h.key = r.key;
    std::copy(r.vertices.begin(), r.vertices.begin() + 6, h.quad);
    r.held.push_back(h);
}

bool IsHeldTarget(const Renderer& r, GLuint tex) {
    for (const Renderer::HeldCopy& h : r.held) {
        if (h.target.tex == tex) return true;
    }
    return false;
}

bool IsHeldSource(const Renderer& r, GLuint tex) {
    for (const Renderer::HeldCopy& h : r.held) {
        if (h.source.tex == tex) return true;
    }
    return false;
}

}  // namespace

void DrawHeldCopies() {
    Renderer& r = g_renderer;
    std::vector<Renderer::HeldCopy> held;
    held.swap(r.held);
    for (const Renderer::HeldCopy& h : held) {
        BeforeRasterDraw(h.target, h.source);
        Backend().drawBatch(h.key, h.quad, 6);
    }
    r.key.fbo = static_cast<GLuint>(-1);  // force a rebind
}

void DrawHeldCopiesTouching(const Surface& s) {
    if (s.tex != 0 && (IsHeldTarget(g_renderer, s.tex) || IsHeldSource(g_renderer, s.tex))) DrawHeldCopies();
}

const Surface* HeldPictureOf(const Surface& s) {
    for (const Renderer::HeldCopy& h : g_renderer.held) {
        if (h.target.tex == s.tex) return &h.source;
    }
    return nullptr;
}

bool PassTouchesBackBuffer(const Surface* const* surfaces, int count) {
    const Renderer& r = g_renderer;
    const Renderer::Deferred& d = r.deferred;
    if (!d.solid) return false;
    for (int i = 0; i < count; ++i) {
        const Surface* s = surfaces[i];
        if (s == nullptr) continue;
        if (s->tex == r.backBuffer.tex || IsLayer(d, *s)) return true;
    }
    return false;
}

void ResolveBackBuffer() {
    Renderer& r = g_renderer;
    Renderer::Deferred& d = r.deferred;
    if (!d.solid) return;
    if (SkipsDrawOf(r.backBuffer)) {
        for (int i = 0; i < d.count; ++i) SkipsBatch(r.backBuffer, d.keys[i], d.quads[i], 6);
        d = Renderer::Deferred{};
        return;
    }
    if (d.clearPending) Backend().clear(r.backBuffer, d.base[0], d.base[1], d.base[2], d.base[3]);
    // Counted when they were held back.
    for (int i = 0; i < d.count; ++i) {
        BeforeRasterDraw(r.backBuffer, d.layers[i]);
        Backend().drawBatch(d.keys[i], d.quads[i], 6);
    }
    d = Renderer::Deferred{};
}

void FreeSurface(Surface& s) {
    Renderer& r = g_renderer;
    if (s.tex && (r.key.tex == s.tex || r.key.fbo == s.fbo)) Flush();
    // A copy into a screen that goes is not needed; one out of it is drawn
    // while its picture is still there.
    std::erase_if(r.held, [&](const Renderer::HeldCopy& h) { return s.tex && h.target.tex == s.tex; });
    if (s.tex && IsHeldSource(r, s.tex)) DrawHeldCopies();
    if (s.tex && s.tex == r.backBuffer.tex) {
        r.deferred = Renderer::Deferred{};
    } else if (s.tex && IsLayer(r.deferred, s)) {
        ResolveBackBuffer();
    }
    ForgetRasterSurface(s.tex);
    ForgetUniformTexels(s.tex);
    ForgetSpriteTexels(s.tex);
    Backend().freeSurface(s);
}

void ClearSurface(const Surface& s, float red, float green, float blue, float alpha) {
    Flush();
    Renderer& r = g_renderer;
    // A clear covers a held copy into the screen; one out of it is drawn
    // before its picture goes.
    std::erase_if(r.held, [&](const Renderer::HeldCopy& h) { return h.target.tex == s.tex; });
    if (IsHeldSource(r, s.tex)) DrawHeldCopies();
    if (s.tex == r.backBuffer.tex && s.fbo == r.backBuffer.fbo) {
        BeforeScreenWrite(s);
        // Whatever was held back is covered; the clear itself waits until
        // something needs the back buffer's pixels.
        r.deferred = Renderer::Deferred{};
        r.deferred.solid = true;
        r.deferred.clearPending = true;
        r.deferred.base[0] = red;
        r.deferred.base[1] = green;
        r.deferred.base[2] = blue;
        r.deferred.base[3] = alpha;
        SkipsClear(s, r.deferred.base);  // written down now; drawn when the back buffer is
        return;
    }
    if (IsLayer(r.deferred, s)) ResolveBackBuffer();
    r.key.fbo = static_cast<GLuint>(-1);  // force a rebind
    const bool transparent = red == 0 && green == 0 && blue == 0 && alpha == 0;
    if (transparent && HoldsClearOf(s)) return;
    if (!transparent) BeforeScreenWrite(s);
    const float rgba[4] = {red, green, blue, alpha};
    if (!SkipsClear(s, rgba)) Backend().clear(s, red, green, blue, alpha);
}

bool PaintsWholeTarget(const BatchKey& key, const Surface& source, const Surface& target, const Vertex* v,
                       size_t count) {
    float rgba[4];
    return FillsWithOneColour(key, source, target, v, count, rgba);
}

namespace {

// A sprite this many pixels or more of its target is worth reading its
// texels back for.
constexpr int64_t kLeastUniformSpritePixels = 128 * 128;

// Where a batch of one quad samples a rectangle of an image's texels all of
// one colour (a box sprite stretched over a screen), the part of it that
// samples nothing else, moved into `inside` and to be drawn with `insideKey`,
// which gives the colour as a uniform.
bool TakeUniformInside(const BatchKey& key, const Surface& source, const Surface& target,
                       std::vector<Vertex>& v, std::vector<Vertex>& inside, BatchKey& insideKey) {
    if (v.size() != 6 || source.fbo != 0 || key.tex == WhiteSurface().tex || key.uniformTexel) return false;
    UprightQuad q;
    if (!AsUprightQuad(v.data(), v.size(), &q)) return false;
    const double w = std::min<double>(q.x1, target.w) - std::max<double>(q.x0, 0);
    const double h = std::min<double>(q.y1, target.h) - std::max<double>(q.y0, 0);
    if (w <= 0 || h <= 0 || w * h < static_cast<double>(kLeastUniformSpritePixels)) return false;
    PixelRect texels;
    if (!TexelsOfQuad(source, v, &texels) || texels.Area() > kMostUniformSpriteTexels) return false;
    GLuint mask = 0;
    if (!LevelsByArithmetic(&mask)) return false;
    const auto colour = UniformColourOf(source, texels.x0, texels.y0, texels.x1, texels.y1);
    if (!colour || !SplitInsideOfQuad(key, source, target.w, target.h, v, inside)) return false;
    insideKey = key;
    insideKey.uniformTexel = true;
    std::copy(colour->begin(), colour->end(), insideKey.texel);
    return true;
}

// The batch handed to the backend, without what its own quads cover.
bool HandOver(const BatchKey& key, const Surface& source, const Surface& target, std::vector<Vertex>& v) {
    // Where a quad lays opaque texels the pixel ends opaque, and stays so
    // under the later quads when the blend keeps opaque pixels opaque.
    const BlendRecipe br = RecipeFor(key.mode);
    const bool findsOpaque = WritesAlpha(key, br) && KeepsOpaque(br, true);
    std::vector<PixelRect> opaque;
    LeaveOutCoveredParts(key, source, target.w, target.h, v, findsOpaque ? &opaque : nullptr);
    DescribeNextBatch(source, opaque);
    if (!Backend().drawBatch(key, v.data(), v.size())) return false;
    NoteOpaqueRects(key.fbo, target.w, target.h, opaque);
    return true;
}

}  // namespace

bool DrawBatchNow(const BatchKey& key, const Surface& source, const Surface& target, std::vector<Vertex>& v) {
    float rgba[4];
    if (FillsWithOneColour(key, source, target, v.data(), v.size(), rgba)) {
        Backend().clear(target, rgba[0], rgba[1], rgba[2], rgba[3]);
        return true;
    }
    std::vector<Vertex> inside;
    BatchKey insideKey;
    if (TakeUniformInside(key, source, target, v, inside, insideKey)) {
        // The edges and the inside share no pixel: either may go first.
        const bool edges = v.empty() || HandOver(key, source, target, v);
        const bool middle = HandOver(insideKey, source, target, inside);
        v.insert(v.end(), inside.begin(), inside.end());
        return edges && middle;
    }
    return HandOver(key, source, target, v);
}

namespace {

// Whether a fragment of zero colour and alpha leaves the target's pixel as
// it is under `br`: the source adds nothing, and the target keeps its whole
// weight. (Multiply towards white turns a zero colour into white.)
bool ZeroSourceKeepsTarget(const BlendRecipe& br) {
    auto keeps = [](GLenum eq, GLenum dst) {
        return (eq == GL_FUNC_ADD || eq == GL_FUNC_REVERSE_SUBTRACT) &&
               (dst == GL_ONE || dst == GL_ONE_MINUS_SRC_ALPHA || dst == GL_ONE_MINUS_SRC_COLOR);
    };
    return !br.multiply && keeps(br.rgbEq, br.rgbDst) && keeps(br.aEq, br.aDst);
}

bool ZeroTint(const Vertex& v) { return (v.r | v.g | v.b | v.a) == 0; }

// Whether the triangle's corners lie on one line: it covers no pixel centre
// and draws nothing, in any mode.
bool WithoutArea(const Vertex* t) {
    // In double, where the corners' differences are exact and a triangle
    // of any area the rasteriser could see does not come out as zero.
    const double x0 = t[0].x, y0 = t[0].y;
    const double ax = t[1].x - x0, ay = t[1].y - y0;
    const double bx = t[2].x - x0, by = t[2].y - y0;
    return ax * by - ay * bx == 0.0;
}

// Leaves out the batch's groups of six vertices (a quad, or two triangles)
// that draw nothing: both triangles without area (a bar or a mark at no
// width), or all of zero tint where such fragments keep the target. A
// fading line or a beam at no strength is drawn so, and left in it would
// cost its fill and make a screen drawn again to the same picture look
// changed whenever it moved; a mark at no width costs a draw of its own
// where modes alternate. Whole groups keep the quads of the rest where they
// were.
void LeaveOutInvisibleQuads(const BatchKey& key, std::vector<Vertex>& v) {
    if (v.size() % 6 != 0) return;
    const bool zeroTintKeeps = ZeroSourceKeepsTarget(RecipeFor(key.mode));
    size_t kept = 0;
    for (size_t i = 0; i < v.size(); i += 6) {
        const Vertex* group = &v[i];
        if (WithoutArea(group) && WithoutArea(group + 3)) continue;
        if (zeroTintKeeps && std::all_of(group, group + 6, ZeroTint)) continue;
        if (kept != i) std::copy(v.begin() + i, v.begin() + i + 6, v.begin() + kept);
        kept += 6;
    }
    v.resize(kept);
}

}  // namespace

void Flush() {
    Renderer& r = g_renderer;
    if (r.pendingVertices > 0 && r.ready && Backend().takesPixels) {
        LeaveOutInvisibleQuads(r.key, r.vertices);
        // Wholly invisible, the batch still counts as drawn, as it did.
        if (r.vertices.empty()) ++r.drawCalls;
        r.pendingVertices = r.vertices.size();
    }
    if (r.pendingVertices > 0 && r.ready) {
        if (CanDeferAsLayer(r)) {
            // The flip samples the layer: a copy into it must be there.
            if (IsHeldTarget(r, r.keySource.tex)) DrawHeldCopies();
            DeferAsLayer(r);
            ++r.drawCalls;
        } else if (CanHoldCopy(r)) {
            NoteWholeDraw(r.keyTarget);
            HoldCopy(r);
            ++r.drawCalls;
        } else {
            const BatchKey& k = r.key;
            if (!r.held.empty() &&
                (IsHeldTarget(r, k.tex) || IsHeldTarget(r, r.keyTarget.tex) || IsHeldSource(r, r.keyTarget.tex)))
                DrawHeldCopies();
            if (TouchesDeferred(r, r.key)) ResolveBackBuffer();
            // A copy of a whole picture over the whole target (a work screen
            // taking what a screen holds) rewrites it, as a clear does.
            if (Backend().takesPixels &&
                IsWholeTargetCopy(r.vertices.data(), r.pendingVertices, r.keyTarget.w, r.keyTarget.h))
                NoteWholeDraw(r.keyTarget);
            if (SkipsBatch(r.keyTarget, r.key, r.vertices.data(), r.pendingVertices) ||
                RepeatsBatch(r.keyTarget, r.keySource, r.key, r.vertices.data(), r.pendingVertices)) {
                ++r.drawCalls;
            } else {
                BeforeRasterBatch(r.keyTarget, r.keySource);
                bool drawn = false;
                if (Backend().takesPixels) {
                    drawn = DrawBatchNow(r.key, r.keySource, r.keyTarget, r.vertices);
                    r.pendingVertices = r.vertices.size();
                } else {
                    drawn = Backend().drawBatch(r.key, r.vertices.data(), r.pendingVertices);
                }
                if (drawn) ++r.drawCalls;
            }
        }
    }
    r.vertices.clear();
    r.pendingVertices = 0;
}

void TintFor(int red, int green, int blue, int alpha, uint16_t out[4]) {
    const DrawState& s = g_renderer.state;
    BlendRecipe br = RecipeFor(s.blendMode);
    double a = std::clamp(alpha, 0, 255) / 255.0 * (std::clamp(s.blendParam, 0, 255) / 255.0);
    auto to16 = [](double v) { return static_cast<uint16_t>(std::lround(std::clamp(v, 0.0, 1.0) * 65535.0)); };
    auto ch = [&](int bright, int colour) {
        double c = std::clamp(bright, 0, 255) / 255.0 * (std::clamp(colour, 0, 255) / 255.0);
        // Premultiplied shaping: the colour carries the parameter too, unless
        // texels pass as they are.
        return to16(br.raw ? c : c * a);
    };
    out[0] = ch(s.brightR, red);
    out[1] = ch(s.brightG, green);
    out[2] = ch(s.brightB, blue);
    out[3] = to16(a);
}

void PushTriangles(const Surface& surface, bool trans, bool nearestSuffices, const Vertex* v, int count) {
    Renderer& r = g_renderer;
    const DrawState& s = r.state;
    int tx, ty, tw, th;
    Surface* target = SurfaceOf(s.target, &tx, &ty, &tw, &th);
    if (!target) return;
    const bool targetBlank = IsScreenBlank(s.target);
    NoteDrawInto(s.target);
    BatchKey k;
    k.tex = surface.tex;
    k.fbo = target->fbo;
    k.targetW = target->w;
    k.targetH = target->h;
    k.targetAlpha = target->hasAlpha;
    k.texPremul = surface.premultiplied;
    // A single texel filters to itself, and a draw that samples texel
    // centres to the texels there: filtering them costs and changes nothing.
    const bool oneTexel = surface.w == 1 && surface.h == 1;
    k.linear = s.drawMode == kDrawModeBilinear && !nearestSuffices && !oneTexel;
    k.mode = s.blendMode;
    k.alphaWrite = s.alphaWrite;
    k.silhouette = s.ignoreColor;
    k.trans = trans;
    k.atCmp = s.alphaTestCmp;
    k.atRef = s.alphaTestRef;
    if (!(k == r.key)) {
        Flush();
        r.keyTargetBlank = targetBlank;
        r.key = k;
        r.keySource = surface;
        r.keyTarget = *target;
    }
    // Under a backend that takes no pixels only the count is kept.
    size_t left = static_cast<size_t>(count);
    while (left > 0) {
        if (r.pendingVertices >= kMaxBatchVertices) Flush();
        const size_t n = std::min(left, kMaxBatchVertices - r.pendingVertices);
        if (Backend().takesPixels) r.vertices.insert(r.vertices.end(), v, v + n);
        r.pendingVertices += n;
        v += n;
        left -= n;
    }
}

bool InitRenderer() {
    Renderer& r = g_renderer;
    if (!Backend().init()) return false;
    const uint8_t white[4] = {255, 255, 255, 255};
    if (!MakeSurface(r.white, 1, 1, white, false)) return false;
    r.white.premultiplied = true;
    r.state = DrawState{};
    r.key = BatchKey{};
    r.key.fbo = static_cast<GLuint>(-1);
    r.drawCalls = 0;
    r.ready = true;
    return true;
}

bool ResizeBackBuffer(int w, int h) {
    Renderer& r = g_renderer;
    Flush();
    FreeSurface(r.backBuffer);
    if (!MakeSurface(r.backBuffer, w, h, nullptr, true)) return false;
    r.backBuffer.premultiplied = true;
    r.backBuffer.hasAlpha = true;
    ClearSurface(r.backBuffer, 0, 0, 0, 1);
    return true;
}

void PresentBackBuffer(int dw, int dh) {
    Renderer& r = g_renderer;
    Flush();
    // A frame whose drawing is skipped must not find a copy of this one
    // still held back.
    if (RasterSkipsFrames()) DrawHeldCopies();
    // Drawn rather than blitted: a window framebuffer may differ in format
    // from our surfaces, which a blit need not convert.
    // The back buffer stays as it is: a read of it later draws it for real.
    PresentPlan plan;
    const Renderer::Deferred& d = r.deferred;
    if (d.solid && (d.clearPending || d.count > 0)) {
        std::copy(d.base, d.base + 4, plan.base);
        for (int i = 0; i < d.count; ++i) plan.layers[i] = &d.layers[i];
        plan.count = d.count;
    } else {
        plan.layers[0] = &r.backBuffer;
        plan.count = 1;
    }
    if (PresentsThisFrame()) {
        for (int i = 0; i < plan.count; ++i) BeforeRasterRead(*plan.layers[i]);
        Backend().present(plan, dw, dh);
    }
    r.key.fbo = static_cast<GLuint>(-1);
}

bool ReadWindowPixels(int dw, int dh, uint8_t* out) {
    Flush();
    return Backend().readWindow(dw, dh, out);
}

void ShutdownRenderer() {
    Renderer& r = g_renderer;
    r.held.clear();
    r.vertices.clear();
    r.pendingVertices = 0;
    ShutdownImages();
    FreeSurface(r.backBuffer);
    FreeSurface(r.white);
    Backend().shutdown();
    ResetScreenRepeats();
    r.ready = false;
}

}  // namespace kit::detail

namespace kit {

using namespace detail;

int SetDrawBlendMode(int mode, int param) {
    State().blendMode = mode;
    State().blendParam = std::clamp(param, 0, 255);
    return 0;
}

int GetDrawBlendMode(int* mode, int* param) {
    if (mode) *mode = State().blendMode;
    if (param) *param = State().blendParam;
    return 0;
}

int SetDrawBright(int red, int green, int blue) {
    State().brightR = std::clamp(red, 0, 255);
    State().brightG = std::clamp(green, 0, 255);
    State().brightB = std::clamp(blue, 0, 255);
    return 0;
}

int GetDrawBright(int* red, int* green, int* blue) {
    if (red) *red = State().brightR;
    if (green) *green = State().brightG;
    if (blue) *blue = State().brightB;
    return 0;
}

int SetDrawMode(int mode) {
    State().drawMode = (mode == kDrawModeBilinear) ? kDrawModeBilinear : kDrawModeNearest;
    return 0;
}

int GetDrawMode() { return State().drawMode; }

int SetIgnoreImageColor(bool on) {
    State().ignoreColor = on;
    return 0;
}

bool GetIgnoreImageColor() { return State().ignoreColor; }

int SetDrawAlphaTest(int compare, int ref) {
    if (compare < 1 || compare > 8) {
        State().alphaTestCmp = -1;
        State().alphaTestRef = 0;
        return 0;
    }
    State().alphaTestCmp = compare == 8 ? -1 : compare;
    State().alphaTestRef = std::clamp(ref, 0, 255);
    return 0;
}

int SetAlphaWrite(bool on) {
    State().alphaWrite = on;
    return 0;
}

bool GetAlphaWrite() { return State().alphaWrite; }

bool IsHardwareAccelerated() { return true; }

}  // namespace kit
