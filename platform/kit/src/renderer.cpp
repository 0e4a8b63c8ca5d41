// The batched sprite/triangle pipeline, the blend table and the draw state.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <set>
#include <string>
#include <utility>

#include "kit/graphics.h"
#include "kit/log.h"
#include "render_core.h"

namespace kit::detail {

struct Renderer {
    bool ready = false;
    // Sprite shader variants by feature bits (see SpriteFeatures), compiled
    // on first use, so the common draw runs the shortest shader.
    struct Program {
        GLuint id = 0;
        GLint uScale = -1, uAtCmp = -1, uAtRef = -1;
    };
    Program programs[128];
    GLuint vao = 0, vbo = 0;
    GLuint samplers[2] = {0, 0};
    Surface backBuffer;
    Surface white;
    DrawState state;
    std::vector<Vertex> vertices;
    size_t vboCapacity = 0;
    int drawCalls = 0;

    // What the pending vertices were drawn with.
    struct Key {
        GLuint tex = 0;
        GLuint fbo = 0;
        int targetW = 0, targetH = 0;
        bool targetAlpha = true;
        bool texPremul = true;
        bool linear = false;
        int mode = 0;
        bool alphaWrite = true;
        bool silhouette = false;
        bool trans = true;
        int atCmp = -1;
        int atRef = 0;
        bool operator==(const Key&) const = default;
    } key;
    std::set<int> loggedModes;
};

namespace {
Renderer g_renderer;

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
// the colour for the x4 modes.
enum SpriteFeatures : unsigned {
    kPremulTexel = 1,
    kOpaque = 2,
    kSilhouette = 4,
    kSilhouettePremul = 8,
    kAlphaTest = 16,
    kMultiply = 32,
    kTimes4 = 64,
};

const char* kSpriteFragment = R"(
precision highp float;
uniform sampler2D u_tex;
uniform int u_atCmp;
uniform float u_atRef;
in vec2 v_uv;
in vec4 v_col;
out vec4 o_col;
void main() {
    vec4 t = texture(u_tex, v_uv);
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
    vec4 c = t * v_col;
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

constexpr BlendRecipe Make(GLenum rgbEq, GLenum rgbSrc, GLenum rgbDst, GLenum aEq, GLenum aSrc, GLenum aDst,
                           bool straight, bool raw = false, bool times4 = false, bool multiply = false) {
    return BlendRecipe{rgbEq, rgbSrc, rgbDst, aEq, aSrc, aDst, straight, raw, times4, multiply, true};
}

// Every mode produces a premultiplied source colour in the shader, so the GL
// stage only needs premultiplied factors.
const BlendRecipe kOver = Make(GL_FUNC_ADD, GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_FUNC_ADD, GL_ONE,
                               GL_ONE_MINUS_SRC_ALPHA, true);
const BlendRecipe kAdd = Make(GL_FUNC_ADD, GL_ONE, GL_ONE, GL_FUNC_ADD, GL_ZERO, GL_ONE, true);
const BlendRecipe kSub = Make(GL_FUNC_REVERSE_SUBTRACT, GL_ONE, GL_ONE, GL_FUNC_ADD, GL_ZERO, GL_ONE, true);

}  // namespace

BlendRecipe RecipeFor(int mode) {
    bool alphaWrite = true;
    if (mode >= 288 && mode <= 543) {
        mode -= 288;
        alphaWrite = false;
    }
    BlendRecipe r = kOver;
    switch (mode) {
        case 0:
            r = Make(GL_FUNC_ADD, GL_ONE, GL_ZERO, GL_FUNC_ADD, GL_ONE, GL_ZERO, false, true);
            break;
        case 1: r = kOver; break;
        case 2: r = kAdd; break;
        case 3: r = kSub; break;
        case 9:
            r = Make(GL_FUNC_ADD, GL_ONE_MINUS_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA, GL_FUNC_ADD, GL_ONE,
                     GL_ONE_MINUS_SRC_ALPHA, true);
            break;
        case 11:
            r = Make(GL_FUNC_ADD, GL_DST_COLOR, GL_ZERO, GL_FUNC_ADD, GL_ZERO, GL_ONE, true, false, false, true);
            break;
        case 12: r = kOver; r.times4 = true; break;
        case 13: r = kAdd; r.times4 = true; break;
        case 14:
            r = Make(GL_FUNC_ADD, GL_ONE, GL_ZERO, GL_FUNC_ADD, GL_ONE, GL_ZERO, false, true);
            break;
        case 17:
        case 33: r = kOver; r.straight = false; break;
        case 18: r = kAdd; r.straight = false; break;
        case 19: r = kSub; r.straight = false; break;
        case 22: r = kAdd; r.straight = false; r.times4 = true; break;
        default:
            if (g_renderer.loggedModes.insert(mode).second)
                LogMessage(LogLevel::Warning, "kit::SetDrawBlendMode", "blend mode %d is not supported; drawn as 1",
                           mode);
            break;
    }
    r.alphaWrite = alphaWrite;
    return r;
}

Renderer& R() { return g_renderer; }
bool RendererReady() { return g_renderer.ready; }
DrawState& State() { return g_renderer.state; }
Surface& BackBuffer() { return g_renderer.backBuffer; }
const Surface& WhiteSurface() { return g_renderer.white; }
void CountDrawCall() { ++g_renderer.drawCalls; }
int TakeDrawCalls() {
    int n = g_renderer.drawCalls;
    g_renderer.drawCalls = 0;
    return n;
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

bool MakeSurface(Surface& s, int w, int h, const uint8_t* rgba, bool withFbo) {
    s.w = w;
    s.h = h;
    glGenTextures(1, &s.tex);
    glBindTexture(GL_TEXTURE_2D, s.tex);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (glGetError() != GL_NO_ERROR) {
        FreeSurface(s);
        return false;
    }
    if (withFbo) {
        glGenFramebuffers(1, &s.fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, s.fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s.tex, 0);
        GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (status != GL_FRAMEBUFFER_COMPLETE) {
            FreeSurface(s);
            return false;
        }
    }
    return true;
}

void FreeSurface(Surface& s) {
    if (s.tex && (g_renderer.key.tex == s.tex || g_renderer.key.fbo == s.fbo)) Flush();
    if (s.fbo) glDeleteFramebuffers(1, &s.fbo);
    if (s.tex) glDeleteTextures(1, &s.tex);
    s.fbo = 0;
    s.tex = 0;
}

void BindTarget(const Surface& s) {
    glBindFramebuffer(GL_FRAMEBUFFER, s.fbo);
    glViewport(0, 0, s.w, s.h);
}

void ClearSurface(const Surface& s, float r, float g, float b, float a) {
    Flush();
    BindTarget(s);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(r, g, b, a);
    glClear(GL_COLOR_BUFFER_BIT);
    g_renderer.key.fbo = static_cast<GLuint>(-1);  // force a rebind
}

namespace {
const Renderer::Program* SpriteProgram(unsigned features) {
    Renderer::Program& p = g_renderer.programs[features & 127];
    if (p.id) return &p;
    std::string fs = "#version 300 es\n";
    const std::pair<unsigned, const char*> defines[] = {
        {kPremulTexel, "PREMUL_TEXEL"}, {kOpaque, "OPAQUE"},       {kSilhouette, "SILHOUETTE"},
        {kSilhouettePremul, "SILHOUETTE_PREMUL"}, {kAlphaTest, "ALPHA_TEST"}, {kMultiply, "MULTIPLY"},
        {kTimes4, "TIMES4"}};
    for (const auto& [bit, name] : defines) {
        if (features & bit) fs += std::string("#define ") + name + "\n";
    }
    fs += kSpriteFragment;
    p.id = CompileProgram(kSpriteVertex, fs.c_str(), "sprite");
    if (!p.id) return nullptr;
    p.uScale = glGetUniformLocation(p.id, "u_scale");
    p.uAtCmp = glGetUniformLocation(p.id, "u_atCmp");
    p.uAtRef = glGetUniformLocation(p.id, "u_atRef");
    glUseProgram(p.id);
    glUniform1i(glGetUniformLocation(p.id, "u_tex"), 0);
    return &p;
}
}  // namespace

void Flush() {
    Renderer& r = g_renderer;
    if (r.vertices.empty() || !r.ready) {
        r.vertices.clear();
        return;
    }
    const Renderer::Key& k = r.key;
    glBindFramebuffer(GL_FRAMEBUFFER, k.fbo);
    glViewport(0, 0, k.targetW, k.targetH);
    BlendRecipe br = RecipeFor(k.mode);
    unsigned features = 0;
    if (br.straight && !k.texPremul && !br.raw) features |= kPremulTexel;
    if (!k.trans) features |= kOpaque;
    if (k.silhouette) features |= k.texPremul ? kSilhouettePremul : kSilhouette;
    if (k.atCmp > 0) features |= kAlphaTest;
    if (br.multiply) features |= kMultiply;
    if (br.times4) features |= kTimes4;
    const Renderer::Program* prog = SpriteProgram(features);
    if (!prog) {
        r.vertices.clear();
        return;
    }
    glUseProgram(prog->id);
    glUniform2f(prog->uScale, 2.0f / k.targetW, 2.0f / k.targetH);
    if (features & kAlphaTest) {
        glUniform1i(prog->uAtCmp, k.atCmp);
        glUniform1f(prog->uAtRef, static_cast<float>(k.atRef));
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, k.tex);
    glBindSampler(0, r.samplers[k.linear ? 1 : 0]);
    glEnable(GL_BLEND);
    glBlendEquationSeparate(br.rgbEq, br.aEq);
    glBlendFuncSeparate(br.rgbSrc, br.rgbDst, br.aSrc, br.aDst);
    bool writeAlpha = k.alphaWrite && br.alphaWrite && k.targetAlpha;
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, writeAlpha ? GL_TRUE : GL_FALSE);

    glBindVertexArray(r.vao);
    glBindBuffer(GL_ARRAY_BUFFER, r.vbo);
    size_t bytes = r.vertices.size() * sizeof(Vertex);
    if (bytes > r.vboCapacity) {
        r.vboCapacity = std::max(bytes, r.vboCapacity * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(r.vboCapacity), nullptr, GL_STREAM_DRAW);
    } else {
        // Orphan the old storage so the driver need not wait for the last draw.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(r.vboCapacity), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), r.vertices.data());
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(r.vertices.size()));
    glBindSampler(0, 0);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    ++r.drawCalls;
    r.vertices.clear();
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

void PushTriangles(const Surface& surface, bool trans, bool forceLinear, const Vertex* v, int count) {
    Renderer& r = g_renderer;
    const DrawState& s = r.state;
    int tx, ty, tw, th;
    Surface* target = SurfaceOf(s.target, &tx, &ty, &tw, &th);
    if (!target) return;
    NoteDrawInto(s.target);
    Renderer::Key k;
    k.tex = surface.tex;
    k.fbo = target->fbo;
    k.targetW = target->w;
    k.targetH = target->h;
    k.targetAlpha = target->hasAlpha;
    k.texPremul = surface.premultiplied;
    k.linear = forceLinear || s.drawMode == kDrawModeBilinear;
    k.mode = s.blendMode;
    k.alphaWrite = s.alphaWrite;
    k.silhouette = s.ignoreColor;
    k.trans = trans;
    k.atCmp = s.alphaTestCmp;
    k.atRef = s.alphaTestRef;
    if (!(k == r.key)) {
        Flush();
        r.key = k;
    }
    r.vertices.insert(r.vertices.end(), v, v + count);
}

bool InitRenderer() {
    Renderer& r = g_renderer;
    // The everyday variant is built now, so a broken driver fails Init.
    if (!SpriteProgram(0)) return false;

    glGenVertexArrays(1, &r.vao);
    glGenBuffers(1, &r.vbo);
    glBindVertexArray(r.vao);
    glBindBuffer(GL_ARRAY_BUFFER, r.vbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_SHORT, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, r)));
    r.vboCapacity = 0;

