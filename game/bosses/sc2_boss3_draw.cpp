// Motlequin's looks: her body with its aura, the lasers, the stripe stars,
// the moon, the fairies on moon rockets and the costume debris.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/base/easing.h"
#include "engine/base/look_basics.h"
#include "engine/base/random_generators.h"
#include "engine/media/draw_field.h"
#include "game/bosses/boss_phase.h"
#include "game/bosses/sc1_boss2.h"
#include "game/bosses/sc2_boss3.h"
#include "game/hud/hp_bar.h"
#include "game/stages/scenario2/sc2_stage3_enemies.h"
#include "game/world/entities/game_control.h"
#include "game/world/looks/defeat_motions.h"
#include "game/world/looks/look_helpers.h"
#include "game/world/looks/particle_looks.h"

namespace {

// Layer priorities handed to queueSprite. Several pieces share a value: the moon and the debris
// both use 12, and the laser and the rider both use 13.
constexpr int kQdAuraPriority = 10;
constexpr int kQdBodyPriority = 11;
constexpr int kQdMoonPriority = 12;
constexpr int kQdDebrisPriority = 12;
constexpr int kQdLaserPriority = 13;
constexpr int kQdRiderPriority = 13;
constexpr int kQdStripeStarPriority = 14;
constexpr int kQdHaloPriority = 16;
constexpr int kQdHaloColour = 0x1FFFFFF;

// Her body.
constexpr double kQdGlideFrames = 7.0;
// The hop height in pixels when she has moved to a new cell, and the smaller bob when she stands
// in a pose. kQdBobHalf is the number of frames each half of either hop takes.
constexpr double kQdMoveHop = 20.0;
constexpr double kQdStandBob = 15.0;
constexpr double kQdBobHalf = 3.5;
// animWork index holding her aura's frame counter. The aura's alpha ramps up to 120 over 30
// counted frames, and its rings turn through their angles over the first 20 frames of each turn.
constexpr int kQdAuraWord = 12;
constexpr double kQdAuraAlpha = 120.0;
constexpr double kQdAuraFadeFrames = 30.0;
constexpr double kQdAuraTurnFrames = 20.0;
// Clearance passed to drawEnemyHPBar for her bar.
constexpr int kQdHpBarClearance = 60;

// The laser.
constexpr double kQdChargeWidth = 0.3;
// Beam width factors by turn. Charging gives 0.3. The first firing turn opens from 0.3 to 0.3 +
// 1.95 = 2.25. The second settles from 2.25 down to 2.25 - 0.5 = 1.75. After that it holds 1.75.
// Every value gets up to ±0.3 of jitter.
constexpr double kQdOpenWidth = 1.95;
constexpr double kQdPeakWidth = 2.25;
constexpr double kQdSettleWidth = 0.5;
constexpr double kQdFiringWidth = 1.75;
constexpr double kQdWidthJitter = 0.3;
// Frames within a turn: the opening and settling take 4, and the close after the last firing turn
// takes 11.
constexpr double kQdOpenFrames = 4.0;
constexpr double kQdCloseFrames = 11.0;
constexpr double kQdBeamTexels = 8.0;  // the beam sprite's width
// The two core passes are drawn this much narrower than the coloured beam.
constexpr double kQdCoreNarrowing = 0.3;
constexpr int kQdEmitterAlpha = 120;
constexpr int kQdEmitterGlowAlpha = 135;
constexpr int kQdCoreAlpha = 127;

// The stripe star.
constexpr int kQdStarFramesWord = 10;
// animWork counters of a stripe star. Word 10 counts every draw, word 11 counts draws while it can
// collide and drives its growth, and word 12 counts draws after it is consumed.
constexpr int kQdStarSolidWord = 11;
constexpr int kQdStarGoneWord = 12;
// A star unwinds its spin over 33 drawn frames, grows over 7 collidable frames, and adds a full
// turn over 15 frames of a turn in which it moved sideways.
constexpr double kQdStarSpinFrames = 33.0;
constexpr double kQdStarGrowFrames = 7.0;
constexpr double kQdStarTurnFrames = 15.0;
constexpr int kQdStarShadowAlpha = 160;
// Set by a look, this bit keeps the draw pass drawing a consumed entity
// without its blink.
constexpr uint64_t kQdDrawWhileConsumed = 0x400;

// The moon and the rocket.
constexpr int kQdMoonFramesWord = 0;
// The moon grows to full size linearly over 22 drawn frames. Meanwhile a damped wave of frequency
// 10 adds up to 15% to its scale and dies out by frame 44.
constexpr double kQdMoonRiseFrames = 22.0;
constexpr double kQdMoonWaveFrames = 44.0;
constexpr double kQdMoonWaveFrequency = 10.0;
constexpr double kQdMoonWaveShare = 0.15;
constexpr double kQdMoonScale = 1.1;
constexpr double kQdRocketScale = 0.7;
// Orbit radii in cells (5 across, 4.6 down), a fixed 10-pixel shift to the left, and a 72-pixel
// sideways swing that dies out with the wave.
constexpr double kQdOrbitX = 5.0;
constexpr double kQdOrbitY = 4.6;
constexpr double kQdMoonShiftX = 10.0;
constexpr double kQdMoonSwing = 72.0;
constexpr int kQdMoonAlpha = 235;
// A flying rocket's moon starts at alpha 224 and fades to 0 as animWork[17] counts up to 20.
constexpr int kQdFlightAlpha = 224;
constexpr double kQdFlightFadeFrames = 20.0;
// Pixel offsets: the rider's settle bob, and how far above the rocket's point the rider, the bomb
// and the HP bar are drawn.
constexpr double kQdRiderBob = 13.0;
constexpr double kQdRiderLift = 60.0;
constexpr double kQdBombLift = 92.0;
constexpr double kQdRocketBarLift = 40.0;
constexpr int kQdRocketBarClearance = 44;
// Rider sprite ids. kQdRiderFacingRight is added to the standing or flying id when the rocket
// moved right, giving 8 or 9.
constexpr StringCode kQdRiderStanding = 3;
constexpr StringCode kQdRiderFlying = 4;
constexpr StringCode kQdRiderFacingRight = 5;

// The costume debris, in screen pixels.
constexpr double kQdDebrisFreedBelowY = 750.0;
constexpr double kQdDebrisSpinDecay = 0.99;
constexpr double kQdDebrisSpinFloor = 0.5;
constexpr double kQdDebrisWildSpin = 30.0;
// Animation reals of a debris particle.
enum QuinDebrisReal : int {
    // Indices into animWorkReal, which carries a piece's whole flight from one frame to the next.
    kDebrisVx = 0,
    kDebrisVy = 1,
    kDebrisSpin = 2,
    kDebrisGravity = 3,
    kDebrisX = 4,
    kDebrisY = 5,
    kDebrisAngle = 6,
};

// Debris from the stage's other sheets: bullets, stars, bits, fairies and
// the bomb.
constexpr StringCode kQdRabbitBullets = StrCode("rabbitBulletGroup");
// Group and look codes of sprites reused as debris.
constexpr StringCode kQdBallShots = StrCode("ballShotGroup");
constexpr StringCode kQdStraightBullets = StrCode("straightBulletGroup");
constexpr StringCode kQdXyBullets = StrCode("xyBulletGroup");
constexpr StringCode kQdYinYang = StrCode("yinYangBallLookB");
constexpr StringCode kQdUniqueFairy = StrCode("uniqueFairyLook");
constexpr StringCode kQdFairyF = StrCode("fairyLookF");
constexpr StringCode kQdUniqueAura = StrCode("uniqueAuraGroup");
constexpr StringCode kQdGhost = StrCode("ghostLook");
// Each entry is a (family, sprite id) pair of one debris kind. quinDebrisKey reads from this
// table.
constexpr QuinDebrisKey kQdDebris[kCostumeDebrisKeys] = {
    {kStarBulletFamily, 0},      {kStarBulletFamily, 1},      {kStarBulletFamily, 2},
    {kStarBulletFamily, 3},      {kStarBulletFamily, 4},      {kStarBulletFamily, 5},
    {kStarBulletFamily, 7},      {kStarBulletFamily, 8},      {kStarBulletFamily, 9},
    {kStarBulletFamily, 10},     {kStarBulletFamily, 11},     {kStarBulletFamily, 12},
    {kStarBulletFamily, 13},     {kAttackBitGroups[0], 0},    {kAttackBitGroups[0], 1},
    {kAttackBitGroups[1], 0},    {kAttackBitGroups[1], 1},    {kAttackBitGroups[2], 0},
    {kAttackBitGroups[2], 1},    {kAttackBitGroups[3], 0},    {kAttackBitGroups[3], 1},
    {kAttackBitGroups[4], 0},    {kAttackBitGroups[4], 1},    {kQdRabbitBullets, 2},
    {kQdRabbitBullets, 8},       {kQdRabbitBullets, 9},       {kQdRabbitBullets, 10},
    {kQdBallShots, 0},           {kQdBallShots, 4},           {kQdBallShots, 12},
    {kQdBallShots, 14},          {kQdStraightBullets, 10},    {kQdXyBullets, 18},
    {kQdXyBullets, 20},          {kEnemyBombGroup, 0},        {kQdYinYang, 0},
    {kQdYinYang, 1},             {kQdUniqueFairy, 0},         {kQdUniqueFairy, 2},
    {kQdFairyF, 0},              {kQdFairyF, 2},              {kAttackBitGroups[0], 2},
    {kAttackBitGroups[1], 2},    {kAttackBitGroups[2], 2},    {kAttackBitGroups[3], 2},
    {kAttackBitGroups[4], 2},    {kQdUniqueAura, 0},          {kQdGhost, 0},
};

// qdFrame is the frame count within the current turn, and every ease in this file is timed against
// it.
const GameControl& qdGame() { return GameControl::GetInstance(); }
int qdFrame() { return qdGame().framesSinceTurn; }
// Both eases clamp their input to [0, 1] first, so frames past an ease's length hold its end
// value.
double qdEaseOut(double u) {
    return EaseOut(Clamp01(u), 0.0, 1.0, 0.0, 1.0, true, true);
}
double qdSmooth(double u) {
    return EaseSmoothstep(Clamp01(u), 0.0, 1.0, 0.0, 1.0, true, true);
}

// Interpolates linearly between the screen points of the previous and current cells: k = 0 gives
// the old cell and 1 the new one. For example, going from x = 100 to x = 140 with k = 0.5 gives x
// = 120.
ScreenPoint qdEased(const Entity& e, double k) {
    const ScreenPoint from = cellScreenPosition(e.prevX, e.prevY);
    const ScreenPoint to = cellScreenPosition(e.x, e.y);
    return ScreenPoint{from.x + (to.x - from.x) * k, from.y + (to.y - from.y) * k};
}

// The hop of a beat: up over 3.5 frames, down over the next 3.5.
double qdHop(double height, int frame) {
    // Negative values are upward. With height 20, frame 0 gives 0, frame 4 gives 20 * (0.5/3.5)² -
    // 20 ≈ -19.6, and frame 7 gives 0 again. From frame 7 on, the clamp keeps the offset at 0.
    if (frame < kQdBobHalf) return -height * qdEaseOut(frame / kQdBobHalf);
    const double u = Clamp01((frame - kQdBobHalf) / kQdBobHalf);
    return height * u * u - height;
}

// Returns no offset in her win pose, the large hop on a turn she changed cell, the smaller bob in
// any other pose except defeated or no pose, and otherwise 0.
double qdBossOffset(const Entity* boss, int frame) {
    const int32_t pose = boss->pose;
    if (pose == kQuinWin) return 0.0;
    if (boss->x != boss->prevX || boss->y != boss->prevY) return qdHop(kQdMoveHop, frame);
    if (pose != kQuinDefeated && pose != kQuinNoPose) return qdHop(kQdStandBob, frame);
    return 0.0;
}

void qdDrawAura(Entity* boss, DrawField* field, double x, double y, int frame) {
    // The counter rises by one each draw while she is not guarded. Nothing is drawn while it is
    // zero or below.
    int32_t& frames = boss->animWork[kQdAuraWord];
    if ((boss->flags & kEntityGuarded) == 0) ++frames;
    if (frames <= 0) return;
    // The alpha ramps with the counter. For example, at 15 frames a = 120 * 0.5 = 60, so the three
    // rings get 60, 30 and 15.
    const double a = kQdAuraAlpha * Clamp01(frames / kQdAuraFadeFrames);
    const double s = qdSmooth(frame / kQdAuraTurnFrames);
    const struct {
        double scale, turn, share;
    } rings[] = {{1.0, 180.0, 1.0}, {1.25, -120.0, 2.0}, {1.5, 60.0, 4.0}};
    for (const auto& r : rings) {
        field->queueSprite({.family = kQuinAuraFamily, .priority = kQdAuraPriority, .x = x, .y = y,
                            .scaleX = r.scale, .scaleY = r.scale, .angle = r.turn * s, .originX = 0.5,
                            .originY = 0.5, .blendMode = kBlendAdd,
                            .blendParam = static_cast<int>(a / r.share)});
    }
}

// Compares the turn word with the charge length to pick the width. For example, with charge 2:
// turns 0 to 2 give 0.3, turn 3 widens, and turn 4 settles. Once turns pass the charge plus fire
// count, the width shrinks to 0 over 11 frames.
double qdLaserWidth(const Entity* laser, int frame) {
    const int32_t* w = laser->moveWork;
    const int32_t t = w[kLaserWordTurn];
    const double open = Clamp01(frame / kQdOpenFrames);
    double width = kQdFiringWidth;
    if (t <= w[kLaserWordCharge]) width = kQdChargeWidth;
    else if (t == w[kLaserWordCharge] + 1) width = kQdChargeWidth + kQdOpenWidth * open;
    else if (t == w[kLaserWordCharge] + 2) width = kQdPeakWidth - kQdSettleWidth * open;
    // The jitter is drawn anew on every draw, so the beam flickers frame by frame, and even the
    // charging width can dip to 0.
    width += RNG_dxlib::GetInstance().DoubleRange(-kQdWidthJitter, kQdWidthJitter);
    if (t > w[kLaserWordCharge] + w[kLaserWordFire]) width *= 1.0 - qdEaseOut(frame / kQdCloseFrames);
    return width;
}

// The moon's orbit angle in degrees between its last two points.
double qdOrbitAngle(int32_t n, int frame) {
    // The orbit is split into 13 points of 360/13 ≈ 27.7 degrees each. Over 7 frames the angle
    // glides from the point n - 1 to the point n. For example, n = 2 moves from about 27.7 to 55.4
    // degrees.
    return 360.0 / 13.0 * (n - 1 + qdSmooth(frame / kQdGlideFrames));
}

// The scale grows linearly to size over 22 drawn frames and is multiplied by 1 plus 15% of the
// damped wave. For example, k = 11 with size 1.1 gives 0.55 times that factor.
double qdMoonScale(int k, double size) {
    const double t = Clamp01(k / kQdMoonWaveFrames);
    const double wave = EaseDampedWave(t, 0.0, 1.0, 0.0, 1.0, kQdMoonWaveFrequency);
    return (1.0 + kQdMoonWaveShare * wave) * size * Clamp01(k / kQdMoonRiseFrames);
}

// The first drawn frame of a debris piece: flung up and left from beyond
// the right edge.
void qdLaunchDebris(Entity* debris) {
    RNG_dxlib& rng = RNG_dxlib::GetInstance();
    double* r = debris->animWorkReal;
    r[kDebrisVx] = -rng.DoubleRange(7.0, 20.0);
    r[kDebrisVy] = -rng.DoubleRange(3.0, 15.0);
    r[kDebrisSpin] = rng.DoubleRange(-6.0, 6.0);
    // When Below(5) returns 0, the spin is multiplied by 30, giving up to ±180 degrees per frame.
    if (rng.Below(5) == 0) r[kDebrisSpin] *= kQdDebrisWildSpin;
    r[kDebrisGravity] = rng.DoubleRange(0.15, 0.45);
    r[kDebrisX] = rng.DoubleRange(1320.0, 1370.0);
    r[kDebrisY] = rng.DoubleRange(300.0, 420.0);
    r[kDebrisAngle] = rng.DoubleRange(0.0, 360.0);
}

}  // namespace

