// Ebril's standing phases: 06 sends her chair across the field and then
// fires bullets that fly out and come back; 07 leaves the field to the right
// and attacks from the left edge while the field slides right; 08 runs four
// overlapping attacks broken by pauses at HP thresholds.
#include <algorithm>
#include <cstdint>
#include <iterator>

#include "engine/base/look_basics.h"
#include "engine/base/random_generators.h"
#include "engine/media/sound_control.h"
#include "game/bosses/boss_phase.h"
#include "game/bosses/sc2_boss3.h"
#include "game/bosses/sc2_boss4.h"
#include "game/player/random_drops.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/entities/game_control.h"
#include "game/world/looks/pattern_registry.h"
#include "game/world/rhythm/turn_resolution.h"

// The file's own helpers, in a namespace named after it so that they never
// meet the file-local names of her other files.
namespace ebril_late {

constexpr StringCode kXyMove = StrCode("mp_xy_movement");
constexpr StringCode kStraightLook = StrCode("ap_generic_bullet_straight");
constexpr StringCode kFireBulletLook = StrCode("ap_firebullet");
constexpr StringCode kIceLook = StrCode("ap_ebril_summericebullet");
constexpr StringCode kReturningKey = StrCode("mp_ebril_returningBullet");
constexpr StringCode kStandingDedKey = StrCode("mp_sc2_boss4_ebril_stand_ded");
constexpr StringCode kAttentionLook = StrCode("ap_character_attention_particle");
constexpr StringCode kItemReadyLook = StrCode("ap_itemready_particle");

constexpr uint64_t kDropToTheRight = kEntityDirectDamage;  // bit 31, read by dropPickup
constexpr int32_t kHeldPose = 14;
// A particle colour with this bit set is used as given.
constexpr int32_t kColourSet = 0x1000000;

constexpr int kAnimWordSize = 1;
constexpr int kAnimWordColour = 2;
constexpr int kAnimWordAlpha = 3;

GameControl& game() { return GameControl::GetInstance(); }
const Entity& player() { return game().activeWorld().player; }
int32_t positiveMod(int32_t v, int32_t m) { return ((v % m) + m) % m; }
int difficultyOf(const Entity* boss) { return std::clamp(boss->difficulty, 0, int{kDifficultyNightmare}); }
int32_t& word(Entity* boss, int i) { return boss->moveWork[i]; }
int32_t& subState(Entity* boss) { return boss->moveWork[kEbrilWordSubState]; }
int32_t& step(Entity* boss) { return boss->moveWork[kPhaseWordStep]; }

Entity* particleAt(const Entity* boss, StringCode look, int32_t sprite, int32_t colour) {
    Entity* p = createParticle(look);
    p->x = p->prevX = boss->x;
    p->y = p->prevY = boss->y;
    p->kind = kEbrilFamily;
    p->spriteId = static_cast<StringCode>(sprite);
    p->animWork[kAnimWordColour] = colour;
    p->animWork[kAnimWordAlpha] = kOpaque;
    return p;
}

// The two attention flashes an attack of phase 08 opens with.
constexpr int32_t kAttackAttentionSprite = 14;
constexpr int32_t kAttackAttentionSizes[] = {666, 333};
void attackAttention(const Entity* boss, int32_t colour) {
    for (int32_t size : kAttackAttentionSizes) {
        particleAt(boss, kAttentionLook, kAttackAttentionSprite, colour | kColourSet)->animWork[kAnimWordSize] = size;
    }
}

void setXy(Entity* b, int dx, int dy, int period, int delay) {
    b->moveWork[0] = dx;
    b->moveWork[1] = dy;
    b->moveWork[2] = period;
    b->moveWork[3] = delay;
}

// A bullet on an absolute cell, drawn leaving her cell.
Entity* bulletAt(Entity* boss, int x, int y, StringCode family, int32_t sprite, StringCode move, StringCode look) {
    const BossBulletKind kind{family, static_cast<StringCode>(sprite), move, look};
    return fireBossBullet(boss, kind, x - boss->x, y - boss->y, RowTest::kNone);
}

// ---- phase 06: the chair, then returning bullets ----

constexpr int32_t kChairAttentionSprite = 8;
constexpr int32_t kChairAttentionSize = 666;
constexpr int32_t kChairAttentionColour = 0x1FF6600;
constexpr int32_t kChairReadySprite = 39;
// The summon's poses by step 1 .. 8.
constexpr int32_t kChairSummonPoses[] = {0, 7, 8, 9, 10, 13, 13, 14};
constexpr int32_t kChairSummonSteps = static_cast<int32_t>(std::size(kChairSummonPoses));
constexpr int32_t kChairAttentionStep = 3;
constexpr int32_t kChairOutStep = 5;

// She calls: a flash and the item-ready sparkle on her cell.
void chairCall(const Entity* boss) {
    particleAt(boss, kAttentionLook, kChairAttentionSprite, kChairAttentionColour)->animWork[kAnimWordSize] =
        kChairAttentionSize;
    particleAt(boss, kItemReadyLook, kChairReadySprite, kWhite);
}

// The call's particles go, and the chair comes out of her cell.
void chairOut(Entity* boss) {
    for (Entity& p : game().activeWorld().particles) {
        if (!p.isLive() || p.kind != kEbrilFamily) continue;
        p.flags = 0;
        p.handle = 0;
    }
    makeEbrilChair(boss);
}

int32_t chairSummonTurn(Entity* boss) {
    const int32_t s = step(boss);
    if (s < 1 || s > kChairSummonSteps) return 0;
    if (s == 1) boss->y = player().y;
    if (s == kChairAttentionStep) chairCall(boss);
    if (s == kChairOutStep) chairOut(boss);
    if (s == kChairSummonSteps) {
        subState(boss) = kEbril06Returning;
        step(boss) = 0;
    }
    return kChairSummonPoses[s - 1];
}

// The sets of returning bullets: the row offsets each fires, two columns
// (her own and the next) and, from LUNATIC, the column behind her.
enum ReturningSet : uint8_t { kSetNone = 0, kSetCentre = 1, kSetPair = 2, kSetWide = 4 };
struct ReturningSetRows {
    ReturningSet set;
    int rows[2];
    int rowCount;
};
constexpr ReturningSetRows kReturningSetRows[] = {
    {kSetCentre, {0, 0}, 1},
    {kSetPair, {-1, 1}, 2},
    {kSetWide, {-2, 2}, 2},
};
constexpr uint8_t kCentreAndWide = kSetCentre | kSetWide;
// The sets fired at r = step mod 8 (rows) by difficulty: EASY, NORMAL, HARD,
// LUNATIC and NIGHTMARE.
constexpr uint8_t kReturningSetsByR[8][4] = {
    {kSetNone, kSetNone, kSetNone, kSetNone},
    {kSetCentre, kSetCentre, kSetCentre, kSetCentre},
    {kSetPair, kSetPair, kSetPair, kSetPair},
    {kSetCentre, kSetCentre, kCentreAndWide, kSetWide},
    {kSetPair, kSetPair, kSetPair, kSetPair},
    {kSetCentre, kSetCentre, kSetCentre, kSetCentre},
    {kSetNone, kSetPair, kCentreAndWide, kSetWide},
    {kSetNone, kSetCentre, kSetCentre, kSetCentre},
};
constexpr int32_t kReturningStepColumnMin = 6;
constexpr int32_t kReturningResetColumn = 11;

void fireReturning(Entity* boss, int dx, int dy, int32_t sprite) {
    const BossBulletKind kind{kEbrilGleamFamily, static_cast<StringCode>(sprite), kReturningKey, kStraightLook};
    Entity* b = fireBossBullet(boss, kind, dx, dy, RowTest::kNone);
    b->moveWork[kReturningWordSpeed] = kReturningSpeed;
    b->moveWork[kReturningWordState] = kReturningNew;
}

void fireReturningSets(Entity* boss, uint8_t sets) {
    const bool extras = boss->difficulty >= kDifficultyLunatic;
    for (const ReturningSetRows& s : kReturningSetRows) {
        if ((sets & s.set) == 0) continue;
        for (int i = 0; i < s.rowCount; ++i) {
            fireReturning(boss, 0, s.rows[i], kReturningSprite);
            fireReturning(boss, 1, s.rows[i], kReturningSprite);
            if (extras) fireReturning(boss, -1, s.rows[i], kReturningExtraSprite);
        }
    }
}

int32_t returningTurn(Entity* boss) {
    const int32_t s = step(boss);
    const int column = std::min(difficultyOf(boss), int{kDifficultyLunatic});
    fireReturningSets(boss, kReturningSetsByR[positiveMod(s, 8)][column]);
    if (positiveMod(s, 4) == 1) {
        if (boss->y == player().y) {
            boss->x = std::max(boss->x - 1, kReturningStepColumnMin);
        } else {
            boss->y = player().y;
            boss->x = kReturningResetColumn;
        }
    }
    return kHeldPose;
}

int32_t runPhase06(Entity* boss) {
    int32_t pose = 0;
    if (runEbrilPhasePrologue(boss, 6, pose)) return pose;
    switch (subState(boss)) {
    case kEbril06Chair: return chairSummonTurn(boss);
    case kEbril06Returning: return returningTurn(boss);
    default: return 0;
    }
}

// ---- phase 07: the wrap-around ----

constexpr int32_t kLeavingDefence = 2000;  // every hit then takes off the minimum
constexpr int32_t kWalkColumns = 3;
constexpr int32_t kLeaveColumn = 20;
constexpr int32_t kReappearColumn = -10;
constexpr int32_t kAttackColumn = -6;
constexpr int32_t kWaitSteps = 4;
constexpr double kWrappedOrigin = 560.0;
constexpr int kPhase07Hearts = 5;

// Her row by step mod 32 while attacking; other steps keep it.
struct RowAtStep {
    int32_t step, row;
};
constexpr RowAtStep kAttackRows[] = {{0, 1}, {1, 0}, {8, -1}, {9, -2}, {16, -1}, {17, 0}, {24, 1}, {25, 2}};

// Flame variants of the fire bullets (sprite id = 2 x variant).
constexpr int kFlameFast = 0;
constexpr int kFlamePincer = 2;
constexpr int kFlameSlow = 9;
constexpr int kFlameDiagonal = 10;
constexpr int kFireAnimWordSparks = 13;
constexpr int32_t kFireSparks = -5;
constexpr int32_t kFireDelay = 1;  // only bullets of this turn still carry it

// One fire bullet made in place unless this turn already made the same one.
void fireOnce(Entity* boss, int x, int y, int dx, int dy, int variant) {
    for (const Entity& e : game().activeWorld().projectiles) {
        if (!e.isLive() || e.movementKey != kXyMove) continue;
        if (e.x == x && e.y == y && e.moveWork[0] == dx && e.moveWork[1] == dy && e.moveWork[3] == kFireDelay) {
            return;
        }
    }
    Entity* f = bulletAt(boss, x, y, kTrioBulletsBFamily, 2 * variant, kXyMove, kFireBulletLook);
    f->prevX = x;
    f->prevY = y;
    f->moveWork[0] = dx;
    f->moveWork[1] = dy;
    f->moveWork[3] = kFireDelay;
    f->animWork[kFireAnimWordVariant] = variant;
    f->animWork[kFireAnimWordSparks] = kFireSparks;
}

// The pincer from above and below the player: HARD every 48th shot, LUNATIC and up every 40th.
bool pincerShot(int d, int32_t n) {
    if (d == kDifficultyHard) return positiveMod(n, 48) == 0;
    return d >= kDifficultyLunatic && positiveMod(n, 40) == 0;
}

// The counters make the pattern: a fast bullet from far right on the
// player's row every 15th shot, a slow one from column 7 every 15th (offset
// 7), a bullet marching down the rows every 6th, a fast one marching up
// every 8th (offset 3), and diagonals from above and below otherwise.
void shot(Entity* boss) {
    const int32_t n = word(boss, kEbril07WordShots);
    const int px = player().x;
    const int py = player().y;
    if (pincerShot(difficultyOf(boss), n)) {
        fireOnce(boss, px, py + 5, 0, -1, kFlamePincer);
        fireOnce(boss, px, py - 5, 0, 1, kFlamePincer);
    }
    if (positiveMod(n, 15) == 0) {
        fireOnce(boss, px + 12, py, -2, 0, kFlameFast);
    } else if (positiveMod(n, 15) == 7) {
        fireOnce(boss, 7, py, -1, 0, kFlameSlow);
    } else if (positiveMod(n, 6) == 1) {
        const int32_t a = ++word(boss, kEbril07WordCounterA);
        fireOnce(boss, 8 + positiveMod(n / 6, 4), positiveMod(a, 7) - 3, -1, 0, kFlameSlow);
    } else if (positiveMod(n, 8) == 3) {
        const int32_t b = ++word(boss, kEbril07WordCounterB);
        fireOnce(boss, 5 + positiveMod(n / 8, 4), 3 - positiveMod(b, 7), -2, 0, kFlameFast);
    } else {
        const int32_t c = ++word(boss, kEbril07WordCounterC);
        const int x = 6 + positiveMod(n / 8, 4);
        if (c % 2 != 0) fireOnce(boss, x, -3 - positiveMod(c, 4), -1, 1, kFlameDiagonal);
        else fireOnce(boss, x, 3 + positiveMod(c, 4), -1, -1, kFlameDiagonal);
    }
    word(boss, kEbril07WordShots) = n + 1;
}

// Shots a turn by difficulty on even and odd steps (NORMAL: 4 on steps divisible by 4).
int shotsThisTurn(int d, int32_t s) {
    const bool even = s % 2 == 0;
    switch (d) {
    case kDifficultyEasy: return even ? 3 : 2;
    case kDifficultyNormal: return positiveMod(s, 4) == 0 ? 4 : 3;
    case kDifficultyHard: return even ? 3 : 4;
    case kDifficultyLunatic: return 4;
    default: return even ? 5 : 6;
    }
}

int32_t attackFromTheLeft(Entity* boss) {
    boss->defence = 0;
    const int32_t s = step(boss);
    for (const RowAtStep& r : kAttackRows) {
        if (positiveMod(s, 32) == r.step) boss->y = r.row;
    }
    const int k = shotsThisTurn(difficultyOf(boss), s);
    for (int i = 0; i < k; ++i) shot(boss);
    return kHeldPose;
}

// Past column 20 she comes back in from column -10, drawn from there, and
// the field slides right.
void wrapAround(Entity* boss) {
    boss->x = boss->prevX = kReappearColumn;
    boss->animWorkReal[0] = boss->animWorkReal[1] = 0.0;
    subState(boss) = kEbril07Entering;
    moveEbrilFieldOrigin(kWrappedOrigin);
    boss->flags |= kDropToTheRight;
}

// The kill: five hearts, thrown right while she stands left of column 0.
int32_t killPhase07(Entity* boss) {
    boss->defence = 0;
    if (boss->x < 0) boss->flags |= kDropToTheRight;
    for (int i = 0; i < kPhase07Hearts; ++i) dropPickup(boss, 0, kSmallPickupHeart);
    boss->flags &= ~kDropToTheRight;
    boss->movementKey = kStandingDedKey;
    return PatternRegistry::GetInstance().callMovement(boss, kStandingDedKey);
}

int32_t runPhase07(Entity* boss) {
    boss->flags &= ~kDropToTheRight;
    if (boss->flags & kEntityKilled) return killPhase07(boss);
    const bool firstTurn = word(boss, kPhaseWordSetUp) == 0;
    int32_t pose = 0;
    if (runEbrilPhasePrologue(boss, 7, pose)) return pose;
    if (firstTurn) word(boss, kEbril07WordShots) = 0;
    boss->flags |= kEbrilKeptOnField;
    boss->defence = kLeavingDefence;
    switch (subState(boss)) {
    case kEbril07Leaving:
        boss->x += kWalkColumns;
        if (boss->x > kLeaveColumn) wrapAround(boss);
        return kHeldPose;
    case kEbril07Entering:
        boss->flags |= kDropToTheRight;
        boss->x += kWalkColumns;
        if (boss->x > kAttackColumn) {
            boss->x = kAttackColumn;
            subState(boss) = kEbril07Waiting;
            step(boss) = 0;
        }
        return kHeldPose;
    case kEbril07Waiting:
        boss->flags |= kDropToTheRight;
        if (step(boss) <= kWaitSteps) return kHeldPose;
        subState(boss) = kEbril07Attacking;
        return attackFromTheLeft(boss);
    case kEbril07Attacking:
        boss->flags |= kDropToTheRight;
        return attackFromTheLeft(boss);
    default: return 0;
    }
}

// ---- phase 08: four overlapping attacks broken by pauses ----

constexpr int32_t kHomeColumn = 9;
constexpr int32_t kApproachColumns = 2;
constexpr double kHomeOrigin = 335.0;
constexpr int32_t kColumnBoundMin = -6;
constexpr int32_t kColumnBoundMax = 75;
constexpr int kAttackCount = 4;
constexpr int32_t kAttackRunTurns = 16;  // an attack runs at least this long

int32_t& timer(Entity* boss, int attack) { return boss->moveWork[kEbril08WordTimerA + attack]; }
bool idle(Entity* boss, int attack) { return timer(boss, attack) == kEbril08TimerIdle; }
enum Ebril08Attack { kAttackA = 0, kAttackB = 1, kAttackC = 2, kAttackD = 3 };

void setAllTimersIdle(Entity* boss) {
    for (int a = 0; a < kAttackCount; ++a) timer(boss, a) = kEbril08TimerIdle;
}

// The pauses: the HP share that starts one, the last stage it may break,
// and the rates it plays the pause sound at.
constexpr double kNoShare = -1.0;  // the NIGHTMARE-only pause elsewhere: never reached
constexpr double kNightmareShare = 0.1;
struct PauseRule {
    double share;
    Ebril08State lastStage;
    Ebril08State pause;
    bool middleRate;  // the 0.9 .. 0.95 play; the two-play pause skips it
};
constexpr double kPauseVolume = 0.9;
struct RateRange {
    double lo, hi;
};
constexpr RateRange kPauseRates[] = {{0.8, 0.85}, {0.9, 0.95}, {1.0, 1.05}};
constexpr int32_t kPauseDefence = 100;
constexpr int32_t kPauseGuardTurns = 4;
constexpr int32_t kPauseSteps = 2;  // the pause ends once its step passes this

void playPauseSound(bool middleRate) {
    SoundControl& sound = SoundControl::GetInstance();
    RNG_dxlib& rng = RNG_dxlib::GetInstance();
    for (int i = 0; i < static_cast<int>(std::size(kPauseRates)); ++i) {
        if (i == 1 && !middleRate) continue;
        sound.PlaySE(kEbrilPauseSound, kPauseVolume, rng.DoubleRange(kPauseRates[i].lo, kPauseRates[i].hi), -1, 0);
    }
}

void enterPause(Entity* boss, Ebril08State pause) {
    boss->flags |= kEntityGuarded;
    boss->defence = kPauseDefence;
    boss->x = kHomeColumn;
    boss->y = 0;
    boss->guardTurns = kPauseGuardTurns;
    subState(boss) = pause;
    step(boss) = 0;
    setAllTimersIdle(boss);
    cancelAllProjectiles();
}

bool isStage(int32_t s) { return s >= kEbril08Stage2 && s % 2 == 0; }

// The first HP threshold that holds decides; it starts its pause only from
// the stages it names. True when a pause began.
bool pauseAtThreshold(Entity* boss) {
    const double f = boss->difficulty >= kDifficultyNightmare ? kNightmareShare : kNoShare;
    const PauseRule rules[] = {
        {f, kEbril08Stage6, kEbril08Pause7, false},
        {0.3, kEbril08Stage4, kEbril08Pause5, true},
        {0.6, kEbril08Stage2, kEbril08Pause3, true},
    };
    const double maxHp = boss->maxHp;
    for (const PauseRule& r : rules) {
        if (boss->hp > maxHp * r.share) continue;
        const int32_t s = subState(boss);
        if (!isStage(s) || s > r.lastStage) return false;
        playPauseSound(r.middleRate);
        boss->hp = static_cast<int32_t>(maxHp * r.share);
        enterPause(boss, r.pause);
        return true;
    }
    return false;
}

// Flat defence by the stage's step: 100 to step 16, down to 30 at 24 and to 0 at 40.
int32_t stageDefence(int32_t s) {
    if (s <= 16) return kPauseDefence;
    if (s <= 24) return static_cast<int32_t>(100.0 - 70.0 * (s - 16) / 8.0);
    if (s <= 40) return static_cast<int32_t>(30.0 - 30.0 * (s - 24) / 16.0);
    return 0;
}

// The period P after which an attack hands on, by sub-state and difficulty
// (EASY .. NIGHTMARE); 20 outside the stages.
constexpr int32_t kOutsideStagePeriod = 20;
constexpr int32_t kStagePeriods[4][5] = {
    {16, 15, 13, 12, 10},  // stage 2
    {14, 13, 11, 10, 9},   // stage 4
    {12, 11, 10, 9, 8},    // stage 6
    {11, 10, 9, 8, 7},     // stage 8
};
int stageIndex(int32_t s) { return s / 2 - 1; }
int32_t stagePeriod(Entity* boss) {
    const int32_t s = subState(boss);
    if (!isStage(s) || s > kEbril08Stage8) return kOutsideStagePeriod;
    return kStagePeriods[stageIndex(s)][difficultyOf(boss)];
}

// -- attack A: stair walls --

constexpr int32_t kWallColour = 0xFF00CC;
constexpr int32_t kRowCentreSteps = 2;
struct WallEntry {
    int32_t slot, startColumn, speed, run, rowsPerGroup;
};
struct WallPlan {
    WallEntry entries[4];
    int count;
};
constexpr WallPlan kWallEasy = {{{1, 7, 1, 2, 1}, {9, 8, 1, 2, 1}}, 2};
constexpr WallPlan kWallNormal = {{{1, 7, 1, 3, 1}, {9, 8, 1, 3, 1}}, 2};
constexpr WallPlan kWallTight = {{{1, 7, 1, 3, 2}, {6, 10, 1, 3, 2}, {11, 13, 1, 3, 2}}, 3};
constexpr WallPlan kWallTightLate = {{{1, 7, 1, 3, 2}, {6, 9, 1, 3, 2}, {11, 11, 1, 3, 2}}, 3};
constexpr WallPlan kWallFast = {{{1, 8, 2, 3, 2}, {5, 12, 2, 3, 2}, {9, 16, 2, 3, 2}, {13, 20, 2, 3, 2}}, 4};
// By stage (2, 4, 6, 8) and difficulty (EASY .. NIGHTMARE).
constexpr const WallPlan* kWallPlans[4][5] = {
    {&kWallEasy, &kWallNormal, &kWallNormal, &kWallTight, &kWallTight},
    {&kWallEasy, &kWallNormal, &kWallNormal, &kWallFast, &kWallFast},
    {&kWallNormal, &kWallTightLate, &kWallFast, &kWallFast, &kWallFast},
    {&kWallNormal, &kWallTightLate, &kWallFast, &kWallFast, &kWallFast},
};
constexpr int32_t kStairSprite = 11;
constexpr int32_t kStairFastSprite = 0;  // speed 2 or more
constexpr int kBulletAnimWordPriority = 11;
constexpr int kBulletAnimRealScale = 11;
constexpr int kBulletAnimRealWidth = 12;
constexpr int kBulletAnimRealHeight = 13;
constexpr int32_t kBulletPriority = 14;

void fireStair(Entity* boss, int x, int y, int speed) {
    const int32_t sprite = speed >= 2 ? kStairFastSprite : kStairSprite;
    Entity* b = bulletAt(boss, x, y, kEbrilStraightFamily, sprite, kXyMove, kStraightLook);
    setXy(b, -speed, 0, 1, 0);
    b->animWork[kBulletAnimWordPriority] = kBulletPriority;
    b->animWorkReal[kBulletAnimRealScale] = 1.25;
    b->animWorkReal[kBulletAnimRealWidth] = 0.88;
}

// Each field row i (row i - 3) of an entry fires at t = slot + i / g: a run
// of bullets whose start steps right row by row, groups of g rows together.
void fireWalls(Entity* boss, int32_t t) {
    const WallPlan& plan = *kWallPlans[stageIndex(subState(boss))][difficultyOf(boss)];
    for (int e = 0; e < plan.count; ++e) {
        const WallEntry& w = plan.entries[e];
        for (int i = 0; i < 7; ++i) {
            if (t != w.slot + i / w.rowsPerGroup) continue;
            const int g = w.rowsPerGroup;
            const int start = w.startColumn + (w.run - w.speed) * i + w.speed * ((g - 1) * (i / g) + i % g);
            for (int c = 0; c < w.run; ++c) fireStair(boss, start + c, i - 3, w.speed);
        }
    }
}

void attackWalls(Entity* boss, int32_t t) {
    if (t == 1) attackAttention(boss, kWallColour);
    int32_t& centred = word(boss, kEbril08WordRowCentred);
    if (t % 2 != 0 && centred == 0 && idle(boss, kAttackC) && idle(boss, kAttackD)) {
        boss->y -= std::clamp(boss->y, -kRowCentreSteps, kRowCentreSteps);
        if (boss->y == 0) centred = 1;
    }
    fireWalls(boss, t);
}

// -- attack B: ice rings --

constexpr int32_t kRingColour = 0x22FF00;
struct RingCell {
    int dx, dy;
};
constexpr RingCell kRing8[] = {{-2, 0}, {-1, -1}, {0, -2}, {1, -1}, {2, 0}, {1, 1}, {0, 2}, {-1, 1}};
constexpr RingCell kRing12[] = {{-3, 0}, {-2, 1}, {-1, 2}, {0, 3},  {1, 2},   {2, 1},
                                {3, 0},  {2, -1}, {1, -2}, {0, -3}, {-1, -2}, {-2, -1}};
constexpr RingCell kRing16[] = {{-4, 0}, {-3, 1},  {-2, 2},  {-1, 3},  {0, 4},  {1, 3},   {2, 2},   {3, 1},
                                {4, 0},  {3, -1}, {2, -2}, {1, -3}, {0, -4}, {-1, -3}, {-2, -2}, {-3, -1}};
struct Ring {
    const RingCell* cells;
    int size;
    StringCode family;
    double scale;
};
const Ring kRings[] = {
    {kRing8, 8, kEbrilIceRing8Family, 1.7},
    {kRing12, 12, kEbrilIceRing12Family, 1.0},
    {kRing16, 16, kEbrilIceRing16Family, 1.1},
};
// A ring generator: active for t in lo .. hi (hi 0: off), n bullets a turn, skip e.
struct RingRun {
    int32_t lo, hi, n, skip;
};
constexpr RingRun kRingOff = {0, 0, 0, 0};
// Runs of rings 8, 12 and 16 by stage and difficulty (EASY .. NIGHTMARE).
constexpr RingRun kRingRuns[4][5][3] = {
    {{{1, 4, 3, 0}, {9, 14, 2, 0}, kRingOff},
     {{1, 5, 3, 0}, {9, 14, 2, 0}, kRingOff},
     {{1, 5, 3, 0}, {9, 14, 2, 0}, kRingOff},
     {{1, 5, 3, 0}, {9, 14, 2, 0}, {5, 13, 1, 2}},
     {{1, 5, 3, 0}, {9, 14, 2, 0}, {5, 13, 1, 2}}},
    {{{1, 5, 3, 0}, {9, 15, 4, 0}, kRingOff},
     {{1, 5, 3, 0}, {9, 15, 4, 0}, kRingOff},
     {{1, 6, 3, 0}, {9, 15, 4, 1}, kRingOff},
     {{1, 6, 3, 0}, {9, 15, 4, 1}, {5, 13, 1, 2}},
     {{1, 6, 3, 0}, {9, 15, 4, 1}, {5, 13, 1, 2}}},
    {{{1, 5, 3, 0}, {9, 15, 4, 0}, kRingOff},
     {{1, 5, 3, 0}, {9, 15, 4, 0}, kRingOff},
     {{1, 5, 3, 0}, {9, 15, 4, 0}, kRingOff},
     {{1, 6, 3, 0}, {9, 15, 4, 1}, {1, 16, 1, 2}},
     {{1, 6, 3, 0}, {9, 15, 4, 1}, {1, 16, 1, 2}}},
    {{{1, 6, 3, 0}, {9, 15, 4, 1}, {1, 16, 2, 3}},
     {{1, 6, 3, 0}, {9, 15, 4, 1}, {1, 16, 2, 3}},
     {{1, 6, 3, 0}, {9, 15, 4, 1}, {1, 16, 2, 3}},
     {{1, 6, 3, 0}, {9, 15, 4, 1}, {1, 16, 2, 3}},
     {{1, 6, 3, 0}, {9, 15, 4, 1}, {1, 16, 2, 3}}},
};
constexpr int32_t kIceDelay = 2;

void fireIce(Entity* boss, const Ring& ring, const RingCell& c) {
    const BossBulletKind kind{ring.family, 0, kXyMove, kIceLook};
    Entity* b = fireBossBullet(boss, kind, c.dx, c.dy, RowTest::kNone);
    setXy(b, -1, 0, 1, kIceDelay);
    b->animWorkReal[kBulletAnimRealScale] = ring.scale;
}

void attackRings(Entity* boss, int32_t t) {
    if (t == 1) attackAttention(boss, kRingColour);
    if (idle(boss, kAttackA) && idle(boss, kAttackD) && (t == 1 || t == 9)) boss->y = player().y;
    const RingRun* runs = kRingRuns[stageIndex(subState(boss))][difficultyOf(boss)];
    for (int r = 0; r < 3; ++r) {
        const RingRun& run = runs[r];
        if (t < run.lo || t > run.hi) continue;
        const int32_t d = t - run.lo;
        for (int j = 0; j < run.n; ++j) {
            fireIce(boss, kRings[r], kRings[r].cells[positiveMod((run.n + run.skip) * d + j, kRings[r].size)]);
        }
    }
}

// -- attack C: arrows --

constexpr int32_t kArrowColour = 0xFF2200;
// Her cells on odd t: a column and a row (absolute: the player's, or a step from hers).
enum class ArrowRow { kPlayer, kStep };
struct ArrowMove {
    int32_t t, column;
    ArrowRow row;
    int dy;
};
constexpr ArrowMove kArrowMoves[] = {
    {1, 10, ArrowRow::kPlayer, 0}, {3, 8, ArrowRow::kStep, 1},  {5, 8, ArrowRow::kStep, -2},
    {7, 10, ArrowRow::kStep, 1},   {9, 10, ArrowRow::kPlayer, 0}, {11, 8, ArrowRow::kStep, -2},
    {13, 8, ArrowRow::kStep, 4},   {15, 10, ArrowRow::kStep, -2},
};
// What a stage fires on even t.
enum class ArrowPlan {
    kNone,
    kThreeOnSix,   // arrow 3 at t 2, 4, 6, 10, 12, 14
    kFiveOnSix,    // arrow 5 at t 2, 4, 6, 10, 12, 14
    kFiveEvery,    // arrow 5 at every even t 2 .. 16
    kThreeThenFive,  // arrow 3 at t 2 .. 8, arrow 5 at t 10 .. 16
    kSevenTwice,   // arrow 7 at t 2 and 10, arrow 5 at the other even t
    kSevenEvery,   // arrow 7 at every even t 2 .. 16
};
constexpr ArrowPlan kArrowPlans[4][5] = {
    {ArrowPlan::kThreeOnSix, ArrowPlan::kThreeOnSix, ArrowPlan::kFiveOnSix, ArrowPlan::kFiveOnSix,
     ArrowPlan::kFiveOnSix},
    {ArrowPlan::kThreeOnSix, ArrowPlan::kFiveOnSix, ArrowPlan::kFiveEvery, ArrowPlan::kFiveEvery,
     ArrowPlan::kFiveEvery},
    {ArrowPlan::kThreeThenFive, ArrowPlan::kFiveEvery, ArrowPlan::kFiveEvery, ArrowPlan::kSevenTwice,
     ArrowPlan::kSevenTwice},
    {ArrowPlan::kNone, ArrowPlan::kNone, ArrowPlan::kNone, ArrowPlan::kNone, ArrowPlan::kSevenEvery},
};

// The arrow (3, 5 or 7 bullets, 0 none) a plan fires at an even t.
int arrowSize(ArrowPlan plan, int32_t t) {
    if (t < 2 || t > 16 || t % 2 != 0) return 0;
    const bool onSix = t != 8 && t != 16;
    switch (plan) {
    case ArrowPlan::kThreeOnSix: return onSix ? 3 : 0;
    case ArrowPlan::kFiveOnSix: return onSix ? 5 : 0;
    case ArrowPlan::kFiveEvery: return 5;
    case ArrowPlan::kThreeThenFive: return t <= 8 ? 3 : 5;
    case ArrowPlan::kSevenTwice: return t == 2 || t == 10 ? 7 : 5;
    case ArrowPlan::kSevenEvery: return 7;
    default: return 0;
    }
}

constexpr int32_t kArrowTipSprite = 2;
constexpr int32_t kArrowWingSprite = 0;

void fireArrowBullet(Entity* boss, int dx, int dy, int32_t sprite) {
    const BossBulletKind kind{kEbrilGleamFamily, static_cast<StringCode>(sprite), kXyMove, kStraightLook};
    Entity* b = fireBossBullet(boss, kind, dx, dy, RowTest::kNone);
    setXy(b, -2, 0, 1, 0);
    b->animWork[kBulletAnimWordPriority] = kBulletPriority;
    b->animWorkReal[kBulletAnimRealWidth] = 1.25;
    b->animWorkReal[kBulletAnimRealHeight] = 0.925;
}

// Arrow 3: the tip and its two neighbours; 5 and 7 add wings further back.
void fireArrowOf(Entity* boss, int size) {
    fireArrowBullet(boss, 1, -1, kArrowTipSprite);
    fireArrowBullet(boss, 0, 0, kArrowTipSprite);
    fireArrowBullet(boss, 1, 1, kArrowTipSprite);
    for (int wing = 2; 2 * wing + 1 <= size; ++wing) {
        fireArrowBullet(boss, wing, -wing, kArrowWingSprite);
        fireArrowBullet(boss, wing, wing, kArrowWingSprite);
    }
}

void attackArrows(Entity* boss, int32_t t) {
    if (t == 1) attackAttention(boss, kArrowColour);
    if (idle(boss, kAttackD) && t % 2 != 0) {
        for (const ArrowMove& m : kArrowMoves) {
            if (m.t != t) continue;
            boss->x = m.column;
            boss->y = m.row == ArrowRow::kPlayer ? player().y : boss->y + m.dy;
            boss->y = std::clamp(boss->y, -3, 3);
        }
    }
    const int size = arrowSize(kArrowPlans[stageIndex(subState(boss))][difficultyOf(boss)], t);
    if (size != 0) fireArrowOf(boss, size);
    if (t == 10 || t == 12 || t == 14 || t == 16) fireArrowOf(boss, 5);
}

// -- attack D: beams --

constexpr int32_t kBeamColour = 0x00CCFF;
constexpr int32_t kBeamColumn = 10;
constexpr int32_t kBeamRow = 2;
// Beam offsets in the order of their handle words.
constexpr int kBeamOffsets[kEbril08BeamSlots] = {-4, -3, -2, 2, 3, 4};
// Beam pairs by stage and difficulty (EASY .. NIGHTMARE).
constexpr int kBeamPairs[4][5] = {
    {1, 1, 2, 2, 2},
    {1, 2, 2, 2, 2},
    {2, 2, 2, 2, 2},
    {3, 3, 3, 3, 3},
};
constexpr int32_t kBeamChargeEasy = 4;
constexpr int32_t kBeamCharge = 3;
constexpr int32_t kBeamFireTurns[] = {11, 12, 12, 12, 13};
constexpr int32_t kBeamLength = 0;  // the whole row
constexpr int32_t kBeamLeftward = -1;

Entity* makeBeam(Entity* boss, int offset) {
    const BossBulletKind kind{kQuinLaserSheet, kQuinBlueEmitter, kQuinLaserKey, kQuinLaserLook};
    Entity* b = fireBossBullet(boss, kind, 1, offset, RowTest::kNone);
    const int d = difficultyOf(boss);
    b->moveWork[kLaserWordDirection] = kBeamLeftward;
    b->moveWork[kLaserWordCharge] = d == kDifficultyEasy ? kBeamChargeEasy : kBeamCharge;
    b->moveWork[kLaserWordFire] = kBeamFireTurns[d];
    b->moveWork[kLaserWordLength] = kBeamLength;
    b->moveWork[kLaserWordColour] = kBlueLaserColour;
    b->flags |= kEntityNotConsumed;  // passes through
    return b;
}

// She takes the outer row on her side and beams open above and below her,
// drifting back toward the middle.
void openBeams(Entity* boss) {
    attackAttention(boss, kBeamColour);
    const bool above = boss->y > 0;
    boss->x = kBeamColumn;
    boss->y = above ? kBeamRow : -kBeamRow;
    word(boss, kEbril08WordDrift) = above ? -1 : 1;
    const int pairs = kBeamPairs[stageIndex(subState(boss))][difficultyOf(boss)];
    for (int i = 0; i < kEbril08BeamSlots; ++i) {
        int32_t& handle = word(boss, kEbril08WordBeams + i);
        handle = 0;
        const int distance = kBeamOffsets[i] < 0 ? -kBeamOffsets[i] : kBeamOffsets[i];
        if (distance - 1 <= pairs) handle = static_cast<int32_t>(makeBeam(boss, kBeamOffsets[i])->handle);
    }
}

void driftBeams(Entity* boss) {
    const int32_t drift = word(boss, kEbril08WordDrift);
    boss->y += drift;
    for (int i = 0; i < kEbril08BeamSlots; ++i) {
        const auto handle = static_cast<EntityHandle>(word(boss, kEbril08WordBeams + i));
        if (handle == 0) continue;
        if (Entity* beam = getProjectilePtr(handle)) beam->y += drift;
    }
}

void attackBeams(Entity* boss, int32_t t) {
    if (t == 1) openBeams(boss);
    if (t == 6 || t == 8 || t == 10 || t == 12 || t == 14) driftBeams(boss);
}

using AttackTurn = void (*)(Entity* boss, int32_t t);
constexpr AttackTurn kAttackTurns[kAttackCount] = {attackWalls, attackRings, attackArrows, attackBeams};

// Each running attack acts; at P it hands on to the next (D back to A),
// and it stops once it has run both 16 turns and P.
void runAttacks(Entity* boss, int32_t period) {
    if (!isStage(subState(boss)) || subState(boss) > kEbril08Stage8) return;
    if (!idle(boss, kAttackC)) word(boss, kEbril08WordRowCentred) = 0;
    for (int a = 0; a < kAttackCount; ++a) {
        const int32_t t = timer(boss, a);
        if (t <= 0) continue;
        kAttackTurns[a](boss, t);
        if (t == period) {
            int32_t& next = timer(boss, (a + 1) % kAttackCount);
            if (next == kEbril08TimerIdle) next = 0;
        }
        if (t >= kAttackRunTurns && t >= period) timer(boss, a) = kEbril08TimerIdle;
    }
}

// 14, except while the beams run: 20 as they charge, 21, then 23.
int32_t beamPose(Entity* boss) {
    const int32_t t = timer(boss, kAttackD);
    if (t >= 1 && t <= 3) return 20;
    if (t == 4) return 21;
    if (t >= 5 && t <= 15) return 23;
    return kHeldPose;
}

void setUpPhase08(Entity* boss) {
    setAllTimersIdle(boss);
    moveEbrilFieldOrigin(kHomeOrigin);
}

// The walk in to column 9, then the first stage.
void approach(Entity* boss) {
    if (subState(boss) == kEbril08Approach) {
        if (boss->x == kHomeColumn) subState(boss) = kEbril08Ready;
        else boss->x += std::clamp(kHomeColumn - boss->x, -kApproachColumns, kApproachColumns);
    } else if (subState(boss) == kEbril08Ready) {
        subState(boss) = kEbril08Stage2;
        timer(boss, kAttackA) = 0;
    }
}

// A pause ends once its step has passed 2: the next stage starts with attack A.
void pauseTurn(Entity* boss) {
    if (step(boss) <= kPauseSteps) return;
    boss->flags &= ~uint64_t{kEntityGuarded};
    ++subState(boss);
    step(boss) = 0;
    timer(boss, kAttackA) = 0;
}

bool inPause(int32_t s) { return s == kEbril08Pause3 || s == kEbril08Pause5 || s == kEbril08Pause7; }

int32_t runPhase08(Entity* boss) {
    const bool firstTurn = word(boss, kPhaseWordSetUp) == 0;
    const int32_t column = boss->x;
    int32_t pose = 0;
    if (runEbrilPhasePrologue(boss, 8, pose)) return pose;
    if (firstTurn) {
        boss->x = column;  // no start cell: the approach walks her in
        setUpPhase08(boss);
    }
    for (int a = 0; a < kAttackCount; ++a) {
        if (timer(boss, a) >= 0) ++timer(boss, a);
    }
    approach(boss);
    GameControl& g = game();
    if (!g.simulating) {
        g.keptColumnMin = kColumnBoundMin;
        g.keptColumnMax = kColumnBoundMax;
    }
    if (pauseAtThreshold(boss)) return kHeldPose;
    if (inPause(subState(boss))) {
        pauseTurn(boss);
        return kHeldPose;
    }
    boss->defence = stageDefence(step(boss));
    runAttacks(boss, stagePeriod(boss));
    return beamPose(boss);
}

}  // namespace ebril_late

int32_t mp_sc2_boss4_ebril06(Entity* boss) { return ebril_late::runPhase06(boss); }
int32_t mp_sc2_boss4_ebril07(Entity* boss) { return ebril_late::runPhase07(boss); }
int32_t mp_sc2_boss4_ebril08(Entity* boss) { return ebril_late::runPhase08(boss); }

int32_t mp_ebril_returningBullet(Entity* bullet) {
    int32_t* w = bullet->moveWork;
    if (w[kReturningWordState] == kReturningNew) w[kReturningWordState] = kReturningOut;
    if (w[kReturningWordState] == kReturningOut) {
        bullet->x -= w[kReturningWordSpeed];
        if (bullet->x <= kReturningTurnColumn) {
            bullet->x = kReturningTurnColumn;
            w[kReturningWordState] = kReturningBack;
            bullet->spriteId -= kReturningBackSpriteDrop;
        }
    } else if (w[kReturningWordState] == kReturningBack) {
        ++bullet->x;
    }
    return 0;
}
