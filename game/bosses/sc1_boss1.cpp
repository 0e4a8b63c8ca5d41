/*
 * Tovia's fight: the boss profile, two phase handlers, the homing-amulet movement, end handlers
 * that forward to the shared bodies, the boss and bullet draws, and their registration. Each phase
 * handler runs the shared prologue and then acts on the step's remainder. Phase 01 uses a 32-step
 * script. Phase 02 uses a 16-step loop whose vertical direction flips every 16 steps. Bullets get
 * their movement words set right after fireBossBullet creates them.
 */
#include "game/bosses/sc1_boss1.h"

#include <cmath>
#include <numbers>

#include "engine/base/look_basics.h"
#include "engine/media/draw_field.h"
#include "game/bosses/boss_patterns.h"
#include "game/bosses/boss_phase.h"
#include "game/world/entities/game_control.h"
#include "game/world/looks/bullet_movements.h"
#include "game/world/looks/look_helpers.h"
#include "game/world/looks/pattern_registry.h"

namespace {

// The selector indexes these keys by phasesCleared.
constexpr StringCode kPhaseKeys[] = {StrCode("mp_1boss_tovia01"), StrCode("mp_1boss_tovia02")};

// Two phases of 400 HP each, both starting at column 9, row 0.
const BossProfile kTovia{
    "Tovia Orlaine",
    StrCode("tovia"),
    2,  // one marker per phase
    kToviaBossCode,
    StrCode("boss1-tovia"),
    kToviaFamily,
    StrCode("ap_tovia"),
    kPhaseKeys,
    400,  // HP of each phase
    9,    // start column
    0,    // start row
    kToviaDefeated,
    kToviaWin,
    true,  // "sc1-charge-attack" is tested while she falls
    StrCode("mp_1boss_tovia_ded"),
    StrCode("mp_1boss_tovia_ded_p"),
    StrCode("mp_1boss_tovia_win_p"),
    sc1Boss1NextPhase,
};

// The plain bullet and the needle share this movement and differ only in speed and delay.
constexpr StringCode kStraightMovement = StrCode("mp_straight_movement");
constexpr StringCode kStraightLook = StrCode("ap_generic_bullet_straight");

const BossBulletKind kPlainBullet{kToviaBulletFamily, kToviaPlainBullet, kStraightMovement, kStraightLook};
const BossBulletKind kNeedle{kToviaBulletFamily, kToviaNeedle, kStraightMovement, StrCode("ap_toviaNeedle")};
// The amulet keeps the plain bullet's key; its look draws the amulet sprite.
const BossBulletKind kAmulet{kToviaBulletFamily, kToviaPlainBullet, StrCode("mp_homingAmulet"),
                             StrCode("ap_toviaAmulet")};
const BossBulletKind kOrb{kToviaOrbFamily, kToviaOrbSprite, StrCode("mp_bullet_bounceoff"),
                          StrCode("ap_toviaOrb_bounceOffWalls")};

// Words of mp_straight_movement.
constexpr int kStraightWordSpeed = 0;
// Indices into the bullet's moveWork, read by mp_straight_movement.
constexpr int kStraightWordPeriod = 1;
constexpr int kStraightWordDelay = 2;
// Word 0 of mp_bullet_bounceoff: the vertical direction.
constexpr int kOrbWordDirection = 0;
// The amulet's moves word is seeded with the boss's step when it is fired, then raised on each
// move. Its parity decides both when the amulet turns toward the player and how it is drawn.
constexpr int kAmuletWordStarted = 0;
constexpr int kAmuletWordMoves = 1;

constexpr int kPlainSpeed = 1;
constexpr int kFastSpeed = 2;
constexpr int kNeedleSpeed = 3;
// Needles wait 2 on Easy and Normal (difficulty <= kDifficultyNormal) and 0 on harder
// difficulties.
constexpr int kNeedleDelayLowDifficulty = 2;  // EASY and NORMAL

constexpr int kPhase01Period = 32;
constexpr int kPhase02Period = 16;
// A remainder below 16 in the 32-step cycle means up; 16 to 31 means down.
constexpr int kPhase02TurnPeriod = 32;  // the orbs' direction flips every half of it
constexpr int kPhase02WordWobble = 2;
constexpr int kWobbleSteps = 4;

// The row directions used for orbs: -1 is up, 1 is down.
constexpr int kColumnReach = 4;  // a column covers row offsets -4 .. 4
constexpr int kUp = -1;
constexpr int kDown = 1;

// The rows a column keeps.
enum class ColumnRows { kAll, kEven, kWithoutMiddle };

// kEven keeps rows -4, -2, 0, 2 and 4, which gives five bullets; the % also holds for negative
// even rows. kWithoutMiddle drops row 0, which gives eight. kAll keeps all nine.
bool columnKeeps(ColumnRows rows, int dy) {
    switch (rows) {
    case ColumnRows::kEven: return dy % 2 == 0;
    case ColumnRows::kWithoutMiddle: return dy != 0;
    case ColumnRows::kAll: break;
    }
    return true;
}

// Returns null only when the field row test rejects the bullet. No movement words are written in
// that case.
Entity* fireStraight(Entity* boss, const BossBulletKind& kind, int dx, int dy, RowTest test, int speed,
                     int delay) {
    Entity* bullet = fireBossBullet(boss, kind, dx, dy, test);
    if (bullet == nullptr) return nullptr;
    bullet->moveWork[kStraightWordSpeed] = speed;
    bullet->moveWork[kStraightWordPeriod] = 1;
    bullet->moveWork[kStraightWordDelay] = delay;
    return bullet;
}

// A column starts as nine rows, from -4 to 4, at column offset dx. Rows outside the field are
// dropped by the row test.
void fireColumn(Entity* boss, int dx, ColumnRows rows) {
    for (int dy = -kColumnReach; dy <= kColumnReach; ++dy) {
        if (columnKeeps(rows, dy)) fireStraight(boss, kPlainBullet, dx, dy, RowTest::kFieldRows, kPlainSpeed, 0);
    }
}

// The amulet starts one column left of the boss and is fired without a row test.
void fireAmulet(Entity* boss) {
    Entity* amulet = fireBossBullet(boss, kAmulet, -1, 0, RowTest::kNone);
    amulet->moveWork[kAmuletWordMoves] = boss->moveWork[kPhaseWordStep];
}

void fireNeedles(Entity* boss) {
    const int delay = boss->difficulty <= kDifficultyNormal ? kNeedleDelayLowDifficulty : 0;
    // Three needles at column offsets -2, -1 and 0 in the boss's row, at speed 3.
    for (int dx : {-2, -1, 0}) fireStraight(boss, kNeedle, dx, 0, RowTest::kNone, kNeedleSpeed, delay);
}

// Fires 2·reach + 1 bullets in the boss's row: 3 for reach 1 and 5 for reach 2.
void fireFastBullets(Entity* boss, int reach) {
    for (int dx = -reach; dx <= reach; ++dx) fireStraight(boss, kPlainBullet, dx, 0, RowTest::kNone, kFastSpeed, 0);
}

void fireOrb(Entity* boss, int dx, int dy, int direction) {
    if (Entity* orb = fireBossBullet(boss, kOrb, dx, dy, RowTest::kFieldRows)) {
        orb->moveWork[kOrbWordDirection] = direction;
    }
}

// Up to two rows toward the player.
void chasePlayerRow(Entity* boss) {
    moveTowardPlayerRow(boss);
    moveTowardPlayerRow(boss);
}

// The action of phase 01's step remainder s; returns the pose.
int32_t runPhase01Step(Entity* boss, int s) {
    const int d = boss->difficulty;
    switch (s) {
    case 0: boss->y = 0; return kToviaRaise;
    case 1:
        fireColumn(boss, 0, d == kDifficultyEasy ? ColumnRows::kEven : ColumnRows::kAll);
        if (d >= kDifficultyLunatic) fireColumn(boss, -1, ColumnRows::kAll);
        return kToviaCast;
    case 2:
        if (d >= kDifficultyLunatic) fireColumn(boss, 1, ColumnRows::kAll);
        return kToviaCast;
    case 5: case 9: case 12: fireAmulet(boss); return kToviaCast;
    case 7:
        if (d == kDifficultyEasy) return kToviaIdle;
        fireAmulet(boss);
        return kToviaCast;
    case 13:
        if (d != kDifficultyHard) return kToviaIdle;
        fireAmulet(boss);
        return kToviaCast;
    case 16: boss->y = 0; return kToviaIdle;
    case 17:
        fireColumn(boss, 0, d == kDifficultyEasy ? ColumnRows::kWithoutMiddle : ColumnRows::kAll);
        if (d >= kDifficultyLunatic) fireColumn(boss, 1, ColumnRows::kAll);
        return kToviaIdle;
    case 19: case 20: case 23: case 24: case 27: case 28:
        chasePlayerRow(boss);
        return s % 2 == 0 ? kToviaRaise : kToviaIdle;
    case 21: case 29: fireNeedles(boss); return kToviaCast;
    case 25:
        if (d >= kDifficultyHard) fireAmulet(boss);
        fireNeedles(boss);
        return kToviaCast;
    default: return kToviaIdle;
    }
}

// Phase 02's step 8: a fan of orbs, then the jump back.
void throwOrbFan(Entity* boss, int direction) {
    const int d = boss->difficulty;
    fireOrb(boss, 1, 0, -direction);
    fireOrb(boss, 3, 0, -direction);
    if (d >= kDifficultyNormal) {
        fireOrb(boss, 0, 0, -direction);
        fireOrb(boss, 2, 0, -direction);
    }
    if (d >= kDifficultyLunatic) {
        fireOrb(boss, -1, -1, kUp);
        fireOrb(boss, -1, 1, kDown);
    }
    boss->x += 3;
}

// The wobble's row change by its count modulo 4.
constexpr int kWobbleRows[kWobbleSteps] = {1, -1, -1, 1};

// Step 13's wobble: its base row goes +1, 0, -1, 0 over four wobbles.
void wobble(Entity* boss) {
    int32_t& w = boss->moveWork[kPhase02WordWobble];
    // The double modulo keeps the index between 0 and 3 even if the counter is negative.
    boss->y += kWobbleRows[((w % kWobbleSteps) + kWobbleSteps) % kWobbleSteps];
    ++w;
}

// The action of phase 02's step; always pose 0.
void runPhase02Step(Entity* boss, int32_t step) {
    const int s = bossStepRemainder(step, kPhase02Period);
    const int dir = bossStepRemainder(step, kPhase02TurnPeriod) < kPhase02Period ? kUp : kDown;
    switch (s) {
    case 1: boss->x -= 1; break;
    case 2: fireOrb(boss, 0, 0, dir); break;
    case 3: boss->x -= 1; boss->y -= dir; break;
    case 4: fireOrb(boss, 0, 0, -dir); break;
    case 5: boss->x -= 1; boss->y += 2 * dir; break;
    case 6: fireOrb(boss, 0, 0, dir); break;
    case 7: boss->y -= dir; break;
    case 8: throwOrbFan(boss, dir); break;
    case 10:
        if (boss->difficulty == kDifficultyHard) fireFastBullets(boss, 1);
        else if (boss->difficulty >= kDifficultyLunatic) fireFastBullets(boss, 2);
        break;
    case 13: wobble(boss); break;
    default: break;
    }
}

GameControl& game() { return GameControl::GetInstance(); }

// ---- looks ----

constexpr int kBodyPriority = 11;
// Needles draw at priority 10, one below the bodies, so they pass behind the boss and the other
// bullets.
constexpr int kNeedlePriority = 10;

double square(double v) { return v * v; }

constexpr int kAmuletCopies = 8;
constexpr double kAmuletShake = 3.0;
constexpr double kAmuletSpinFrames = 12.0;

// The amulet's squash and stretch over a beat.
void amuletScale(int frame, double& sx, double& sy) {
    sx = frame <= 3 ? 1.0 + 0.4 * EaseOutQuad01(frame / 4.0) : 1.4 - 0.4 * square(Clamp01((frame - 4) / 4.0));
    sy = frame <= 7 ? 1.0 + 0.4 * EaseOutQuad01((frame - 4) / 4.0)
                    : 1.4 - 0.4 * square(Clamp01((frame - 8) / 4.0));
}

constexpr int kNeedleWordStarted = 0;
constexpr int kNeedleRealLastX = 0;
constexpr double kNeedleStretch = 40.0;
constexpr double kNeedleShake = 6.0;
constexpr int kNeedleGlowAlpha = 128;
constexpr ScreenPoint kNeedleCopies[] = {{-24.0, 10.0}, {-24.0, -10.0}, {-40.0, 0.0}};

constexpr int kOrbCopies = 8;
constexpr double kOrbTrailAlpha = 127;
constexpr double kOrbBack = 32.0;

double degrees(double radiansValue) { return radiansValue * 180.0 / std::numbers::pi; }

// Compares against the previous cell, so it is true only on a turn where the cell changed.
bool movedThisTurn(const Entity& e) { return e.x != e.prevX || e.y != e.prevY; }

// k 0 gives the previous cell's screen point and k 1 gives the current cell's.
ScreenPoint easedBetween(const Entity& e, double k) {
    const ScreenPoint from = cellScreenPosition(e.prevX, e.prevY);
    const ScreenPoint to = cellScreenPosition(e.x, e.y);
    return ScreenPoint{from.x + (to.x - from.x) * k, from.y + (to.y - from.y) * k};
}

}  // namespace