// The index is clamped, so values below 0 give the first key and values past the end give the last
// one.
QuinDebrisKey quinDebrisKey(int index) { return kQdDebris[std::clamp(index, 0, kCostumeDebrisKeys - 1)]; }

// Draws the boss. She glides to her new cell over 7 frames and is drawn with the bob from
// qdBossOffset. A finished boss is handed whole to drawBossDefeat instead.
int32_t ap_quin_sc2(Entity* boss, DrawField* field) {
    const int frame = qdFrame();
    const ScreenPoint at = qdEased(*boss, qdEaseOut(frame / kQdGlideFrames));
    if (boss->flags & kEntityFinished) {
        drawBossDefeat(boss, field, at.x, at.y);
        return 0;
    }
    const double h = qdBossOffset(boss, frame);
    const int32_t pose = boss->pose;
    // The pose doubles as the body's sprite id. No change, no pose and negative poses all fall
    // back to sprite 0.
    const StringCode sprite = (pose == kQuinNoChange || pose == kQuinNoPose || pose < 0) ? 0 : pose;
    qdDrawAura(boss, field, at.x, at.y + h, frame);
    field->queueSprite({.family = boss->kind, .id = sprite, .priority = kQdBodyPriority, .x = at.x,
                        .y = at.y + h, .originX = 0.5, .originY = 0.5});
    // The HP bar and the guard-break mark use the whole-pixel glide position without the bob, so
    // they do not hop with her.
    const int wholeX = static_cast<int>(at.x);
    const int wholeY = static_cast<int>(at.y);
    drawEnemyHPBar(boss, wholeX, wholeY, kQdHpBarClearance, 1.0, 1.0);
    drawGuardBreak(boss, field, wholeX, wholeY, frame);
    return 0;
}

