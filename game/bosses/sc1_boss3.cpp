/*
 * Runs Hollin Amvery's four boss phases as per-turn movement handlers: each first calls
 * runPhasePrologue, which may return a pose at once, and is then driven by the step counter in
 * moveWork, read modulo 8, 16, 32 or 64 to choose bullets, moves and poses. Phases 01, 02 and 04
 * are fixed attack schedules. Phase 03 is a small state machine in moveWork word kHoldWordPart
 * (walk-in, reach, holding) that writes animation words for her draw, marks holds with Entity
 * flags on her and the player, and pushes per-attempt hit counts into the game object's record,
 * which the walk-in's hint test reads back. The defeat, practice and next-phase handlers hand off
 * to shared boss helpers with the phase-01 profile.
 */
#include "game/bosses/sc1_boss3.h"

#include <initializer_list>

#include "game/bosses/boss_patterns.h"
#include "game/bosses/boss_phase.h"
#include "game/player/random_drops.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/entities/game_control.h"
#include "game/world/looks/pattern_registry.h"
#include "game/world/progress/training_stats.h"
#include "game/world/rhythm/turn_resolution.h"

namespace {

// Indexed by phase. Phase 03's key comes from the header because mp_3boss_holchan_win_p compares
// the training section against it to tell a hold-phase practice apart.
constexpr StringCode kHollinPhaseKeys[] = {StrCode("mp_3boss_holchan01"), StrCode("mp_3boss_holchan02"),
                                           kHollinPhase03Key, StrCode("mp_3boss_holchan04")};
constexpr StringCode kHollinDedKey = StrCode("mp_3boss_holchan_ded");

// Fixed HP of phases 01, 02 and 04. Phase 03 has none here: its HP is rebuilt every turn from the
// countdown length.
constexpr int32_t kHollinPhase01Hp = 660;
constexpr int32_t kHollinPhase02Hp = 770;
constexpr int32_t kHollinPhase04Hp = 999;
constexpr int32_t kHollinHomeColumn = 9;
constexpr int32_t kHollinHoldColumn = 7;     // phase 03 starts there
constexpr int32_t kHollinHoldHomeColumn = 4; // "_win_p"'s home after a lost phase-03 practice
// The countdown of phase 03.
constexpr int32_t kHoldLengthLow = 96;       // EASY and NORMAL
// Used for HARD and above, since hollinHoldLength picks the low length only for difficulties up to
// NORMAL.
constexpr int32_t kHoldLengthHigh = 128;
// The hearts at the countdown's end wait this many turns before drifting.
constexpr int32_t kHoldHeartsWait = 3;
constexpr int kHoldHearts = 2;
// An attempt in which the player's HP reached 0 is recorded this much higher.
constexpr int32_t kAttemptDeathMark = 1000;
// Hint test: a slot of at most this many hits is a good attempt, one of at
// least this many a bad one; the totals that ask for a hint.
constexpr int32_t kGoodAttemptHits = 4;
// Example: record slots 3, 9, 1012 and -1 give good 1 (the 3), bad 2 (9 and 1012), total 3 + 9 +
// 12 = 24. With one good attempt the total must reach 25, so no hint is given. Slots 9 and 1012
// alone give good 0 and bad 2, so a hint is given.
constexpr int32_t kBadAttemptHits = 8;
constexpr int32_t kHintTotalNoGood = 10;
constexpr int32_t kHintTotalOneGood = 25;
constexpr int kHintBadAttempts = 2;

GameControl& game() { return GameControl::GetInstance(); }

// All phases share this profile except for HP and start column. Phase 03 calls it afresh each turn
// with its difficulty-dependent HP.
BossProfile hollinProfile(int32_t hp, int32_t startX) {
    return BossProfile{
        "Hollin Amvery",
        StrCode("holchan"),
        4,  // one marker per phase
        kHollinBossCode,
        StrCode("boss3-holchan"),
        kHollinFamily,
        StrCode("ap_holchan"),
        kHollinPhaseKeys,
        hp,
        startX,
        0,
        kHollinDefeated,
        kHollinWon,
        true,  // "sc1-charge-attack" is tested while she falls
        kHollinDedKey,
        StrCode("mp_3boss_holchan_ded_p"),
        StrCode("mp_3boss_holchan_win_p"),
        sc1Boss3NextPhase,
    };
}

// kHollin01 also serves the defeat, practice and next-phase handlers below, whichever phase she is
// in.
const BossProfile kHollin01 = hollinProfile(kHollinPhase01Hp, kHollinHomeColumn);
const BossProfile kHollin02 = hollinProfile(kHollinPhase02Hp, kHollinHomeColumn);
const BossProfile kHollin04 = hollinProfile(kHollinPhase04Hp, kHollinHomeColumn);

int32_t mod(int32_t v, int32_t m) { return bossStepRemainder(v, m); }

Entity& player() { return game().activeWorld().player; }

// The player is let go: neither mark of a hold stays.
void releaseHold(Entity* boss) {
    // The player's mark and hers are always cleared together, so every path that ends or redoes a
    // hold leaves neither mark set.
    player().flags &= ~kHollinHeldPlayer;
    boss->flags &= ~kHollinHolding;
}

// ---- phase 01 ----

constexpr int kSlowKunai = 1;
constexpr int kFastKunaiSpeed = 2;
constexpr int kSweepFirstStep = 4;
// The sweep's row by its index.
constexpr int kSweepRows[8] = {-2, -1, 0, 1, 2, 1, 0, -1};

void fireKunaiRows(Entity* boss, int dx, std::initializer_list<int> rows, int speed, int32_t sprite) {
    for (int row : rows) makeHollinKunai(boss, dx, row, speed, sprite);
}

// The slow walls of steps 1 and 9 of each 16.
void phase01Wall(Entity* boss) {
    // The wall resets her to row 0. On step 9 of each 16 the sway runs after this and moves her to
    // row +1 or -1, so she spends steps 9 to 16 off the middle row and steps 1 to 8 on it.
    boss->y = 0;
    fireKunaiRows(boss, 0, {-2, -1, 0, 1, 2}, kSlowKunai, kKunaiSlow);
    const int d = boss->difficulty;
    // EASY gets only the five slow kunai; NORMAL and HARD add side kunai one column out on rows
    // ±2; LUNATIC and above add row 0 as well.
    if (d == kDifficultyNormal || d == kDifficultyHard) fireKunaiRows(boss, 1, {-2, 2}, kSlowKunai, kKunaiSide);
    else if (d >= kDifficultyLunatic) fireKunaiRows(boss, 1, {-2, 2, 0}, kSlowKunai, kKunaiSide);
}

// The fast walls of steps 5 and 13 of each 16.
void phase01FastWall(Entity* boss, int s16) {
    const int d = boss->difficulty;
    if (d == kDifficultyEasy) {
        // EASY alternates a three-row fast wall on step 5 with a two-row one on step 13. Every
        // other difficulty fires all five rows on both steps.
        if (s16 == 5) fireKunaiRows(boss, 1, {-2, 0, 2}, kFastKunaiSpeed, kKunaiFast);
        else fireKunaiRows(boss, 1, {-1, 1}, kFastKunaiSpeed, kKunaiFast);
        return;
    }
    fireKunaiRows(boss, 1, {-2, -1, 0, 1, 2}, kFastKunaiSpeed, kKunaiFast);
    if (d == kDifficultyHard) fireKunaiRows(boss, 1, {-1, 1}, kSlowKunai, kKunaiSide);
    else if (d >= kDifficultyLunatic) fireKunaiRows(boss, 1, {-2, 2, 0}, kSlowKunai, kKunaiSide);
}

// She sways between columns 8 and 10 and rows -1 to +1.
void phase01Sway(Entity* boss, int s16, int s32) {
    // Row changes happen only on step 9 of 16, alternating by step of 32. The column moves +1, -1,
    // -1, +1 on steps 4, 8, 12 and 0 of each 16, so it nets zero: from column 9 at step 1 she is
    // at 10, 9, 8 and 9 after steps 4, 8, 12 and 16.
    if (s16 == 9) {
        if (s32 == 9) boss->y = 1;
        else if (s32 == 25) boss->y = -1;
    }
    if (s16 == 0 || s16 == 4) ++boss->x;
    if (s16 == 8 || s16 == 12) --boss->x;
}

void phase01Sweep(Entity* boss, int32_t step) {
    // No sweep kunai before step 4 of the phase.
    if (step < kSweepFirstStep) return;
    const int s8 = mod(step, 8);
    const int s16 = mod(step, 16);
    int c = s8;
    // HARD and above fire one kunai every step, zigzagging through kSweepRows by step mod 8. EASY
    // keeps only even indices (rows -2, 0, 2, 0). NORMAL fires on even steps of 16 and uses s16 /
    // 2 as the index, so the zigzag runs at half speed; step 22 gives s16 6, index 3, row 1.
    switch (boss->difficulty) {
    case kDifficultyEasy:
        if (c % 2 != 0) return;
        break;
    case kDifficultyNormal:
        if (s16 % 2 != 0) return;
        c = s16 / 2;
        break;
    default: break;
    }
    makeHollinKunai(boss, 0, kSweepRows[c], kFastKunaiSpeed, kKunaiSweep);
}

// ---- phase 02 ----

constexpr int kRingAngleLeft = 180;
constexpr int kRingAngleUpLeft = 225;
constexpr int kRingAngleDownLeft = 135;

// One entry per step of 64; the 20 entries have distinct s64 values, so at most one applies on any
// turn.
struct Phase02Step {
    int s64;
    int row;      // kKeepRow: unchanged
    int dx;
    int ringAngle;  // kNoRing: none
};
constexpr int kKeepRow = 99;
constexpr int kNoRing = -1;
// Over 64 steps she goes to row 0, then -1, -2 (one column left), -1, -2 (back right), 0, +1, +2
// (left), +1, +2 (right), so x nets zero. Rings fire on steps 1, 17, 33 and 49: step 17 fires
// down-left from row -2, and step 49 fires up-left from row 2.
constexpr Phase02Step kPhase02Steps[] = {
    {0, 0, 0, kNoRing},
    {9, 0, 0, kNoRing},
    {32, 0, 0, kNoRing},
    {41, 0, 0, kNoRing},
    {1, 0, 0, kRingAngleLeft},
    {17, kKeepRow, 0, kRingAngleDownLeft},
    {33, kKeepRow, 0, kRingAngleLeft},
    {49, kKeepRow, 0, kRingAngleUpLeft},
    {5, -1, 0, kNoRing},
    {13, -1, 0, kNoRing},
    {21, -1, 0, kNoRing},
    {29, -1, 0, kNoRing},
    {37, 1, 0, kNoRing},
    {45, 1, 0, kNoRing},
    {53, 1, 0, kNoRing},
    {61, 1, 0, kNoRing},
    {16, -2, -1, kNoRing},
    {25, -2, 1, kNoRing},
    {48, 2, -1, kNoRing},
    {57, 2, 1, kNoRing},
};
// The steps of 64 on which she shows her step pose.
constexpr int kPhase02StepPoses[] = {4, 8, 12, 15, 20, 24, 28, 31, 36, 40, 44, 47, 52, 56, 60, 63};

// ---- phase 03 ----

// The walk-in's columns by step.
constexpr int kWalkInSteps = 4;
// Indices 0 and 1 are never read: runWalkIn sets x only for steps 2 to 4, giving columns 5, 3 and
// 1.
constexpr int32_t kWalkInColumns[kWalkInSteps + 1] = {0, 0, 5, 3, 1};
constexpr int kHintTestStep = 2;

struct Cell {
    int x, y;
};
// Her circle around the middle cell by step of 8; every 32nd step the middle.
constexpr Cell kHoldCircle[8] = {{-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}};

// The flower groups by difficulty: the step up to which each count holds.
int flowerGroups(int difficulty, int32_t s) {
    // Example: HARD uses span 8, so step 20 gives 3 groups and any step above 24 gives 4.
    // Difficulties outside the four listed get 4 groups at once.
    int span = 16;
    switch (difficulty) {
    case kDifficultyEasy:
    case kDifficultyNormal: span = 16; break;
    case kDifficultyHard: span = 8; break;
    case kDifficultyLunatic: span = 4; break;
    default: return 4;
    }
    if (s <= span) return 1;
    if (s <= 2 * span) return 2;
    if (s <= 3 * span) return 3;
    return 4;
}

// The flower bullets of one step: each group may pass each edge's test.
void fireFlowers(Entity* boss, int32_t s) {
    // k runs 1 to 4 within each 4 steps, so each edge's bullet starts one cell further along that
    // edge every step. Bullets start three cells out from the middle and move inward. Example with
    // one group at step 5: k 1, s16 5, e 5, so only the right-edge test passes and one bullet
    // starts at (3, -2) moving left.
    const int k = mod(s, 4) == 0 ? 4 : mod(s, 4);
    const int s16 = mod(s, 16);
    const int groups = flowerGroups(boss->difficulty, s);
    // Group w tests its edges against the step shifted by 4w, while every edge keeps its window on
    // the unshifted s16.
    for (int w = 0; w < groups; ++w) {
        const int e = mod(s + 4 * w, 16);
        if (e >= 1 && s16 <= 4) makeFlowerBullet(k - 3, -3, 0, 1);
        if (e >= 5 && s16 <= 8) makeFlowerBullet(3, k - 3, -1, 0);
        if (e >= 9 && s16 <= 12) makeFlowerBullet(3 - k, 3, 0, -1);
        if (e >= 13 || s16 == 0) makeFlowerBullet(-3, 3 - k, 1, 0);
    }
}

// A wall: its kunai's cells and their common move.
struct KunaiWall {
    Cell cells[5];
    int count;
    int dx, dy;
};
// Each wall starts four cells from the middle and moves one axis toward it. The wide forms used at
// LUNATIC cover all five cells of that side.
constexpr KunaiWall kWallBelow = {{{-2, 4}, {-1, 4}, {0, 4}}, 3, 0, -1};
constexpr KunaiWall kWallAbove = {{{2, -4}, {1, -4}, {0, -4}}, 3, 0, 1};
constexpr KunaiWall kWallLeft = {{{-4, -2}, {-4, -1}, {-4, 0}}, 3, 1, 0};
constexpr KunaiWall kWallRight = {{{4, 2}, {4, 1}, {4, 0}}, 3, -1, 0};
constexpr KunaiWall kWideWallBelow = {{{-2, 4}, {-1, 4}, {0, 4}, {1, 4}, {2, 4}}, 5, 0, -1};
constexpr KunaiWall kWideWallAbove = {{{2, -4}, {1, -4}, {0, -4}, {-2, -4}, {-1, -4}}, 5, 0, 1};
constexpr KunaiWall kWideWallLeft = {{{-4, -2}, {-4, -1}, {-4, 0}, {-4, 1}, {-4, 2}}, 5, 1, 0};
constexpr KunaiWall kWideWallRight = {{{4, 2}, {4, 1}, {4, 0}, {4, -1}, {4, -2}}, 5, -1, 0};
// The steps of 8 on which each wall comes.
constexpr int kWallBelowStep = 1;
constexpr int kWallAboveStep = 5;
constexpr int kWallLeftStep = 3;
constexpr int kWallRightStep = 7;
// The walls from below and above come in the second 32 steps (and, above
// NORMAL, again after step 96); those from the sides after step 64.
constexpr int32_t kVerticalWallsFirst = 33;
constexpr int32_t kVerticalWallsLast = 64;
constexpr int32_t kVerticalWallsAgain = 96;
constexpr int32_t kSideWallsAfter = 64;

void fireWall(Entity* boss, const KunaiWall& wall) {
    for (int i = 0; i < wall.count; ++i) makeWallKunai(boss, wall.cells[i].x, wall.cells[i].y, wall.dx, wall.dy);
}

void fireWalls(Entity* boss, int32_t s) {
    const int d = boss->difficulty;
    // EASY and kDifficultyNightmare get no walls at all.
    if (d == kDifficultyEasy || d == kDifficultyNightmare) return;
    const bool wide = d == kDifficultyLunatic;
    const int s8 = mod(s, 8);
    bool vertical = s >= kVerticalWallsFirst && s <= kVerticalWallsLast;
    // The countdown ends once the step passes hollinHoldLength, so at NORMAL no step above 96
    // reaches this. Only HARD and above see vertical walls return.
    if (d >= kDifficultyHard && s > kVerticalWallsAgain) vertical = true;
    if (vertical && s8 == kWallBelowStep) fireWall(boss, wide ? kWideWallBelow : kWallBelow);
    if (vertical && s8 == kWallAboveStep) fireWall(boss, wide ? kWideWallAbove : kWallAbove);
    if (s > kSideWallsAfter && s8 == kWallLeftStep) fireWall(boss, wide ? kWideWallLeft : kWallLeft);
    if (s > kSideWallsAfter && s8 == kWallRightStep) fireWall(boss, wide ? kWideWallRight : kWallRight);
}

// Marks the hold when she stands on the player's cell and the player can be held.
void markHold(Entity* boss) {
    Entity& p = player();
    // Each hold lasts one turn: both marks are cleared first and set again only while she stands
    // on the player's cell, the player has HP left and is not guarded.
    releaseHold(boss);
    if (boss->x == p.x && boss->y == p.y && p.hp > 0 && (p.flags & kEntityGuarded) == 0) {
        p.flags |= kHollinHeldPlayer;
        boss->flags |= kHollinHolding;
    }
}

// Her 0x400000 follows the hold marks she carries from the previous turn.
void keepHeldBefore(Entity* boss) {
    // mp_3boss_holchan03 calls this before runHolding re-marks the hold, so it records the hold of
    // the turn before.
    if ((boss->flags & (kHollinHeldPlayer | kHollinHolding)) != 0) boss->flags |= kHollinHeldBefore;
    else boss->flags &= ~kHollinHeldBefore;
}

// The turn's hits on the player, counted into the attempt.
void countHoldHits(Entity* boss) {
    GameControl& g = game();
    // Simulated turns neither count hits nor push attempts.
    if (g.simulating) return;
    const int32_t hp = player().hp;
    int32_t& seen = boss->animWork[kHollinAnimPlayerHp];
    // Any HP drop counts as one hit, whatever its size. Example: holdHitCount 2 and HP falling to
    // 0 pushes 3 + 1000 = 1003 and restarts the count.
    if (hp < seen) {
        ++g.holdHitCount;
        if (hp <= 0) {
            pushHollinAttempt(g.holdHitCount + kAttemptDeathMark);
            g.holdHitCount = 0;
        }
    }
    seen = hp;
}

void runWalkIn(Entity* boss) {
    int32_t& s = boss->moveWork[kPhaseWordStep];
    // Seeds the HP baseline every walk-in turn, so the first hold turn does not count earlier
    // damage as a hit.
    boss->animWork[kHollinAnimPlayerHp] = player().hp;
    if (s >= kHintTestStep && s <= kWalkInSteps) boss->x = kWalkInColumns[s];
    if (s == kHintTestStep && !game().simulating) runHollinHintTest(boss);
    // step and part are references, so the caller goes on into the reach part on this same turn
    // with step 0, which runReach ignores.
    if (s == kWalkInSteps) {
        boss->moveWork[kHoldWordPart] = kHoldReach;
        s = 0;
    }
}

// A reach turn; true when the handler returns `pose` at once.
bool runReach(Entity* boss, int32_t& pose) {
    int32_t* a = boss->animWork;
    int32_t& s = boss->moveWork[kPhaseWordStep];
    ++a[kHollinAnimActivity];
    // Steps 2 to 4 return their pose at once, which skips the hold marks and hit count for that
    // turn.
    switch (s) {
    case 1: a[kHollinAnimBarMode] = kBarBlinking; return false;
    case 2: a[kHollinAnimBarMode] = kBarHidden; pose = kHollinReachA; return true;
    case 3: a[kHollinAnimBarMode] = kBarHidden; pose = kHollinReachOut; return true;
    case 4:
        a[kHollinAnimBarMode] = kBarHidden;
        boss->moveWork[kHoldWordPart] = kHoldHolding;
        s = 0;
        // A hint still being shown when the hold starts is told to close.
        if (a[kHollinAnimHint] > 0) a[kHollinAnimHint] = kHintClose;
        pose = kHollinReachBack;
        return true;
    default: return false;
    }
}

// The countdown is over: the player is let go, two hearts wait, and she
// falls as if killed, her attempt recorded.
int32_t endHold(Entity* boss) {
    GameControl& g = game();
    releaseHold(boss);
    // Both hearts are dropped with the same wait of kHoldHeartsWait turns.
    for (int i = 0; i < kHoldHearts; ++i) dropPickup(boss, kHoldHeartsWait, kSmallPickupHeart);
    boss->flags |= kEntityDying | kEntityKilled;
    boss->movementKey = kHollinDedKey;
    // Clears the guard phase 03 sets every turn, so the fall proceeds like a real defeat.
    boss->flags &= ~uint64_t{kEntityGuarded};
    if (!g.simulating) {
        pushHollinAttempt(g.holdHitCount);
        g.holdHitCount = 0;
    }
    // Runs the defeat handler on this turn and returns its pose. The count pushed above covers
    // hits up to the previous turn, since countHoldHits does not run on this one.
    return PatternRegistry::GetInstance().callMovement(boss, kHollinDedKey);
}

// A hold turn; true when the countdown ended and `pose` is `_ded`'s.
bool runHolding(Entity* boss, int32_t& pose) {
    int32_t* a = boss->animWork;
    const int32_t s = boss->moveWork[kPhaseWordStep];
    // HP is one more than the countdown and drops by one each hold turn, so her bar tracks the
    // time left.
    --boss->hp;
    a[kHollinAnimBarMode] = kBarHidden;
    ++a[kHollinAnimActivity];
    const int s32 = mod(s, 32);
    // Clears every projectile on the last and first step of each 32, between flower rounds.
    if (s32 == 31 || s32 == 0) cancelAllProjectiles();
    // Example: at NORMAL the length is 96, so step 97 ends the hold before any bullets fire.
    if (s > hollinHoldLength(boss->difficulty)) {
        pose = endHold(boss);
        return true;
    }
    if (s32 >= 1 && s32 <= 30) fireFlowers(boss, s);
    const Cell at = s32 == 0 ? Cell{0, 0} : kHoldCircle[mod(s, 8)];
    boss->x = at.x;
    boss->y = at.y;
    fireWalls(boss, s);
    // Marked after her move, so the hold is judged at the cell she stands on this turn.
    markHold(boss);
    pose = kHollinIdle;
    return false;
}

// ---- phase 04 ----

constexpr int kStarColumn = 14;
constexpr int kStarFirstStep = 4;

void fireVolley(Entity* boss, int outer, int inner, int32_t sprite) {
    // Outer kunai on rows ±2 and inner ones on rows -1 to 1.
    for (int row : {-2, 2}) makeReflectingKunai(boss, outer, row, sprite);
    for (int row : {-1, 0, 1}) makeReflectingKunai(boss, inner, row, sprite);
}

void phase04Volleys(Entity* boss, int32_t step) {
    // Up to HARD one volley every 8 steps. Above HARD a volley every 16 steps, with outer and
    // inner columns swapped and the side sprite 8 steps later.
    if (boss->difficulty <= kDifficultyHard) {
        if (mod(step, 8) == 1) fireVolley(boss, 10, 11, kKunaiWall);
        return;
    }
    if (mod(step, 16) == 1) fireVolley(boss, 10, 11, kKunaiWall);
    if (mod(step, 16) == 9) fireVolley(boss, 11, 10, kKunaiSide);
}

void phase04EasyStars(Entity* boss, int s32) {
    switch (s32) {
    // EASY fires one star every 4 steps, zigzagging rows -2 to 2 and back over 32 steps.
    case 0: makeHollinStar(boss, kStarColumn, -2); break;
    case 4: case 28: makeHollinStar(boss, kStarColumn, -1); break;
    case 8: case 24: makeHollinStar(boss, kStarColumn, 0); break;
    case 12: case 20: makeHollinStar(boss, kStarColumn, 1); break;
    case 16: makeHollinStar(boss, kStarColumn, 2); break;
    default: break;
    }
}

void phase04Stars(Entity* boss, int32_t step) {
    if (step < kStarFirstStep) return;
    const int d = boss->difficulty;
    if (d == kDifficultyEasy) {
        phase04EasyStars(boss, mod(step, 32));
        return;
    }
    const int s16 = mod(step, 16);
    // Other difficulties fire on every even step, running the same zigzag in 16 steps.
    if (s16 % 2 != 0) return;
    // The row of this step's star and of the second one from HARD on.
    int row = 0;
    int mirrored = 0;
    switch (s16) {
    case 0: row = -2; mirrored = 2; break;
    case 2: case 14: row = -1; mirrored = 1; break;
    case 6: case 10: row = 1; mirrored = -1; break;
    case 8: row = 2; mirrored = -2; break;
    default: break;  // 4 and 12: the middle row
    }
    makeHollinStar(boss, kStarColumn, row);
    // Example at HARD, step 22: s16 6 fires rows 1 and -1. On steps 4 and 12, LUNATIC and above
    // add stars on row 0 on either side of column 14.
    if (s16 == 4 || s16 == 12) {
        if (d >= kDifficultyLunatic) {
            makeHollinStar(boss, kStarColumn - 1, 0);
            makeHollinStar(boss, kStarColumn + 1, 0);
        }
    } else if (d >= kDifficultyHard) {
        makeHollinStar(boss, kStarColumn, mirrored);
    }
}

int32_t phase04Moves(Entity* boss, int32_t step) {
    const int s32 = mod(step, 32);
    // She moves on steps 0, 8, 16 and 24 of each 32.
    if (s32 == 0 || s32 == 16) boss->y = 0;
    if (s32 == 8) boss->y = -1;
    if (s32 == 24) boss->y = 1;
    // The step pose shows on the turn just before each row change.
    return s32 % 8 == 7 ? kHollinStep : kHollinIdle;
}

}  // namespace

