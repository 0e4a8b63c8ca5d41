// Hollin's bullets: the kunai of her walls and sweeps, the blooming ring
// that travels, buds and bursts into children, the reflecting kunai that
// turn back at the left edge, the flower bullets of her hold and the stars
// of her last phase; with the looks of kunai, rings and flower bullets.
#include <cmath>
#include <numbers>

#include "engine/base/look_basics.h"
#include "engine/base/random_generators.h"
#include "engine/media/draw_field.h"
#include "game/bosses/boss_phase.h"
#include "game/bosses/sc1_boss2.h"
#include "game/bosses/sc1_boss3.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/entities/game_control.h"
#include "game/world/entities/world.h"

namespace {

// Movement and look keys that makeBullet stores on each bullet. kRingMovement and kReflectMovement
// spell the names of mp_bloomingring and mp_lunate_reflection_bullet below, and kKunaiLook,
// kRingLook and kFlowerLook spell those of the three ap_ functions.
constexpr StringCode kStraightMovement = StrCode("mp_straight_movement");
constexpr StringCode kXyMovement = StrCode("mp_xy_movement");
constexpr StringCode kVanishingXyMovement = StrCode("mp_xy_movement_auto_disappear");
constexpr StringCode kRingMovement = StrCode("mp_bloomingring");
constexpr StringCode kReflectMovement = StrCode("mp_lunate_reflection_bullet");
constexpr StringCode kKunaiLook = StrCode("ap_kunaiBullets");
constexpr StringCode kRingLook = StrCode("ap_bloomingring");
constexpr StringCode kFlowerLook = StrCode("ap_flowerish");
constexpr StringCode kStarLook = StrCode("ap_starBullet");

// Words of the common movements.
constexpr int kMoveWordA = 0;  // straight: speed; x/y: dx
constexpr int kMoveWordB = 1;  // straight: turns between moves; x/y: dy
constexpr int kMoveWordC = 2;  // straight: delay; x/y: turns between moves

// Every bullet made through makeBullet gets this attack level.
constexpr int kBulletAttack = 1;
// Written into each first ring. A ring buds and bursts only while its generation is at most this,
// so generations 0 to 3 burst, and the generation-4 children of the last burst only travel until
// the row limit consumes them.
constexpr int kRingLastBurst = 3;
// Columns per turn for reflecting kunai in both directions. It is also their look speed, which
// picks the fast kunai look because it is above 1.
constexpr int kReflectSpeed = 2;
// Only the look speed of wall kunai; their movement comes from dx and dy.
constexpr int kWallKunaiSpeed = 2;
// A ring past these rows is consumed.
constexpr int kRingRowLimit = 3;
// Ring turns: it travels on turns 1 and 2, buds on 3, bursts on 4 and goes on 5.
constexpr int kRingBudTurn = 3;
// Together with kRingBudTurn, a ring counting from 0 travels on turns 1 and 2, buds on 3, bursts
// on 4 and is removed from 5 on.
constexpr int kRingBurstTurn = 4;
// The values mp_bloomingring returns. ap_bloomingring compares ring->pose with kRingBud,
// kRingBursting and kRingGone, so both functions depend on these numbers.
enum RingPose : int32_t { kRingTravel = 0, kRingBud = 1, kRingBursting = 2, kRingGone = 3 };
// The extra child of the higher difficulties flies left, whatever the ring's direction.
constexpr int32_t kRingExtraAngle = 180;
// moveRing folds stored angles into 0..359 with this before looking up the step: 405 becomes 45
// and −45 becomes 315.
constexpr int32_t kFullTurn = 360;

GameControl& game() { return GameControl::GetInstance(); }

// Every bullet of this file starts here. It takes a fresh projectile from createProjectile and
// sets its cell, the cell it counts as coming from (prevX/prevY, which the kunai look turns into a
// heading), its sprite family and id, and the movement and look keys run on it.
Entity* makeBullet(int x, int y, int prevX, int prevY, StringCode family, int32_t sprite, StringCode movement,
                   StringCode look) {
    Entity* b = createProjectile();
    b->attackLevel = kBulletAttack;
    b->x = x;
    b->y = y;
    b->prevX = prevX;
    b->prevY = prevY;
    b->kind = family;
    b->spriteId = static_cast<StringCode>(sprite);
    b->movementKey = movement;
    b->animationKey = look;
    return b;
}

// Zeroes every flag, including a child's kEntityFrozen, and the handle. mp_bloomingring sets its
// consumed flags only after this call, because flags set before it would be wiped.
void dropAtOnce(Entity* e) {
    e->flags = 0;
    e->handle = 0;
}

// The cell one step in direction `angle`; false for an angle not of the eight.
bool stepIn(int32_t angle, int& dx, int& dy) {
    // 90 gives dy = +1 and 270 gives dy = −1; for example, 135 gives (−1, +1).
    switch (angle) {
    case 0: dx = 1; dy = 0; return true;
    case 45: dx = 1; dy = 1; return true;
    case 90: dx = 0; dy = 1; return true;
    case 135: dx = -1; dy = 1; return true;
    case 180: dx = -1; dy = 0; return true;
    case 225: dx = -1; dy = -1; return true;
    case 270: dx = 0; dy = -1; return true;
    case 315: dx = 1; dy = -1; return true;
    default: return false;
    }
}

// Another live ring stands there already with this generation and stored angle.
bool ringAlreadyThere(const Entity* child) {
    // Scans the whole projectile pool of the active world for each new child, so a burst of five
    // children costs five full scans.
    for (const Entity& e : game().activeWorld().projectiles) {
        // The child is already in the pool when this runs, so its own handle is skipped; otherwise
        // every child would match itself and be dropped.
        if (!e.isLive() || e.handle == child->handle) continue;
        // A match needs the same cell, movement key, generation and stored angle. Two rings
        // bursting on one cell in the same turn can make equal children, and the later-made one of
        // each such pair is dropped.
        if (e.x == child->x && e.y == child->y && e.movementKey == child->movementKey &&
            e.moveWork[kRingWordGeneration] == child->moveWork[kRingWordGeneration] &&
            e.moveWork[kRingWordAngle] == child->moveWork[kRingWordAngle]) {
            return true;
        }
    }
    return false;
}

// Makes one child on the parent's cell, with prev equal to that cell. Its sprite is twice the
// parent's generation (parent generation 1 gives sprite 2) and its generation is one more, so a
// chain from a generation-0 ring yields generations 1, 2, 3 and 4.
void makeRingChild(const Entity* parent, int32_t angle) {
    const int32_t generation = parent->moveWork[kRingWordGeneration];
    Entity* child = makeBullet(parent->x, parent->y, parent->x, parent->y, kTrioBulletFamilyB, 2 * generation,
                               kRingMovement, kRingLook);
    // The burst limit and set-up word pass down unchanged, so every descendant obeys the first
    // ring's kRingLastBurst.
    child->moveWork[kRingWordLastBurst] = parent->moveWork[kRingWordLastBurst];
    child->moveWork[kRingWordSetUp] = parent->moveWork[kRingWordSetUp];
    // Restarting the turn count gives the child its own travel, bud and burst schedule from its
    // next call of mp_bloomingring.
    child->moveWork[kRingWordTurns] = 0;
    child->moveWork[kRingWordGeneration] = generation + 1;
    child->moveWork[kRingWordAngle] = angle;
    // It neither moves nor shows in the turn it is made.
    child->flags |= kEntityFrozen;
    child->animWork[kRingAnimParent] = static_cast<int32_t>(parent->handle);
    // Checked last, because the comparison reads the generation and angle just written.
    if (ringAlreadyThere(child)) dropAtOnce(child);
}

// Bursts into exactly the directions ringBurstAngles lists. ap_bloomingring draws the same list as
// rays, so the rays on screen match the children made.
void burstRing(const Entity* ring) {
    int32_t angles[5];
    const int n = ringBurstAngles(ring, angles);
    for (int i = 0; i < n; ++i) makeRingChild(ring, angles[i]);
}

// The ring travels one cell in its direction, consumed past the rows.
void moveRing(Entity* ring) {
    // Folded in place, so after the first move the stored angle stays in 0..359 even when
    // ringBurstAngles produced, say, 90 + 315 = 405.
    int32_t& a = ring->moveWork[kRingWordAngle];
    while (a < 0) a += kFullTurn;
    while (a >= kFullTurn) a -= kFullTurn;
    int dx = 0;
    int dy = 0;
    // An angle that is not a multiple of 45 leaves the ring where it is, but the row check below
    // still runs.
    if (stepIn(a, dx, dy)) {
        ring->x += dx;
        ring->y += dy;
    }
    // With the limit 3, a ring on row 3 or −3 goes on, and one reaching row 4 or −4 is consumed.
    if (ring->y > kRingRowLimit || ring->y < -kRingRowLimit) ring->flags |= kEntityConsumed;
}

}  // namespace

