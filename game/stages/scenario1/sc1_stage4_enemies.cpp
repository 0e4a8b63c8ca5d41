/*
 * Per-turn movement handlers for the stage's balls, fairies and carrier, plus per-frame drawings
 * for them and their bullets. Each movement handler first calls turnGoesOn, which drops loot on
 * the killing turn and stops a dying enemy. It then uses initialiseOnce to clear its counters on
 * the first turn while leaving alone any words the spawning script preset; all of its state lives
 * in moveWork. Bullets come from fire(), which copies a Recipe's xy step into the projectile's
 * moveWork and sets its previous cell so it can slide into place. The drawings read
 * framesSinceTurn, ease each entity from its previous cell to its current one with easedCell, and
 * queue sprites into the DrawField, keeping per-entity frame state in animWork and animWorkReal.
 */
#include "game/stages/scenario1/sc1_stage4_enemies.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "engine/base/look_basics.h"
#include "engine/base/random_generators.h"
#include "engine/media/draw_field.h"
#include "game/hud/stage_hud.h"
#include "game/player/random_drops.h"
#include "game/stages/scenario1/sc1_stage1_enemies.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/entities/game_control.h"
#include "game/world/looks/defeat_motions.h"
#include "game/world/looks/look_helpers.h"
#include "game/world/looks/particle_looks.h"

