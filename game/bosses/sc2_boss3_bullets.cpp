// Motlequin's bullets and minions: the lasers and their segments, the stripe
// lasers and stars, the moon and its blocks, the stars, the phase-04 fairy,
// the moon rocket with its hit-box dummies and trail, and the costume debris.
#include <algorithm>
#include <cstdint>

#include "engine/base/random_generators.h"
#include "engine/media/sound_control.h"
#include "game/bosses/sc1_boss2.h"
#include "game/bosses/sc2_boss3.h"
#include "game/stages/scenario2/sc2_stage3_enemies.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/entities/game_control.h"
#include "game/world/looks/damage_number.h"
#include "game/world/looks/look_helpers.h"

namespace {

// Movement and look keys of routines this file assigns but does not define; a projectile's
// movementKey and animationKey take one each.
constexpr StringCode kQuinStraightMovement = StrCode("mp_straight_movement");
constexpr StringCode kQuinXyMovement = StrCode("mp_xy_movement");
constexpr StringCode kQuinVanishingXyMovement = StrCode("mp_xy_movement_auto_disappear");
constexpr StringCode kQuinStraightLook = StrCode("ap_generic_bullet_straight");
constexpr StringCode kQuinStarLook = StrCode("ap_starBullet");
constexpr StringCode kQuinFairyLook = StrCode("ap_zakofairy");
constexpr StringCode kQuinHitSparkLook = StrCode("ap_velna_attack_hit_particle");

// Words of mp_straight_movement.
constexpr int kStraightWordSpeed = 0;
// qbStandingBullet sets speed 0, period 1 and lifetime 1, which keeps a bullet on its cell for a
// single turn.
constexpr int kStraightWordPeriod = 1;
constexpr int kStraightWordLifetime = 3;
// Words of mp_xy_movement.
constexpr int kXyWordDx = 0;
// Each turn adds dx and dy times the period word; qbSetXy always sets the period to 1, and a delay
// of 1 holds a fairy's star back one turn.
constexpr int kXyWordDy = 1;
constexpr int kXyWordPeriod = 2;
constexpr int kXyWordDelay = 3;

// Five playable rows, -2 to 2. makeQuinStarColumn subtracts the minimum to get table rows 0 to 4,
// and the phase-04 fairy frees its star outside this range.
constexpr int kQuinFieldRowMin = -2;
constexpr int kQuinFieldRowMax = 2;
// Every per-difficulty table below has this many entries, and qbDifficulty clamps to its range
// before indexing them.
constexpr int kQuinDifficulties = 5;

// Laser charge and firing turns, EASY to NIGHTMARE.
constexpr int32_t kBlueCharge[kQuinDifficulties] = {4, 3, 3, 2, 1};
// A laser lives for its charge turns plus its fire turns. For example, blue on NIGHTMARE charges
// on turn 1, lays segments on turns 2 to 7 and is consumed on turn 8.
constexpr int32_t kBlueFire[kQuinDifficulties] = {2, 4, 4, 5, 6};
constexpr int32_t kPinkCharge[kQuinDifficulties] = {4, 3, 3, 2, 1};
constexpr int32_t kPinkFire[kQuinDifficulties] = {2, 3, 3, 3, 5};
// mp_quin_stripe_laser writes this back into the fire word every turn, so the stripe laser's
// lifetime is set here and not by difficulty.
constexpr int32_t kStripeFireTurns = 32;
// For its first ten turns a stripe laser's length grows by 4 cells a turn (4, 8, … 40). After that
// the beam stops growing and its emitter moves 4 columns right each turn.
constexpr int kStripeGrowth = 4;       // cells a turn while it grows
constexpr int kStripeGrowthTurns = 10; // it grows while its turn count is below this
constexpr int kStripeEntryColumn = -10;

// Stripe stars: intangible turns, solid turns by difficulty, the moving star's.
constexpr int32_t kStripeIntangibleTurns = 2;
// Counted after the two intangible turns: a static star on NORMAL is solid on turn 3, solid on
// turn 4 and consumed on turn 5.
constexpr int32_t kStripeSolidTurns[kQuinDifficulties] = {1, 2, 2, 3, 3};
constexpr int32_t kMovingStripeSolidTurns = 3;
constexpr StringCode kStripeStarSprite = 0;
constexpr StringCode kMovingStripeStarSprite = 6;
// Column a of a star sweep lands on x = a % 20 - 7 and reads table column (a + b) % 8. For
// example, a = 23 and b = 4 give x = -4 and column 3.
constexpr int kStripeColumns = 20;
constexpr int kStripeColumnShift = 7;
constexpr int kStripeTableColumns = 8;
constexpr int kStripeHighRows = 5;  // HARD and above read rows 5 to 9
// 1 where a stripe star stands: rows 0 to 4 serve EASY and NORMAL, 5 to 9 above.
constexpr int kStripeTable[10][kStripeTableColumns] = {
    {1, 0, 0, 0, 1, 0, 0, 0},
    {0, 0, 1, 0, 0, 0, 1, 0},
    {1, 0, 0, 0, 1, 0, 0, 0},
    {0, 0, 1, 0, 0, 0, 1, 0},
    {1, 0, 0, 0, 1, 0, 0, 0},
    {1, 0, 1, 0, 1, 0, 1, 0},
    {0, 1, 0, 1, 0, 1, 0, 1},
    {1, 0, 1, 0, 1, 0, 1, 0},
    {0, 1, 0, 1, 0, 1, 0, 1},
    {1, 0, 1, 0, 1, 0, 1, 0},
};

// The moon: made at (8, 0) seen rising from (2, 0); its orbit of 13 points.
constexpr int kMoonColumn = 8;
// The moon is drawn moving from column 2 to column 8 on its first turn, which makes it appear to
// rise.
constexpr int kMoonRiseColumn = 2;
constexpr int kMoonOrbitPoints = 13;
// The orbit offsets are taken from the boss's cell; quinMoonOrbit picks point n % 13.
constexpr int kMoonOrbitDx[kMoonOrbitPoints] = {5, 4, 3, 1, -2, -4, -5, -5, -4, -2, 0, 3, 4};
constexpr int kMoonOrbitDy[kMoonOrbitPoints] = {0, 2, 4, 5, 4, 3, 1, -1, -3, -4, -4, -4, -2};

// Minions.
constexpr int32_t kFairyGuardTurns[kQuinDifficulties] = {0, 0, 0, 1, 2};
// Guard turns given to minions when they are made, indexed by the boss's clamped difficulty.
constexpr int32_t kRocketGuardTurns[kQuinDifficulties] = {0, 1, 2, 2, 2};
constexpr int kFairyColumn = 13;
constexpr int kFairyEntryColumn = 16;
constexpr int kFairyFleeTurnColumn = 6;
// A fleeing phase-04 fairy moves 4 columns a turn, away from column 6. A fleeing rocket moves 3
// columns on top of its usual 2, so 5 a turn.
constexpr int kFleeColumns = 4;         // a fleeing fairy's columns a turn
constexpr int kRocketFleeColumns = 3;   // a fleeing rocket's extra columns a turn
constexpr int kRocketColumns = 2;
// Rockets enter at column -11 or 12 and are drawn from ±20, so they appear to slide in from off
// the field.
constexpr int kRocketLeftColumn = -11;
constexpr int kRocketRightColumn = 12;
constexpr int kRocketOffFieldColumn = 20;
// Only a bomb carrier between columns -10 and 10 fires back, and only on LUNATIC and above.
constexpr int kRocketStarReach = 10;
constexpr StringCode kRocketTrailSprite = 18;
constexpr int32_t kRocketTrailAttack[kQuinDifficulties] = {1, 2, 2, 3, 3};
constexpr double kRamShake = 8.0;
constexpr double kRamFirstPitch = 1.25;
constexpr int kRamSparks = 16;
// An enemy bomb is live and in the first group, with 99999 HP and no attack or defence.
constexpr uint64_t kEnemyBombFlags = kEntityLive | kEntityFirstGroup;
constexpr int kDebrisDelayFrames = 10;

GameControl& qbGame() { return GameControl::GetInstance(); }
// Clamps to 0 to 4 so an out-of-range difficulty still reads the first or last entry of a table.
int qbDifficulty(const Entity* e) { return std::clamp(e->difficulty, 0, kQuinDifficulties - 1); }

// Base for every projectile here. The maker's cell becomes the previous position, so the
// projectile is drawn leaving its maker; attack starts at 1 and the maker's difficulty is copied.
Entity* qbProjectile(const Entity* maker, int x, int y, StringCode family, StringCode sprite, StringCode movement,
                     StringCode look) {
    Entity* p = createProjectile();
    p->attackLevel = 1;
    p->x = x;
    p->y = y;
    p->prevX = maker->x;
    p->prevY = maker->y;
    p->difficulty = maker->difficulty;
    p->kind = family;
    p->spriteId = sprite;
    p->movementKey = movement;
    p->animationKey = look;
    return p;
}

// A projectile that stands on its cell for one turn.
Entity* qbStandingBullet(const Entity* maker, int x, int y, int fromX, int fromY, int32_t attack) {
    // Overrides the previous position so that laser segments and moon blocks are drawn coming from
    // a chosen cell rather than from their maker.
    Entity* p = qbProjectile(maker, x, y, 0, 0, kQuinStraightMovement, kQuinStraightLook);
    p->prevX = fromX;
    p->prevY = fromY;
    p->attackLevel = attack;
    p->moveWork[kStraightWordSpeed] = 0;
    p->moveWork[kStraightWordPeriod] = 1;
    p->moveWork[kStraightWordLifetime] = 1;
    return p;
}

// Fills the xy-movement words with a period of 1, so the projectile moves exactly dx and dy each
// turn.
void qbSetXy(Entity* p, int dx, int dy, int delay) {
    p->moveWork[kXyWordDx] = dx;
    p->moveWork[kXyWordDy] = dy;
    p->moveWork[kXyWordPeriod] = 1;
    p->moveWork[kXyWordDelay] = delay;
}

bool qbOnFieldRow(int row) { return row >= kQuinFieldRowMin && row <= kQuinFieldRowMax; }

// The boss is found only while her movement key is the given phase's key, so minions hurt her only
// during that phase.
Entity* qbBossInPhase(StringCode phaseKey) { return findEnemyByMovement(phaseKey); }

// What a minion's blow takes from her: never her last HP; the number shows
// with the enemy bit of the damage-number setting.
void qbHurtBoss(Entity* boss, int32_t damage) {
    // Leaves at least 1 HP. For example, 5 HP hit for 8 falls to 1, and 30 HP hit for 20 falls to
    // 10. The number is shown only when the damage-number setting has its enemy bit.
    boss->hp = boss->hp <= damage ? 1 : boss->hp - damage;
    if ((damageNumberSetting() & kDamageNumberEnemy) != 0) {
        createDamageNumber(boss->x, boss->y, damage, kDamageNumberKindEnemy);
    }
}

// True while any enemy runs the practice-win movement. Minions read this to run off the field
// instead of attacking.
bool qbFleeing() { return findEnemyByMovement(kQuinWinPracticeKey) != nullptr; }

void qbPlaceEnemyBomb(const Entity* rocket) {
    Entity* b = createEnemy();
    b->flags = kEnemyBombFlags;
    // The bomb goes one step beyond the rocket along its last move: x = 2 · x − prevX. A rocket
    // that moved from 1 to 3 leaves its bomb on column 5.
    b->x = 2 * rocket->x - rocket->prevX;
    b->y = rocket->y;
    b->prevX = rocket->x;
    b->prevY = rocket->y;
    b->difficulty = rocket->difficulty;
    b->hp = b->prevHp = b->maxHp = b->prevMaxHp = kEnemyBombHp;
    b->attackLevel = b->defence = 0;
    b->kind = kEnemyBombGroup;
    b->movementKey = kEnemyBombKey;
    b->animationKey = kEnemyBombLookKey;
}

// A hit-box piece of the rocket's body. It shares the rocket's flags, HP, guard, link group and
// direction so that it moves and takes damage with it. It has no look, so only the rocket is
// drawn.
void qbMakeDummy(const Entity* rocket, int dx, int dy) {
    Entity* d = createEnemy();
    d->flags = rocket->flags;
    d->x = rocket->x + dx;
    d->y = rocket->y + dy;
    d->prevX = d->prevY = 0;
    d->hp = rocket->hp;
    d->maxHp = rocket->maxHp;
    d->prevHp = rocket->prevHp;
    d->prevMaxHp = rocket->prevMaxHp;
    d->guardTurns = d->prevGuardTurns = rocket->guardTurns;
    d->attackLevel = d->defence = 0;
    d->difficulty = rocket->difficulty;
    d->kind = 0;
    d->spriteId = 0;
    d->animationKey = 0;
    d->phaseCount = 0;
    d->linkGroup = rocket->linkGroup;
    d->movementKey = kQuinRocketDummyKey;
    d->moveWork[kRocketWordDirection] = rocket->moveWork[kRocketWordDirection];
}

// The ram: a rocket cell on her cell in phase 05 hurts her.
void qbRam(const Entity* part) {
    Entity* boss = qbBossInPhase(kQuinPhase05Key);
    if (boss == nullptr || boss->x != part->x || boss->y != part->y) return;
    GameControl& g = qbGame();
    // Shake and sound are skipped while simulating, but the damage and the sparks are made either
    // way.
    if (!g.simulating) {
        g.screenShake = std::max(g.screenShake, kRamShake);
        SoundControl& sound = SoundControl::GetInstance();
        sound.PlaySE(kQuinCostumeSounds[0], 1.0, kRamFirstPitch, 0, 0);
        sound.PlaySE(kQuinCostumeSounds[0], 1.0, 1.0, 0, 0);
    }
    qbHurtBoss(boss, kRocketRamDamage);
    for (int i = 0; i < kRamSparks; ++i) {
        Entity* spark = createParticle(kQuinHitSparkLook);
        spark->x = spark->prevX = boss->x;
        spark->y = spark->prevY = boss->y;
    }
}

// The step the rocket and its dummies share.
int32_t qbRocketStep(Entity* part) {
    // The rocket and each dummy all run this. Each one moves 2 columns a turn (5 while fleeing),
    // leaves a one-turn trail bullet on its new cell and may ram her, so a 2 x 2 body can hit up
    // to two of her turns' cells.
    part->flags |= kEntityLinkedDamage;
    ++part->animWork[kRocketAnimWordTurns];
    ++part->moveWork[kMinionWordTurns];
    const int32_t dir = part->moveWork[kRocketWordDirection];
    part->x += kRocketColumns * dir;
    if (qbFleeing()) part->x += kRocketFleeColumns * dir;
    Entity* trail =
        qbStandingBullet(part, part->x, part->y, part->x, part->y, kRocketTrailAttack[qbDifficulty(part)]);
    trail->spriteId = kRocketTrailSprite;
    qbRam(part);
    return 0;
}

// The rocket's first turn: its direction and its 2 x 2 body.
void qbStartRocket(Entity* rocket) {
    // A rocket left of column 0 heads right and one on the right heads left. Once set, a nonzero
    // direction stops this from running again.
    rocket->moveWork[kRocketWordDirection] = rocket->x < 0 ? 1 : -1;
    rocket->moveWork[kMinionWordTurns] = 0;
    // Its own handle becomes the link group. The dummies copy it, along with the linked-damage
    // flag, so a hit on any of the four cells counts for the whole body.
    rocket->linkGroup = static_cast<int32_t>(rocket->handle);
    rocket->flags |= kEntityLinkedDamage;
    // The three dummies at (+1,0), (0,+1) and (+1,+1) complete a 2 x 2 body, with the rocket at
    // offset (0,0).
    qbMakeDummy(rocket, 1, 0);
    qbMakeDummy(rocket, 0, 1);
    qbMakeDummy(rocket, 1, 1);
}

// A bomb carrier on LUNATIC and above fires back along its path.
void qbRocketStars(Entity* rocket) {
    const int32_t dir = rocket->moveWork[kRocketWordDirection];
    // The stars start from the body's leading column (x + 1 when heading right) and fly back the
    // opposite way, one per body row.
    const int column = dir > 0 ? rocket->x + 1 : rocket->x;
    const StringCode sprite = dir > 0 ? 2 : 0;
    for (int dy = 0; dy <= 1; ++dy) {
        Entity* star = fireQuinStar(rocket, column, rocket->y + dy, -dir, 0, sprite, false);
        star->prevX = rocket->x;
        star->prevY = rocket->y + dy;
    }
}

}  // namespace

