/*
 * Runs a two-phase boss fight. It covers her movement on each turn, the shield bits, attack bits
 * and beam segments she spawns, and the looks that draw them. Phase 01 runs a 16-step cycle: a
 * column of stars and a hop, two vertical steps each way, then steps toward the player's row, with
 * a ring of four orbiting shield bits every 32 steps. Phase 02 runs a 32-step cycle: a 21-segment
 * beam and a set of attack bits, beam collision switched on from step 5 to step 23, and a vertical
 * sweep that flips direction every 32 steps. Bits find her by her current movement key each turn
 * and cost her HP when destroyed. They burst into stars once her HP reaches zero. The draw
 * functions queue sprites on a DrawField, easing each entity from its previous cell to its current
 * one.
 */
#include "game/bosses/sc1_boss2.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

#include "engine/base/look_basics.h"
#include "engine/base/random_generators.h"
#include "engine/media/draw_field.h"
#include "game/bosses/boss_patterns.h"
#include "game/bosses/boss_phase.h"
#include "game/hud/hp_bar.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/entities/game_control.h"
#include "game/world/looks/damage_number.h"
#include "game/world/looks/defeat_motions.h"
#include "game/world/looks/look_helpers.h"
#include "game/world/looks/particle_looks.h"
#include "game/world/looks/pattern_registry.h"
#include "game/world/rhythm/turn_resolution.h"