namespace {

// Movement key given to every projectile made by fire(); fire() stores its dx, dy, period, delay
// and lifetime in moveWork[0] to [4].
constexpr StringCode kXyMovement = StrCode("mp_xy_movement");
constexpr StringCode kTalismanLook = StrCode("ap_ofudaBullet_speedy");
constexpr StringCode kStraightLook = StrCode("ap_generic_bullet_straight");
constexpr int32_t kBulletDamage = 1;
constexpr int32_t kForever = 999;  // an xy bullet's lifetime when none is given
// The zig-zag fairy turns back on these rows, and the sweeper sweeps to them; mp_fairy_s4_03
// negates one to get the other, which relies on the two being symmetric.
constexpr int kEdgeRowTop = -2;
constexpr int kEdgeRowBottom = 2;

// --- recipes -------------------------------------------------------------------

struct XyMove {
    // Copied into moveWork[0..3] by fire(). layWall passes its own volley delay in place of
    // `delay`; fireFrom, fireInPlace and the zig-zag volley pass this one.
    int32_t dx, dy, period, delay;
};

// group becomes the projectile's kind, sprite its spriteId, look its animationKey, and move its xy
// step.
struct Recipe {
    StringCode group;
    int32_t sprite;
    StringCode look;
    XyMove move;
};

// Talismans of the balls: T (delay by volley), T1, and the orbit shots.
constexpr Recipe kTalismanT = {kTalismanBulletGroup, 0, kTalismanLook, {-3, 0, 1, 0}};
constexpr Recipe kTalismanT1 = {kTalismanBulletGroup, 0, kTalismanLook, {-3, 0, 1, 1}};
// O12 steps one column toward smaller x per period and O10 steps two, so on NORMAL and above the
// pair fired from one cell spreads apart as it travels.
constexpr Recipe kOrbitShotO12 = {kTalismanBulletGroup, 12, kTalismanLook, {-1, 0, 1, 0}};
constexpr Recipe kOrbitShotO10 = {kTalismanBulletGroup, 10, kTalismanLook, {-2, 0, 1, 0}};
// Straight bullets of the carrier (delay by volley) and the fairies.
constexpr Recipe kCarrierC = {kStraightBulletGroup, 0, kStraightLook, {-3, 0, 1, 0}};
// F2, G and L move toward smaller x and F6 and R toward larger x. The fairy and column shots wait
// three turns before moving, and the sweep shots wait one.
constexpr Recipe kFairyF2 = {kStraightBulletGroup, 2, kStraightLook, {-1, 0, 1, 3}};
constexpr Recipe kFairyF6 = {kStraightBulletGroup, 6, kStraightLook, {1, 0, 1, 3}};
constexpr Recipe kColumnG = {kStraightBulletGroup, 0, kStraightLook, {-1, 0, 1, 3}};
constexpr Recipe kSweepR = {kStraightBulletGroup, 17, kStraightLook, {1, 0, 1, 1}};
constexpr Recipe kSweepL = {kStraightBulletGroup, 4, kStraightLook, {-1, 0, 1, 1}};

// The wall volleys fire on turns 2, 3 and 4; their delays make all three
// start moving together.
constexpr int kFirstVolleyTurn = 2;
constexpr int kLastVolleyTurn = 4;
// Indexed by v = turn - kFirstVolleyTurn, the same v that wallOffsets receives; for example, turn
// 3 gives v 1 and a delay of 2.
constexpr int32_t kVolleyDelays[3] = {3, 2, 1};

// Places a new projectile on (x, y) with its previous cell set to (prevX, prevY), so the drawings
// ease it from there on its first turn. The projectile is returned, but no caller here uses it.
Entity* fire(int x, int y, const Recipe& r, int prevX, int prevY, int32_t delay) {
    Entity* p = createProjectile();
    p->x = x;
    p->y = y;
    p->prevX = prevX;
    p->prevY = prevY;
    p->attackLevel = kBulletDamage;
    p->kind = r.group;
    p->spriteId = static_cast<StringCode>(r.sprite);
    p->animationKey = r.look;
    p->movementKey = kXyMovement;
    p->moveWork[0] = r.move.dx;
    p->moveWork[1] = r.move.dy;
    p->moveWork[2] = r.move.period;
    p->moveWork[3] = delay;
    p->moveWork[4] = kForever;
    return p;
}

// Slides out of the shooter's cell.
void fireFrom(const Entity* shooter, int x, int y, const Recipe& r) {
    fire(x, y, r, shooter->x, shooter->y, r.move.delay);
}

// Starts on the shooter's own cell, without a slide.
void fireInPlace(const Entity* shooter, const Recipe& r) {
    fire(shooter->x, shooter->y, r, shooter->x, shooter->y, r.move.delay);
}

// --- the prologue ----------------------------------------------------------------

// Drops on the turn the HP ran out; false while dying.
bool turnGoesOn(Entity* e, bool carrier) {
    // The carrier passes true and drops its stage item kind; every other enemy drops a plain
    // pickup.
    if (e->flags & kEntityKilled) {
        if (carrier) dropCarrierItems(e, kCarrier09DropKind, 0);
        else dropPickup(e, 0, 0);
    }
    return !e->isDying();
}

// On the first turn sets the mark and clears the counters; true then.
bool initialiseOnce(Entity* e, int markSlot, std::initializer_list<int> counterSlots) {
    // Only the listed counters are zeroed. Words the script wrote before the first turn (orbit
    // phase, first sweep, zig-zag direction) therefore survive initialisation.
    if (e->moveWork[markSlot] != 0) return false;
    e->moveWork[markSlot] = 1;
    for (int slot : counterSlots) e->moveWork[slot] = 0;
    return true;
}

// The balls' and the carrier's words: [0] mark, [1] turn counter, [2] the
// vertical direction, down from a row at or above the middle.
enum WallWord : int { kWallMark = 0, kWallTurn = 1, kWallDirection = 2 };

int wallTurn(Entity* e) {
    // Direction is chosen once from the spawn row, e.g. a ball spawned on row -2 gets 1 and a ball
    // on row 2 gets -1. The first call returns turn 1.
    if (initialiseOnce(e, kWallMark, {kWallTurn})) e->moveWork[kWallDirection] = e->y <= 0 ? 1 : -1;
    return ++e->moveWork[kWallTurn];
}

// --- volley walls ------------------------------------------------------------------

// Column offsets of a wall volley by difficulty, for volley v (0 .. 2).
int wallOffsets(const Entity* e, bool ball, int v, int out[3]) {
    // Easy balls fire one bullet per volley, at -2, -1 and -2 for v 0, 1 and 2. Otherwise EASY and
    // NORMAL fire at -2 and -1, and HARD and above add 0. The return value is the number of filled
    // entries.
    if (ball && e->difficulty == kDifficultyEasy) {
        out[0] = v == 1 ? -1 : -2;
        return 1;
    }
    out[0] = -2;
    out[1] = -1;
    if (e->difficulty < kDifficultyHard) return 2;
    out[2] = 0;
    return 3;
}

// Turns 2 to 4 lay the wall on three rows; true on those turns.
bool layWall(Entity* e, int t, bool ball, const Recipe& r) {
    // Worked case: a ball spawned on row -2 with direction 1 fires on row -2 at turn 2 and moves
    // to -1, fires on -1 at turn 3 and moves to 0, then fires on 0 at turn 4. On turn 1 and after
    // turn 4 it returns false.
    if (t < kFirstVolleyTurn || t > kLastVolleyTurn) return false;
    const int v = t - kFirstVolleyTurn;
    int offsets[3];
    const int n = wallOffsets(e, ball, v, offsets);
    for (int i = 0; i < n; ++i) fire(e->x + offsets[i], e->y, r, e->x, e->y, kVolleyDelays[v]);
    // The step after the last volley is skipped, so the shooter stays on its third row when it
    // leaves.
    if (t < kLastVolleyTurn) e->y += e->moveWork[kWallDirection];
    return true;
}

// --- the orbit -----------------------------------------------------------------------

// The diamond of radius 2 around the centre, one point a turn.
constexpr int kOrbitPoints = 8;
// Consecutive entries, including last to first, are one diagonal step apart, so the ball moves one
// diagonal cell each turn around its centre.
constexpr int kOrbitOffsets[kOrbitPoints][2] = {
    {-1, -1}, {-2, 0}, {-1, 1}, {0, 2}, {1, 1}, {2, 0}, {1, -1}, {0, -2},
};

// Slot 1 is written by the leave signal and slot 2 holds a phase set before the first turn. That
// is why the mark and counters start at 3 and initialiseOnce leaves 1 and 2 alone.
enum OrbitWord : int {
    kOrbitSignal = 1,
    kOrbitPhase = 2,
    kOrbitMark = 3,
    kOrbitTurn = 4,
    kOrbitCentreX = 5,
    kOrbitCentreY = 6,
};

constexpr int kOrbitLeaveStep = 3;
constexpr int kBallLeaveStep = 2;
// mp_ball_s4_03 runs its zig-zag for this many turns and then leaves at kBallLeaveStep columns a
// turn.
constexpr int kZigZagTurns = 9;

// --- fairies -----------------------------------------------------------------------------

enum FairyWord : int { kFairyMark = 0, kFairyTurn = 1, kFairyDirection = 2 };

// The zig-zag fairy's volley: cell offsets, recipe and the slide's start.
struct VolleyShot {
    // dx and dy are offsets from the fairy's cell after this turn's move. The slide starts at
    // prevDx columns over but always on the fairy's row, so shots with dy ≠ 0 slide diagonally.
    int8_t dx, dy;
    const Recipe* recipe;
    int8_t prevDx;  // the bullet slides from this column offset
};

constexpr VolleyShot kEasyVolley[] = {{-2, -1, &kFairyF2, 0}, {-2, 1, &kFairyF2, 0}};
constexpr VolleyShot kNormalVolley[] = {{-2, -1, &kFairyF2, 0}, {-2, 1, &kFairyF2, 0}, {0, 0, &kFairyF6, 0}};
constexpr VolleyShot kHardVolley[] = {
    {-2, -1, &kFairyF2, 0}, {-2, 0, &kFairyF2, 0}, {-2, 1, &kFairyF2, 0}, {0, 0, &kFairyF6, 0}};
// On LUNATIC, three F2 shots sit two columns back on rows -1 to 1. One F6 sits on the fairy's
// cell, sliding from one column back, and another sits one column ahead.
constexpr VolleyShot kLunaticVolley[] = {{-2, -1, &kFairyF2, 0}, {-2, 0, &kFairyF2, 0}, {-2, 1, &kFairyF2, 0},
                                         {0, 0, &kFairyF6, -1},  {1, 0, &kFairyF6, 0}};

std::span<const VolleyShot> zigZagVolley(int difficulty) {
    switch (difficulty) {
        case kDifficultyEasy: return kEasyVolley;
        case kDifficultyNormal: return kNormalVolley;
        case kDifficultyHard: return kHardVolley;
        case kDifficultyLunatic: return kLunaticVolley;
        default: return {};  // NIGHTMARE: it never fires
    }
}

// The seeker fires on turns 4 and 5, from two columns toward smaller x, and from turn 5 on it
// moves two columns a turn toward larger x.
constexpr int kSeekerVolleyTurn = 4;
constexpr int kSeekerLastVolleyTurn = 5;
constexpr int kSeekerLeaveStep = 2;
constexpr int kSeekerColumnAhead = -2;

// One turn of the row seeker; `follow` takes the player's row on turn 1.
int32_t rowSeekerTurn(Entity* e, bool follow) {
    if (!turnGoesOn(e, false)) return 0;
    initialiseOnce(e, kFairyMark, {kFairyTurn});
    const int t = ++e->moveWork[kFairyTurn];
    // The player's row is taken before any volley, so the volleys on turns 4 and 5 centre on that
    // row.
    if (t == 1 && follow) e->y = GameControl::GetInstance().activeWorld().player.y;
    const int x = e->x + kSeekerColumnAhead;
    // EASY fires rows y-1 to y+1 on turn 4 and only row y on turn 5. Other difficulties fire rows
    // y-2 to y+2 on both turns.
    if (e->difficulty == kDifficultyEasy) {
        if (t == kSeekerVolleyTurn) {
            for (int dy = -1; dy <= 1; ++dy) fireFrom(e, x, e->y + dy, kColumnG);
        } else if (t == kSeekerLastVolleyTurn) {
            fireFrom(e, x, e->y, kColumnG);
        }
    } else if (t == kSeekerVolleyTurn || t == kSeekerLastVolleyTurn) {
        for (int dy = -2; dy <= 2; ++dy) fireFrom(e, x, e->y + dy, kColumnG);
    }
    if (t >= kSeekerLastVolleyTurn) e->x += kSeekerLeaveStep;
    return 0;
}

// The very fast fairy's words.
enum SweeperWord : int {
    // Word 0 is preset by the script and word 1 is written by its leave signal. The mark and
    // counters therefore sit at 2 and above.
    kSweeperFirstSweep = 0,
    kSweeperSignal = 1,
    kSweeperMark = 2,
    kSweeperSpawnX = 3,
    kSweeperSpawnY = 4,
    kSweeperTurn = 5,
    kSweeperMoves = 6,
};

constexpr int kSignalledJump = 99;

// Whether the sweep fires on `row`: the pattern flips every second sweep.
bool sweepFiresOn(const Entity* e, int row) {
    // p flips every time the move counter passes an even number. With moves 0 or 1 it fires on
    // rows -2 to 0; with 2 or 3 on rows 0 to 2 (1 to 2 on EASY); with 4 or 5 on -2 to 0 again.
    // Each 4-turn cycle adds two moves, so both sweeps in a cycle share one pattern.
    const int p = (e->moveWork[kSweeperMoves] / 2) % 2;
    if (p == 0) return row >= -2 && row <= 0;
    if (e->difficulty == kDifficultyEasy) return row >= 1 && row <= 2;
    return row >= 0 && row <= 2;
}

// The whole sweep to the edge happens within one turn, firing an in-place bullet on every row it
// touches that the pattern allows. From row 0 toward -2 with p 0, it fires on rows 0, -1 and -2.
void sweepToward(Entity* e, int edgeRow, const Recipe& r) {
    if (sweepFiresOn(e, e->y)) fireInPlace(e, r);
    while (e->y != edgeRow) {
        e->y += e->y < edgeRow ? 1 : -1;
        if (sweepFiresOn(e, e->y)) fireInPlace(e, r);
    }
}

// The swing of the move counter's size, and far off the field once told to leave.
void swing(Entity* e, int direction) {
    // Each swing is one column longer than the last. From a fresh counter the swings are +1, -2,
    // +3, -4, so the fairy drifts further each cycle.
    int& c = e->moveWork[kSweeperMoves];
    e->x += direction * (c + 1);
    ++c;
    // Once signalled, every later swing adds a further 99 columns in its direction.
    if (e->moveWork[kSweeperSignal] == kStage4LeaveSignal) e->x += direction * kSignalledJump;
}

// --- drawing -----------------------------------------------------------------------------

constexpr int kHpBarClearance = 36;  // the sprite size the HP bar keeps clear of

// Sprite ids within the entity's own kind family.
enum BodySprite : int { kBodySprite = 0, kSatelliteSprite = 1, kHurtSprite = 2 };

constexpr int kBodyPriority = 11;
constexpr int kSatellitePriority = 10;
constexpr int kTalismanPriority = 12;
constexpr int kTalismanTrailPriority = 11;
constexpr int kTelegraphPriority = 15;

// The ball eases over 7.5 frames and hops 24 screen units, rising for 3.75 frames and falling for
// 3.75. A shaking ball hops 1.5 times as high, i.e. 36.
constexpr double kBallSlideFrames = 7.5;
constexpr double kBallHop = 24.0;
constexpr double kBallRise = 3.75;
constexpr double kBallFall = 3.75;
constexpr double kShakeHopFactor = 1.5;
constexpr int kShakeLow = -3;
constexpr int kShakeHigh = 3;  // excluded
// Five satellites 72 degrees apart make a full circle of radius 13. They spin 11.11 degrees per
// counted frame, divided by one more than the divisor word.
constexpr int kSatellites = 5;
constexpr double kSatelliteRadius = 13.0;
constexpr double kSatelliteSpacing = 72.0;
constexpr double kSatelliteSpin = 11.11;

// The fast fairy's 32 afterimages trail 0.15 frames apart, so the oldest is 4.8 frames behind the
// body.
constexpr int kAfterimages = 32;
constexpr double kAfterimageStep = 0.15;
constexpr double kFairySlideFrames = 5.0;
constexpr double kFairyHop = 4.0;
constexpr double kFairyRise = 3.0;
constexpr double kFairyFall = 4.0;
constexpr int kAfterimageAlpha = 48;

// The trail has 12 images 0.25 frames apart, shrinking from 1.33 toward 1.0 and losing up to 95 of
// alpha. ap_trail uses the 180-degree standing angle.
constexpr double kTalismanSlideFrames = 5.0;
constexpr double kTalismanScale = 1.33;
constexpr double kTalismanTrailShrink = 0.33;
constexpr int kTalismanTrailImages = 12;
constexpr double kTalismanTrailStep = 0.25;
constexpr int kTalismanTrailFade = 95;
constexpr double kStandingAngle = 180.0;

// The line is hidden on frames divisible by 3. It holds alpha 140 until frame 12, then fades
// linearly to 0 at frame 30, and its length is the x scale of a dot sprite.
constexpr int kTelegraphBlink = 3;
constexpr int kTelegraphAlpha = 140;
constexpr double kTelegraphFadeStart = 12.0;
constexpr double kTelegraphFadeFrames = 18.0;
constexpr double kTelegraphLength = 200.0;

struct TelegraphStroke {
    double width;
    int colour;
};
// Queued in this order with the same length, angle and alpha; only the width and colour differ.
constexpr TelegraphStroke kTelegraphStrokes[] = {{4.0, 0xFFFFFF}, {3.0, 0x000000}, {2.0, 0x22CC00}};

// ap_trail stays opaque for 10 of its own frames and is fully faded after 26.
constexpr double kTrailFadeStart = 10.0;
constexpr double kTrailFadeFrames = 16.0;

// The look's work slots.
constexpr int kSpinCounter = 0;      // animWork: the ball's frame count
// kSpinCounter and kSpinDivisor share index 0, and kAngleMark and kAngleSlot share 10, because
// each pair lives in a different array. The shake counter only advances here once it is nonzero,
// and it is zeroed on death.
constexpr int kShakeCounter = 1;     // animWork: a followed ball's shake
constexpr int kSpinDivisor = 0;      // animWorkReal: slows the satellites
constexpr int kAngleMark = 10;       // animWork: the angle has been set
constexpr int kAngleSlot = 10;       // animWorkReal: the talisman's angle
constexpr int kLifeFrames = 11;      // animWork: the trail image's frames

// The pixel of the turn-start cell moved toward the current cell's by the
// ease-out at time p over `frames`.
ScreenPoint easedCell(const Entity& e, double p, double frames) {
    // Position in cells is prev + (current - prev)·t, then converted to pixels from the field
    // origin. For example, prevX 9, x 8 and t 0.5 put it at column 8.5.
    const GameControl& g = GameControl::GetInstance();
    const double t = EaseOutQuad01(p / frames);
    return {g.fieldOriginX + (e.prevX + (e.x - e.prevX) * t) * g.cellSize,
            g.fieldOriginY + (e.prevY + (e.y - e.prevY) * t) * g.cellSize};
}

// A hop of height h: rising over `rise` frames, falling over `fall`.
double hopOffset(double p, double h, double rise, double fall) {
    // Rises eased to -h, then returns as h(c² - 1) with c clamped to 0..1. For h 24 and rise and
    // fall 3.75: at p 3.75 the offset is -24, at p 5.625 it is -18, and from p 7.5 on it is 0.
    if (p < rise) return -h * EaseOutQuad01(p / rise);
    const double c = Clamp01((p - rise) / fall);
    return h * (c * c - 1.0);
}

bool flyKnockedOut(Entity* e, double& x, double& y, double& angle) {
    // Callers treat a true result as the dying case and draw at the x, y and angle it leaves.
    return knockoutFlight(e, x, y, angle, 17, 18, 19, 15, 16, 17, 18, 19);
}

void drawHpAndGuard(Entity* e, DrawField* field, const ScreenPoint& at) {
    drawEnemyHPBar(e, at.x, at.y, kHpBarClearance, 1.0, 1.0);
    drawGuardBreak(e, field, static_cast<int>(at.x), static_cast<int>(at.y),
                   GameControl::GetInstance().framesSinceTurn);
}

void drawSatellites(Entity* e, DrawField* field, const ScreenPoint& centre) {
    // For example, a frame count of 9 with divisor 0 gives a = 99.99 degrees, and the five
    // satellites sit at a plus 72, 144, 216, 288 and 360. Each sprite is also rotated by its own
    // angle.
    const double a = e->animWork[kSpinCounter] * kSatelliteSpin / (e->animWorkReal[kSpinDivisor] + 1.0);
    for (int k = 1; k <= kSatellites; ++k) {
        const double angle = radians(a + kSatelliteSpacing * k);
        field->queueSprite({.family = e->kind, .id = kSatelliteSprite, .priority = kSatellitePriority,
                            .x = centre.x + kSatelliteRadius * std::cos(angle),
                            .y = centre.y + kSatelliteRadius * std::sin(angle), .angle = angle,
                            .originX = 0.5, .originY = 0.5, .blendMode = kBlendAlpha});
    }
}

// The talisman's angle (degrees): 0 until it first leaves its turn-start
// cell, then pointing back along its move.
double talismanAngle(Entity* e, double standing) {
    // The angle is kept in animWorkReal, so a talisman that stops moving keeps its last heading.
    // It is atan2 of the move plus 180: a move toward smaller x gives 360, and a move toward
    // larger x gives 180.
    double& angle = e->animWorkReal[kAngleSlot];
    if (e->animWork[kAngleMark] == 0) {
        e->animWork[kAngleMark] = 1;
        angle = standing;
    }
    if (e->x != e->prevX || e->y != e->prevY) {
        angle = std::atan2(e->y - e->prevY, e->x - e->prevX) * 180.0 / 3.14159265358979323846 + 180.0;
    }
    return angle;
}

void drawTalisman(Entity* e, DrawField* field) {
    const double p = GameControl::GetInstance().framesSinceTurn;
    // Passing 0 as the standing angle means a talisman that has not yet left its cell is drawn at
    // 0 degrees.
    const double angle = radians(talismanAngle(e, 0.0));
    const ScreenPoint at = easedCell(*e, p, kTalismanSlideFrames);
    field->queueSprite({.family = e->kind, .id = e->spriteId, .priority = kTalismanPriority, .x = at.x,
                        .y = at.y, .scaleX = kTalismanScale, .scaleY = kTalismanScale, .angle = angle,
                        .originX = 0.5, .originY = 0.5});
    // Each trail image samples the same ease 0.25 frames earlier. Image 11 sits 2.75 frames back
    // at scale 1.0275, and its fade is 95·11/12, which integer division makes 87.
    for (int i = 0; i < kTalismanTrailImages; ++i) {
        const ScreenPoint trail = easedCell(*e, p - kTalismanTrailStep * i, kTalismanSlideFrames);
        const double scale = kTalismanScale - kTalismanTrailShrink * i / kTalismanTrailImages;
        field->queueSprite({.family = e->kind, .id = e->spriteId, .priority = kTalismanTrailPriority,
                            .x = trail.x, .y = trail.y, .scaleX = scale, .scaleY = scale, .angle = angle,
                            .originX = 0.5, .originY = 0.5, .blendMode = kBlendAddX4,
                            .blendParam = kOpaque - kTalismanTrailFade * i / kTalismanTrailImages});
    }
}

}  // namespace

