// The ice character's status panel: the standard panel's layers with the
// ice character's faces, the HP bar moved right behind a right-aligned
// label, and in place of the attack, graze and [P] rows and the held item
// three round gauges side by side: charge, ice level and graze.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/base/easing.h"
#include "engine/base/look_basics.h"
#include "engine/base/profiler.h"
#include "engine/base/text_helpers.h"
#include "engine/media/draw_field.h"
#include "engine/media/graph_control.h"
#include "game/hud/status_panel_layout.h"
#include "game/player/ice_character.h"
#include "game/world/entities/entity.h"
#include "game/world/entities/game_control.h"

namespace {

constexpr int kGaugePriority = 8;
constexpr int kGaugeTextPriority = 10;

constexpr StringCode kIceDisc = StrCode("hud-disc");
constexpr StringCode kIceRingSegment = StrCode("hud-ring-segment");
constexpr StringCode kIceRingSegmentEnd = StrCode("hud-ring-segment-end");
constexpr StringCode kNumberSprites = StrCode("number-sprites");
constexpr StringCode kGaugeGlyphsBack = StrCode("hud-gauge-glyphs-back");
constexpr StringCode kGaugeGlyphs = StrCode("hud-gauge-glyphs");

// The ice character's faces by expression; the even ones mirror the odd.
struct IceFaceRow {
    int expression;
    StringCode sprite;
    bool mirror;
};
constexpr IceFaceRow kIceFaces[] = {
    {1, StrCode("hud-face-dorena-1"), false}, {2, StrCode("hud-face-dorena-1"), true},
    {3, StrCode("hud-face-dorena-3"), false}, {4, StrCode("hud-face-dorena-3"), true},
    {5, StrCode("hud-face-dorena-5"), false}, {6, StrCode("hud-face-dorena-5"), true},
    {7, StrCode("hud-face-dorena-7"), false}, {8, StrCode("hud-face-dorena-8"), false},
};
constexpr IceFaceRow kIceDownFace = {0, StrCode("hud-face-dorena-down"), false};
constexpr int kIceExpressionWord = 3;  // the fourth word of the player's animation state

const IceFaceRow& iceFaceOf(const Entity& player) {
    if (player.isDying()) return kIceDownFace;
    for (const IceFaceRow& row : kIceFaces)
        if (row.expression == player.animWork[kIceExpressionWord]) return row;
    return kIceDownFace;
}

void drawDorenaFace(DrawField* field, const StatusPanelLayout& layout, const GameControl& game, const Entity& player,
                    int beat) {
    const int y = static_cast<int>(statusFaceBaseY(layout) + statusFaceBounce(layout, game, beat));
    const IceFaceRow& face = iceFaceOf(player);
    const double scale = 0.88 * layout.s;
    field->queueSprite({.family = face.sprite, .priority = 8, .x = 130.0, .y = static_cast<double>(y),
                        .scaleX = scale, .scaleY = scale, .mirror = face.mirror, .originX = 0.5,
                        .blendMode = kBlendMultiply});
}

// The ice layout's HP bar: 120 px right of the standard one, its own label
// right-aligned before it.
constexpr HpBarPlace kIceHpBarPlace = {StrCode("hud-hp-label-ice"), StrCode("hud-hp-label-ice-tint"), 535.0, 1.0,
                                       120.0};

// The line of the three gauges' centres and of their labels.
struct GaugeLine {
    double s;
    int gaugeY;
    double labelY;
    int frame;  // the game's frame counter, for the circling glows
    int frames;  // frames since the turn began
};

// A light and a dark spot circling (x, y) at `radius` once every 360
// frames, opposite each other.
void queueGlowPair(DrawField* field, double x, double y, double radius, int angleDegrees, double scale) {
    const double a = (angleDegrees % 360) * std::numbers::pi / 180.0;
    field->queueSprite({.family = kIceDisc, .priority = kGaugePriority, .x = x + radius * std::cos(a),
                        .y = y + radius * std::sin(a), .scaleX = scale, .scaleY = scale, .originX = 0.5,
                        .originY = 0.5, .blendMode = kBlendAdd, .blendParam = 64, .color = 0xcccccc});
    field->queueSprite({.family = kIceDisc, .priority = kGaugePriority, .x = x - radius * std::cos(a),
                        .y = y - radius * std::sin(a), .scaleX = scale, .scaleY = scale, .originX = 0.5,
                        .originY = 0.5, .blendMode = kBlendSubtract, .blendParam = 64, .color = 0x2020ff});
}

// The glows of the three gauges circle a third of a turn apart.
void queueGaugeGlow(DrawField* field, const GaugeLine& line, double x, int phase) {
    queueGlowPair(field, x, line.gaugeY, 6.0, line.frame + phase, 0.9 * line.s);
}

void queueGaugeLabel(DrawField* field, const GaugeLine& line, double x, StringCode label, StringCode tint) {
    queueHudLabel(field, {.whiteFamily = label, .tintFamily = tint, .priority = kGaugeTextPriority, .x = x,
                          .y = line.labelY, .scale = 0.66 * line.s, .originX = 0.5});
}

// "NN%" centred a little left of the gauge's centre, or "NNN%" further left.
void queueGaugePercent(DrawField* field, const GaugeLine& line, double x, int n) {
    char text[512];
    double textX = x - 10.0;
    if (n < 100) {
        FormatBuffer512(text, "%2d%%", n);
    } else {
        FormatBuffer512(text, "%3d%%", n);
        textX = x - 20.0;
    }
    // The back layer in blue with the job's alternate-image flag.
    constexpr int kBackColour = 0x0000ff | kDrawFlagAlternateImage;
    field->queueString({.family = kGaugeGlyphsBack, .text = text, .glyphSpacing = -1,
                        .priority = kGaugeTextPriority, .x = textX, .y = static_cast<double>(line.gaugeY),
                        .scaleX = 2.0, .scaleY = 2.0, .originX = 0.5, .originY = 0.5, .color = kBackColour});
    field->queueString({.family = kGaugeGlyphs, .text = text, .glyphSpacing = -1,
                        .priority = kGaugeTextPriority, .x = textX, .y = static_cast<double>(line.gaugeY),
                        .scaleX = 2.0, .scaleY = 2.0, .originX = 0.5, .originY = 0.5, .color = 0x99ffff});
}

// A circular gauge at (x, gaugeY): `sweep` percent of a turn from `start`
// degrees.
struct GaugeArc {
    StringCode family = 0;
    double x = 0.0;
    double scale = 1.0;
    int blendParam = kOpaque;
    int color = kWhite;
    double sweep = 0.0;
    double start = 0.0;
};

void queueArc(DrawField* field, const GaugeLine& line, const GaugeArc& a) {
    CircularJob arc{};
    arc.family = a.family;
    arc.priority = kGaugePriority;
    arc.blendMode = kBlendPremultAlpha;
    arc.blendParam = a.blendParam;
    arc.color = a.color;
    arc.x = a.x;
    arc.y = line.gaugeY;
    arc.percentage = a.sweep;
    arc.startAngle = a.start;
    arc.scaleX = arc.scaleY = a.scale;
    arc.originX = arc.originY = 0.5;
    field->place_circular(arc);
}

// The charge gauge: backing arcs that begin where fills of 30, 60 and 90
// end, then up to three laps of the charge, and the charge as a percentage.
void drawChargeGauge(DrawField* field, const GaugeLine& line, const Entity& player) {
    constexpr double kX = 420.0;
    constexpr double kFillStart = -90.0;
    const double s = line.s;
    queueGaugeGlow(field, line, kX, 0);
    queueGaugeLabel(field, line, kX, StrCode("hud-charge-label"), StrCode("hud-charge-label-tint"));
    field->queueSprite({.family = kIceRingSegmentEnd, .id = GraphCtrl::id_CurrentLanguage,
                        .priority = kGaugeTextPriority, .x = kX, .y = static_cast<double>(line.gaugeY),
                        .scaleX = 0.9 * s, .scaleY = 0.9 * s, .originX = 0.5, .originY = 0.5,
                        .blendParam = 99, .color = 0x8090c0});
    struct Backing {
        double sweep, start;
        int colour;
    };
    constexpr Backing kBackings[] = {{70.0, 18.0, 0x000000}, {40.0, 126.0, 0x000088}, {10.0, 234.0, 0x008800}};
    for (const Backing& b : kBackings)
        queueArc(field, line, {.family = kIceRingSegment, .x = kX, .scale = 0.9 * s, .blendParam = 200,
                               .color = b.colour, .sweep = b.sweep, .start = b.start});

    const double v = iceChargeValue(&player);
    // Above 30 each turn starts half white and settles by frame 10.
    const double settle = std::clamp((line.frames + 10) / 20.0, 0.0, 1.0);
    const int firstLap = v <= 30.0 ? 0x00aadd : LerpColor(kWhite, 0x00ccff, settle, 0.0, 1.0);
    const int secondLap = LerpColor(kWhite, 0x0000ff, settle, 0.0, 1.0);
    constexpr int kFillParam = 220;
    queueArc(field, line, {.family = kIceRingSegmentEnd, .x = kX, .scale = 0.9 * s, .blendParam = kFillParam,
                           .color = firstLap, .sweep = v, .start = kFillStart});
    if (v > 100.0) {
        for (double k : {0.875, 0.925})
            queueArc(field, line, {.family = kIceRingSegmentEnd, .x = kX, .scale = k * s, .blendParam = kFillParam,
                                   .color = secondLap, .sweep = v - 100.0, .start = kFillStart});
    }
    if (v > 200.0) {
        for (double k : {0.85, 0.9, 0.95})
            queueArc(field, line, {.family = kIceRingSegmentEnd, .x = kX, .scale = k * s, .blendParam = kFillParam,
                                   .color = kWhite, .sweep = v - 200.0, .start = kFillStart});
    }
    queueGaugePercent(field, line, kX, static_cast<int>(v));
}

// The ice level gauge: a backing disc, a partial disc of the way still to go
// to the next level, and the level's number outlined in white.
void drawLevelGauge(DrawField* field, const GaugeLine& line, const Entity& player) {
    constexpr double kX = 580.0;
    constexpr int kTopNumber = 22;  // level 21, the last, shows the sprite of 22
    const double s = line.s;
    queueGaugeGlow(field, line, kX, 120);
    queueGaugeLabel(field, line, kX, StrCode("hud-level-label"), StrCode("hud-level-label-tint"));
    const double lv = iceLevelOfPoints(player.icePoints);
    const double f = std::floor(lv);
    field->queueSprite({.family = kIceDisc, .priority = kGaugePriority, .x = kX,
                        .y = static_cast<double>(line.gaugeY), .scaleX = 0.8 * s, .scaleY = 0.8 * s,
                        .originX = 0.5, .originY = 0.5, .blendParam = 64, .color = 0x00ffff});
    // The partial disc stands cut from the top: 100 % on reaching a level.
    const double percent = 100.0 - 100.0 * (lv - f);
    field->queueGaugeSprite({.family = kIceDisc, .priority = kGaugePriority, .x = kX,
                             .y = static_cast<double>(line.gaugeY), .scaleX = 0.8 * s, .scaleY = 0.8 * s,
                             .originX = 0.5, .originY = 0.5, .blendParam = 120, .color = 0x0000ff,
                             .cutTop = 100.0 - percent});
    const uint64_t number = f >= 21.0 ? kTopNumber : static_cast<uint64_t>(std::max(0.0, f));
    const double scale = 0.66 * s;
    for (int i = -1; i <= 1; ++i)
        for (int j = -1; j <= 1; ++j)
            field->queueSprite({.family = kNumberSprites, .id = number, .priority = kGaugeTextPriority,
                                .x = kX + 2 * i, .y = static_cast<double>(line.gaugeY + 2 * j),
                                .scaleX = scale, .scaleY = scale, .originX = 0.5, .originY = 0.5,
                                .blendMode = kBlendAlpha});
    field->queueSprite({.family = kNumberSprites, .id = number, .priority = kGaugeTextPriority, .x = kX,
                        .y = static_cast<double>(line.gaugeY), .scaleX = scale, .scaleY = scale,
                        .originX = 0.5, .originY = 0.5, .blendMode = kBlendAlpha, .color = 0x0088cc});
}

// The graze gauge: a red ring that closes at 1,000 graze points.
void drawGrazeGauge(DrawField* field, const GaugeLine& line, const Entity& player) {
    constexpr double kX = 740.0;
    queueGaugeGlow(field, line, kX, 240);
    const int g = player.grazePoints / 10;
    queueArc(field, line, {.family = kIceRingSegmentEnd, .x = kX, .scale = 0.9 * line.s, .blendParam = 64,
                           .color = 0xff0000, .sweep = static_cast<double>(g), .start = -90.0});
    queueGaugeLabel(field, line, kX, StrCode("hud-graze-label"), StrCode("hud-graze-label-tint"));
    queueGaugePercent(field, line, kX, g);
}

}  // namespace

