#include "game/hud/flower_ring.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/base/easing.h"
#include "engine/base/look_basics.h"
#include "engine/base/string_code.h"
#include "engine/base/text_helpers.h"
#include "engine/media/draw_field.h"
#include "engine/media/font_control.h"
#include "engine/media/graph_control.h"
#include "engine/media/text_bundle.h"
#include "game/hud/hud_state.h"
#include "game/hud/status_panel_layout.h"
#include "game/player/flower_tables.h"
#include "game/world/entities/game_control.h"

namespace {

constexpr StringCode kRingSegment = StrCode("hud-ring-segment");
constexpr StringCode kRingSegmentEnd = StrCode("hud-ring-segment-end");
constexpr StringCode kRingSegmentOver = StrCode("hud-ring-segment-over");
constexpr StringCode kQueueGlyphs = StrCode("hud-queue-glyphs");
constexpr StringCode kQueueGlyphsShade = StrCode("hud-queue-glyphs-shade");
constexpr StringCode kQueueFont = StrCode("system-text-small-edge");
constexpr StringCode kNoLevelText = StrCode("flowerqueue-none");

constexpr int kUnlit = 0x303030;
constexpr int kCycleTextColour = 0xff6622;
constexpr int kTrailParam = 40;
constexpr int kTrailSteps = 5;

// Timer lengths in frames.
constexpr int kGainFlashFrames = 20;
constexpr int kLevelBlinkFrames = 120;
constexpr int kLossFlashFrames = 40;
constexpr double kLossFlashFade = 32.0;  // the loss flash is full white until 32 frames are left
constexpr int kLevelBlinkCleared = -99;  // a loss stops every blink at once
constexpr int kBlinkHalfPeriod = 6;      // segments blink every 6 frames
constexpr int kBounceFrames = 32;

// Circular caches of the ring's three segment sprites: cells across, cells
// down, stacked one under the other on the cache screen.
struct SegmentCache {
    StringCode sprite;
    int across, down;
};
constexpr SegmentCache kSegmentCaches[] = {
    {kRingSegmentEnd, 8, 2},
    {kRingSegment, 8, 2},
    {kRingSegmentOver, 6, 3},
};

void prepareSegmentCaches() {
    GraphControl& graphs = GraphControl::GetInstance();
    int originY = 0;
    for (const SegmentCache& c : kSegmentCaches) {
        graphs.PrepareCircularSpriteCaches(c.sprite, 0, c.across, c.down, originY);
        const SpriteEntry* entry = graphs.FindSprite(c.sprite, 0);
        const SpriteInfo* info = entry != nullptr ? graphs.GetSpriteInfo(entry->index) : nullptr;
        if (info != nullptr) originY += c.down * info->cellHeight;
    }
}

// The table's numbers: F the first level's threshold, C the cycle (the last
// one's), L the last count of the first pass.
struct RingTable {
    const std::vector<FlowerLevel>& levels;
    int n, first, cycle, lastOfFirstPass;
};

RingTable ringTableOf(const FlowerTable& table) {
    const std::vector<FlowerLevel>& levels = table.levels();
    const int n = static_cast<int>(levels.size());
    const int first = n > 0 ? levels.front().threshold : 0;
    const int cycle = n > 0 ? levels.back().threshold : 0;
    return {levels, n, first, cycle, first + cycle - 1};
}

// A table the ring can show: at least one level and a cycle of at least one
// count (a cycle of 0 would divide by zero).
bool showable(const RingTable& t) { return t.n > 0 && t.cycle > 0; }

// Where the counter stands within its cycle: past the first pass it wraps
// to F .. F + C - 1 and counts the pass it is in (2 and up).
struct WrappedCounter {
    int counter;
    int cycle;  // 0 in the first pass
    int level;  // the level reached, -1 below the first threshold
};

WrappedCounter wrapCounter(const RingTable& t, int counter) {
    WrappedCounter w{counter, 0, -1};
    if (counter > t.lastOfFirstPass) {
        w.cycle = (counter - t.first) / t.cycle + 1;
        w.counter = counter % t.cycle;
        if (w.counter < t.first) w.counter += t.cycle;
    }
    for (const FlowerLevel& level : t.levels) w.level += level.threshold <= w.counter ? 1 : 0;
    return w;
}

// Every count of the first pass and every level has a timer.
void sizeTimers(FlowerRingState& state, const RingTable& t) {
    const size_t counts = static_cast<size_t>(std::max(t.lastOfFirstPass, t.cycle));
    const size_t levels = static_cast<size_t>(t.n);
    if (state.gainFlash.size() < counts) state.gainFlash.resize(counts, FlowerRingState::kTimerRest);
    if (state.lossFlash.size() < counts) state.lossFlash.resize(counts, FlowerRingState::kTimerRest);
    if (state.levelBlink.size() < levels) state.levelBlink.resize(levels, FlowerRingState::kTimerRest);
}

// The counter moved at the start of a turn: the counts gained flash (not
// those gained before the cycle wrapped), the levels reached blink; a loss
// stops every blink and flashes the counts lost.
void triggerFlashes(FlowerRingState& state, const RingTable& t, int counter, int start) {
    const int c = t.cycle;
    if (counter > start) {
        const int m = counter % c;
        const int gained = counter - start;
        for (int i = std::max(0, m - gained); i < m; ++i) state.gainFlash[static_cast<size_t>(i % c)] = kGainFlashFrames;
        const int top = (counter >= c && m == 0) ? c : m;
        for (int k = 0; k < t.n; ++k) {
            const int threshold = t.levels[static_cast<size_t>(k)].threshold;
            if (threshold > top - gained && threshold <= top)
                state.levelBlink[static_cast<size_t>(k)] = kLevelBlinkFrames;
        }
        return;
    }
    std::fill(state.levelBlink.begin(), state.levelBlink.end(), kLevelBlinkCleared);
    for (int i = std::max(0, counter); i < start; ++i) state.lossFlash[static_cast<size_t>(i % c)] = kLossFlashFrames;
}

void stepTimers(std::vector<int>& timers) {
    for (int& timer : timers)
        if (timer > FlowerRingState::kTimerRest) --timer;
}

// A segment past the cycle pulses white over the turn's first 16 frames.
double overSegmentPulse(int frames) {
    TimelineEval pulse;
    pulse.Begin(frames);
    pulse.AddKey(0.0, 0.0);
    if (pulse.mode != TimelineEval::kResolved) pulse.mode = TimelineEval::kLinear;
    pulse.AddKey(4.0, 1.0);
    if (pulse.mode != TimelineEval::kResolved) pulse.mode = TimelineEval::kLinear;
    pulse.AddKey(16.0, 0.0);
    return pulse.GetValue();
}

// One segment as the walk along the levels finds it.
struct Segment {
    int j;
    int level;       // the walked level: its colour, its blink
    int sinceLevel;  // segments since the colour last changed
    bool end;        // the last segment before the level's threshold
    bool over;       // past the cycle
};

// The segment's colour, or -1 when the ring ends before it.
int segmentColour(const FlowerRingState& state, const RingTable& t, const WrappedCounter& w, const Segment& seg,
                  int frames) {
    const size_t j = static_cast<size_t>(seg.j);
    const int levelColour = t.levels[static_cast<size_t>(seg.level)].colour;
    int colour = levelColour;
    if (seg.j < w.counter) {
        if (state.gainFlash[j] > 0) colour = LerpColor(levelColour, kWhite, state.gainFlash[j], 0.0, kGainFlashFrames);
    } else if (seg.over) {
        return -1;
    } else {
        colour = kUnlit;
        // Once wrapped, the last pass shows as a ghost that dims each turn.
        if (w.cycle > 0)
            colour = LerpColor(kUnlit, levelColour, 0.5 - 0.3 * std::clamp(frames / 16.0, 0.0, 1.0), 0.0, 1.0);
    }
    if (state.lossFlash[j] > 0) colour = LerpColor(colour, kWhite, state.lossFlash[j], 0.0, kLossFlashFade);
    if (seg.over) colour = LerpColor(colour, kWhite, overSegmentPulse(frames), 0.0, 1.0);
    const int blink = state.levelBlink[static_cast<size_t>(seg.level)] + seg.sinceLevel;
    if (blink > 0) colour = LerpColor(blink % (2 * kBlinkHalfPeriod) < kBlinkHalfPeriod ? kUnlit : kWhite,
                                      levelColour, 0.4, 0.0, 1.0);
    return colour;
}

// The segment with its soft trail of ten faint copies, then itself.
void queueSegment(DrawField* field, const RingTable& t, const Segment& seg, int colour, double scale, int priority,
                  double x, double y) {
    CircularJob job{};
    job.family = seg.over ? kRingSegmentOver : (seg.end ? kRingSegmentEnd : kRingSegment);
    job.priority = priority + 1;
    job.blendMode = kBlendPremultAlpha;
    job.color = colour;
    job.x = x;
    job.y = y;
    job.scaleX = job.scaleY = 0.75 * scale;
    job.originX = job.originY = 0.5;
    double sweep = 100.0 / t.cycle * 0.6;
    double start = (seg.j + 0.2) * 360.0 / t.cycle + 89.5;
    if (seg.over) {
        sweep += 0.8;
        start -= 1.44;
    }
    job.blendParam = kTrailParam;
    for (int k = 1; k <= kTrailSteps; ++k) {
        job.percentage = sweep + 0.2 * k;
        job.startAngle = start - 0.36 * k;
        field->place_circular(job);
        job.percentage = sweep + 0.1 * k;
        job.startAngle = start - 0.18 * k;
        field->place_circular(job);
    }
    job.blendParam = kOpaque;
    job.percentage = sweep;
    job.startAngle = start;
    field->place_circular(job);
}

// Walks the counts of the first pass along the levels and draws each
// segment, until an unlit segment past the cycle ends the ring.
void drawSegments(const FlowerRingState& state, const RingTable& t, const WrappedCounter& w, int frames,
                  double scale, DrawField* field, int priority, double x, double y) {
    Segment seg{0, 0, 0, false, false};
    for (seg.j = 0; seg.j < t.lastOfFirstPass; ++seg.j, ++seg.sinceLevel) {
        if (seg.j < t.cycle) {
            while (seg.level + 1 < t.n && seg.j >= t.levels[static_cast<size_t>(seg.level)].threshold) {
                ++seg.level;
                seg.sinceLevel = 0;
            }
            seg.end = seg.j == t.levels[static_cast<size_t>(seg.level)].threshold - 1;
        } else {
            // Past the cycle the counts are the next pass's first level's.
            if (seg.j == t.cycle) seg.sinceLevel = 0;
            seg.level = 0;
            seg.end = false;
            seg.over = true;
        }
        const int colour = segmentColour(state, t, w, seg, frames);
        if (colour < 0) return;
        queueSegment(field, t, seg, colour, scale, priority, x, y);
    }
}

// "xN" for the pass in progress: nine white copies around, then the text.
void drawCycleText(int cycle, double scale, DrawField* field, double x, double y) {
    constexpr int kPriority = 10;
    constexpr double kTextScale = 3.0;
    char text[512];
    FormatBuffer512(text, "x%d", cycle);
    const double tx = x + 35.0 * scale;
    const double ty = y + 50.0 * scale;
    for (int i = -2; i <= 2; i += 2)
        for (int j = -2; j <= 2; j += 2)
            field->queueString({.family = hud::kGlyphs, .text = text, .priority = kPriority, .x = tx + i,
                                .y = ty + j, .scaleX = kTextScale, .scaleY = kTextScale, .originY = 1.0,
                                .blendMode = kBlendAlpha});
    field->queueString({.family = hud::kGlyphs, .text = text, .priority = kPriority, .x = tx, .y = ty,
                        .scaleX = kTextScale, .scaleY = kTextScale, .originY = 1.0, .blendMode = kBlendAlpha,
                        .color = kCycleTextColour});
}

// The level's icon (the table's own below the first level), swelling and
// wobbling back over 32 frames when the level changes.
void drawLevelIcon(FlowerRingState& state, const FlowerTable& table, int level, double scale, DrawField* field,
                   int priority, double x, double y) {
    state.bounce = level != state.levelShown ? 0 : std::min(state.bounce + 1, kBounceFrames);
    const double t = static_cast<double>(state.bounce) / kBounceFrames;
    const double wobble = std::cos((900.0 * t + 900.0 * t * t) * std::numbers::pi / 180.0);
    const double iconScale = 2.0 * scale * (1.0 + (1.0 - t) * wobble);
    const StringCode icon = level >= 0 ? table.levels()[static_cast<size_t>(level)].icon : table.code;
    field->queueSprite({.family = hud::kItemIcons, .id = icon, .priority = priority, .x = x, .y = y,
                        .scaleX = iconScale, .scaleY = iconScale, .originX = 0.5, .originY = 0.5,
                        .blendMode = kBlendAlpha});
    state.levelShown = level;
}

// One line of the queue: its label in the two glyph layers, then the
// level's name, faint white copies around and the brown text on top.
struct QueueLine {
    const char* label;
    double labelDx, labelDy;
    double nameDx, nameDy;
    int haloValue, textValue;
};
constexpr QueueLine kQueueLines[] = {
    {"Previous", 60.0, -56.0, 60.0, -55.0, 25, 120},
    {"Current", 70.0, -16.0, 70.0, -15.0, 60, 255},
    {"Next Up", 60.0, 24.0, 60.0, 25.0, 25, 120},
};

void drawQueueLabel(DrawField* field, const QueueLine& line, double x, double y) {
    constexpr int kPriority = 8;
    constexpr int kSpacing = -2;
    // White with the job's alternate-image flag.
    constexpr int kLabelColour = kWhite | kDrawFlagAlternateImage;
    field->queueString({.family = kQueueGlyphs, .text = line.label, .glyphSpacing = kSpacing,
                        .priority = kPriority, .x = x + line.labelDx, .y = y + line.labelDy, .originX = 0.5,
                        .originY = 0.5, .color = kLabelColour});
    field->queueString({.family = kQueueGlyphsShade, .text = line.label, .glyphSpacing = kSpacing,
                        .priority = kPriority, .x = x + line.labelDx, .y = y + line.labelDy, .originX = 0.5,
                        .originY = 0.5, .color = 0x000000});
}

void drawQueueName(DrawField* field, const QueueLine& line, StringCode textCode, double x, double y) {
    constexpr int kPriority = 9;
    auto* text = static_cast<tt::textframe*>(SystemTextHolder::GetInstance().GetText(textCode));
    if (text == nullptr) return;  // a missing name leaves its line empty
    TextDrawParam param;
    param.Init(kQueueFont, 0.0, 0.0);
    param.SetCompiledText(text);
    param.SetAnchor(0.0, 0.0);
    FontControl& fonts = FontControl::GetInstance();
    for (int i = -1; i <= 1; ++i)
        for (int j = -1; j <= 1; ++j) {
            param.SetPosition(x + line.nameDx + i, y + line.nameDy + j);
            param.SetColor(kWhite, kWhite);
            param.SetBlend(kBlendPremultAlpha, line.haloValue);
            fonts.drawString(param, field, kPriority);
        }
    param.SetPosition(x + line.nameDx, y + line.nameDy);
    param.SetColor(0x402000, kWhite);
    param.SetBlend(kBlendPremultAlpha, line.textValue);
    fonts.drawString(param, field, kPriority);
}

}  // namespace

