/*
 * Runs the boss Dorena: her turn-driven phases, the movement of her projectiles, and the draw
 * functions for her and for them, all registered with the pattern registry at the end. Each phase
 * first hands its profile to runPhasePrologue; unless that settles the turn itself, the phase
 * reads its step word and picks actions by step modulo 16. In phase 01 she sends walkers that
 * zigzag left, leaving frozen floors, and the floors shatter after their walker is gone; she also
 * fires ice bullets. In phase 02 she lays glass shards from an offset table, freezes them in
 * place, throws a hammer and then releases them. Movement keeps its state in moveWork words and
 * draws keep theirs in animWork words; each draw reads the words that movement set.
 */
#include "game/bosses/sc2_boss1.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "engine/base/look_basics.h"
#include "engine/base/random_generators.h"
#include "engine/media/draw_field.h"
#include "game/bosses/boss_patterns.h"
#include "game/bosses/boss_phase.h"
#include "game/bosses/frozen_floor_particle.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/entities/game_control.h"
#include "game/world/looks/look_helpers.h"
#include "game/world/looks/pattern_registry.h"

namespace {

// Phase keys in order; the same array goes into both phases' profiles.
constexpr StringCode kPhaseKeys[] = {StrCode("mp_sc2_boss1_dorena01"), StrCode("mp_sc2_boss1_dorena02")};

// Her two phases differ in HP and start column; everything else is shared.
BossProfile makeProfile(int32_t hp, int32_t startX) {
    // Fields are filled positionally in BossProfile's order; the defeat, practice-defeat and
    // practice-win keys are the names registered below.
    return BossProfile{
        "Dorena",
        StrCode("dorena"),
        2,  // one marker per phase
        kDorenaBossCode,
        StrCode("sc2-boss1-dorena"),
        kDorenaFamily,
        StrCode("ap_dorena"),
        kPhaseKeys,
        hp,
        startX,
        0,
        kDorenaDefeated,
        kDorenaWin,
        false,  // no achievement test while she falls
        StrCode("mp_sc2_boss1_dorena_ded"),
        StrCode("mp_sc2_boss1_dorena_ded_p"),
        StrCode("mp_sc2_boss1_dorena_win_p"),
        sc2Boss1NextPhase,
    };
}

// Only runPhasePrologue receives kDorena02; defeat, practice and next-phase handling all use
// kDorena01.
const BossProfile kDorena01 = makeProfile(425, 9);
const BossProfile kDorena02 = makeProfile(650, 12);

constexpr StringCode kAutoDisappear = StrCode("mp_xy_movement_auto_disappear");
constexpr StringCode kWalkerMovement = StrCode("mp_dorenabullet_shardcrown");
constexpr StringCode kFloorMovement = StrCode("mp_dorenabullet_shardcrown_child");
constexpr StringCode kShardMovement = StrCode("mp_dorenabullet_glassbindable");
constexpr StringCode kFloorLook = StrCode("ap_frozen_floor");
constexpr StringCode kSplinterLook = StrCode("ap_frozen_floor_particle");

// Every ice bullet uses sprite 0 and the auto-disappear movement; setXy fills its words after it
// is fired.
const BossBulletKind kIceBullet{kDorenaIceAFamily, 0, kAutoDisappear, StrCode("ap_dorena_icebullet")};

// Words of mp_xy_movement_auto_disappear.
constexpr int kXyWordDx = 0;
constexpr int kXyWordPeriod = 2;
constexpr int kXyWordDelay = 3;
constexpr int kXyWordLifetime = 4;
constexpr int kBulletLifetime = 20;
constexpr int kHammerDelay = 2;
constexpr int kHammerStep = -3;
constexpr int kIceBulletStep = -2;

constexpr int kBulletAttack = 1;
constexpr int kPhasePeriod = 16;
constexpr int kSidestepPeriod = 32;
constexpr int kTopRow = -2;
constexpr int kBottomRow = 2;
constexpr int kRows = 5;
constexpr int kOutsideLeft = -8;
constexpr int kOutsideRight = 20;
// A walker is cleared on its fourth turn spent outside columns -8..20.
constexpr int kOutsideTurns = 3;
constexpr int kShardLeft = -6;
constexpr int kSmallSplinters = 3;
constexpr int kLargeSplinters = 4;
constexpr double kWalkerShake = 7.0;
constexpr int kShardSprites = 11;  // ice sheet B: shards at even ids 0 to 20

// Animation word 0 of a glass shard.
enum ShardMark : int32_t {
    kShardLoose = 0,
    kShardShaking = 1,
    kShardHeld = 2,
    kShardHeldShaking = 3,
    kShardReleased = 4,
};

struct Offset {
    int dx, dy;
};

// Phase 02's shard offsets, taken in turn.
constexpr Offset kShardTable[] = {
    {2, 0},   {0, 2},   {-2, 0},  {0, -2}, {1, 1},  {1, -1}, {-1, -1}, {-1, 1}, {1, -2}, {-1, -2},
    {-2, -1}, {-2, 1},  {-1, 2},  {1, 2},  {2, 1},  {2, -1}, {0, 0},   {1, 3},  {-1, -3},
};
constexpr int kShardTableSize = static_cast<int>(std::size(kShardTable));

GameControl& game() { return GameControl::GetInstance(); }
int32_t mod(int32_t v, int32_t m) { return bossStepRemainder(v, m); }
RNG_dxlib& rng() { return RNG_dxlib::GetInstance(); }

// The sprite id is twice the rolled value, so only even ids come out.
StringCode randomShardSprite() { return static_cast<StringCode>(2 * rng().Range(0, kShardSprites)); }

// Writes the words of mp_xy_movement_auto_disappear: a step of dx, a period of 1, the start delay
// and a lifetime of kBulletLifetime turns.
void setXy(Entity* e, int dx, int delay) {
    e->moveWork[kXyWordDx] = dx;
    e->moveWork[kXyWordPeriod] = 1;
    e->moveWork[kXyWordDelay] = delay;
    e->moveWork[kXyWordLifetime] = kBulletLifetime;
}

void fireIce(Entity* boss, int dx, int dy) {
    // fireBossBullet can return null, and then nothing is set up.
    if (Entity* b = fireBossBullet(boss, kIceBullet, dx, dy, RowTest::kFieldRows)) setXy(b, kIceBulletStep, 0);
}

// Ice bullets above and below her, reaching further left with the difficulty.
void firePairs(Entity* boss) {
    // Example: on HARD (2), dx = 0 and -1 fire, and dx = -2 breaks out because 2 < 3; each column
    // gets a bullet in the row above her and the row below.
    for (int dx = 0; dx >= -2; --dx) {
        if (dx < 0 && boss->difficulty < 1 - dx) break;  // -1 from HARD, -2 from LUNATIC
        fireIce(boss, dx, -1);
        fireIce(boss, dx, 1);
    }
}

void fireLine(Entity* boss) {
    for (int dx = 0; dx >= -2; --dx) {
        // On EASY nothing fires, since even dx = 0 needs difficulty 1.
        if (boss->difficulty >= 1 - dx) fireIce(boss, dx, 0);  // 0 from NORMAL, -1 HARD, -2 LUNATIC
    }
}

// Walkers step one column left per cell. direction is the row step, which
// mp_dorenabullet_shardcrown flips at the edge rows, and steps is the number of cells moved per
// turn.
void makeWalker(Entity* boss, int direction, int steps) {
    Entity* w = createProjectile();
    w->attackLevel = kBulletAttack;
    w->x = w->prevX = boss->x;
    w->y = w->prevY = boss->y;
    w->movementKey = kWalkerMovement;
    w->moveWork[kWalkerWordStepX] = -1;
    w->moveWork[kWalkerWordDirection] = direction;
    w->moveWork[kWalkerWordSteps] = steps;
}

// s is step mod 16. Turn 3 sends a walker with row step -1 that moves 1, 2 or 3 cells a turn on
// EASY, NORMAL and above; from HARD, turn 4 adds a 3-cell walker with row step 1.
int32_t runPhase01Step(Entity* boss, int s) {
    const int d = boss->difficulty;
    switch (s) {
    case 1: case 2: return kDorenaPose4;
    case 3:
        makeWalker(boss, -1, d == kDifficultyEasy ? 1 : d == kDifficultyNormal ? 2 : 3);
        return kDorenaPose5;
    case 4:
        if (d >= kDifficultyHard) makeWalker(boss, 1, 3);
        return kDorenaPose5;
    case 5: case 6: return kDorenaPose5;
    case 8: return kDorenaPose1;
    case 9: case 13:
        // From NORMAL she moves toward the player's row before the first pair volley of each half.
        if (d >= kDifficultyNormal) moveTowardPlayerRow(boss);
        firePairs(boss);
        return kDorenaIdle;
    case 10: case 14: fireLine(boss); return kDorenaIdle;
    case 11: case 15: firePairs(boss); return kDorenaIdle;
    default: return kDorenaIdle;
    }
}

// The large flag picks both the particle family and the look's size word.
Entity* makeSplinter(const Entity* floor, int large) {
    Entity* p = createParticle(kSplinterLook);
    p->x = p->prevX = floor->x;
    p->y = p->prevY = floor->y;
    p->kind = large != 0 ? kSplinterLargeFamily : kSplinterSmallFamily;
    p->animWork[kSplinterWordLarge] = large;
    return p;
}

void makeFloor(const Entity* walker) {
    Entity* f = createProjectile();
    f->attackLevel = kBulletAttack;
    f->x = f->prevX = walker->x;
    f->y = f->prevY = walker->y;
    f->movementKey = kFloorMovement;
    f->animationKey = kFloorLook;
    // Stores the walker's handle so the floor can tell when its walker is gone.
    f->moveWork[kFloorWordWalker] = static_cast<int32_t>(walker->handle);
}

// ---- phase 02 ----

int shardsThisTurn(int d, int32_t step) {
    // Example: NORMAL fires 2 shards on even steps and 1 on odd ones; above NORMAL the difficulty
    // value itself is the count.
    if (d == kDifficultyEasy) return 1;
    if (d == kDifficultyNormal) return step % 2 == 0 ? 2 : 1;
    return d;  // 2 on HARD, 3 on LUNATIC, 4 on NIGHTMARE
}

int32_t wrapRow(int32_t y) {
    // Adds or subtracts one 5-row span: a shard placed at row 4 lands on -1, one at -3 on 2.
    if (y < kTopRow) return y + kRows;
    if (y > kBottomRow) return y - kRows;
    return y;
}

void fireShards(Entity* boss, int32_t step) {
    const int n = shardsThisTurn(boss->difficulty, step);
    for (int i = 0; i < n; ++i) {
        // The table word advances once per shard and wraps through mod, so shards walk the 19
        // offsets in order across turns.
        const Offset& o = kShardTable[mod(boss->moveWork[kPhase02WordTable]++, kShardTableSize)];
        const BossBulletKind kind{kDorenaIceBFamily, randomShardSprite(), kShardMovement,
                                  StrCode("ap_dorenabullet_glassbindable")};
        Entity* shard = fireBossBullet(boss, kind, o.dx, o.dy, RowTest::kFieldRows);
        if (shard == nullptr) continue;
        shard->y = wrapRow(shard->y);
        // From HARD the first shard of each turn moves 2 cells a turn, which its draw shows as a
        // fast shard; the rest move 1.
        shard->moveWork[kShardWordStep] = (i == 0 && boss->difficulty >= kDifficultyHard) ? -2 : -1;
    }
}

// Example: step 8 gives pose 7, steps 3 and 7 pose 22, steps 1 and 5 idle, and steps 2, 4 and 6
// pose 6.
int32_t shardPose(int32_t step) {
    if (mod(step, 8) == 0) return kDorenaPose7;
    switch (mod(step, 4)) {
    case 3: return kDorenaPose22;
    case 1: return kDorenaIdle;
    default: return kDorenaPose6;
    }
}

template <typename F>
void forEachShard(F&& f) {
    // Visits every projectile with the shard movement key, passing the previous find as the start
    // of the next search.
    for (Entity* s = findProjectileByMovement(kShardMovement); s != nullptr;
         s = findProjectileByMovement(kShardMovement, s)) {
        f(s);
    }
}

// Fires a 3x3 block around her. Only the centre gets the hammer look, and its handle is kept so
// that turn 15 can start its spin.
void throwHammer(Entity* boss) {
    for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
            const bool centre = dx == 0 && dy == 0;
            const BossBulletKind kind{kDorenaIceBFamily, randomShardSprite(), kAutoDisappear,
                                      centre ? StrCode("ap_dorena_hammer") : 0};
            Entity* block = fireBossBullet(boss, kind, dx, dy, RowTest::kFieldRows);
            if (block == nullptr) continue;
            setXy(block, kHammerStep, kHammerDelay);
            if (centre) boss->moveWork[kPhase02WordHammer] = static_cast<int32_t>(block->handle);
        }
    }
}