// Draws a laser. There is an emitter at each end and a beam between them, whose width comes from
// qdLaserWidth.
int32_t ap_quin_laserbullet(Entity* laser, DrawField* field) {
    const int frame = qdFrame();
    const int32_t* w = laser->moveWork;
    const ScreenPoint at = qdEased(*laser, qdEaseOut(frame / kQdGlideFrames));
    const double width = qdLaserWidth(laser, frame);
    // The length in cells glides from its previous value to its current one over the same 7 frames
    // as the position, and is then converted to pixels by the cell size.
    const double cells = w[kLaserWordLengthBefore] +
                         (w[kLaserWordLength] - w[kLaserWordLengthBefore]) * Clamp01(frame / kQdGlideFrames);
    const double length = qdGame().cellSize * cells;
    // The emitter scale follows the width. For example, the firing width 1.75 gives 0.75 * 1.75 +
    // 1.3125 = 2.625.
    const double s = 0.75 * width + 1.3125;
    // The direction word times the length places the far emitter, to the left when the word is -1.
    const double farX = at.x + w[kLaserWordDirection] * length;
    // Each end gets a plain sprite and an additive glow copy of the same sprite.
    for (double x : {at.x, farX}) {
        field->queueSprite({.family = laser->kind, .id = laser->spriteId, .priority = kQdLaserPriority,
                            .x = x, .y = at.y, .scaleX = s, .scaleY = s, .originX = 0.5, .originY = 0.5,
                            .blendParam = kQdEmitterAlpha});
        field->queueSprite({.family = laser->kind, .id = laser->spriteId, .priority = kQdLaserPriority,
                            .x = x, .y = at.y, .scaleX = s, .scaleY = s, .originX = 0.5, .originY = 0.5,
                            .blendMode = kBlendPremultAdd, .blendParam = kQdEmitterGlowAlpha});
    }
    // Anchoring the beam at its right edge when the direction is -1 makes it reach leftward from
    // the start point. The x scale stretches the 8-texel sprite to the full length.
    const double originX = w[kLaserWordDirection] == -1 ? 1.0 : 0.0;
    const double sx = length / kQdBeamTexels;
    field->queueSprite({.family = kQuinBeamFamily, .priority = kQdLaserPriority, .x = at.x, .y = at.y,
                        .scaleX = sx, .scaleY = width, .originX = originX, .originY = 0.5,
                        .blendMode = kBlendPremultAdd, .color = w[kLaserWordColour]});
    // Two white core passes sit inside the coloured beam, at full and half width. The max keeps a
    // thin beam from getting a negative scale.
    const double core = std::max(0.0, width - kQdCoreNarrowing);
    for (double sy : {core, core / 2.0}) {
        field->queueSprite({.family = kQuinBeamFamily, .priority = kQdLaserPriority, .x = at.x, .y = at.y,
                            .scaleX = sx, .scaleY = sy, .originX = originX, .originY = 0.5,
                            .blendMode = kBlendPremultAdd, .blendParam = kQdCoreAlpha});
    }
    return 0;
}

