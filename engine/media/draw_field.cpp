/*
 * Queued drawing for a field: each queue operation picks its priority list through ListOf, which
 * logs and drops out-of-range priorities, builds the job with NewJob, which adds the field offset
 * and the current clip frame at queue time, may shake it, and appends it. shoot later selects the
 * target screen, saves the kit's blend and brightness, runs drawSprite over each priority's sprite
 * jobs and then drawFastJob over its fast jobs, empties the lists and restores that state. The
 * DeleteOnly screen code takes another path that frees text slots, compiled rows and primitive
 * entries without drawing. measureString reproduces the per-byte layout of queueString without
 * queuing anything.
 */
#include "engine/media/draw_field.h"

#include "engine/base/log.h"
#include "engine/base/random_generators.h"
#include "engine/media/font_control.h"
#include "engine/media/primitive.h"
#include "kit/graphics.h"

namespace {

// Handles, slots and bytes become ids sign-extended to 64 bits.
uint64_t IdOf(int64_t value) { return static_cast<uint64_t>(value); }

}  // namespace

// Sixteen priorities with no reserved capacity.
DrawField::DrawField() : DrawField(16) {}

// Unlike initialize, which resets only clip frame 0, the constructor clears all kClipFrames
// frames.
DrawField::DrawField(int count) {
    setPriorities(count, 0, 0);
    for (int i = 0; i < kClipFrames; ++i) resetClipRect(i);
    scratchSprite = SpriteInfo{};
    scratchSprite.graphHandle = 0;
    scratchSprite.alternateHandle = 0;
    scratchSprite.alternateId = 0;
}

// Width and height change only when both are above 0, and the priority lists are rebuilt only for
// a positive count, so calling this with defaulted settings keeps the lists and size. Clip frames
// 1 and up keep their values.
void DrawField::initialize(DrawFieldSettings settings) {
    graphics = &GraphControl::GetInstance();
    name = settings.name;
    if (settings.width > 0.0 && settings.height > 0.0) {
        width = settings.width;
        height = settings.height;
    }
    if (settings.priorityCount > 0) {
        setPriorities(settings.priorityCount, settings.spriteJobReserve, settings.fastJobReserve);
    }
    offsetX = offsetY = 0.0;
    shakeOn = false;
    shakeAmplitude = shakeProbability = 0.0;
    resetClipRect(0);
    currentClipFrame = 0;
}

// Any queued jobs are discarded. priorityCount stores count as given, so a negative count leaves 0
// lists while priorityCount holds the negative value.
void DrawField::setPriorities(int count, unsigned spriteJobReserve, unsigned fastJobReserve) {
    for (DrawJobList& list : priorities) {
        // Swapping with an empty temporary releases the old capacity, which clear() would keep, so
        // the new reserves start from nothing.
        std::vector<DrawJob>().swap(list.spriteJobs);
        std::vector<FastDrawJob>().swap(list.fastJobs);
    }
    priorities.resize(count > 0 ? static_cast<size_t>(count) : 0);
    for (DrawJobList& list : priorities) {
        list.spriteJobs.reserve(spriteJobReserve);
        list.fastJobs.reserve(fastJobReserve);
    }
    priorityCount = count;
}

// A frame outside 0..kClipFrames-1 is ignored without a log.
void DrawField::resetClipRect(int clipFrame) {
    if (clipFrame >= 0 && clipFrame < kClipFrames) clipFrames[clipFrame] = ClipRect{};
}

void DrawField::applyShake(DrawJob& job) { ShakePosition(job.x, job.y); }

// Three random draws per shaken job: the chance first, then x and y independently. For example,
// amplitude 4 moves each axis by at most 4 pixels either way, so a job at (100, 50) lands within
// (96..104, 46..54).
void DrawField::ShakePosition(double& x, double& y) {
    if (!shakeOn) return;
    RNG_dxlib& rng = RNG_dxlib::GetInstance();
    const double u = rng.Double01();
    // A draw above shakeProbability leaves the position unchanged, so larger probabilities shake
    // more often.
    if (u > shakeProbability) return;
    x += shakeAmplitude * rng.DoubleRange(-1.0, 1.0);
    y += shakeAmplitude * rng.DoubleRange(-1.0, 1.0);
}