int32_t hollinHoldLength(int32_t difficulty) {
    return difficulty <= kDifficultyNormal ? kHoldLengthLow : kHoldLengthHigh;
}

void runHollinHintTest(Entity* boss) {
    GameControl& g = game();
    int good = 0;
    int bad = 0;
    int32_t total = 0;
    // Negative slots are skipped. Death-marked slots count as bad and add only their hit part to
    // the total.
    for (int32_t slot : g.holdAttemptRecord) {
        if (slot < 0) continue;
        if (slot <= kGoodAttemptHits) ++good;
        if (slot >= kBadAttemptHits) ++bad;
        total += slot >= kAttemptDeathMark ? slot - kAttemptDeathMark : slot;
    }
    const bool given = (good == 0 && (total >= kHintTotalNoGood || bad >= kHintBadAttempts)) ||
                       (good == 1 && total >= kHintTotalOneGood);
    if (!given) {
        boss->animWork[kHollinAnimHint] = 0;
        boss->animWork[kHollinAnimHintIndex] = -1;
        return;
    }
    boss->animWork[kHollinAnimHint] = kHintShow;
    // Hints are shown in turn across successive tests, as the rotation steps only when a hint is
    // given.
    boss->animWork[kHollinAnimHintIndex] = g.holdHintRotation % kHollinHintCount;
    ++g.holdHintRotation;
}

