// The trio's draws: the member draw with its beat bounce, aura and the
// orbiting formation of phase 03, and the looks of the trio's bullets: a fast
// bullet with a trail, a bullet spinning once a beat and a softly glowing one.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/base/look_basics.h"
#include "engine/media/draw_field.h"
#include "game/bosses/sc2_boss2.h"
#include "game/hud/hp_bar.h"
#include "game/world/entities/entity.h"
#include "game/world/entities/game_control.h"
#include "game/world/looks/defeat_motions.h"
#include "game/world/looks/look_helpers.h"
#include "game/world/looks/particle_looks.h"

namespace {

// Animation words and real of a member.
enum TrioAnimWord : int {
    kTrioAnimBeat = 2,         // +1 on the first frame after every turn
    kTrioAnimSpinFrames = 3,   // frames of the finished formation's spin
    kTrioAnimBeatBefore = 4,   // the beat counter before its last increase
    kTrioAnimAuraFrames = 12,  // frames since the member was last guarded
};
constexpr int kTrioDefeatAngleReal = 12;

constexpr double kTrioGlideFrames = 3.0;
// The formation: a circle of radius 30 around the block's centre, turning
// 45 degrees a beat over 6 frames, one full spin over 120 frames once won.
constexpr double kFormationRadius = 30.0;
constexpr double kFormationBeatTurn = 45.0;
constexpr double kFormationTurnFrames = 6.0;
constexpr double kFormationSpacing = 120.0;
constexpr double kFormationSpinFrames = 120.0;
// From a member's cell to the centre of the block, in pixels.
constexpr double kToBlockCentre[kTrioMemberCount][2] = {
    {32.0, 32.0},   // Pomi, top left
    {-32.0, 32.0},  // Rone, top right
    {32.0, -32.0},  // Zoli, bottom left
};

constexpr double kBounceFrames = 3.5;
constexpr double kStandBounce = 6.0;
constexpr double kMoveBounce = 10.0;

constexpr double kTrioAuraFadeFrames = 30.0;
constexpr double kTrioAuraAlpha = 105.0;
constexpr double kTrioAuraTurnFrames = 20.0;
struct TrioAuraRing {
    double scale;
    double turn;  // degrees over one beat
    double alphaShare;
};
constexpr TrioAuraRing kTrioAuraRings[] = {{1.0, 180.0, 1.0}, {1.25, -120.0, 0.5}, {1.5, 60.0, 0.25}};

constexpr int kTrioAuraPriority = 10;
constexpr int kTrioDefeatPriority = 11;
constexpr int kTrioBodyPriority = 12;
constexpr int kTrioHpBarClearance = 50;

// The defeat flies at full width near the middle of the field, else less.
constexpr int kTrioMiddleColumns = 3;
constexpr double kTrioMiddleFactor = 1.0;
constexpr double kTrioSideFactor = 0.7;

const StringCode kTrioAuraFamilies[kTrioMemberCount] = {kPomiAuraFamily, kRoneAuraFamily, kZoliAuraFamily};

GameControl& trioDrawGame() {
    return GameControl::GetInstance();
}

// The beat's bounce: up over 3.5 frames, down over as many, landing at frame 7.
double trioBounce(double frame, double height) {
    if (frame < kBounceFrames) return -height * EaseOutQuad01(frame / kBounceFrames);
    const double fall = Clamp01((frame - kBounceFrames) / kBounceFrames);
    return height * fall * fall - height;
}

double trioBounceOffset(const Entity* m, int frame) {
    const bool moved = m->x != m->prevX || m->y != m->prevY;
    if (m->pose == kTrioWin) return 0.0;
    if (moved) return trioBounce(frame, kMoveBounce);
    if (m->pose == kTrioDefeated) return 0.0;
    return trioBounce(frame, kStandBounce);
}

void countTrioBeat(int index, Entity* m, int frame) {
    if (frame != 1 || (m->flags & kEntityFinished)) return;
    m->animWork[kTrioAnimBeatBefore] = m->animWork[kTrioAnimBeat];
    if (m->movementKey != trioDedKey(index)) ++m->animWork[kTrioAnimBeat];
}

// The members stand 120 degrees apart around the block's centre.
void placeInFormation(int index, Entity* m, int frame, double& x, double& y) {
    x += kToBlockCentre[index][0];
    y += kToBlockCentre[index][1];
    const double w2 = m->animWork[kTrioAnimBeat];
    const double w4 = m->animWork[kTrioAnimBeatBefore];
    double a = 0.0;
    if (m->flags & kEntityFinished) {
        const int spun = ++m->animWork[kTrioAnimSpinFrames];
        a = 360.0 * EaseOutQuad01(spun / kFormationSpinFrames) + kFormationSpacing * index + w2;
    } else {
        m->animWork[kTrioAnimSpinFrames] = 0;
        a = kFormationBeatTurn * (w4 + (w2 - w4) * EaseOutQuad01(frame / kFormationTurnFrames)) +
            kFormationSpacing * index;
    }
    x += kFormationRadius * std::cos(radians(a));
    y += kFormationRadius * std::sin(radians(a));
}

void drawTrioDefeat(int index, Entity* m, DrawField* field, double x, double y) {
    const double factor = std::abs(m->x) <= kTrioMiddleColumns ? kTrioMiddleFactor : kTrioSideFactor;
    double angle = m->animWorkReal[kTrioDefeatAngleReal];
    // Only Pomi's defeat plays the sounds.
    const bool silent = index != kTrioPomi;
    const bool ended = playDefeatAnimation(m, field, x, y, angle, false, silent, 0, factor);
    m->animWorkReal[kTrioDefeatAngleReal] = angle;
    if (ended) return;
    field->queueSprite({.family = m->kind, .id = kTrioDefeated, .priority = kTrioDefeatPriority, .x = x,
                        .y = y, .angle = angle, .originX = 0.5, .originY = 0.5});
}

// The rings fade in over 30 frames after the guard ends and turn every beat.
void drawTrioAura(int index, Entity* m, DrawField* field, double x, double y, int frame) {
    int32_t& frames = m->animWork[kTrioAnimAuraFrames];
    if (m->flags & kEntityGuarded) {
        frames = 0;
        return;
    }
    if (++frames <= 0) return;
    const double alpha = kTrioAuraAlpha * Clamp01(frames / kTrioAuraFadeFrames);
    const double t = SmoothStep01SlopeFirst(frame / kTrioAuraTurnFrames);
    for (const TrioAuraRing& ring : kTrioAuraRings) {
        field->queueSprite({.family = kTrioAuraFamilies[index], .priority = kTrioAuraPriority, .x = x, .y = y,
                            .scaleX = ring.scale, .scaleY = ring.scale, .angle = ring.turn * t,
                            .originX = 0.5, .originY = 0.5, .blendMode = kBlendAdd,
                            .blendParam = static_cast<int>(alpha * ring.alphaShare)});
    }
}

}  // namespace