// Clamped exactly as qbDifficulty clamps, so callers may pass any difficulty.
int32_t quinBlueLaserCharge(int difficulty) { return kBlueCharge[std::clamp(difficulty, 0, 4)]; }
int32_t quinBlueLaserFire(int difficulty) { return kBlueFire[std::clamp(difficulty, 0, 4)]; }
int32_t quinPinkLaserCharge(int difficulty) { return kPinkCharge[std::clamp(difficulty, 0, 4)]; }
int32_t quinPinkLaserFire(int difficulty) { return kPinkFire[std::clamp(difficulty, 0, 4)]; }

// Row 0 to 9 and column 0 to 7, as makeQuinStarColumn reads it.
int quinStripeTable(int row, int column) { return kStripeTable[row][column]; }

void quinMoonOrbit(int32_t n, int& dx, int& dy) {
    // The count is taken as unsigned before the modulo, so a count of -1 becomes 4294967295, which
    // gives index 8.
    const uint32_t i = static_cast<uint32_t>(n) % kMoonOrbitPoints;
    dx = kMoonOrbitDx[i];
    dy = kMoonOrbitDy[i];
}

// The emitter stands at the boss's cell plus (dx, dy) and fires toward the left edge. A length of
// 0 becomes the full 99 on its first turn, so the beam runs until the edge stops it.
Entity* fireQuinLaser(Entity* boss, int dx, int dy, bool pink) {
    const int d = qbDifficulty(boss);
    Entity* laser = qbProjectile(boss, boss->x + dx, boss->y + dy, kQuinLaserSheet,
                                 pink ? kQuinPinkEmitter : kQuinBlueEmitter, kQuinLaserKey, kQuinLaserLook);
    laser->flags |= kEntityNotConsumed;
    int32_t* w = laser->moveWork;
    w[kLaserWordDirection] = -1;
    w[kLaserWordCharge] = pink ? kPinkCharge[d] : kBlueCharge[d];
    w[kLaserWordFire] = pink ? kPinkFire[d] : kBlueFire[d];
    w[kLaserWordLength] = 0;
    w[kLaserWordColour] = pink ? kPinkLaserColour : kBlueLaserColour;
    return laser;
}