// --- balls -------------------------------------------------------------------------------

int32_t mp_ball_s4_01(Entity* e) {
    // Turn 1 only initialises, turns 2 to 4 lay the wall, and from turn 5 on the ball moves two
    // columns a turn toward larger x.
    if (!turnGoesOn(e, false)) return 0;
    const int t = wallTurn(e);
    if (!layWall(e, t, true, kTalismanT) && t > kLastVolleyTurn) e->x += kBallLeaveStep;
    return 0;
}

int32_t mp_ball_s4_02(Entity* e) {
    if (!turnGoesOn(e, false)) return 0;
    // The centre is the cell the ball stands on when it first moves. The phase in word 2 is left
    // as the spawner set it.
    if (initialiseOnce(e, kOrbitMark, {kOrbitTurn})) {
        e->moveWork[kOrbitCentreX] = e->x;
        e->moveWork[kOrbitCentreY] = e->y;
    }
    const int t = ++e->moveWork[kOrbitTurn];
    if (e->moveWork[kOrbitSignal] == kStage4LeaveSignal) {
        e->x += kOrbitLeaveStep;
    } else {
        // The double modulo keeps the index in 0..7 even for a negative sum. For example, phase 2
        // on turn 1 gives index 3, so the ball is drawn at centre + (0, 2).
        const int i = ((e->moveWork[kOrbitPhase] + t) % kOrbitPoints + kOrbitPoints) % kOrbitPoints;
        e->x = e->moveWork[kOrbitCentreX] + kOrbitOffsets[i][0];
        e->y = e->moveWork[kOrbitCentreY] + kOrbitOffsets[i][1];
    }
    // Shots are fired on turns 1, 5, 9 and so on, from the cell reached this turn, and this
    // continues while leaving.
    if (t % 4 == 1) {
        fireInPlace(e, kOrbitShotO12);
        if (e->difficulty >= kDifficultyNormal) fireInPlace(e, kOrbitShotO10);
    }
    return 0;
}

