// The bars of the field draw pass: the boss bar with its name and phase
// markers, the stage progress bar and the chain counter. The boss bar slides
// down from above the screen while the progress bar leaves upwards and the
// chain counter shrinks towards the corner.
#include <algorithm>
#include <cstdio>

#include "engine/base/look_basics.h"
#include "engine/base/random_generators.h"
#include "engine/media/draw_field.h"
#include "engine/media/primitive.h"
#include "game/hud/field_drawing.h"
#include "game/hud/hp_bar.h"
#include "game/hud/hud_state.h"
#include "kit/graphics.h"

namespace {

// White with the draw job's flag bit 24: a spent marker is drawn from its
// sprite's second image.
constexpr int kSpentMarkerColour = 0x1FFFFFF;

constexpr StringCode kBossBarCap = StrCode("bossbar-cap");
constexpr StringCode kBossBarFrame = StrCode("bossbar-frame");
constexpr StringCode kBossMarkerFamily = StrCode("boss-marker");
constexpr StringCode kHudFont = StrCode("hud-font");
constexpr StringCode kProgressPin = StrCode("progress-pin");
constexpr StringCode kProgressIcons[] = {StrCode("progress-icon-0"), StrCode("progress-icon-1"),
                                         StrCode("progress-icon-2")};

constexpr int kBossBarPriority = 12;
constexpr int kProgressPriority = 10;
constexpr int kChainPriority = 10;
constexpr int kSlideFrames = 15;
constexpr double kScreenCentreX = 640.0;
// The boss's HP bar.
constexpr int kBossBarLeft = 200;
constexpr int kBossBarWidth = 880;
constexpr int kBossBarHeight = 24;
// A boss marker's counter stops here; its animation ends at kMarkerSettle.
constexpr int kMarkerCounterEnd = 100;
constexpr int kMarkerSettle = 30;
// The chain counter shows from this chain on, at most kChainShownMost.
constexpr int kChainShownFrom = 11;
constexpr int kChainShownMost = 999;

// The first boss of the enemy pool (its live flag is not looked at).
const Entity* firstBoss(const World& world) {
    for (const Entity& e : world.enemies)
        if (e.flags & kEntityBossTurn) return &e;
    return nullptr;
}

void stepBossBarSlide(GameControl& g) {
    HudState& hud = hudState();
    if (const Entity* boss = firstBoss(*g.liveWorld)) {
        if (!hud.bossBarShown) {
            hud.bossBarShown = 1;
            hud.bossBarSlide = 1;
        } else {
            hud.bossBarSlide = std::min(hud.bossBarSlide + 1, kSlideFrames);
        }
        hud.bossHpShown = boss->hp * 1000;
        hud.bossPrevHpShown = boss->prevHp * 1000;
        hud.bossMaxHpShown = boss->maxHp * 1000;
    } else if (hud.bossBarShown) {
        hud.bossBarShown = 0;
        hud.bossBarSlide = kSlideFrames - 1;
    } else {
        hud.bossBarSlide = std::max(hud.bossBarSlide - 1, 0);
    }
}

// The markers come in one after another, drop into their row, and fall and
// fade when spent.
void drawBossMarkers(DrawField* field, double yb) {
    for (int k = 0; k < kBossMarkerCount; ++k) {
        BossMarker& marker = hudState().bossMarkers[k];
        if (marker.code == 0) continue;
        const double t = Clamp01(marker.animOffset / double(kMarkerSettle));
        double y = yb + 52.0;
        int param = kOpaque;
        int colour = kWhite;
        if (marker.state == kMarkerShown) {
            y = yb + 20.0 + 32.0 * EaseOutQuad(t);
            param = static_cast<int>(255.0 * t);
        } else if (marker.state == kMarkerSpent) {
            y = yb + 52.0 + 16.0 * EaseOutQuad(t);
            param = static_cast<int>(255.0 * (1.0 - t));
            colour = kSpentMarkerColour;
        }
        field->queueSprite({.family = kBossMarkerFamily, .id = marker.code, .priority = kBossBarPriority,
                            .x = 210.0 + 20.0 * k, .y = y, .originX = 0.5, .originY = 0.5,
                            .blendMode = kBlendAlpha, .blendParam = param, .color = colour});
        if (marker.animOffset < kMarkerCounterEnd) ++marker.animOffset;
        if (marker.animOffset > kMarkerSettle) {
            if (marker.state == kMarkerShown) {
                marker.state = kMarkerFree;  // steady
            } else if (marker.state == kMarkerSpent) {
                marker.code = 0;
                marker.state = kMarkerFree;
            }
        }
    }
}

}  // namespace

