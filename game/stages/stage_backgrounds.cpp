/*
 * Shared helpers for the stage backgrounds, and the choice of background by scenario and stage.
 * Each background keeps its own frame and advance counters in backgroundWork, zeroed when a
 * one-shot reset flag on the HUD state is taken. Layers are queued as screen-centred sprites, and
 * scrolling ones as two side-by-side copies. The finishing pass places haze and pattern tiles by
 * period. Unless composeFromPictures handles it, the tiles are shot to their screens, blended and
 * composed into one screen sprite. drawStageBackground tries training, the staff roll and
 * scenario-1 stage 4 first, then the tables and the side scenario, and returns false when it draws
 * nothing.
 */
#include "game/stages/stage_backgrounds.h"

#include <algorithm>
#include <cmath>

#include "engine/base/easing.h"
#include "engine/base/look_basics.h"
#include "engine/base/random_generators.h"
#include "engine/media/app_class.h"
#include "engine/media/draw_field.h"
#include "game/hud/hud_state.h"
#include "game/stages/background_layers.h"

int32_t& backgroundCue() { return stageBackgroundState().work.i32[kBackgroundCueWord]; }

void settlePracticeBackground() { stageBackgroundState().practiceStyle = kBackgroundStyleSettled; }

namespace stage_bg {

// The flag is cleared on the first take, so only the first background to ask in a frame sees the
// reset.
bool takeBackgroundReset() {
    uint8_t& flag = hudState().backgroundResetFlag;
    if (flag == 0) return false;
    flag = 0;
    return true;
}

// Each background has its own counters, indexed by its enum. A reset zeroes them before they are
// raised, so an advancing reset frame reads advance 1 and frame 1.
BackgroundCounters& raiseCounters(StageBackground which, bool reset, bool advance) {
    BackgroundCounters& c = backgroundWork().counters[static_cast<int>(which)];
    if (reset) c = BackgroundCounters{};
    if (advance) ++c.advance;
    ++c.frame;
    return c;
}

BackgroundCounters& startBackgroundFrame(StageBackground which, bool advance) {
    return raiseCounters(which, takeBackgroundReset(), advance);
}

double layerCentreX() { return AppClass::GetInstance().GetScreenWidth() / 2.0; }

int layerAlpha(double opacity) { return static_cast<int>(opacity * 255.0); }

void queueStaticLayer(DrawField* field, const StaticLayerDraw& layer) {
    field->queueSprite({.family = layer.family, .id = layer.id, .priority = kLayerPriority, .x = layerCentreX(),
                        .y = layer.y, .scaleX = layer.scaleX, .scaleY = layer.scaleY, .originX = 0.5,
                        .blendMode = layer.blendMode, .blendParam = layer.alpha});
}

void queueScrollingLayer(DrawField* field, const ScrollingLayerDraw& layer) {
    const int32_t period = layer.period;
    // The shift is the share of the period already passed; advance 1125 of a 2250 period moves the
    // layer half a layer width. A period of 0 does not scroll.
    const double f = period > 0 ? static_cast<double>(layer.advanceCount % period) / period : 0.0;
    const int shift = static_cast<int>(kLayerWidth * f);
    // The second copy starts one layer width to the right, so it fills the screen as the first
    // scrolls out to the left.
    for (int k = 0; k < 2; ++k) {
        const double x = layerCentreX() + k * kLayerWidth - shift;
        field->queueSprite({.family = layer.family, .id = layer.id, .priority = kLayerPriority, .x = x,
                            .y = layer.y, .originX = 0.5, .blendMode = layer.blendMode, .blendParam = layer.alpha});
    }
}

void queueScrollingLayers(DrawField* field, uint64_t family, uint64_t firstId, std::span<const int32_t> periods,
                          int32_t advanceCount, double y, double opacity) {
    uint64_t id = firstId;
    // Ids count up from firstId, one per period; the side stage-2 background passes 1, so its 12
    // periods cover ids 1 to 12.
    for (int32_t period : periods)
        queueScrollingLayer(field, {.family = family, .id = id++, .period = period, .advanceCount = advanceCount,
                                    .y = y, .alpha = layerAlpha(opacity)});
}

void queueCoverBox(DrawField* field, int priority, int colour, int alpha) {
    // The plain box is 2 x 2 pixels: 640 x 180 covers 1280 x 360.
    constexpr double kCoverScaleX = 640.0;
    constexpr double kCoverScaleY = 180.0;
    field->queueSprite({.family = GraphCtrl::family_PlainBox, .priority = priority, .scaleX = kCoverScaleX,
                        .scaleY = kCoverScaleY, .blendParam = alpha, .color = colour});
}

namespace {

// Every haze and pattern tile is drawn at alpha 120.
constexpr int kFinishingAlpha = 120;
constexpr double kHazeBlendScale = 160.0;
constexpr double kPatternBlendScale = 255.0;

void queueFinishingSprite(DrawField* field, uint64_t family, int priority, double x, double y) {
    field->queueSprite({.family = family, .priority = priority, .x = x, .y = y,
                        .blendParam = kFinishingAlpha});
}

// A frame count's place in its period, 0..1; 0.5 for an empty period.
double periodFraction(int32_t frame, int32_t period) {
    if (period == 0) return 0.5;
    return static_cast<double>(frame % period) / period;
}

}  // namespace

FinishingPlacement finishingPlacement(double x0, double x1, double y0, double y1, int32_t patternPeriod,
                                      int32_t hazePeriod, int32_t frame) {
    FinishingPlacement at;
    // The haze moves left by one haze tile over its period; the pattern moves linearly from (x0,
    // y0) to (x1, y1) pattern tiles over its own. With (-1, 0, -1, 0), as the training background
    // passes, the pattern travels from one tile up and left back to the origin. A period of 0 puts
    // it halfway.
    at.hazeX = static_cast<int>(-kHazeTile * periodFraction(frame, hazePeriod));
    const double t = periodFraction(frame, patternPeriod);
    at.patternX = static_cast<int>(kPatternTile * x0 + kPatternTile * (x1 - x0) * t);
    at.patternY = static_cast<int>(kPatternTile * y0 + kPatternTile * (y1 - y0) * t);
    return at;
}

void queueFinishingHazeAt(DrawField* field, int left) {
    for (int k = 0; k < 2; ++k) queueFinishingSprite(field, kHazeSprite, kHazePriority, k * kHazeTile + left, 0.0);
}

void queueFinishingPatternAt(DrawField* field, int x, int y) {
    for (int i = 0; i < kPatternColumns; ++i)
        for (int j = 0; j < kPatternRows; ++j)
            queueFinishingSprite(field, kPatternSprite, kPatternPriority, x + kPatternTile * i, y + kPatternTile * j);
}

void queueFinishingHaze(DrawField* field, int32_t hazePeriod, int32_t frame) {
    // Only hazeX is read, so the pattern arguments are zeros.
    queueFinishingHazeAt(field, finishingPlacement(0, 0, 0, 0, 0, hazePeriod, frame).hazeX);
}

void queueFinishingPattern(DrawField* field, double x0, double x1, double y0, double y1, int32_t patternPeriod,
                           int32_t frame) {
    // Only the pattern place is read, so the haze period is 0.
    const FinishingPlacement at = finishingPlacement(x0, x1, y0, y1, patternPeriod, 0, frame);
    queueFinishingPatternAt(field, at.patternX, at.patternY);
}

// At strength 1 the haze blends at 160 and the pattern at 255.
int finishingHazeRatio(double strength) { return static_cast<int>(strength * kHazeBlendScale); }

int finishingPatternRatio(double strength) { return static_cast<int>(strength * kPatternBlendScale); }

void queueFinishingBlends(DrawField* field, double strength) {
    field->queueEffectJob({.family = DrawFamily::Screen, .id = kHazeScreen, .graphBlendType = kGraphBlendHaze,
                           .graphBlendRatio = finishingHazeRatio(strength)});
    field->queueEffectJob({.family = DrawFamily::Screen, .id = kPatternScreen,
                           .graphBlendType = kGraphBlendPattern,
                           .graphBlendRatio = finishingPatternRatio(strength)});
}

double riseHoldFall(double q, double t0, double v0, double t1, double v1, double holdEnd, double t2, double v2) {
    TimelineEval tl;
    tl.Begin(q);
    tl.AddKey(t0, v0);
    // Each segment after a key is forced to linear interpolation unless the evaluation is already
    // resolved: rise from v0 at t0 to v1 at t1, hold v1 until holdEnd, then move to v2 at t2.
    if (tl.mode != TimelineEval::kResolved) tl.mode = TimelineEval::kLinear;
    tl.AddHold(t1, v1, holdEnd);
    if (tl.mode != TimelineEval::kResolved) tl.mode = TimelineEval::kLinear;
    tl.AddKey(t2, v2);
    return tl.GetValue();
}

int32_t randomInt(int32_t a, int32_t b) { return RNG_dxlib::GetInstance().Range(a, b); }

double randomReal(double a, double b) { return RNG_dxlib::GetInstance().DoubleRange(a, b); }

}  // namespace stage_bg