// Draws a stripe star. The star spins in, grows once it can collide, shrinks away over a turn
// after it is consumed, blinks, and has a shadow copy plus a halo.
int32_t ap_quin_stripe_star(Entity* star, DrawField* field) {
    const int frame = qdFrame();
    int32_t* a = star->animWork;
    const int k = ++a[kQdStarFramesWord];
    const bool consumed = (star->flags & kEntityConsumed) != 0;
    if ((star->flags & kEntityNoCollision) == 0) ++a[kQdStarSolidWord];
    if (consumed) ++a[kQdStarGoneWord];
    star->flags |= kQdDrawWhileConsumed;
    const ScreenPoint at = qdEased(*star, qdEaseOut(frame / kQdGlideFrames));
    // The angle runs from -360 to 0 over 33 drawn frames. The scale runs from 0.75 to 1.8 over 7
    // collidable frames.
    const double spin = qdEaseOut(k / kQdStarSpinFrames);
    double angle = 360.0 * spin - 360.0;
    double scale = 0.75 + 1.05 * qdEaseOut(a[kQdStarSolidWord] / kQdStarGrowFrames);
    // Once consumed, the spin is replaced by a turn of 270 * u², and the scale eases to 0 within
    // the first 7 frames of the turn.
    if (consumed) {
        const double u = Clamp01(frame / kQdGlideFrames);
        angle = 270.0 * u * u;
        scale *= 1.0 - qdEaseOut(frame / kQdGlideFrames);
    }
    if (star->x != star->prevX) angle += 360.0 * qdEaseOut(frame / kQdStarTurnFrames);
    const StringCode id = star->spriteId;
    // Within each 4 frames, frames 2 and 3 show the next sprite id, which makes the blink.
    const StringCode blinking = frame % 4 > 1 ? id + 1 : id;
    field->queueSprite({.family = kStarBulletFamily, .id = blinking, .priority = kQdStripeStarPriority,
                        .x = at.x, .y = at.y, .scaleX = scale, .scaleY = scale, .angle = angle,
                        .originX = 0.5, .originY = 0.5});
    field->queueSprite({.family = kStarBulletFamily, .id = id, .priority = kQdStripeStarPriority, .x = at.x,
                        .y = at.y, .scaleX = scale, .scaleY = scale, .angle = angle, .originX = 0.5,
                        .originY = 0.5, .blendParam = kQdStarShadowAlpha});
    // The halo is drawn only while animWork[0] is zero. It grows from 2.5 to 4 as the spin
    // settles, while its alpha falls from 160 to 0.
    if (a[0] == 0) {
        const double halo = 2.5 + 1.5 * spin;
        field->queueSprite({.family = kStarBulletFamily, .id = blinking, .priority = kQdHaloPriority,
                            .x = at.x, .y = at.y, .scaleX = halo, .scaleY = halo, .angle = angle,
                            .originX = 0.5, .originY = 0.5, .blendMode = kBlendPremultAdd,
                            .blendParam = static_cast<int>(160.0 - 160.0 * spin), .color = kQdHaloColour});
    }
    return 0;
}

