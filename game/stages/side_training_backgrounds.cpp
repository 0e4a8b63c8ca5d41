// The side scenario's second stage, with its two layer sets switched and
// blended by phase, and the training field, which pulses with the turns: a
// checkered floor, two rows of flashing markers and bursts of sparks.
#include "game/stages/side_training_backgrounds.h"

#include "engine/base/look_basics.h"
#include "engine/media/app_class.h"
#include "engine/media/draw_field.h"
#include "engine/media/primitive.h"
#include "game/stages/background_layers.h"
#include "game/stages/scenario2/sc2_backgrounds.h"
#include "game/stages/stage_backgrounds.h"
#include "game/world/entities/game_control.h"
#include "kit/graphics.h"

using namespace stage_bg;

namespace {

// ---- side scenario stage 2 ----

// Sprites: layer 0, layers 1..12, set A's five layers and its near layer,
// set B's, then the dust.
constexpr int32_t kSidePeriods[] = {5777, 5777, 5777, 4666, 4666, 4666, 3555, 3555, 3555, 3555, 3555, 6666};
// Set A's five layers are ids 13 to 17 and its near layer is 18 (firstId plus kSideSetLayers); set
// B's are 19 to 23 with near layer 24, so the dust at 25 follows set B's near layer.
constexpr uint64_t kSideSetAFirst = 13;
constexpr uint64_t kSideSetBFirst = 19;
constexpr int kSideSetLayers = 5;
// queueScrollingLayer shifts a layer by one layer width per period of advancing frames, so the
// set's five layers wrap every 2250 advancing frames and its near layer every 1600.
constexpr int32_t kSideSetPeriod = 2250;
constexpr int32_t kSideSetNearPeriod = 1600;
constexpr uint64_t kSideDustSprite = 25;
constexpr int kSideLayer0GlowAlpha = 160;
// The faint additive copy of each set layer gets weight times opacity times 40, against 255 for
// the plain copy.
constexpr int kSideSetGlowAlpha = 40;
constexpr int kSideDustAlpha = 160;

// The side background's words: cue, phase, timer, then the 88 dust records.
enum SideWord : int {
    // The cue is set outside these functions and consumed by takeSideCue on each side-background
    // frame.
    kSideCue = 0,
    kSidePhase = 1,
    kSideTimer = 2,
    // Dust records start after the three control words; sideDustRecord hands both this and
    // kSideFirstDustRealWord to dustRecordAt.
    kSideFirstDustWord = 3,
};
constexpr int kSideFirstDustRealWord = 0;

enum SidePhase : int32_t {
    kSidePhaseA = 1,      // set A
    kSidePhaseFlash = 2,  // set A under a rising white box, then set B as it fades
    kSidePhaseB = 3,      // set B
    kSidePhaseBlend = 4,  // set A fading in over set B, then back to phase 1
};
// In phase 4 set A reaches full weight when the timer reaches 80, and the phase returns to 1 on
// the first frame after that.
constexpr double kSideBlendFrames = 80.0;

// ---- training ----

enum PracticeWord : int {
    kPracticeTurns = 0,   // T, the word of the cue
    kPracticeSinceTurnUnused = 1,  // b lives in StageBackgroundState::practiceStyle
    kPracticeFlashOdd = 2,   // c, restarted on even turns
    kPracticeFlashEven = 3,  // d, restarted on odd turns
    kPracticeFirstSpark = 4,  // colour and parameter of each spark
};
// Each spark takes two words from word 4, so the 16 sparks fill words 4 to 35.
constexpr int kPracticeSparks = 16;
constexpr uint64_t kPracticeMarkerSprite = 1;
constexpr uint64_t kPracticeSparkSprite = 2;
// Marker x is 1330 * i / 13 - 25, so the 14 columns run from -25 to 1305 in even steps.
constexpr int kPracticeMarkerColumns = 14;
constexpr int kPracticeMarkerRows = 2;
// Columns -9 to 8 give 18 tiles across and rows 1 to 4 give four down; each tile also reads the
// row and column after its own, so vertex rows reach 5.
constexpr int kPracticeFloorFirstColumn = -9;
constexpr int kPracticeFloorLastColumn = 8;
constexpr int kPracticeFloorRows = 4;
// Once the advance counter reaches 100, the sparks are drawn and the cover turns from the dark
// veil to the fading white box.
constexpr int32_t kPracticeSparksFrom = 100;  // advancing frames after a reset
// The finishing pass is drawn at a quarter of the background's opacity.
constexpr double kPracticeStrengthShare = 0.25;  // of the finishing pass

// sideWord and practiceWord address the same words of backgroundWork().i32 from index 0, so the
// side background's cue, phase and timer share storage with the training background's turn count
// and flashes.
int32_t& sideWord(int word) { return backgroundWork().i32[word]; }
int32_t& practiceWord(int word) { return backgroundWork().i32[word]; }
// Spark k uses word 4 + 2k for its colour and the next word for its parameter; spark 15 uses words
// 34 and 35.
int32_t& sparkColour(int k) { return practiceWord(kPracticeFirstSpark + 2 * k); }
int32_t& sparkParameter(int k) { return practiceWord(kPracticeFirstSpark + 2 * k + 1); }

// Re-seeds all 88 dust records and returns to phase 1 with no pending cue and the timer at 0.
void resetSideBackground() {
    for (int i = 0; i < kSideDustCount; ++i) resetSideDust(sideDustRecord(i));
    sideWord(kSideCue) = 0;
    sideWord(kSidePhase) = kSidePhaseA;
    sideWord(kSideTimer) = 0;
}

// A cue other than the phase starts that phase; the cue is taken either way.
void takeSideCue() {
    int32_t& cue = sideWord(kSideCue);
    if (cue == 0) return;
    if (cue != sideWord(kSidePhase)) {
        // The timer restarts only on a real change of phase, so a repeated cue for the current
        // phase does not restart its fade.
        sideWord(kSidePhase) = cue;
        sideWord(kSideTimer) = 0;
    }
    cue = 0;
}

void queueSideFlashBox(DrawField* field, int alpha) { queueCoverBox(field, kFrontGlowPriority, kWhite, alpha); }

void drawSidePhase(const SideLayerFrame& frame) {
    const int32_t t = sideWord(kSideTimer);
    switch (sideWord(kSidePhase)) {
        case kSidePhaseFlash:
            // The timer was raised before this runs, so a new phase first sees 1: the white box
            // climbs to 63, 127 and 191 over timer 1 to 3; from 4 set B shows under a box held at
            // 255 until 20 and fading to 0 at 100 (127 at 60). The phase then stays 2.
            if (t <= 3) {
                drawSideLayersA(frame, 1.0);
                queueSideFlashBox(frame.field, static_cast<int>(255.0 * Clamp01(t / 4.0)));
            } else {
                drawSideLayersB(frame, 1.0);
                queueSideFlashBox(frame.field, static_cast<int>(255.0 - 255.0 * Clamp01((t - 20) / 80.0)));
            }
            break;
        case kSidePhaseB: drawSideLayersB(frame, 1.0); break;
        // At timer 40 both sets draw at weight 0.5; set A rises while set B falls.
        case kSidePhaseBlend: {
            const double u = Clamp01(t / kSideBlendFrames);
            drawSideLayersA(frame, u);
            drawSideLayersB(frame, 1.0 - u);
            // The timer is not reset on this return, and the new phase only takes effect in the
            // next frame's switch.
            if (t > kSideBlendFrames) sideWord(kSidePhase) = kSidePhaseA;
            break;
        }
        // Phase 1 and any phase value not listed draw set A alone.
        default: drawSideLayersA(frame, 1.0); break;
    }
}

// One layer set: five layers, the same five added faintly, a near layer,
// then the dust (drawn only by set B).
void drawSideLayerSet(const SideLayerFrame& frame, uint64_t firstId, double weight, double dustStrength) {
    // weight times the frame's opacity scales all three passes, so a blend weight of 0.5 at
    // opacity 1 gives the plain layers alpha 127.
    const double w = weight * frame.opacity;
    for (int k = 0; k < kSideSetLayers; ++k)
        queueScrollingLayer(frame.field, {.family = kSideStage2Sprites, .id = firstId + k, .period = kSideSetPeriod,
                                          .advanceCount = frame.advanceCount, .y = static_cast<double>(frame.yOffset),
                                          .alpha = static_cast<int>(w * 255.0)});
    for (int k = 0; k < kSideSetLayers; ++k)
        queueScrollingLayer(frame.field, {.family = kSideStage2Sprites, .id = firstId + k, .period = kSideSetPeriod,
                                          .advanceCount = frame.advanceCount, .y = static_cast<double>(frame.yOffset),
                                          .blendMode = kBlendPremultAdd,
                                          .alpha = static_cast<int>(w * kSideSetGlowAlpha)});
    queueScrollingLayer(frame.field, {.family = kSideStage2Sprites, .id = firstId + kSideSetLayers,
                                      .period = kSideSetNearPeriod, .advanceCount = frame.advanceCount,
                                      .y = static_cast<double>(frame.yOffset), .alpha = static_cast<int>(w * 255.0)});
    for (int i = 0; i < kSideDustCount; ++i)
        drawSideDust(sideDustRecord(i), dustStrength, frame.field, frame.advance);
}

// The turn clock: b counts advancing frames and is 1 on the first frame
// after a turn; a turn resolved while advancing counts in T and throws new
// sparks, and restarts one half of the markers' flash.
void stepPracticeTurn(bool advance) {
    int32_t& b = stageBackgroundState().practiceStyle;
    if (GameControl::GetInstance().framesSinceTurn == 1) b = 1;
    ++practiceWord(kPracticeFlashOdd);
    ++practiceWord(kPracticeFlashEven);
    if (b != 1 || !advance) return;
    const int32_t turns = ++practiceWord(kPracticeTurns);
    for (int k = 0; k < kPracticeSparks; ++k) {
        // Each spark gets a fresh bright colour (saturation 190 to 255, full value) and a random
        // parameter of up to 31 bits, whose bit fields queuePracticeSparks turns into position,
        // angle and scale.
        const int saturation = randomInt(190, 255);
        const int hue = randomInt(0, 360);
        sparkColour(k) = HSVToRGB(hue, saturation, 255);
        sparkParameter(k) = randomInt(0, 0x7FFFFFFF);
    }
    // Markers with odd i + j read the odd counter, so an odd turn re-flashes the markers with even
    // i + j and an even turn the others, in a checkered alternation.
    if (turns % 2 != 0) {
        practiceWord(kPracticeFlashEven) = 0;
    } else {
        practiceWord(kPracticeFlashOdd) = 0;
    }
}

void queuePracticeMarkers(DrawField* field, int32_t yOffset, double opacity) {
    const int32_t turns = practiceWord(kPracticeTurns);
    for (int i = 0; i < kPracticeMarkerColumns; ++i)
        for (int j = 0; j < kPracticeMarkerRows; ++j) {
            const int32_t k = (i + j) % 2 != 0 ? practiceWord(kPracticeFlashOdd) : practiceWord(kPracticeFlashEven);
            // Alpha stays 177 while the counter is at most 5 and falls to 0 at 15; a counter of 10
            // gives 88.5, scaled by opacity.
            const double alpha = (177.0 - 177.0 * Clamp01((k - 5) / 10.0)) * opacity;
            // Each marker keeps a fixed angle of (i + j + 100) * 17.3 degrees, turned another 0.1
            // degree per counted turn.
            field->queueSprite({.family = kPracticeSprites, .id = kPracticeMarkerSprite,
                                .priority = kFrontEffectPriority, .x = 1330.0 * i / 13.0 - 25.0,
                                .y = 80.0 * j + 15.0 + yOffset, .angle = (i + j + 100) * 17.3 + turns * 0.1,
                                .originX = 0.5, .originY = 0.5, .blendMode = kBlendPremultAdd,
                                .blendParam = static_cast<int>(alpha)});
        }
}

// Columns spread as the row goes down: at q = 1 they are 104 apart, and at q = 5 they are 200
// apart, so row 5's x is 640 + 200 * m.
double practiceFloorX(int m, int q) {
    const double c = Clamp01(q / 5.0);
    return 640.0 + 100.0 * m * (1.0 + c * c);
}

// Row edges at q = 1, 2 and 5 lie 100, 119.8 and 280 below yOffset, so rows grow taller downwards.
double practiceFloorY(int q, int32_t yOffset) {
    const double c = Clamp01(q / 5.0);
    return yOffset + 100.0 + 15.0 * (q - 1) * (1.0 + 2.0 * c * c);
}

int practiceTileColour(int n, int r) {
    const int32_t turns = practiceWord(kPracticeTurns);
    const int32_t b = stageBackgroundState().practiceStyle;
    // The hue goes round 24 steps of 15 degrees and moves 17 steps per counted turn; the sign
    // check folds a negative remainder back into 0 to 23.
    const int64_t step = (static_cast<int64_t>(n) + (r - 1) * n * n + 17LL * turns + 100) % 24;
    const int hue = static_cast<int>(15 * (step < 0 ? step + 24 : step));
    // Saturation climbs from 40 to 128 over the first 10 frames of b; value falls from 255 to 70
    // between b = 20 and b = 60, and tiles with even n + r are drawn at a tenth of it.
    const int saturation = static_cast<int>(40.0 + 88.0 * Clamp01(b / 10.0));
    const double dim = (n + r) % 2 == 0 ? 0.1 : 1.0;
    const int value = static_cast<int>((255.0 - 185.0 * Clamp01((b - 20) / 40.0)) * dim);
    return HSVToRGB(hue, saturation, value);
}

// The 18 x 4 checkered floor, widening towards the bottom.
void queuePracticeFloor(int32_t yOffset) {
    Primitive& shapes = Primitive::GetInstance();
    // The quads go to the front-effect priority; the blend mode set here stays in force until
    // drawPracticeBackground restores the saved mode.
    shapes.PushPriority(kFrontEffectPriority);
    kit::SetDrawBlendMode(kBlendPremultAlpha, kOpaque);
    // Each quad's corners run top-left, top-right, bottom-right, bottom-left, read from rows r and
    // r + 1 and columns n and n + 1.
    for (int n = kPracticeFloorFirstColumn; n <= kPracticeFloorLastColumn; ++n)
        for (int r = 1; r <= kPracticeFloorRows; ++r)
            shapes.QueueQuadrangleAA(practiceFloorX(n, r), practiceFloorY(r, yOffset), practiceFloorX(n + 1, r),
                                     practiceFloorY(r, yOffset), practiceFloorX(n + 1, r + 1),
                                     practiceFloorY(r + 1, yOffset), practiceFloorX(n, r + 1),
                                     practiceFloorY(r + 1, yOffset), practiceTileColour(n, r), true, 1.0);
    shapes.PopPriority();
}

void queuePracticeSparks(DrawField* field, int32_t yOffset, double opacity) {
    const int32_t b = stageBackgroundState().practiceStyle;
    for (int k = 0; k < kPracticeSparks; ++k) {
        const uint32_t g = static_cast<uint32_t>(sparkParameter(k));
        // Spark k fades from alpha 100 to 0 as b goes from 10 + 0.4k over 15 + 0.1k frames: spark
        // 0 is gone at b = 25, and spark 15 starts at 16 and is gone at 32.5.
        const double w = Clamp01((b - (10.0 + 0.4 * k)) / (15.0 + 0.1 * k));
        // Bits 0 to 11 pick x from -100 to 1380, bits 12 to 19 y from 100 to 25 above yOffset, and
        // bits 20 to 27 an angle from -40 to 40; the parameter is at most 0x7FFFFFFF, so the top
        // field is 0 to 7 and the scale runs from 0.7 to about 1.03.
        const double x = 1480.0 * (g & 4095) / 4095.0 - 100.0;
        const double y = yOffset + 75.0 * ((g >> 12) & 255) / 255.0 - 100.0;
        const double scale = 0.7 + 0.7 * (g >> 28) / 15.0;
        const double angle = 80.0 * ((g >> 20) & 255) / 255.0 - 40.0;
        field->queueSprite({.family = kPracticeSprites, .id = kPracticeSparkSprite,
                            .priority = kFrontGlowPriority, .x = x, .y = y, .scaleX = scale, .scaleY = scale,
                            .angle = angle, .originX = 0.5, .blendMode = kBlendPremultAdd,
                            .blendParam = static_cast<int>((100.0 - 100.0 * w) * opacity),
                            .color = sparkColour(k)});
    }
}

// Black for 10 frames, a dark veil by 40, white at 100, clear by 220.
void queuePracticeCover(DrawField* field, int32_t advanceCount) {
    const AppClass& app = AppClass::GetInstance();
    const bool veil = advanceCount < kPracticeSparksFrom;
    const int alpha = veil ? static_cast<int>(255.0 - 30.0 * Clamp01((advanceCount - 10) / 30.0))
                           : static_cast<int>(255.0 - 255.0 * Clamp01((advanceCount - 120) / 100.0));
    // Scaling the plain box by half the screen size in each direction covers the whole screen.
    field->queueSprite({.family = GraphCtrl::family_PlainBox, .priority = kFrontGlowPriority,
                        .scaleX = app.GetScreenWidth() / 2.0, .scaleY = app.GetScreenHeight() / 2.0,
                        .blendParam = alpha, .color = veil ? kBlack : kWhite});
}

}  // namespace