Entity* fireQuinStripeLaser(Entity* boss, int row) {
    Entity* laser = qbProjectile(boss, kStripeEntryColumn, row, kQuinLaserSheet, kQuinStripeEmitter,
                                 kQuinStripeLaserKey, kQuinLaserLook);
    laser->prevX = kStripeEntryColumn;
    laser->prevY = row;
    laser->flags |= kEntityNotConsumed;
    laser->moveWork[kLaserWordDirection] = 1;
    laser->moveWork[kLaserWordColour] = kStripeLaserColour;
    return laser;
}

int32_t mp_quin_laserbullet(Entity* laser) {
    int32_t* w = laser->moveWork;
    // A direction of 0 defaults to left, and a length of 0 to full. The length is recorded
    // beforehand so the look can tell a growing beam from a steady one.
    if (w[kLaserWordDirection] == 0) w[kLaserWordDirection] = -1;
    w[kLaserWordLengthBefore] = w[kLaserWordLength];
    if (w[kLaserWordLength] == 0) w[kLaserWordLength] = kLaserFullLength;
    const int32_t t = ++w[kLaserWordTurn];
    if (t > w[kLaserWordCharge] + w[kLaserWordFire]) {
        laser->flags |= kEntityConsumed;
        return 0;
    }
    // Turns up to the charge count lay nothing. The laser is consumed only once charge plus fire
    // turns have passed.
    if (t <= w[kLaserWordCharge]) return 0;
    int c = laser->x;
    int made = 0;
    // From the emitter, one segment per cell in the direction of travel, until length + 1 segments
    // are made or the next cell passes ±20. A full beam leftward from x = 5 lays 26 segments, 5
    // down to -20. The emitter's own cell always gets one.
    do {
        // A laser already marked consumed elsewhere, such as by the moon's block, still walks its
        // cells but lays no segments.
        if ((laser->flags & kEntityConsumed) == 0) {
            Entity* seg = qbStandingBullet(laser, c, laser->y, c, laser->prevY, 1);
            seg->flags |= kEntityLateProjectile | kEntityFrozen;
        }
        c += w[kLaserWordDirection];
        ++made;
    } while (made < w[kLaserWordLength] + 1 && c >= -kLaserEdge && c <= kLaserEdge);
    return 0;
}