// Jobs already queued keep the offset they were built with, because NewJob adds it at queue time.
void DrawField::setOffset(double x, double y) {
    offsetX = x;
    offsetY = y;
}

void DrawField::setShake(bool on, double amplitude, double probability) {
    shakeOn = on;
    shakeAmplitude = amplitude;
    shakeProbability = probability;
}

// The sign check comes before the size_t cast, so -1 is rejected rather than turned into a huge
// index. Priority 5 on a field with 5 lists is also dropped, since the valid range is 0..4.
DrawJobList* DrawField::ListOf(int priority, const char* source) {
    if (priority >= 0 && static_cast<size_t>(priority) < priorities.size()) return &priorities[priority];
    Log::Error(source, "priority %d is outside the field's %d priorities; the job is dropped", priority,
               static_cast<int>(priorities.size()));
    return nullptr;
}

template <typename Job>
Job DrawField::NewJob(uint64_t family, uint64_t id, double x, double y, double scaleX, double scaleY, double angle,
                      double originX, double originY, int blendMode, int blendParam, int color) const {
    // Value-initialisation zeroes every flag, cut, repeat and filter field that the callers do not
    // set.
    Job job{};
    job.family = family;
    job.id = id;
    job.x = x + offsetX;
    job.y = y + offsetY;
    job.scaleX = scaleX;
    job.scaleY = scaleY;
    job.angle = angle;
    job.originX = originX;
    job.originY = originY;
    job.blendMode = blendMode;
    job.blendParam = blendParam;
    job.color = color;
    // The clip frame is captured when the job is queued, not when it is shot.
    job.clipFrame = currentClipFrame;
    return job;
}

DrawJobList* DrawField::queueSprite(const SpriteDraw& s) {
    DrawJobList* list = ListOf(s.priority, "DrawField::queueSprite");
    if (list == nullptr) return nullptr;
    // A flip adds 180 degrees and toggles the mirror. For example, angle 30 with no mirror and
    // flip set is queued as angle 210, mirrored.
    DrawJob job = NewJob(s.family, s.id, s.x, s.y, s.scaleX, s.scaleY, s.flip ? s.angle + 180.0 : s.angle, s.originX,
                         s.originY, s.blendMode, s.blendParam, s.color);
    job.mirror = s.flip ? !s.mirror : s.mirror;
    applyShake(job);
    // The returned list's last sprite job is the one just pushed.
    list->spriteJobs.push_back(job);
    return list;
}

void DrawField::queueSpriteFast(const FastSpriteDraw& s) {
    DrawJobList* list = ListOf(s.priority, "DrawField::queueSpriteFast");
    if (list == nullptr) return;
    // NewJob leaves mirror false, and shake goes through ShakePosition directly because applyShake
    // only takes a DrawJob.
    FastDrawJob job = NewJob<FastDrawJob>(s.family, s.id, s.x, s.y, s.scaleX, s.scaleY, s.angle, s.originX, s.originY,
                                          s.blendMode, s.blendParam, s.color);
    ShakePosition(job.x, job.y);
    list->fastJobs.push_back(job);
}

// An empty or null text queues nothing and logs nothing, so an invalid priority passes silently in
// that case.
void DrawField::queueString(const StringDraw& t) {
    if (t.text == nullptr || t.text[0] == '\0') return;
    DrawJobList* list = ListOf(t.priority, "DrawField::queueString");
    if (list == nullptr) return;
    // Every glyph job gets the same x and y; the executor advances its pen between glyphs,
    // resetting at lastGlyph. Each glyph is shaken separately, so glyphs can jitter apart.
    for (const char* p = t.text; *p != '\0'; ++p) {
        // The byte is read as signed char before widening, so 'A' becomes id 65 while a byte of
        // 0x80 or above becomes an id with all upper bits set, matching the ids measureString
        // looks up.
        DrawJob job = NewJob(t.family, IdOf(static_cast<signed char>(*p)), t.x, t.y, t.scaleX, t.scaleY,
                             t.angle, t.originX, t.originY, t.blendMode, t.blendParam, t.color);
        job.glyph = true;
        job.fixedCell = true;
        job.lastGlyph = p[1] == '\0';
        job.glyphSpacing = t.glyphSpacing;
        applyShake(job);
        list->spriteJobs.push_back(job);
    }
}

