// Scenario 2's first three backgrounds: the flickering first and third, and
// the second with its 16 fading motes.
#include "game/stages/scenario2/sc2_backgrounds.h"

#include "engine/base/look_basics.h"
#include "engine/media/draw_field.h"
#include "game/stages/background_layers.h"
#include "game/stages/stage_backgrounds.h"

using namespace stage_bg;

namespace {

// One period per scrolling layer: queueScrollingLayers starts at id 1, so these twelve go to ids 1
// to 12, over the static layer 0.
constexpr int32_t kSc2Stage1Periods[] = {5777, 5777, 5777, 5777, 5777, 4666, 4666, 3555, 8888, 4500, 2250, 2000};
// Stage 1's four flicker sprites, after its layers 0..12.
constexpr uint64_t kSc2Stage1FirstFlicker = 13;
constexpr int kSc2Stage1Flickers = 4;
// The flicker sprites are drawn this many pixels above `yOffset`.
constexpr double kSc2Stage1FlickerLift = 64.0;

constexpr int32_t kSc2Stage2Periods[] = {6666, 6000, 5555, 5000, 4000, 3000, 2000};
// Stage 2's two mote sprites, after its layers 0..7.
constexpr uint64_t kSc2Stage2FirstMote = 8;
// Mote `i` holds int words 1 + 4i to 4 + 4i (mote 15 ends at word 64) and real words 3i to 3i + 2.
constexpr int kSc2MoteIntWords = 4;
constexpr int kSc2MoteRealWords = 3;
constexpr int kSc2MoteFirstIntWord = 1;  // word 0 is the cue word, left alone

// Stage 3: layer 0, the first flicker (id 1), layers 2..10, the multiplied
// layer 11, the second flicker (id 12).
constexpr uint64_t kSc2Stage3FirstFlicker = 1;
constexpr int32_t kSc2Stage3Periods[] = {8000, 7500, 7000, 6000, 2600, 3200, 3800, 4400, 5000};
constexpr uint64_t kSc2Stage3MultipliedLayer = 11;
constexpr int32_t kSc2Stage3MultipliedPeriod = 6000;
constexpr double kSc2Stage3MultipliedAlpha = 144.0;
constexpr uint64_t kSc2Stage3SecondFlicker = 12;

// 128 while (advance count mod 4) is 0 or 1, else 160.
int sc2FlickerValue(int32_t advanceCount) { return advanceCount % 4 < 2 ? 128 : 160; }

// For example, advance count 6 gives 6 % 4 = 2, so 160; at opacity 0.5 the alpha is 80.
int sc2FlickerAlpha(int32_t advanceCount, double opacity) {
    return static_cast<int>(sc2FlickerValue(advanceCount) * opacity);
}

// The mote's strength at its countdown: hidden until 2.25 L, in over L,
// held a quarter of L, out over L.
double moteFade(const MoteRecord& m) {
    // The countdown starts at 2.5 L plus 10 to 60, above 2.25 L, so a fresh mote stays hidden for
    // its first frames. For L = 100 it starts at 260 to 310, showing only from 225 down.
    const double life = m.life;
    return riseHoldFall(m.countdown, 0.0, 0.0, life, 1.0, 1.25 * life, 2.25 * life, 0.0);
}

}  // namespace

// The record's fields are references into the shared work words, so writes through any copy land
// in those words. The order is countdown, life, look, brightness, then x, y, scale.
MoteRecord moteRecord(int index) {
    StageBackgroundWork& w = backgroundWork();
    int32_t* i = &w.i32[kSc2MoteFirstIntWord + kSc2MoteIntWords * index];
    double* r = &w.f64[kSc2MoteRealWords * index];
    return MoteRecord{i[0], i[1], i[2], i[3], r[0], r[1], r[2]};
}

// The record is passed by value, but its fields are references, so these assignments renew the
// stored mote. Life is set before the countdown, which is derived from it: life 100 with a random
// 10 gives a countdown of 260.
void resetMote(MoteRecord m) {
    m.x = randomReal(-30.0, 1250.0);
    m.y = randomReal(-225.0, -75.0);
    m.life = randomInt(75, 300);
    m.countdown = static_cast<int32_t>(2.5 * m.life + randomInt(10, 60));
    m.look = randomInt(0, 2);
    m.scale = randomReal(0.45, 0.55);
    m.brightness = randomInt(80, 110);
}