const BossProfile& toviaProfile() { return kTovia; }

// The step is at least 1 after the prologue, so the remainder is never negative here.
int32_t mp_1boss_tovia01(Entity* boss) {
    int32_t pose = 0;
    if (runPhasePrologue(boss, kTovia, 1, pose)) return pose;
    return runPhase01Step(boss, bossStepRemainder(boss->moveWork[kPhaseWordStep], kPhase01Period));
}

int32_t mp_1boss_tovia02(Entity* boss) {
    int32_t pose = 0;
    if (runPhasePrologue(boss, kTovia, 2, pose)) return pose;
    runPhase02Step(boss, boss->moveWork[kPhaseWordStep]);
    return kToviaIdle;
}

// Moves one column left every turn and one row toward the player on every even move count. For
// example, fired at boss step 5, the first move makes it 6 and the amulet turns; the move that
// makes it 7 does not.
int32_t mp_homingAmulet(Entity* amulet) {
    amulet->moveWork[kAmuletWordStarted] = 1;
    const int32_t moves = ++amulet->moveWork[kAmuletWordMoves];
    amulet->x -= 1;
    if (moves % 2 == 0) moveTowardPlayerRow(amulet);
    return 0;
}

// The end handlers and the selector forward to the shared bodies with this boss's profile.
int32_t mp_1boss_tovia_ded(Entity* boss) { return runBossDefeat(boss, kTovia); }
int32_t mp_1boss_tovia_ded_p(Entity* boss) { return runBossPracticeDefeat(boss, kTovia); }
int32_t mp_1boss_tovia_win_p(Entity* boss) { return runBossPracticeWin(boss, kTovia); }