TextSpan DrawField::measureString(const StringDraw& t) {
    if (t.text == nullptr || t.text[0] == '\0') return {t.x, t.x};
    // Falls back to the singleton when initialize has not set graphics.
    GraphControl& graphs = graphics != nullptr ? *graphics : GraphControl::GetInstance();
    // Each byte's cell width (the pen's step) and the sprite's own scale (the
    // drawn cell's); a width of -1 while the byte has no glyph.
    struct Cell {
        double width, scale;
    };
    std::vector<Cell> cells;
    for (const char* p = t.text; *p != '\0'; ++p) {
        const SpriteEntry* entry = graphs.FindSprite(t.family, IdOf(static_cast<signed char>(*p)));
        // An entry with index 0 or below counts as having no glyph.
        const SpriteInfo* sprite = entry != nullptr && entry->index > 0 ? graphs.GetSpriteInfo(entry->index) : nullptr;
        cells.push_back(sprite != nullptr ? Cell{static_cast<double>(sprite->cellWidth), sprite->scaleX} : Cell{-1, 1});
    }
    // Leading bytes without a glyph move the pen by the first glyph's cell,
    // later ones by the cell before them.
    const Cell* first = nullptr;
    for (const Cell& c : cells) {
        if (c.width >= 0.0) {
            first = &c;
            break;
        }
    }
    if (first == nullptr) return {t.x, t.x};
    Cell known = *first;
    // known is updated after each fill, so a gap takes the width of the cell before it. For
    // example, widths [-1, 10, -1, 12] become [10, 10, 10, 12].
    for (Cell& c : cells) {
        if (c.width < 0.0) c = known;
        known = c;
    }
    // The pen steps over every cell but the last, using the cell width without the sprite's own
    // scale. With spacing 2 and scaleX 1 the example above gives a pen of 12+12+12 = 36.
    double pen = 0.0;
    for (size_t i = 0; i + 1 < cells.size(); ++i)
        pen += (t.glyphSpacing + cells[i].width) * t.scaleX;
    const Cell& head = cells.front();
    const Cell& tail = cells.back();
    // Only the outer edges use the sprite scale and the origin. With originX 0.5, sprite scale 1
    // and the widths above, the span is x-5 to x+36+6 = x+42.
    return {t.x - t.originX * head.width * head.scale * t.scaleX,
            t.x + pen + (1.0 - t.originX) * tail.width * tail.scale * t.scaleX};
}

void DrawField::queueGaugeSprite(const GaugeDraw& g) {
    const auto& [family, priority, x, y, scaleX, scaleY, angle, originX, originY, blendParam, color, cutTop,
                 cutBottom, cutLeft, cutRight] = g;
    DrawJobList* list = ListOf(priority, "DrawField::queueGaugeSprite");
    if (list == nullptr) return;
    // Always sprite id 0 of the family, with blend 17 regardless of the caller.
    DrawJob job = NewJob(family, 0, x, y, scaleX, scaleY, angle, originX, originY, 17, blendParam, color);
    // All four percent flags are set, so the cuts are percentages of the cell: cutA top, cutB
    // bottom, cutC left, cutD right.
    job.partialFlags = kCutTopPercent | kCutRightPercent | kCutBottomPercent | kCutLeftPercent;
    job.cutA = cutTop;
    job.cutB = cutBottom;
    job.cutC = cutLeft;
    job.cutD = cutRight;
    applyShake(job);
    list->spriteJobs.push_back(job);
}