// Odd turns fire and even turns step one row. Over its 9 turns, a ball starting on row -2 fires
// five volleys and ends on row 2; from turn 10 it leaves.
int32_t mp_ball_s4_03(Entity* e) {
    if (!turnGoesOn(e, false)) return 0;
    const int t = wallTurn(e);
    if (t > kZigZagTurns) {
        e->x += kBallLeaveStep;
        return 0;
    }
    if (t % 2 == 0) {
        e->y += e->moveWork[kWallDirection];
        return 0;
    }
    // One talisman on EASY, growing to four on LUNATIC, covering x-2 to x+1.
    fireFrom(e, e->x - 2, e->y, kTalismanT1);
    if (e->difficulty >= kDifficultyNormal) fireFrom(e, e->x - 1, e->y, kTalismanT1);
    if (e->difficulty >= kDifficultyHard) fireFrom(e, e->x, e->y, kTalismanT1);
    if (e->difficulty >= kDifficultyLunatic) fireFrom(e, e->x + 1, e->y, kTalismanT1);
    return 0;
}

// --- fairies and the carrier ---------------------------------------------------------------

int32_t mp_fairy_s4_01(Entity* e) {
    if (!turnGoesOn(e, false)) return 0;
    int& direction = e->moveWork[kFairyDirection];
    // A direction the script preset is kept; only 0 is replaced from the spawn row. Note that y -=
    // direction, so 1 here moves toward smaller rows.
    if (initialiseOnce(e, kFairyMark, {kFairyTurn}) && direction == 0) direction = e->y <= 0 ? 1 : -1;
    const int t = ++e->moveWork[kFairyTurn];
    --e->x;
    // From spawn row -2 with direction 1: turn 1 only steps left, turn 2 flips direction on the
    // edge row and moves to row -1, and later turns keep stepping until the other edge.
    if (t >= 2) {
        if (e->y == kEdgeRowTop || e->y == kEdgeRowBottom) direction = -direction;
        e->y -= direction;
    }
    // Volleys come on odd turns, from the cell reached after this turn's move.
    if (t % 2 == 0) return 0;
    for (const VolleyShot& s : zigZagVolley(e->difficulty)) {
        fire(e->x + s.dx, e->y + s.dy, *s.recipe, e->x + s.prevDx, e->y, s.recipe->move.delay);
    }
    return 0;
}

