#include "engine/media/draw_job_execution.h"

#include "engine/core/engine.h"

#include <algorithm>
#include <cmath>

#include "engine/core/app_class.h"
#include "engine/core/font_control.h"
#include "engine/core/log.h"
#include "engine/media/draw_field.h"
#include "engine/media/primitive.h"
#include "kit/graphics.h"


std::vector<ExecutedDraw>& RecordedDraws() { return Engine::Current().recordedDraws; }

namespace {

constexpr double kDegToRad = 0.0174532925;
constexpr uint64_t kCurrentLanguageId = 0x7268e1d413440f37ULL;

// The record kept while recordDraws is on, else null.
ExecutedDraw* Record(ExecutedDraw::Kind kind, uint64_t family, uint64_t id, double x, double y, double shootScale,
                     double offsetX, double offsetY, bool targetUnscaled) {
    if (!Engine::Current().recordDraws) return nullptr;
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
    draw.drawTarget = kit::GetDrawScreen();
    RecordedDraws().push_back(draw);
    return &RecordedDraws().back();
}

// Factor from field pixels to target pixels.
double TargetFactor(bool targetUnscaled, double factor) {
    const double internal = targetUnscaled ? 1.0 : AppClass::GetInstance().GetInternalScale();
    return internal * drawGlobals.drawScale * factor;
}

// True (and counted) when the rough radius keeps the draw off the target.
bool Culled(double x, double y, double cx, double cy, int width, int height, double sx, double sy,
            bool integerArea) {
    if (width == -1 || height == -1) {
        ++drawGlobals.drawnJobs;
        return false;
    }
    const double r = std::trunc((cx + cy + width + height) * (sx + sy));
    double areaW = drawGlobals.drawAreaWidth;
    double areaH = drawGlobals.drawAreaHeight;
    if (!integerArea) {
        areaW *= drawGlobals.inverseDrawScale;
        areaH *= drawGlobals.inverseDrawScale;
    }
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
    kit::SetDrawBright((color >> 16) & 0xff, (color >> 8) & 0xff, color & 0xff);
}

// The work-screen triple of the current target's size, or null.
WorkScreens* WorkScreensOfTarget(GraphControl& graphs) {
    int w = 0, h = 0;
    if (kit::GetImageSize(kit::GetDrawScreen(), &w, &h) != 0) return nullptr;
    WorkScreens* work = graphs.GetWorkScreens(w, h, false);
    if (work == nullptr || work->screens[0] == -1 || work->screens[1] == -1 || work->screens[2] == -1) return nullptr;
    return work;
}

// The entry standing for the current language in `family`.
// The family need not hold the current-language id itself: a family with only
// a "universal" sprite still draws it. Null when nothing stands for it.
SpriteEntry* LanguageVariant(tsl::robin_map<uint64_t, std::unique_ptr<SpriteEntry>>& family) {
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
    const double k = TargetFactor(targetUnscaled, factor);
    if (Culled(x, y, cx, cy, width, height, sx, sy, true)) return 0;
    const int px = static_cast<int>(x * k);
    const int py = static_cast<int>(y * k);
    Outline(outline, [&](double dx, double dy) {
        kit::DrawRotaImage3(px + static_cast<int>(dx), py + static_cast<int>(dy), static_cast<int>(cx),
                            static_cast<int>(cy), sx * k, sy * k, angle, image, true, mirror);
    });
    return kit::DrawRotaImage3(px, py, static_cast<int>(cx), static_cast<int>(cy), sx * k, sy * k, angle, image, true,
                               mirror);
}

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

void squareEdgePoint(double angle, double* ex, double* ey) {
    while (angle > 315.0) angle -= 360.0;
    while (angle <= -45.0) angle += 360.0;
    const float a = static_cast<float>(angle * kDegToRad);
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
    double sweep = percentage * 3.6;
    double start = startAngle;
    if (sweep < 0) {
        start += sweep;
        sweep = -sweep;
    }
    while (start > 315.0) start -= 360.0;
    while (start <= -45.0) start += 360.0;
    const double centreX = (originX - 0.5) * cellWidth + static_cast<int>(x);
    const double centreY = (originY - 0.5) * cellHeight + static_cast<int>(y);

    double points[8];
    int count = 0;
    if (sweep > 360.0) {
        for (double a : {-45.0, 45.0, 135.0, 225.0, 315.0}) points[count++] = a;
    } else {
        points[count++] = start;
        double corner = 45.0;
        while (corner < start) corner += 90.0;
        for (; corner < start + sweep && count < 6; corner += 90.0) points[count++] = corner;
        points[count++] = start + sweep;
    }
    int imageW = 0, imageH = 0;
    kit::GetImageSize(image, &imageW, &imageH);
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
    for (int i = 0; i + 1 < count && i < 5; ++i) {
        const kit::TexturedVertex tri[3] = {centre, vertex(points[i]), vertex(points[i + 1])};
        kit::DrawTexturedTriangles(tri, 3, image, true);
    }
    return 0;
}

// ---- draw fields ----

int DrawField::drawWithAlphaKept(const DrawJob& job, double shootScale, double ignoredReal, bool centre,
                                 bool targetUnscaled, double offsetX, double offsetY) {
    insideHighBlendDraw = true;
    drawSprite(job, shootScale, ignoredReal, centre, targetUnscaled, offsetX, offsetY);
    insideHighBlendDraw = false;
    return 0;
}

int DrawField::drawSprite(const DrawJob& job, double shootScale, double ignoredReal, bool centre,
                          bool targetUnscaled, double offsetX, double offsetY) {
    GraphControl& graphs = graphics != nullptr ? *graphics : GraphControl::GetInstance();

    // 1. Screen-space blend through the work screens.
    if (job.blendMode == 33) {
        WorkScreens* work = WorkScreensOfTarget(graphs);
        if (work == nullptr) return 0;
        const int target = kit::GetDrawScreen();
        int mode = 0, param = 0, r = 0, g = 0, b = 0;
        kit::GetDrawBlendMode(&mode, &param);
        kit::GetDrawBright(&r, &g, &b);
        kit::SetDrawBright(255, 255, 255);
        kit::SetDrawScreen(work->screens[0]);
        kit::ClearDrawScreen();
        kit::SetDrawBlendMode(17, 255);
        kit::DrawImage(0, 0, target, true);
        kit::SetDrawScreen(work->screens[1]);
        kit::ClearDrawScreen();
        DrawJob inner = job;
        inner.blendMode = 17;
        inner.blendParam = 255;
        drawSprite(inner, shootScale, ignoredReal, centre, targetUnscaled, offsetX, offsetY);
        kit::GraphBlendBlt(work->screens[0], work->screens[1], work->screens[2], job.blendParam, 30);
        kit::SetDrawScreen(work->screens[0]);
        kit::ClearDrawScreen();
        kit::GraphBlendBlt(work->screens[2], work->screens[1], work->screens[0], 255, 18, 0, 1, 2, 7);
        kit::SetDrawScreen(target);
        kit::SetDrawBlendMode(17, 255);
        kit::DrawImage(0, 0, work->screens[0], true);
        kit::SetDrawScreen(target);
        kit::SetDrawBlendMode(mode, param);
        kit::SetDrawBright(r, g, b);
        return 0;
    }

    // 2. High range: the kit's mode with the target's alpha kept.
    if (job.blendMode >= 288 && job.blendMode <= 543) {
        DrawJob inner = job;
        if (kit::IsHardwareAccelerated() && !Engine::Current().drawAsIfWithoutHardware) {
            highBlendActive = true;
            kit::SetAlphaWrite(false);
            inner.blendMode = job.blendMode - 288;
            drawWithAlphaKept(inner, shootScale, ignoredReal, centre, targetUnscaled, offsetX, offsetY);
        } else {
            if (job.blendMode == 291 || job.blendMode == 307) {
                inner.color = job.color ^ 0xffffff;
                inner.blendMode = job.blendMode == 291 ? 1 : 17;
            } else {
                inner.blendMode = job.blendMode - 288;
            }
            drawSprite(inner, shootScale, ignoredReal, centre, targetUnscaled, offsetX, offsetY);
        }
        return 0;
    }

    Record(ExecutedDraw::Kind::Sprite, job.family, job.id, job.x, job.y, shootScale, offsetX, offsetY,
           targetUnscaled);

    // 3.
    if (!insideHighBlendDraw) {
        highBlendActive = false;
        kit::SetAlphaWrite(true);
    }

    // 4. Reserved families.
    const uint64_t family = job.family;
    if (family == DrawFamily::TextJob || family == DrawFamily::CompiledRow || family == DrawFamily::CompiledJob ||
        family == DrawFamily::Primitive) {
        kit::SetDrawBlendMode(job.blendMode, job.blendParam);
        kit::SetDrawBright(255, 255, 255);
        const int id = static_cast<int>(job.id);
        if (family == DrawFamily::Primitive) {
            kit::SetDrawMode(1);
            Primitive::GetInstance().ExecuteJob(id);
            return 0;
        }
        kit::SetDrawMode(0);
        FontControl& fonts = FontControl::GetInstance();
        if (family == DrawFamily::TextJob) {
            fonts.drawTextJob(job.x, job.y, id);
        } else if (family == DrawFamily::CompiledRow) {
            fonts.drawCompiledRow(job.x, job.y, id);
        } else {
            fonts.drawCompiledJob(id, job.x, job.y, job.originX, job.originY, job.angle);
        }
        return 0;
    }

    // 5-7. The sprite record and the scale factor of its image.
    SpriteInfo* sprite = nullptr;
    double scaleX = job.scaleX;
    double scaleY = job.scaleY;
    bool imageless = false;
    if (family == DrawFamily::Graph || family == DrawFamily::GraphNearest || family == DrawFamily::GraphOther) {
        int w = 0, h = 0;
        kit::GetImageSize(static_cast<int>(job.id), &w, &h);
        scratchSprite = SpriteInfo{};
        scratchSprite.graphHandle = static_cast<int32_t>(job.id);
        scratchSprite.cellWidth = scratchSprite.width = w;
        scratchSprite.cellHeight = scratchSprite.height = h;
        scratchSprite.scaleX = scratchSprite.scaleY = 1.0;
        scratchSprite.dotFlag = family == DrawFamily::GraphNearest ? 1 : 0;
        sprite = &scratchSprite;
    } else if (family == DrawFamily::Screen || family == DrawFamily::ScreenNearest ||
               family == DrawFamily::ScreenOther) {
        const ScreenInfo* screen = job.id != 0 ? graphs.FindScreen(job.id) : nullptr;
        if (screen == nullptr) screen = graphs.currentScreen;
        if (screen == nullptr) return 0;
        int w = 0, h = 0;
        kit::GetImageSize(screen->graphHandle, &w, &h);
        const double screenScale =
            screen->scale * (screen->followsInternalScale ? AppClass::GetInstance().GetInternalScale() : 1.0);
        scratchSprite = SpriteInfo{};
        scratchSprite.graphHandle = screen->graphHandle;
        scratchSprite.cellWidth = scratchSprite.width = w;
        scratchSprite.cellHeight = scratchSprite.height = h;
        scratchSprite.scaleX = scratchSprite.scaleY = screenScale != 0.0 ? 1.0 / screenScale : 1.0;
        scratchSprite.dotFlag = family == DrawFamily::ScreenNearest ? 1 : 0;
        sprite = &scratchSprite;
    } else {
        auto fam = graphs.spriteFamilies.find(family);
        if (fam == graphs.spriteFamilies.end()) return 0;
        SpriteEntry* entry = nullptr;
        if (job.id == kCurrentLanguageId) {
            entry = LanguageVariant(fam.value());
        } else {
            auto it = fam.value().find(job.id);
            if (it != fam.value().end()) entry = it.value().get();
        }
        if (entry == nullptr) return 0;
        int32_t index = entry->index;
        double factor = 1.0;
        if (entry->hasVariants) {
            const double f = drawGlobals.drawScale * (targetUnscaled ? 1.0 : AppClass::GetInstance().GetInternalScale());
            const double sx = shootScale * job.scaleX * f;
            const double sy = shootScale * job.scaleY * f;
            bool found = false;
            bool bestHigh = false;
            double bestM = 0.0;
            auto consider = [&](int32_t candidate, double candidateFactor) {
                SpriteInfo* info = graphs.GetSpriteInfo(candidate);
                if (info == nullptr || candidateFactor <= 0.0) return;
                const double m =
                    std::min(sx * info->scaleX / candidateFactor, sy * info->scaleY / candidateFactor);
                const bool high = m >= 0.5;
                bool better = !found || (high && !bestHigh) ||
                              (high == bestHigh && (high ? m < bestM : m > bestM));
                if (better) {
                    found = true;
                    bestHigh = high;
                    bestM = m;
                    index = candidate;
                    factor = candidateFactor;
                }
            };
            if (entry->index > 0) consider(entry->index, 1.0);
            for (const SpriteEntry::Variant& v : entry->variants) {
                if (v.index > 0) consider(v.index, v.mipmapFactor);
            }
            if (!found) index = entry->index;
        }
        scaleX /= factor;
        scaleY /= factor;
        if (index <= 0) {
            imageless = true;
        } else {
            sprite = graphs.GetSpriteInfo(index);
            if (sprite == nullptr) return 0;
        }
    }

    if (imageless) {
        // Only the glyph pen moves.
        if (job.glyph) {
            if (job.fixedCell) {
                if (skippedGlyphs == -1) {
                    skippedGlyphs = 1;
                } else if (skippedGlyphs > 0) {
                    ++skippedGlyphs;
                } else {
                    penX += (job.glyphSpacing + lastGlyphWidth) * job.scaleX;
                }
            }
            if (job.lastGlyph) {
                penX = 0.0;
                lastGlyphWidth = 0;
                skippedGlyphs = -1;
            }
        }
        return 0;
    }

    // 8. An image whose groups are not loaded is loaded at once.
    if (sprite->graphHandle == -1 && !sprite->groups.Intersects(graphs.loadedGroups)) {
        Log::Error("drawSprite", "読み込まれていないアセットが要求されました！");
        Log::Error("drawSprite", "spriteFamily: %llu, spriteName: %llu, spInfo->groupCode = [%s]",
                   static_cast<unsigned long long>(job.family), static_cast<unsigned long long>(job.id),
                   sprite->groups.ToString().c_str());
        graphs.LoadAssetGroups(sprite->groups, false);
    }

    // 9.
    kit::SetDrawMode(sprite->dotFlag != 0 ? 0 : 1);

    int image = sprite->graphHandle;
    int cellW = sprite->cellWidth;
    int cellH = sprite->cellHeight;

    // 10. Filter through the work sprite of the cell's size level.
    if (job.filtered) {
        int levelX = 0, levelY = 0;
        for (int w = cellW; w > 32; w /= 2) ++levelX;
        for (int h = cellH; h > 32; h /= 2) ++levelY;
        const int level = std::max(levelX, levelY);
        // Cells above 1,024 pixels have no work sprite: drawn unfiltered.
        if (level <= 5 && level < graphs.workSpriteCount && graphs.workSprites[level].graphHandle != -1) {
            const SpriteInfo& work = graphs.workSprites[level];
            const int target = kit::GetDrawScreen();
            kit::SetDrawScreen(work.graphHandle);
            kit::ClearDrawScreen();
            if (ApplyFilter(job.filterKind, job.filterParams, image, work.graphHandle)) {
                image = work.graphHandle;
                cellW = work.cellWidth;
                cellH = work.cellHeight;
                if (job.filterKind == 3 && job.filterParams[0] > 0) {
                    cellW /= job.filterParams[0];
                    cellH /= job.filterParams[0];
                }
            }
            kit::SetDrawScreen(target);
        }
    }

    // 11. Graph blend against what the target holds.
    if (job.graphBlend) {
        WorkScreens* work = WorkScreensOfTarget(graphs);
        if (work == nullptr) return 0;
        const int target = kit::GetDrawScreen();
        kit::SetDrawScreen(work->screens[0]);
        kit::SetDrawBlendMode(1, 255);
        kit::DrawImage(0, 0, target, true);
        kit::SetDrawScreen(work->screens[1]);
        kit::ClearDrawScreen();
        DrawJob inner = job;
        inner.graphBlend = false;
        drawSprite(inner, shootScale, ignoredReal, centre, targetUnscaled, offsetX, offsetY);
        if (job.graphBlendType == 18) {
            kit::GraphBlendBlt(work->screens[0], work->screens[1], target, 255, 1, job.graphBlendRatio);
        } else {
            kit::GraphBlendBlt(work->screens[0], work->screens[1], target, job.graphBlendRatio, job.graphBlendType);
        }
        kit::SetDrawScreen(target);
        return 0;
    }

    // 12. Colour, blend, silhouette and alpha test.
    SetBrightFromColor(job.color);
    kit::SetDrawBlendMode(job.blendMode, job.blendParam);
    bool silhouette = false;
    const int altFlags = job.color & (kDrawFlagAlternateImage | kDrawFlagSilhouette);
    if (altFlags == kDrawFlagAlternateImage) {
        if (sprite->alternateHandle != -1) {
            image = sprite->alternateHandle;
        } else {
            silhouette = true;
        }
    } else if (altFlags == (kDrawFlagAlternateImage | kDrawFlagSilhouette)) {
        silhouette = true;
    }
    if (silhouette) kit::SetIgnoreImageColor(true);
    if (job.blendMode == 9) kit::SetDrawAlphaTest(5, 16);

    // 13. Glyph pen before placing.
    if (!job.glyph) {
        penX = 0.0;
        lastGlyphWidth = 0;
    } else if (job.fixedCell && skippedGlyphs > 0) {
        penX += (skippedGlyphs * (job.glyphSpacing + cellW)) * job.scaleX;
        lastGlyphWidth = cellW;
        skippedGlyphs = 0;
    }

    // 14. Position and base scales.
    const ClipRect& frame = clipFrames[job.clipFrame >= 0 && job.clipFrame < kClipFrames ? job.clipFrame : 0];
    const bool topLeft = (job.color & kDrawFlagTopLeft) != 0;
    double x = job.x - offsetX + penX + frame.x;
    double y = job.y - offsetY + frame.y;
    if (topLeft) {
        x += sprite->leftMargin + sprite->width * job.originX;
        y += sprite->topMargin + sprite->height * job.originY;
    }
    x *= shootScale;
    y *= shootScale;
    const double baseX = sprite->scaleX * shootScale;
    const double baseY = sprite->scaleY * shootScale;
    const double sx = baseX * scaleX;
    const double sy = baseY * scaleY;
    const double angle = job.angle * kDegToRad;
    const bool neverCull = (job.color & kDrawFlagNeverCull) != 0;
    const bool outline = (job.color & kDrawFlagOutline) != 0;
    const int cullW = neverCull ? -1 : cellW;
    const int cullH = neverCull ? -1 : cellH;
    const bool dot = sprite->dotFlag != 0;

    // 15. Tiling.
    double periodX = 0.0, periodY = 0.0;
    int firstI = 0, lastI = 0, firstJ = 0, lastJ = 0;
    bool skip = false;
    auto tile = [&](double period, double& pos, int area, bool byFrame, double& outPeriod, int& first, int& last) {
        if (period <= 0.0) return;  // no period: the axis stays untiled
        pos = std::fmod(pos, period);
        if (pos < 0) pos += period;
        outPeriod = period;
        first = -1;
        last = byFrame ? static_cast<int>(std::ceil(area / period)) : static_cast<int>(std::floor(area / period));
    };
    if (job.repeatAcrossByFrame && frame.width > 0) {
        tile(frame.width * shootScale, x, drawGlobals.drawAreaWidth, true, periodX, firstI, lastI);
    } else if (job.repeatAcross) {
        tile(job.repeatPeriodX * shootScale, x, drawGlobals.drawAreaWidth, false, periodX, firstI, lastI);
    }
    if (job.repeatDownByFrame && frame.height > 0) {
        tile(frame.height * shootScale, y, drawGlobals.drawAreaHeight, true, periodY, firstJ, lastJ);
    } else if (job.repeatDown) {
        tile(job.repeatPeriodY * shootScale, y, drawGlobals.drawAreaHeight, false, periodY, firstJ, lastJ);
    }

    // 16. The cut rectangle, when any.
    int left = 0, top = 0, rectW = 0, rectH = 0;
    double rectCx = 0.0, rectCy = 0.0;
    if (job.partialFlags != 0 && sprite->sliceList == nullptr) {
        const double W = cellW, H = cellH;
        double l = job.cutC, t = job.cutA, w = W - job.cutC - job.cutD, h = H - job.cutA - job.cutB;
        if ((job.partialFlags & 0x20) != 0) {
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
        } else if ((job.partialFlags & 0x40) != 0) {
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
            if ((job.partialFlags & 8) != 0) l = W * job.cutC / 100.0;
            if ((job.partialFlags & 1) != 0) t = H * job.cutA / 100.0;
            if ((job.partialFlags & 2) != 0) w = W - l - W * job.cutD / 100.0;
            if ((job.partialFlags & 4) != 0) h = H - t - H * job.cutB / 100.0;
        }
        if (w <= 0 || h <= 0) skip = true;
        left = static_cast<int>(std::lround(l));
        top = static_cast<int>(std::lround(t));
        rectW = static_cast<int>(std::lround(w));
        rectH = static_cast<int>(std::lround(h));
        if (rectW <= 0 || rectH <= 0) skip = true;
        if ((job.partialFlags & 0x80) != 0) {
            rectCx = rectW * job.originX;
            rectCy = rectH * job.originY;
        } else {
            rectCx = W * job.originX - sprite->leftMargin - left;
            rectCy = H * job.originY - sprite->topMargin - top;
        }
    }

    if (!skip) {
        for (int i = firstI; i <= lastI; ++i) {
            for (int j = firstJ; j <= lastJ; ++j) {
                const double tx = x + i * periodX;
                const double ty = y + j * periodY;
                if (sprite->sliceList != nullptr) {
                    kit::SetDrawMode(1);
                    for (const SliceList::Part& part : sprite->sliceList->parts) {
                        const SpriteInfo* info = graphs.GetSpriteInfo(part.index);
                        if (info == nullptr) continue;
                        const double pcx = info->cellWidth * job.originX - info->leftMargin;
                        const double pcy = info->cellHeight * job.originY - info->topMargin;
                        drawWholeImageFloat(tx, ty, pcx, pcy, baseX * scaleX, baseY * scaleY, angle,
                                            info->graphHandle, job.mirror, neverCull ? -1 : info->cellWidth,
                                            neverCull ? -1 : info->cellHeight, targetUnscaled, 1.0, outline);
                    }
                } else if (job.partialFlags != 0) {
                    if ((job.partialFlags & 0x100) != 0) {
                        drawImageRectStretched(tx, ty, left, top, rectW, rectH, rectCx, rectCy, sx, sy, image, cullW,
                                               cullH, targetUnscaled, 1.0, outline);
                    } else if (dot) {
                        drawImageRectInt(tx, ty, left, top, rectW, rectH, rectCx, rectCy, sx, sy, angle, image,
                                         job.mirror, cullW, cullH, targetUnscaled, 1.0, outline);
                    } else {
                        drawImageRectFloat(tx, ty, left, top, rectW, rectH, rectCx, rectCy, sx, sy, angle, image,
                                           job.mirror, cullW, cullH, targetUnscaled, 1.0, outline);
                    }
                } else if (job.circular) {
                    drawCircularGauge(tx, ty, job.originX, job.originY, cellW, cellH, scaleX, scaleY, image,
                                      job.gaugePercentage, job.gaugeStartAngle, targetUnscaled);
                } else {
                    double cx = 0.0, cy = 0.0;
                    if (topLeft) {
                        cx = sprite->width * job.originX;
                        cy = sprite->height * job.originY;
                    } else {
                        cx = cellW * job.originX - (job.mirror ? sprite->rightMargin : sprite->leftMargin);
                        cy = cellH * job.originY - sprite->topMargin;
                    }
                    if (dot) {
                        drawWholeImageInt(std::trunc(tx), std::trunc(ty), std::trunc(cx), std::trunc(cy), sx, sy,
                                          angle, image, job.mirror, cullW, cullH, targetUnscaled, 1.0, outline);
                    } else {
                        drawWholeImageFloat(tx, ty, cx, cy, sx, sy, angle, image, job.mirror, cullW, cullH,
                                            targetUnscaled, 1.0, outline);
                    }
                }
            }
        }
    }

    // 18. Glyph pen after drawing.
    if (job.glyph) {
        if (job.fixedCell) {
            penX += (job.glyphSpacing + cellW) * job.scaleX;
            lastGlyphWidth = cellW;
        } else {
            penX += (job.glyphSpacing + sprite->width) * job.scaleX;
        }
        if (job.lastGlyph) {
            penX = 0.0;
            lastGlyphWidth = 0;
            skippedGlyphs = -1;
        }
    }

    // 19.
    if (job.blendMode == 9) kit::SetDrawAlphaTest(-1, 0);
    if (silhouette) kit::SetIgnoreImageColor(false);
    return 0;
}

int DrawField::drawFastJob(const FastDrawJob& job, int, bool targetUnscaled, double offsetX, double offsetY,
                           double shootScale, double) {
    Record(ExecutedDraw::Kind::Fast, job.family, job.id, job.x, job.y, shootScale, offsetX, offsetY, targetUnscaled);
    GraphControl& graphs = graphics != nullptr ? *graphics : GraphControl::GetInstance();
    SpriteEntry* entry = graphs.FindSprite(job.family, job.id);
    // An unknown sprite or an entry without a record is skipped.
    if (entry == nullptr) return 0;
    const SpriteInfo* sprite = graphs.GetSpriteInfo(entry->index);
    if (sprite == nullptr) return 0;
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
        return kit::DrawRotaImage3(static_cast<int>(static_cast<int>(x) * k), static_cast<int>(static_cast<int>(y) * k),
                                   static_cast<int>(cx), static_cast<int>(cy), sx * k, sy * k, angle,
                                   sprite->graphHandle, true, false);
    }
    return kit::DrawRotaImage3F(static_cast<float>(k * x), static_cast<float>(k * y), static_cast<float>(cx),
                                static_cast<float>(cy), sx * k, sy * k, angle, sprite->graphHandle, true, false);
}