void DrawField::place_circular(const CircularJob& c) {
    const auto& [family, priority, x, y, scaleX, scaleY, angle, originX, originY, blendMode, blendParam,
                 color, percentage, startAngle] = c;
    DrawJobList* list = ListOf(priority, "DrawField::place_circular");
    if (list == nullptr) return;
    GraphControl& graphs = GraphControl::GetInstance();
    uint64_t key = 0;
    // Both branches assign the whole job from NewJob before use.
    DrawJob job;
    if (graphs.FindCircularCache(family, &key)) {
        // Retrieve either finds the cell already holding this percentage and start angle or
        // redraws the stalest one. The job then draws that cell's rectangle of the cache screen's
        // graph, turned by the cell's rotation plus the caller's angle.
        const CircularCache::Retrieved cell = graphs.GetCircularCache(key)->Retrieve(percentage, startAngle);
        job = NewJob(GraphCtrl::family_GraphHandle, IdOf(cell.graphHandle), x, y, scaleX, scaleY,
                     cell.rotation + angle, originX, originY, blendMode, blendParam, color);
        // The cell corners go in as two corners, with x2 and y2 exclusive, and the origin applies
        // within the cut so the gauge pivots on its own cell rather than on the whole cache
        // screen.
        job.partialFlags = kCutTwoCorners | kCutOriginInCut;
        job.cutA = cell.x1;
        job.cutB = cell.y1;
        job.cutC = cell.x2;
        job.cutD = cell.y2;
    } else {
        // Without a cache the executor draws the sweep itself from sprite 0 of the family, using
        // the gauge fields.
        job = NewJob(family, 0, x, y, scaleX, scaleY, angle, originX, originY, blendMode, blendParam, color);
        job.circular = true;
        job.gaugePercentage = percentage;
        job.gaugeStartAngle = startAngle;
    }
    applyShake(job);
    list->spriteJobs.push_back(job);
}

void DrawField::queueEffectJob(const EffectJob& e) {
    const auto& [family, id, x, y, scaleX, scaleY, angle, originX, originY, graphBlendType, graphBlendRatio] =
        e;
    // Returns silently, without the Error log, when advanced drawing is off.
    if (GraphControl::GetInstance().advancedDrawing == 0) return;
    DrawJobList* list = ListOf(kEffectPriority, "DrawField::queueEffectJob");
    if (list == nullptr) return;
    // Drawn with blend 17, parameter 255 and white.
    DrawJob job = NewJob(family, id, x, y, scaleX, scaleY, angle, originX, originY, 17, 255, 0xffffff);
    job.graphBlend = true;
    job.graphBlendType = graphBlendType;
    job.graphBlendRatio = graphBlendRatio;
    applyShake(job);
    list->spriteJobs.push_back(job);
}

void DrawField::queueGraphJob(const GraphDraw& g) {
    // Always priority 0. A field with no lists drops it with an Error.
    DrawJobList* list = ListOf(0, "DrawField::queueGraphJob");
    if (list == nullptr) return;
    // The handle is sign-extended, so handle -1 becomes an id with every bit set.
    DrawJob job = NewJob(GraphCtrl::family_GraphHandle, IdOf(g.graph), g.x, g.y, g.scaleX, g.scaleY, g.angle,
                         g.originX, g.originY, 17, 255, g.color);
    applyShake(job);
    list->spriteJobs.push_back(job);
}

void DrawField::queueTextJob(const TextJobDraw& t) {
    DrawJobList* list = ListOf(t.priority, "DrawField::queueTextJob");
    if (list == nullptr) return;
    // Placed at the origin with no shake; the job only names a slot, which DeleteQueued frees if
    // the job is deleted unshot.
    const DrawJob job =
        NewJob(DrawFamily::TextJob, IdOf(t.slot), 0.0, 0.0, 1.0, 1.0, 0.0, 0.0, 0.0, 17, t.blendParam, 0);
    list->spriteJobs.push_back(job);
}

void DrawField::queueCompiledRow(const CompiledRowDraw& r) {
    DrawJobList* list = ListOf(r.priority, "DrawField::queueCompiledRow");
    if (list == nullptr) return;
    // Like the text job, it names only a row and is not shaken.
    const DrawJob job = NewJob(DrawFamily::CompiledRow, IdOf(r.row), 0.0, 0.0, 1.0, 1.0, 0.0, 0.0, 0.0,
                               r.blendMode, r.blendParam, 0);
    list->spriteJobs.push_back(job);
}