int32_t mp_quin_stripe_laser(Entity* laser) {
    int32_t* w = laser->moveWork;
    // It climbs one row each turn. The growth check reads the turn word before mp_quin_laserbullet
    // adds to it, so growth runs on turns 0 to 9.
    --laser->y;
    w[kLaserWordFire] = kStripeFireTurns;
    const int32_t before = w[kLaserWordLength];
    if (w[kLaserWordTurn] < kStripeGrowthTurns) {
        w[kLaserWordLength] += kStripeGrowth;
    } else {
        laser->x += kStripeGrowth;
    }
    mp_quin_laserbullet(laser);
    // Restores the length from before this turn's growth, which mp_quin_laserbullet had
    // overwritten with the grown length.
    w[kLaserWordLengthBefore] = before;
    return 0;
}

void makeQuinStarColumn(Entity* boss, int a, int b) {
    const int d = qbDifficulty(boss);
    const int x = a % kStripeColumns - kStripeColumnShift;
    const int column = (a + b) % kStripeTableColumns;
    // HARD and above read table rows 5 to 9, which are denser; EASY and NORMAL read rows 0 to 4.
    const int rowBase = d >= kDifficultyHard ? kStripeHighRows : 0;
    for (int r = kQuinFieldRowMin; r <= kQuinFieldRowMax; ++r) {
        if (kStripeTable[r - kQuinFieldRowMin + rowBase][column] != 1) continue;
        Entity* star = qbProjectile(boss, x, r, kStarBulletFamily, kStripeStarSprite, kQuinStripeStarKey,
                                    kQuinStripeStarLook);
        star->prevX = x;
        star->prevY = r;
        // Made intangible; mp_quin_stripe_star takes the flag off after the intangible turns.
        star->flags |= kEntityNoCollision;
        star->moveWork[kStripeWordIntangible] = kStripeIntangibleTurns;
        star->moveWork[kStripeWordSolid] = kStripeSolidTurns[d];
        star->moveWork[kStripeWordStep] = 0;
        const bool evenRow = r % 2 == 0;
        // On LUNATIC and above, an odd b adds a moving star on even rows and an even b on odd
        // rows. Negative rows work too, since -1 % 2 is -1 and is therefore not 0.
        const bool moving = d >= kDifficultyLunatic && (b % 2 != 0 ? evenRow : !evenRow);
        if (!moving) continue;
        Entity* mover = qbProjectile(boss, x, r, kStarBulletFamily, kMovingStripeStarSprite, kQuinStripeStarKey,
                                     kQuinStripeStarLook);
        mover->prevX = x;
        mover->prevY = r;
        mover->flags |= kEntityNoCollision;
        mover->moveWork[kStripeWordIntangible] = kStripeIntangibleTurns;
        mover->moveWork[kStripeWordSolid] = kMovingStripeSolidTurns;
        mover->moveWork[kStripeWordStep] = 1;
        mover->animWork[0] = 1;
    }
}