namespace {

// Bits find their boss by these keys with findEnemyByMovement: shield bits look for the enemy
// moving by the phase 01 key, attack bits for the one moving by the phase 02 key.
constexpr StringCode kPhase01Key = StrCode("mp_2boss_nadele01");
constexpr StringCode kPhase02Key = StrCode("mp_2boss_nadele02");
// Four phase keys, but registration maps 03 and 04 onto the same function as 02.
constexpr StringCode kPhaseKeys[] = {kPhase01Key, kPhase02Key, StrCode("mp_2boss_nadele03"),
                                     StrCode("mp_2boss_nadele04")};

// Her two phases differ in HP and start column; everything else is shared.
BossProfile makeProfile(int32_t hp, int32_t startX) {
    // Only the HP and start-column slots vary. The name, codes, defeat and win poses, the three
    // end-of-fight movement keys and the next-phase selector are the same in both profiles.
    return BossProfile{
        "Nadele Fosbrook",
        StrCode("nadele"),
        2,  // one marker per phase
        kNadeleBossCode,
        StrCode("boss2-nadele"),
        kNadeleFamily,
        StrCode("ap_nadele"),
        kPhaseKeys,
        hp,
        startX,
        0,
        kNadeleDefeated,
        kNadeleWin,
        true,  // "sc1-charge-attack" is tested while she falls
        StrCode("mp_2boss_nadele_ded"),
        StrCode("mp_2boss_nadele_ded_p"),
        StrCode("mp_2boss_nadele_win_p"),
        sc1Boss2NextPhase,
    };
}

// kNadele01 also serves as the profile for defeat, practice win and next-phase selection, so edits
// to it reach past phase 01.
const BossProfile kNadele01 = makeProfile(425, 9);
const BossProfile kNadele02 = makeProfile(210, 8);

constexpr StringCode kStraightMovement = StrCode("mp_straight_movement");
constexpr StringCode kXyMovement = StrCode("mp_xy_movement");
constexpr StringCode kStarLook = StrCode("ap_starBullet");
constexpr StringCode kShieldBitMovement = StrCode("mp_shieldBits");
constexpr StringCode kAttackBitMovement = StrCode("mp_attackBits");
constexpr StringCode kBitLook = StrCode("ap_shieldBits");
constexpr StringCode kBeamMovement = StrCode("mp_beamweapon");
constexpr StringCode kBeamLook = StrCode("ap_prismthread");


// Words of mp_straight_movement and mp_xy_movement.
constexpr int kStraightWordSpeed = 0;
constexpr int kStraightWordPeriod = 1;
constexpr int kXyWordDx = 0;
constexpr int kXyWordDy = 1;
constexpr int kXyWordPeriod = 2;
constexpr int kXyWordLifetime = 4;

// Attack level given to every star, bit and beam segment made here.
constexpr int kBulletAttack = 1;
// A beam segment never takes a graze (the projectile's 0x20 bit).
constexpr uint64_t kEntityUngrazeable = 0x20;

// Phase 01 repeats every 16 steps. A bit ring comes every 32 steps, on every other column, and the
// hop pattern repeats every 128.
constexpr int kPhase01Period = 16;
constexpr int kBitRingPeriod = 32;
constexpr int kHopCycle = 128;
constexpr int kBitCount = 4;
// A shield bit orbits for 32 of its own turns before charging; an attack bit waits 16.
constexpr int kShieldBitLaunchAge = 32;
constexpr int kAttackBitLaunchAge = 16;
constexpr int kPhase02Period = 32;
constexpr int kSweepCycle = 64;
constexpr int kBeamLength = 20;  // look-less segments left of the lit one

GameControl& game() { return GameControl::GetInstance(); }

int32_t mod(int32_t v, int32_t m) { return bossStepRemainder(v, m); }

// prevX and prevY are the cell the look eases from. Passing the boss's cell makes a volley star
// appear to leave her rather than pop up at its target cell.
Entity* makeStraightStar(int x, int y, int prevX, int prevY, StringCode sprite) {
    Entity* star = createProjectile();
    star->attackLevel = kBulletAttack;
    star->x = x;
    star->y = y;
    star->prevX = prevX;
    star->prevY = prevY;
    star->kind = kStarBulletFamily;
    star->spriteId = sprite;
    star->movementKey = kStraightMovement;
    star->animationKey = kStarLook;
    star->moveWork[kStraightWordSpeed] = 1;
    star->moveWork[kStraightWordPeriod] = 1;
    return star;
}

// Every volley star starts from the boss's cell plus an offset and uses the kStarVolley sprite.
void fireStar(Entity* boss, int dx, int dy) { makeStraightStar(boss->x + dx, boss->y + dy, boss->x, boss->y, kStarVolley); }

struct Offset {
    int dx, dy;
};

void fireStars(Entity* boss, std::initializer_list<Offset> offsets) {
    for (const Offset& o : offsets) fireStar(boss, o.dx, o.dy);
}

// Easy has its own HP, and Normal and Hard share the normal value. Any difficulty above Hard,
// Lunatic included, gets the high value.
int32_t shieldBitHp(int difficulty) {
    if (difficulty == kDifficultyEasy) return kShieldBitHpEasy;
    if (difficulty <= kDifficultyHard) return kShieldBitHpNormal;
    return kShieldBitHpHigh;
}

// Sets all four HP fields to the same value. The previous position is the boss's cell, so new bits
// ease out from her. The stored handle is her handle cast to int32_t; the bit movements here find
// her by movement key instead.
Entity* makeBit(Entity* boss, int x, int y, StringCode movement, int32_t hp) {
    Entity* bit = createEnemy();
    bit->x = x;
    bit->y = y;
    bit->prevX = boss->x;
    bit->prevY = boss->y;
    bit->difficulty = boss->difficulty;
    bit->attackLevel = kBulletAttack;
    bit->hp = bit->prevHp = bit->maxHp = bit->prevMaxHp = hp;
    bit->movementKey = movement;
    bit->animationKey = kBitLook;
    bit->moveWork[kBitWordBoss] = static_cast<int32_t>(boss->handle);
    return bit;
}

// All four bits spawn on her cell. Index 0 to 3 picks each bit's orbit slot and its star sprite
// pair.
void makeShieldBits(Entity* boss) {
    for (int i = 0; i < kBitCount; ++i) {
        Entity* bit = makeBit(boss, boss->x, boss->y, kShieldBitMovement, shieldBitHp(boss->difficulty));
        bit->moveWork[kBitWordIndex] = i;
    }
}

// Step 1 of phase 01: the column, the hop along her 128-turn walk, the ring of bits.
void phase01Column(Entity* boss, int32_t step) {
    // Each column starts back on row 0, so the row moves later in the cycle are measured from
    // there.
    boss->y = 0;
    if (boss->difficulty == kDifficultyEasy) {
        // On Easy the ring turns (step mod 32 == 1) fire a tight three-star column. Other columns
        // leave a gap, with stars at rows -2, 0 and 2.
        const int reach = mod(step, kBitRingPeriod) == 1 ? 1 : 2;
        fireStars(boss, {{0, -reach}, {0, 0}, {0, reach}});
    } else {
        fireStars(boss, {{0, -2}, {0, -1}, {0, 0}, {0, 1}, {0, 2}});
    }
    const int32_t h = mod(step, kHopCycle);
    // This is only called when step mod 16 is 1, so h is one of 1, 17, …, 113. She steps left at
    // 1, 17, 97 and 113 and right at 33, 49, 65 and 81, which nets zero over 128 steps.
    boss->x += (h == 1 || h == 17 || h == 97 || h == 113) ? -1 : 1;
    // Step mod 32 == 1 implies s == 1, so a ring appears on every second column.
    if (mod(step, kBitRingPeriod) == 1) makeShieldBits(boss);
}

void phase01Rows(Entity* boss, int32_t step, int s) {
    // Steps 5–6 and 9–10 move her one row each in opposite directions, so she is back on row 0
    // before steps 13–14. With step 5 (mod 32 = 5) she goes up then down; with step 21 (mod 32 =
    // 21, late half) she goes down then up.
    const bool lateHalf = mod(step, kBitRingPeriod) >= 16;
    if (s == 5 || s == 6) boss->y += lateHalf ? 1 : -1;
    if (s == 9 || s == 10) boss->y += lateHalf ? -1 : 1;
    if (s == 13 || s == 14) moveTowardPlayerRow(boss);
}

// Only odd s fire. Normal fires a three-star column at 7, 11 and 15 and a single star otherwise.
// Hard fires a five-star fan at 3, 7, 11 and 15. Above Hard, 3 and 11 add two stars four cells
// ahead, while 7 and 15 leave the centre cell open. At s == 1 the single star comes on top of the
// column from phase01Column.
void phase01Volley(Entity* boss, int s) {
    if (s % 2 == 0) return;
    switch (boss->difficulty) {
    case kDifficultyEasy: return;
    case kDifficultyNormal:
        if (s == 7 || s == 11 || s == 15) fireStars(boss, {{0, -1}, {0, 0}, {0, 1}});
        else fireStar(boss, 0, 0);
        return;
    case kDifficultyHard:
        if (s % 4 == 3) fireStars(boss, {{1, -2}, {0, -1}, {0, 0}, {0, 1}, {1, 2}});
        else fireStar(boss, 0, 0);
        return;
    default:
        if (s == 3 || s == 11) fireStars(boss, {{1, -2}, {0, -1}, {0, 0}, {0, 1}, {1, 2}, {4, 1}, {4, -1}});
        else if (s == 7 || s == 15) fireStars(boss, {{1, -2}, {0, -1}, {0, 1}, {1, 2}, {2, -2}, {2, 2}});
        else fireStar(boss, 0, 0);
        return;
    }
}

// ---- bits ----

// The bit's burst: stars in four directions on EASY and NORMAL, eight above; then it is gone.
void burst(Entity* bit) {
    // The state is set before the bit is freed; ap_shieldBits checks for kBitBurst and draws
    // nothing.
    bit->moveWork[kBitWordState] = kBitBurst;
    const bool high = bit->difficulty >= kDifficultyHard;
    const int lifetime = bit->difficulty >= kDifficultyLunatic ? 2 : 1;
    for (int i = -1; i <= 1; ++i) {
        for (int j = -1; j <= 1; ++j) {
            if (i == 0 && j == 0) continue;
            // Without high, only the four orthogonal directions survive: (i, j) = (1, 1) is
            // skipped, (1, 0) fires. Hard and above fire all eight neighbours.
            if (!high && i != 0 && j != 0) continue;
            Entity* star = createProjectile();
            star->attackLevel = kBulletAttack;
            star->x = star->prevX = bit->x;
            star->y = star->prevY = bit->y;
            star->kind = kStarBulletFamily;
            star->spriteId = kStarBurst;
            star->movementKey = kXyMovement;
            star->animationKey = kStarLook;
            star->moveWork[kXyWordDx] = i;
            star->moveWork[kXyWordDy] = j;
            star->moveWork[kXyWordPeriod] = 1;
            star->moveWork[kXyWordLifetime] = lifetime;
        }
    }
    // The stars copied the bit's cell before this point, so freeing it last keeps their origin.
    freeEntity(bit);
}

// A destroyed bit takes its share from her, never her last HP.
void hurtBoss(Entity* boss) {
    // The damage number shows the full kBitDestroyedDamage even when the clamp takes less, and
    // only when the enemy bit of the damage-number setting is on.
    boss->hp = boss->hp <= kBitDestroyedDamage ? 1 : boss->hp - kBitDestroyedDamage;
    if ((damageNumberSetting() & kDamageNumberEnemy) != 0) {
        createDamageNumber(boss->x, boss->y, kBitDestroyedDamage, kDamageNumberKindEnemy);
    }
}

// The destroyed bit's turn; true when the bit does nothing more.
bool runDestroyed(Entity* bit, Entity* boss) {
    // The boss is only charged while prevHp is still above zero, and not at all when she is
    // missing.
    if (bit->prevHp > 0 && boss != nullptr) hurtBoss(boss);
    bit->flags |= kEntityGuarded;
    int32_t* w = bit->moveWork;
    // A launched or bursting bit is marked dying and stops here. An orbiting one clears the flag
    // and falls through to the boss checks, so it keeps following her with zero HP.
    if (w[kBitWordLaunched] != 0 || w[kBitWordState] != 0) {
        bit->flags |= kEntityDying;
        return true;
    }
    bit->flags &= ~uint64_t{kEntityDying};
    return false;
}

// The checks every bit makes before its own action; true when it acted.
bool runBitGuards(Entity* bit, Entity* boss) {
    bit->flags |= kEntityNoDeath;
    if (bit->hp <= 0 && runDestroyed(bit, boss)) return true;
    // The order matters: a destroyed bit charges the boss before these checks. A missing boss
    // frees the bit silently, while a boss at zero HP makes it burst into stars.
    if (boss == nullptr) {
        bit->moveWork[kBitWordState] = kBitBossGone;
        freeEntity(bit);
        return true;
    }
    if (boss->hp <= 0) {
        burst(bit);
        return true;
    }
    return false;
}

// The charge of a launched bit; true when it burst.
bool charge(Entity* bit) {
    // The burst comes one turn after the bit is marked, giving the player a one-turn warning drawn
    // by aboutToBurst.
    int32_t& state = bit->moveWork[kBitWordState];
    if (state == kBitAboutToBurst) {
        burst(bit);
        return true;
    }
    bit->x -= 1;
    const Entity& player = game().activeWorld().player;
    // The player counts as close inside the 3×3 square around the bit. For example, a bit at (5,0)
    // moves to (4,0); with the player at (3,1) it is marked and bursts next turn.
    if (std::abs(bit->x - player.x) <= 1 && std::abs(bit->y - player.y) <= 1 && state == kBitCircling) {
        state = kBitAboutToBurst;
    }
    return false;
}

bool launched(const Entity* bit) { return bit->moveWork[kBitWordLaunched] != 0 || bit->moveWork[kBitWordState] != 0; }

// The slot is (index + age) mod 4, so each bit moves one slot per turn and the four bits hold four
// different cells. Index 0 at age 1 uses slot 1, (0,-1).
constexpr Offset kOrbit[kBitCount] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}};