// Fills out[] with up to five angles and returns how many. Easy gives 3 (a+45, a+135, a+315) and
// Normal gives 4, adding a+225. Hard gives 5 for a generation-0 ring and 4 after that, and Lunatic
// and above always give 5, with the extra 180 first. For a = 0 on Normal the list is 45, 135, 225,
// 315. Results are not folded into 0..359; moveRing does that later.
int ringBurstAngles(const Entity* ring, int32_t out[5]) {
    const int32_t a = ring->moveWork[kRingWordAngle];
    const int32_t generation = ring->moveWork[kRingWordGeneration];
    const int d = ring->difficulty;
    int n = 0;
    if (d >= kDifficultyLunatic || (d == kDifficultyHard && generation == 0)) out[n++] = kRingExtraAngle;
    out[n++] = a + 45;
    out[n++] = a + 135;
    if (d != kDifficultyEasy) out[n++] = a + 225;
    out[n++] = a + 315;
    return n;
}

// The kunai starts at boss column + dx on `row`, with prev at the boss, so its first heading
// points from the boss. It moves `speed` every turn (1 turn between moves, no delay), and the same
// speed in kKunaiAnimSpeed makes speeds above 1 use the fast, blinking look.
Entity* makeHollinKunai(Entity* boss, int dx, int row, int speed, int32_t sprite) {
    Entity* k = makeBullet(boss->x + dx, row, boss->x, boss->y, kKunaiFamily, sprite, kStraightMovement, kKunaiLook);
    k->moveWork[kMoveWordA] = speed;
    k->moveWork[kMoveWordB] = 1;
    k->moveWork[kMoveWordC] = 0;
    k->animWork[kKunaiAnimSpeed] = speed;
    return k;
}