void pushHollinAttempt(int32_t hits) {
    int32_t* record = game().holdAttemptRecord;
    constexpr int kSlots = static_cast<int>(sizeof(GameControl::holdAttemptRecord) / sizeof(int32_t));
    // Shifts every slot one place older, dropping the last, so slot 0 always holds the newest
    // attempt.
    for (int i = kSlots - 1; i > 0; --i) record[i] = record[i - 1];
    record[0] = hits;
}

int32_t mp_3boss_holchan01(Entity* boss) {
    int32_t pose = 0;
    if (runPhasePrologue(boss, kHollin01, 1, pose)) return pose;
    const int32_t step = boss->moveWork[kPhaseWordStep];
    const int s16 = mod(step, 16);
    // The wall must run before the sway, because the sway's row change on step 9 must overwrite
    // the wall's reset to row 0.
    if (s16 == 1 || s16 == 9) phase01Wall(boss);
    if (s16 == 5 || s16 == 13) phase01FastWall(boss, s16);
    phase01Sway(boss, s16, mod(step, 32));
    phase01Sweep(boss, step);
    return kHollinIdle;
}

int32_t mp_3boss_holchan02(Entity* boss) {
    int32_t pose = 0;
    if (runPhasePrologue(boss, kHollin02, 2, pose)) return pose;
    // The table and the pose list are both keyed by step mod 64.
    const int s64 = mod(boss->moveWork[kPhaseWordStep], 64);
    for (const Phase02Step& row : kPhase02Steps) {
        if (row.s64 != s64) continue;
        if (row.row != kKeepRow) boss->y = row.row;
        boss->x += row.dx;
        if (row.ringAngle != kNoRing) makeBloomingRing(boss, row.ringAngle);
    }
    for (int stepPose : kPhase02StepPoses) {
        if (stepPose == s64) return kHollinStep;
    }
    return kHollinIdle;
}