DustRecord sideDustRecord(int index) { return dustRecordAt(kSideFirstDustWord, kSideFirstDustRealWord, index); }

// Positions are kept in thousandths of a pixel: x from 100 to 1180, y from 80 to 220. Speed is
// proportional to size, so a scale of 0.5 gives 1 to 2.
void resetSideDust(DustRecord dust) {
    dust.scale = randomReal(0.2, 0.5);
    dust.x = randomInt(100, 1180) * 1000;
    dust.y = randomInt(80, 220) * 1000;
    dust.heading = randomReal(135.0, 195.0);
    dust.speed = randomReal(2.0, 4.0) * dust.scale;
    dust.rotation = randomReal(130.0, 410.0);
    dust.spin = randomReal(0.4, 0.9);
    dust.age = randomInt(-60, 0);
    dust.life = randomInt(300, 460);
}

void drawSideDust(DustRecord dust, double strength, DrawField* field, bool advance) {
    double f = 0.0, x = 0.0, y = 0.0;
    // resetSideDust is handed to stepDust; when stepDust returns false or the fade f is nearly
    // zero, neither a sprite nor a new position is stored.
    if (!stepDust(dust, advance, resetSideDust, f, x, y) || f <= 0.00001) return;
    if (strength > 0.0)
        field->queueSprite({.family = kSideStage2Sprites, .id = kSideDustSprite,
                            .priority = kFrontEffectPriority, .x = x, .y = y, .scaleX = dust.scale,
                            .scaleY = dust.scale, .angle = dust.rotation, .originX = 0.5, .originY = 0.5,
                            .blendParam = static_cast<int>(strength * kSideDustAlpha * f)});
    // The position is stored even when the strength is 0, so set A's pass still moves the dust it
    // does not draw.
    storeDustPosition(dust, x, y, advance);
}