int drawItemIconWithCount(const FlowerTable& table, int counter, int counterAtTurnStart, int frames, double scale,
                          DrawField* field, int priority, double x, double y) {
    FlowerRingState& state = flowerRingState();
    if (!state.cachesPrepared) {
        state.cachesPrepared = true;
        prepareSegmentCaches();
    }
    const RingTable t = ringTableOf(table);
    if (!showable(t) || field == nullptr) return -1;
    sizeTimers(state, t);
    if (frames == 0 && counter != counterAtTurnStart && counterAtTurnStart != -1)
        triggerFlashes(state, t, counter, counterAtTurnStart);
    stepTimers(state.gainFlash);
    stepTimers(state.levelBlink);
    stepTimers(state.lossFlash);

    const WrappedCounter w = wrapCounter(t, counter);
    drawSegments(state, t, w, frames, scale, field, priority, x, y);
    if (w.cycle >= 1) {
        GameControl::GetInstance().flowerCountShown = 1;
        drawCycleText(w.cycle, scale, field, x, y);
    }
    drawLevelIcon(state, table, w.level, scale, field, priority, x, y);
    return 0;
}

int drawFlowerQueuePanel(const FlowerTable& table, int counter, int, int, double, DrawField* field, int, double x,
                         double y) {
    const RingTable t = ringTableOf(table);
    if (!showable(t) || field == nullptr) return -1;
    const WrappedCounter w = wrapCounter(t, counter);
    const bool wrapped = w.cycle > 0;
    for (int line = 0; line < 3; ++line) {
        int index = w.level - 1 + line;
        if (index < 0 && wrapped) index += t.n;
        if (index >= t.n) index -= t.n;
        const StringCode name = index >= 0 ? t.levels[static_cast<size_t>(index)].text : kNoLevelText;
        drawQueueLabel(field, kQueueLines[line], x, y);
        drawQueueName(field, kQueueLines[line], name, x, y);
    }
    return 0;
}