void fireBitStar(Entity* bit) {
    // Sprite 2 × index gives each bit its own pair; drawStar shows id+1 on alternate frame pairs.
    // The previous position equals the current one, so the star does not ease in.
    makeStraightStar(bit->x, bit->y, bit->x, bit->y, static_cast<StringCode>(2 * bit->moveWork[kBitWordIndex]));
}

// Called at ages 1, 5, 9 and 13, and so on. On Easy a bit above row 0 fires only at n % 8 == 1 and
// one at or below it only at n % 8 == 5, so each fires every eight turns.
void fireAimedStars(Entity* bit, int n) {
    auto at = [bit](std::initializer_list<Offset> offsets) {
        for (const Offset& o : offsets) makeStraightStar(bit->x + o.dx, bit->y + o.dy, bit->x, bit->y, kStarAimed);
    };
    switch (bit->difficulty) {
    case kDifficultyEasy:
        if ((n % 8 == 1 && bit->y < 0) || (n % 8 == 5 && bit->y >= 0)) at({{0, 0}});
        return;
    case kDifficultyNormal: at({{0, 0}}); return;
    case kDifficultyHard: at({{0, 0}, {0, -1}, {0, 1}}); return;
    default: at({{1, 0}, {-1, 0}, {0, -1}, {0, 1}}); return;  // NIGHTMARE fires the difficulty-3 set
    }
}

