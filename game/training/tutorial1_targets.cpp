/*
 * Runs each tutorial target once a turn and draws it each frame. Touch rings check how the player
 * stepped onto them, and counted fairies raise the spawner's counter through tutorial1Spawner when
 * killed. The dodge and graze fairies keep a step count in moveWork word 0 to time their shots and
 * moves, and the graze fairy sends a ghost that fades after two turns. Draw functions place each
 * entity between its previous and current cells by the frames elapsed since the turn began.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "engine/base/look_basics.h"
#include "engine/media/draw_field.h"
#include "engine/media/primitive.h"
#include "engine/media/sound_control.h"
#include "game/player/random_drops.h"
#include "game/training/mastery_medal_particle.h"
#include "game/training/tutorial1.h"
#include "game/training/tutorial_talk.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/entities/game_control.h"
#include "game/world/looks/defeat_motions.h"
#include "game/world/looks/look_helpers.h"

namespace {

// The touch that counts: the sound and the script's counter.
constexpr StringCode kTouchSound = StrCode("heal");
// The touch sound plays at 0.8 volume and 1.6 rate, and never while simulating.
constexpr double kTouchSoundVolume = 0.8;
constexpr double kTouchSoundRate = 1.6;

// What a touch target asks of the player's step.
enum TouchRule : int {
    kTouchAnyStep,       // standing on it is enough
    kTouchDiagonalStep,  // arrived by a diagonal step
    kTouchChargeStep,    // arrived by a two-cell step
};
// The rule a ring checks, and the three pose values touchTarget returns for idle, near and
// touched.
struct TouchKind {
    TouchRule rule;
    int32_t idle, near, touched;
};
constexpr TouchKind kTouchPlain = {kTouchAnyStep, kTouchPoseIdle, kTouchPoseNear, kTouchPoseTouched};
constexpr TouchKind kTouchDiagonal = {kTouchDiagonalStep, kDiagonalPoseIdle, kDiagonalPoseNear,
                                      kDiagonalPoseTouched};
constexpr TouchKind kTouchCharge = {kTouchChargeStep, kChargePoseIdle, kChargePoseNear, kChargePoseTouched};
// A two-cell step ends clamped to the field's cells -2..2.
constexpr int kTouchFieldMin = -2;
constexpr int kTouchFieldMax = 2;
constexpr int kChargeStepLength = 2;

// The fairies of the exercises.
constexpr int32_t kComboFairyDefence = 8;
// A dodge fairy shoots on its first step and, from its fifth step on, moves two columns right each
// turn.
constexpr int kDodgeLeaveStep = 5;
constexpr int kDodgeLeaveColumns = 2;
constexpr int kBulletRowMin = -2;
constexpr int kBulletRowMax = 2;
constexpr int32_t kTutorialBulletDamage = 1;
constexpr StringCode kTutorialBulletMovement = StrCode("mp_straight_movement");
constexpr StringCode kTutorialBulletLook = StrCode("ap_generic_bullet_straight");
// The guarded fairy's cycle of 14 steps: the row it aims at, its two shots
// and the ghost that shows how to graze them.
constexpr int kGrazeCycle = 14;
constexpr int kGrazeAimStep = 1;
constexpr int kGrazeFirstShot = 3;
constexpr int kGrazeSecondShot = 5;
constexpr int kGrazeGhostStep = 11;
constexpr int kGrazeGhostColumn = -2;
constexpr int kGrazeGhostEntry = -10;
// On the third counted hit the fairy changes row; on the fourth it refills HP and a guard of 2,
// and the count restarts.
constexpr int kGrazeSwapHits = 3;
constexpr int kGrazeRefillHits = 4;
constexpr int32_t kGrazeGuardTurns = 2;
// The carrier's fixed offer: the meat and the bomb.
constexpr int32_t kTutorialCarrierKind = 0;
// The companion.
constexpr int32_t kCompanionHp = 99999999;
constexpr int kCompanionLeaveColumns = 3;
constexpr int kGhostTurns = 2;

// Words of the fairies.
enum FairyWord : int {
    kFairyWordStep = 0,
    kFairyWordRow = 1,   // the guarded fairy's aimed row
    kFairyWordHits = 2,  // the guarded fairy's hit count
};
enum GhostWord : int { kGhostWordDone = 0, kGhostWordTurns = 1 };

// Drawing.
constexpr int kRingPriority = 11;  // above the field's shapes (10), below the characters
constexpr int kCompanionPriority = 11;
constexpr int kGhostPriority = 11;
constexpr double kRingScale = 0.14;  // the 384-pixel ring drawn about 54 pixels wide
constexpr double kRingSlideFrames = 10.0;
constexpr int kRingTouchedColour = 0x0099ff;
constexpr int kRingNearColour = 0xffcc00;
constexpr int kRingIdleColour = 0xff6600;
constexpr double kRingTouchedShrink = 0.35;  // of its size, over the turn after the touch
constexpr double kRingTouchedFrames = 20.0;
constexpr double kRingTriangleDistance = 36.0;
constexpr double kRingTriangleSize = 7.0;
constexpr double kRingTriangleTurn = 6.0;  // degrees a frame while touched
// A ring signalled done fades over 30 frames, then is freed.
constexpr int kRingDoneFrames = 30;
enum RingAnimWord : int { kRingAnimDoneFrames = 0, kRingAnimFrames = 1 };
constexpr double kCompanionSlideFrames = 7.0;
constexpr double kCompanionHop = 10.0;
constexpr int kCompanionEntranceFrames = 30;
constexpr StringCode kCompanionAirFrame = 8;
// The ground frames advance every 8 drawn frames, cycling through these four.
constexpr StringCode kCompanionGroundFrames[] = {18, 20, 18, 17};
constexpr int kCompanionGroundFrameTime = 8;
enum CompanionAnimWord : int { kCompanionAnimFrames = 0 };
enum CompanionAnimReal : int { kCompanionRealAngle = 0 };
constexpr double kGhostSlideFrames = 5.0;
constexpr int kGhostAlpha = 150;
constexpr int kGhostFadeFrames = 10;
enum GhostAnimWord : int { kGhostAnimFadeFrames = 0 };

Entity& tgtPlayer() {
    return GameControl::GetInstance().activeWorld().player;
}
bool tgtSimulating() {
    return GameControl::GetInstance().simulating != 0;
}
bool tgtKilled(const Entity* e) {
    return (e->flags & kEntityKilled) != 0;
}

// Nothing is counted if no tutorial spawner exists.
void raiseTutorialCounter() {
    if (Entity* script = tutorial1Spawner()) ++script->moveWork[kTutorialWordCounter];
}

// The end of a two-cell step from (fromX, fromY) in direction (dx, dy).
bool chargeStepReaches(int fromX, int fromY, int toX, int toY) {
    for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
            if (dx == 0 && dy == 0) continue;
            const int endX = std::clamp(fromX + kChargeStepLength * dx, kTouchFieldMin, kTouchFieldMax);
            const int endY = std::clamp(fromY + kChargeStepLength * dy, kTouchFieldMin, kTouchFieldMax);
            // A step into the corner it stands in goes nowhere.
            if (endX == fromX && endY == fromY) continue;
            if (endX == toX && endY == toY) return true;
        }
    }
    return false;
}

// The player's previous cell is where it stepped from. A diagonal touch needs that cell to differ
// from the target in both coordinates, so standing still on a ring never counts.
bool touchCounts(TouchRule rule, const Entity& p, const Entity& e) {
    switch (rule) {
        case kTouchDiagonalStep:
            return p.prevX != e.x && p.prevY != e.y;
        case kTouchChargeStep:
            return chargeStepReaches(p.prevX, p.prevY, e.x, e.y);
        default:
            return true;
    }
}

// Near decides the ring's colour: any cell within one for plain rings, exactly one diagonal cell
// for diagonal rings, and a cell one two-cell step away for charge rings.
bool touchNear(TouchRule rule, const Entity& p, const Entity& e) {
    const int dx = std::abs(p.x - e.x), dy = std::abs(p.y - e.y);
    switch (rule) {
        case kTouchDiagonalStep:
            return dx == 1 && dy == 1;
        case kTouchChargeStep:
            return chargeStepReaches(p.x, p.y, e.x, e.y);
        default:
            return dx <= 1 && dy <= 1;
    }
}

// A touch target counts once, when the player stands on it having arrived
// the way its kind asks; a signalled target counts no more.
int32_t touchTarget(Entity* e, const TouchKind& kind) {
    // The touched flag is cleared on the first run; once set, it keeps the ring in its touched
    // pose for good.
    if (e->moveWork[kTouchWordInitialised] == 0) {
        e->moveWork[kTouchWordInitialised] = 1;
        e->moveWork[kTouchWordTouched] = 0;
    }
    if (e->moveWork[kTouchWordTouched] != 0) return kind.touched;
    const Entity& p = tgtPlayer();
    if (p.x == e->x && p.y == e->y) {
        // A ring signalled done stays idle even when stood on, so leftovers of an earlier wave add
        // nothing.
        if (e->moveWork[kTouchWordDone] != 0 || !touchCounts(kind.rule, p, *e)) return kind.idle;
        e->moveWork[kTouchWordTouched] = 1;
        // Only the sound is skipped while simulating; the counter still rises.
        if (!tgtSimulating()) {
            SoundControl::GetInstance().PlaySE(kTouchSound, kTouchSoundVolume, kTouchSoundRate, -1, 0);
        }
        raiseTutorialCounter();
        return kind.touched;
    }
    return touchNear(kind.rule, p, *e) ? kind.near : kind.idle;
}

// A straight bullet from the fairy's column along `row`; none outside the
// player's rows.
void fireTutorialBullet(const Entity* shooter, int row) {
    if (row < kBulletRowMin || row > kBulletRowMax) return;
    Entity* b = createProjectile();
    // The previous and current cells are the same, so the bullet does not slide in.
    b->x = b->prevX = shooter->x;
    b->y = b->prevY = row;
    b->attackLevel = kTutorialBulletDamage;
    b->kind = kTutorialBulletGroup;
    b->spriteId = kTutorialBulletSprite;
    b->movementKey = kTutorialBulletMovement;
    b->moveWork[0] = 1;
    b->moveWork[1] = 1;
    b->animationKey = kTutorialBulletLook;
}

// Swaps 1 with 2 and -1 with -2, keeping the fairy on the same side; row 0 stays.
int neighbourRow(int row) {
    switch (row) {
        case 1:
            return 2;
        case 2:
            return 1;
        case -1:
            return -2;
        case -2:
            return -1;
        default:
            return row;
    }
}

// The step count starts at 1, and the phase maps it into 1..14, so step 15 gives (15-1)%14+1 = 1
// and aims again. The aim is kept in a word, so shots after a row change still follow it.
void grazeFairyCycle(Entity* e) {
    const int step = ++e->moveWork[kFairyWordStep];
    const int phase = (step - 1) % kGrazeCycle + 1;
    if (phase == kGrazeAimStep) e->moveWork[kFairyWordRow] = e->y;
    const int row = e->moveWork[kFairyWordRow];
    if (phase == kGrazeFirstShot || phase == kGrazeSecondShot) fireTutorialBullet(e, row);
    if (phase == kGrazeGhostStep) {
        Entity* ghost = createParticle(kTutorialGhostLook);
        spawnTutorialTarget(e, ghost, kTutorialGhostMovement, kGrazeGhostColumn, row, kGrazeGhostEntry,
                            kTutorialOwnRow);
    }
}

// Each turn its HP or guard fell counts; the third moves it a row, the
// fourth restores it.
void grazeFairyHits(Entity* e) {
    // A turn counts only when HP or guard is below its previous value.
    if (e->hp >= e->prevHp && e->guardTurns >= e->prevGuardTurns) return;
    int32_t& hits = e->moveWork[kFairyWordHits];
    ++hits;
    if (hits == kGrazeSwapHits) e->y = neighbourRow(e->y);
    if (hits == kGrazeRefillHits) {
        e->hp = e->maxHp;
        e->guardTurns = kGrazeGuardTurns;
        hits = 0;
    }
}

// Gives the fraction of the slide done: frames since the turn over its length, clamped to 0..1.
// For example, 5 frames into a 10-frame slide gives 0.5.
double slideUnit(double frames) {
    return std::clamp(GameControl::GetInstance().framesSinceTurn / frames, 0.0, 1.0);
}

ScreenPoint slidePosition(const Entity& e, double frames, bool eased) {
    const ScreenPoint from = cellScreenPosition(e.prevX, e.prevY);
    const ScreenPoint to = cellScreenPosition(e.x, e.y);
    const double u = eased ? EaseOutQuad01(slideUnit(frames)) : slideUnit(frames);
    return {from.x + (to.x - from.x) * u, from.y + (to.y - from.y) * u};
}

// Only the pose's last decimal digit picks the colour; anything but touched or near is drawn in
// the idle colour.
int ringColour(int32_t pose) {
    switch (pose % 10) {
        case kTouchPoseTouched:
            return kRingTouchedColour;
        case kTouchPoseNear:
            return kRingNearColour;
        default:
            return kRingIdleColour;
    }
}

// Draws four triangles 90 degrees apart, 36 pixels from the centre and turned by `turn`. Each tip
// lies 7 pixels toward the ring, with a 14-pixel base 7 pixels outward.
void drawRingTriangles(ScreenPoint at, double turn, int colour) {
    Primitive& shapes = Primitive::GetInstance();
    shapes.PushPriority(kRingPriority);
    for (int i = 0; i < 4; ++i) {
        const double a = radians(turn + 90.0 * i);
        const double cx = at.x + kRingTriangleDistance * std::cos(a);
        const double cy = at.y + kRingTriangleDistance * std::sin(a);
        // Each triangle points at the ring.
        const double tipX = cx - kRingTriangleSize * std::cos(a), tipY = cy - kRingTriangleSize * std::sin(a);
        const double side = radians(turn + 90.0 * i + 90.0);
        const double bx = cx + kRingTriangleSize * std::cos(a), by = cy + kRingTriangleSize * std::sin(a);
        shapes.QueueTriangleAA(tipX, tipY, bx + kRingTriangleSize * std::cos(side),
                               by + kRingTriangleSize * std::sin(side),
                               bx - kRingTriangleSize * std::cos(side),
                               by - kRingTriangleSize * std::sin(side), colour, true, 1.0);
    }
    shapes.PopPriority();
}

}  // namespace

int32_t mp_target_1_movement(Entity* e) {
    return touchTarget(e, kTouchPlain);
}
int32_t mp_target_2_diagonal_movement(Entity* e) {
    return touchTarget(e, kTouchDiagonal);
}
int32_t mp_target_8_charge_movement(Entity* e) {
    return touchTarget(e, kTouchCharge);
}

// A killed fairy raises the counter, which the attack exercise compares with its wave and done
// counts.
int32_t mp_target_3_attackme(Entity* e) {
    if (tgtKilled(e)) raiseTutorialCounter();
    return 0;
}

int32_t mp_target_4_attackme_with_combo(Entity* e) {
    e->defence = kComboFairyDefence;
    if (tgtKilled(e)) raiseTutorialCounter();
    return 0;
}

int32_t mp_target_5_takemypower(Entity* e) {
    if (tgtKilled(e)) dropPickup(e, 0, kSmallPickupPower);
    return 0;
}

int32_t mp_target_6_dodgethis(Entity* e) {
    // Fairies removed by a rewind carry kTutorialRemovalHp and drop no power.
    if (tgtKilled(e) && e->hp != kTutorialRemovalHp) dropPickup(e, 0, kSmallPickupPower);
    if (e->isDying()) return 0;
    // Step 1 fires along the fairy's own row; from step 5 on, it walks off to the right.
    const int step = ++e->moveWork[kFairyWordStep];
    if (step == 1) fireTutorialBullet(e, e->y);
    if (step >= kDodgeLeaveStep) e->x += kDodgeLeaveColumns;
    return 0;
}

int32_t mp_target_7_attackme_with_graze(Entity* e) {
    // The guarded fairy both drops power and counts toward the graze exercise's two defeats.
    if (tgtKilled(e)) {
        dropPickup(e, 0, kSmallPickupPower);
        raiseTutorialCounter();
    }
    if (e->isDying()) return 0;
    grazeFairyCycle(e);
    grazeFairyHits(e);
    return 0;
}

int32_t mp_target_9_item_carrier(Entity* e) {
    // Items drop only when the carrier was defeated, not when the script removed it.
    if (tgtKilled(e) && e->hp != kTutorialRemovalHp) dropCarrierItems(e, kTutorialCarrierKind, 0);
    return 0;
}

int32_t mp_playerghost_grazetutorial(Entity* e) {
    if (++e->moveWork[kGhostWordTurns] >= kGhostTurns) e->moveWork[kGhostWordDone] = 1;
    return 0;
}

int32_t mp_bixiechan_practice1(Entity* e) {
    // The companion is guarded and pinned at its HP every turn, and it refills the player to max
    // whenever the player's HP fell below its previous value.
    e->flags |= kEntityGuarded;
    e->hp = e->prevHp = kCompanionHp;
    Entity& p = tgtPlayer();
    if (p.hp < p.prevHp) p.hp = p.maxHp;
    // The closing's fourth signal sets this word; from then on the companion walks three columns
    // right each turn.
    if (e->moveWork[kCompanionWordLeave] == 1) e->x += kCompanionLeaveColumns;
    return 0;
}

int32_t ap_movement_target(Entity* e, DrawField* field) {
    if (e == nullptr || field == nullptr) return 0;
    int alpha = kOpaque;
    // Once signalled done, the ring fades: at frame 15 of 30 it has half of kOpaque, and past 30
    // it is freed and nothing is drawn.
    if (e->moveWork[kTouchWordDone] != 0) {
        const int done = ++e->animWork[kRingAnimDoneFrames];
        if (done > kRingDoneFrames) {
            freeEntity(e);
            return 0;
        }
        alpha = kOpaque * (kRingDoneFrames - done) / kRingDoneFrames;
    }
    const int frames = ++e->animWork[kRingAnimFrames];
    const ScreenPoint at = slidePosition(*e, kRingSlideFrames, true);
    const bool touched = e->pose % 10 == kTouchPoseTouched;
    double scale = kRingScale;
    double turn = 0.0;
    // A touched ring shrinks by up to 35% over the first 20 frames of the turn, and its triangles
    // spin 6 degrees a frame.
    if (touched) {
        scale *= 1.0 - kRingTouchedShrink * EaseOutQuad01(slideUnit(kRingTouchedFrames));
        turn = frames * kRingTriangleTurn;
    }
    const int colour = ringColour(e->pose);
    field->queueSprite({.family = kGlowRingSprite, .priority = kRingPriority, .x = at.x, .y = at.y,
                        .scaleX = scale, .scaleY = scale, .originX = 0.5, .originY = 0.5, .blendParam = alpha,
                        .color = colour});
    // Triangles are drawn only at full alpha, so a fading ring loses them.
    if (alpha == kOpaque) drawRingTriangles(at, turn, colour);
    return 0;
}

int32_t ap_bixiechan(Entity* e, DrawField* field) {
    if (e == nullptr || field == nullptr) return 0;
    const int frames = ++e->animWork[kCompanionAnimFrames];
    ScreenPoint at = slidePosition(*e, kCompanionSlideFrames, false);
    const double u = slideUnit(kCompanionSlideFrames);
    const bool moving = e->x != e->prevX || e->y != e->prevY;
    // A moving companion hops in a half-sine arc 10 pixels high over its 7-frame slide.
    if (moving) at.y -= kCompanionHop * std::sin(u * std::numbers::pi);
    // The defeat animation's angle is kept in animWorkReal between frames; once the animation has
    // ended, nothing else is drawn.
    if (e->flags & kEntityFinished) {
        double angle = e->animWorkReal[kCompanionRealAngle];
        const bool ended = playDefeatAnimation(e, field, at.x, at.y, angle, false, false, 0, 1.0);
        e->animWorkReal[kCompanionRealAngle] = angle;
        if (ended) return 0;
    }
    // For its first 30 frames, a ring grows from 1 to 3 times its scale and fades out under the
    // companion.
    if (frames <= kCompanionEntranceFrames) {
        const double t = frames / static_cast<double>(kCompanionEntranceFrames);
        field->queueSprite({.family = kGlowRingSprite, .priority = kCompanionPriority, .x = at.x, .y = at.y,
                            .scaleX = kRingScale * (1.0 + 2.0 * t), .scaleY = kRingScale * (1.0 + 2.0 * t),
                            .originX = 0.5, .originY = 0.5,
                            .blendParam = static_cast<int>(kOpaque * (1.0 - t))});
    }
    // The air frame shows while a move's slide is unfinished, and the ground cycle shows
    // otherwise; at frame 17, for example, the cycle shows entry 17/8 % 4 = 2.
    const StringCode sprite = moving && u < 1.0
                                  ? kCompanionAirFrame
                                  : kCompanionGroundFrames[(frames / kCompanionGroundFrameTime) % 4];
    field->queueSprite({.family = e->kind, .id = sprite, .priority = kCompanionPriority, .x = at.x, .y = at.y,
                        .originX = 0.5, .originY = 0.5});
    return 0;
}

int32_t ap_tutorials_playerghost_velna(Entity* e, DrawField* field) {
    if (e == nullptr || field == nullptr) return 0;
    int alpha = kGhostAlpha;
    // Once done, the ghost fades from alpha 150 over 10 frames and is then freed.
    if (e->moveWork[kGhostWordDone] != 0) {
        const int fade = ++e->animWork[kGhostAnimFadeFrames];
        if (fade > kGhostFadeFrames) {
            freeEntity(e);
            return 0;
        }
        alpha = kGhostAlpha * (kGhostFadeFrames - fade) / kGhostFadeFrames;
    }
    const ScreenPoint at = slidePosition(*e, kGhostSlideFrames, true);
    field->queueSprite({.family = e->kind, .priority = kGhostPriority, .x = at.x, .y = at.y, .originX = 0.5,
                        .originY = 0.5, .blendParam = alpha});
    return 0;
}
