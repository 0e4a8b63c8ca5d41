/*
 * Turns draw jobs into kit draw calls on the current draw screen. DrawField::drawSprite is the
 * entry point. It sends screen-space and high-blend modes through work screens or alpha-kept
 * redraws, and hands text, compiled text, primitives and blend chains to their own drawers. Every
 * other job is resolved to a SpriteInfo (a whole kit image, a screen, or a dictionary entry with
 * language and size variants) and passed to drawSpriteRecord. That function loads missing groups,
 * filters through a work sprite, sets colour and blend, then places, cuts and tiles the sprite,
 * drawing each tile through the free executors, which scale field pixels to target pixels and
 * cull. Shared state is the DrawField's glyph pen and high-blend flags, the kit's current screen,
 * blend and bright, and the parts' draw record, which is filled only while recordDraws is on.
 */
#include "engine/media/draw_job_execution.h"

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "engine/base/look_basics.h"
#include "engine/media/app_class.h"
#include "engine/media/draw_field.h"
#include "engine/media/font_control.h"
#include "engine/media/media_parts.h"
#include "engine/media/primitive.h"
#include "kit/graphics.h"

// Returned by reference: Record appends to this vector, so a pointer Record hands back stays valid
// only until the next push_back, which may reallocate.
std::vector<ExecutedDraw>& RecordedDraws() { return *CurrentMediaParts().recordedDraws; }

namespace {

// Pi / 180 to ten digits: 90 degrees gives about 1.5708 radians.
constexpr double kDegToRad = 0.0174532925;
// A job id meaning "the current language": DictionaryEntryOf routes such jobs to LanguageVariant,
// which also tries it last as a plain key.
constexpr uint64_t kCurrentLanguageId = 0x7268e1d413440f37ULL;

// The record kept while recordDraws is on, else null.
ExecutedDraw* Record(ExecutedDraw::Kind kind, uint64_t family, uint64_t id, double x, double y, double shootScale,
                     double offsetX, double offsetY, bool targetUnscaled) {
    // With recording off nothing is stored, so callers that fill extra fields must check for null.
    if (!*CurrentMediaParts().recordDraws) return nullptr;
    ExecutedDraw draw;
    draw.kind = kind;
    draw.family = family;
    draw.id = id;
    draw.x = x;
    draw.y = y;
    draw.shootScale = shootScale;
    draw.offsetX = offsetX;
    draw.offsetY = offsetY;
    draw.targetUnscaled = targetUnscaled;
    // The screen current at the time of the call, so a draw made inside a work screen is recorded
    // against that work screen, not the final target.
    draw.drawTarget = kit::GetDrawScreen();
    RecordedDraws().push_back(draw);
    return &RecordedDraws().back();
}

// Factor from field pixels to target pixels.
double TargetFactor(bool targetUnscaled, double factor) {
    // Example: internal scale 2, drawScale 1.5, factor 1 give 3, so field x 10 lands at target x
    // 30. With targetUnscaled the internal scale is left out.
    const double internal = targetUnscaled ? 1.0 : AppClass::GetInstance().GetInternalScale();
    return internal * GraphControl::GetInstance().drawGlobals.drawScale * factor;
}

// True (and counted) when the rough radius keeps the draw off the target.
bool Culled(double x, double y, double cx, double cy, int width, int height, double sx, double sy,
            bool integerArea) {
    DrawGlobals& drawGlobals = GraphControl::GetInstance().drawGlobals;
    // A width or height of -1 means "never cull": the job is still counted as drawn.
    if (width == -1 || height == -1) {
        ++drawGlobals.drawnJobs;
        return false;
    }
    // A deliberately loose radius: the pivot plus the size, times the sum of the scales,
    // truncated. Example: cx = cy = 16, a 32 x 32 cell and scale 1 on both axes give r = 192.
    const double r = std::trunc((cx + cy + width + height) * (sx + sy));
    double areaW = drawGlobals.drawAreaWidth;
    double areaH = drawGlobals.drawAreaHeight;
    // Int executors compare against the area as stored; the others first multiply it by
    // inverseDrawScale.
    if (!integerArea) {
        areaW *= drawGlobals.inverseDrawScale;
        areaH *= drawGlobals.inverseDrawScale;
    }
    // Culled only when the whole radius lies past one edge; positions here are field coordinates,
    // before the target factor is applied.
    if (x + r < 0 || y + r < 0 || x - r > areaW || y - r > areaH) {
        ++drawGlobals.culledJobs;
        return true;
    }
    ++drawGlobals.drawnJobs;
    return false;
}

// Draws `draw(dx, dy)` in black at the four neighbours one target pixel away.
template <typename Draw>
void Outline(bool outline, Draw draw) {
    // Callers add the offsets after scaling by the target factor, so each black copy sits one
    // target pixel away. The main draw comes after, on top. The brightness is saved and restored
    // so the main draw keeps its colour.
    if (!outline) return;
    int r = 0, g = 0, b = 0;
    kit::GetDrawBright(&r, &g, &b);
    kit::SetDrawBright(0, 0, 0);
    draw(-1.0, 0.0);
    draw(1.0, 0.0);
    draw(0.0, -1.0);
    draw(0.0, 1.0);
    kit::SetDrawBright(r, g, b);
}

void SetBrightFromColor(int color) {
    // Reads job colours as 0xRRGGBB, so 0x80FF20 gives bright (128, 255, 32). Bits above the low
    // 24 are dropped.
    kit::SetDrawBright((color >> 16) & 0xff, (color >> 8) & 0xff, color & 0xff);
}

// The work-screen triple of the current target's size with its first
// `count` screens made, or null.
WorkScreens* WorkScreensOfTarget(GraphControl& graphs, int count) {
    int w = 0, h = 0;
    // A nonzero result means the size could not be read; callers then draw nothing and return 0.
    if (kit::GetImageSize(kit::GetDrawScreen(), &w, &h) != 0) return nullptr;
    return graphs.UseWorkScreens(w, h, count);
}

// The entry standing for the current language in `family`.
// The family need not hold the current-language id itself: a family with only
// a "universal" sprite still draws it. Null when nothing stands for it.
SpriteEntry* LanguageVariant(tsl::robin_map<uint64_t, std::unique_ptr<SpriteEntry>>& family) {
    // Tried in order: the app's language, "universal", "japanese", key 0, then the
    // current-language id itself. The first key present with a non-null entry wins.
    const uint64_t choices[] = {AppClass::GetInstance().GetLanguage(), StrCode("universal"), StrCode("japanese"),
                                0, kCurrentLanguageId};
    for (uint64_t id : choices) {
        auto it = family.find(id);
        if (it != family.end() && it->second) return it->second.get();
    }
    return nullptr;
}

// Applies filter `kind` from `source` into `dest`; false for an unknown kind.
bool ApplyFilter(int kind, const int* p, int source, int dest) {
    // Maps job filter kinds 1 to 11 onto kit FilterBlt modes with leading arguments taken from p.
    // Each case reads up to five ints from p. Kind 3 is the down-scale that FilteredImage divides
    // the cell by p[0] for. Kind 0 or an unknown kind returns false, and the source stays
    // unfiltered.
    switch (kind) {
        case 1: kit::FilterBlt(source, dest, 0, p[0], p[1]); return true;
        case 2: kit::FilterBlt(source, dest, 1, p[0], p[1]); return true;
        case 3: kit::FilterBlt(source, dest, 2, p[0]); return true;
        case 4: kit::FilterBlt(source, dest, 3, p[0], p[1], 0); return true;
        case 5: kit::FilterBlt(source, dest, 3, p[0], p[1], 1, p[2], p[3]); return true;
        case 6: kit::FilterBlt(source, dest, 5, 1, p[0], p[1], p[2]); return true;
        case 7: kit::FilterBlt(source, dest, 5, 0, p[0], p[1], p[2]); return true;
        case 8: kit::FilterBlt(source, dest, 6); return true;
        case 9: kit::FilterBlt(source, dest, 7, p[0], p[1], p[2], p[3], p[4]); return true;
        case 10: kit::FilterBlt(source, dest, 8, p[0], p[1], p[2], p[3], p[4]); return true;
        case 11: kit::FilterBlt(source, dest, 9, p[0], p[1]); return true;
        default: return false;
    }
}

}  // namespace