// ---- phase 02 ----

void makeBeam(Entity* boss) {
    // dx runs from 0 to -20, giving 21 segments. Only the one on her cell has a look, and all
    // start with no collision and no graze until armed.
    for (int dx = 0; dx >= -kBeamLength; --dx) {
        Entity* seg = createProjectile();
        seg->attackLevel = kBulletAttack;
        seg->x = boss->x + dx;
        seg->y = boss->y;
        seg->prevX = boss->x;
        seg->prevY = boss->y;
        seg->spriteId = kBeamSegmentSprite;
        seg->movementKey = kBeamMovement;
        seg->animationKey = dx == 0 ? kBeamLook : 0;
        seg->flags |= kEntityNoCollision | kEntityNotConsumed | kEntityUngrazeable;
        seg->moveWork[kBeamWordBoss] = static_cast<int32_t>(boss->handle);
    }
}

// The cells are passed as absolute positions, not offsets from her. Easy spawns two bits, Normal
// three, and any higher difficulty four.
void makeAttackBits(Entity* boss) {
    auto at = [boss](std::initializer_list<Offset> cells) {
        for (const Offset& c : cells) makeBit(boss, c.dx, c.dy, kAttackBitMovement, kAttackBitHp);
    };
    if (boss->difficulty == kDifficultyEasy) at({{12, -1}, {12, 1}});
    else if (boss->difficulty == kDifficultyNormal) at({{10, -1}, {12, 0}, {10, 1}});
    else at({{10, -1}, {10, 1}, {12, -2}, {12, 2}});
}