int32_t mp_fairy_s4_02(Entity* e) { return rowSeekerTurn(e, true); }

int32_t mp_fairy_s4_02_noFollow(Entity* e) { return rowSeekerTurn(e, false); }

// Turn 1 is idle. Then with first sweep up: turn 2 sweeps to row -2 firing R, turn 3 swings +1,
// turn 4 sweeps to row 2 firing L, and turn 5 swings -1, repeating every four turns.
int32_t mp_fairy_s4_03(Entity* e) {
    if (!turnGoesOn(e, false)) return 0;
    if (initialiseOnce(e, kSweeperMark, {kSweeperTurn, kSweeperMoves})) {
        e->moveWork[kSweeperSpawnX] = e->x;
        e->moveWork[kSweeperSpawnY] = e->y;
    }
    const int t = ++e->moveWork[kSweeperTurn];
    if (t == 1) return 0;
    const int firstEdge = e->moveWork[kSweeperFirstSweep] == kFirstSweepUp ? kEdgeRowTop : kEdgeRowBottom;
    switch ((t - 1) % 4) {
        case 1: sweepToward(e, firstEdge, kSweepR); break;
        case 2: swing(e, 1); break;
        case 3: sweepToward(e, -firstEdge, kSweepL); break;
        default: swing(e, -1); break;
    }
    return 0;
}