// ---- executors ----

int drawWholeImageInt(double x, double y, double cx, double cy, double sx, double sy, double angle, int image,
                      bool mirror, int width, int height, bool targetUnscaled, double factor, bool outline) {
    // The factor is computed before culling, but Culled tests the unscaled field position.
    const double k = TargetFactor(targetUnscaled, factor);
    if (Culled(x, y, cx, cy, width, height, sx, sy, true)) return 0;
    // The scaled position is truncated once, so the outline copies and the main draw share the
    // same integer base.
    const int px = static_cast<int>(x * k);
    const int py = static_cast<int>(y * k);
    Outline(outline, [&](double dx, double dy) {
        kit::DrawRotaImage3(px + static_cast<int>(dx), py + static_cast<int>(dy), static_cast<int>(cx),
                            static_cast<int>(cy), sx * k, sy * k, angle, image, true, mirror);
    });
    // Returns the kit's result; a culled draw returns 0 without drawing.
    return kit::DrawRotaImage3(px, py, static_cast<int>(cx), static_cast<int>(cy), sx * k, sy * k, angle, image, true,
                               mirror);
}

// Keeps subpixel positions. The pivot is passed in image pixels, since the scales sx·k and sy·k
// are applied around it.
int drawWholeImageFloat(double x, double y, double cx, double cy, double sx, double sy, double angle, int image,
                        bool mirror, int width, int height, bool targetUnscaled, double factor, bool outline) {
    const double k = TargetFactor(targetUnscaled, factor);
    if (Culled(x, y, cx, cy, width, height, sx, sy, false)) return 0;
    Outline(outline, [&](double dx, double dy) {
        kit::DrawRotaImage3F(static_cast<float>(x * k + dx), static_cast<float>(y * k + dy), static_cast<float>(cx),
                             static_cast<float>(cy), sx * k, sy * k, angle, image, true, mirror);
    });
    return kit::DrawRotaImage3F(static_cast<float>(x * k), static_cast<float>(y * k), static_cast<float>(cx),
                                static_cast<float>(cy), sx * k, sy * k, angle, image, true, mirror);
}

// Draws only the sub-rectangle left/top/rectWidth/rectHeight of the image, rotated about cx, cy
// within that rectangle.
int drawImageRectInt(double x, double y, int left, int top, int rectWidth, int rectHeight, double cx, double cy,
                     double sx, double sy, double angle, int image, bool mirror, int width, int height,
                     bool targetUnscaled, double factor, bool outline) {
    const double k = TargetFactor(targetUnscaled, factor);
    if (Culled(x, y, cx, cy, width, height, sx, sy, false)) return 0;
    const int px = static_cast<int>(x * k);
    const int py = static_cast<int>(y * k);
    Outline(outline, [&](double dx, double dy) {
        kit::DrawRectRotaImage3(px + static_cast<int>(dx), py + static_cast<int>(dy), left, top, rectWidth,
                                rectHeight, static_cast<int>(cx), static_cast<int>(cy), sx * k, sy * k, angle, image,
                                true, mirror);
    });
    return kit::DrawRectRotaImage3(px, py, left, top, rectWidth, rectHeight, static_cast<int>(cx),
                                   static_cast<int>(cy), sx * k, sy * k, angle, image, true, mirror);
}

int drawImageRectFloat(double x, double y, int left, int top, int rectWidth, int rectHeight, double cx, double cy,
                       double sx, double sy, double angle, int image, bool mirror, int width, int height,
                       bool targetUnscaled, double factor, bool outline) {
    const double k = TargetFactor(targetUnscaled, factor);
    if (Culled(x, y, cx, cy, width, height, sx, sy, false)) return 0;
    Outline(outline, [&](double dx, double dy) {
        kit::DrawRectRotaImage3F(static_cast<float>(x * k + dx), static_cast<float>(y * k + dy), left, top,
                                 rectWidth, rectHeight, static_cast<float>(cx), static_cast<float>(cy), sx * k,
                                 sy * k, angle, image, true, mirror);
    });
    return kit::DrawRectRotaImage3F(static_cast<float>(x * k), static_cast<float>(y * k), left, top, rectWidth,
                                    rectHeight, static_cast<float>(cx), static_cast<float>(cy), sx * k, sy * k, angle,
                                    image, true, mirror);
}

// No rotation or mirroring: the rectangle is stretched between two corners. Example: x 100, cx 10,
// sx 2, k 1 and rectWidth 20 give x1 80 and x2 120.
int drawImageRectStretched(double x, double y, int left, int top, int rectWidth, int rectHeight, double cx,
                           double cy, double sx, double sy, int image, int width, int height, bool targetUnscaled,
                           double factor, bool outline) {
    const double k = TargetFactor(targetUnscaled, factor);
    if (Culled(x, y, cx, cy, width, height, sx, sy, false)) return 0;
    const double x1 = (x - cx * sx) * k;
    const double y1 = (y - cy * sy) * k;
    const double x2 = x1 + rectWidth * sx * k;
    const double y2 = y1 + rectHeight * sy * k;
    Outline(outline, [&](double dx, double dy) {
        kit::DrawRectExtendImageF(static_cast<float>(x1 + dx), static_cast<float>(y1 + dy),
                                  static_cast<float>(x2 + dx), static_cast<float>(y2 + dy), left, top, rectWidth,
                                  rectHeight, image, true);
    });
    return kit::DrawRectExtendImageF(static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2),
                                     static_cast<float>(y2), left, top, rectWidth, rectHeight, image, true);
}

// Maps an angle in degrees to the point where that ray meets the edge of the square [-1, 1]².
// Angles are normalised into (-45, 315] first. Example: 45 gives (1, 1), the corner; 90 gives
// (about 0, 1).
void squareEdgePoint(double angle, double* ex, double* ey) {
    while (angle > 315.0) angle -= 360.0;
    while (angle <= -45.0) angle += 360.0;
    const float a = static_cast<float>(angle * kDegToRad);
    // Each quarter turn centred on an axis is one side of the square: the coordinate of that side
    // is fixed at ±1 and the other follows from the tangent.
    if (angle <= 45.0) {
        *ex = 1.0;
        *ey = std::tan(a);
    } else if (angle <= 135.0) {
        *ex = 1.0 / std::tan(a);
        *ey = 1.0;
    } else if (angle <= 225.0) {
        *ex = -1.0;
        *ey = -std::tan(a);
    } else {
        *ex = -1.0 / std::tan(a);
        *ey = -1.0;
    }
}