// This walks every projectile moving by the beam key, so segments from an earlier cycle that still
// exist are armed or disarmed too.
void armBeams(int32_t arming) {
    for (Entity* seg = findProjectileByMovement(kBeamMovement); seg != nullptr;
         seg = findProjectileByMovement(kBeamMovement, seg)) {
        seg->moveWork[kBeamWordArmed] = arming;
    }
}

int32_t runPhase02Step(Entity* boss, int32_t step) {
    // Steps 1 to 3 set her row to 0, -1 and -2 in turn.
    if (step >= 1 && step <= 3) boss->y = 1 - step;
    const int a = mod(step, kPhase02Period);
    // toward is +1 for the first 32 steps of each 64 and -1 for the rest. With +1, steps 7–13 move
    // her down four, 15–21 back up four, and 30–31 down four more, so she ends each 32-step cycle
    // four rows further in that direction.
    const int toward = mod(step, kSweepCycle) < 32 ? 1 : -1;
    if (a == 1) {
        makeBeam(boss);
        makeAttackBits(boss);
    }
    if (a == 5) armBeams(kBeamArmed);
    if (a == 7 || a == 9 || a == 11 || a == 13) boss->y += toward;
    if (a == 15 || a == 17 || a == 19 || a == 21) boss->y -= toward;
    if (a == 23) armBeams(kBeamDisarmed);
    if (a == 30 || a == 31) boss->y += 2 * toward;
    // The beam pose covers a = 4 to 25, which spans the armed window from 5 to 23.
    return a >= 4 && a <= 25 ? kNadeleBeamPose : kNadeleIdle;
}

// Bullets are cancelled again through the kill turn and the next one, so
// stars of bits that burst on finding her dead do not linger.
void cancelAgainEarly(Entity* boss) {
    // kEndWordTurns ≤ 2 means the kill turn and the one after, which the helper's comment
    // describes.
    if (!game().simulating && boss->moveWork[kEndWordTurns] <= 2) cancelAllProjectiles();
}

}  // namespace

const BossProfile& nadeleProfile() { return kNadele01; }

int32_t mp_2boss_nadele01(Entity* boss) {
    int32_t pose = 0;
    // When the prologue returns true it has set pose and handled the turn, and the phase body is
    // skipped.
    if (runPhasePrologue(boss, kNadele01, 1, pose)) return pose;
    const int32_t step = boss->moveWork[kPhaseWordStep];
    const int s = mod(step, kPhase01Period);
    // The column runs first because it resets her row and position before the row moves and the
    // volley use them on the same step.
    if (s == 1) phase01Column(boss, step);
    phase01Rows(boss, step, s);
    phase01Volley(boss, s);
    return kNadeleIdle;
}

int32_t mp_2boss_nadele02(Entity* boss) {
    int32_t pose = 0;
    if (runPhasePrologue(boss, kNadele02, 2, pose)) return pose;
    return runPhase02Step(boss, boss->moveWork[kPhaseWordStep]);
}

int32_t mp_shieldBits(Entity* bit) {
    int32_t* w = bit->moveWork;
    // Age is counted before the guards, so it advances even on the turn the bit is destroyed.
    const int n = ++w[kBitWordAge];
    const int c = w[kBitWordIndex] + n;
    Entity* boss = findEnemyByMovement(kPhase01Key);
    if (runBitGuards(bit, boss)) return 0;
    if (!launched(bit)) {
        // The offset is taken from her current cell, so the ring follows her as she moves.
        const Offset& o = kOrbit[mod(c, kBitCount)];
        bit->x = boss->x + o.dx;
        bit->y = boss->y + o.dy;
    } else if (charge(bit)) {
        return 0;
    }
    const bool odd = w[kBitWordIndex] % 2 != 0;
    // Even indices fire at ages 8, 16, 24 and so on, and odd ones at 4, 12, 20 and so on, so
    // neighbouring bits alternate.
    if (n % 8 == (odd ? 4 : 0)) fireBitStar(bit);
    if (n == kShieldBitLaunchAge) w[kBitWordLaunched] = 1;
    return 0;
}