int32_t mp_itemCarrier09(Entity* e) {
    if (!turnGoesOn(e, true)) return 0;
    const int t = wallTurn(e);
    // Unlike the balls, the carrier is treated as a non-ball, so EASY still gets two bullets a
    // volley. After its wall it moves one column a turn toward smaller x.
    if (!layWall(e, t, false, kCarrierC) && t > kLastVolleyTurn) --e->x;
    return 0;
}

// --- drawings ------------------------------------------------------------------------------

int32_t ap_onmyoBall(Entity* e, DrawField* field) {
    const double p = GameControl::GetInstance().framesSinceTurn;
    // Counts drawn frames to drive the satellites' spin, whether or not the ball is dying.
    ++e->animWork[kSpinCounter];
    ScreenPoint at = easedCell(*e, p, kBallSlideFrames);
    double angle = 0.0;
    const bool dying = flyKnockedOut(e, at.x, at.y, angle);
    int sprite = kBodySprite;
    bool mirror = false;
    // A dying ball draws its hurt sprite at the knockout pose, without hop or satellites, and its
    // shake is cleared.
    if (dying) {
        sprite = kHurtSprite;
        e->animWork[kShakeCounter] = 0;
    } else {
        double hop = kBallHop;
        int& shake = e->animWork[kShakeCounter];
        // While shaking, each frame jitters by -3 to 2 on each axis, hops higher, and mirrors on
        // every second frame.
        if (shake != 0) {
            ++shake;
            RNG_dxlib& rng = RNG_dxlib::GetInstance();
            at.x += rng.Range(kShakeLow, kShakeHigh);
            at.y += rng.Range(kShakeLow, kShakeHigh);
            hop *= kShakeHopFactor;
            mirror = shake % 2 == 0;
        }
        at.y += hopOffset(p, hop, kBallRise, kBallFall);
    }
    field->queueSprite({.family = e->kind, .id = static_cast<uint64_t>(sprite), .priority = kBodyPriority,
                        .x = at.x, .y = at.y, .angle = angle, .mirror = mirror, .originX = 0.5,
                        .originY = 0.5});
    drawHpAndGuard(e, field, at);
    if (!dying) drawSatellites(e, field, at);
    return 0;
}

