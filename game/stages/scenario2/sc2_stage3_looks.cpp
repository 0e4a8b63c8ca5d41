/*
 * Draws stage 3's enemies, the bomb and the rabbit bullet each frame from their turn state.
 * Positions ease from the previous cell to the current one over five frames with a hop on top, and
 * knocked-out bodies fly off instead. The three bodies share drawBody and differ only in sprite
 * choice, mirroring, knocked-out sprite and HP-bar offset. The bomb reads the mover's state, turn
 * and fuse words for its throw arc, fuse shake and warning diamond, then grows a glow once its HP
 * is 0.
 */
#include "game/stages/scenario2/sc2_stage3_looks.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/base/look_basics.h"
#include "engine/base/random_generators.h"
#include "engine/media/draw_field.h"
#include "game/hud/hp_bar.h"
#include "game/player/ice_freeze.h"
#include "game/stages/scenario2/sc2_stage3_enemies.h"
#include "game/world/entities/game_control.h"
#include "game/world/looks/bullet_looks.h"
#include "game/world/looks/defeat_motions.h"
#include "game/world/looks/particle_looks.h"

namespace {

constexpr int kBodyPriority = 11;
constexpr int kCarriedBombPriority = 12;
constexpr int kGlowPriority = 10;
constexpr int kBulletPriority = 10;
constexpr int kBulletGlowPriority = 11;
constexpr int kWarningRed = 0xFF0000;

constexpr double kSlideFrames = 5.0;
constexpr double kMovedHop = 16.0;
constexpr double kStillHop = 4.0;
constexpr int kBlinkFirst = 5;  // the idle blink shows sprite 1 after this frame ...
constexpr int kBlinkLast = 10;  // ... up to this one
constexpr double kCarriedBombRise = 32.0;
constexpr int32_t kBombThrownState = 1;  // the bomb's state word on its first turn, in flight

// One enemy draw's own choices.
enum class Sc2St3Body { kBrownRabbit, kBombFairy, kDjRabbit };
struct BodyLook {
    int32_t knockedOutId;
    int hpBarOffset;
};
constexpr BodyLook kBrownRabbitBody{5, 40};
constexpr BodyLook kBombFairyBody{4, 44};
constexpr BodyLook kDjRabbitBody{3, 40};
// DJ rabbit poses carry a mirror mark above 1000: pose 1003 draws sprite 3 mirrored, pose 3 draws
// sprite 3 unmirrored.
constexpr int32_t kDjPoseBase = 1000;

// The bomb's throw, warning and blast glow.
constexpr double kThrowFrames = 12.0;
constexpr double kThrowArcHalf = 6.0;
constexpr double kThrowArcHeight = 40.0;
constexpr double kThrowSpin = 360.0;
constexpr int kBlastReach = 3;
constexpr double kWarningFadeFrames = 20.0;
constexpr double kWarningScales[4] = {0.0925, 0.13875, 0.185, 0.23125};
constexpr double kGlowGrowFrames = 45.0;
constexpr double kGlowFadeStart = 10.0;
constexpr double kGlowFadeFrames = 35.0;
constexpr double kGlowGrowth = 98.0;
constexpr double kGlowBaseScale = 0.05;
constexpr int kSmallShake = 4;   // a random whole offset in [-4, 4) two turns before the blast
constexpr int kLargeShake = 16;  // in [-16, 16) on the last turn before it

// The rabbit bullet's pop-in and glows.
constexpr double kDefaultBulletSize = 0.888;
constexpr double kUnsetSize = 0.01;
constexpr double kDegreesPerRadian = 57.295779578;
constexpr double kWobbleFrames = 33.0;
constexpr int kBulletGlowValue = 125;
constexpr double kFrozenGlowScale = 0.33;
constexpr int kFrozenGlowColour = 0x99FFFF;
constexpr double kPulseGlowScale = 0.375;
constexpr double kPulseGlowShrink = 0.055;
constexpr double kPulseFrameStep = 0.0625;
constexpr int kPulseGlowColour = 0xFFBBDD;
constexpr int32_t kRefractedFrames = 10;
constexpr int kStretchXReal = 12;
constexpr int kStretchYReal = 13;

GameControl& game() { return GameControl::GetInstance(); }

// The field origin is read on every call, so a moved field view moves everything drawn through
// this.
Sc2St3Point cellPoint(int column, int row) {
    const GameControl& g = game();
    return {g.cellSize * column + g.fieldOriginX, g.cellSize * row + g.fieldOriginY};
}

bool flyingOff(Entity* e, Sc2St3Point& at, double& angle) {
    return knockoutFlight(e, at.x, at.y, angle, 17, 18, 19, 15, 16, 17, 18, 19);
}

// Counting frames from the turn's start, frames 6 to 10 show sprite 1 and all others sprite 0.
int32_t idleBlink(int frame) { return (frame > kBlinkFirst && frame <= kBlinkLast) ? 1 : 0; }

int32_t bodySprite(const Entity* e, Sc2St3Body body, int frame) {
    switch (body) {
        // A brown rabbit uses only positive poses, while the bomb fairy also takes negative ones;
        // both blink when unposed.
        case Sc2St3Body::kBrownRabbit: return e->pose > 0 ? e->pose : idleBlink(frame);
        case Sc2St3Body::kBombFairy: return e->pose != 0 ? e->pose : idleBlink(frame);
        case Sc2St3Body::kDjRabbit: return e->pose % kDjPoseBase;
    }
    return 0;
}

bool bodyMirrored(const Entity* e, Sc2St3Body body) {
    switch (body) {
        // A brown rabbit is mirrored while moving right and not posed.
        case Sc2St3Body::kBrownRabbit: return e->prevX < e->x && e->pose <= 0;
        case Sc2St3Body::kBombFairy: return false;
        case Sc2St3Body::kDjRabbit: return e->pose > kDjPoseBase;
    }
    return false;
}

const BodyLook& bodyLook(Sc2St3Body body) {
    switch (body) {
        case Sc2St3Body::kBrownRabbit: return kBrownRabbitBody;
        case Sc2St3Body::kBombFairy: return kBombFairyBody;
        case Sc2St3Body::kDjRabbit: return kDjRabbitBody;
    }
    return kBrownRabbitBody;
}

// The bomb fairy still holds its bomb until it throws.
void drawCarriedBomb(const Entity* e, DrawField* field, double x, double y) {
    // The carried bomb shows in the New, Walking, Aiming and Throwing states and vanishes once the
    // fairy is Leaving.
    if (e->moveWork[kBombFairyState] > kBombFairyThrowing) return;
    field->queueSprite({.family = kEnemyBombGroup, .priority = kCarriedBombPriority, .x = x,
                        .y = y - kCarriedBombRise, .originX = 0.5, .originY = 0.5});
}

// A knockout flight replaces the slid position and angle, uses the knocked-out sprite and drops
// the hop; the HP bar and guard break use the slid position without the hop.
int32_t drawBody(Entity* e, DrawField* field, Sc2St3Body body) {
    const int f = game().framesSinceTurn;
    const BodyLook& look = bodyLook(body);
    Sc2St3Point at = sc2St3Slide(e, f);
    double angle = 0.0;
    const bool flying = flyingOff(e, at, angle);
    const int32_t sprite = flying ? look.knockedOutId : bodySprite(e, body, f);
    const double hop = flying ? 0.0 : sc2St3Hop(e, f);
    field->queueSprite({.family = e->kind, .id = static_cast<uint64_t>(sprite), .priority = kBodyPriority,
                        .x = at.x, .y = at.y + hop, .angle = angle, .mirror = bodyMirrored(e, body),
                        .originX = 0.5, .originY = 0.5});
    if (body == Sc2St3Body::kBombFairy && !flying) drawCarriedBomb(e, field, at.x, at.y + hop);
    drawEnemyHPBar(e, at.x, at.y, look.hpBarOffset, 1.0, 1.0);
    drawGuardBreak(e, field, static_cast<int>(at.x), static_cast<int>(at.y), f);
    return 0;
}

// --- the bomb ------------------------------------------------------------------------

struct BombPose {
    Sc2St3Point at;
    double lift;  // the hop or the arc
    double angle;
    int32_t sprite;
};

// The bomb crosses linearly from the fairy's cell to its landing cell over 12 frames with one full
// spin; the lift rises eased to -40 by frame 6 and falls quadratically to 0 by frame 12. At frame
// 3 the lift is -30 and the bomb is a quarter of the way across.
BombPose thrownBomb(const Entity* e, int f) {
    const double t = Clamp01(f / kThrowFrames);
    const Sc2St3Point from = cellPoint(e->prevX, e->prevY);
    const Sc2St3Point to = cellPoint(e->x, e->y);
    double lift = 0.0;
    if (f < kThrowArcHalf) {
        const double a = f / kThrowArcHalf;
        lift = -kThrowArcHeight * (2.0 - a) * a;
    } else {
        const double b = Clamp01((f - kThrowArcHalf) / kThrowArcHalf);
        lift = kThrowArcHeight * b * b - kThrowArcHeight;
    }
    return {{from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t}, lift, kThrowSpin * t, 0};
}

// The bomb trembles on its last two turns, harder on the very last.
Sc2St3Point fuseShake(const Entity* e) {
    // A fuse word of 0 is read as the default fuse, as the mover does; with fuse 3 the small shake
    // comes at turn count 1 and the large one at 2.
    const int32_t fuse = e->moveWork[kBombFuse] == 0 ? kBombDefaultFuse : e->moveWork[kBombFuse];
    const int32_t turn = e->moveWork[kBombTurn];
    int reach = 0;
    if (turn == fuse - 2) reach = kSmallShake;
    if (turn == fuse - 1) reach = kLargeShake;
    if (reach == 0) return {0.0, 0.0};
    RNG_dxlib& rng = RNG_dxlib::GetInstance();
    const double dx = rng.Range(-reach, reach);
    const double dy = rng.Range(-reach, reach);
    return {dx, dy};
}

BombPose restingBomb(Entity* e, int f) {
    BombPose p{sc2St3Slide(e, f), 0.0, 0.0, 0};
    const bool flying = flyingOff(e, p.at, p.angle);
    // A resting bomb takes its pose or the idle blink, hops unless flying off, and adds the fuse
    // shake last.
    p.sprite = e->pose != 0 ? e->pose : idleBlink(f);
    if (!flying) p.lift = sc2St3Hop(e, f);
    const Sc2St3Point shake = fuseShake(e);
    p.at.x += shake.x;
    p.at.y += shake.y;
    return p;
}

// The frame count lives in an anim word that ap_enemybomb holds at 0 while the HP is above 0. The
// scale eases from 0.05 to 4.95 over 45 frames; the glow stays opaque for 10 frames, then fades to
// nothing by frame 45.
void drawBlastGlow(Entity* e, DrawField* field) {
    const double g = ++e->animWork[kBombGlowFramesWord];
    const double c = Clamp01(g / kGlowGrowFrames);
    const double scale = (1.0 + kGlowGrowth * (2.0 - c) * c) * kGlowBaseScale;
    const double d = Clamp01((g - kGlowFadeStart) / kGlowFadeFrames);
    const int value = static_cast<int>(kOpaque * (1.0 - (2.0 - d) * d));
    const Sc2St3Point at = cellPoint(e->x, e->y);
    field->queueSprite({.family = kBombGlowLook, .priority = kGlowPriority, .x = at.x, .y = at.y,
                        .scaleX = scale, .scaleY = scale, .originX = 0.5, .originY = 0.5,
                        .blendParam = value});
}

// The blast area, every cell within three steps, fading out after each beat.
void drawBlastWarning(const Entity* e, DrawField* field, int f) {
    // Each turn the warning starts opaque and fades out over 20 frames, so it pulses once per beat
    // over the same reach-3 diamond that the mover's explosion hits.
    const double w = Clamp01(f / kWarningFadeFrames);
    const int value = static_cast<int>(kOpaque * (1.0 - (2.0 - w) * w));
    for (int dx = -kBlastReach; dx <= kBlastReach; ++dx) {
        for (int dy = -kBlastReach; dy <= kBlastReach; ++dy) {
            if (std::abs(dx) + std::abs(dy) > kBlastReach) continue;
            const Sc2St3Point at = cellPoint(e->x + dx, e->y + dy);
            for (double scale : kWarningScales) {
                field->queueSprite({.family = kBombGlowLook, .priority = kGlowPriority, .x = at.x, .y = at.y,
                                    .scaleX = scale, .scaleY = scale, .originX = 0.5, .originY = 0.5,
                                    .blendParam = value, .color = kWarningRed});
            }
        }
    }
}

// --- the rabbit bullet --------------------------------------------------------------

double moveAngle(const Entity* e) {
    // A move one column left gives atan(0) + 180 = 180 degrees; a purely vertical move gives plus
    // or minus 90 before the offset.
    const double dx = e->x - e->prevX;
    const double dy = e->y - e->prevY;
    // The arctangent of the slope: a straight up or down move is a quarter turn.
    const double radians = dx == 0.0 ? std::copysign(std::numbers::pi / 2.0, dy) : std::atan(dy / dx);
    return radians * kDegreesPerRadian + 180.0;
}

void drawBulletGlow(const Entity* e, DrawField* field, const Sc2St3Point& at, int f) {
    // Only bullets with the thaw flag glow: the frozen four-way and eight-way kinds at a fixed
    // scale of 0.33, others pulsing from 0.375 down to 0.32 over the first 16 frames of each turn.
    if ((e->flags & kThawAtDetonationFlag) == 0) return;
    double scale = kFrozenGlowScale;
    int colour = kFrozenGlowColour;
    if (e->movementKey != kFrozenFourWayKey && e->movementKey != kFrozenEightWayKey) {
        const double s = Clamp01(f * kPulseFrameStep);
        scale = kPulseGlowScale - kPulseGlowShrink * (2.0 - s) * s;
        colour = kPulseGlowColour;
    }
    field->queueSprite({.family = kBombGlowLook, .priority = kBulletGlowPriority, .x = at.x, .y = at.y,
                        .scaleX = scale, .scaleY = scale, .originX = 0.5, .originY = 0.5,
                        .blendParam = kBulletGlowValue, .color = colour});
}

}  // namespace