// Intangible for the first two turns, then solid. It moves by its step word from the turn after it
// turns solid until it is consumed. For example, the moving star (solid 3) is solid on turn 3,
// moves on turns 4 and 5 and is consumed on turn 6.
int32_t mp_quin_stripe_star(Entity* star) {
    int32_t* w = star->moveWork;
    star->flags |= kEntityNoCollision;
    const int32_t t = ++w[kStripeWordTurn];
    if (t > w[kStripeWordIntangible]) star->flags &= ~uint64_t{kEntityNoCollision};
    if (t > w[kStripeWordIntangible] + w[kStripeWordSolid]) {
        star->flags |= kEntityConsumed;
    } else if (t > w[kStripeWordIntangible] + 1) {
        star->x += w[kStripeWordStep];
    }
    return 0;
}

Entity* makeQuinMoon(Entity* boss) {
    Entity* moon = qbProjectile(boss, kMoonColumn, 0, 0, 0, kQuinMoonKey, kQuinMoonLook);
    moon->prevX = kMoonRiseColumn;
    moon->prevY = 0;
    moon->attackLevel = 0;
    // The moon itself has no attack and no collision; only its blocks hurt.
    moon->flags |= kEntityNoCollision | kEntityLastGroup;
    return moon;
}

int32_t mp_quin_duskveil_moon(Entity* moon) {
    const int32_t n = ++moon->moveWork[kMoonWordTurns];
    // While phase 03 runs the moon sits on her cell. Its blocks orbit that cell, so they follow
    // her as she moves.
    if (const Entity* boss = findEnemyByMovement(kQuinPhase03Key)) {
        moon->x = boss->x;
        moon->y = boss->y;
    }
    if (moon->flags & kEntityConsumed) return 0;
    // The current orbit point gives the block centre, and the point of the previous turn gives
    // where the blocks are drawn from. For example, turn 1 with the boss at (0,0) centres the
    // block on (4,2), drawn from (5,0).
    int pdx = 0, pdy = 0, qdx = 0, qdy = 0;
    quinMoonOrbit(n, pdx, pdy);
    quinMoonOrbit(static_cast<int32_t>(static_cast<uint32_t>(n) - 1u), qdx, qdy);
    const int px = moon->x + pdx;
    const int py = moon->y + pdy;
    // Every other live projectile inside the 3 x 3 around the centre is consumed before this
    // turn's blocks are made, so the new blocks are not caught.
    for (Entity& p : qbGame().activeWorld().projectiles) {
        if (&p == moon || !p.isLive()) continue;
        if (p.x >= px - 1 && p.x <= px + 1 && p.y >= py - 1 && p.y <= py + 1) p.flags |= kEntityConsumed;
    }
    // Attack runs from 1 on EASY to 5 on NIGHTMARE.
    const int32_t attack = qbDifficulty(moon) + 1;
    for (int i = -1; i <= 1; ++i) {
        for (int j = -1; j <= 1; ++j) {
            Entity* block = qbStandingBullet(moon, px + i, py + j, moon->x + qdx + i, moon->y + qdy + j, attack);
            block->flags |= kEntityLateProjectile;
        }
    }
    return 0;
}

