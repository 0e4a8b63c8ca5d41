// The options page's two previews: sample enemies with their HP bars in the
// chosen bar style and colour, and the judgement windows of the chosen wait
// mode in the lanes of the chosen beat display.
#include <algorithm>

#include "engine/base/look_basics.h"
#include "engine/media/draw_field.h"
#include "engine/media/graph_control.h"
#include "engine/media/primitive.h"
#include "engine/shell/settings.h"
#include "game/hud/hp_bar.h"
#include "game/menus/options_page.h"
#include "game/world/entities/entity.h"
#include "kit/graphics.h"

namespace {
// Passed as the clearance argument of drawEnemyHPBar: the three smaller samples use 36, and the
// largest sample (y 488) uses kLargeBarClearance, 60.
constexpr int kBarClearance = 36;
constexpr int kLargeBarClearance = 60;

// Scales a full-strength value by the page's fade and truncates toward zero, so the preview fades
// in with its counter; e.g. t 0.5 and value 100 give 50.
int scaled(double t, int value) {
    return static_cast<int>(t * value);
}

// Five black boxes growing by 5 px each side: a soft dark backing.
void drawBacking(DrawField* field, int priority, double cx, double cy, double halfW, double halfH, double t) {
    // The boxes share one centre and grow by 5 per step, so with halfW 60 the widths go 60, 65,
    // 70, 75, 80. Each is drawn at alpha scaled(t, 100), so the middle is covered five times and
    // the outer rim once, which makes the middle darkest.
    for (int i = 0; i < 5; ++i) {
        const double w = halfW + 5.0 * i, h = halfH + 5.0 * i;
        field->queueSprite({.family = GraphCtrl::family_PlainBox, .priority = priority, .x = cx, .y = cy,
                            .scaleX = w, .scaleY = h, .originX = 0.5, .originY = 0.5,
                            .blendMode = kBlendAlpha, .blendParam = scaled(t, 100), .color = kBlack});
    }
}

// Draws a 1 px antialiased line at whatever priority and blend mode the caller has pushed or set,
// so callers set both before calling.
void queueLine(double x1, double y1, double x2, double y2, int colour) {
    Primitive::GetInstance().QueueLineAA(x1, y1, x2, y2, colour, 1.0);
}

// A sample enemy of the HP-bar preview.
struct BarSample {
    // Centre height of the sample sprite, its HP bar and its glow layers.
    double y;
    // The HP values the bar shows; the four samples fill 1/2, 14/20, 30/40 and 132/160.
    int hp, maxHp;
    uint64_t glowFamily;  // drawn three times additively under the sprite; 0 for none
    uint64_t family;
    // Passed straight to drawEnemyHPBar.
    int clearance;
};
// Four samples stacked down the preview; only the last two have glow layers.
constexpr BarSample kBarSamples[] = {
    {232, 1, 2, 0, 0x1576906c8dc181e8ull, kBarClearance},
    {296, 14, 20, 0, 0xcb6cb0f13634f8e3ull, kBarClearance},
    {360, 30, 40, 0xd976d383ab8bb705ull, 0xf6130634aca0a26bull, kBarClearance},
    {488, 132, 160, 0xa728a81996927c1eull, 0x72666af71db3ee00ull, kLargeBarClearance},
};
// The additive layers: angle (degrees), scale and blend value.
struct GlowLayer {
    // Each layer is rotated by angle and scaled by scale around the sample's centre.
    double angle, scale;
    // Full-strength blend value, faded by t through scaled().
    int blend;
};
// Three layers, each larger and fainter than the one before: at t 1 the blends are 120, 60 and 30.
constexpr GlowLayer kGlowLayers[] = {{180.0, 1.0, 120}, {-120.0, 1.25, 60}, {60.0, 1.5, 30}};
// 231/233 and 487/489 bracket the first and last sample heights (232 and 488), 296 and 360 match
// the middle samples, and 424 matches no sample.
constexpr int kBarGuideYs[] = {231, 233, 296, 360, 424, 487, 489};

void drawBarSample(DrawField* field, int priority, const BarSample& s, double x, double t) {
    for (const GlowLayer& g : kGlowLayers) {
        // With no glow family the loop ends before queueing anything, so the first two samples get
        // no additive layers.
        if (s.glowFamily == 0) break;
        // Queued two below the sample sprite, so the glow stays under it.
        field->queueSprite({.family = s.glowFamily, .priority = priority - 2, .x = x, .y = s.y,
                            .scaleX = g.scale, .scaleY = g.scale, .angle = g.angle, .originX = 0.5,
                            .originY = 0.5, .blendMode = kBlendPremultAdd, .blendParam = scaled(t, g.blend)});
    }
    field->queueSprite({.family = s.family, .priority = priority, .x = x, .y = s.y, .originX = 0.5,
                        .originY = 0.5, .blendParam = scaled(t, kOpaque)});
    // A fresh entity is reset for every sample and only its current and previous HP and max HP are
    // set, so the bar draws from this sample's values alone.
    Entity enemy;
    enemy.reset(0);
    enemy.hp = enemy.prevHp = s.hp;
    enemy.maxHp = enemy.prevMaxHp = s.maxHp;
    drawEnemyHPBar(&enemy, x, s.y, s.clearance, 1.0, 1.0);
}
}  // namespace

