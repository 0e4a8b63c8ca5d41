#pragma once
// Internal to the kit: the renderer's shared state (surfaces, draw state, the
// sprite batch) used by the window, image, shape and graph-blend modules.
#include <GLES3/gl3.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kit::detail {

// How a surface's texels are stored. Coverage8 is one byte a texel (a
// glyph page's coverage): the texture is made to read as premultiplied white,
// (c, c, c, c), in every shader that samples it, and a read-back gives those
// four channels, so it draws exactly as an RGBA8 texture of that content.
enum class TexelFormat : uint8_t { Rgba8, Coverage8 };
inline int BytesPerTexel(TexelFormat f) { return f == TexelFormat::Coverage8 ? 1 : 4; }

// A GL texture with its size, owned by an image or a screen (or the back
// buffer). Screens and the back buffer also own a framebuffer.
struct Surface {
    GLuint tex = 0;
    GLuint fbo = 0;
    int w = 0;
    int h = 0;
    bool premultiplied = true;
    bool hasAlpha = true;
    TexelFormat format = TexelFormat::Rgba8;  // set before the surface is made
};

// Columns first to last of one row of an image; first > last for none.
struct RowSpan {
    int32_t first, last;
};
// Where an image's pixels hold colour and where they are opaque, row by
// row, so draws can leave out what would change no pixel.
struct PixelSpans {
    // Per row: the columns that hold any colour (alpha above 0).
    std::vector<RowSpan> colour;
    // Per row, the runs of wholly opaque pixels (alpha 255): those of row y
    // are opaqueRuns[opaqueStart[y]] up to opaqueRuns[opaqueStart[y + 1]].
    std::vector<uint32_t> opaqueStart;
    std::vector<RowSpan> opaqueRuns;
    // Per row, one bit for each block of kClearBlock columns that holds any
    // colour: a cheap way to ask whether a part of a row is wholly clear.
    static constexpr int kClearBlock = 8;
    int blockWords = 0;  // 64-bit words a row
    std::vector<uint64_t> colourBlocks;
    bool empty() const { return colour.empty(); }
    // Whether row y is opaque over columns x0 to x1 (inclusive).
    bool RowOpaque(int y, int x0, int x1) const;
    // Whether row y holds no colour over columns x0 to x1 (inclusive); may
    // answer false for a clear stretch that shares a block with colour.
    bool RowClear(int y, int x0, int x1) const;
};
// Whether a part of an upright draw may be left out without its unfiltered
// pixels changing: each texel spans a whole number of pixels (`stepX`,
// `stepY`) from a corner on a whole pixel. At other scales a pixel centre may
// fall on the edge between two texels, and a moved corner may tip it to the
// other one. Filtered draws need no such care.
inline bool CutsOnWholePixels(double stepX, double stepY, double left, double top) {
    auto whole = [](double v) { return v == static_cast<double>(static_cast<long long>(v)); };
    return whole(stepX) && whole(stepY) && whole(left) && whole(top);
}
// The spans of rows of straight or premultiplied RGBA pixels.
PixelSpans FindPixelSpans(const uint8_t* rgba, int w, int h);
// The spans of the image whose surface is the texture `tex`; null for a
// screen, or an image whose pixels the backend never saw.
const PixelSpans* SpansOfTexture(GLuint tex);

struct ImageRecord {
    bool alive = false;
    bool isScreen = false;
    bool pending = false;  // asynchronous load not uploaded yet
    int root = -1;         // record index owning the surface (itself for roots)
    int x = 0, y = 0, w = 0, h = 0;  // rectangle in the root's surface
    Surface surface;                 // roots only
    std::vector<int> views;          // roots only: indices of derived views
    // Roots of images made from pixels: where each row holds colour, so a
    // draw can leave out what is wholly transparent. Empty for screens
    // (whose pixels change) and images whose pixels the backend never saw.
    PixelSpans spans;
};

// One vertex of the sprite batch: position in target pixels, texture
// coordinate and the tint (premultiplied as the blend mode wants it).
struct Vertex {
    float x, y, u, v;
    uint16_t r, g, b, a;  // 0..65535
};

// Whether one quad (two triangles sharing a diagonal) maps an upright
// rectangle of texels onto the pixels [x0, x1) x [y0, y1): each corner
// on the rectangle's corners, each side at one texture coordinate.
struct UprightQuad {
    float x0, y0, x1, y1;
    float u0, v0, u1, v1;  // at (x0, y0) and (x1, y1)
};
bool AsUprightQuad(const Vertex* v, size_t count, UprightQuad* q);