Entity* fireQuinStar(Entity* boss, int x, int y, int dx, int dy, StringCode sprite, bool vanishing) {
    Entity* star = qbProjectile(boss, x, y, kQuinSmallStarFamily, sprite,
                                vanishing ? kQuinVanishingXyMovement : kQuinXyMovement, kQuinStarLook);
    qbSetXy(star, dx, dy, 0);
    return star;
}

Entity* makeQuinFairy04(Entity* boss, int row) {
    Entity* f = createEnemy();
    f->flags = kEntityLive;
    // Appears on column 13, drawn sliding in from 16.
    f->x = kFairyColumn;
    f->y = row;
    f->prevX = kFairyEntryColumn;
    f->prevY = row;
    f->difficulty = boss->difficulty;
    f->hp = f->prevHp = f->maxHp = f->prevMaxHp = kMinionHp;
    f->guardTurns = f->prevGuardTurns = kFairyGuardTurns[qbDifficulty(boss)];
    f->attackLevel = f->defence = 0;
    f->kind = kQuinMinionFamily;
    f->movementKey = kQuinFairy04Key;
    f->animationKey = kQuinFairyLook;
    return f;
}

int32_t mp_quin_minion_fairy_04(Entity* fairy) {
    // A killed fairy takes 8 HP from her, but only while phase 04 runs. The check comes before the
    // dying return so that it still applies on the killing turn.
    if (fairy->flags & kEntityKilled) {
        if (Entity* boss = qbBossInPhase(kQuinPhase04Key)) qbHurtBoss(boss, kFairyDefeatDamage);
    }
    if (fairy->isDying()) return 0;
    int32_t* w = fairy->moveWork;
    if (w[kMinionWordStarted] == 0) {
        w[kMinionWordStarted] = 1;
        w[kMinionWordTurns] = 0;
    }
    if (qbFleeing()) {
        fairy->x += fairy->x < kFairyFleeTurnColumn ? -kFleeColumns : kFleeColumns;
        return 0;
    }
    // It moves one column left on odd turns. It fires a star leftward on turns 1, 5, 9 and so on
    // (1, 9, 17 on EASY), each held back one turn.
    const int32_t t = ++w[kMinionWordTurns];
    if (t % 2 != 0) --fairy->x;
    const int period = fairy->difficulty == kDifficultyEasy ? 8 : 4;
    if (t % period == 1) {
        Entity* star = fireQuinStar(fairy, fairy->x, fairy->y, -1, 0, 0, false);
        star->moveWork[kXyWordDelay] = 1;
        // A fairy outside rows -2 to 2 still makes its star and then frees it at once.
        if (!qbOnFieldRow(fairy->y)) freeEntity(star);
    }
    return 0;
}