void sc1Boss1NextPhase(Entity* boss) { runNextPhaseSelector(boss, kTovia); }

// A finished boss draws only its defeat animation. Otherwise the hop applies only on a turn where
// the cell changed, and the two hop sprites alternate every 2 frames while the boss is above
// ground. A positive pose overrides both. The aura and the body share the hopped y.
int32_t ap_tovia(Entity* boss, DrawField* field) {
    const ScreenPoint at = bossDrawnPosition(*boss);
    if (boss->flags & kEntityFinished) {
        drawBossDefeat(boss, field, at.x, at.y);
        return 0;
    }
    const int frame = game().framesSinceTurn;
    double hop = 0.0;
    StringCode sprite = kToviaIdle;
    if (movedThisTurn(*boss)) {
        hop = bossHopOffset(frame);
        if (hop < 0.0) sprite = frame % 4 < 2 ? kToviaHopA : kToviaHopB;
    }
    if (boss->pose > 0) sprite = static_cast<StringCode>(boss->pose);
    const double y = at.y + hop;
    drawBossAura(boss, field, kToviaAuraFamily, at.x, y, frame);
    drawBossBody(boss, field, at.x, y, sprite);
    return 0;
}

int32_t ap_toviaAmulet(Entity* amulet, DrawField* field) {
    const ScreenPoint at = glidePosition(*amulet);
    const int frame = game().framesSinceTurn;
    double sx = 1.0;
    double sy = 1.0;
    amuletScale(frame, sx, sy);
    // Odd: it turns toward the player on its next move, and trembles.
    const bool turnsNext = amulet->moveWork[kAmuletWordMoves] % 2 != 0;
    const double spin = EaseOutQuad01(frame / kAmuletSpinFrames);
    const double angle = turnsNext ? -45.0 * spin : 405.0 * spin - 45.0;
    for (int i = 0; i < kAmuletCopies; ++i) {
        // The shake is switched on before each copy and off after it, so it reaches only the
        // amulet's sprites.
        if (turnsNext) field->setShake(true, kAmuletShake, 1.0);
        field->queueSprite({.family = kToviaBulletFamily, .id = kToviaAmulet, .priority = kBodyPriority,
                            .x = at.x, .y = at.y, .scaleX = sx, .scaleY = sy, .angle = angle, .originX = 0.5,
                            .originY = 0.5});
        field->setShake(false, 0.0, 0.0);
    }
    return 0;
}