// Eases out with k = (2 - t)t over five frames: frame 0 sits on the previous cell, frame 1 (t 0.2)
// is 36% of the way, frame 5 and later on the current cell.
Sc2St3Point sc2St3Slide(const Entity* e, int frame) {
    const Sc2St3Point from = cellPoint(e->prevX, e->prevY);
    const Sc2St3Point to = cellPoint(e->x, e->y);
    const double t = Clamp01(frame / kSlideFrames);
    const double k = (2.0 - t) * t;
    return {from.x + k * (to.x - from.x), from.y + k * (to.y - from.y)};
}

// Frames 0 to 2 rise eased toward the full height, reached at frame 3, then frames 3 to 7 fall
// quadratically back to 0. The height is 16 after a move and 4 otherwise, so a moved enemy at
// frame 2 has a lift of -16 x 8/9, about -14.2.
double sc2St3Hop(const Entity* e, int frame) {
    const bool moved = e->x != e->prevX || e->y != e->prevY;
    const double height = moved ? kMovedHop : kStillHop;
    if (frame <= 2) {
        const double u = frame / 3.0;
        return -height * (2.0 - u) * u;
    }
    const double v = Clamp01((frame - 3) * 0.25);
    return height * v * v - height;
}

int32_t ap_patch_rabbit(Entity* self, DrawField* field) {
    return drawBody(self, field, Sc2St3Body::kBrownRabbit);
}