void drawScrollingLayer(DrawField* field, double x0, double x1, double y0, double y1, int32_t patternPeriod,
                        int32_t hazePeriod, int32_t frame, double strength) {
    using namespace stage_bg;
    const FinishingPlacement at = finishingPlacement(x0, x1, y0, y1, patternPeriod, hazePeriod, frame);
    // When composeFromPictures does not handle the frame, the tiles are queued before the screens
    // that capture them are shot, and the blend jobs are queued before the composed shot takes in
    // the layers up to the finishing-blend priority.
    if (!composeFromPictures(field, at, strength)) {
        queueFinishingHazeAt(field, at.hazeX);
        queueFinishingPatternAt(field, at.patternX, at.patternY);
        field->shoot(kHazeScreen, kHazePriority, kHazePriority, 0.0, 0.0, 1.0);
        field->shoot(kPatternScreen, kPatternPriority, kPatternPriority, 0.0, 0.0, 1.0);
        queueFinishingBlends(field, strength);
        // The layers, then the two blends composited over them.
        field->shoot(kComposedScreen, kLayerPriority, kFinishingBlendPriority, 0.0, 0.0, 1.0);
        field->queueSprite({.family = DrawFamily::Screen, .id = kComposedScreen, .priority = kComposedPriority});
    }
}

