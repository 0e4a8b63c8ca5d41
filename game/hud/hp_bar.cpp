/*
 * Draws HP bars by queuing boxes and diamond markers through the shared Primitive drawer.
 * drawHPBar builds a bar from an HpBar: a shadow, the background, the fill, a fading band over the
 * span just lost or gained, and bevel bands, all shaken for a while after a loss.
 * drawSegmentedHPBar recolours the fill for guard turns and adds guard markers. drawEnemyHPBar
 * sizes and places an enemy's bar from the settings and its max HP. queueBarBox picks Primitive
 * boxes or plain-box sprites by the HUD state's shape mode. Blend mode is global, so each draw
 * sets it and ends at alpha, opaque.
 */
#include "game/hud/hp_bar.h"

#include <algorithm>
#include <cmath>

#include "engine/base/easing.h"
#include "engine/base/look_basics.h"
#include "engine/base/random_generators.h"
#include "engine/media/draw_field.h"
#include "engine/media/graph_control.h"
#include "engine/media/primitive.h"
#include "engine/shell/cheat_menu.h"
#include "engine/shell/settings.h"
#include "game/hud/hud_state.h"
#include "game/world/entities/entity.h"
#include "game/world/entities/game_control.h"
#include "kit/graphics.h"

namespace {

// The blend strength of one bevel band; where the bands overlap next to the edge, three of them
// add up.
constexpr int kBevelStrength = 32;
constexpr int kBevelBands = 3;

// A drop shakes the bar by up to this many pixels, less each frame, until
// kShakeFrames.
constexpr double kShakeAmplitude = 7.0;
constexpr double kShakeFrames = 24.0;
// The change band is opaque through kBandHoldFrames and gone
// kBandFadeFrames later.
constexpr double kBandHoldFrames = 9.0;
constexpr double kBandFadeFrames = 9.0;

// At most 16 markers are placed, however many guard turns there are.
constexpr int kMaxGuardMarkers = 16;
constexpr int kMarkerSegments = 4;  // a four-segment circle is a diamond
constexpr double kMarkerLine = 1.0;
constexpr double kMarkerSlideFrames = 10.0;
// The unguarded fill comes back from the loss colour over these frames.
constexpr double kGuardLossFadeFrom = 8.0;
constexpr double kGuardLossFadeTo = 16.0;

// ---- the display settings ----

// Where the bar's centre stands against the entity's drawn y.
enum class BarPlacement { kNone, kAboveWithGap, kAbove, kBelow, kFixedAbove };

struct StyleRow {
    int style;
    const char* label;
    double thicknessFactor;
    double minimumLengthFactor;
    BarPlacement placement;
};

// Looked up by style value, not by index; the labels reach the settings menu through
// hpBarStyleLabel.
constexpr StyleRow kStyleRows[] = {
    {kHpBarStyleOff, "HPBar Style   -- OFF", 0.0, 0.0, BarPlacement::kNone},
    {kHpBarStyleA, "HPBar Style   -- Type A", 0.95, 1.0, BarPlacement::kAboveWithGap},
    {kHpBarStyleB, "HPBar Style   -- Type B", 0.75, 1.3, BarPlacement::kAbove},
    {kHpBarStyleC, "HPBar Style   -- Type C", 0.75, 1.3, BarPlacement::kBelow},
    {kHpBarStyleD, "HPBar Style   -- Type D", 1.0, 1.0, BarPlacement::kFixedAbove},
};

struct ColourRow {
    int colour;
    const char* label;
    int fill;
    int background;
    int loss;
};

// Looked up by the colour setting's value; each row gives the fill, the background of the empty
// part and the loss band's colour.
constexpr ColourRow kColourRows[] = {
    {0, "HPBar Color   -- Type A", 0x00ff00, 0xff0000, 0xffffff},
    {1, "HPBar Color   -- Type B", 0xffff00, 0xff0000, 0xffffff},
    {2, "HPBar Color   -- High-contrast A", 0x00ff00, 0x300000, 0xffffff},
    {3, "HPBar Color   -- High-contrast B", 0xffff00, 0x300000, 0xffffff},
    {4, "HPBar Color   -- High-contrast C", 0xe0e0e0, 0x202020, 0xff0000},
};

// Shared by every colour row.
constexpr int kEnemyGainColour = 0xffffff;
constexpr int kEnemyGuardedFill = 0x000099;
constexpr int kEnemyMarkerColour = 0x00ffff;
constexpr int kEnemyShadow = 1;
constexpr int kEnemyBevelStep = 2;

// Placement constants of the enemy bar.
constexpr double kBarThicknessUnit = 20.0;  // the bar's room per thickness, beside the clearance
constexpr double kStyleAGap = 4.0;
constexpr double kStyleDRise = 60.0;
// Every enemy bar ends up between 25 and 100 px long, whatever its length scale.
constexpr double kLengthFloor = 25.0;
constexpr double kLengthCeiling = 100.0;
constexpr double kShortBarHp = 8.0;    // this max HP or less: the shortest bar
constexpr double kLongBarSpan = 112.0; // 8 + 112 = 120 max HP or more: the longest
constexpr double kHeightUnit = 15.0;
constexpr double kThinnestFactor = 0.5;

// An unknown style draws as style A, and an unknown colour, below, as row 0.
const StyleRow& styleRow(int style) {
    for (const StyleRow& row : kStyleRows)
        if (row.style == style) return row;
    return kStyleRows[1];  // style A
}

const ColourRow& colourRow(int colour) {
    for (const ColourRow& row : kColourRows)
        if (row.colour == colour) return row;
    return kColourRows[0];
}

// ---- boxes ----

bool shapeMode() { return hudState().hpBarShapeMode != 0; }

// One filled box of a bar: a filled Primitive box in the drawing mode, else a
// stretched plain-box sprite on Primitive's field at its current priority.
// The change band goes through queueBoxSprite, the fixed boxes are queued
// directly; both draw the same.
struct BarBox {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int blendMode = kBlendAlpha;
    int blendParam = kOpaque;
    int color = kWhite;
    bool changeBand = false;  // the band of a recent loss or gain
};

void queueBarBox(const BarBox& box) {
    // The binding follows BarBox's field order, so a new field must be added here in the same
    // place.
    const auto& [x1, y1, x2, y2, blendMode, blendParam, colour, changeBand] = box;
    Primitive& shapes = Primitive::GetInstance();
    if (shapeMode()) {
        // Primitive boxes take the global blend mode, so it is set right before each box.
        kit::SetDrawBlendMode(blendMode, blendParam);
        shapes.QueueBox(x1, y1, x2, y2, colour, true);
        return;
    }
    if (changeBand) {
        queueBoxSprite(x1, y1, x2, y2, colour, blendMode, blendParam);
        return;
    }
    // Without a bound field the fixed boxes are dropped, while change bands are still queued
    // above.
    if (shapes.boundField == nullptr) return;
    shapes.boundField->queueSprite({.family = GraphCtrl::family_PlainBox,
                                    .priority = shapes.CurrentPriority(), .x = static_cast<double>(x1),
                                    .y = static_cast<double>(y1), .scaleX = (x2 - x1) / 2.0,
                                    .scaleY = (y2 - y1) / 2.0, .blendMode = blendMode,
                                    .blendParam = blendParam, .color = colour});
}

// The shake of a drop: 7 px on its first frame, none from frame 24; each
// coordinate takes its own draw of the global generator.
void shakePoint(int& x, int& y, int framesSinceChange) {
    // At 12 frames a is 3.5, so x lands in [x - 3.5, x + 3.5) before truncation toward zero.
    const double a = kShakeAmplitude - kShakeAmplitude * Clamp01(framesSinceChange / kShakeFrames);
    RNG_dxlib& rng = RNG_dxlib::GetInstance();
    const double r1 = rng.Float01();
    const double r2 = rng.Float01();
    x = static_cast<int>(x - a + 2.0 * a * r1);
    y = static_cast<int>(y - a + 2.0 * a * r2);
}

int anchoredLeft(int x, int anchor, int width) {
    // The halving is integer: a 25 px bar centred at 100 starts at 88.
    if (anchor == kHpBarAnchorCentre) return x - width / 2;
    if (anchor == kHpBarAnchorRight) return x - width;
    return x;
}

double fillRatio(int value, int maximum) {
    // A zero maximum draws the bar half full.
    if (maximum == 0) return 0.5;
    return Clamp01(static_cast<double>(value) / maximum);
}

// The light top and dark bottom of the filled part, the reverse on the
// empty part: three stacked bands each.
void queueBevel(int x, int currentEnd, int right, int top, int bottom, int step) {
    // The k-th band is k x step tall from its edge, so the bands overlap. With step 2, the outer 2
    // rows get three passes, the next 2 two and the next 2 one, a gradient toward the edge.
    for (int k = 1; k <= kBevelBands; ++k) {
        queueBarBox({.x1 = x, .y1 = top, .x2 = currentEnd, .y2 = top + k * step, .blendMode = kBlendAdd,
                     .blendParam = kBevelStrength, .color = kWhite});
        queueBarBox({.x1 = x, .y1 = bottom - k * step, .x2 = currentEnd, .y2 = bottom, .blendMode = kBlendSubtract,
                     .blendParam = kBevelStrength, .color = kWhite});
    }
    for (int k = 1; k <= kBevelBands; ++k) {
        queueBarBox({.x1 = currentEnd, .y1 = top, .x2 = right, .y2 = top + k * step, .blendMode = kBlendSubtract,
                     .blendParam = kBevelStrength, .color = kWhite});
        queueBarBox({.x1 = currentEnd, .y1 = bottom - k * step, .x2 = right, .y2 = bottom, .blendMode = kBlendAdd,
                     .blendParam = kBevelStrength, .color = kWhite});
    }
}

// ---- guard markers ----

// Marker i of a row of n markers centred on `centre`, `step` apart from the
// centre line (2 x step between neighbours).
int markerPlace(int i, int n, int centre, int step) {
    // With n = 3, centre 100 and step 5, the row runs from 90 to 110 with markers at 90, 100 and
    // 110; a single marker sits on the centre, and any i past the last is clamped to the right
    // end.
    const int left = static_cast<int>(centre - static_cast<double>(n - 1) * step);
    const int right = static_cast<int>(centre + static_cast<double>(n - 1) * step);
    const double t = (n - 1 == 0) ? 0.5 : Clamp01(static_cast<double>(i) / (n - 1));
    return static_cast<int>(left + (right - left) * t);
}

void queueMarker(double x, double y, int radius, int colour, int alpha) {
    kit::SetDrawBlendMode(kBlendAlpha, alpha);
    Primitive::GetInstance().QueueCircleAA(x, y, radius, kMarkerSegments, colour, true, kMarkerLine);
}

struct MarkerRow {
    int centreX, y;
    int guardCount, previousGuardCount;
    int framesSinceChange;
    int radius;
    int shadowDx, shadowDy;
    int markerColour, backgroundColour;
};

void queueMarkers(const MarkerRow& row) {
    // Neighbours end up 2 x (radius + 3) apart; a radius of 4 gives 14 px.
    const int step = row.radius + 3;
    const int now = std::min(row.guardCount, kMaxGuardMarkers);
    const int before = std::min(row.previousGuardCount, kMaxGuardMarkers);
    const double u = Clamp01(row.framesSinceChange / kMarkerSlideFrames);
    const double e = EaseOutQuad(u);
    // Each of the 16 slots slides from its place in the old row to its place in the new one, so
    // the row spreads or closes up as the count changes.
    for (int i = 0; i < kMaxGuardMarkers; ++i) {
        const int p = markerPlace(i, before, row.centreX, step);
        const int q = markerPlace(i, now, row.centreX, step);
        const int x = static_cast<int>(p + (q - p) * e);
        // Live markers are drawn opaque; ones just lost fade out over 10 frames in the background
        // colour, sinking by up to two radii.
        if (i < row.guardCount) {
            queueMarker(x + row.shadowDx, row.y + row.shadowDy, row.radius, kBlack, kOpaque);
            queueMarker(x, row.y, row.radius, row.markerColour, kOpaque);
        } else if (i < row.previousGuardCount) {
            const int alpha = static_cast<int>(kOpaque - kOpaque * u);
            const int drop = static_cast<int>(2.0 * row.radius * e);
            queueMarker(x + row.shadowDx, row.y + drop + row.shadowDy, row.radius, kBlack, alpha);
            queueMarker(x, row.y + drop, row.radius, row.backgroundColour, alpha);
        }
    }
    // queueMarker leaves its own alpha in the global blend mode; this restores opaque for later
    // drawing.
    kit::SetDrawBlendMode(kBlendAlpha, kOpaque);
}

// The enemy bar's centre y for a style row.
int enemyBarY(const StyleRow& row, double y, int clearance, double thickness) {
    // Half of the bar's room plus the clearance: style B with thickness 1 and clearance 40 gives
    // (15 + 40) / 2 = 27.5, so a y of 200 puts the centre at 172.
    const double room = (kBarThicknessUnit * row.thicknessFactor * thickness + clearance) / 2.0;
    switch (row.placement) {
        case BarPlacement::kAboveWithGap: return static_cast<int>(y - kStyleAGap - room);
        case BarPlacement::kAbove: return static_cast<int>(y - room);
        case BarPlacement::kBelow: return static_cast<int>(y + room);
        // Style D ignores thickness and clearance.
        case BarPlacement::kFixedAbove: return static_cast<int>(y - kStyleDRise);
        case BarPlacement::kNone: break;
    }
    return static_cast<int>(y);
}

}  // namespace