int32_t ap_VERY_SPEEDY_zakofairy(Entity* e, DrawField* field) {
    const double p = GameControl::GetInstance().framesSinceTurn;
    const ScreenPoint base = easedCell(*e, p, kFairySlideFrames);
    ScreenPoint flown = base;
    double angle = 0.0;
    const bool dying = flyKnockedOut(e, flown.x, flown.y, angle);
    ScreenPoint at{};
    // Images are queued oldest first, so the opaque body (k = 0) comes last and `at` ends at its
    // position for the HP bar.
    for (int k = kAfterimages; k >= 0; --k) {
        const double t = p - kAfterimageStep * k;
        at = easedCell(*e, t, kFairySlideFrames);
        // A dying fairy's images all move by the knockout offset measured at the current frame,
        // instead of hopping.
        if (dying) {
            at.x += flown.x - base.x;
            at.y += flown.y - base.y;
        } else {
            at.y += hopOffset(t, kFairyHop, kFairyRise, kFairyFall);
        }
        const bool afterimage = k > 0;
        field->queueSprite({.family = e->kind, .id = static_cast<uint64_t>(dying ? kHurtSprite : kBodySprite),
                            .priority = kBodyPriority, .x = at.x, .y = at.y, .angle = dying ? angle : 0.0,
                            .originX = 0.5, .originY = 0.5,
                            .blendMode = afterimage ? kBlendAdd : kBlendPremultAlpha,
                            .blendParam = afterimage ? kAfterimageAlpha : kOpaque});
    }
    drawHpAndGuard(e, field, at);
    return 0;
}