void drawStatusUIIce(GameControl& game, DrawField* field, int beat, double scale) {
    if (field == nullptr) return;
    const Entity& player = game.liveWorld->player;
    StatusPanelLayout layout = statusPanelLayout(game, player, scale);
    // The ice layout always stands 20 px higher, whatever the character kind.
    layout.barY = static_cast<int>(720.0 - 150.0 * layout.sd) - 20;
    {
        ProfilerScope section("-1 - ttlLogo");
        drawStatusTitleLogo(field, layout);
    }
    {
        ProfilerScope section("0 - Difficulty");
        drawStatusDifficulty(field, layout, game);
    }
    {
        ProfilerScope section("1 - velna face");
        drawDorenaFace(field, layout, game, player, beat);
    }
    {
        ProfilerScope section("2 - HP Bar Primitive");
        drawStatusHpBar(field, layout, player, kIceHpBarPlace);
    }
    {
        ProfilerScope section("3 - Atk/[P]/Graze");
        const int gaugeY = static_cast<int>(static_cast<int>(layout.barY - 10 + layout.slide(0.425)) + 100.0 * scale);
        const GaugeLine line{scale, gaugeY, gaugeY + 60.0 * scale, game.ingameFrame, layout.frames};
        drawChargeGauge(field, line, player);
        drawLevelGauge(field, line, player);
        drawGrazeGauge(field, line, player);
        // The closing glow circles a small spot left of the face.
        const int glowY = static_cast<int>(layout.barY + 40 + layout.slide(0.425));
        queueGlowPair(field, 275.0, glowY, 3.0, game.ingameFrame, 0.6 * scale);
    }
}
