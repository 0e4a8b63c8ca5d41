// The null renderer: surfaces keep their sizes and get ids, draws are
// batched and counted by the shared code above, and nothing is rasterised.
// No GL context exists under it, so nothing here may call GL.
#include "render_core.h"

namespace kit::detail {
namespace {

// Ids stand in for GL names so batching sees distinct textures and targets.
// Never reused, which GL may do; batching only compares the pending key with
// the next, and a freed surface flushes first, so the counts agree.
GLuint g_nextId = 1;

bool NullInit() {
    return true;
}
void NullShutdown() {}

bool NullMakeSurface(Surface& s, const uint8_t*, bool withFbo) {
    s.tex = g_nextId++;
    s.fbo = withFbo ? g_nextId++ : 0;
    return true;
}

void NullFreeSurface(Surface& s) {
    s.tex = 0;
    s.fbo = 0;
}

void NullClear(const Surface&, float, float, float, float) {}
bool NullDrawBatch(const BatchKey&, const Vertex*, size_t) {
    return true;
}
void NullPresent(const PresentPlan&, int, int) {}
bool NullReadPixels(const Surface&, int, int, int, int, uint8_t*) {
    return false;
}
bool NullReadWindow(int, int, uint8_t*) {
    return false;
}
int NullGraphBlend(const GraphBlendPass&) {
    return 1;
}
// The blur runs as two passes under GL; the count follows.
int NullFilter(const FilterPass& pass) {
    return pass.filter == 1 ? 2 : 1;
}

}  // namespace

const RenderBackend kNullBackend = {
    "null",
    false,
    false,
    NullInit,
    NullShutdown,
    NullMakeSurface,
    NullFreeSurface,
    NullClear,
    NullDrawBatch,
    NullPresent,
    NullReadPixels,
    NullReadWindow,
    NullGraphBlend,
    NullFilter,
};

}  // namespace kit::detail