int32_t mp_3boss_holchan03(Entity* boss) {
    // Built each turn because phase 03's HP depends on difficulty; it starts at column 7.
    const BossProfile profile = hollinProfile(hollinHoldLength(boss->difficulty) + 1, kHollinHoldColumn);
    int32_t pose = 0;
    if (runPhasePrologue(boss, profile, 3, pose)) return pose;
    // She takes no damage in this phase; only the countdown ends it.
    boss->flags |= kEntityGuarded;
    int32_t& part = boss->moveWork[kHoldWordPart];
    // Checked in order so that a part switched by runWalkIn on this turn is acted on at once.
    if (part == kHoldWalkIn) runWalkIn(boss);
    if (part == kHoldReach || part == kHoldHolding) {
        // Alternates the checkerboard every step: even steps give kBoardOdd, odd steps kBoardEven.
        boss->animWork[kHollinAnimBoard] = mod(boss->moveWork[kPhaseWordStep], 2) + 1;
    }
    if (part == kHoldReach && runReach(boss, pose)) return pose;
    keepHeldBefore(boss);
    if (part == kHoldHolding && runHolding(boss, pose)) return pose;
    // Skipped on turns where runReach or runHolding returned early.
    countHoldHits(boss);
    return kHollinIdle;
}

int32_t mp_3boss_holchan04(Entity* boss) {
    int32_t pose = 0;
    if (runPhasePrologue(boss, kHollin04, 4, pose)) return pose;
    // Drops the guard left set by phase 03.
    boss->flags &= ~uint64_t{kEntityGuarded};
    const int32_t step = boss->moveWork[kPhaseWordStep];
    phase04Volleys(boss, step);
    phase04Stars(boss, step);
    return phase04Moves(boss, step);
}