const char* hpBarStyleLabel(int style) { return styleRow(style).label; }
const char* hpBarColorLabel(int colour) { return colourRow(colour).label; }

void drawHPBar(const HpBar& bar) {
    // Negative HP counts as 0 for the fill, the bands and the shake test.
    const int current = std::max(bar.current, 0);
    const int previous = std::max(bar.previous, 0);
    int x = anchoredLeft(bar.x, bar.anchor, bar.width);
    int y = bar.y;
    // Only a drop shakes, and the shake moves the whole bar, shadow included.
    if (current < previous && !bar.noShake) shakePoint(x, y, bar.framesSinceChange);

    const int currentEnd = static_cast<int>(x + bar.width * fillRatio(current, bar.maximum));
    const int previousEnd = static_cast<int>(x + bar.width * fillRatio(previous, bar.maximum));
    // Odd heights lose a pixel to integer halving: a height of 11 spans y - 5 to y + 5.
    const int top = y - bar.height / 2;
    const int bottom = y + bar.height / 2;
    const int right = x + bar.width;

    kit::SetDrawBright(255, 255, 255);
    // Queued in order: the shadow, the whole background, then the fill up to the current value.
    queueBarBox({.x1 = x + bar.shadowDx, .y1 = top + bar.shadowDy, .x2 = right + bar.shadowDx,
                 .y2 = bottom + bar.shadowDy, .color = kBlack});
    queueBarBox({.x1 = x, .y1 = top, .x2 = right, .y2 = bottom, .color = bar.backgroundColour});
    queueBarBox({.x1 = x, .y1 = top, .x2 = currentEnd, .y2 = bottom, .color = bar.fillColour});

    // The band stays opaque for 9 frames, is half faded at 13.5 and gone at 18.
    const int bandAlpha = static_cast<int>(
        kOpaque - kOpaque * Clamp01((bar.framesSinceChange - kBandHoldFrames) / kBandFadeFrames));
    // A loss covers currentEnd to previousEnd in the loss colour, and a gain covers previousEnd to
    // currentEnd in the gain colour; equal values draw no band.
    if (current < previous) {
        queueBarBox({.x1 = currentEnd, .y1 = top, .x2 = previousEnd, .y2 = bottom, .blendParam = bandAlpha,
                     .color = bar.lossColour, .changeBand = true});
    } else if (current > previous) {
        queueBarBox({.x1 = previousEnd, .y1 = top, .x2 = currentEnd, .y2 = bottom, .blendParam = bandAlpha,
                     .color = bar.gainColour, .changeBand = true});
    }
    // The bevel goes last, so it also shades the band.
    queueBevel(x, currentEnd, right, top, bottom, bar.bevelStep);
    kit::SetDrawBlendMode(kBlendAlpha, kOpaque);
}

