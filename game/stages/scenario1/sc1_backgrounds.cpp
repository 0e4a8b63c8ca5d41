// Scenario 1's four backgrounds (stage 1's also serves the side scenario's
// first stage, stage 4's the staff roll) and stage 4's shooting star.
#include <cmath>

#include "engine/base/look_basics.h"
#include "engine/media/draw_field.h"
#include "engine/media/primitive.h"
#include "game/stages/background_layers.h"
#include "game/stages/stage_backgrounds.h"
#include "kit/graphics.h"

using namespace stage_bg;

namespace {

// One period per scrolling layer, handed to queueScrollingLayers with first id 1, so entry k
// belongs to layer k+1; layer 0 is queued on its own by queueSc1Layer0.
constexpr int32_t kSc1Stage1Periods[] = {5777, 5777, 5777, 4666, 3555, 2444, 2444, 1750, 1750, 1750, 1280};
constexpr int32_t kSc1Stage2Periods[] = {5777, 4666, 3555, 2444, 1333, 1333, 1333};
constexpr int32_t kSc1Stage3Periods[] = {5777, 5777, 5777, 4333, 3111, 2222, 2222, 2222, 2222, 2222};

// Stage 4: three pulsing layers (ids 1..3), seven at one period (4..10),
// four at another (11..14).
struct Sc1Stage4Pulse {
    int32_t period;
    // Since |sin| repeats every pi, the pulse climbs from 0 to 1 and back over `divisor` advance
    // counts; with divisor 145 it peaks at advance count 72.5 and is 0 again at 145.
    double divisor;  // the pulse is |sin(advance count x pi / divisor)|
};
// Applied in order to layers 1, 2 and 3, each with its own period and pulse speed.
constexpr Sc1Stage4Pulse kSc1Stage4Pulses[] = {{7680, 145.0}, {7040, 200.0}, {6400, 350.0}};
constexpr int32_t kSc1Stage4MiddlePeriods[] = {4444, 4444, 4444, 4444, 4444, 4444, 4444};
constexpr int32_t kSc1Stage4NearPeriods[] = {3555, 3555, 3555, 3555};
constexpr double kSc1Stage4Pi = 3.14159265;

// The shooting star's words of the background work.
enum Sc1StarWord : int {
    // Indexes into backgroundWork().i32, which keeps the star's state from one frame to the next.
    kStarCountdown = 0,
    kStarStartX = 1,
    kStarStartY = 2,
    kStarEndX = 3,
    kStarEndY = 4,
    kStarClock = 5,
};
constexpr int kStarLines = 8;
constexpr double kStarFrames = 16.0;  // frames the star streaks along its path

// Layer 0 does not scroll: it is placed at the frame's y offset, stretched by scaleY, with its
// alpha taken from the opacity.
void queueSc1Layer0(DrawField* field, uint64_t family, int32_t yOffset, double opacity, double scaleY) {
    queueStaticLayer(field, {.family = family, .y = static_cast<double>(yOffset), .scaleY = scaleY,
                             .alpha = layerAlpha(opacity)});
}

// On advancing frames: the star clock runs, the countdown falls, and at 0 a
// new star is drawn from the global generator.
void stepShootingStar() {
    // The clock goes up on every advancing frame. While the countdown is above 0 the current star
    // keeps its path. At 0 the clock restarts at 0 and a new path is chosen: the end lies 100..300
    // px left of the start and 20..100 px below it. The countdown's 30..255 sets how long it is
    // until the next star.
    int32_t* w = backgroundWork().i32;
    ++w[kStarClock];
    if (w[kStarCountdown] > 0) {
        --w[kStarCountdown];
        return;
    }
    w[kStarClock] = 0;
    w[kStarCountdown] = randomInt(30, 255);
    w[kStarStartX] = randomInt(440, 1180);
    w[kStarStartY] = randomInt(50, 120);
    w[kStarEndX] = w[kStarStartX] - randomInt(100, 300);
    w[kStarEndY] = w[kStarStartY] + randomInt(20, 100);
}

// The star's brightness at clock m: 100, up to 160 by 4, held to 10, out by 16.
double starBrightness(double m) { return riseHoldFall(m, 0.0, 100.0, 4.0, 160.0, 10.0, kStarFrames, 0.0); }

// Eight anti-aliased lines along the ease-out path: a bright core inside
// wider, fainter lines.
void drawShootingStar() {
    const int32_t* w = backgroundWork().i32;
    const double m = w[kStarClock];
    const double a = starBrightness(m);
    // The t(2 - t) ease moves fast at first and slowly near the end; t = 0.5 is already 0.75 of
    // the way. Because t is clamped, a clock past 16 frames stays at the end point.
    auto point = [w](double t, int startWord, int endWord) {
        t = Clamp01(t);
        return w[startWord] + (w[endWord] - w[startWord]) * t * (2.0 - t);
    };
    // Each frame draws only the piece of path between clock m and m+1. At m = 0 that runs from the
    // start to 1/16 x (2 - 1/16) ≈ 0.121 of the way.
    const double x1 = point(m / kStarFrames, kStarStartX, kStarEndX);
    const double y1 = point(m / kStarFrames, kStarStartY, kStarEndY);
    const double x2 = point((m + 1.0) / kStarFrames, kStarStartX, kStarEndX);
    const double y2 = point((m + 1.0) / kStarFrames, kStarStartY, kStarEndY);
    Primitive& shapes = Primitive::GetInstance();
    for (int i = 1; i <= kStarLines; ++i) {
        // Line i is i px wide. The 1 px core gets the full brightness a, and each wider line is
        // fainter: i = 2 gets 0.3 x 0.8² ≈ 0.19a and i = 8 gets ≈ 0.05a, so together they form a
        // soft glow around the core.
        const double alpha = i == 1 ? a : a * 0.3 * std::pow(0.8, i);
        kit::SetDrawBlendMode(kBlendPremultAdd, static_cast<int>(alpha));
        shapes.QueueLineAA(x1, y1, x2, y2, kWhite, i);
    }
    // Puts back the premultiplied-alpha blend so that later drawing is not additive.
    kit::SetDrawBlendMode(kBlendPremultAlpha, kOpaque);
}

}  // namespace