int32_t runPhase02Table(Entity* boss, int32_t step, int s) {
    // Turns 1 to 10 pin her to column 12 and lay shards each turn.
    if (s >= 1 && s <= 10) {
        boss->x = 12;
        fireShards(boss, step);
        return shardPose(step);
    }
    switch (s) {
    case 11:
        // Turn 11: loose shards start shaking; shards with any non-zero mark become
        // held-and-shaking.
        forEachShard([](Entity* sh) { sh->animWork[0] = sh->animWork[0] != 0 ? kShardHeldShaking : kShardShaking; });
        return kDorenaIdle;
    case 12:
        // Turn 12 puts her on the player's row, two columns to the right, and stops every shard
        // (step 0), marking it held. A stopped shard's movement then returns pose 1.
        boss->y = game().activeWorld().player.y;
        boss->x += 2;
        forEachShard([](Entity* sh) {
            sh->moveWork[kShardWordStep] = 0;
            sh->animWork[0] = kShardHeld;
        });
        return kDorenaPose1;
    case 13: throwHammer(boss); return kDorenaPose4;
    case 14: return kDorenaPose4;
    case 15:
        // The hammer may already be gone, so the stored handle is looked up first; setting
        // animWork 0 to 1 starts its spin in ap_dorena_hammer.
        if (Entity* h = getProjectilePtr(static_cast<EntityHandle>(boss->moveWork[kPhase02WordHammer]))) {
            h->animWork[0] = 1;
        }
        boss->x -= 3;
        return kDorenaPose5;
    default: return kDorenaIdle;
    }
}