void drawHpBarPreview(DrawField* field, int priority, int counter, int fadeIn) {
    Primitive& shapes = Primitive::GetInstance();
    // Both previews turn their counter (0..16) into an eased fade t that drives every alpha below.
    const double t = SmoothStep01SlopeFirst(counter / 16.0);
    // x0 slides from 1800 when t is 0 to 1080 when t is 1.
    const double x0 = 1800.0 - 720.0 * t;
    // A second easing on fadeIn blends from 1800 toward x0, so with fadeIn at 0 the samples stay
    // at 1800 whatever the counter is.
    const double x = 1800.0 + (x0 - 1800.0) * SmoothStep01SlopeFirst(fadeIn / 16.0);

    // The guide lines are primitives, so their fade comes from the global draw blend mode, not
    // from a sprite's blendParam.
    kit::SetDrawBlendMode(kBlendAlpha, scaled(t, kOpaque));
    shapes.PushPriority(priority - 1);
    for (int y : kBarGuideYs)
        queueLine(1000, y, 1160, y, 0x00ff00);
    shapes.PopPriority();

    // Pushed around the samples so any primitives drawEnemyHPBar queues land at the page's
    // priority, above the guide lines.
    shapes.PushPriority(priority);
    for (const BarSample& s : kBarSamples)
        drawBarSample(field, priority, s, x, t);
    shapes.PopPriority();
    // Restored to opaque so later primitive drawing isn't left faded.
    kit::SetDrawBlendMode(kBlendAlpha, kOpaque);

    // The backing stays at x 1080, the samples' resting x, and doesn't follow the slide.
    drawBacking(field, priority - 3, 1080.0, 360.0, 60.0, 230.0, t);
}

namespace {
// The judgement field spans x 850..1350 around centre 1100; window boxes are clamped to it.
constexpr double kFieldLeft = 850.0;
constexpr double kFieldRight = 1350.0;
constexpr double kFieldCentreX = 1100.0;
// Spacing of the dot grid and the inner guide lines.
constexpr double kCell = 64.0;
constexpr double kWindowUnit = 128.0;  // pixels of one beat's window
// 1036, 1100 and 1164 are the centre ±64; 971/973 and 1227/1229 bracket 972 and 1228, the centre
// ±128.
constexpr int kVerticalGuideXs[] = {971, 973, 1036, 1100, 1164, 1227, 1229};
// One colour per 1 px column of a beat line, from x-2 to x+2; the lightest is in the middle.
constexpr int kBeatLineColours[] = {0x008888, 0x00ffff, 0x88ffff, 0x00ffff, 0x008888};

// A lane's rows (y from, to) in the two layouts.
struct Lane {
    double top12, bottom12;  // beat-display types 1 and 2
    double top34, bottom34;  // types 3 and 4
};
// In types 1 and 2 the near and far lanes get separate rows (near 214..222, far 204..212 above);
// in types 3 and 4 both share 208..222 and 498..512.
constexpr Lane kNearUpper = {214, 222, 208, 222};
constexpr Lane kNearLower = {498, 506, 498, 512};
constexpr Lane kFarUpper = {204, 212, 208, 222};
constexpr Lane kFarLower = {508, 516, 498, 512};
// The mark rows span both near and far rows of each layout.
constexpr Lane kMarkUpper = {204, 222, 208, 222};
constexpr Lane kMarkLower = {498, 516, 498, 512};
constexpr int kNearColour = 0x50f0a0;
constexpr int kFarColour = 0x50a0f0;

void drawGuides(double t) {
    kit::SetDrawBlendMode(kBlendAlpha, scaled(t, kOpaque));
    for (int y : kBarGuideYs)
        queueLine(kFieldLeft, y, kFieldRight, y, 0x00cc00);
    for (int x : kVerticalGuideXs)
        queueLine(x, 232, x, 488, 0x00cc00);
    kit::SetDrawBlendMode(kBlendAlpha, scaled(t, 72));
    // A 5 by 5 grid of small filled circles at x 972..1228 and y 232..488, 64 apart, drawn at a
    // lower alpha (72) than the lines.
    for (int i = -2; i <= 2; ++i) {
        for (int j = 0; j <= 4; ++j) {
            Primitive::GetInstance().QueueCircleAA(kFieldCentreX + kCell * i, 232 + kCell * j, 6, 16,
                                                   0x00cc00, true, 1.0);
        }
    }
}

void drawBeatLine(double x, double t, int blend) {
    kit::SetDrawBlendMode(kBlendAlpha, scaled(t, blend));
    // Five adjacent 1 px lines make a 5 px wide beat line.
    for (int k = 0; k < 5; ++k)
        queueLine(x - 2 + k, 232, x - 2 + k, 488, kBeatLineColours[k]);
}

// The window box runs from early beats before the line to late beats after it, inset 2 px on each
// side; a separate 4 px box marks the line itself.
void drawWindow(double line, const Lane& lane, bool wide, double early, double late, int colour, double t,
                int blend) {
    const double top = wide ? lane.top34 : lane.top12;
    const double bottom = wide ? lane.bottom34 : lane.bottom12;
    const double left = std::clamp(line - early * kWindowUnit + 2, kFieldLeft, kFieldRight);
    const double right = std::clamp(line + late * kWindowUnit - 2, kFieldLeft, kFieldRight);
    Primitive& shapes = Primitive::GetInstance();
    kit::SetDrawBlendMode(kBlendAlpha, scaled(t, blend));
    shapes.QueueFilledBox(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right),
                          static_cast<int>(bottom), colour);
    shapes.QueueFilledBox(static_cast<int>(line - 2), static_cast<int>(top), static_cast<int>(line + 2),
                          static_cast<int>(bottom), colour);
}

