#include "raster_frames.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "kit/log.h"
#include "repeated_screens.h"

namespace kit::detail {
namespace {

enum class StepKind { Clear, Batch, GraphBlend, Filter };

// A surface a skipped step read, with its version then.
struct StepSource {
    GLuint tex = 0;
    uint64_t version = 0;
};

// One skipped step into a surface. A pass keeps copies of its surfaces, and
// its rectangles point at them when it is drawn.
struct SkippedStep {
    StepKind kind = StepKind::Clear;
    float rgba[4] = {0, 0, 0, 0};
    BatchKey key;
    std::vector<Vertex> vertices;
    GraphBlendPass blend{};
    FilterPass filter{};
    Surface surfaces[4];
    StepSource sources[3];
    int sourceCount = 0;
};

struct SurfaceMark {
    Surface surface;              // as last seen, for drawing its steps
    int64_t clearedInFrame = -1;  // the frame of its last whole clear
    int64_t clearedBefore = -1;   // the frame of the clear before, in an earlier frame
    uint64_t version = 0;         // counts every clear and draw into it
    bool stale = false;           // its picture lacks skipped steps
    bool replayable = true;       // ... which `steps` holds, all of them
    bool warned = false;
    bool materialising = false;   // its steps are being drawn (a cycle stops there)
    std::vector<SkippedStep> steps;
};

struct RasterFrames {
    bool onlyScreenshots = false;
    int64_t frame = 0;
    bool photographed = true;
    std::unordered_map<GLuint, SurfaceMark> marks;
};

RasterFrames g_raster;

bool Skipping() { return g_raster.onlyScreenshots && !g_raster.photographed; }

// A surface cleared in this frame and in the one before is redrawn every
// frame: its drawing can wait. A cache is cleared once and then read for
// many frames, so its drawing never does.
bool RedrawnEachFrame(const SurfaceMark& mark) {
    return mark.clearedInFrame == g_raster.frame && mark.clearedBefore == g_raster.frame - 1;
}

SurfaceMark* Find(GLuint tex) {
    const auto found = g_raster.marks.find(tex);
    return found == g_raster.marks.end() ? nullptr : &found->second;
}

uint64_t VersionOf(GLuint tex) {
    const SurfaceMark* mark = Find(tex);
    return mark ? mark->version : 0;
}

void AddSource(SkippedStep& step, GLuint tex) { step.sources[step.sourceCount++] = {tex, VersionOf(tex)}; }

// Keeps a copy of the rectangle's surface in the step.
void KeepSurface(SkippedStep& step, int slot, const PassRect& rect) {
    if (rect.s) step.surfaces[slot] = *rect.s;
}

void PointAt(PassRect& rect, const Surface& kept) {
    if (rect.s) rect.s = &kept;
}

void DrawStep(const SurfaceMark& mark, SkippedStep& step) {
    switch (step.kind) {
        case StepKind::Clear:
            Backend().clear(mark.surface, step.rgba[0], step.rgba[1], step.rgba[2], step.rgba[3]);
            break;
        case StepKind::Batch:
            Backend().drawBatch(step.key, step.vertices.data(), step.vertices.size());
            break;
        case StepKind::GraphBlend:
            PointAt(step.blend.src, step.surfaces[0]);
            PointAt(step.blend.blend, step.surfaces[1]);
            PointAt(step.blend.dest, step.surfaces[2]);
            PointAt(step.blend.blend2, step.surfaces[3]);
            Backend().graphBlend(step.blend);
            break;
        case StepKind::Filter:
            PointAt(step.filter.src, step.surfaces[0]);
            PointAt(step.filter.map, step.surfaces[1]);
            PointAt(step.filter.dest, step.surfaces[2]);
            Backend().filter(step.filter);
            break;
    }
}

// The whole surface is written anew (a clear, or a pass over all of it):
// what was skipped before no longer shows, and the frame counts towards
// "redrawn each frame".
void NoteWholeWrite(SurfaceMark& mark, const Surface& s) {
    mark.surface = s;
    ++mark.version;
    if (mark.clearedInFrame != g_raster.frame) {
        mark.clearedBefore = mark.clearedInFrame;
        mark.clearedInFrame = g_raster.frame;
    }
    mark.steps.clear();
    mark.replayable = true;
    mark.stale = false;
}

bool CoversWhole(const PassRect& rect) {
    return rect.s && rect.x == 0 && rect.y == 0 && rect.w == rect.s->w && rect.h == rect.s->h;
}

// A new step into the surface of `mark`, kept while its picture can still
// be drawn from its steps.
SkippedStep* NewStep(SurfaceMark& mark, StepKind kind) {
    ++mark.version;
    mark.stale = true;
    if (!mark.replayable) return nullptr;
    mark.steps.emplace_back();
    mark.steps.back().kind = kind;
    return &mark.steps.back();
}

// Draws what was skipped into the surface of `tex`, when every step can
// still be drawn as it would have been.
void Materialise(GLuint tex) {
    SurfaceMark* mark = Find(tex);
    if (mark == nullptr || !mark->stale || !mark->replayable || mark->materialising) return;
    mark->materialising = true;
    for (const SkippedStep& step : mark->steps) {
        for (int i = 0; i < step.sourceCount; ++i) {
            Materialise(step.sources[i].tex);
            const SurfaceMark* source = Find(step.sources[i].tex);
            if (VersionOf(step.sources[i].tex) != step.sources[i].version || (source && source->stale)) {
                mark->replayable = false;
                mark->materialising = false;
                return;
            }
        }
    }
    mark->materialising = false;
    for (SkippedStep& step : mark->steps) DrawStep(*mark, step);
    mark->steps.clear();
    mark->stale = false;
}

}  // namespace

bool ChooseRasterMode() {
    const char* env = std::getenv("KIT_RASTER");
    const std::string want = env ? env : "";
    g_raster = RasterFrames{};
    if (want.empty() || want == "all") return true;
    if (want == "screenshots") {
        // A backend that takes no pixels rasterises nothing anyway.
        g_raster.onlyScreenshots = Backend().takesPixels;
        LogMessage(LogLevel::Info, "kit::Init", "KIT_RASTER=screenshots: only photographed frames are rasterised");
        return true;
    }
    LogMessage(LogLevel::Fatal, "kit::Init", "KIT_RASTER=%s is not a raster mode (all or screenshots)", want.c_str());
    return false;
}

bool SkipsDrawOf(const Surface& target) {
    const SurfaceMark* mark = Skipping() ? Find(target.tex) : nullptr;
    return mark != nullptr && RedrawnEachFrame(*mark);
}

void BeginRasterFrame(bool photographed) {
    ++g_raster.frame;
    g_raster.photographed = photographed;
}

bool RasterSkipsFrames() { return g_raster.onlyScreenshots; }

bool PresentsThisFrame() { return !Skipping(); }

bool SkipsClear(const Surface& s, const float rgba[4]) {
    // A clear before the first frame makes the surface; it says nothing of
    // how often the surface is redrawn.
    if (!g_raster.onlyScreenshots || g_raster.frame == 0) return false;
    SurfaceMark& mark = g_raster.marks[s.tex];
    NoteWholeWrite(mark, s);
    mark.stale = Skipping() && RedrawnEachFrame(mark);
    if (mark.stale) {
        SkippedStep step;
        step.kind = StepKind::Clear;
        for (int i = 0; i < 4; ++i) step.rgba[i] = rgba[i];
        mark.steps.push_back(std::move(step));
    }
    return mark.stale;
}

void NoteWholeDraw(const Surface& target) {
    if (g_raster.onlyScreenshots && g_raster.frame > 0) NoteWholeWrite(g_raster.marks[target.tex], target);
}

bool SkipsBatch(const Surface& target, const BatchKey& key, const Vertex* v, size_t count) {
    if (!Skipping()) return false;
    SurfaceMark* mark = Find(target.tex);
    if (mark == nullptr || !RedrawnEachFrame(*mark)) return false;
    if (SkippedStep* step = NewStep(*mark, StepKind::Batch)) {
        step->key = key;
        step->vertices.assign(v, v + count);
        AddSource(*step, key.tex);
    }
    return true;
}

bool SkipsGraphBlend(const GraphBlendPass& pass) {
    // A pass into a destination that is none of its sources writes every
    // pixel of its rectangle from them alone, unless it is drawn over the
    // destination (which the blend stage reads).
    if (!pass.Over() && CoversWhole(pass.dest) && pass.dest.s->tex != pass.src.s->tex &&
        pass.dest.s->tex != pass.blend.s->tex)
        BeforeScreenOverwrite(*pass.dest.s);
    if (g_raster.onlyScreenshots && g_raster.frame > 0 && !pass.Over() && CoversWhole(pass.dest))
        NoteWholeWrite(g_raster.marks[pass.dest.s->tex], *pass.dest.s);
    SurfaceMark* mark = Skipping() ? Find(pass.dest.s->tex) : nullptr;
    if (mark == nullptr || !RedrawnEachFrame(*mark)) return false;
    if (SkippedStep* step = NewStep(*mark, StepKind::GraphBlend)) {
        step->blend = pass;
        KeepSurface(*step, 0, pass.src);
        KeepSurface(*step, 1, pass.blend);
        KeepSurface(*step, 2, pass.dest);
        KeepSurface(*step, 3, pass.blend2);
        AddSource(*step, pass.src.s->tex);
        AddSource(*step, pass.blend.s->tex);
        if (pass.Chained()) AddSource(*step, pass.blend2.s->tex);
    }
    return true;
}

bool SkipsFilter(const FilterPass& pass) {
    if (g_raster.onlyScreenshots && g_raster.frame > 0 && CoversWhole(pass.dest))
        NoteWholeWrite(g_raster.marks[pass.dest.s->tex], *pass.dest.s);
    SurfaceMark* mark = Skipping() ? Find(pass.dest.s->tex) : nullptr;
    if (mark == nullptr || !RedrawnEachFrame(*mark)) return false;
    if (SkippedStep* step = NewStep(*mark, StepKind::Filter)) {
        step->filter = pass;
        KeepSurface(*step, 0, pass.src);
        KeepSurface(*step, 1, pass.map);
        KeepSurface(*step, 2, pass.dest);
        AddSource(*step, pass.src.s->tex);
        if (pass.map.s) AddSource(*step, pass.map.s->tex);
    }
    return true;
}

void BeforeRasterDraw(const Surface& target, const Surface& source) {
    BeforeScreenRead(source);
    BeforeScreenWrite(target);
    BeforeRasterBatch(target, source);
}

void BeforeRasterBatch(const Surface& target, const Surface& source) {
    if (!g_raster.onlyScreenshots) return;
    Materialise(source.tex);
    Materialise(target.tex);
    const SurfaceMark* from = Find(source.tex);
    SurfaceMark* into = Find(target.tex);
    const bool taints = from && from->stale;
    if (into == nullptr && !taints) return;
    if (into == nullptr) into = &g_raster.marks[target.tex];
    into->surface = target;
    ++into->version;
    if (taints) {
        into->stale = true;
        into->replayable = false;
        into->steps.clear();
    }
}

void BeforeRasterRead(const Surface& source) {
    BeforeScreenRead(source);
    if (g_raster.onlyScreenshots) Materialise(source.tex);
}

void NoteReadBack(const Surface& s) {
    BeforeScreenRead(s);
    if (!g_raster.onlyScreenshots) return;
    Materialise(s.tex);
    SurfaceMark* mark = Find(s.tex);
    if (mark == nullptr || !mark->stale || mark->warned) return;
    mark->warned = true;
    LogMessage(LogLevel::Warning, "kit::ReadBackRgba",
               "KIT_RASTER=screenshots: surface %u read back after its drawing was skipped (frame %lld); "
               "its picture may be wrong",
               static_cast<unsigned>(s.tex), static_cast<long long>(g_raster.frame));
}

void TradeRasterSurfaces(const Surface& a, const Surface& b) {
    ForgetScreenRepeats(a.tex);
    ForgetScreenRepeats(b.tex);
    if (!g_raster.onlyScreenshots) return;
    // A step that sampled either read the picture the other now holds.
    for (auto& [other, mark] : g_raster.marks) {
        for (const SkippedStep& step : mark.steps) {
            for (int i = 0; i < step.sourceCount; ++i) {
                if (step.sources[i].tex == a.tex || step.sources[i].tex == b.tex) mark.replayable = false;
            }
        }
    }
    // Each picture's history goes with it: a screen redrawn every frame
    // stays one, though its pixels now live in the other texture.
    auto take = [](GLuint tex) {
        std::optional<SurfaceMark> mark;
        const auto found = g_raster.marks.find(tex);
        if (found != g_raster.marks.end()) {
            mark = std::move(found->second);
            g_raster.marks.erase(found);
        }
        return mark;
    };
    std::optional<SurfaceMark> markA = take(a.tex), markB = take(b.tex);
    if (markA) {
        markA->surface.tex = b.tex;
        markA->surface.fbo = b.fbo;
        g_raster.marks.emplace(b.tex, std::move(*markA));
    }
    if (markB) {
        markB->surface.tex = a.tex;
        markB->surface.fbo = a.fbo;
        g_raster.marks.emplace(a.tex, std::move(*markB));
    }
}

void ForgetRasterSurface(unsigned tex) {
    ForgetScreenRepeats(tex);
    if (!g_raster.onlyScreenshots) return;
    g_raster.marks.erase(tex);
    // A step that sampled it cannot be drawn any more.
    for (auto& [other, mark] : g_raster.marks) {
        for (const SkippedStep& step : mark.steps) {
            for (int i = 0; i < step.sourceCount; ++i) {
                if (step.sources[i].tex == tex) mark.replayable = false;
            }
        }
    }
}

}  // namespace kit::detail