// The held shards start to shake, then fly off; on LUNATIC and above every
// second one flies back to the right.
void freezeAndRelease(Entity* boss, int s) {
    // From HARD, held shards shake at turn 15 and fly at turn 0; below HARD this happens at turns
    // 1 and 2, while shards are still being laid.
    const bool high = boss->difficulty >= kDifficultyHard;
    if (s == (high ? 15 : 1)) {
        forEachShard([](Entity* sh) {
            if (sh->animWork[0] == kShardHeld) sh->animWork[0] = kShardHeldShaking;
        });
    }
    if (s != (high ? 0 : 2)) return;
    boss->x += 1;
    const bool alternate = boss->difficulty >= kDifficultyLunatic;
    int count = 0;
    forEachShard([&](Entity* sh) {
        if (sh->animWork[0] == kShardHeldShaking) sh->animWork[0] = kShardReleased;
        // Every shard on the field gets a new step, not only the released ones. On LUNATIC and
        // above, every second shard in find order gets +1.
        sh->moveWork[kShardWordStep] = alternate && count % 2 != 0 ? 1 : -1;
        ++count;
    });
}

}  // namespace

// Hands out the phase 01 profile, the one the defeat and next-phase handlers use.
const BossProfile& dorenaProfile() { return kDorena01; }