// Draws the given percentage of the image as a fan of textured triangles around the cell's origin
// point, sweeping from startAngle. This is a pie-style gauge that follows the image's square
// outline.
int drawCircularGauge(double x, double y, double originX, double originY, int cellWidth, int cellHeight,
                      double scaleX, double scaleY, int image, double percentage, double startAngle,
                      bool targetUnscaled) {
    if (ExecutedDraw* draw = Record(ExecutedDraw::Kind::Gauge, 0, 0, x, y, 1.0, 0.0, 0.0, targetUnscaled)) {
        draw->image = image;
        draw->cellWidth = cellWidth;
        draw->cellHeight = cellHeight;
        draw->percentage = percentage;
        draw->startAngle = startAngle;
    }

    const double k = TargetFactor(targetUnscaled, 1.0);
    // 100 percent is a full 360 degrees. A negative percentage runs backwards: percentage -25 at
    // start 0 gives start -90 and sweep 90, and start is then normalised to 270.
    double sweep = percentage * 3.6;
    double start = startAngle;
    if (sweep < 0) {
        start += sweep;
        sweep = -sweep;
    }
    while (start > 315.0) start -= 360.0;
    while (start <= -45.0) start += 360.0;
    // The origin is a fraction of the cell with 0.5 at x. Example: originX 0, cellWidth 64 and x
    // 100.7 give 100 - 32 = 68.
    const double centreX = (originX - 0.5) * cellWidth + static_cast<int>(x);
    const double centreY = (originY - 0.5) * cellHeight + static_cast<int>(y);

    double points[8];
    int count = 0;
    // A sweep over 360 degrees draws the whole square through its four corners.
    if (sweep > 360.0) {
        for (double a : {-45.0, 45.0, 135.0, 225.0, 315.0}) points[count++] = a;
    } else {
        // Points are the start, each corner (45 + 90n) strictly inside the sweep, and the end.
        // Start 0 with sweep 90 gives 0, 45 and 90: two triangles, split at the corner so every
        // edge stays on the square.
        points[count++] = start;
        double corner = 45.0;
        while (corner < start) corner += 90.0;
        for (; corner < start + sweep && count < 6; corner += 90.0) points[count++] = corner;
        points[count++] = start + sweep;
    }
    int imageW = 0, imageH = 0;
    kit::GetImageSize(image, &imageW, &imageH);
    // Edge points are scaled by half the full image size times the scale, around the centre. The
    // texture coordinate maps the same edge point from [-1, 1] into [0, 1].
    auto vertex = [&](double angle) {
        double ex = 0, ey = 0;
        squareEdgePoint(angle, &ex, &ey);
        kit::TexturedVertex v{};
        v.x = static_cast<float>((ex * imageW * scaleX * 0.5 + centreX) * k);
        v.y = static_cast<float>((ey * imageH * scaleY * 0.5 + centreY) * k);
        v.u = static_cast<float>(ex * 0.5 + 0.5);
        v.v = static_cast<float>(ey * 0.5 + 0.5);
        v.r = v.g = v.b = v.a = 255;
        return v;
    };
    kit::TexturedVertex centre{};
    centre.x = static_cast<float>(centreX * k);
    centre.y = static_cast<float>(centreY * k);
    centre.u = centre.v = 0.5f;
    centre.r = centre.g = centre.b = centre.a = 255;
    // Each consecutive pair of points forms one triangle with the centre, at most five.
    for (int i = 0; i + 1 < count && i < 5; ++i) {
        const kit::TexturedVertex tri[3] = {centre, vertex(points[i]), vertex(points[i + 1])};
        kit::DrawTexturedTriangles(tri, 3, image, true);
    }
    return 0;
}

// ---- draw fields ----

int DrawField::drawWithAlphaKept(const DrawJob& job, double shootScale, bool centre, bool targetUnscaled,
                                 double offsetX, double offsetY) {
    // The flag stops drawSprite from turning the target's alpha write back on, so the kept alpha
    // survives the nested draw. It is cleared afterwards.
    insideHighBlendDraw = true;
    drawSprite(job, shootScale, centre, targetUnscaled, offsetX, offsetY);
    insideHighBlendDraw = false;
    return 0;
}