int32_t ap_bombfairy(Entity* self, DrawField* field) { return drawBody(self, field, Sc2St3Body::kBombFairy); }

int32_t ap_dj_rabbit(Entity* self, DrawField* field) { return drawBody(self, field, Sc2St3Body::kDjRabbit); }

int32_t ap_enemybomb(Entity* self, DrawField* field) {
    const int f = game().framesSinceTurn;
    // mp_enemybomb sets the state word to 1 on its first turn, so that turn draws as the throw
    // arc.
    const bool thrown = self->moveWork[kBombState] == kBombThrownState;
    const BombPose p = thrown ? thrownBomb(self, f) : restingBomb(self, f);
    field->queueSprite({.family = self->kind, .id = static_cast<uint64_t>(p.sprite),
                        .priority = kBodyPriority, .x = p.at.x, .y = p.at.y + p.lift, .angle = p.angle,
                        .originX = 0.5, .originY = 0.5});
    // An HP below 1 means the fuse has ended, so the blast glow replaces the warning; until then
    // the glow counter stays at 0 so the glow starts fresh.
    if (self->hp < 1) {
        drawBlastGlow(self, field);
    } else {
        self->animWork[kBombGlowFramesWord] = 0;
        drawBlastWarning(self, field, f);
    }
    return 0;
}