// The needle stretches with the pixels its glide covered since the last draw; for example, 40
// pixels gives sx 3. The first draw records x first, so it starts at 2. The shaken additive glow
// copies are queued before the unshaken opaque copies.
int32_t ap_toviaNeedle(Entity* needle, DrawField* field) {
    const ScreenPoint at = glidePosition(*needle);
    if (needle->animWork[kNeedleWordStarted] == 0) {
        needle->animWork[kNeedleWordStarted] = 1;
        needle->animWorkReal[kNeedleRealLastX] = at.x;
    }
    const double moved = std::fabs(at.x - needle->animWorkReal[kNeedleRealLastX]);
    needle->animWorkReal[kNeedleRealLastX] = at.x;
    const double sx = 2.0 + moved / kNeedleStretch;
    auto copies = [&](int blend, int alpha) {
        for (const ScreenPoint& c : kNeedleCopies) {
            field->queueSprite({.family = needle->kind, .id = needle->spriteId, .priority = kNeedlePriority,
                                .x = at.x + c.x, .y = at.y + c.y, .scaleX = sx, .scaleY = 2.0, .originX = 0.2,
                                .originY = 0.5, .blendMode = blend, .blendParam = alpha});
        }
    };
    field->setShake(true, kNeedleShake, 1.0);
    copies(kBlendPremultAdd, kNeedleGlowAlpha);
    field->setShake(false, 0.0, 0.0);
    copies(kBlendPremultAlpha, kOpaque);
    return 0;
}