namespace {

// A job of this blend mode is drawn alone on a work screen, graph-blended
// with what the target holds and copied back: a screen-space blend.
constexpr int kBlendScreenSpace = 33;
// Kit modes offset by kHighBlendBase draw with the target's alpha kept.
constexpr int kHighBlendBase = 288;
// Modes 288 to 543 inclusive; drawHighBlend subtracts the base to get the kit mode 0 to 255.
constexpr int kHighBlendLast = kHighBlendBase + 255;
// The kit blend mode drawn with an alpha test.
constexpr int kBlendInverse = 9;
// Kit graph-blend types drawSprite composes with.
constexpr int kGraphBlendChannelSelect = 1;
constexpr int kGraphBlendPremultipliedChannelSelect = 18;
constexpr int kGraphBlendPremultipliedExclusion = 30;
// The job filter kind that down-scales, so the cell shrinks by its divisor.
constexpr int kFilterDownScale = 3;
// Cells up to 32 << kLastWorkSpriteLevel pixels have a work sprite to filter through.
constexpr int kLastWorkSpriteLevel = 5;

// The image a sprite job draws from after its filter, with its cell size.
struct SourceImage {
    // Kit handle of either the sprite's own image or the work sprite the filter wrote.
    int image;
    // After a down-scale filter, the work sprite's cell divided by the filter's divisor.
    int cellW;
    int cellH;
};

// The cut rectangle of a partial draw, in cell pixels, with the rotation
// centre inside it; `empty` when nothing is left to draw.
struct CutRect {
    // The default is not empty and has zero size. CutRectangle returns it when no cut applies, and
    // the tile loop then reads only `empty`.
    int left = 0, top = 0, width = 0, height = 0;
    double cx = 0.0, cy = 0.0;
    bool empty = false;
};

// The repeats of one axis: tiles first..last, `period` apart.
struct Tiling {
    // The default (period 0, first = last = 0) makes the tile loop run once, at the untiled
    // position.
    double period = 0.0;
    int first = 0, last = 0;
};

// Where and how large every tile of a sprite job is drawn.
struct Placement {
    double x, y;          // target pixels of the first tile
    double baseX, baseY;  // the sprite's own scale times the shoot scale
    double sx, sy;        // the scale of the draw
    double angle;         // radians
    // Set by kDrawFlagTopLeft: PlaceSprite and DrawWholeTile then place the sprite by its trimmed
    // size instead of its cell.
    bool topLeft;
    bool outline;
    bool neverCull;
    int cullW, cullH;     // -1 when the job is never culled
    Tiling across, down;
};

// ---- the reserved families: text, compiled text and primitives -----------

void BeginReservedDraw(const DrawJob& job, int drawMode) {
    // The blend comes from the job, while bright is reset to white: job.color does not tint these
    // families. Only the sampling mode differs per family.
    kit::SetDrawBlendMode(job.blendMode, job.blendParam);
    kit::SetDrawBright(255, 255, 255);
    kit::SetDrawMode(drawMode);
}

void DrawTextJob(const DrawJob& job) {
    BeginReservedDraw(job, kit::kDrawModeNearest);
    // job.id is narrowed to int as the font control's job handle.
    FontControl::GetInstance().drawTextJob(job.x, job.y, static_cast<int>(job.id));
}

void DrawCompiledRow(const DrawJob& job) {
    BeginReservedDraw(job, kit::kDrawModeNearest);
    FontControl::GetInstance().drawCompiledRow(job.x, job.y, static_cast<int>(job.id));
}

void DrawCompiledJob(const DrawJob& job) {
    BeginReservedDraw(job, kit::kDrawModeNearest);
    FontControl::GetInstance().drawCompiledJob(static_cast<int>(job.id), job.x, job.y, job.originX, job.originY,
                                               job.angle);
}

void DrawPrimitiveJob(const DrawJob& job) {
    BeginReservedDraw(job, kit::kDrawModeBilinear);
    Primitive::GetInstance().ExecuteJob(static_cast<int>(job.id));
}

// Drawn at the target's corner whatever the shoot's offset and scale: the
// pictures are the target's size.
void DrawGraphBlendChainJob(const DrawJob& job) {
    BeginReservedDraw(job, kit::kDrawModeNearest);
    // filterParams are reused as the chain's arguments, next to the job's graph-blend ratio and
    // type.
    kit::DrawGraphBlendChain(static_cast<int>(job.id), job.filterParams[0], job.filterParams[1], job.graphBlendRatio,
                             job.graphBlendType, job.filterParams[2], job.filterParams[3]);
}

// Families whose id is not a sprite: each row names what draws its job.
struct ReservedFamily {
    uint64_t family;
    void (*draw)(const DrawJob& job);
};
// Searched linearly by FindReservedFamily; the first matching row wins.
constexpr ReservedFamily kReservedFamilies[] = {
    {DrawFamily::TextJob, DrawTextJob},
    {DrawFamily::CompiledRow, DrawCompiledRow},
    {DrawFamily::CompiledJob, DrawCompiledJob},
    {DrawFamily::Primitive, DrawPrimitiveJob},
    {DrawFamily::GraphBlendChain, DrawGraphBlendChainJob},
};

// Null for every family not in the table, and drawSprite then looks for a sprite.
const ReservedFamily* FindReservedFamily(uint64_t family) {
    for (const ReservedFamily& row : kReservedFamilies) {
        if (row.family == family) return &row;
    }
    return nullptr;
}

// ---- the sprite record a job draws -----------------------------------------

// Families whose id is a kit image or a screen, drawn whole as one cell.
enum class WholeImageSource { KitImage, Screen };
struct WholeImageFamily {
    uint64_t family;
    WholeImageSource source;
    bool nearest;  // drawn with nearest-neighbour sampling
};
constexpr WholeImageFamily kWholeImageFamilies[] = {
    {DrawFamily::Graph, WholeImageSource::KitImage, false},
    {DrawFamily::GraphNearest, WholeImageSource::KitImage, true},
    {DrawFamily::GraphOther, WholeImageSource::KitImage, false},
    {DrawFamily::Screen, WholeImageSource::Screen, false},
    {DrawFamily::ScreenNearest, WholeImageSource::Screen, true},
    {DrawFamily::ScreenOther, WholeImageSource::Screen, false},
};

const WholeImageFamily* FindWholeImageFamily(uint64_t family) {
    for (const WholeImageFamily& row : kWholeImageFamilies) {
        if (row.family == family) return &row;
    }
    return nullptr;
}

// Fills `scratch` as a one-cell sprite of `image` at `scale`.
SpriteInfo* WholeImageSprite(SpriteInfo& scratch, int image, double scale, bool nearest) {
    int w = 0, h = 0;
    kit::GetImageSize(image, &w, &h);
    // Reset in full, so no field from an earlier job carries over. The returned pointer is the
    // scratch itself and stays valid only until the next fill.
    scratch = SpriteInfo{};
    scratch.graphHandle = image;
    scratch.cellWidth = scratch.width = w;
    scratch.cellHeight = scratch.height = h;
    scratch.scaleX = scratch.scaleY = scale;
    scratch.dotFlag = nearest ? 1 : 0;
    return &scratch;
}

// The sprite of a kit-image or screen family; null when the screen is gone.
SpriteInfo* WholeImageSpriteOf(const WholeImageFamily& row, const DrawJob& job, GraphControl& graphs,
                               SpriteInfo& scratch) {
    // The job id itself is the kit image handle, drawn at scale 1.
    if (row.source == WholeImageSource::KitImage)
        return WholeImageSprite(scratch, static_cast<int32_t>(job.id), 1.0, row.nearest);
    // Id 0 or an unknown screen falls back to the current screen.
    const ScreenInfo* screen = job.id != 0 ? graphs.FindScreen(job.id) : nullptr;
    if (screen == nullptr) screen = graphs.currentScreen;
    if (screen == nullptr) return nullptr;
    // Drawn at the inverse of the screen's scale so the screen comes out at field size. Example:
    // scale 2 with internal scale 1.5 gives 3, so the sprite scale is 1/3. A zero scale gives 1.
    const double screenScale =
        screen->scale * (screen->followsInternalScale ? AppClass::GetInstance().GetInternalScale() : 1.0);
    return WholeImageSprite(scratch, screen->graphHandle, screenScale != 0.0 ? 1.0 / screenScale : 1.0, row.nearest);
}

// The entry a job of a dictionary family names; null when there is none.
SpriteEntry* DictionaryEntryOf(const DrawJob& job, GraphControl& graphs) {
    auto fam = graphs.spriteFamilies.find(job.family);
    if (fam == graphs.spriteFamilies.end()) return nullptr;
    // The current-language id chooses among the family's language entries rather than being looked
    // up as a key.
    if (job.id == kCurrentLanguageId) return LanguageVariant(fam.value());
    auto it = fam.value().find(job.id);
    // Null both for a missing id and for an id whose entry pointer is empty.
    return it != fam.value().end() ? it.value().get() : nullptr;
}

// The record among an entry's size variants that comes closest to being drawn
// at its own size without magnifying below half, and its mipmap factor.
struct VariantChoice {
    int32_t index;
    double factor;
};
// m is the smaller-axis magnification at which a candidate would reach the target. Candidates with
// m ≥ 0.5 beat the rest; among them the smallest m wins, and among the rest the largest. Example:
// at job scale 1, factors 1, 2 and 4 give m = 1, 0.5 and 0.25, so factor 2 is chosen and
// drawSprite divides the job scale by 2.
VariantChoice ChooseSizeVariant(const SpriteEntry& entry, GraphControl& graphs, double sx, double sy) {
    VariantChoice choice{entry.index, 1.0};
    bool found = false;
    bool bestHigh = false;
    double bestM = 0.0;
    auto consider = [&](int32_t candidate, double candidateFactor) {
        SpriteInfo* info = graphs.GetSpriteInfo(candidate);
        if (info == nullptr || candidateFactor <= 0.0) return;
        const double m = std::min(sx * info->scaleX / candidateFactor, sy * info->scaleY / candidateFactor);
        const bool high = m >= 0.5;
        const bool better = !found || (high && !bestHigh) || (high == bestHigh && (high ? m < bestM : m > bestM));
        if (better) {
            found = true;
            bestHigh = high;
            bestM = m;
            choice = {candidate, candidateFactor};
        }
    };
    // Indexes of 0 or below have no record and are never considered.
    if (entry.index > 0) consider(entry.index, 1.0);
    for (const SpriteEntry::Variant& v : entry.variants) {
        if (v.index > 0) consider(v.index, v.mipmapFactor);
    }
    // With no usable candidate the entry's own index is kept. It may be 0 or below, which
    // drawSprite treats as an imageless glyph.
    if (!found) choice.index = entry.index;
    return choice;
}

// Pen moves of glyphs drawn one job a cell.
void ResetGlyphPen(DrawField& field) {
    // skippedGlyphs -1 means no imageless glyph is waiting in the current run.
    field.penX = 0.0;
    field.lastGlyphWidth = 0;
    field.skippedGlyphs = -1;
}

// A glyph with no image (a space) only moves the pen.
void MovePenPastImagelessGlyph(DrawField& field, const DrawJob& job) {
    // A fixed-cell space cannot move the pen before a drawn glyph has given a cell width, so it is
    // counted. Only when the count is 0 (just flushed) does it advance at once by spacing plus the
    // last width. Proportional spaces move nothing here.
    if (!job.glyph) return;
    if (job.fixedCell) {
        if (field.skippedGlyphs == -1) {
            field.skippedGlyphs = 1;
        } else if (field.skippedGlyphs > 0) {
            ++field.skippedGlyphs;
        } else {
            field.penX += (job.glyphSpacing + field.lastGlyphWidth) * job.scaleX;
        }
    }
    if (job.lastGlyph) ResetGlyphPen(field);
}

void MovePenBeforeGlyph(DrawField& field, const DrawJob& job, int cellW) {
    // A non-glyph job clears the pen so PlaceSprite does not shift it by a previous text run.
    if (!job.glyph) {
        field.penX = 0.0;
        field.lastGlyphWidth = 0;
    } else if (job.fixedCell && field.skippedGlyphs > 0) {
        // Flushes the counted spaces with the cell width now known. Example: two spaces, spacing
        // 2, cellW 16, scale 1 move the pen by 36.
        field.penX += (field.skippedGlyphs * (job.glyphSpacing + cellW)) * job.scaleX;
        field.lastGlyphWidth = cellW;
        field.skippedGlyphs = 0;
    }
}

void MovePenAfterGlyph(DrawField& field, const DrawJob& job, const SpriteInfo& sprite, int cellW) {
    if (!job.glyph) return;
    if (job.fixedCell) {
        // Fixed-cell text advances by the cell; proportional text advances by the sprite's own
        // width.
        field.penX += (job.glyphSpacing + cellW) * job.scaleX;
        field.lastGlyphWidth = cellW;
    } else {
        field.penX += (job.glyphSpacing + sprite.width) * job.scaleX;
    }
    if (job.lastGlyph) ResetGlyphPen(field);
}

// ---- drawing the record ------------------------------------------------------

// An image whose groups are not loaded is loaded at once, and logged.
void LoadGroupsOfUnloadedSprite(GraphControl& graphs, const DrawJob& job, const SpriteInfo& sprite) {
    // Acts only when the sprite has no image handle and none of its groups is loaded. It logs the
    // family, id and groups, then asks for the groups to be loaded; drawing then goes on with the
    // same record.
    if (sprite.graphHandle != -1 || sprite.groups.Intersects(graphs.loadedGroups)) return;
    Log::Error("drawSprite", "読み込まれていないアセットが要求されました！");
    Log::Error("drawSprite", "spriteFamily: %llu, spriteName: %llu, spInfo->groupCode = [%s]",
               static_cast<unsigned long long>(job.family), static_cast<unsigned long long>(job.id),
               sprite.groups.ToString().c_str());
    graphs.LoadAssetGroups(sprite.groups, false);
}

// Runs the job's filter into the work sprite of the cell's size level; cells
// above the last level are drawn unfiltered.
SourceImage FilteredImage(GraphControl& graphs, const DrawJob& job, const SpriteInfo& sprite) {
    SourceImage source{sprite.graphHandle, sprite.cellWidth, sprite.cellHeight};
    if (!job.filtered) return source;
    int levelX = 0, levelY = 0;
    // The level counts halvings until each side is 32 or less. Example: a 100 x 40 cell gives
    // levelX 2 and levelY 1, so level 2, whose work sprite takes cells up to 128.
    for (int w = source.cellW; w > 32; w /= 2) ++levelX;
    for (int h = source.cellH; h > 32; h /= 2) ++levelY;
    const int level = std::max(levelX, levelY);
    // Cells over level 5 (more than 1024 pixels), or levels with no work sprite, are drawn
    // unfiltered.
    if (level > kLastWorkSpriteLevel || level >= graphs.workSpriteCount) return source;
    const SpriteInfo* made = graphs.UseWorkSprite(level);
    if (made == nullptr) return source;
    const SpriteInfo& work = *made;
    // The caller's draw screen is saved and restored at the end, so filtering leaves the target as
    // it was.
    const int target = kit::GetDrawScreen();
    kit::SetDrawScreen(work.graphHandle);
    kit::ClearDrawScreen();
    if (ApplyFilter(job.filterKind, job.filterParams, source.image, work.graphHandle)) {
        source = {work.graphHandle, work.cellWidth, work.cellHeight};
        // Example: a 64-pixel work cell with divisor 2 leaves a 32-pixel cell to draw. If the
        // filter kind is unknown, the cleared work sprite is not used.
        if (job.filterKind == kFilterDownScale && job.filterParams[0] > 0) {
            source.cellW /= job.filterParams[0];
            source.cellH /= job.filterParams[0];
        }
    }
    kit::SetDrawScreen(target);
    return source;
}

// Sets the colour, blend and alpha test, and picks the alternate image or
// the silhouette the flags ask for. True when the silhouette is on.
bool BeginColourAndBlend(const DrawJob& job, const SpriteInfo& sprite, int* image) {
    SetBrightFromColor(job.color);
    kit::SetDrawBlendMode(job.blendMode, job.blendParam);
    bool silhouette = false;
    // Alternate alone: the alternate image if the sprite has one, otherwise a silhouette. Both
    // flags: a silhouette. Silhouette alone: no change.
    const int altFlags = job.color & (kDrawFlagAlternateImage | kDrawFlagSilhouette);
    if (altFlags == kDrawFlagAlternateImage) {
        if (sprite.alternateHandle != -1) {
            *image = sprite.alternateHandle;
        } else {
            silhouette = true;
        }
    } else if (altFlags == (kDrawFlagAlternateImage | kDrawFlagSilhouette)) {
        silhouette = true;
    }
    if (silhouette) kit::SetIgnoreImageColor(true);
    // The inverse mode adds the kit alpha test (5, 16). EndColourAndBlend must be called with the
    // same job and the returned flag to undo it and the silhouette.
    if (job.blendMode == kBlendInverse) kit::SetDrawAlphaTest(5, 16);
    return silhouette;
}

void EndColourAndBlend(const DrawJob& job, bool silhouette) {
    if (job.blendMode == kBlendInverse) kit::SetDrawAlphaTest(-1, 0);
    if (silhouette) kit::SetIgnoreImageColor(false);
}

// Wraps `pos` into one period and spans the draw area with repeats.
Tiling TileAxis(double period, double& pos, int area, bool byFrame) {
    Tiling t;
    if (period <= 0.0) return t;  // no period: the axis stays untiled
    // The position is wrapped into [0, period) and tiles run from -1 so the gap on the left is
    // covered. Example: period 100, pos -30 and area 640 give pos 70 and tiles -1..6 at -30..670;
    // by frame the last tile is 7, from ceil.
    pos = std::fmod(pos, period);
    if (pos < 0) pos += period;
    t.period = period;
    t.first = -1;
    t.last = byFrame ? static_cast<int>(std::ceil(area / period)) : static_cast<int>(std::floor(area / period));
    return t;
}

Placement PlaceSprite(const DrawField& field, const DrawJob& job, const SpriteInfo& sprite, const SourceImage& src,
                      double scaleX, double scaleY, double shootScale, double offsetX, double offsetY) {
    // A clip-frame index out of range falls back to frame 0.
    const int clip = job.clipFrame >= 0 && job.clipFrame < DrawField::kClipFrames ? job.clipFrame : 0;
    const ClipRect& frame = field.clipFrames[clip];
    Placement p{};
    p.topLeft = (job.color & kDrawFlagTopLeft) != 0;
    // Offsets, pen and frame are in field units; the shoot scale is applied to their sum after.
    // The pen moves only x.
    p.x = job.x - offsetX + field.penX + frame.x;
    p.y = job.y - offsetY + frame.y;
    if (p.topLeft) {
        // Example: leftMargin 4, width 20, originX 0.5 give x + 14. DrawWholeTile's pivot of
        // 20·0.5 = 10 then puts the image's left edge at x + 4 at unit scale.
        p.x += sprite.leftMargin + sprite.width * job.originX;
        p.y += sprite.topMargin + sprite.height * job.originY;
    }
    p.x *= shootScale;
    p.y *= shootScale;
    p.baseX = sprite.scaleX * shootScale;
    p.baseY = sprite.scaleY * shootScale;
    p.sx = p.baseX * scaleX;
    p.sy = p.baseY * scaleY;
    p.angle = job.angle * kDegToRad;
    p.neverCull = (job.color & kDrawFlagNeverCull) != 0;
    p.outline = (job.color & kDrawFlagOutline) != 0;
    p.cullW = p.neverCull ? -1 : src.cellW;
    p.cullH = p.neverCull ? -1 : src.cellH;
    const DrawGlobals& drawGlobals = GraphControl::GetInstance().drawGlobals;
    // Tiling by frame takes priority over a fixed period and needs a frame of positive size.
    if (job.repeatAcrossByFrame && frame.width > 0) {
        p.across = TileAxis(frame.width * shootScale, p.x, drawGlobals.drawAreaWidth, true);
    } else if (job.repeatAcross) {
        p.across = TileAxis(job.repeatPeriodX * shootScale, p.x, drawGlobals.drawAreaWidth, false);
    }
    if (job.repeatDownByFrame && frame.height > 0) {
        p.down = TileAxis(frame.height * shootScale, p.y, drawGlobals.drawAreaHeight, true);
    } else if (job.repeatDown) {
        p.down = TileAxis(job.repeatPeriodY * shootScale, p.y, drawGlobals.drawAreaHeight, false);
    }
    return p;
}

// The cut rectangle (left, top, width, height) the job's cut flags and values ask for.
void CutBounds(const DrawJob& job, double W, double H, double& l, double& t, double& w, double& h) {
    // By default cutA, cutB, cutC and cutD are insets from the top, bottom, left and right.
    // Example: W 64 with cutC and cutD both 8 gives l 8 and w 48.
    l = job.cutC;
    t = job.cutA;
    w = W - job.cutC - job.cutD;
    h = H - job.cutA - job.cutB;
    if ((job.partialFlags & kCutExplicitRect) != 0) {
        // cutA to cutD are read as left, top, width and height. A negative width extends leftwards
        // from l, or from the right edge when l is 0: W 64, l 0, w -16 give l 48 and w 16.
        l = job.cutA;
        t = job.cutB;
        w = job.cutC;
        h = job.cutD;
        if (w < 0) {
            l = (l == 0 ? W : l) + w;
            w = -w;
        }
        if (h < 0) {
            t = (t == 0 ? H : t) + h;
            h = -h;
        }
    } else if ((job.partialFlags & kCutTwoCorners) != 0) {
        // A negative corner coordinate counts from the far edge (cutA -10 on W 64 gives 54), and
        // the corners are swapped into order.
        double x1 = job.cutA < 0 ? W + job.cutA : job.cutA;
        double y1 = job.cutB < 0 ? H + job.cutB : job.cutB;
        double x2 = job.cutC < 0 ? W + job.cutC : job.cutC;
        double y2 = job.cutD < 0 ? H + job.cutD : job.cutD;
        if (x1 > x2) std::swap(x1, x2);
        if (y1 > y2) std::swap(y1, y2);
        l = x1;
        t = y1;
        w = x2 - x1;
        h = y2 - y1;
    } else {
        // Each percent flag replaces one side; right and bottom use the already-set l and t.
        // Example: W 200, cutC 10 and cutD 25 give l 20 and w 200 - 20 - 50 = 130.
        if ((job.partialFlags & kCutLeftPercent) != 0) l = W * job.cutC / 100.0;
        if ((job.partialFlags & kCutTopPercent) != 0) t = H * job.cutA / 100.0;
        if ((job.partialFlags & kCutRightPercent) != 0) w = W - l - W * job.cutD / 100.0;
        if ((job.partialFlags & kCutBottomPercent) != 0) h = H - t - H * job.cutB / 100.0;
    }
}

CutRect CutRectangle(const DrawJob& job, const SpriteInfo& sprite, const SourceImage& src) {
    CutRect cut;
    // No cut flags, or a sliced sprite, returns the default rectangle, which the tile loop never
    // reads.
    if (job.partialFlags == 0 || sprite.sliceList != nullptr) return cut;
    const double W = src.cellW, H = src.cellH;
    double l = 0, t = 0, w = 0, h = 0;
    CutBounds(job, W, H, l, t, w, h);
    if (w <= 0 || h <= 0) cut.empty = true;
    cut.left = static_cast<int>(std::lround(l));
    cut.top = static_cast<int>(std::lround(t));
    cut.width = static_cast<int>(std::lround(w));
    cut.height = static_cast<int>(std::lround(h));
    // Checked again after rounding: a width of 0.4 rounds to 0 and leaves nothing to draw.
    if (cut.width <= 0 || cut.height <= 0) cut.empty = true;
    if ((job.partialFlags & kCutOriginInCut) != 0) {
        cut.cx = cut.width * job.originX;
        cut.cy = cut.height * job.originY;
    } else {
        // Without kCutOriginInCut the pivot stays where it would be on the whole cell, measured
        // from the cut's corner.
        cut.cx = W * job.originX - sprite.leftMargin - cut.left;
        cut.cy = H * job.originY - sprite.topMargin - cut.top;
    }
    return cut;
}

// One tile of a sprite made of slices: each slice drawn with its own margins.
void DrawSlicedTile(GraphControl& graphs, const DrawJob& job, const SpriteInfo& sprite, const Placement& p,
                    double scaleX, double scaleY, double tx, double ty, bool targetUnscaled) {
    // Sliced sprites are always sampled bilinearly, whatever dotFlag says. Each slice takes its
    // pivot from its own cell and margins, and is culled by its own cell unless neverCull is set.
    kit::SetDrawMode(kit::kDrawModeBilinear);
    for (const SliceList::Part& part : sprite.sliceList->parts) {
        const SpriteInfo* info = graphs.GetSpriteInfo(part.index);
        if (info == nullptr) continue;
        const double pcx = info->cellWidth * job.originX - info->leftMargin;
        const double pcy = info->cellHeight * job.originY - info->topMargin;
        drawWholeImageFloat(tx, ty, pcx, pcy, p.baseX * scaleX, p.baseY * scaleY, p.angle, info->graphHandle,
                            job.mirror, p.neverCull ? -1 : info->cellWidth, p.neverCull ? -1 : info->cellHeight,
                            targetUnscaled, 1.0, p.outline);
    }
}

void DrawCutTile(const DrawJob& job, const Placement& p, const CutRect& c, int image, bool dot, double tx, double ty,
                 bool targetUnscaled) {
    // The stretched cut ignores the angle and mirroring. The dot flag only selects integer or
    // float positions.
    if ((job.partialFlags & kCutStretched) != 0) {
        drawImageRectStretched(tx, ty, c.left, c.top, c.width, c.height, c.cx, c.cy, p.sx, p.sy, image, p.cullW,
                               p.cullH, targetUnscaled, 1.0, p.outline);
    } else if (dot) {
        drawImageRectInt(tx, ty, c.left, c.top, c.width, c.height, c.cx, c.cy, p.sx, p.sy, p.angle, image,
                         job.mirror, p.cullW, p.cullH, targetUnscaled, 1.0, p.outline);
    } else {
        drawImageRectFloat(tx, ty, c.left, c.top, c.width, c.height, c.cx, c.cy, p.sx, p.sy, p.angle, image,
                           job.mirror, p.cullW, p.cullH, targetUnscaled, 1.0, p.outline);
    }
}

void DrawWholeTile(const DrawJob& job, const SpriteInfo& sprite, const Placement& p, const SourceImage& src,
                   int image, bool dot, double tx, double ty, bool targetUnscaled) {
    double cx = 0.0, cy = 0.0;
    if (p.topLeft) {
        cx = sprite.width * job.originX;
        cy = sprite.height * job.originY;
    } else {
        // A mirrored sprite measures its pivot from the right margin. Example: cellW 64, originX
        // 0.5 and leftMargin 6 give cx 26.
        cx = src.cellW * job.originX - (job.mirror ? sprite.rightMargin : sprite.leftMargin);
        cy = src.cellH * job.originY - sprite.topMargin;
    }
    if (dot) {
        // Position and pivot are truncated so nearest-neighbour sampling lands on whole pixels.
        drawWholeImageInt(std::trunc(tx), std::trunc(ty), std::trunc(cx), std::trunc(cy), p.sx, p.sy, p.angle, image,
                          job.mirror, p.cullW, p.cullH, targetUnscaled, 1.0, p.outline);
    } else {
        drawWholeImageFloat(tx, ty, cx, cy, p.sx, p.sy, p.angle, image, job.mirror, p.cullW, p.cullH, targetUnscaled,
                            1.0, p.outline);
    }
}

}  // namespace