    glGenSamplers(2, r.samplers);
    for (int i = 0; i < 2; ++i) {
        GLint f = i ? GL_LINEAR : GL_NEAREST;
        glSamplerParameteri(r.samplers[i], GL_TEXTURE_MIN_FILTER, f);
        glSamplerParameteri(r.samplers[i], GL_TEXTURE_MAG_FILTER, f);
        glSamplerParameteri(r.samplers[i], GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glSamplerParameteri(r.samplers[i], GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    const uint8_t white[4] = {255, 255, 255, 255};
    if (!MakeSurface(r.white, 1, 1, white, false)) return false;
    r.white.premultiplied = true;
    r.state = DrawState{};
    r.key = Renderer::Key{};
    r.key.fbo = static_cast<GLuint>(-1);
    r.drawCalls = 0;
    r.ready = true;
    if (!InitGraphBlend()) {
        r.ready = false;
        return false;
    }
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
    // Drawn rather than blitted: a window framebuffer may differ in format
    // from our surfaces, which a blit need not convert.
    DrawSurfaceToWindow(r.backBuffer, dw, dh);
    r.key.fbo = static_cast<GLuint>(-1);
}

void ShutdownRenderer() {
    Renderer& r = g_renderer;
    r.vertices.clear();
    ShutdownImages();
    ShutdownGraphBlend();
    FreeSurface(r.backBuffer);
    FreeSurface(r.white);
    if (r.samplers[0]) glDeleteSamplers(2, r.samplers);
    r.samplers[0] = r.samplers[1] = 0;
    if (r.vbo) glDeleteBuffers(1, &r.vbo);
    if (r.vao) glDeleteVertexArrays(1, &r.vao);
    for (Renderer::Program& p : r.programs) {
        if (p.id) glDeleteProgram(p.id);
        p = Renderer::Program{};
    }
    r.vbo = r.vao = 0;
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