void drawBossBar(GameControl& g, DrawField* field) {
    const HudState& hud = hudState();
    stepBossBarSlide(g);
    if (hud.bossBarSlide <= 0) return;
    const double yb = 135.0 * EaseOutQuad(Clamp01(hud.bossBarSlide / double(kSlideFrames))) - 50.0;
    if (hud.bossHpShown < hud.bossPrevHpShown) {
        // A boss that lost HP this turn shakes the whole group.
        const double a = 7.0 - 7.0 * Clamp01(g.framesSinceTurn / 24.0);
        RNG_dxlib& rng = RNG_dxlib::GetInstance();
        const double r1 = rng.Float01();
        const double r2 = rng.Float01();
        field->setOffset(-a + 2.0 * a * r1, -a + 2.0 * a * r2);
    }
    field->queueSprite({.family = kBossBarCap, .priority = kBossBarPriority, .x = 194.0, .y = yb,
                        .originY = 0.5});
    field->queueSprite({.family = kBossBarFrame, .priority = kBossBarPriority, .x = kBossBarLeft, .y = yb,
                        .scaleX = kBossBarWidth, .originY = 0.5});
    // The bar's shapes go over the frame, at the group's priority.
    Primitive& prim = Primitive::GetInstance();
    prim.PushPriority(kBossBarPriority);
    drawHPBar({.x = kBossBarLeft, .y = static_cast<int>(yb), .width = kBossBarWidth, .height = kBossBarHeight,
               .framesSinceChange = g.framesSinceTurn, .current = hud.bossHpShown,
               .previous = hud.bossPrevHpShown, .maximum = hud.bossMaxHpShown, .fillColour = 0xFFFF00,
               .backgroundColour = 0xFF0000, .gainColour = 0x00FF00, .lossColour = 0xFFFFFF, .shadowDx = 2,
               .shadowDy = 2, .bevelStep = 3, .noShake = true});
    prim.PopPriority();
    field->queueSprite({.family = kBossBarCap, .priority = kBossBarPriority, .x = 1080.0, .y = yb,
                        .mirror = true, .originY = 0.5});
    field->queueString({.family = kHudFont, .text = hud.bossName, .priority = kBossBarPriority, .x = 210.0,
                        .y = yb + 28.0, .scaleX = 3.0, .scaleY = 3.0, .originX = 0.5, .originY = 0.5,
                        .blendMode = kBlendAlpha, .color = kBlack});
    field->queueString({.family = kHudFont, .text = hud.bossName, .priority = kBossBarPriority, .x = 208.0,
                        .y = yb + 26.0, .scaleX = 3.0, .scaleY = 3.0, .originX = 0.5, .originY = 0.5});
    drawBossMarkers(field, yb);
    field->setOffset(0.0, 0.0);
}

// The stage's progress: the beat against the turn limit, the character's
// icon and pin travelling along a 1000-pixel bar.
void drawProgressBar(GameControl& g, DrawField* field) {
    const HudState& hud = hudState();
    kit::SetDrawBlendMode(kBlendPremultAlpha, kOpaque);
    if (g.stage < 1 || g.stage > 10) return;
    const double cx = kScreenCentreX;
    const int slid =
        static_cast<int>(85.0 - 135.0 * EaseOutQuad(Clamp01(hud.bossBarSlide / double(kSlideFrames))));
    const int yp =
        static_cast<int>(slid + 160.0 * EaseOutQuad(Clamp01((hud.displayLevel[3] - 0.275) / 0.3)) - 160.0);
    kit::SetDrawBright(255, 255, 255);
    Primitive& prim = Primitive::GetInstance();
    prim.QueueBox(static_cast<int>(cx - 500), yp - 3, static_cast<int>(cx + 500), yp + 3, kWhite, true);
    prim.QueueBox(static_cast<int>(cx - 499), yp - 2, static_cast<int>(cx + 499), yp + 2, kBlack, true);
    const double t = g.turnLimit == 0 ? 0.5 : Clamp01(double(g.beatClock.beat) / g.turnLimit);
    const int x = static_cast<int>(cx - 500.0 + 1000.0 * t);
    const int type = g.characterType;
    if (type < kCharacterFirst || type > kCharacterIce) return;
    field->queueSprite({.family = kProgressIcons[type], .priority = kProgressPriority,
                        .x = static_cast<double>(x), .y = static_cast<double>(yp - 42), .originX = 0.5,
                        .originY = 0.5});
    field->queueSprite({.family = kProgressPin, .id = static_cast<uint64_t>(type),
                        .priority = kProgressPriority, .x = static_cast<double>(x),
                        .y = static_cast<double>(yp - 10), .originX = 0.5, .originY = 0.5});
}

// From a chain of 11 the counter slides in from the left, outlined in black.
void drawChainCounter(GameControl& g, DrawField* field) {
    HudState& hud = hudState();
    if (g.chain >= kChainShownFrom) {
        hud.chainShown = 1;
        hud.chainSlide = std::min(hud.chainSlide + 1, kSlideFrames);
        hud.chainShownValue = std::min(g.chain, kChainShownMost);
    } else {
        hud.chainShown = 0;
        hud.chainSlide = std::max(hud.chainSlide - 1, 0);
    }
    const double sigma = SmoothStep01(hud.bossBarSlide / double(kSlideFrames));
    const double h = 4.0 - sigma;
    const int x = static_cast<int>(
        static_cast<int>(260.0 * EaseOutQuad(Clamp01(hud.chainSlide / double(kSlideFrames))) - 200.0) -
        25.0 * sigma);
    const int y = static_cast<int>(120.0 - 15.0 * sigma);
    char text[16];
    std::snprintf(text, sizeof text, "%3d", hud.chainShownValue);
    auto queue = [&](double px, double py, int colour) {
        field->queueString({.family = kHudFont, .text = text, .priority = kChainPriority, .x = px, .y = py,
                            .scaleX = 2.0 * h, .scaleY = 2.0 * h, .originY = 1.0, .blendMode = kBlendAlpha,
                            .color = colour});
        field->queueString({.family = kHudFont, .text = "Chain!", .priority = kChainPriority,
                            .x = px + 25.0 * h, .y = py, .scaleX = h, .scaleY = h, .originY = 1.0,
                            .blendMode = kBlendAlpha, .color = colour});
    };
    for (int a = -1; a <= 1; ++a)
        for (int b = -1; b <= 1; ++b)
            if (a != 0 || b != 0) queue(x + 2 * a, y + 2 * b, kBlack);
    queue(x, y, kWhite);
}