// Draws 8 copies from back to front. Each copy lags by 0.5 frames per index when the orb moved
// (0.25 when it did not). The opaque copy 0 is queued last, over a trail at alpha 127. A moving
// orb is rotated to its heading, anchored at its left edge and pulled back 32 pixels along the
// heading. A leftward move gives 180 degrees.
int32_t ap_toviaOrb_bounceOffWalls(Entity* orb, DrawField* field) {
    const int frame = game().framesSinceTurn;
    const bool moved = movedThisTurn(*orb);
    const double lag = moved ? 0.5 : 0.25;
    const double sx = 1.5 - 0.75 * EaseOutQuad01(frame / 10.0);
    const double heading = std::atan2(orb->y - orb->prevY, orb->x - orb->prevX);
    for (int i = kOrbCopies - 1; i >= 0; --i) {
        const double f = frame - lag * i;
        ScreenPoint at = easedBetween(*orb, EaseOutQuad01(f / 8.0));
        const StringCode sprite =
            static_cast<StringCode>(static_cast<int>(std::floor(8.0 * Clamp01(f / 16.0))) % kToviaOrbFrames);
        const int alpha = i == 0 ? kOpaque : static_cast<int>(kOrbTrailAlpha);
        double angle = 0.0;
        double originX = 0.5;
        if (moved) {
            angle = degrees(heading);
            originX = 0.0;
            at.x -= kOrbBack * std::cos(heading);
            at.y -= kOrbBack * std::sin(heading);
        }
        field->queueSprite({.family = kToviaOrbFamily, .id = sprite, .priority = kBodyPriority, .x = at.x,
                            .y = at.y, .scaleX = sx, .scaleY = 0.75, .angle = angle, .originX = originX,
                            .originY = 0.5, .blendMode = kBlendAlpha, .blendParam = alpha});
    }
    return 0;
}