void drawTrioMember(int index, Entity* m, DrawField* field) {
    index = std::clamp(index, 0, kTrioMemberCount - 1);
    const int frame = trioDrawGame().framesSinceTurn;
    countTrioBeat(index, m, frame);
    const ScreenPoint from = cellScreenPosition(m->prevX, m->prevY);
    const ScreenPoint to = cellScreenPosition(m->x, m->y);
    const double k = EaseOutQuad01(frame / kTrioGlideFrames);
    double x = from.x + (to.x - from.x) * k;
    double y = from.y + (to.y - from.y) * k;
    if (m->animWork[kTrioAnimFormation] > 0) placeInFormation(index, m, frame, x, y);
    if (m->flags & kEntityFinished) {
        drawTrioDefeat(index, m, field, x, y);
        return;
    }
    const double h = trioBounceOffset(m, frame);
    if (m->flags & (kEntitySharedCellBoss | kEntitySharedCellPlayer))
        m->flags |= kEntityContactSeen;
    else
        m->flags &= ~uint64_t{kEntityContactSeen};
    drawTrioAura(index, m, field, x, y + h, frame);
    const StringCode sprite = static_cast<StringCode>(std::max(m->pose, 0));
    field->queueSprite({.family = m->kind, .id = sprite, .priority = kTrioBodyPriority, .x = x, .y = y + h,
                        .originX = 0.5, .originY = 0.5});
    const int wholeX = static_cast<int>(x);
    const int wholeY = static_cast<int>(y);
    drawEnemyHPBar(m, wholeX, wholeY, kTrioHpBarClearance, 1.0, 1.0);
    drawGuardBreak(m, field, wholeX, wholeY, frame);
}

namespace {

// Work of the bullet looks.
constexpr int kLookWordSetUp = 10;
constexpr int kLookRealAngle = 10;  // the trail and glow looks' angle, degrees
constexpr int kLookRealSpin = 10;   // the spinning look's size
constexpr int kLookRealGlow = 11;   // the glow look's size
constexpr int kLookRealXFactor = 12;
constexpr int kLookRealYFactor = 13;
constexpr double kLookDefaultSize = 2.0;
constexpr double kLookDefaultFactor = 1.0;
constexpr double kLookUnset = 0.01;  // a preset below this takes the default
constexpr double kTrioDegreesPerRadian = 180.0 / 3.14159265358979323846;

constexpr double kBulletGlideFrames = 5.0;
constexpr int kBulletPriority = 12;
constexpr int kTrailPriority = 11;
constexpr int kLowBulletPriority = 10;
constexpr double kSpeedyScale = 1.33;
constexpr int kTrailCopies = 12;
constexpr double kTrailLag = 0.25;  // frames between copies
constexpr double kTrailScale = 2.0;
constexpr double kTrailShrink = 0.34;
constexpr int kTrailFade = 95;
constexpr double kSpinFrames = 25.0;
constexpr double kGlowFrames = 24.0;
constexpr double kGlowGrowth = 0.75;
constexpr int kGlowAlpha = 120;

// EaseOut over five frames, `lagging` quarter frames behind.
double bulletEase(int lagging = 0) {
    return EaseOutQuad01((trioDrawGame().framesSinceTurn - kTrailLag * lagging) / kBulletGlideFrames);
}

ScreenPoint bulletAt(const Entity* b, double k) {
    const ScreenPoint from = cellScreenPosition(b->prevX, b->prevY);
    const ScreenPoint to = cellScreenPosition(b->x, b->y);
    return ScreenPoint{from.x + (to.x - from.x) * k, from.y + (to.y - from.y) * k};
}

// A moving bullet points back along its move: atan2 + 180 degrees.
void aimBackAlongMove(Entity* b) {
    if (b->x == b->prevX && b->y == b->prevY) return;
    b->animWorkReal[kLookRealAngle] =
        std::atan2(b->y - b->prevY, b->x - b->prevX) * kTrioDegreesPerRadian + 180.0;
}

void presetDefault(double& value, double fallback) {
    if (value < kLookUnset) value = fallback;
}

}  // namespace