// Buffers the shape builder (shapes.cpp) reuses from one shape to the next:
// a frame draws many small shapes (every line of the field's grid is one),
// and fresh buffers for each made the allocator a large part of a frame.
struct ShapePoint {
    double x, y;
};
// A corner of an outline: the unit mitre direction and the cosine of half
// the turn there.
struct ShapeMitre {
    double x, y, cosHalf;
};
struct ShapeScratch {
    std::vector<Vertex> vertices;
    std::vector<ShapePoint> outline, outer, inner;
    std::vector<ShapeMitre> mitres;
};

struct DrawState {
    int blendMode = 0;
    int blendParam = 255;
    int brightR = 255, brightG = 255, brightB = 255;
    int drawMode = 0;
    bool ignoreColor = false;
    int alphaTestCmp = -1;
    int alphaTestRef = 0;
    bool alphaWrite = true;
    int target = -2;
};

// How one blend mode feeds the shader and the GL blend stage.
struct BlendRecipe {
    GLenum rgbEq, rgbSrc, rgbDst, aEq, aSrc, aDst;
    bool straight;    // straight textures are premultiplied in the shader
    bool raw;         // texels and tint pass as they are (copy, none)
    bool times4;      // source colour times 4
    bool multiply;    // rgb += 1 - a (multiply towards white)
    bool alphaWrite;  // false for 288..543
};
BlendRecipe RecipeFor(int mode);
// Whether `br` is premultiplied over: it lays an opaque source colour down
// as it is.
bool IsPremultipliedOver(const BlendRecipe& br);
// Whether drawing through `br` leaves an opaque pixel of the target opaque
// (`writesAlpha` false: the target's alpha is not written at all).
bool KeepsOpaque(const BlendRecipe& br, bool writesAlpha);
// Whether a whole premultiplied picture drawn texel for pixel with the draw
// state `s` reaches the GL blend stage as its texels unchanged: premultiplied
// alpha at full strength, white bright, no alpha test, alpha written.
bool DrawsPictureAsItIs(const DrawState& s);

// What the pending batch vertices are drawn with; a change flushes the batch.
struct BatchKey {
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
    // Every texel the batch samples is `texel` (its bytes): the GL ES
    // backend takes it from a uniform instead of fetching it at every pixel.
    bool uniformTexel = false;
    uint8_t texel[4] = {0, 0, 0, 0};
    bool operator==(const BatchKey&) const = default;
};
// Whether a batch drawn with `key` through `br` writes the target's alpha.
bool WritesAlpha(const BatchKey& key, const BlendRecipe& br);

// A source or destination rectangle of a graph blend or filter pass, with
// its texture coordinates in the surface.
struct PassRect {
    const Surface* s = nullptr;
    int x = 0, y = 0, w = 0, h = 0;
    float uv[4] = {0, 0, 0, 0};
};

// A checked graph blend: type 0..13/17..30, parameters already in range.
// A chain (type2 not -1) blends `blend2` over the first blend's result, as
// that result stored in 8 bits a channel, in the same pass; its pictures all
// lie texel for pixel under the destination, and `blend2` is not drawn into.
// A chain drawn over its destination (overMode not -1) reads none of its
// pictures from the destination's screen, and blends its result, as stored
// in 8 bits a channel, onto it through the GL blend stage of that blend mode
// instead of writing it in its place.
struct GraphBlendPass {
    PassRect src, blend, dest;
    int ratio, type, sel[4];
    PassRect blend2;
    int ratio2 = 0, type2 = -1;
    int overMode = -1;
    bool Chained() const { return type2 != -1; }
    bool Over() const { return overMode != -1; }
};

// A checked image filter (the map rectangle only for filter 9).
struct FilterPass {
    PassRect src, dest, map;
    int filter, p[5];
};

// What the window shows at a flip: the base colour (premultiplied, 0..1) with
// up to three premultiplied layers of the back buffer's size composed over it
// in order (premultiplied over). Showing the back buffer is that one layer
// over a transparent base.
inline constexpr int kMaxPresentLayers = 3;
struct PresentPlan {
    float base[4] = {0, 0, 0, 0};
    const Surface* layers[kMaxPresentLayers] = {nullptr, nullptr, nullptr};
    int count = 0;
};