int DrawField::drawSprite(const DrawJob& job, double shootScale, bool centre, bool targetUnscaled,
                          double offsetX, double offsetY) {
    // Uses the field's own GraphControl when one is set, otherwise the shared instance.
    GraphControl& graphs = graphics != nullptr ? *graphics : GraphControl::GetInstance();
    // These routes return before recording: each calls drawSprite again with a changed blend mode,
    // and that inner call does the recording.
    if (job.blendMode == kBlendScreenSpace)
        return drawScreenSpaceBlend(graphs, job, shootScale, centre, targetUnscaled, offsetX, offsetY);
    if (job.blendMode >= kHighBlendBase && job.blendMode <= kHighBlendLast)
        return drawHighBlend(job, shootScale, centre, targetUnscaled, offsetX, offsetY);

    Record(ExecutedDraw::Kind::Sprite, job.family, job.id, job.x, job.y, shootScale, offsetX, offsetY,
           targetUnscaled);
    // A draw outside a high-blend draw writes the target's alpha again.
    if (!insideHighBlendDraw) {
        highBlendActive = false;
        kit::SetAlphaWrite(true);
    }
    // Reserved families return before any sprite lookup or pen move.
    if (const ReservedFamily* reserved = FindReservedFamily(job.family)) {
        reserved->draw(job);
        return 0;
    }

    double scaleX = job.scaleX;
    double scaleY = job.scaleY;
    SpriteInfo* sprite = nullptr;
    if (const WholeImageFamily* whole = FindWholeImageFamily(job.family)) {
        sprite = WholeImageSpriteOf(*whole, job, graphs, scratchSprite);
    } else {
        const SpriteEntry* entry = DictionaryEntryOf(job, graphs);
        if (entry == nullptr) return 0;
        VariantChoice choice{entry->index, 1.0};
        if (entry->hasVariants) {
            // Variants are compared by the magnification on the target: shoot scale times job
            // scale times drawScale times the internal scale.
            const double internal = targetUnscaled ? 1.0 : AppClass::GetInstance().GetInternalScale();
            const double f = graphs.drawGlobals.drawScale * internal;
            choice = ChooseSizeVariant(*entry, graphs, shootScale * job.scaleX * f, shootScale * job.scaleY * f);
        }
        // A variant with factor 2 is drawn at half the job's scale.
        scaleX /= choice.factor;
        scaleY /= choice.factor;
        // No record to draw: the job is an imageless glyph, or an entry without an image, and at
        // most moves the pen.
        if (choice.index <= 0) {
            MovePenPastImagelessGlyph(*this, job);
            return 0;
        }
        sprite = graphs.GetSpriteInfo(choice.index);
    }
    // Null when the screen is gone or the chosen index has no record.
    if (sprite == nullptr) return 0;
    return drawSpriteRecord(graphs, job, *sprite, scaleX, scaleY, shootScale, centre, targetUnscaled, offsetX,
                            offsetY);
}