void drawSegmentedHPBar(const HpBar& bar) {
    HpBar plain = bar;
    // While guarded, the fill takes the guarded colour. Once the guard count falls to 0 with a
    // previous count above 0, the fill eases from the loss colour back to its own between frames 8
    // and 16.
    if (bar.guardCount > 0) {
        plain.fillColour = bar.guardedFillColour;
    } else if (bar.previousGuardCount > 0) {
        plain.fillColour = LerpColor(bar.lossColour, bar.fillColour, bar.framesSinceChange,
                                     kGuardLossFadeFrom, kGuardLossFadeTo);
    }
    drawHPBar(plain);
    // With no guard now or before there is no marker row.
    if (bar.guardCount <= 0 && bar.previousGuardCount <= 0) return;

    MarkerRow row{};
    row.centreX = anchoredLeft(bar.x, bar.anchor, bar.width) + bar.width / 2;
    row.y = bar.y;
    // The markers take their own draws of the generator, so they jitter apart from the bar, which
    // drew its offset in drawHPBar.
    if (std::max(bar.current, 0) < std::max(bar.previous, 0) && !bar.noShake)
        shakePoint(row.centreX, row.y, bar.framesSinceChange);
    row.guardCount = bar.guardCount;
    row.previousGuardCount = bar.previousGuardCount;
    row.framesSinceChange = bar.framesSinceChange;
    // Markers scale with the bar: a height of 15 gives a radius of 4.
    row.radius = static_cast<int>(bar.height * 4.0 / 15.0);
    row.shadowDx = bar.shadowDx;
    row.shadowDy = bar.shadowDy;
    row.markerColour = bar.markerColour;
    row.backgroundColour = bar.backgroundColour;
    queueMarkers(row);
}