int32_t mp_sc2_boss1_dorena01(Entity* boss) {
    int32_t pose = 0;
    if (runPhasePrologue(boss, kDorena01, 1, pose)) return pose;
    const int32_t step = boss->moveWork[kPhaseWordStep];
    // The phase's unused words start clean (the set-up flag and step are the prologue's).
    if (step == 1) boss->moveWork[2] = boss->moveWork[3] = 0;
    // She sidesteps one column right at step 1 of each 32 and back at step 17, both on turn 1 of
    // the 16-turn cycle.
    const int32_t side = mod(step, kSidestepPeriod);
    if (side == 1) boss->x += 1;
    if (side == 17) boss->x -= 1;
    return runPhase01Step(boss, mod(step, kPhasePeriod));
}

int32_t mp_sc2_boss1_dorena02(Entity* boss) {
    int32_t pose = 0;
    if (runPhasePrologue(boss, kDorena02, 2, pose)) return pose;
    const int32_t step = boss->moveWork[kPhaseWordStep];
    const int s = mod(step, kPhasePeriod);
    // The table runs before freezeAndRelease, so below HARD the shards fired on turn 2 also get
    // the release step that same turn.
    pose = runPhase02Table(boss, step, s);
    freezeAndRelease(boss, s);
    return pose;
}

int32_t mp_sc2_boss1_dorena03(Entity*) { return 0; }

