#pragma once
// What the stage backgrounds share: their frame start, the static and
// scrolling layer kinds, the cover box, the finishing pass's steps, and the
// easing, timeline and random helpers their effects are written with.
#include <cstdint>
#include <span>

#include "engine/base/look_basics.h"
#include "engine/base/string_code.h"
#include "game/stages/finishing_pictures.h"
#include "game/stages/stage_backgrounds.h"

class DrawField;

namespace stage_bg {

// Priorities of the field: the composed background, the effects in front of
// it, the finishing pass's haze and pattern, the layers.
inline constexpr int kComposedPriority = 5;
inline constexpr int kFrontEffectPriority = 6;
inline constexpr int kFrontGlowPriority = 7;
inline constexpr int kHazePriority = 21;
inline constexpr int kPatternPriority = 22;
inline constexpr int kLayerPriority = 23;
inline constexpr int kFinishingBlendPriority = 24;

// The graph-blend types the backgrounds use.
inline constexpr int kGraphBlendHaze = 23;
inline constexpr int kGraphBlendPattern = 28;

// A layer is 1280 pixels wide and repeats after it.
inline constexpr int kLayerWidth = 1280;

// The finishing pass's screens.
inline constexpr StringCode kHazeScreen = StrCode("tempscreen-1");
inline constexpr StringCode kPatternScreen = StrCode("tempscreen-2");
inline constexpr StringCode kComposedScreen = StrCode("tempscreen-3");
// The haze and pattern sprites of the finishing pass.
inline constexpr StringCode kHazeSprite = StrCode("bg-haze");
inline constexpr StringCode kPatternSprite = StrCode("bg-pattern");
inline constexpr int kHazeTile = 1273;
inline constexpr int kPatternTile = 406;
inline constexpr int kPatternColumns = 5;
inline constexpr int kPatternRows = 2;

// Takes the game object's reset byte: true (and the byte cleared) when it
// was raised.
bool takeBackgroundReset();
// The counters of a background, zeroed when `reset`, then raised: the
// advance counter on advancing frames, the frame counter always.
BackgroundCounters& raiseCounters(StageBackground which, bool reset, bool advance);
// The frame start most backgrounds run: the reset, then the raise.
BackgroundCounters& startBackgroundFrame(StageBackground which, bool advance);

// Half the internal screen width: where the layers are centred.
double layerCentreX();
// (int)(opacity x 255).
int layerAlpha(double opacity);

// A static layer: one sprite with its top centre at (w / 2, y).
struct StaticLayerDraw {
    uint64_t family = 0;
    uint64_t id = 0;
    double y = 0.0;
    double scaleX = 1.0, scaleY = 1.0;
    int blendMode = kBlendPremultAlpha;
    int alpha = kOpaque;
};
void queueStaticLayer(DrawField* field, const StaticLayerDraw& layer);
// A scrolling layer of period `period`: two copies 1280 pixels apart that
// move 1280 pixels left every `period` advancing frames.
struct ScrollingLayerDraw {
    uint64_t family = 0;
    uint64_t id = 0;
    int32_t period = 0;
    int32_t advanceCount = 0;
    double y = 0.0;
    int blendMode = kBlendPremultAlpha;
    int alpha = kOpaque;
};
void queueScrollingLayer(DrawField* field, const ScrollingLayerDraw& layer);
// Scrolling layers by a table of periods, sprite ids from `firstId` up, in
// blend mode 17 at the layers' alpha.
void queueScrollingLayers(DrawField* field, uint64_t family, uint64_t firstId, std::span<const int32_t> periods,
                          int32_t advanceCount, double y, double opacity);

// The plain box over the top of the screen (scale 640 x 180 from the
// field's offset), appended to the priority's list.
void queueCoverBox(DrawField* field, int priority, int colour, int alpha);

// The finishing pass's steps (drawScrollingLayer runs them with the shoots
// between).
void queueFinishingHaze(DrawField* field, int32_t hazePeriod, int32_t frame);
void queueFinishingPattern(DrawField* field, double x0, double x1, double y0, double y1, int32_t patternPeriod,
                           int32_t frame);
void queueFinishingBlends(DrawField* field, double strength);

// The haze's two tiles with the first's left edge at `left`, and the
// pattern's tiles with the top left one at (x, y).
void queueFinishingHazeAt(DrawField* field, int left);
void queueFinishingPatternAt(DrawField* field, int x, int y);
// Where the steps above put the tiles on frame `frame`.
FinishingPlacement finishingPlacement(double x0, double x1, double y0, double y1, int32_t patternPeriod,
                                      int32_t hazePeriod, int32_t frame);
// The graph-blend ratios of the haze and the pattern at `strength`.
int finishingHazeRatio(double strength);
int finishingPatternRatio(double strength);
// A linear timeline at q: v0 at t0, rising to v1 at t1, held to `holdEnd`,
// then to v2 at t2; the first value before t0, the last after t2.
double riseHoldFall(double q, double t0, double v0, double t1, double v1, double holdEnd, double t2, double v2);

// The global generator's half-open draws.
int32_t randomInt(int32_t a, int32_t b);
double randomReal(double a, double b);

// The sprite family of a background's own pictures: its layers by index,
// its effects from the ids its file names.
inline constexpr StringCode kSc1Stage1Sprites = StrCode("bg-sc1-stage1");
inline constexpr StringCode kSc1Stage2Sprites = StrCode("bg-sc1-stage2");
inline constexpr StringCode kSc1Stage3Sprites = StrCode("bg-sc1-stage3");
inline constexpr StringCode kSc1Stage4Sprites = StrCode("bg-sc1-stage4");
inline constexpr StringCode kSc2Stage1Sprites = StrCode("bg-sc2-stage1");
inline constexpr StringCode kSc2Stage2Sprites = StrCode("bg-sc2-stage2");
inline constexpr StringCode kSc2Stage3Sprites = StrCode("bg-sc2-stage3");
inline constexpr StringCode kSc2Stage4Sprites = StrCode("bg-sc2-stage4");
inline constexpr StringCode kSideStage2Sprites = StrCode("bg-side-stage2");
inline constexpr StringCode kPracticeSprites = StrCode("bg-practice");

}  // namespace stage_bg