int32_t ap_toviaOrb_bounceOffFloors(Entity* orb, DrawField* field) {
    const int frame = game().framesSinceTurn;
    const StringCode sprite =
        static_cast<StringCode>(static_cast<int>(8.0 * Clamp01(frame / 16.0)) % kToviaOrbFrames);
    // Unlike the wall orb, this one has no trail: all 8 copies are queued at the same point. An
    // unmoved orb is anchored at its left edge and shifted 32 pixels right.
    ScreenPoint at = easedBetween(*orb, EaseOutQuad01(frame / 8.0));
    const double sx = 2.0 - EaseOutQuad01(frame / 10.0);
    double originX = 1.0;
    if (!movedThisTurn(*orb)) {
        originX = 0.0;
        at.x += kOrbBack;
    }
    for (int i = 0; i < kOrbCopies; ++i) {
        field->queueSprite({.family = kToviaOrbFamily, .id = sprite, .priority = kBodyPriority, .x = at.x,
                            .y = at.y, .scaleX = sx, .originX = originX, .originY = 0.5});
    }
    return 0;
}

// Both lists end with the End() entry. Alongside Tovia's own patterns they register
// mp_bullet_bounceoff and mp_attackBox, which this fight's bullets use.
void registerSc1Boss1Patterns() {
    const PatternEntry movement[] = {
        PatternEntry::Movement("mp_1boss_tovia01", "とびあさん01", mp_1boss_tovia01),
        PatternEntry::Movement("mp_1boss_tovia02", "とびあさん02", mp_1boss_tovia02),
        PatternEntry::Movement("mp_homingAmulet", "ホーミングアミュレット", mp_homingAmulet),
        PatternEntry::Movement("mp_bullet_bounceoff", "ななめ移動: 壁で反射", mp_bullet_bounceoff),
        PatternEntry::Movement("mp_attackBox", "nフレームだけ発生する攻撃判定/グレイズ不能", mp_attackBox),
        PatternEntry::Movement("mp_1boss_tovia_ded", "やられとびあさん", mp_1boss_tovia_ded),
        PatternEntry::Movement("mp_1boss_tovia_ded_p", "やられとびあさんプラクティス", mp_1boss_tovia_ded_p),
        PatternEntry::Movement("mp_1boss_tovia_win_p", "とびあさん勝利プラクティス", mp_1boss_tovia_win_p),
        PatternEntry::End(),
    };
    const PatternEntry animation[] = {
        PatternEntry::Animation("ap_tovia", "とびあさん", ap_tovia),
        PatternEntry::Animation("ap_toviaAmulet", "織蘭アミュレット", ap_toviaAmulet),
        PatternEntry::Animation("ap_toviaNeedle", "退魔針", ap_toviaNeedle),
        PatternEntry::Animation("ap_toviaOrb_bounceOffWalls", "かべではねかえる陰陽玉", ap_toviaOrb_bounceOffWalls),
        PatternEntry::Animation("ap_toviaOrb_bounceOffFloors", "ぴょんこぴょんこする陰陽玉",
                                ap_toviaOrb_bounceOffFloors),
        PatternEntry::End(),
    };
    PatternRegistry::GetInstance().addMovementPatterns(movement);
    PatternRegistry::GetInstance().addAnimationPatterns(animation);
}