int DrawField::drawSpriteRecord(GraphControl& graphs, const DrawJob& job, const SpriteInfo& sprite,
                                double scaleX, double scaleY, double shootScale, bool centre,
                                bool targetUnscaled, double offsetX, double offsetY) {
    // The sampling mode is set before filtering, and a graph-blend job leaves here to be redrawn
    // through drawSprite with graphBlend cleared.
    LoadGroupsOfUnloadedSprite(graphs, job, sprite);
    const bool dot = sprite.dotFlag != 0;
    kit::SetDrawMode(dot ? kit::kDrawModeNearest : kit::kDrawModeBilinear);
    SourceImage src = FilteredImage(graphs, job, sprite);
    if (job.graphBlend)
        return drawGraphBlend(graphs, job, shootScale, centre, targetUnscaled, offsetX, offsetY);

    const bool silhouette = BeginColourAndBlend(job, sprite, &src.image);
    // The pen moves before placement, since PlaceSprite adds penX to x.
    MovePenBeforeGlyph(*this, job, src.cellW);
    const Placement p = PlaceSprite(*this, job, sprite, src, scaleX, scaleY, shootScale, offsetX, offsetY);
    const CutRect cut = CutRectangle(job, sprite, src);
    if (!cut.empty) {
        // One draw per tile; untiled axes run only index 0. Slices take priority over cuts, cuts
        // over the circular gauge, and the gauge over the whole sprite.
        for (int i = p.across.first; i <= p.across.last; ++i) {
            for (int j = p.down.first; j <= p.down.last; ++j) {
                const double tx = p.x + i * p.across.period;
                const double ty = p.y + j * p.down.period;
                if (sprite.sliceList != nullptr) {
                    DrawSlicedTile(graphs, job, sprite, p, scaleX, scaleY, tx, ty, targetUnscaled);
                } else if (job.partialFlags != 0) {
                    DrawCutTile(job, p, cut, src.image, dot, tx, ty, targetUnscaled);
                } else if (job.circular) {
                    drawCircularGauge(tx, ty, job.originX, job.originY, src.cellW, src.cellH, scaleX, scaleY,
                                      src.image, job.gaugePercentage, job.gaugeStartAngle, targetUnscaled);
                } else {
                    DrawWholeTile(job, sprite, p, src, src.image, dot, tx, ty, targetUnscaled);
                }
            }
        }
    }
    // EndColourAndBlend must follow BeginColourAndBlend so the alpha test and the silhouette do
    // not leak into the next job.
    MovePenAfterGlyph(*this, job, sprite, src.cellW);
    EndColourAndBlend(job, silhouette);
    return 0;
}