// Draws the moon. It orbits its entity's glided cell on an ellipse of 5 by 4.6 cells, with a
// decaying sideways swing, and turns four degrees per degree of orbit.
int32_t ap_quin_duskveil_moon(Entity* moon, DrawField* field) {
    const int frame = qdFrame();
    // Counts drawn frames for the rise and the wave.
    const int k = ++moon->animWork[kQdMoonFramesWord];
    const double theta = qdOrbitAngle(moon->moveWork[kMoonWordTurns], frame);
    const ScreenPoint centre = qdEased(*moon, qdSmooth(frame / kQdGlideFrames));
    const double s = qdMoonScale(k, kQdMoonScale);
    const double t = Clamp01(k / kQdMoonWaveFrames);
    const double cell = qdGame().cellSize;
    const double rad = radians(theta);
    // The swing starts at 72 times the scale and its factor (1 - t) reaches 0 at t = 1 (k = 44).
    // The chirped cosine quickens as t grows.
    const double swing = kQdMoonSwing * (1.0 - t) * std::cos(22.0 * std::numbers::pi * (t + t * t)) * s;
    const double x = centre.x + kQdOrbitX * cell * std::cos(rad) - kQdMoonShiftX + swing;
    // For example, theta = 90 puts the moon at the centre's x minus 10 plus the swing, and 4.6
    // cells below the centre.
    const double y = centre.y + kQdOrbitY * cell * std::sin(rad);
    field->queueSprite({.family = kQuinMoonFamily, .priority = kQdMoonPriority, .x = x, .y = y, .scaleX = s,
                        .scaleY = s, .angle = 4.0 * theta, .originX = 0.5, .originY = 0.5,
                        .blendParam = kQdMoonAlpha});
    return 0;
}