// Attack bits do not orbit. They hold their spawn cell until age 16, then charge left, firing
// aimed stars throughout.
int32_t mp_attackBits(Entity* bit) {
    int32_t* w = bit->moveWork;
    const int n = ++w[kBitWordAge];
    Entity* boss = findEnemyByMovement(kPhase02Key);
    if (runBitGuards(bit, boss)) return 0;
    if (launched(bit) && charge(bit)) return 0;
    if (n % 4 == 1) fireAimedStars(bit, n);
    if (n == kAttackBitLaunchAge) w[kBitWordLaunched] = 1;
    return 0;
}

int32_t mp_beamweapon(Entity* seg) {
    int32_t* w = seg->moveWork;
    Entity* boss = getEnemyPtr(static_cast<EntityHandle>(w[kBeamWordBoss]));
    // The offset from her is recorded on the first turn she is alive. Each turn after, the segment
    // is placed relative to her. While she is missing or dying the segment stays where it is.
    if (boss != nullptr && (boss->flags & kEntityDying) == 0) {
        if (w[kBeamWordStarted] == 0) {
            w[kBeamWordStarted] = 1;
            w[kBeamWordOffsetX] = seg->x - boss->x;
            w[kBeamWordOffsetY] = seg->y - boss->y;
        }
        seg->x = boss->x + w[kBeamWordOffsetX];
        seg->y = boss->y + w[kBeamWordOffsetY];
    }
    // The turn start clears the bit, so it is set again every turn.
    seg->flags |= kEntityUngrazeable;
    // The segment collides only while armed and is collisionless in every other state, including
    // the initial one.
    if (w[kBeamWordArmed] == kBeamArmed) seg->flags &= ~uint64_t{kEntityNoCollision};
    else seg->flags |= kEntityNoCollision;
    return 0;
}

int32_t mp_2boss_nadele_ded(Entity* boss) {
    // In training or simulation the extra cancel is skipped; cancelAgainEarly would skip it anyway
    // while simulating.
    if (game().training || game().simulating) return runBossDefeat(boss, kNadele01);
    const int32_t pose = runBossDefeat(boss, kNadele01);
    cancelAgainEarly(boss);
    return pose;
}

int32_t mp_2boss_nadele_ded_p(Entity* boss) {
    const int32_t pose = runBossPracticeDefeat(boss, kNadele01);
    cancelAgainEarly(boss);
    return pose;
}

int32_t mp_2boss_nadele_win_p(Entity* boss) { return runBossPracticeWin(boss, kNadele01); }

void sc1Boss2NextPhase(Entity* boss) { runNextPhaseSelector(boss, kNadele01); }

// ---- looks ----

namespace {

constexpr int kAuraPriority = 10;
constexpr int kBeamPriority = 12;
constexpr int kStarPriority = 14;
constexpr int kPrismBurstPriority = 11;
constexpr int kBitCorePriority = 11;
constexpr int kCyan = 0x00FFFF;
constexpr int kGrey = 0x808080;

// The aura's alpha ramps from 0 to 120 over the first 30 calls of the bit's look.
constexpr double kAuraAlpha = 120.0;
constexpr double kAuraFadeFrames = 30.0;
constexpr double kAuraTurnFrames = 20.0;

// Number of frames since the turn start over which a position eases from the previous cell to the
// current one.
constexpr int kEaseFrames = 7;

int frameNow() { return GameControl::GetInstance().framesSinceTurn; }

// Interpolates in screen space with the eased factor. At k = 0.5 the sprite sits midway between
// the two cells' screen points.
ScreenPoint easedOver(const Entity& e, int frames) {
    const double k = EaseOutQuad01(frameNow() / static_cast<double>(frames));
    const ScreenPoint from = cellScreenPosition(e.prevX, e.prevY);
    const ScreenPoint to = cellScreenPosition(e.x, e.y);
    return ScreenPoint{from.x + (to.x - from.x) * k, from.y + (to.y - from.y) * k};
}

// Blends the three 8-bit channels at shifts 0, 8 and 16 separately, with t clamped to [0, 1]. For
// example, kCyan to kGrey at t = 0.5 gives channels 191, 191 and 64, which is 0x40BFBF.
int lerpColor(int from, int to, double t) {
    int out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int a = (from >> shift) & 0xFF;
        const int b = (to >> shift) & 0xFF;
        out |= static_cast<int>(a + (b - a) * Clamp01(t)) << shift;
    }
    return out;
}

