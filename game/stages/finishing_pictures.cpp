#include "game/stages/finishing_pictures.h"

#include <map>
#include <utility>
#include <vector>

#include "engine/media/app_class.h"
#include "engine/media/draw_field.h"
#include "engine/media/graph_control.h"
#include "game/stages/background_layers.h"
#include "kit/graphics.h"

namespace stage_bg {
namespace {

// The composed screen at internal scale 1: the size of every view.
constexpr int kViewWidth = 1280;
constexpr int kViewHeight = 720;

constexpr const char* kLayersPictureName = "background-layers-picture";
constexpr StringCode kLayersPicture = StrCode("background-layers-picture");

// The finishing pass's own priorities, on the field that draws a tiled
// picture: enough for the haze's and the pattern's.
constexpr int kTileFieldPriorities = kPatternPriority + 1;

// A sprite's graph when it is loaded and drawn as one plain image; -1 else.
int PlainSpriteGraph(uint64_t family, uint64_t id) {
    GraphControl& graphs = GraphControl::GetInstance();
    const SpriteEntry* entry = graphs.FindSprite(family, id);
    if (entry == nullptr || entry->hasVariants) return -1;
    const SpriteInfo* sprite = graphs.GetSpriteInfo(entry->index);
    if (sprite == nullptr || sprite->sliceList != nullptr || sprite->graphHandle == -1) return -1;
    if (!kit::IsImageAlive(sprite->graphHandle) || kit::CheckLoadPending(sprite->graphHandle) != 0) return -1;
    if (sprite->file != nullptr && sprite->file->graphHandle != -1 &&
        kit::CheckLoadPending(sprite->file->graphHandle) != 0)
        return -1;
    return sprite->graphHandle;
}

// A sliding picture: its tiles drawn (by `queueAt`) from `marginX` pixels
// right of the corner of a screen `marginX` + `reachX` x `reachY` pixels
// larger than the window, read through views of the window's size. The
// margin holds nothing, as the window does left of tiles drawn right of its
// corner.
struct TiledPicture {
    uint64_t family;
    int marginX;
    int reachX;
    int reachY;
    void (*queueAt)(DrawField*, int x);
    int priority;
    int screen = -1;
    int drawnFrom = -1;  // the sprite's graph when the screen was drawn
    int draws = 0;
    std::map<std::pair<int, int>, int> views;
};

void QueuePatternAt(DrawField* field, int x) { queueFinishingPatternAt(field, x, 0); }

// The haze slides left by up to one tile less a pixel; the pattern's top
// left tile lies up to one tile up and left of the window's corner, or up
// to one tile right of it (the door scene's pattern slides in from there).
TiledPicture g_haze{.family = kHazeSprite, .marginX = 0, .reachX = kHazeTile - 1, .reachY = 0,
                    .queueAt = queueFinishingHazeAt, .priority = kHazePriority};
TiledPicture g_pattern{.family = kPatternSprite, .marginX = kPatternTile, .reachX = kPatternTile,
                       .reachY = kPatternTile, .queueAt = QueuePatternAt, .priority = kPatternPriority};

// The tiles drawn as the finishing pass draws them into its screens, onto
// the picture's own screen: culled against that screen, not the window.
void DrawTiles(TiledPicture& picture, int width, int height) {
    GraphControl& graphs = GraphControl::GetInstance();
    const DrawGlobals savedGlobals = graphs.drawGlobals;
    ScreenInfo* savedScreen = graphs.currentScreen;
    const int previousTarget = kit::GetDrawScreen();
    graphs.drawGlobals.drawAreaWidth = width;
    graphs.drawGlobals.drawAreaHeight = height;
    graphs.drawGlobals.drawScale = 1.0;
    graphs.drawGlobals.inverseDrawScale = 1.0;
    graphs.currentScreen = nullptr;
    kit::SetDrawScreen(picture.screen);
    kit::ClearDrawScreen();
    DrawField tiles(kTileFieldPriorities);
    picture.queueAt(&tiles, picture.marginX);
    tiles.shoot(0, picture.priority, picture.priority, 0.0, 0.0, 1.0);
    kit::SetDrawScreen(previousTarget);
    graphs.currentScreen = savedScreen;
    graphs.drawGlobals = savedGlobals;
}

void Release(TiledPicture& picture) {
    if (picture.screen != -1 && kit::IsImageAlive(picture.screen)) kit::DeleteImage(picture.screen);
    picture.screen = -1;
    picture.drawnFrom = -1;
    picture.draws = 0;
    picture.views.clear();
}

// The window-sized view of the picture at (x, y) in window pixels (where
// its tiles would be drawn), the picture drawn first when its sprite's graph
// changed or its screen is gone; -1 when the picture cannot serve it.
int ViewAt(TiledPicture& picture, int x, int y) {
    const int dx = picture.marginX - x, dy = -y;
    if (dx < 0 || dy < 0 || dx > picture.marginX + picture.reachX || dy > picture.reachY) return -1;
    const int graph = PlainSpriteGraph(picture.family, 0);
    if (graph == -1) return -1;
    const bool alive = picture.screen != -1 && kit::IsImageAlive(picture.screen);
    if (!alive || picture.drawnFrom != graph) {
        const int draws = picture.draws;
        Release(picture);
        picture.draws = draws;
        const int width = kViewWidth + picture.marginX + picture.reachX, height = kViewHeight + picture.reachY;
        picture.screen = kit::MakeScreen(width, height, true);
        if (picture.screen == -1) return -1;
        DrawTiles(picture, width, height);
        picture.drawnFrom = graph;
        ++picture.draws;
    }
    const auto found = picture.views.find({dx, dy});
    if (found != picture.views.end()) return found->second;
    const int view = kit::DeriveImage(dx, dy, kViewWidth, kViewHeight, picture.screen);
    if (view != -1) picture.views.emplace(std::pair{dx, dy}, view);
    return view;
}

// What a layer job draws, for telling whether the layers picture still
// holds this frame's layers.
struct LayerDraw {
    uint64_t family, id;
    int graph;
    double x, y, scaleX, scaleY, angle, originX, originY;
    int blendMode, blendParam, color;
    bool mirror;
    double clipX, clipY;
    bool operator==(const LayerDraw&) const = default;
};

// The layers picture's record: its screen's graph when drawn, and the jobs
// it holds (`known` false when some job could not be described).
struct LayersPicture {
    int graph = -1;
    bool known = false;
    std::vector<LayerDraw> jobs;
    int draws = 0;
};
LayersPicture g_layers;

bool IsPlainJob(const DrawJob& job) {
    return job.partialFlags == 0 && !job.repeatAcrossByFrame && !job.repeatDownByFrame && !job.repeatAcross &&
           !job.repeatDown && !job.circular && !job.glyph && !job.fixedCell && !job.filtered && !job.graphBlend;
}

// The layer priority's jobs described; false when one cannot be (then the
// picture is drawn again every frame).
bool DescribeLayers(const DrawField& field, std::vector<LayerDraw>* out) {
    const DrawJobList& list = field.priorities[kLayerPriority];
    if (!list.fastJobs.empty()) return false;
    out->clear();
    for (const DrawJob& job : list.spriteJobs) {
        if (!IsPlainJob(job) || job.id == GraphCtrl::id_CurrentLanguage) return false;
        const int graph = PlainSpriteGraph(job.family, job.id);
        if (graph == -1) return false;
        const int frame = job.clipFrame >= 0 && job.clipFrame < DrawField::kClipFrames ? job.clipFrame : 0;
        const ClipRect& clip = field.clipFrames[frame];
        out->push_back({job.family, job.id, graph, job.x, job.y, job.scaleX, job.scaleY, job.angle, job.originX,
                        job.originY, job.blendMode, job.blendParam, job.color, job.mirror, clip.x, clip.y});
    }
    return true;
}

bool HasJobs(const DrawField& field, int priority) {
    const DrawJobList& list = field.priorities[priority];
    return !list.spriteJobs.empty() || !list.fastJobs.empty();
}

bool IsWindowSized(int graph) {
    int w = 0, h = 0;
    return graph != -1 && kit::GetImageSize(graph, &w, &h) == 0 && w == kViewWidth && h == kViewHeight;
}

// Whether this frame's finishing pass may be drawn from the pictures.
bool PicturesServe(const DrawField& field) {
    if (GraphControl::GetInstance().advancedDrawing == 0) return false;
    if (AppClass::GetInstance().GetInternalScale() != 1.0) return false;
    if (static_cast<int>(field.priorities.size()) <= kFinishingBlendPriority) return false;
    if (field.shakeOn || field.offsetX != 0.0 || field.offsetY != 0.0) return false;
    const int frame = field.currentClipFrame >= 0 && field.currentClipFrame < DrawField::kClipFrames
                          ? field.currentClipFrame
                          : 0;
    if (field.clipFrames[frame].x != 0.0 || field.clipFrames[frame].y != 0.0) return false;
    return !HasJobs(field, kHazePriority) && !HasJobs(field, kPatternPriority) &&
           !HasJobs(field, kFinishingBlendPriority);
}

// The layers picture's graph holding this frame's layers, which leave the
// field either way; -1 when it cannot be had.
int LayersGraph(DrawField* field) {
    GraphControl& graphs = GraphControl::GetInstance();
    if (graphs.FindScreen(kLayersPicture) == nullptr) graphs.CreateScreenOnFirstUse(kLayersPictureName, 1.0);
    const int graph = graphs.ScreenGraph(kLayersPicture);
    if (!IsWindowSized(graph)) return -1;
    std::vector<LayerDraw> jobs;
    const bool known = DescribeLayers(*field, &jobs);
    if (known && g_layers.known && g_layers.graph == graph && g_layers.jobs == jobs) {
        field->shoot(DrawFamily::DeleteOnly, kLayerPriority, kLayerPriority, 0.0, 0.0, 1.0);
        return graph;
    }
    const int previousTarget = kit::GetDrawScreen();
    kit::SetDrawScreen(graph);
    kit::ClearDrawScreen();
    kit::SetDrawScreen(previousTarget);
    field->shoot(kLayersPicture, kLayerPriority, kLayerPriority, 0.0, 0.0, 1.0);
    g_layers.graph = graph;
    g_layers.known = known;
    g_layers.jobs = std::move(jobs);
    ++g_layers.draws;
    return graph;
}

}  // namespace

bool composeFromPictures(DrawField* field, const FinishingPlacement& at, double strength) {
    if (!PicturesServe(*field)) return false;
    const int haze = ViewAt(g_haze, at.hazeX, 0);
    const int pattern = ViewAt(g_pattern, at.patternX, at.patternY);
    if (haze == -1 || pattern == -1) return false;
    const int layers = LayersGraph(field);
    if (layers == -1) return false;
    // The haze blend over the layers picture, then the pattern blend over
    // its result, as the tile pass's screens do them, drawn where the
    // composed picture would be: one pass straight onto the background,
    // without the composed screen between.
    field->queueGraphBlendChain({.bottom = layers, .top1 = haze, .top2 = pattern,
                                 .ratio1 = finishingHazeRatio(strength), .type1 = kGraphBlendHaze,
                                 .ratio2 = finishingPatternRatio(strength), .type2 = kGraphBlendPattern,
                                 .priority = kComposedPriority});
    // Its lists are empty now: the shoot leaves the screen stack, the draw
    // target and the draw state as the tile-drawing pass's last shoot does.
    field->shoot(kComposedScreen, kLayerPriority, kFinishingBlendPriority, 0.0, 0.0, 1.0);
    return true;
}

void releaseFinishingPictures() {
    Release(g_haze);
    Release(g_pattern);
    // The layers' screen stays registered without a graph, made again when
    // it is next drawn into.
    GraphControl::GetInstance().ReleaseScreenGraph(kLayersPicture);
    g_layers = LayersPicture{};
}

FinishingPictureDraws finishingPictureDraws() { return {g_haze.draws, g_pattern.draws, g_layers.draws}; }

}  // namespace stage_bg