int32_t ap_speedy_trail_bullet(Entity* b, DrawField* field) {
    if (b->animWork[kLookWordSetUp] == 0) {
        b->animWork[kLookWordSetUp] = 1;
        b->animWorkReal[kLookRealAngle] = 0.0;
    }
    aimBackAlongMove(b);
    const double angle = b->animWorkReal[kLookRealAngle];
    const ScreenPoint at = bulletAt(b, bulletEase());
    field->queueSprite({.family = b->kind, .id = b->spriteId, .priority = kBulletPriority, .x = at.x,
                        .y = at.y, .scaleX = kSpeedyScale, .scaleY = kSpeedyScale, .angle = angle,
                        .originX = 0.5, .originY = 0.5});
    // The copies lag a quarter frame apart: a fading streak behind a fast bullet.
    for (int i = 0; i < kTrailCopies; ++i) {
        const ScreenPoint p = bulletAt(b, bulletEase(i));
        const double scale = kTrailScale - kTrailShrink * i / kTrailCopies;
        field->queueSprite({.family = b->kind, .id = b->spriteId, .priority = kTrailPriority, .x = p.x,
                            .y = p.y, .scaleX = scale, .scaleY = scale, .angle = angle, .originX = 0.5,
                            .originY = 0.5, .blendMode = kBlendPremultAddX4,
                            .blendParam =
                                static_cast<int>(kOpaque - static_cast<double>(kTrailFade) * i / kTrailCopies)});
    }
    return 0;
}

int32_t ap_bullet_rotates(Entity* b, DrawField* field) {
    if (b->animWork[kLookWordSetUp] == 0) {
        b->animWork[kLookWordSetUp] = 1;
        presetDefault(b->animWorkReal[kLookRealSpin], kLookDefaultSize);
    }
    const double size = b->animWorkReal[kLookRealSpin];
    const ScreenPoint at = bulletAt(b, bulletEase());
    // One turn a beat.
    const double angle = 360.0 * EaseOutQuad01(trioDrawGame().framesSinceTurn / kSpinFrames);
    field->queueSprite({.family = b->kind, .id = b->spriteId, .priority = kLowBulletPriority, .x = at.x,
                        .y = at.y, .scaleX = size, .scaleY = size, .angle = angle, .originX = 0.5,
                        .originY = 0.5});
    return 0;
}

int32_t ap_soft_illuminated_bullet(Entity* b, DrawField* field) {
    double* r = b->animWorkReal;
    if (b->animWork[kLookWordSetUp] == 0) {
        b->animWork[kLookWordSetUp] = 1;
        r[kLookRealAngle] = 0.0;
        presetDefault(r[kLookRealGlow], kLookDefaultSize);
        presetDefault(r[kLookRealXFactor], kLookDefaultFactor);
        presetDefault(r[kLookRealYFactor], kLookDefaultFactor);
    }
    aimBackAlongMove(b);
    const double size = r[kLookRealGlow];
    const double angle = r[kLookRealAngle];
    const ScreenPoint at = bulletAt(b, bulletEase());
    // The glow shrinks from 1.75 times the size to the size over 24 frames of every beat.
    const double g =
        (1.0 + kGlowGrowth - kGlowGrowth * EaseOutQuad01(trioDrawGame().framesSinceTurn / kGlowFrames)) *
        size;
    field->queueSprite({.family = b->kind, .id = b->spriteId, .priority = kLowBulletPriority, .x = at.x,
                        .y = at.y, .scaleX = g * r[kLookRealXFactor], .scaleY = g * r[kLookRealYFactor],
                        .angle = angle, .originX = 0.5, .originY = 0.5, .blendMode = kBlendPremultAdd,
                        .blendParam = kGlowAlpha});
    field->queueSprite({.family = b->kind, .id = b->spriteId, .priority = kLowBulletPriority, .x = at.x,
                        .y = at.y, .scaleX = size * r[kLookRealXFactor], .scaleY = size * r[kLookRealYFactor],
                        .angle = angle, .originX = 0.5, .originY = 0.5});
    return 0;
}