// Unlike the text and row jobs, x and y still receive the field offset through NewJob; the job is
// not shaken.
void DrawField::queueCompiledJob(const CompiledJobDraw& c) {
    DrawJobList* list = ListOf(c.priority, "DrawField::queueCompiledJob");
    if (list == nullptr) return;
    // The three reals travel unchanged to the compiled-job executor in the
    // origin x, origin y and angle fields.
    const DrawJob job = NewJob(DrawFamily::CompiledJob, IdOf(c.job), c.x, c.y, 0.0, 0.0, c.real3, c.real1,
                               c.real2, c.blendMode, c.blendParam, 0);
    list->spriteJobs.push_back(job);
}

void DrawField::queueGraphBlendChain(const GraphBlendChainDraw& c) {
    DrawJobList* list = ListOf(c.priority, "DrawField::queueGraphBlendChain");
    if (list == nullptr) return;
    // The top pictures travel in the filter parameters and the steps in the
    // graph-blend fields and the last two filter parameters; the job is
    // neither filtered nor graph-blended as a sprite is.
    DrawJob job = NewJob(DrawFamily::GraphBlendChain, IdOf(c.bottom), 0.0, 0.0, 1.0, 1.0, 0.0, 0.0, 0.0,
                         c.blendMode, c.blendParam, 0);
    // filterParams 0 to 3 carry top1, top2, ratio2 and type2, while the first step's ratio and
    // type use the graph-blend fields.
    job.filterParams[0] = c.top1;
    job.filterParams[1] = c.top2;
    job.filterParams[2] = c.ratio2;
    job.filterParams[3] = c.type2;
    job.graphBlendRatio = c.ratio1;
    job.graphBlendType = c.type1;
    list->spriteJobs.push_back(job);
}

void DrawField::queuePrimitiveJob(int entry, int priority) {
    DrawJobList* list = ListOf(priority, "DrawField::queuePrimitiveJob");
    if (list == nullptr) return;
    int blendMode = 0, blendParam = 0;
    // The kit's blend mode is read at queue time, so a later change before shoot does not affect
    // this job.
    kit::GetDrawBlendMode(&blendMode, &blendParam);
    const DrawJob job =
        NewJob(DrawFamily::Primitive, IdOf(entry), 0.0, 0.0, 1.0, 1.0, 0.0, 0.0, 0.0, blendMode, blendParam, 0);
    list->spriteJobs.push_back(job);
}

bool DrawField::HasJobs(unsigned firstPriority, unsigned lastPriority) const {
    // Stops at the end of the lists, so a lastPriority beyond them is allowed.
    for (size_t p = firstPriority; p < priorities.size() && p <= lastPriority; ++p)
        if (!priorities[p].spriteJobs.empty() || !priorities[p].fastJobs.empty()) return true;
    return false;
}

// Only sprite jobs are inspected and cleared; fast jobs in the range stay queued.
void DrawField::DeleteQueued(unsigned firstPriority, unsigned lastPriority) {
    int fontDeletions = 0;
    int primitiveDeletions = 0;
    FontControl& fonts = FontControl::GetInstance();
    for (size_t p = 0; p < priorities.size(); ++p) {
        if (p < firstPriority) continue;
        if (p > lastPriority) break;
        for (const DrawJob& job : priorities[p].spriteJobs) {
            const auto id = static_cast<int64_t>(job.id);
            if (job.family == DrawFamily::TextJob) {
                // A text slot is freed only when in range, but it is counted either way.
                if (id >= 0 && id < FontControl::kTextJobs) fonts.FreeTextJob(static_cast<int>(id));
                ++fontDeletions;
            } else if (job.family == DrawFamily::CompiledRow) {
                if (id >= 0 && id < FontControl::kCompiledRows) fonts.InvalidateCompiledRow(static_cast<int>(id));
                ++fontDeletions;
            } else if (job.family == DrawFamily::Primitive) {
                // Every primitive id is passed on without a range check here.
                Primitive::GetInstance().DeleteQueuedJob(static_cast<int>(id));
                ++primitiveDeletions;
            }
        }
        priorities[p].spriteJobs.clear();
    }
    if (fontDeletions > 0 || primitiveDeletions > 0) {
        Log::Info("DrawField::shoot", "Dumping complete: deleted queues: FONT %d / PRM %d", fontDeletions,
                  primitiveDeletions);
    }
}