// Flies one costume debris piece in screen pixels. Counter values of zero or below hold the piece
// back; for example, a start of -5 waits five draws. The first positive count launches it.
int32_t ap_quin_costumechange_random_stuff_flying_away(Entity* debris, DrawField* field) {
    const int32_t delay = ++debris->animWork[0];
    if (delay <= 0) return 0;
    double* r = debris->animWorkReal;
    if (delay == 1) qdLaunchDebris(debris);
    // Gravity goes into the velocity before the move, so the launch frame already curves.
    r[kDebrisVy] += r[kDebrisGravity];
    if (std::fabs(r[kDebrisSpin]) > kQdDebrisSpinFloor) r[kDebrisSpin] *= kQdDebrisSpinDecay;
    r[kDebrisX] += r[kDebrisVx];
    r[kDebrisY] += r[kDebrisVy];
    r[kDebrisAngle] += r[kDebrisSpin];
    field->queueSprite({.family = debris->kind, .id = debris->spriteId, .priority = kQdDebrisPriority,
                        .x = r[kDebrisX], .y = r[kDebrisY], .angle = r[kDebrisAngle], .originX = 0.5,
                        .originY = 0.5});
    // Once the piece has fallen below 750, zeroing its flags and handle releases the entity.
    if (r[kDebrisY] > kQdDebrisFreedBelowY) {
        debris->flags = 0;
        debris->handle = 0;
    }
    return 0;
}