int32_t mp_dorenabullet_glassbindable(Entity* shard) {
    // Frees the shard once it is outside columns -6..20 and stops there.
    if (shard->x < kShardLeft || shard->x > kOutsideRight) {
        freeEntity(shard);
        return 0;
    }
    if (shard->moveWork[10] == 0) {
        shard->moveWork[10] = 1;
        shard->moveWork[11] = 0;
    }
    shard->x += shard->moveWork[kShardWordStep];
    // Pose 1 marks a stopped shard; its draw uses the pose as the sprite offset.
    return shard->moveWork[kShardWordStep] == 0 ? 1 : 0;
}

int32_t mp_dorena_hammer(Entity* hammer) {
    // Moves x by minus word 0 each turn and frees the entity once x is left of -8.
    if (hammer->x < kOutsideLeft) freeEntity(hammer);
    else hammer->x -= hammer->moveWork[0];
    return 0;
}

int32_t mp_dorenabullet_shardcrown(Entity* walker) {
    int32_t* w = walker->moveWork;
    // Walkers never collide. While not simulating, each walker turn raises the screen shake to at
    // least 7.
    walker->flags |= kEntityNoCollision;
    GameControl& g = game();
    if (!g.simulating) g.screenShake = std::max(g.screenShake, kWalkerShake);
    for (int i = 0; i < w[kWalkerWordSteps]; ++i) {
        int32_t& dir = w[kWalkerWordDirection];
        // Example: 3 steps from row 1 with direction 1 go to row 2, then flip at the bottom row to
        // 1, then 0. x falls by 3, and a floor is left at each cell.
        if ((dir > 0 && walker->y == kBottomRow) || (dir < 0 && walker->y == kTopRow)) dir = -dir;
        walker->x += w[kWalkerWordStepX];
        walker->y += dir;
        makeFloor(walker);
    }
    if (walker->x < kOutsideLeft || walker->x > kOutsideRight) {
        if (++w[kWalkerWordOutside] > kOutsideTurns) {
            // Clearing flags and handle drops the walker, and that is what its floors watch for.
            walker->flags = 0;
            walker->handle = 0;
        }
    }
    return 0;
}

int32_t mp_dorenabullet_shardcrown_child(Entity* floor) {
    int32_t* w = floor->moveWork;
    // The first turn scatters three small splinters.
    if (++w[kFloorWordTurns] == 1) {
        for (int i = 0; i < kSmallSplinters; ++i) makeSplinter(floor, 0);
    }
    // Shattering takes two turns: a non-zero shatter word is turned into kFloorShatterMark, and on
    // the next turn the floor throws four large splinters and frees itself.
    if (w[kFloorWordShatter] == kFloorShatterMark) {
        for (int i = 0; i < kLargeSplinters; ++i) makeSplinter(floor, 1);
        freeEntity(floor);
        return 0;
    }
    if (w[kFloorWordShatter] != 0) w[kFloorWordShatter] = kFloorShatterMark;
    // Once the walker's handle no longer resolves, the floor is marked to shatter on its next
    // turn.
    if (getProjectilePtr(static_cast<EntityHandle>(w[kFloorWordWalker])) == nullptr) {
        w[kFloorWordShatter] = kFloorShatterMark;
    }
    return 0;
}

// Both phases rely on the 01 profile for defeat and win handling.
int32_t mp_sc2_boss1_dorena_ded(Entity* boss) { return runBossDefeat(boss, kDorena01); }
int32_t mp_sc2_boss1_dorena_ded_p(Entity* boss) { return runBossPracticeDefeat(boss, kDorena01); }
int32_t mp_sc2_boss1_dorena_win_p(Entity* boss) { return runBossPracticeWin(boss, kDorena01); }
void sc2Boss1NextPhase(Entity* boss) { runNextPhaseSelector(boss, kDorena01); }

// ---- looks ----