// The operations that touch a graphics device. Everything above them (the
// records, handle checks, draw state, batching and draw-call counting) is
// shared, so both backends accept and refuse the same calls. Surfaces
// created by the null backend get ids from a counter, so batching (and so
// the draw-call count) runs as under GL.
struct RenderBackend {
    const char* name;
    bool makesContext;  // a GL context is created for the window
    bool takesPixels;   // image pixels are uploaded (else only sizes are kept)
    bool (*init)();
    void (*shutdown)();
    bool (*makeSurface)(Surface& s, const uint8_t* rgba, bool withFbo);
    void (*freeSurface)(Surface& s);
    void (*clear)(const Surface& s, float r, float g, float b, float a);
    // False when nothing was drawn (a shader that would not build). A backend
    // that takes no pixels gets the count only (v holds nothing).
    bool (*drawBatch)(const BatchKey& key, const Vertex* v, size_t count);
    // Draws the plan into the window framebuffer of the given size, in one pass.
    void (*present)(const PresentPlan& plan, int w, int h);
    // The rectangle's pixels in the surface's row order; false when the
    // backend holds no pixels.
    bool (*readPixels)(const Surface& s, int x, int y, int w, int h, uint8_t* out);
    // The window framebuffer of the given size, top row first; false when
    // the backend holds no pixels.
    bool (*readWindow)(int w, int h, uint8_t* out);
    // Each returns the number of draw passes it ran.
    int (*graphBlend)(const GraphBlendPass& pass);
    int (*filter)(const FilterPass& pass);
};
extern const RenderBackend kGlesBackend;
extern const RenderBackend kNullBackend;
// The backend of this run, chosen from KIT_RENDERER at the first kit::Init.
const RenderBackend& Backend();
// Reads KIT_RENDERER ("gles" when unset); false (logged) for any other value.
bool ChooseBackend();

// Handle <-> record index.
constexpr int kHandleBase = 0x10000;
inline int HandleOf(int index) { return index + kHandleBase; }

struct Renderer;
Renderer& R();
bool RendererReady();

// Records.
std::vector<ImageRecord>& Images();
ImageRecord* Record(int handle);      // alive records only (pending included)
ImageRecord* ReadyRecord(int handle);  // alive and uploaded (waits for it)
Surface& RootSurface(const ImageRecord& rec);
Surface& BackBuffer();
DrawState& State();
ShapeScratch& Shapes();
// Surface of a draw target / graph source handle (kBackBuffer included).
Surface* SurfaceOf(int handle, int* x, int* y, int* w, int* h);

// GL helpers of the GL ES backend.
GLuint CompileProgram(const char* vertexSource, const char* fragmentSource, const char* name);
bool GlInitGraphBlend();
void GlShutdownGraphBlend();
// Chains read their stored levels back through the texture of levels
// (true), or as the probe chooses (false): for tests of both ways.
void ReadChainLevelsByFetch(bool byFetch);
// Whether this rasteriser's fetch of an 8-bit level is known to the bit as
// arithmetic (n / 255 with the low bits `mask` clears dropped): the probe
// is made on first need. Programs given a texel's bytes compute what a
// fetch of it gives with the arithmetic of kStoredByArithmetic.
bool LevelsByArithmetic(GLuint* mask);
extern const char* kStoredByArithmetic;
void GlPresent(const PresentPlan& plan, int w, int h);
int GlGraphBlend(const GraphBlendPass& pass);
int GlFilter(const FilterPass& pass);
// The GL ES backend holds batches back until the next into another target
// or another pass, and leaves out of them what the later batches into their
// target cover with opaque pixels. Every other pass draws the held batches
// first through this; no-op when none is held.
void DrawHeldBatches();
struct PixelRect;  // coverage.h
// Whether every batch held goes into the framebuffer (or none is held).
bool HeldBatchesOnlyInto(GLuint fbo);
// Draws the held batches, first leaving out of those into the framebuffer
// what `replaced` covers: pixels the next pass writes whatever lies there.
void DrawHeldBatchesUnder(GLuint fbo, const std::vector<PixelRect>& replaced);
// Told to the GL ES backend before a batch is handed over: its source and
// the pixels it leaves opaque (both live until the hand-over returns).
void DescribeNextBatch(const Surface& source, const std::vector<PixelRect>& opaque);