int32_t drawStar(Entity* star, DrawField* field, int priority) {
    double* r = star->animWorkReal;
    // r[3] marks the star as set up. On first draw it gets a spin of 5 to 13.3 degrees per call,
    // with its sign chosen at random, and r[1] accumulates it as the angle.
    if (r[3] < 1.0) {
        r[3] = 2.0;
        RNG_dxlib& rng = RNG_dxlib::GetInstance();
        r[2] = rng.FloatRange(5.0f, 13.3f);
        if (rng.Below(2) == 0) r[2] = -r[2];
    }
    r[1] += r[2];
    const ScreenPoint at = easedOver(*star, kEaseFrames);
    const StringCode id = star->spriteId + (frameNow() % 4 >= 2 ? 1 : 0);
    field->queueSprite({.family = kStarBulletFamily, .id = id, .priority = priority, .x = at.x, .y = at.y,
                        .scaleX = 1.5, .scaleY = 1.5, .angle = r[1], .originX = 0.5, .originY = 0.5});
    return 0;
}

// The bit about to burst trembles, swells and fades; f and a are its size factor and aura alpha.
bool aboutToBurst(const Entity* bit, int frame, double& x, double& f, double& a) {
    if (bit->moveWork[kBitWordState] != kBitAboutToBurst) return false;
    const double u = Clamp01(frame / 36.0);
    const double pi = std::numbers::pi;
    x += 12.0 * (1.0 - u) * std::cos(8.0 * pi * u + 8.0 * pi * u * u);
    f = 1.0 + 3.0 * SmoothStep01SlopeFirst(frame / 25.0);
    a *= 1.0 - Clamp01(frame / 32.0);
    return true;
}

}  // namespace

// A hop offset is applied only on turns when her cell changed. The hop frames alternate every two
// frames while the offset is negative, and a positive pose on the entity overrides both.
int32_t ap_nadele(Entity* boss, DrawField* field) {
    const ScreenPoint at = bossDrawnPosition(*boss);
    if (boss->flags & kEntityFinished) {
        drawBossDefeat(boss, field, at.x, at.y);
        return 0;
    }
    const int frame = frameNow();
    double hop = 0.0;
    StringCode sprite = kNadeleIdle;
    if (boss->x != boss->prevX || boss->y != boss->prevY) {
        hop = bossHopOffset(frame);
        if (hop < 0.0) sprite = frame % 4 < 2 ? kNadeleHopA : kNadeleHopB;
    }
    if (boss->pose > 0) sprite = static_cast<StringCode>(boss->pose);
    drawBossAura(boss, field, kNadeleAuraFamily, at.x, at.y + hop, frame);
    drawBossBody(boss, field, at.x, at.y + hop, sprite);
    return 0;
}

// Both shield and attack bits use this look. animWork[12] counts calls and drives both the spin of
// 3.33 degrees per call and the aura fade-in. animWork[10] counts calls at zero HP, and the colour
// goes from white to grey over 16 of them.
int32_t ap_shieldBits(Entity* bit, DrawField* field) {
    if (bit->moveWork[kBitWordState] == kBitBurst) return 0;
    ScreenPoint at = easedOver(*bit, kEaseFrames);
    const int frame = frameNow();
    const int32_t turns = ++bit->animWork[12];
    double angle = 3.33 * turns;
    if (bit->hp <= 0) ++bit->animWork[10];
    knockoutFlight(bit, at.x, at.y, angle, 17, 18, 19, 15, 16, 17, 18, 19);
    double a = kAuraAlpha * Clamp01(turns / kAuraFadeFrames);
    const double s = SmoothStep01SlopeFirst(frame / kAuraTurnFrames);
    double f = 1.0;
    const bool blinking = aboutToBurst(bit, frame, at.x, f, a);
    const int colour = lerpColor(kWhite, kGrey, bit->animWork[10] / 16.0);
    // Each ring: its scale, its turn over the aura's spin, its alpha divisor.
    const double rings[][3] = {{0.3, 360.0, 1.0}, {0.33, 360.0, 1.0}, {0.35, -240.0, 2.0}, {0.4, 120.0, 4.0}};
    for (const auto& r : rings) {
        field->queueSprite({.family = kNadeleBitAuraFamily, .priority = kAuraPriority, .x = at.x, .y = at.y,
                            .scaleX = r[0] * f, .scaleY = r[0] * f, .angle = r[1] * s, .originX = 0.5,
                            .originY = 0.5, .blendMode = kBlendAdd, .blendParam = static_cast<int>(a / r[2]),
                            .color = colour});
    }
    // The core uses sprite 2 × index, switching to the next id on alternate frame pairs only while
    // it is about to burst.
    const StringCode core = static_cast<StringCode>(2 * bit->moveWork[kBitWordIndex] + (blinking && frame % 4 < 2));
    field->queueSprite({.family = kStarBulletFamily, .id = core, .priority = kBitCorePriority, .x = at.x,
                        .y = at.y, .scaleX = 2.0, .scaleY = 2.0, .angle = angle, .originX = 0.5,
                        .originY = 0.5, .blendMode = kBlendAlpha, .color = colour});
    drawEnemyHPBar(bit, at.x, at.y, 40, 0.6, 0.5);
    drawGuardBreak(bit, field, static_cast<int>(at.x), static_cast<int>(at.y), frame);
    return 0;
}