Entity* launchQuinRocket(Entity* boss, int row, int prevRow, bool fromLeft, bool bomb) {
    Entity* r = createEnemy();
    r->flags = kEntityLive;
    r->x = fromLeft ? kRocketLeftColumn : kRocketRightColumn;
    r->y = row;
    r->prevX = fromLeft ? -kRocketOffFieldColumn : kRocketOffFieldColumn;
    // prevRow lets the rocket be drawn sliding in from a different row than the one it lands on.
    r->prevY = prevRow;
    r->difficulty = boss->difficulty;
    r->hp = r->prevHp = r->maxHp = r->prevMaxHp = kMinionHp;
    r->guardTurns = r->prevGuardTurns = kRocketGuardTurns[qbDifficulty(boss)];
    r->attackLevel = r->defence = 0;
    r->kind = kQuinMinionFamily;
    r->movementKey = kQuinRocketKey;
    r->animationKey = kQuinRocketLook;
    r->moveWork[kRocketWordBomb] = bomb ? 1 : 0;
    return r;
}

int32_t mp_quin_minion_fairy_05(Entity* rocket) {
    const bool bomb = rocket->moveWork[kRocketWordBomb] == 1;
    // A killed bomb carrier drops its bomb before the dying return, so the bomb appears on the
    // turn the rocket dies.
    if ((rocket->flags & kEntityKilled) && bomb) qbPlaceEnemyBomb(rocket);
    if (rocket->isDying()) return 0;
    if (rocket->moveWork[kRocketWordDirection] == 0) qbStartRocket(rocket);
    const bool inReach = rocket->x >= -kRocketStarReach && rocket->x <= kRocketStarReach;
    if (bomb && rocket->difficulty >= kDifficultyLunatic && inReach) qbRocketStars(rocket);
    return qbRocketStep(rocket);
}