// The sprite is drawn alone on a work screen, graph-blended with a copy of
// the target and copied back with the target's alpha.
int DrawField::drawScreenSpaceBlend(GraphControl& graphs, const DrawJob& job, double shootScale, bool centre,
                                    bool targetUnscaled, double offsetX, double offsetY) {
    // Screens: [1] holds the sprite drawn alone, [2] the blend of target and sprite, and [0] the
    // merged result. The caller's blend mode and bright are saved here and restored at the end.
    WorkScreens* work = WorkScreensOfTarget(graphs, 3);
    if (work == nullptr) return 0;
    const int target = kit::GetDrawScreen();
    int mode = 0, param = 0, r = 0, g = 0, b = 0;
    kit::GetDrawBlendMode(&mode, &param);
    kit::GetDrawBright(&r, &g, &b);
    kit::SetDrawBright(255, 255, 255);
    kit::SetDrawScreen(work->screens[1]);
    kit::ClearDrawScreen();
    DrawJob inner = job;
    // The inner draw uses premultiplied alpha at 255, and it does not come back here because its
    // mode is no longer 33.
    inner.blendMode = kBlendPremultAlpha;
    inner.blendParam = 255;
    drawSprite(inner, shootScale, centre, targetUnscaled, offsetX, offsetY);
    // The target is read as it stands, without a copy of it drawn first.
    kit::GraphBlendBlt(target, work->screens[1], work->screens[2], job.blendParam, kGraphBlendPremultipliedExclusion);
    kit::SetDrawScreen(work->screens[0]);
    kit::ClearDrawScreen();
    // Colour of the blend, alpha of the sprite drawn alone.
    kit::GraphBlendBlt(work->screens[2], work->screens[1], work->screens[0], 255,
                       kGraphBlendPremultipliedChannelSelect, 0, 1, 2, 7);
    kit::SetDrawScreen(target);
    kit::SetDrawBlendMode(kBlendPremultAlpha, 255);
    // The merged picture covers the target from its corner, drawn with premultiplied alpha.
    kit::DrawImage(0, 0, work->screens[0], true);
    kit::SetDrawScreen(target);
    kit::SetDrawBlendMode(mode, param);
    kit::SetDrawBright(r, g, b);
    return 0;
}