int32_t ap_starBullet(Entity* star, DrawField* field) { return drawStar(star, field, kStarPriority); }
int32_t ap_prismburst(Entity* star, DrawField* field) { return drawStar(star, field, kPrismBurstPriority); }

int32_t ap_prismthread(Entity* beam, DrawField* field) {
    double& h = beam->animWorkReal[1];
    const int32_t arming = beam->moveWork[kBeamWordArmed];
    // Each call moves h 20% of the way to its target, so from 2.25 an armed beam goes to 11.8 and
    // then 19.44. Before the first arming the target is 2.25.
    const double target = arming == kBeamArmed ? 50.0 : arming == kBeamDisarmed ? 0.0 : 2.25;
    h += (target - h) * 0.2;
    GameControl& g = GameControl::GetInstance();
    // While armed, screen shake is kept at 3 or above and is not lowered if already higher.
    if (arming == kBeamArmed && g.screenShake < 3.0) g.screenShake = 3.0;
    const ScreenPoint at = easedOver(*beam, kEaseFrames);
    // An origin of 1.0 places the sprite's right edge on the lit segment, so the beam extends left
    // over the look-less segments. A cyan outer strip of height h+1 lies under an inner one of
    // height h-1.
    field->queueSprite({.family = kNadeleBeamFamily, .priority = kBeamPriority, .x = at.x, .y = at.y,
                        .scaleX = 1.75, .scaleY = (h + 1.0) * 0.0066, .originX = 1.0, .originY = 0.5,
                        .blendMode = kBlendAlpha, .color = kCyan});
    field->queueSprite({.family = kNadeleBeamFamily, .priority = kBeamPriority, .x = at.x, .y = at.y,
                        .scaleX = 1.75, .scaleY = (h - 1.0) * 0.0066, .originX = 1.0, .originY = 0.5,
                        .blendMode = kBlendAlpha});
    return 0;
}

void registerSc1Boss2Patterns() {
    // Phases 03 and 04 run the phase 02 function, and each table ends with an End() entry.
    const PatternEntry movement[] = {
        PatternEntry::Movement("mp_2boss_nadele01", "なでれ01", mp_2boss_nadele01),
        PatternEntry::Movement("mp_2boss_nadele02", "なでれ02", mp_2boss_nadele02),
        PatternEntry::Movement("mp_2boss_nadele03", "なでれ03", mp_2boss_nadele02),
        PatternEntry::Movement("mp_2boss_nadele04", "なでれ04", mp_2boss_nadele02),
        PatternEntry::Movement("mp_shieldBits", "ぼうぎょビット", mp_shieldBits),
        PatternEntry::Movement("mp_attackBits", "こうげきビット", mp_attackBits),
        PatternEntry::Movement("mp_beamweapon", "ビーム", mp_beamweapon),
        PatternEntry::Movement("mp_2boss_nadele_ded", "ぶっとびなでれ", mp_2boss_nadele_ded),
        PatternEntry::Movement("mp_2boss_nadele_ded_p", "敗北なでれプラクティス", mp_2boss_nadele_ded_p),
        PatternEntry::Movement("mp_2boss_nadele_win_p", "なでれ勝利プラクティス", mp_2boss_nadele_win_p),
        PatternEntry::End(),
    };
    const PatternEntry animation[] = {
        PatternEntry::Animation("ap_nadele", "なでれ", ap_nadele),
        PatternEntry::Animation("ap_shieldBits", "", ap_shieldBits),
        PatternEntry::Animation("ap_starBullet", "星弾", ap_starBullet),
        PatternEntry::Animation("ap_prismthread", "プリズムスレッド", ap_prismthread),
        PatternEntry::Animation("ap_prismburst", "プリズムバースト", ap_prismburst),
        PatternEntry::End(),
    };
    PatternRegistry::GetInstance().addMovementPatterns(movement);
    PatternRegistry::GetInstance().addAnimationPatterns(animation);
}