void drawSideLayersA(const SideLayerFrame& frame, double weight) {
    drawSideLayerSet(frame, kSideSetAFirst, weight, 0.0);
}

void drawSideLayersB(const SideLayerFrame& frame, double weight) {
    // Set B draws the dust at its own weight times opacity; set A passes 0, so its pass only steps
    // the dust.
    drawSideLayerSet(frame, kSideSetBFirst, weight, weight * frame.opacity);
}

void drawSideStage2Background(DrawField* field, int32_t yOffset, double opacity, bool advance) {
    // The reset comes before the counters are raised, so a reset frame counts from zero; the cue
    // is taken before the timer is raised, so a new phase's first frame sees timer 1.
    const bool reset = takeBackgroundReset();
    if (reset) resetSideBackground();
    const BackgroundCounters& c = raiseCounters(StageBackground::kSideStage2, reset, advance);
    takeSideCue();
    ++sideWord(kSideTimer);
    // Layer 0 is drawn at half height, plus an additive copy at opacity times 160; sprites 1 to 12
    // then scroll by kSidePeriods.
    queueStaticLayer(field, {.family = kSideStage2Sprites, .y = static_cast<double>(yOffset), .scaleY = 0.5,
                             .alpha = layerAlpha(opacity)});
    queueStaticLayer(field, {.family = kSideStage2Sprites, .y = static_cast<double>(yOffset), .scaleY = 0.5,
                             .blendMode = kBlendPremultAdd, .alpha = static_cast<int>(opacity * kSideLayer0GlowAlpha)});
    queueScrollingLayers(field, kSideStage2Sprites, 1, kSidePeriods, c.advance, yOffset, opacity);
    drawSidePhase(SideLayerFrame{field, yOffset, opacity, advance, c.advance});
    // The finishing pass uses c.frame, which counts every frame, so it keeps moving on frames that
    // do not advance.
    drawScrollingLayer(field, 0, -1, 0, 0, 160, 540, c.frame, opacity);
}