void drawEnemyHPBar(Entity* entity, double x, double y, int clearance, double lengthScale, double thickness) {
    if (entity == nullptr) return;
    // Both settings are read on every call, so a change shows on the next call.
    const int style = SettingInt("hpbar-style");
    if (style == kHpBarStyleOff) return;
    const StyleRow& row = styleRow(style);
    const ColourRow& colours = colourRow(SettingInt("hpbar-color"));

    const double m = row.minimumLengthFactor;
    // t runs from 0 at a max HP of 8 to 1 at 120. The shortest length is 25 times the style's
    // factor (32.5 for style B). The eased length is then scaled and held within 25 to 100.
    const double t = Clamp01((entity->maxHp - kShortBarHp) / kLongBarSpan);
    const double shortest = kLengthFloor * m;
    const double length = std::clamp((EaseOutQuad(t) * (kLengthCeiling - shortest) + shortest) * lengthScale,
                                     kLengthFloor, kLengthCeiling);
    const double h = row.thicknessFactor * thickness;
    // Thickness below half is raised to half: style C at thickness 1 gives 0.75 x 15 = 11.25,
    // drawn 11 px tall.
    const int height = static_cast<int>(std::max(kThinnestFactor, h) * kHeightUnit);

    kit::SetDrawBlendMode(kBlendAlpha, kOpaque);
    // The frames since the turn began drive the shake, the band and the markers, so each turn's
    // change animates from its start.
    drawSegmentedHPBar({.x = static_cast<int>(x), .y = enemyBarY(row, y, clearance, thickness),
                        .anchor = kHpBarAnchorCentre, .width = static_cast<int>(length), .height = height,
                        .framesSinceChange = GameControl::GetInstance().framesSinceTurn,
                        .current = entity->hp, .previous = entity->prevHp, .maximum = entity->maxHp,
                        .fillColour = colours.fill, .backgroundColour = colours.background,
                        .gainColour = kEnemyGainColour, .lossColour = colours.loss, .shadowDx = kEnemyShadow,
                        .shadowDy = kEnemyShadow, .bevelStep = kEnemyBevelStep,
                        .guardCount = entity->guardTurns, .previousGuardCount = entity->prevGuardTurns,
                        .guardedFillColour = kEnemyGuardedFill, .markerColour = kEnemyMarkerColour});
}

void readHpBarDrawingMode() {
    // Each call made while the cheat entry is active flips the drawing mode between 0 and 1.
    if (!CheatMenu::IsActive(StrCode("toggle-hpbar-mode"))) return;
    uint8_t& mode = hudState().hpBarShapeMode;
    mode = mode ? 0 : 1;
}