void drawSc2Stage1Background(DrawField* field, int32_t yOffset, double opacity, bool advance) {
    // `c.advance` paces the scrolling layers and the flicker. `c.frame` paces the last scrolling
    // layer.
    const BackgroundCounters& c = startBackgroundFrame(StageBackground::kSc2Stage1, advance);
    queueStaticLayer(field, {.family = kSc2Stage1Sprites, .y = static_cast<double>(yOffset), .scaleY = 0.5,
                             .alpha = layerAlpha(opacity)});
    queueScrollingLayers(field, kSc2Stage1Sprites, 1, kSc2Stage1Periods, c.advance, yOffset, opacity);
    for (int k = 0; k < kSc2Stage1Flickers; ++k)
        queueStaticLayer(field, {.family = kSc2Stage1Sprites, .id = kSc2Stage1FirstFlicker + k,
                                 .y = static_cast<double>(yOffset - kSc2Stage1FlickerLift),
                                 .blendMode = kBlendPremultAdd, .alpha = sc2FlickerAlpha(c.advance, opacity)});
    drawScrollingLayer(field, 0, -1, 0, -1, 240, 720, c.frame, opacity);
}

void drawSc2Stage2Background(DrawField* field, int32_t yOffset, double opacity, bool advance) {
    // The reset is taken before the counters are raised so that both the counters and the motes
    // see it on the same frame.
    const bool reset = takeBackgroundReset();
    const BackgroundCounters& c = raiseCounters(StageBackground::kSc2Stage2, reset, advance);
    if (reset)
        for (int i = 0; i < kMoteCount; ++i) resetMote(moteRecord(i));
    if (advance)
        for (int i = 0; i < kMoteCount; ++i) {
            MoteRecord m = moteRecord(i);
            // The countdown is decremented before the test: a mote at 1 reaches 0 and is renewed
            // on that same frame.
            if (--m.countdown < 1) resetMote(m);
        }
    queueStaticLayer(field, {.family = kSc2Stage2Sprites, .y = static_cast<double>(yOffset),
                             .alpha = layerAlpha(opacity)});
    queueScrollingLayers(field, kSc2Stage2Sprites, 1, kSc2Stage2Periods, c.advance, yOffset, opacity);
    for (int i = 0; i < kMoteCount; ++i) {
        const MoteRecord m = moteRecord(i);
        const double f = moteFade(m);
        // Motes faded to about nothing queue no sprite.
        if (f <= 0.00001) continue;
        // The blend parameter scales brightness by opacity and fade: brightness 100 at opacity 1
        // and fade 0.5 gives 50.
        field->queueSprite({.family = kSc2Stage2Sprites, .id = kSc2Stage2FirstMote + m.look,
                            .priority = kLayerPriority, .x = m.x, .y = m.y + yOffset, .scaleX = m.scale,
                            .scaleY = 0.5, .originX = 0.5, .blendMode = kBlendPremultAdd,
                            .blendParam = static_cast<int>(m.brightness * opacity * f)});
    }
    drawScrollingLayer(field, 0, -1, 0, 0, 160, 540, c.frame, opacity);
}

void drawSc2Stage3Background(DrawField* field, int32_t yOffset, double opacity, bool advance) {
    const BackgroundCounters& c = startBackgroundFrame(StageBackground::kSc2Stage3, advance);
    // Computed once so that both flicker sprites share the same alpha this frame.
    const int flicker = sc2FlickerAlpha(c.advance, opacity);
    queueStaticLayer(field, {.family = kSc2Stage3Sprites, .y = static_cast<double>(yOffset),
                             .alpha = layerAlpha(opacity)});
    queueStaticLayer(field, {.family = kSc2Stage3Sprites, .id = kSc2Stage3FirstFlicker,
                             .y = static_cast<double>(yOffset), .blendMode = kBlendPremultAdd, .alpha = flicker});
    // Scrolling starts at id 2, so the nine periods go to layers 2 to 10, before the multiplied
    // layer 11.
    queueScrollingLayers(field, kSc2Stage3Sprites, 2, kSc2Stage3Periods, c.advance, yOffset, opacity);
    queueScrollingLayer(field, {.family = kSc2Stage3Sprites, .id = kSc2Stage3MultipliedLayer,
                                .period = kSc2Stage3MultipliedPeriod, .advanceCount = c.advance,
                                .y = static_cast<double>(yOffset), .blendMode = kBlendMultiply,
                                .alpha = static_cast<int>(opacity * kSc2Stage3MultipliedAlpha)});
    queueStaticLayer(field, {.family = kSc2Stage3Sprites, .id = kSc2Stage3SecondFlicker,
                             .y = static_cast<double>(yOffset), .blendMode = kBlendPremultAdd, .alpha = flicker});
    drawScrollingLayer(field, 0, -1, -1, 0, 120, 400, c.frame, opacity);
}