// The kit's mode with the target's alpha kept. Without hardware the two
// subtract modes are drawn as alpha blends of the inverted colour.
int DrawField::drawHighBlend(const DrawJob& job, double shootScale, bool centre, bool targetUnscaled,
                             double offsetX, double offsetY) {
    DrawJob inner = job;
    // The kit mode is the job's mode minus 288.
    inner.blendMode = job.blendMode - kHighBlendBase;
    if (kit::IsHardwareAccelerated() && !*CurrentMediaParts().drawAsIfWithoutHardware) {
        // Alpha write stays off through the nested drawSprite via drawWithAlphaKept.
        // highBlendActive stays true until a later ordinary draw resets it.
        highBlendActive = true;
        kit::SetAlphaWrite(false);
        drawWithAlphaKept(inner, shootScale, centre, targetUnscaled, offsetX, offsetY);
        return 0;
    }
    // Example: colour 0x203040 becomes 0xDFCFBF and is alpha-blended. Other modes fall through to
    // a plain draw in which the alpha write is not turned off.
    if (inner.blendMode == kBlendSubtract || inner.blendMode == kBlendPremultSubtract) {
        inner.color = job.color ^ 0xffffff;
        inner.blendMode = inner.blendMode == kBlendSubtract ? kBlendAlpha : kBlendPremultAlpha;
    }
    drawSprite(inner, shootScale, centre, targetUnscaled, offsetX, offsetY);
    return 0;
}

// The sprite is drawn alone on a work screen and graph-blended with a copy of
// what the target holds, straight onto the target.
int DrawField::drawGraphBlend(GraphControl& graphs, const DrawJob& job, double shootScale, bool centre,
                              bool targetUnscaled, double offsetX, double offsetY) {
    // One work screen holds the sprite drawn alone, cleared first.
    WorkScreens* work = WorkScreensOfTarget(graphs, 1);
    if (work == nullptr) return 0;
    const int target = kit::GetDrawScreen();
    // The target is the bottom picture as it stands: the kit blends a
    // picture onto itself without a copy of it drawn first.
    kit::SetDrawScreen(work->screens[0]);
    kit::ClearDrawScreen();
    DrawJob inner = job;
    inner.graphBlend = false;
    drawSprite(inner, shootScale, centre, targetUnscaled, offsetX, offsetY);
    // The premultiplied channel-select type is drawn as the plain channel select at full ratio,
    // with the job's ratio passed as an extra argument.
    if (job.graphBlendType == kGraphBlendPremultipliedChannelSelect) {
        kit::GraphBlendBlt(target, work->screens[0], target, 255, kGraphBlendChannelSelect, job.graphBlendRatio);
    } else {
        kit::GraphBlendBlt(target, work->screens[0], target, job.graphBlendRatio, job.graphBlendType);
    }
    // The sprite's picture is left behind in no work screen: the kit may
    // hold it as a copy of the sprite's screen, which that screen's next
    // clear would otherwise have to draw.
    kit::SetDrawScreen(work->screens[0]);
    kit::ClearDrawScreen();
    kit::SetDrawScreen(target);
    return 0;
}

int DrawField::drawFastJob(const FastDrawJob& job, bool targetUnscaled, double offsetX, double offsetY,
                           double shootScale) {
    // Always recorded while recording is on. Fast jobs skip variants, filters, cuts, tiling, the
    // pen, the outline and mirroring.
    Record(ExecutedDraw::Kind::Fast, job.family, job.id, job.x, job.y, shootScale, offsetX, offsetY, targetUnscaled);
    GraphControl& graphs = graphics != nullptr ? *graphics : GraphControl::GetInstance();
    SpriteEntry* entry = graphs.FindSprite(job.family, job.id);
    // An unknown sprite or an entry without a record is skipped.
    if (entry == nullptr) return 0;
    const SpriteInfo* sprite = graphs.GetSpriteInfo(entry->index);
    if (sprite == nullptr) return 0;
    // An out-of-range clip frame falls back to frame 0.
    const ClipRect& frame = clipFrames[job.clipFrame >= 0 && job.clipFrame < kClipFrames ? job.clipFrame : 0];
    const double x = job.x - offsetX + frame.x;
    const double y = job.y - offsetY + frame.y;
    const double sx = shootScale * sprite->scaleX * job.scaleX;
    const double sy = shootScale * sprite->scaleY * job.scaleY;
    SetBrightFromColor(job.color);
    kit::SetDrawBlendMode(job.blendMode, job.blendParam);
    const bool dot = sprite->dotFlag != 0;
    kit::SetDrawMode(dot ? 0 : 1);
    const double cx = sprite->cellWidth * job.originX - sprite->leftMargin;
    const double cy = sprite->cellHeight * job.originY - sprite->topMargin;
    const double angle = job.angle * kDegToRad;
    const double k = TargetFactor(targetUnscaled, 1.0);
    if (dot) {
        // The position is truncated before scaling and again after. Example: x 10.7 with k 2 gives
        // 20.
        return kit::DrawRotaImage3(static_cast<int>(static_cast<int>(x) * k), static_cast<int>(static_cast<int>(y) * k),
                                   static_cast<int>(cx), static_cast<int>(cy), sx * k, sy * k, angle,
                                   sprite->graphHandle, true, false);
    }
    return kit::DrawRotaImage3F(static_cast<float>(k * x), static_cast<float>(k * y), static_cast<float>(cx),
                                static_cast<float>(cy), sx * k, sy * k, angle, sprite->graphHandle, true, false);
}