int32_t ap_ofudaBullet_speedy(Entity* e, DrawField* field) {
    drawTalisman(e, field);
    return 0;
}

int32_t ap_ofudaBullet_telegraph_direction(Entity* e, DrawField* field) {
    drawTalisman(e, field);
    const int p = GameControl::GetInstance().framesSinceTurn;
    // A pose of 0 draws no line, and blinking skips every third frame. The line starts from the
    // current cell's position, not the eased one.
    if (e->pose == 0 || p % kTelegraphBlink == 0) return 0;
    const ScreenPoint at = cellScreenPosition(e->x, e->y);
    // For example, frame 21 gives (21 - 12) / 18 = 0.5, so alpha is 70.
    const int alpha = static_cast<int>(
        kTelegraphAlpha - kTelegraphAlpha * Clamp01((p - kTelegraphFadeStart) / kTelegraphFadeFrames));
    for (const TelegraphStroke& s : kTelegraphStrokes) {
        field->queueSprite({.family = kDotFamily, .priority = kTelegraphPriority, .x = at.x, .y = at.y,
                            .scaleX = kTelegraphLength, .scaleY = s.width, .angle = radians(e->pose),
                            .originY = 0.5, .blendParam = alpha, .color = s.colour});
    }
    return 0;
}

int32_t ap_trail(Entity* e, DrawField* field) {
    // The angle is fixed on the first drawn frame (180 if the talisman has not moved) and is read
    // back from then on, so the trail never turns.
    const double angle = radians(e->animWork[kAngleMark] == 0 ? talismanAngle(e, kStandingAngle)
                                                              : e->animWorkReal[kAngleSlot]);
    const int n = ++e->animWork[kLifeFrames];
    const ScreenPoint at = easedCell(*e, GameControl::GetInstance().framesSinceTurn, kTalismanSlideFrames);
    // Counts the image's own frames, not the turn's. At n 18 the fade is (18 - 10) / 16 = 0.5,
    // giving half opacity.
    const int alpha = static_cast<int>(kOpaque - kOpaque * Clamp01((n - kTrailFadeStart) / kTrailFadeFrames));
    field->queueSprite({.family = e->kind, .id = e->spriteId, .priority = kTalismanPriority, .x = at.x,
                        .y = at.y, .scaleX = kTalismanScale, .scaleY = kTalismanScale, .angle = angle,
                        .originX = 0.5, .originY = 0.5, .blendMode = kBlendAddX4, .blendParam = alpha});
    return 0;
}