int32_t mp_quin_minion_fairy_05_dummy(Entity* dummy) {
    if (dummy->isDying()) {
        // A dying dummy clears its flags and handle and skips the step, so it neither moves nor
        // leaves a trail.
        dummy->flags = 0;
        dummy->handle = 0;
        return 0;
    }
    return qbRocketStep(dummy);
}

void sweepQuinEnemies(const Entity* boss) {
    for (Entity& e : qbGame().activeWorld().enemies) {
        // Sets the same dying and killed flags a shot would. A swept bomb carrier therefore still
        // drops its bomb on its next turn, and a swept phase-04 fairy still hurts her if phase 04
        // is running.
        if (&e == boss || !e.isLive() || (e.flags & (kEntityDying | kEntityKilled))) continue;
        e.hp = 0;
        e.flags |= kEntityDying | kEntityKilled;
    }
}

void makeQuinCostumeDebris(int count) {
    RNG_dxlib& rng = RNG_dxlib::GetInstance();
    for (int i = 0; i < count; ++i) {
        Entity* p = createParticle(kQuinDebrisLook);
        // Each particle takes a random one of the 48 debris sprites. Its animation word 0 starts
        // at a random value from -10 to 0, truncated toward zero, so the pieces start at staggered
        // times.
        const QuinDebrisKey key = quinDebrisKey(static_cast<int>(rng.Below(kCostumeDebrisKeys)));
        p->kind = key.family;
        p->spriteId = key.id;
        p->animWork[0] = static_cast<int32_t>(rng.DoubleRange(-kDebrisDelayFrames, 0.0));
    }
}