int32_t ap_rabbitbullet(Entity* self, DrawField* field) {
    const int f = game().framesSinceTurn;
    double& angle = self->animWorkReal[kRabbitBulletAngleReal];
    double& size = self->animWorkReal[kRabbitBulletSizeReal];
    // First-draw setup restarts the angle and frame counter, and a size left below 0.01 becomes
    // the default 0.888.
    if (self->animWork[kRabbitBulletDrawnWord] == 0) {
        self->animWork[kRabbitBulletDrawnWord] = 1;
        angle = 0.0;
        self->animWork[kRabbitBulletFramesWord] = 0;
        if (size < kUnsetSize) size = kDefaultBulletSize;
    }
    const int n = ++self->animWork[kRabbitBulletFramesWord];
    // The angle changes only on turns the bullet moved, so a still bullet keeps its last heading.
    if (self->x != self->prevX || self->y != self->prevY) angle = moveAngle(self);
    // The squash wobble decays over 33 frames from the first draw, widths swinging by up to 0.5
    // and heights by up to 0.7, both settling to 1 at frame 33.
    const double t = Clamp01(n / kWobbleFrames);
    const double wobble = t + t * t;
    const double fx = 1.0 + 0.5 * (1.0 - t) * std::cos(3.0 * std::numbers::pi * wobble);
    const double fy = 1.0 + 0.7 * (1.0 - t) * std::cos(2.0 * std::numbers::pi * wobble);
    Sc2St3Point at = sc2St3Slide(self, f);
    double alpha = 1.0;
    thawingBulletLook(self, alpha, at.x, at.y);
    field->queueSprite({.family = self->kind, .id = self->spriteId, .priority = kBulletPriority, .x = at.x,
                        .y = at.y, .scaleX = size * fx, .scaleY = size * fy, .angle = angle, .originX = 0.5,
                        .originY = 0.5, .blendParam = static_cast<int>(kOpaque * alpha)});
    drawBulletGlow(self, field, at, f);
    const double angleBefore = angle;
    const double sizeBefore = size;
    // When the refracted trail takes over, the angle and size from before that call are written
    // back, the drawn flag is cleared so the next draw runs the setup again, and both stretch
    // values return to 1.
    if (refractedBulletTrail(self, at.x, at.y)) {
        self->animWorkReal[kRabbitBulletAngleReal] = angleBefore;
        self->animWorkReal[kRabbitBulletSizeReal] = sizeBefore;
        self->animWork[kRabbitBulletDrawnWord] = 0;
        self->animWork[kRabbitBulletFramesWord] = kRefractedFrames;
        self->animWorkReal[kStretchXReal] = 1.0;
        self->animWorkReal[kStretchYReal] = 1.0;
    }
    return 0;
}