namespace {

constexpr int kBulletPriority = 10;
constexpr int kFastShardPriority = 11;

constexpr int kWinWordFrames = 13;

constexpr double kStandBob = 15.0;
constexpr double kMoveBob = 20.0;
constexpr double kBobHalf = 3.5;
constexpr double kWinLift = 15.0;
constexpr int kWinLiftFrames = 120;
constexpr double kWinWave = 0.251327412;  // radians a frame

constexpr double kHammerRaise = 45.0;
constexpr double kHammerSpin = 32.777;  // degrees a frame, falling
constexpr int kHammerEase = 5;
constexpr double kShardShake = 5.0;

constexpr int kIceCopiesWordStarted = 0;
constexpr int kIceRealLastX = 0;
constexpr double kIceStretch = 40.0;
constexpr double kIceShake = 6.0;
constexpr int kIceGlowAlpha = 128;
// Screen-pixel offsets of the three trailing copies drawn for each ice bullet.
constexpr ScreenPoint kIceCopies[] = {{-24.0, 10.0}, {-24.0, -10.0}, {-40.0, 0.0}};

constexpr int kFloorShards = 5;
// Word 10 flags that the shards were rolled; it sits between the dy and angle slots.
constexpr int kFloorWordRolled = 10;
// Slots of the floor's five rolled shards.
constexpr int kFloorDxSlot = 0;     // animation words 0 to 4
constexpr int kFloorDySlot = 5;     // animation words 5 to 9
constexpr int kFloorAngleSlot = 11; // animation words 11 to 15
constexpr int kFloorScaleSlot = 0;  // animation reals 0 to 4

constexpr int kShardWordCounter = 11;

int frameNow() { return GameControl::GetInstance().framesSinceTurn; }

// Moves from the previous cell's screen position toward the current one along an ease-out curve,
// timed over the given frames since the turn began.
ScreenPoint easedOver(const Entity& e, int frames) {
    const double k = EaseOutQuad01(frameNow() / static_cast<double>(frames));
    const ScreenPoint from = cellScreenPosition(e.prevX, e.prevY);
    const ScreenPoint to = cellScreenPosition(e.x, e.y);
    return ScreenPoint{from.x + (to.x - from.x) * k, from.y + (to.y - from.y) * k};
}

// The bob of a beat: up over 3.5 frames, down over the next 3.5.
double bob(double height, int frame) {
    // Example for height 15: frame 0 gives 0, frame 3.5 the peak of -15, frame 5 about -12.2 (u ≈
    // 0.43), and frame 7 on 0 again.
    if (frame < kBobHalf) return -height * EaseOutQuad01(frame / kBobHalf);
    const double u = Clamp01((frame - kBobHalf) / kBobHalf);
    return -height + height * u * u;
}

// Her sprite and y offset for the pose.
StringCode poseSprite(Entity* boss, int frame, double& offset) {
    const int32_t pose = boss->pose;
    // A boss that moved bobs 20 pixels; one standing still bobs 15, except when defeated or with
    // no pose.
    const bool moved = boss->x != boss->prevX || boss->y != boss->prevY;
    offset = 0.0;
    if (moved) offset = bob(kMoveBob, frame);
    else if (pose != kDorenaDefeated && pose != kDorenaNoPose) offset = bob(kStandBob, frame);
    if (pose == kDorenaWin) {
        const int n = ++boss->animWork[kWinWordFrames];
        // At 0.2513 rad a frame the wave repeats every 25 frames. The lift peaks at -15 when the
        // sine is 1 and stays 0 while the sine is below -0.2; after 120 frames she rests at 0.
        offset = n <= kWinLiftFrames ? -kWinLift * Clamp01((std::sin(n * kWinWave) + 0.2) / 1.2) : 0.0;
        return kDorenaWin;
    }
    // Any other pose resets the win counter, so each win starts its lift from frame 1.
    boss->animWork[kWinWordFrames] = 0;
    // While guarded, or with no pose, she shows the idle sprite with no bob.
    if ((boss->flags & kEntityGuarded) != 0 || pose == kDorenaNoPose) {
        offset = 0.0;
        return kDorenaIdle;
    }
    // Any other pose is used directly as the sprite id.
    return static_cast<StringCode>(pose);
}

void rollFloorShards(Entity* floor) {
    RNG_dxlib& r = RNG_dxlib::GetInstance();
    for (int i = 0; i < kFloorShards; ++i) {
        // Each of the five shards gets its own offset within 16 pixels, a scale between 1.3 and
        // 2.22 and an angle, all kept in the floor's words.
        floor->animWork[kFloorDxSlot + i] = r.Range(-16, 16);
        floor->animWork[kFloorDySlot + i] = r.Range(-16, 16);
        floor->animWorkReal[kFloorScaleSlot + i] = r.FloatRange(1.3f, 2.22f);
        floor->animWork[kFloorAngleSlot + i] = r.Range(0, 360);
    }
}

}  // namespace