int32_t mp_3boss_holchan_ded(Entity* boss) {
    // During simulation it returns 0 and changes nothing, leaving any hold marks in place.
    if (game().simulating) return 0;
    releaseHold(boss);
    return runBossDefeat(boss, kHollin01);
}

int32_t mp_3boss_holchan_ded_p(Entity* boss) {
    releaseHold(boss);
    return runBossPracticeDefeat(boss, kHollin01);
}

int32_t mp_3boss_holchan_win_p(Entity* boss) {
    releaseHold(boss);
    // A practice of the hold phase goes home to column 4 instead of 9.
    const bool holdSection = TrainingStats::GetInstance().currentSection == kHollinPhase03Key;
    const int32_t home = holdSection ? kHollinHoldHomeColumn : kHollinHomeColumn;
    runBossPracticeWinTurn(boss, kHollin01, home);
    // Until she is back home on row 0 it returns kHollinNoPose; once there, the win pose for that
    // section.
    if (boss->prevX != home || boss->prevY != 0) return kHollinNoPose;
    return holdSection ? kHollinWonHold : kHollinWon;
}

// Chooses among kHollin01's phase keys, the same list for every phase.
void sc1Boss3NextPhase(Entity* boss) { runNextPhaseSelector(boss, kHollin01); }

void registerSc1Boss3Patterns() {
    // Both arrays end with PatternEntry::End(); the movement list also registers her bullet
    // handlers from sc1_boss3_bullets.cpp.
    const PatternEntry movement[] = {
        PatternEntry::Movement("mp_3boss_holchan01", "ほるちゃん01", mp_3boss_holchan01),
        PatternEntry::Movement("mp_3boss_holchan02", "ほるちゃん02", mp_3boss_holchan02),
        PatternEntry::Movement("mp_3boss_holchan03", "ほるちゃん03", mp_3boss_holchan03),
        PatternEntry::Movement("mp_3boss_holchan04", "ほるちゃん04", mp_3boss_holchan04),
        PatternEntry::Movement("mp_bloomingring", "ブルーム弾", mp_bloomingring),
        PatternEntry::Movement("mp_lunate_reflection_bullet", "反射クナイ弾", mp_lunate_reflection_bullet),
        PatternEntry::Movement("mp_3boss_holchan_ded", "ぶっとびほるちゃん", mp_3boss_holchan_ded),
        PatternEntry::Movement("mp_3boss_holchan_ded_p", "ぶっとびほるちゃんプラクティス", mp_3boss_holchan_ded_p),
        PatternEntry::Movement("mp_3boss_holchan_win_p", "勝利ほるちゃんプラクティス", mp_3boss_holchan_win_p),
        PatternEntry::End(),
    };
    const PatternEntry animation[] = {
        PatternEntry::Animation("ap_holchan", "ほるちゃん", ap_holchan),
        PatternEntry::Animation("ap_kunaiBullets", "クナイ弾", ap_kunaiBullets),
        PatternEntry::Animation("ap_bloomingring", "ブルーム丸弾", ap_bloomingring),
        PatternEntry::Animation("ap_flowerish", "花弾的なやつ", ap_flowerish),
        PatternEntry::End(),
    };
    PatternRegistry::GetInstance().addMovementPatterns(movement);
    PatternRegistry::GetInstance().addAnimationPatterns(animation);
}