void DrawField::shoot(uint64_t screenCode, unsigned firstPriority, unsigned lastPriority, double shootOffsetX,
                      double shootOffsetY, double scale) {
    Primitive& primitive = Primitive::GetInstance();
    // Both the delete-only path and the drawing path leave the primitive transform set to this
    // shoot's scale and negated offset.
    auto giveTransform = [&] {
        primitive.scale = scale;
        primitive.offsetX = -shootOffsetX;
        primitive.offsetY = -shootOffsetY;
        primitive.postOffsetX = 0.0;
        primitive.postOffsetY = 0.0;
    };
    if (screenCode == DrawFamily::DeleteOnly) {
        DeleteQueued(firstPriority, lastPriority);
        giveTransform();
        return;
    }

    GraphControl& graphs = GraphControl::GetInstance();
    // A flush with nothing to draw leaves the state as a drawing one would,
    // without selecting (and so making or dirtying) the screen.
    if (screenCode != 0) {
        // The screen is selected with drawing only when some job in the range will draw onto it.
        if (HasJobs(firstPriority, lastPriority)) {
            graphs.PushScreen(screenCode);
        } else {
            graphs.PushScreenWithoutDrawing(screenCode);
        }
    }
    // Computed after the push, so it describes the screen just selected, or the current target
    // when screenCode is 0.
    const bool targetUnscaled = graphs.currentScreen == nullptr || !graphs.currentScreen->followsInternalScale;
    int savedMode = 0, savedParam = 0, savedRed = 0, savedGreen = 0, savedBlue = 0;
    kit::GetDrawBlendMode(&savedMode, &savedParam);
    kit::GetDrawBright(&savedRed, &savedGreen, &savedBlue);
    // Glyph layout state starts fresh for each shoot, so a text never continues from the previous
    // frame's pen.
    lastGlyphWidth = 0;
    penX = 0.0;
    giveTransform();

    for (size_t p = 0; p < priorities.size(); ++p) {
        if (p < firstPriority) continue;
        if (p > lastPriority) break;
        // By index: an executor may queue further jobs onto this list.
        for (size_t i = 0; i < priorities[p].spriteJobs.size(); ++i) {
            // A copy rather than a reference, because an executor that queues more jobs can
            // reallocate the vector. The size is re-read on each pass, so those jobs also run this
            // shoot.
            const DrawJob job = priorities[p].spriteJobs[i];
            drawSprite(job, scale, false, targetUnscaled, shootOffsetX, shootOffsetY);
        }
        for (size_t i = 0; i < priorities[p].fastJobs.size(); ++i) {
            const FastDrawJob job = priorities[p].fastJobs[i];
            drawFastJob(job, targetUnscaled, shootOffsetX, shootOffsetY, scale);
        }
        // Both lists are cleared only after the fast jobs, so within a priority fast jobs draw
        // above that priority's sprite jobs.
        priorities[p].spriteJobs.clear();
        priorities[p].fastJobs.clear();
    }

    // Popped only when this shoot pushed.
    if (screenCode != 0) graphs.PopScreen();
    kit::SetDrawBright(savedRed, savedGreen, savedBlue);
    kit::SetDrawBlendMode(savedMode, savedParam);
    // Blend state and alpha writes are reset after every drawing shoot; the job counters restart
    // for the next one.
    highBlendActive = false;
    kit::SetAlphaWrite(true);
    graphs.drawGlobals.drawnJobs = 0;
    graphs.drawGlobals.culledJobs = 0;
}