// Stage 1 draws its static layer at half height (scaleY 0.5); stages 2 to 4 use 1.0.
void drawSc1Stage1Background(DrawField* field, int32_t yOffset, double opacity, bool advance) {
    const BackgroundCounters& c = startBackgroundFrame(StageBackground::kSc1Stage1, advance);
    queueSc1Layer0(field, kSc1Stage1Sprites, yOffset, opacity, 0.5);
    queueScrollingLayers(field, kSc1Stage1Sprites, 1, kSc1Stage1Periods, c.advance, yOffset, opacity);
    // The finishing pass runs on the frame counter, not the advance count. Here 240 and 720 sit
    // where stage 4 passes its pattern and haze periods.
    drawScrollingLayer(field, 0, -1, 0, -1, 240, 720, c.frame, opacity);
}

void drawSc1Stage2Background(DrawField* field, int32_t yOffset, double opacity, bool advance) {
    const BackgroundCounters& c = startBackgroundFrame(StageBackground::kSc1Stage2, advance);
    queueSc1Layer0(field, kSc1Stage2Sprites, yOffset, opacity, 1.0);
    queueScrollingLayers(field, kSc1Stage2Sprites, 1, kSc1Stage2Periods, c.advance, yOffset, opacity);
    drawScrollingLayer(field, 0, -1, 0, 0, 160, 540, c.frame, opacity);
}

void drawSc1Stage3Background(DrawField* field, int32_t yOffset, double opacity, bool advance) {
    const BackgroundCounters& c = startBackgroundFrame(StageBackground::kSc1Stage3, advance);
    queueSc1Layer0(field, kSc1Stage3Sprites, yOffset, opacity, 1.0);
    queueScrollingLayers(field, kSc1Stage3Sprites, 1, kSc1Stage3Periods, c.advance, yOffset, opacity);
    drawScrollingLayer(field, 0, -1, -1, 0, 120, 400, c.frame, opacity);
}

void drawSc1Stage4Background(DrawField* field, int32_t yOffset, double opacity, bool advance,
                             int32_t patternPeriod, int32_t hazePeriod) {
    const BackgroundCounters& c = startBackgroundFrame(StageBackground::kSc1Stage4, advance);
    // The star is stepped only on advancing frames and before it is drawn, so a held frame redraws
    // the same star at the same clock.
    if (advance) stepShootingStar();
    queueSc1Layer0(field, kSc1Stage4Sprites, yOffset, opacity, 1.0);
    uint64_t id = 1;
    for (const Sc1Stage4Pulse& pulse : kSc1Stage4Pulses) {
        const double p = Clamp01(std::fabs(std::sin(c.advance * (kSc1Stage4Pi / pulse.divisor))));
        // The alpha runs from 30 to 110 before opacity is applied. For example, p = 0.5 at opacity
        // 1 gives 70.
        const int alpha = static_cast<int>((30.0 + 80.0 * p) * opacity);
        queueScrollingLayer(field, {.family = kSc1Stage4Sprites, .id = id++, .period = pulse.period,
                                    .advanceCount = c.advance, .y = static_cast<double>(yOffset),
                                    .blendMode = kBlendPremultAddX4, .alpha = alpha});
    }
    // After the pulse loop, id is 4, so the seven middle layers take ids 4..10.
    queueScrollingLayers(field, kSc1Stage4Sprites, id, kSc1Stage4MiddlePeriods, c.advance, yOffset, opacity);
    // id becomes 4 + 7 = 11, which makes the four near layers ids 11..14.
    id += std::size(kSc1Stage4MiddlePeriods);
    queueScrollingLayers(field, kSc1Stage4Sprites, id, kSc1Stage4NearPeriods, c.advance, yOffset, opacity);
    drawShootingStar();
    // Unlike stages 1 to 3, stage 4 takes its pattern and haze periods from the caller.
    drawScrollingLayer(field, 0, 0, -1, 0, patternPeriod, hazePeriod, c.frame, opacity);
}