// Starts one column right of the boss on Easy and one column left otherwise, on row 0, travelling
// along `angle`. Only the burst limit and the angle are written here; the other ring words keep
// whatever createProjectile gave them.
Entity* makeBloomingRing(Entity* boss, int32_t angle) {
    const int dx = boss->difficulty == kDifficultyEasy ? 1 : -1;
    Entity* ring = makeBullet(boss->x + dx, 0, boss->x, boss->y, kTrioBulletFamilyB, kRingFirstGenerations,
                              kRingMovement, kRingLook);
    ring->moveWork[kRingWordLastBurst] = kRingLastBurst;
    ring->moveWork[kRingWordAngle] = angle;
    return ring;
}

// Moves (dx, dy) every turn under the vanishing x/y movement; prev equals its own cell.
Entity* makeFlowerBullet(int x, int y, int dx, int dy) {
    Entity* f = makeBullet(x, y, x, y, kTrioBulletFamilyB, kFlowerBullet, kVanishingXyMovement, kFlowerLook);
    f->moveWork[kMoveWordA] = dx;
    f->moveWork[kMoveWordB] = dy;
    f->moveWork[kMoveWordC] = 1;
    // Already grazed: it never gives graze points.
    f->flags |= kEntityGrazed;
    return f;
}

// Moves (dx, dy) every turn, and its look speed of 2 gives it the fast kunai look.
Entity* makeWallKunai(Entity* boss, int x, int y, int dx, int dy) {
    Entity* k = makeBullet(x, y, boss->x, boss->y, kKunaiFamily, kKunaiWall, kVanishingXyMovement, kKunaiLook);
    k->moveWork[kMoveWordA] = dx;
    k->moveWork[kMoveWordB] = dy;
    k->moveWork[kMoveWordC] = 1;
    k->animWork[kKunaiAnimSpeed] = kWallKunaiSpeed;
    return k;
}

