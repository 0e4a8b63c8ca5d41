// Hollin's draw: the field slide of her hold phase, her hint bubble, her
// idle, hop and reaching frames, the hug sprites while she holds the
// player, the checkerboard of the hold and her HP bar's modes.
#include <algorithm>
#include <cmath>

#include "engine/base/easing.h"
#include "engine/base/look_basics.h"
#include "engine/base/text_draw_param.h"
#include "engine/media/draw_field.h"
#include "engine/media/font_control.h"
#include "engine/media/text_bundle.h"
#include "game/bosses/boss_phase.h"
#include "game/bosses/sc1_boss3.h"
#include "game/hud/hp_bar.h"
#include "game/world/entities/game_control.h"
#include "game/world/looks/look_helpers.h"
#include "game/world/looks/particle_looks.h"

namespace {

constexpr int kHollinBoardPriority = 10;
constexpr int kHollinBodyPriority = 11;
constexpr int kHollinBubblePriority = 18;
constexpr int kHollinHintPriority = 19;
constexpr int kHollinBubbleColour = 0xFFEECC;
constexpr int kHollinHintColour = 0x402818;  // dark brown on the cream bubble
constexpr int kHollinMarkedColour = 0xFF0000;   // the player stands on a marked cell
constexpr int kHollinUnmarkedColour = 0x00FF00;
constexpr StringCode kHollinHintFont = StrCode("system-text-small");

// The field slides from its usual origin to the screen's middle over this
// many frames while phase 03 is active, and back when it stops.
constexpr int kSlideFrames = 45;
constexpr double kSlideFromX = 225.0;
constexpr double kSlideDistance = 415.0;

// The hint counter: it counts up to 100 and holds while the hint shows;
// from 101 it counts on to its close and ends at 0.
constexpr int32_t kHintHold = 100;
constexpr int32_t kHintClosing = 128;
constexpr int32_t kHintEnd = 130;
constexpr double kHintAbove = 45.0;

constexpr int kHugStartFrame = 1;
constexpr int kHugShowAfterFrame = 6;
constexpr int kBoardFrames = 22;
constexpr int kBoardRadius = 2;
constexpr int kHpBarClearance = 60;

GameControl& game() { return GameControl::GetInstance(); }

// The copies of the phase's activity and HP-bar mode, taken on each turn's first frame.
void takeTurnWords(Entity* boss, int f) {
    if (f != 1) return;
    int32_t* a = boss->animWork;
    a[kHollinAnimSeenActivity] = a[kHollinAnimActivity];
    a[kHollinAnimActivity] = 0;
    a[kHollinAnimSeenBarMode] = a[kHollinAnimBarMode];
    a[kHollinAnimBarMode] = 0;
}

// The field slides while the hold phase is active and back when it stops;
// at rest the usual origin is written again on every frame.
void slideField(Entity* boss) {
    int32_t& ramp = boss->animWork[kHollinAnimSlide];
    if (boss->animWork[kHollinAnimSeenActivity] != 0) ramp = std::min(ramp + 1, kSlideFrames);
    else ramp = std::max(ramp - 1, 0);
    GameControl& g = game();
    if (g.simulating) return;
    const double slid = EaseSmoothstep(ramp / static_cast<double>(kSlideFrames), 0.0, 1.0, 0.0, 1.0, true, true);
    g.fieldOriginX = kSlideFromX + kSlideDistance * slid;
}

void stepHintCounter(Entity* boss) {
    int32_t& h = boss->animWork[kHollinAnimHint];
    if (h >= 1 && h < kHintHold) ++h;
    else if (h > kHintHold && h <= kHintClosing) ++h;
    else if (h > kHintClosing && h <= kHintEnd) h = 0;
}

StringCode idleFrame(int f) {
    if (f < 6) return kHollinIdleA;
    if (f < 11) return kHollinIdleB;
    if (f < 16) return kHollinIdleA;
    return kHollinIdleC;
}

StringCode poseFrame(int32_t pose, int f, double hop) {
    if (pose == kHollinReachOut) {
        if (f < 6) return kHollinReachA;
        return f <= 10 ? kHollinReachB : kHollinReachC;
    }
    if (pose == kHollinReachBack) {
        if (f < 16) return kHollinReachC;
        return f <= 20 ? kHollinReachB : kHollinReachA;
    }
    if (pose != kHollinIdle && pose != kHollinNoPose) return static_cast<StringCode>(pose);
    if (hop < 0.0) return kHollinHop;
    return idleFrame(f);
}

// The text's drawn width, 0 when it is missing.
double drawHintText(DrawField* field, int32_t index, double x, double y, int alpha) {
    if (index < 0 || index >= kHollinHintCount) return 0.0;
    auto* text = static_cast<tt::textframe*>(SystemTextHolder::GetInstance().GetText(kHollinHintTexts[index]));
    if (text == nullptr) return 0.0;
    TextDrawParam param;
    param.Init(kHollinHintFont, x, y);
    param.SetCompiledText(text);
    param.SetAnchor(0.5, 0.5);
    param.SetColor(kHollinHintColour, 0);
    param.SetBlend(kBlendPremultAlpha, alpha);
    FontControl& fonts = FontControl::GetInstance();
    return fonts.getLineHeight(fonts.getFontSlot(fonts.drawString(param, field, kHollinHintPriority)));
}

// The hint and its speech bubble, which opens with a wobble over 20 frames
// and closes over frames 115 to 127.
void drawHint(Entity* boss, DrawField* field, double x, double y) {
    const int32_t h = boss->animWork[kHollinAnimHint];
    if (h <= 0) return;
    const double cy = y - kHintAbove;
    const int alpha = static_cast<int>(255.0 * Clamp01((h - 25) / 15.0) * (1.0 - Clamp01((h - 100) / 15.0)));
    const double w = drawHintText(field, boss->animWork[kHollinAnimHintIndex], x, cy, alpha);
    const double t = Clamp01(h / 20.0);
    const double wave = EaseDampedWave(t, 0.0, 1.0, 0.0, 1.0, 3.0);
    const double c = Clamp01((h - 115) / 12.0);
    const double a = (0.75 * t + 0.5 * wave + 0.25) * (1.0 - c);
    const double b = (1.0 - c) * (wave + 1.0);
    field->queueSpriteFast({.family = GraphCtrl::family_PlainBox, .priority = kHollinBubblePriority, .x = x,
                            .y = cy, .scaleX = w * 0.5 * a, .scaleY = 20.0 * b, .originX = 0.5,
                            .originY = 0.5, .color = kHollinBubbleColour});
    field->queueSpriteFast({.family = GraphCtrl::family_PlainBox, .priority = kHollinBubblePriority, .x = x,
                            .y = cy + 20.0 * b, .scaleX = 5.0 * b, .scaleY = 5.0 * b, .angle = 45.0,
                            .originX = 0.5, .originY = 0.5, .color = kHollinBubbleColour});
    for (double side : {-1.0, 1.0}) {
        field->queueSprite({.family = kBubbleCapFamily, .priority = kHollinBubblePriority,
                            .x = x + side * w * 0.5 * a, .y = cy, .scaleX = b / 3.0, .scaleY = b / 3.0,
                            .angle = 45.0, .originX = 0.5, .originY = 0.5, .color = kHollinBubbleColour});
    }
}

// Her body, or while she holds the player one of the hug sprites.
void drawHollinBody(Entity* boss, DrawField* field, double x, double y, StringCode sprite, int f) {
    StringCode family = boss->kind;
    if ((boss->flags & kHollinHolding) != 0) {
        int32_t& hugs = boss->moveWork[kHollinWordHugs];
        if (f == kHugStartFrame) ++hugs;
        if ((boss->flags & kHollinHeldBefore) != 0 || f > kHugShowAfterFrame) {
            family = kHollinHugFamilies[((hugs % kHollinHugSprites) + kHollinHugSprites) % kHollinHugSprites];
            sprite = 0;
        }
    }
    field->queueSprite({.family = family, .id = sprite, .priority = kHollinBodyPriority, .x = x, .y = y,
                        .originX = 0.5, .originY = 0.5});
}

// The hold's checkerboard: it blinks every two frames in the first 22
// frames of each beat and fades out between steps 16 and 32.
void drawCheckerboard(Entity* boss, DrawField* field, int f) {
    const int32_t mode = boss->animWork[kHollinAnimBoard];
    if (mode == kBoardOff || f >= kBoardFrames || f % 4 >= 2) return;
    const double fade = Clamp01((boss->moveWork[kPhaseWordStep] - 16) / 16.0);
    const double v = 1.0 - fade * fade;
    if (v <= 0.0) return;
    const int markedParity = mode == kBoardOdd ? 1 : 0;
    const Entity& p = game().activeWorld().player;
    const int colour = ((p.x + p.y) & 1) == markedParity ? kHollinMarkedColour : kHollinUnmarkedColour;
    const double m = 1.222 - 0.889 * EaseOutQuad01(f / 15.0);
    const int param = static_cast<int>(255.0 * v);
    for (int c = -kBoardRadius; c <= kBoardRadius; ++c) {
        for (int r = -kBoardRadius; r <= kBoardRadius; ++r) {
            if (((c + r) & 1) != markedParity) continue;
            const ScreenPoint at = cellScreenPosition(c, r);
            for (double k : {0.05, 0.075, 0.1, 0.125}) {
                field->queueSprite({.family = kGridMarkerFamily, .priority = kHollinBoardPriority, .x = at.x,
                                    .y = at.y, .scaleX = m * k, .scaleY = m * k, .originX = 0.5,
                                    .originY = 0.5, .blendParam = param, .color = colour});
            }
        }
    }
}

void drawHpBar(Entity* boss, DrawField* field, double x, double y, int f) {
    const int32_t mode = boss->animWork[kHollinAnimSeenBarMode];
    const int wholeX = static_cast<int>(x);
    const int wholeY = static_cast<int>(y);
    if (mode == kBarShown || (mode == kBarBlinking && f % 4 < 2)) {
        drawEnemyHPBar(boss, wholeX, wholeY, kHpBarClearance, 1.0, 1.0);
    }
    drawGuardBreak(boss, field, wholeX, wholeY, f);
}

}  // namespace

int32_t ap_holchan(Entity* boss, DrawField* field) {
    const int f = game().framesSinceTurn;
    takeTurnWords(boss, f);
    slideField(boss);
    stepHintCounter(boss);
    const ScreenPoint at = bossDrawnPosition(*boss);
    const bool moved = boss->x != boss->prevX || boss->y != boss->prevY;
    const double hop = moved ? bossHopOffset(f) : 0.0;
    const StringCode sprite = poseFrame(boss->pose, f, hop);
    drawHint(boss, field, at.x, at.y);
    if ((boss->flags & kEntityFinished) != 0) {
        drawBossDefeat(boss, field, at.x, at.y);
        return 0;
    }
    const double y = at.y + hop;
    drawBossAura(boss, field, kHollinAuraFamily, at.x, y, f);
    drawHollinBody(boss, field, at.x, y, sprite, f);
    drawCheckerboard(boss, field, f);
    drawHpBar(boss, field, at.x, y, f);
    return 0;
}