void drawMark(const Lane& lane, bool wide, double t) {
    kit::SetDrawBlendMode(kBlendAlpha, scaled(t, 150));
    // A white 4 px strip at the field centre (1098..1102) over the lane's rows.
    Primitive::GetInstance().QueueFilledBox(1098, static_cast<int>(wide ? lane.top34 : lane.top12), 1102,
                                            static_cast<int>(wide ? lane.bottom34 : lane.bottom12), kWhite);
}

// The windows of one pair of beat lines at ±offset from the centre.
void drawPairWindows(double offset, bool near, int type, double t) {
    // Types 3 and 4 use the shared rows; types 1 and 3 put the right line's window in the upper
    // lane and the left line's in the lower, and types 2 and 4 swap them.
    const bool wide = type >= 3;
    const bool rightUpper = type == 1 || type == 3;
    // Read from the applied settings, which changeOption updates at once, so the preview follows
    // the row as it changes.
    const bool strict = Applied().waitMode == 1;
    const double early = strict ? 0.6 : 0.8, late = strict ? 0.4 : 0.8;
    const int colour = near ? kNearColour : kFarColour;
    // Only far windows in the wide layout are dimmed to 50; they share rows with the near windows
    // drawn just before them.
    const int blend = !near && wide ? 50 : 150;
    const Lane& upper = near ? kNearUpper : kFarUpper;
    const Lane& lower = near ? kNearLower : kFarLower;
    const double leftLine = kFieldCentreX - offset, rightLine = kFieldCentreX + offset;
    drawWindow(rightUpper ? rightLine : leftLine, upper, wide, early, late, colour, t, blend);
    // Each call draws both marks, so a preview queues each mark twice.
    drawMark(kMarkUpper, wide, t);
    drawWindow(rightUpper ? leftLine : rightLine, lower, wide, early, late, colour, t, blend);
    drawMark(kMarkLower, wide, t);
}
}  // namespace

void drawJudgementPreview(DrawField* field, int priority, int counter) {
    Primitive& shapes = Primitive::GetInstance();
    const double t = SmoothStep01SlopeFirst(counter / 16.0);
    shapes.PushPriority(priority - 1);
    drawGuides(t);
    // Beat-line pairs at ±32 and ±160 from the centre; each left line is drawn fainter (45) than
    // its right partner (100).
    for (double offset : {32.0, 160.0}) {
        drawBeatLine(kFieldCentreX - offset, t, 45);
        drawBeatLine(kFieldCentreX + offset, t, 100);
    }
    const int type = Applied().beatDisplay;
    // Beat display 0, or any value outside 1..4, shows only the guides and beat lines.
    if (type >= 1 && type <= 4) {
        drawPairWindows(32.0, true, type, t);
        drawPairWindows(160.0, false, type, t);
    }
    shapes.PopPriority();
    kit::SetDrawBlendMode(kBlendAlpha, kOpaque);
    // The backing is centred on the field and fades with t like everything else.
    drawBacking(field, priority - 3, kFieldCentreX, 360.0, 230.0, 230.0, t);
}