// Starts inbound, moving left kReflectSpeed columns a turn in mp_lunate_reflection_bullet.
Entity* makeReflectingKunai(Entity* boss, int x, int y, int32_t sprite) {
    Entity* k = makeBullet(x, y, boss->x, boss->y, kKunaiFamily, sprite, kReflectMovement, kKunaiLook);
    k->moveWork[kReflectWordSpeed] = kReflectSpeed;
    k->moveWork[kReflectWordState] = kReflectInbound;
    k->animWork[kKunaiAnimSpeed] = kReflectSpeed;
    return k;
}

// Moves one column left every turn with no row change; prev starts at the boss.
Entity* makeHollinStar(Entity* boss, int x, int y) {
    Entity* star = makeBullet(x, y, boss->x, boss->y, kStarBulletFamily, 0, kXyMovement, kStarLook);
    star->moveWork[kMoveWordA] = -1;
    star->moveWork[kMoveWordB] = 0;
    star->moveWork[kMoveWordC] = 1;
    return star;
}

// Each call advances the ring's own turn count. While its generation is at most the stored burst
// limit, the ring travels on turns 1 and 2, buds on 3, bursts on 4 and is removed on 5. A ring
// past the limit never leaves the travel branch and ends only at the row limit.
int32_t mp_bloomingring(Entity* ring) {
    int32_t* w = ring->moveWork;
    if (w[kRingWordSetUp] == 0) w[kRingWordSetUp] = 1;
    // Pre-increment, so the first call sees t = 1.
    const int32_t t = ++w[kRingWordTurns];
    if (t >= kRingBudTurn && w[kRingWordGeneration] <= w[kRingWordLastBurst]) {
        if (t == kRingBudTurn) return kRingBud;
        if (t == kRingBurstTurn) {
            // A ring cancelled or spent this turn bursts into nothing.
            if ((ring->flags & kEntityConsumed) == 0) burstRing(ring);
            return kRingBursting;
        }
        // Any turn from 5 on: clear the ring first, then mark it consumed and knocked out. The
        // flags must come after dropAtOnce, which zeroes them.
        dropAtOnce(ring);
        ring->flags |= kEntityConsumed | kEntityKnockedOut;
        return kRingGone;
    }
    // Reached on turns 1 and 2, and on every turn of a ring beyond its burst limit.
    moveRing(ring);
    return kRingTravel;
}

// Inbound kunai move left by the speed word each turn until they pass the edge. Then they fold
// back and move right by the same speed on every later call; the return value is always 0.
int32_t mp_lunate_reflection_bullet(Entity* kunai) {
    int32_t* w = kunai->moveWork;
    if (w[kReflectWordState] != kReflectInbound) {
        kunai->x += w[kReflectWordSpeed];
        return 0;
    }
    kunai->x -= w[kReflectWordSpeed];
    // The edge it turns at: two columns left of the field's left bound.
    const int32_t edge = -game().fieldExtentLeft - 2;
    // Landing exactly on the edge still counts as inside; only x < edge turns the kunai.
    if (kunai->x >= edge) return 0;
    // On Easy the kunai on rows −1 and 1 do not come back: they are put at kReflectGoneColumn and
    // stay inbound.
    if (kunai->difficulty == kDifficultyEasy && (kunai->y == -1 || kunai->y == 1)) {
        kunai->x = kReflectGoneColumn;
        return 0;
    }
    // The overshoot folds back about edge - 0.5.
    kunai->x = 2 * edge - kunai->x - 1;
    // Worked example: with the edge at −10, a kunai at −9 moving 2 reaches −11 and is placed at
    // 2·(−10) − (−11) − 1 = −10, then heads right from the next call.
    w[kReflectWordState] = kReflectOutbound;
    return 0;
}

// ---- looks ----