int32_t ap_dorena(Entity* boss, DrawField* field) {
    const ScreenPoint at = bossDrawnPosition(*boss);
    // A finished boss draws only her defeat.
    if (boss->flags & kEntityFinished) {
        drawBossDefeat(boss, field, at.x, at.y);
        return 0;
    }
    const int frame = frameNow();
    double offset = 0.0;
    const StringCode sprite = poseSprite(boss, frame, offset);
    drawBossAura(boss, field, kDorenaAuraFamily, at.x, at.y + offset, frame);
    drawBossBody(boss, field, at.x, at.y + offset, sprite);
    return 0;
}

int32_t ap_dorena_icebullet(Entity* bullet, DrawField* field) {
    const ScreenPoint at = glidePosition(*bullet);
    if (bullet->animWork[kIceCopiesWordStarted] == 0) {
        bullet->animWork[kIceCopiesWordStarted] = 1;
        // The first draw records x, so the stretch starts from no movement.
        bullet->animWorkReal[kIceRealLastX] = at.x;
    }
    const double moved = std::fabs(at.x - bullet->animWorkReal[kIceRealLastX]);
    bullet->animWorkReal[kIceRealLastX] = at.x;
    // The stretch grows with horizontal motion since the last draw: moving 20 pixels gives 1.1 +
    // 0.5 = 1.6.
    const double sx = 1.1 + moved / kIceStretch;
    auto copies = [&](int blend, int alpha) {
        for (const ScreenPoint& c : kIceCopies) {
            field->queueSprite({.family = bullet->kind, .id = bullet->spriteId, .priority = kBulletPriority,
                                .x = at.x + c.x, .y = at.y + c.y, .scaleX = sx, .scaleY = 0.99,
                                .originX = 0.2, .originY = 0.5, .blendMode = blend, .blendParam = alpha});
        }
    };
    // The additive glow pass is drawn shaken, and shake is turned off before the opaque pass on
    // top.
    field->setShake(true, kIceShake, 1.0);
    copies(kBlendPremultAdd, kIceGlowAlpha);
    field->setShake(false, 0.0, 0.0);
    copies(kBlendPremultAlpha, kOpaque);
    return 0;
}

int32_t ap_frozen_floor(Entity* floor, DrawField* field) {
    // Shard offsets are rolled on the first draw only.
    if (floor->animWork[kFloorWordRolled] == 0) {
        floor->animWork[kFloorWordRolled] = 1;
        rollFloorShards(floor);
    }
    const ScreenPoint at = easedOver(*floor, 5);
    const bool firstTurn = floor->moveWork[kFloorWordTurns] <= 1;
    // During the floor's first turn its shards grow from nothing to full size over 3 frames; on
    // later turns they are drawn full size.
    const double grow = firstTurn ? Clamp01(frameNow() / 3.0) : 1.0;
    for (int i = 0; i < kFloorShards; ++i) {
        const double scale = floor->animWorkReal[kFloorScaleSlot + i] * grow;
        field->queueSprite({.family = kFrozenFloorShardFamily, .priority = kBulletPriority,
                            .x = at.x + floor->animWork[kFloorDxSlot + i],
                            .y = at.y + floor->animWork[kFloorDySlot + i], .scaleX = scale, .scaleY = scale,
                            .angle = static_cast<double>(floor->animWork[kFloorAngleSlot + i]),
                            .originX = 0.5, .originY = 0.5, .blendMode = kBlendPremultAdd});
    }
    return 0;
}

int32_t ap_dorenabullet_glassbindable(Entity* shard, DrawField* field) {
    const int counter = ++shard->animWork[kShardWordCounter];
    const int32_t step = shard->moveWork[kShardWordStep];
    // A shard with step ±2 is drawn wider, flatter and above the others, and it flickers between
    // two frames. Counters 3 to 5 give offset 1 and 6 to 8 give 0.
    const bool fast = step == -2 || step == 2;
    const double sx = fast ? 3.0 : 2.0;
    const double sy = fast ? 1.25 : 2.0;
    const int priority = fast ? kFastShardPriority : kBulletPriority;
    // A slow shard takes its frame offset from its pose, which is 1 once it has stopped.
    int offset = fast ? (counter % 6 > 2 ? 1 : 0) : shard->pose;
    ScreenPoint at = easedOver(*shard, 5);
    const int32_t mark = shard->animWork[0];
    // Held, held-shaking and released shards always show the second frame.
    if (mark == kShardHeld || mark == kShardReleased || mark == kShardHeldShaking) offset = 1;
    if (mark == kShardShaking || mark == kShardHeldShaking) {
        RNG_dxlib& r = RNG_dxlib::GetInstance();
        // Shaking shards jitter by up to 5 pixels each way on every draw.
        at.x += r.FloatRange(-kShardShake, kShardShake);
        at.y += r.FloatRange(-kShardShake, kShardShake);
    }
    field->queueSprite({.family = shard->kind, .id = shard->spriteId + static_cast<StringCode>(offset),
                        .priority = priority, .x = at.x, .y = at.y, .scaleX = sx, .scaleY = sy,
                        .originX = 0.5, .originY = 0.5});
    return 0;
}