namespace {

// The staff roll's slower finishing pass on the scenario-1 stage-4 background.
constexpr int32_t kStaffRollPatternPeriod = 320;
constexpr int32_t kStaffRollHazePeriod = 1080;
constexpr int32_t kSc1Stage4PatternPeriod = 90;
constexpr int32_t kSc1Stage4HazePeriod = 270;
// Stage and scenario codes that the dispatcher tests by value.
constexpr int32_t kStaffRollStage = 999;
constexpr int32_t kTrainingStage = 99;
constexpr int32_t kSideScenarioCode = 101;

using Background = void (*)(DrawField*, int32_t, double, bool);

// The backgrounds of stages 0..4 of scenario 1 (and the tutorials) and of
// scenario 2; scenario 1's stage 4 takes its periods and is called apart.
constexpr Background kBgScenario1Stages[] = {drawSc1Stage1Background, drawSc1Stage1Background,
                                             drawSc1Stage2Background, drawSc1Stage3Background, nullptr};
constexpr Background kBgScenario2Stages[] = {drawSc2Stage1Background, drawSc2Stage1Background,
                                             drawSc2Stage2Background, drawSc2Stage3Background,
                                             drawSc2Stage4Background};

// Stages outside 0 to 4 give null. Any scenario other than 2 reads scenario 1's table; only
// scenarios 0, 1 and 2 reach this.
Background scenarioStageBackground(int32_t scenario, int32_t stage) {
    if (stage < 0 || stage > 4) return nullptr;
    return scenario == 2 ? kBgScenario2Stages[stage] : kBgScenario1Stages[stage];
}

}  // namespace

bool drawStageBackground(DrawField* field, int32_t scenario, int32_t stage, bool training, int32_t yOffset,
                         double opacity, bool advance) {
    // Stage 99 draws the training field only with the training flag set; otherwise it falls
    // through to the other checks.
    if (stage == kTrainingStage && training) {
        drawPracticeBackground(field, yOffset, opacity, advance);
        return true;
    }
    const bool mainScenario = scenario == 0 || scenario == 1 || scenario == 2;
    // The staff roll reuses scenario 1's stage-4 background with the slower periods 320 and 1080;
    // ordinary scenario 0 and 1 stage 4 use 90 and 270.
    if (mainScenario && stage == kStaffRollStage) {
        drawSc1Stage4Background(field, yOffset, opacity, advance, kStaffRollPatternPeriod, kStaffRollHazePeriod);
        return true;
    }
    if (mainScenario && scenario != 2 && stage == 4) {
        drawSc1Stage4Background(field, yOffset, opacity, advance, kSc1Stage4PatternPeriod, kSc1Stage4HazePeriod);
        return true;
    }
    Background background = nullptr;
    if (mainScenario) background = scenarioStageBackground(scenario, stage);
    // The side scenario's stage 1 reuses scenario 1's stage 1 background. Any other side-scenario
    // stage, such as 3, draws nothing and returns false.
    if (scenario == kSideScenarioCode && stage == 1) background = drawSc1Stage1Background;
    if (scenario == kSideScenarioCode && stage == 2) background = drawSideStage2Background;
    if (background == nullptr) return false;
    background(field, yOffset, opacity, advance);
    return true;
}