namespace {

// Draw priorities: rings, rays and flowers at 10, slow kunai at 12, fast kunai at 13.
constexpr int kLowPriority = 10;
constexpr int kSlowKunaiPriority = 12;
constexpr int kFastKunaiPriority = 13;
// Blend parameter of the rays on the unlit frames of a burst; lit frames use kOpaque.
constexpr int kDimRay = 120;
// kLookWordSetUp indexes animWork and kLookRealAngle indexes animWorkReal, two different arrays,
// so both being 10 does not clash.
constexpr int kLookWordSetUp = 10;
constexpr int kLookRealAngle = 10;
constexpr int kFlowerPetals = 6;
// Petal distance from the centre before scaling by c; at frame 0 it is 16 × 1.777 ≈ 28.4.
constexpr double kFlowerRadius = 16.0;

// Frames since the current turn began, so every ease below restarts at each turn.
int frameNow() { return game().framesSinceTurn; }

double degreesOf(double radiansValue) { return radiansValue * 180.0 / std::numbers::pi; }

// Same parity of x + y, negative cells included.
bool sameParity(int a, int b) { return ((a - b) & 1) == 0; }

}  // namespace

// Draws a kunai turned along its travel: the heading from prev to the current cell plus 180
// degrees. The angle is kept in animWorkReal, so a kunai that has not moved keeps its last angle.
// Moving 2 columns left gives atan2(0, −2) = 180 degrees, drawn at 360.
int32_t ap_kunaiBullets(Entity* kunai, DrawField* field) {
    const ScreenPoint at = glidePosition(*kunai);
    double& angle = kunai->animWorkReal[kLookRealAngle];
    if (kunai->animWork[kLookWordSetUp] == 0) {
        kunai->animWork[kLookWordSetUp] = 1;
        angle = 0.0;
    }
    if (kunai->x != kunai->prevX || kunai->y != kunai->prevY) {
        angle = degreesOf(std::atan2(kunai->y - kunai->prevY, kunai->x - kunai->prevX)) + 180.0;
    }
    // Look speeds above 1 show sprite id+1 on frames 0–1 of every four and id on frames 2–3. Speed
    // 1 draws the plain id at the lower priority, with a different stretch.
    if (kunai->animWork[kKunaiAnimSpeed] > 1) {
        const StringCode id = kunai->spriteId + (frameNow() % 4 < 2 ? 1 : 0);
        field->queueSprite({.family = kunai->kind, .id = id, .priority = kFastKunaiPriority, .x = at.x,
                            .y = at.y, .scaleX = 1.666, .scaleY = 1.111, .angle = angle, .originX = 0.5,
                            .originY = 0.5});
    } else {
        field->queueSprite({.family = kunai->kind, .id = kunai->spriteId, .priority = kSlowKunaiPriority,
                            .x = at.x, .y = at.y, .scaleX = 1.333, .scaleY = 1.444, .angle = angle,
                            .originX = 0.5, .originY = 0.5});
    }
    return 0;
}

// While bursting, the ring blinks between sprite id+1 and id every three frames and draws one ray
// per burst angle from ringBurstAngles, matching the children mp_bloomingring makes. Otherwise one
// sprite eases its scale within the turn: travelling from 2.5 to 1.444, budding from 3.333 to
// 1.444 and gone from 1.444 to 0, each reaching its last value when the ease reaches 1.
int32_t ap_bloomingring(Entity* ring, DrawField* field) {
    const ScreenPoint at = glidePosition(*ring);
    const int f = frameNow();
    if (ring->animWork[kLookWordSetUp] == 0) {
        ring->animWork[kLookWordSetUp] = 1;
        ring->animWorkReal[kLookRealAngle] = 0.0;
    }
    if (ring->pose == kRingBursting) {
        // Frames 0–2 are lit and 3–5 dim, repeating.
        const bool lit = f % 6 < 3;
        field->queueSprite({.family = ring->kind, .id = ring->spriteId + (lit ? 1 : 0),
                            .priority = kLowPriority, .x = at.x, .y = at.y, .originX = 0.5, .originY = 0.5});
        int32_t angles[5];
        const int n = ringBurstAngles(ring, angles);
        for (int i = 0; i < n; ++i) {
            field->queueSprite({.family = kHollinRayFamily, .priority = kLowPriority, .x = at.x, .y = at.y,
                                .scaleX = 0.75, .scaleY = 0.75, .angle = static_cast<double>(angles[i]),
                                .originX = -1.0, .originY = 0.5, .blendParam = lit ? kOpaque : kDimRay});
        }
        return 0;
    }
    const double e = EaseOutQuad01(f / 15.0);
    double scale = 2.5 - 1.056 * e;
    if (ring->pose == kRingBud) scale = 3.333 - 1.889 * e;
    else if (ring->pose == kRingGone) scale = 1.444 - 1.444 * e;
    field->queueSprite({.family = ring->kind, .id = ring->spriteId, .priority = kLowPriority, .x = at.x,
                        .y = at.y, .scaleX = scale, .scaleY = scale,
                        .angle = ring->animWorkReal[kLookRealAngle], .originX = 0.5, .originY = 0.5});
    return 0;
}