// Draws a fairy riding a moon rocket. The moon and the rider each get their own knockoutFlight
// pass with different animWork indices. If the first pass leaves the rocket not live, nothing more
// is drawn.
int32_t ap_zakofairy_on_moon(Entity* rocket, DrawField* field) {
    const int frame = qdFrame();
    const int k = ++rocket->animWork[kQdMoonFramesWord];
    // The orbit angle here turns only the moon sprite. The moon's position comes from the glided
    // cell centre and knockoutFlight.
    const double theta = qdOrbitAngle(rocket->animWork[kRocketAnimWordTurns], frame);
    const double half = qdGame().cellSize / 2.0;
    const ScreenPoint eased = qdEased(*rocket, qdSmooth(frame / kQdGlideFrames));
    const double baseX = eased.x + half - kQdMoonShiftX;
    const double baseY = eased.y + half;
    double mx = baseX;
    double my = baseY;
    double moonAngle = 0.0;
    const bool flight = knockoutFlight(rocket, mx, my, moonAngle, 17, 18, 19, 15, 16, 17, 18, 19);
    if (!rocket->isLive()) return 0;
    double rx = baseX;
    double ry = baseY;
    double riderAngle = 0.0;
    knockoutFlight(rocket, rx, ry, riderAngle, 14, 15, 16, 10, 11, 12, 13, 14);
    // On the ground, the rider drops back from 13 pixels up: frames 0 to 3 give -13, frame 5 gives
    // 13 * 0.25 - 13 = -9.75, and frames from 7 on give 0. In flight there is no bob.
    const double b = flight ? 0.0 : kQdRiderBob * std::pow(Clamp01((frame - 3) / 4.0), 2) - kQdRiderBob;
    StringCode rider = flight ? kQdRiderFlying : kQdRiderStanding;
    if (rocket->x > rocket->prevX) rider += kQdRiderFacingRight;
    const double s = qdMoonScale(k, kQdRocketScale);
    // A grounded moon is drawn normally. In flight it blinks on two counts of every four of
    // animWork[17] and fades out over 20.
    if (!flight) {
        field->queueSprite({.family = kQuinMoonFamily, .priority = kQdMoonPriority, .x = mx, .y = my,
                            .scaleX = s, .scaleY = s, .angle = 4.0 * theta, .originX = 0.5, .originY = 0.5,
                            .blendParam = kQdMoonAlpha});
    } else if (rocket->animWork[17] % 4 < 2) {
        const int alpha = static_cast<int>(
            kQdFlightAlpha - kQdFlightAlpha * Clamp01(rocket->animWork[17] / kQdFlightFadeFrames));
        field->queueSprite({.family = kQuinMoonFamily, .priority = kQdMoonPriority, .x = mx, .y = my,
                            .scaleX = s, .scaleY = s, .originX = 0.5, .originY = 0.5, .blendParam = alpha,
                            .color = kQdHaloColour});
    }
    // Only a flying rider takes the angle from its flight.
    const double angle = flight ? riderAngle : 0.0;
    field->queueSprite({.family = kQuinFairyRiderFamily, .id = rider, .priority = kQdRiderPriority, .x = rx,
                        .y = ry + b - kQdRiderLift, .angle = angle, .originX = 0.5, .originY = 0.5});
    // The bomb is drawn above the rider only while the bomb word is exactly 1.
    if (rocket->moveWork[kRocketWordBomb] == 1) {
        field->queueSprite({.family = kEnemyBombGroup, .priority = kQdMoonPriority, .x = rx,
                            .y = ry + b - kQdBombLift, .angle = angle, .originX = 0.5, .originY = 0.5});
    }
    drawEnemyHPBar(rocket, rx, ry - kQdRocketBarLift, kQdRocketBarClearance, 1.0, 1.0);
    drawGuardBreak(rocket, field, static_cast<int>(rx), static_cast<int>(ry), frame);
    return 0;
}