int32_t ap_dorena_hammer(Entity* hammer, DrawField* field) {
    double& angle = hammer->animWorkReal[10];
    ScreenPoint at = easedOver(*hammer, kHammerEase);
    // Until turn 15 sets word 0, the hammer hangs 45 pixels above its cell. After that it spins
    // 32.777 degrees a frame, with the angle kept within 0..360.
    if (hammer->animWork[0] == 0) {
        at.y -= kHammerRaise;
    } else {
        angle = std::fmod(angle - kHammerSpin, 360.0);
        if (angle < 0.0) angle += 360.0;
    }
    const struct {
        double dx, dy;
        int colour;
    } copies[] = {{-2.0, -1.0, 0x00FFFF}, {0.0, 0.0, 0xFFFF00}, {2.0, 0.0, 0xFF00FF}};
    for (const auto& c : copies) {
        field->queueSprite({.family = kDorenaHammerFamily, .priority = kBulletPriority, .x = at.x + c.dx,
                            .y = at.y + c.dy, .scaleX = 3.0, .scaleY = 3.0, .angle = angle, .originX = 0.5,
                            .originY = 0.5, .blendMode = kBlendPremultAdd, .blendParam = 180,
                            .color = c.colour});
    }
    return 0;
}

// Each list ends with End(); the keys registered here are the strings the profile and bullet kinds
// refer to.
void registerSc2Boss1Patterns() {
    const PatternEntry movement[] = {
        PatternEntry::Movement("mp_sc2_boss1_dorena01", "どれなちゃ01", mp_sc2_boss1_dorena01),
        PatternEntry::Movement("mp_sc2_boss1_dorena02", "どれなちゃ02", mp_sc2_boss1_dorena02),
        PatternEntry::Movement("mp_sc2_boss1_dorena03", "どれなちゃ03", mp_sc2_boss1_dorena03),
        PatternEntry::Movement("mp_dorenabullet_glassbindable", "ガラスの破片", mp_dorenabullet_glassbindable),
        PatternEntry::Movement("mp_dorena_hammer", "ハンマー", mp_dorena_hammer),
        PatternEntry::Movement("mp_dorenabullet_shardcrown", "氷柱", mp_dorenabullet_shardcrown),
        PatternEntry::Movement("mp_dorenabullet_shardcrown_child", "凍った床", mp_dorenabullet_shardcrown_child),
        PatternEntry::Movement("mp_sc2_boss1_dorena_ded", "やられどれなちゃ", mp_sc2_boss1_dorena_ded),
        PatternEntry::Movement("mp_sc2_boss1_dorena_ded_p", "やられどれなちゃプラクティス", mp_sc2_boss1_dorena_ded_p),
        PatternEntry::Movement("mp_sc2_boss1_dorena_win_p", "どれなちゃ勝利プラクティス", mp_sc2_boss1_dorena_win_p),
        PatternEntry::End(),
    };
    const PatternEntry animation[] = {
        PatternEntry::Animation("ap_dorena", "どれなちゃ", ap_dorena),
        PatternEntry::Animation("ap_dorena_icebullet", "氷弾", ap_dorena_icebullet),
        PatternEntry::Animation("ap_frozen_floor", "凍った床", ap_frozen_floor),
        PatternEntry::Animation("ap_frozen_floor_particle", "氷の破片", ap_frozen_floor_particle),
        PatternEntry::Animation("ap_dorenabullet_glassbindable", "ガラスの破片", ap_dorenabullet_glassbindable),
        PatternEntry::Animation("ap_dorena_hammer", "ハンマー", ap_dorena_hammer),
        PatternEntry::End(),
    };
    PatternRegistry::GetInstance().addMovementPatterns(movement);
    PatternRegistry::GetInstance().addAnimationPatterns(animation);
}