// Scale c eases from 1.777 to 1.111 within each turn. If the flower's column plus row has the same
// parity as the player's, it draws six alpha petals at radius 16·c turning from −30 toward −210
// degrees over 25 frames, plus a centre jittered up to one unit each way. Otherwise it draws an
// additive body with six petals turning from 30 toward 90 degrees over 15 frames.
int32_t ap_flowerish(Entity* flower, DrawField* field) {
    const ScreenPoint at = glidePosition(*flower);
    const int f = frameNow();
    const double c = 1.777 - 0.666 * EaseOutQuad01(f / 15.0);
    const Entity& player = game().activeWorld().player;
    // sameParity works on the difference, so negative cells compare correctly: −3 and 1 differ by
    // −4 and match.
    if (sameParity(flower->x + flower->y, player.x + player.y)) {
        const double turn = -30.0 - 180.0 * EaseOutQuad01(f / 25.0);
        for (int k = 1; k <= kFlowerPetals; ++k) {
            // k runs from 1 to 6, so the petals sit at turn + 60 through turn + 360, one full
            // circle.
            const double p = turn + 60.0 * k;
            field->queueSprite({.family = kTrioBulletFamilyB, .id = kFlowerPetal, .priority = kLowPriority,
                                .x = at.x + kFlowerRadius * c * std::cos(radians(p)),
                                .y = at.y + kFlowerRadius * c * std::sin(radians(p)), .scaleX = c / 3.0,
                                .scaleY = c / 3.0, .angle = p, .originX = 0.5, .originY = 0.5,
                                .blendMode = kBlendAlpha});
        }
        // Each drawn frame takes two numbers from the shared generator for the centre's jitter.
        RNG_dxlib& rng = RNG_dxlib::GetInstance();
        const double j1 = rng.FloatRange(-1.0f, 1.0f);
        const double j2 = rng.FloatRange(-1.0f, 1.0f);
        field->queueSprite({.family = kTrioBulletFamilyB, .id = kFlowerCentre, .priority = kLowPriority,
                            .x = at.x + j1, .y = at.y + j2, .scaleX = c, .scaleY = c, .originX = 0.5,
                            .originY = 0.5, .blendMode = kBlendAlpha});
        return 0;
    }
    field->queueSprite({.family = flower->kind, .id = flower->spriteId, .priority = kLowPriority, .x = at.x,
                        .y = at.y, .scaleX = c, .scaleY = c, .originX = 0.5, .originY = 0.5,
                        .blendMode = kBlendAdd});
    const double turn = 30.0 + 60.0 * EaseOutQuad01(f / 15.0);
    for (int k = 1; k <= kFlowerPetals; ++k) {
        const double p = turn + 60.0 * k;
        field->queueSprite({.family = flower->kind, .id = flower->spriteId, .priority = kLowPriority,
                            .x = at.x + kFlowerRadius * c * std::cos(radians(p)),
                            .y = at.y + kFlowerRadius * c * std::sin(radians(p)), .scaleX = c / 3.0,
                            .scaleY = c / 3.0, .angle = p, .originX = 0.5, .originY = 0.5,
                            .blendMode = kBlendAdd});
    }
    return 0;
}