// Surfaces through the backend; MakeSurface sets the size first. `rgba`
// holds rows of the surface's format (four bytes a texel, or one for a
// Coverage8 surface), or is null.
bool MakeSurface(Surface& s, int w, int h, const uint8_t* rgba, bool withFbo);
void FreeSurface(Surface& s);
void ClearSurface(const Surface& s, float r, float g, float b, float a);

// The batch. Every image, shape and triangle draw goes through here; the
// batch is flushed when texture, blend mode, filter, target or shader state
// changes, and before anything reads or replaces a surface.
void Flush();
// Draws a batch of `v` from `source` into `target` for real, under a
// backend that takes pixels: a batch that paints the whole target one
// colour is drawn as a clear to it, any other leaves out the covered parts
// of its quads (rewriting `v`). False when nothing could be drawn.
bool DrawBatchNow(const BatchKey& key, const Surface& source, const Surface& target, std::vector<Vertex>& v);
// Whether DrawBatchNow, drawing the batch now, paints every pixel of the
// target one colour, whatever else was drawn into it before: what it holds
// then does not show.
bool PaintsWholeTarget(const BatchKey& key, const Surface& source, const Surface& target, const Vertex* v,
                       size_t count);
// Draws what the back buffer holds back (its clear and the whole screens
// composed over it) for real; done before anything reads or writes the back
// buffer other than by those draws.
void ResolveBackBuffer();
// Held-back whole copies (see Renderer::HeldCopy in renderer.cpp): drawn
// for real, all of them or when one reads or writes `s`; and the picture a
// screen holds through a held copy (null when it holds none), which a pass
// may read in its place.
void DrawHeldCopies();
void DrawHeldCopiesTouching(const Surface& s);
const Surface* HeldPictureOf(const Surface& s);
// Whether a pass over these surfaces (null entries ignored) reads or writes
// what the back buffer holds back: the back buffer or one of its held-back
// layers. A pass that does not may run while the back buffer waits.
bool PassTouchesBackBuffer(const Surface* const* surfaces, int count);
// The most vertices one batch holds (whole triangles): a longer run of
// triangles is drawn as several batches in order, which draws the same
// picture while the vertex array and the driver's buffer stay small.
inline constexpr size_t kMaxBatchVertices = 3 * 8192;
// Appends triangles (three vertices each) drawn with `surface` under the
// current draw state. `trans` false draws the texture opaque.
// `nearestSuffices` says the triangles sample only texel centres, so a
// filtered draw state samples them unfiltered (the same texels, cheaper).
void PushTriangles(const Surface& surface, bool trans, bool nearestSuffices, const Vertex* v, int count);
// The tint of the current state: brightness x colour (0..255 each) and alpha
// factor (0..255), shaped by the blend mode.
void TintFor(int r, int g, int b, int a, uint16_t out[4]);
// The 1x1 white surface shapes are drawn with.
const Surface& WhiteSurface();
void CountDrawCall();
// A draw or blend wrote into the surface of `handle` (a screen, a view of
// one, or the back buffer): the screen is no longer blank.
void NoteDrawInto(int handle);
int TakeDrawCalls();
// Something other than a transparent clear is written into the framebuffer
// (GL ES backend): it no longer holds only such a clear.
void NoteGlWrite(GLuint fbo);
// Binds the target's framebuffer and viewport (GL ES backend).
void BindTarget(const Surface& s);

// The background colour (0..1), owned by the window module.
void BackgroundColour(float* r, float* g, float* b);

// Built and torn down by kit::Init / kit::End.
bool InitRenderer();
void ShutdownRenderer();
// Resizes the back buffer (graph mode change); its content is cleared.
bool ResizeBackBuffer(int w, int h);
// Shows the back buffer in the window's framebuffer of the given size.
void PresentBackBuffer(int drawableW, int drawableH);
// The window's pixels as the last present left them (see readWindow).
bool ReadWindowPixels(int drawableW, int drawableH, uint8_t* out);

// An image of one byte of coverage a texel (rows top first), drawn, blended
// and read back as the premultiplied RGBA image (c, c, c, c) of it: a glyph
// page at a quarter of the memory. -1 as MakeImageFromRgba fails.
int MakeCoverageImage(int width, int height, const uint8_t* coverage);

// Image upload of finished asynchronous loads.
void FinishAsyncLoads(bool wait);
void ShutdownImages();

}  // namespace kit::detail