void drawPracticeBackground(DrawField* field, int32_t yOffset, double opacity, bool advance) {
    int savedMode = 0, savedParam = 0;
    // The floor changes the draw blend mode, so the caller's mode is saved here and restored
    // before the sparks and cover are queued.
    kit::GetDrawBlendMode(&savedMode, &savedParam);
    kit::SetDrawBlendMode(kBlendPremultAlpha, kOpaque);
    // Its reset restarts the counters only: the turn count, flashes and
    // sparks go on.
    const bool reset = takeBackgroundReset();
    // practiceStyle is raised before stepPracticeTurn, which sets it back to 1 on a turn's first
    // frame, so that frame reads 1.
    if (advance) ++stageBackgroundState().practiceStyle;
    const BackgroundCounters& c = raiseCounters(StageBackground::kPractice, reset, advance);
    queueStaticLayer(field, {.family = kPracticeSprites, .y = static_cast<double>(yOffset),
                             .alpha = layerAlpha(opacity)});
    stepPracticeTurn(advance);
    drawScrollingLayer(field, -1, 0, -1, 0, 80, 960, c.frame, opacity * kPracticeStrengthShare);
    queuePracticeMarkers(field, yOffset, opacity);
    queuePracticeFloor(yOffset);
    kit::SetDrawBlendMode(savedMode, savedParam);
    if (c.advance >= kPracticeSparksFrom) queuePracticeSparks(field, yOffset, opacity);
    queuePracticeCover(field, c.advance);
}
