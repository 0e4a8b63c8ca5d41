/*
 * Runs the two members of the pair boss, Pelia and Gaela, as separate entities, each with its own
 * movement routine per phase. Every phase routine first calls runPairPrologue, which hands a
 * killed member to its "_ded" routine, marks the member's turn, sets the phase up once and
 * advances the step counter. The routine then places the member by the step's place in a cycle of
 * turns, fires that turn's patterns and returns a pose code. Pelia also drives shared state: the
 * column bounds, the view's origin, the boss display and the cell-sharing flags on Gaela. The
 * defeat and practice routines count turns on their own word, hand over to the next-phase selector
 * through sc1Boss4NextPhase, and registerSc1Boss4Patterns enters every routine in the pattern
 * registry.
 */
#include "game/bosses/sc1_boss4.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <span>

#include "engine/media/achievement_registry.h"
#include "game/bosses/boss_patterns.h"
#include "game/bosses/boss_phase.h"
#include "game/bosses/sc1_boss4_bullets.h"
#include "game/hud/hud_state.h"
#include "game/player/random_drops.h"
#include "game/training/training_sections.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/entities/game_control.h"
#include "game/world/looks/pattern_registry.h"
#include "game/world/progress/unlock_registry.h"
#include "game/world/rhythm/turn_resolution.h"

namespace {

// Movement keys indexed by phase − 1. setUpPairPhase enters each phase's section with the leader's
// key, and markOverlap finds Gaela through hers.
constexpr StringCode kPeliaPhaseKeys[kGaepelPhaseCount] = {
    StrCode("mp_4boss_pelia01"), StrCode("mp_4boss_pelia02"), StrCode("mp_4boss_pelia03"),
    StrCode("mp_4boss_pelia04"), StrCode("mp_4boss_pelia05"), StrCode("mp_4boss_pelia06"),
};
constexpr StringCode kGaelaPhaseKeys[kGaepelPhaseCount] = {
    StrCode("mp_4boss_gaela01"), StrCode("mp_4boss_gaela02"), StrCode("mp_4boss_gaela03"),
    StrCode("mp_4boss_gaela04"), StrCode("mp_4boss_gaela05"), StrCode("mp_4boss_gaela06"),
};

// One name for both members, used in their profiles and in the boss display.
constexpr const char* kPairDisplayName = "Pelia Wolcourt & Gaela Corvane";

// Adapters that bind the member to sc1Boss4NextPhase, so each profile's callback selects that
// member's next phase.
void peliaNextPhase(Entity* boss) { sc1Boss4NextPhase(boss, true); }
void gaelaNextPhase(Entity* boss) { sc1Boss4NextPhase(boss, false); }

// The framework's view of each member: the selector's keys and the practice
// defeat's turns. The HP, start cell and poses of the pair vary by phase and
// cell and are kept in the tables below instead.
const BossProfile kPelia{
    kPairDisplayName, StrCode("gaepel"), kGaepelPhaseCount, kGaepelBossCode, StrCode("boss4-gaepel"),
    kPeliaFamily, StrCode("ap_pelia"), kPeliaPhaseKeys, kGaepelPhaseHp[0], 9, 0, kGaepelDefeated, kGaepelWin,
    true, StrCode("mp_4boss_pelia_ded"), StrCode("mp_4boss_pelia_ded_p"), StrCode("mp_4boss_pelia_win_p"),
    peliaNextPhase,
};
// Same as Pelia's profile except for the family, the look key, the tenth field (10 against 9) and
// the three end-routine keys.
const BossProfile kGaela{
    kPairDisplayName, StrCode("gaepel"), kGaepelPhaseCount, kGaepelBossCode, StrCode("boss4-gaepel"),
    kGaelaFamily, StrCode("ap_gaela"), kGaelaPhaseKeys, kGaepelPhaseHp[0], 10, 0, kGaepelDefeated, kGaepelWin,
    true, StrCode("mp_4boss_gaela_ded"), StrCode("mp_4boss_gaela_ded_p"), StrCode("mp_4boss_gaela_win_p"),
    gaelaNextPhase,
};

const BossProfile& profileOf(bool isPelia) { return isPelia ? kPelia : kGaela; }

// The boss display's markers, one per phase; Pelia spends the highest
// unspent one at each kill, so "pelia" goes with her solo phase 02 and
// "gaela" with Gaela's phase 04.
constexpr StringCode kMarkers[kGaepelPhaseCount] = {
    StrCode("gaepel"), StrCode("gaepel"), StrCode("gaela"), StrCode("gaepel"), StrCode("pelia"), StrCode("gaepel"),
};

struct Cell {
    int x, y;
};
// Per phase: Pelia's, then Gaela's.
struct PhaseRow {
    // Start cells in memberIndex order.
    Cell start[2];
    int hearts[2];  // heart pickups of the kill turn
};
// One row per phase, indexed by phase − 1. Phase 02, Pelia's solo, starts both members on (7, 0)
// and drops two hearts from Pelia and none from Gaela; phase 06 drops none.
constexpr PhaseRow kPhaseRows[kGaepelPhaseCount] = {
    {{{7, 1}, {7, -1}}, {1, 1}},
    {{{7, 0}, {7, 0}}, {2, 0}},
    {{{7, 1}, {7, -1}}, {1, 1}},
    {{{7, 0}, {7, 0}}, {0, 2}},
    {{{10, 1}, {10, 1}}, {1, 1}},
    {{{9, 0}, {9, 0}}, {0, 0}},
};
// Pelia is index 0 and Gaela index 1 in both arrays of PhaseRow.
constexpr int memberIndex(bool isPelia) { return isPelia ? 0 : 1; }

// Gaela leads phase 4 alone and Pelia leads phase 2 alone; in each, the other member steps aside.
constexpr int kGaelaSoloPhase = 4;
constexpr int kPeliaSoloPhase = 2;
// Phase 06 sets wider bounds in its opening, so setUpPairPhase leaves the pair bounds out for it.
constexpr int kLastPhase = 6;

// Column bounds of the fight.
constexpr int kPairColumnMin = -5;
// Gaela's solo phase widens the left bound from −5 to −7.
constexpr int kGaelaSoloColumnMin = -7;
constexpr int kPairColumnMax = 18;
// The widened field of phase 06, columns −13 to 13.
constexpr int kWideColumnMin = -13;
constexpr int kWideColumnMax = 13;

// Passed to moveFieldOriginX along with the target and the frame count.
constexpr double kOriginTolerance = 0.5;
constexpr int kShortPanFrames = 30;
// The long pan, used for the wide field and when returning from far origins.
constexpr int kLongPanFrames = 45;
// From this origin on the pan home takes the long time.
constexpr double kFarOriginX = 600.0;

// The practice spawner word that is set to 1 to ask for the display.
constexpr int kPracticeDisplayWord = kPracticeWordShowDisplay;
constexpr StringCode kPracticeSpawnerLook = StrCode("ap_spawner_practiceMode");
constexpr StringCode kMasteryMedalMovement = StrCode("mp_mastery_medal_particle");
constexpr StringCode kChargeAchievement = StrCode("sc1-charge-attack");
// "_win_p" keeps these animation words through its clearing.
constexpr int kKeptAnimationWords[] = {8, 11, 13};

// Both cell-sharing flags. The defeat and win routines clear them, so the draw no longer joins a
// member that has left its phase.
constexpr uint64_t kOverlapBits = kEntitySharedCellBoss | kEntitySharedCellPlayer;

GameControl& game() { return GameControl::GetInstance(); }

// The step's place in a cycle of `period` turns, as bossStepRemainder reckons it. Every schedule
// below keys on these values, for example rem(b, 8) == 1.
int rem(const Entity* b, int period) { return bossStepRemainder(b->moveWork[kPhaseWordStep], period); }

// Simulated turns leave the view alone; only real turns pan.
void moveOrigin(double x, int frames) {
    if (!game().simulating) hudState().moveFieldOriginX(x, kOriginTolerance, frames);
}

// Also skipped while simulating, so only real turns change the kept bounds.
void setColumnBounds(int lo, int hi) {
    GameControl& g = game();
    if (g.simulating) return;
    g.keptColumnMin = lo;
    g.keptColumnMax = hi;
}

// Pelia leads every phase except 04, and Gaela leads only 04. The leader enters the section and,
// in phase 01, shows the display.
bool leadsPhase(int phase, bool isPelia) { return isPelia ? phase != kGaelaSoloPhase : phase == kGaelaSoloPhase; }

// In phase 05 both members lose the guard at the start of every turn, and in phase 03 only Gaela
// does. Elsewhere a guard set by runStepAside stays.
bool clearsGuardEveryTurn(int phase, bool isPelia) {
    return phase == 5 || (!isPelia && phase == 3);
}

// Copies the six phase markers into a kBossMarkerCount-long array whose other slots stay zero.
// std::copy writes kGaepelPhaseCount entries, so kBossMarkerCount must be at least that.
void showPairDisplay() {
    StringCode codes[kBossMarkerCount] = {};
    std::copy(std::begin(kMarkers), std::end(kMarkers), codes);
    hudState().setBossDisplay(kPairDisplayName, codes);
}

// The first turn of a phase: the leader's section entry (and the display at
// the fight's start), the phase HP and start cell, the view.
void setUpPairPhase(Entity* b, int phase, bool isPelia) {
    GameControl& g = game();
    BossPhaseState s(*b);
    if (leadsPhase(phase, isPelia)) {
        // Shown only at the fight's first phase, and not in training.
        if (phase == 1 && !g.training) showPairDisplay();
        // phaseKeys is indexed from 0 while phases count from 1.
        enterBossSection(kGaepelBossCode, profileOf(isPelia).phaseKeys[static_cast<size_t>(phase - 1)]);
    }
    // HP comes from the shared table; the profiles hold only phase 01's HP.
    s.setPhaseHp(kGaepelPhaseHp[phase - 1]);
    s.word(kPhaseWordSetUp) = 1;
    // Reset to 0 here and incremented right after in runPairPrologue, so the first turn of every
    // phase has step 1.
    s.word(kPhaseWordStep) = 0;
    s.word(2) = 0;
    s.word(kPhase06WordSide) = 0;
    const Cell& start = kPhaseRows[phase - 1].start[memberIndex(isPelia)];
    s.x() = start.x;
    s.y() = start.y;
    // Pelia sets the pair bounds in phases 01, 02, 03 and 05. Phase 04 uses Gaela's bounds, and
    // phase 06 sets its own in the opening.
    if (isPelia && phase != kGaelaSoloPhase && phase != kLastPhase) setColumnBounds(kPairColumnMin, kPairColumnMax);
    // Gaela's solo: the left bound moves to −7 and the view pans briefly to kGaelaSoloOriginX.
    if (!isPelia && phase == kGaelaSoloPhase) {
        setColumnBounds(kGaelaSoloColumnMin, kPairColumnMax);
        moveOrigin(kGaelaSoloOriginX, kShortPanFrames);
    }
}

// The pair's phase prologue; true when the member fell this turn and `pose`
// is its "_ded"'s answer.
bool runPairPrologue(Entity* b, int phase, bool isPelia, int32_t& pose) {
    const BossProfile& p = profileOf(isPelia);
    // A killed member drops its hearts, switches its movement key to the profile's "_ded" routine
    // and runs that routine at once. The kill turn's pose therefore already comes from the defeat
    // routine, and no attack fires.
    if (b->flags & kEntityKilled) {
        for (int i = 0; i < kPhaseRows[phase - 1].hearts[memberIndex(isPelia)]; ++i) {
            dropPickup(b, 0, kSmallPickupHeart);
        }
        b->movementKey = p.dedKey;
        pose = PatternRegistry::GetInstance().callMovement(b, p.dedKey);
        return true;
    }
    b->flags |= kEntityBossTurn | kEntityLinkedDamage;
    if (clearsGuardEveryTurn(phase, isPelia)) b->flags &= ~uint64_t{kEntityGuarded};
    // The set-up word is 0 only on a phase's first turn, because setUpPairPhase writes 1.
    if (b->moveWork[kPhaseWordSetUp] == 0) setUpPairPhase(b, phase, isPelia);
    // The step counts living turns since the phase set-up: 1 on the first turn, 2 on the next.
    ++b->moveWork[kPhaseWordStep];
    return false;
}

// Pelia marks the turns both stand on one cell; the draw joins them then.
void markOverlap(Entity* pelia, int phase) {
    // Pelia's flag is cleared first, so it stays clear whenever Gaela is not running this phase's
    // key, for example once she has switched to her defeat routine.
    pelia->flags &= ~uint64_t{kEntitySharedCellPlayer};
    Entity* gaela = findEnemyByMovement(kGaelaPhaseKeys[phase - 1]);
    if (gaela == nullptr) return;
    gaela->flags &= ~uint64_t{kEntitySharedCellBoss};
    // Both flags are set only when the two cells are equal this turn.
    if (gaela->x == pelia->x && gaela->y == pelia->y) {
        gaela->flags |= kEntitySharedCellBoss;
        pelia->flags |= kEntitySharedCellPlayer;
    }
}

// ---- stepping aside (Gaela's phase 02, Pelia's phase 04) ----

int32_t runStepAside(Entity* b, int phase, bool isPelia) {
    // The member that does not lead a solo phase walks two columns right each turn until it would
    // pass kStepAsideColumn, then stays there guarded. The prologue does not clear that guard in
    // phases 02 and 04.
    int32_t pose = 0;
    if (runPairPrologue(b, phase, isPelia, pose)) return pose;
    b->x += 2;
    if (b->x > kStepAsideColumn) {
        b->x = kStepAsideColumn;
        b->flags |= kEntityGuarded;
    }
    // Odd steps give the plain side step and even steps the mirrored one.
    return b->moveWork[kPhaseWordStep] % 2 != 0 ? kGaepelSideStep : kGaepelSideStepMirrored;
}

// ---- phase 01 ----

constexpr int kPhase01PeliaRows[8] = {0, -1, -2, -1, 0, 1, 2, 1};  // by s32 / 4; Gaela's mirrored

// Every fourth turn sets the row from kPhase01PeliaRows by s32 / 4, negated for Gaela: s32 = 8
// gives index 2, row −2 for Pelia and 2 for Gaela. The column is 8 when s16 is 0, 7 at s32 8 and 9
// at s32 24.
void movePhase01(Entity* b, bool isPelia) {
    const int s32 = rem(b, 32);
    if (rem(b, 4) == 0) b->y = kPhase01PeliaRows[s32 / 4] * (isPelia ? 1 : -1);
    if (rem(b, 16) == 0) b->x = 8;
    else if (s32 == 8) b->x = 7;
    else if (s32 == 24) b->x = 9;
}

// Pelia's sweeping talismans by s8 (arguments dx, dy, offset, up, right). s8 1 fires a shot at dx
// −1, and s8 5 adds two more on Nightmare. s8 2 and 3 depend on her row: on rows −2 and 2 the dy
// points back toward row 0.
void peliaPhase01Talismans(Entity* b) {
    const int d = b->difficulty;
    const int s8 = rem(b, 8);
    const int s16 = rem(b, 16);
    const int row = b->y;
    if (s8 == 1) fireSweepingTalisman(b, -1, 0, 0, 0, 0);
    if (s8 == 5 && d == kDifficultyNightmare) {
        fireSweepingTalisman(b, 1, 0, 0, 1, 0);
        fireSweepingTalisman(b, 1, 0, 0, 0, 0);
    }
    if (s8 == 2) {
        if (row == -2) {
            if (d >= kDifficultyNormal) fireSweepingTalisman(b, -1, 2, 1, s16 == 2 ? 1 : 0, 0);
        } else if (row == 2) {
            if (d >= kDifficultyNormal) fireSweepingTalisman(b, -1, -2, 1, 1, 0);
        } else if (d >= kDifficultyNormal || b->moveWork[kPhaseWordStep] > 4) {
            fireSweepingTalisman(b, -1, 0, 1, 1, 0);
        }
    }
    // Hard and above add the offset-2 shots.
    if (s8 == 3 && d >= kDifficultyHard) {
        if (row == -2) {
            fireSweepingTalisman(b, -1, 1, 2, s16 == 3 ? 1 : 0, 0);
        } else if (row == 2) {
            fireSweepingTalisman(b, -1, -1, 2, 1, 0);
        } else {
            fireSweepingTalisman(b, 1, 0, 2, 1, 0);
            fireSweepingTalisman(b, 1, 0, 2, 0, 0);
        }
    }
}

// Every eight turns Gaela fires a fan of chain talismans from (−1, 0) with multiples 5, 3 and 1,
// plus 4 and 2 from Normal. The fan is signed + in the first half of each 32-turn cycle and − in
// the second. Hard adds four more from the cells next to (−1, 0), and Lunatic adds three at (3, 0)
// every four turns with the opposite sign.
void gaelaPhase01Chains(Entity* b) {
    const int d = b->difficulty;
    const int s32 = rem(b, 32);
    if (rem(b, 8) == 1) {
        if (d >= kDifficultyHard) {
            const int v = s32 < 16 ? 3 : -3;
            for (const Cell& at : {Cell{-1, 1}, Cell{-1, -1}, Cell{-2, 0}, Cell{0, 0}}) {
                fireChainTalisman(b, at.x, at.y, v, true);
            }
        }
        const int s = s32 < 16 ? 1 : -1;
        fireChainTalisman(b, -1, 0, 5 * s, true);
        if (d >= kDifficultyNormal) fireChainTalisman(b, -1, 0, 4 * s, true);
        fireChainTalisman(b, -1, 0, 3 * s, true);
        if (d >= kDifficultyNormal) fireChainTalisman(b, -1, 0, 2 * s, true);
        fireChainTalisman(b, -1, 0, s, true);
    }
    if (rem(b, 4) == 1 && d >= kDifficultyLunatic) {
        const int t = s32 >= 16 ? 1 : -1;
        for (int n : {t, 3 * t, 5 * t}) fireChainTalisman(b, 3, 0, n, true);
    }
}

// Pelia side-steps mirrored on s4 1, casts on s4 2 and on s4 0 when s8 is 0, and stands otherwise.
// Gaela side-steps mirrored on s4 3, casts on s4 0 and stands otherwise.
int32_t phase01Pose(const Entity* b, bool isPelia) {
    const int s4 = rem(b, 4);
    if (isPelia) {
        switch (s4) {
        case 1: return kGaepelSideStepMirrored;
        case 2: return kGaepelCast;
        case 3: return kGaepelStand;
        default: return rem(b, 8) == 0 ? kGaepelCast : kGaepelStand;
        }
    }
    if (s4 == 3) return kGaepelSideStepMirrored;
    return s4 == 0 ? kGaepelCast : kGaepelStand;
}

// Phase 01 for either member: move, then fire; Pelia also marks the shared cell after her own
// move.
int32_t runPhase01(Entity* b, bool isPelia) {
    int32_t pose = 0;
    if (runPairPrologue(b, 1, isPelia, pose)) return pose;
    movePhase01(b, isPelia);
    if (isPelia) {
        peliaPhase01Talismans(b);
        markOverlap(b, 1);
    } else {
        gaelaPhase01Chains(b);
    }
    return phase01Pose(b, isPelia);
}

}  // namespace

namespace {

// ---- phase 02: Pelia alone ----

void peliaPhase02Talismans(Entity* b) {
    const int d = b->difficulty;
    const int s16 = rem(b, 16);
    const int s32 = rem(b, 32);
    // f is 1 in the first half of each 32-turn cycle, and the `up` argument flips with it.
    const int f = s32 < 16 ? 1 : 0;  // the first half of the cycle
    auto fire = [b](int dx, int dy, int up) { fireSweepingTalisman(b, dx, dy, 0, up, 0); };
    switch (s16) {
    case 1:
        fire(-1, 0, 1 - f);
        if (d >= kDifficultyHard) {
            fire(1, 0, 1 - f);
            fire(0, 0, 1 - f);
        }
        if (d >= kDifficultyLunatic) fire(0, 0, f);
        break;
    case 5:
        // Easy fires one shot per half: dy −1 at s32 5 and dy 1 at s32 21.
        if (d == kDifficultyEasy) fire(0, s32 == 5 ? -1 : 1, f);
        if (d >= kDifficultyNormal) {
            fire(0, -1, f);
            fire(0, 1, f);
        }
        if (d >= kDifficultyHard) fire(0, 0, f);
        if (d >= kDifficultyLunatic) fire(0, 0, 1 - f);
        break;
    case 9: {
        fire(-1, -1, f);
        if (d >= kDifficultyHard) {
            // In the Hard shots, dy l follows the half: 1 in the first half and −1 in the second.
            const int l = f == 1 ? 1 : -1;
            fire(-1, 1, f);
            fire(0, l, 1 - f);
            fire(1, l, 1 - f);
        }
        if (d >= kDifficultyLunatic) {
            fire(0, 0, 0);
            fire(0, 0, 1);
        }
        break;
    }
    case 13:
        if (d == kDifficultyEasy) fire(0, s32 == 13 ? -1 : 1, f);
        if (d >= kDifficultyNormal) {
            fire(0, -1, f);
            fire(0, 1, 1 - f);
        }
        if (d >= kDifficultyLunatic) {
            fire(-1, -1, 1 - f);
            fire(-1, 1, f);
        }
        break;
    default: break;
    }
}

constexpr int kThinLaserFirstColumn = 13;
constexpr int kThinLaserLastColumn = 18;
// On EASY a group's first turn leaves out the columns before this one.
constexpr int kThinLaserEasyFirstColumn = 15;

constexpr int kThinLaserPairRows[] = {-1, 1};      // s16 = 5 to 8
constexpr int kThinLaserTripleRows[] = {-2, 0, 2}; // s16 = 13 to 15

// Thin lasers fire on two groups of turns: s16 5–8 on rows −1 and 1, and s16 13–15 on rows −2, 0
// and 2, in columns 13 to 18. Normal at s16 13 fires 3 × 6 = 18 lasers. On Easy the first turn of
// a group starts at column 15, giving 4 per row.
void peliaThinLasers(Entity* b) {
    const int s16 = rem(b, 16);
    std::span<const int> rows;
    int groupStart = 0;
    if (s16 >= 5 && s16 <= 8) {
        rows = kThinLaserPairRows;
        groupStart = 5;
    } else if (s16 >= 13 && s16 <= 15) {
        rows = kThinLaserTripleRows;
        groupStart = 13;
    } else {
        return;
    }
    const bool thinned = b->difficulty == kDifficultyEasy && s16 == groupStart;
    const int first = thinned ? kThinLaserEasyFirstColumn : kThinLaserFirstColumn;
    for (int row : rows) {
        for (int column = first; column <= kThinLaserLastColumn; ++column) fireThinLaser(b, column, row);
    }
}

// Pelia's solo phase; meanwhile Gaela steps aside.
int32_t runPeliaPhase02(Entity* b) {
    int32_t pose = 0;
    if (runPairPrologue(b, kPeliaSoloPhase, true, pose)) return pose;
    peliaPhase02Talismans(b);
    peliaThinLasers(b);
    switch (rem(b, 4)) {
    case 1: return kGaepelSideStep;
    case 2: return kGaepelSideStepMirrored;
    default: return kGaepelStand;
    }
}

// ---- phase 03 ----

void gaelaPhase03Fans(Entity* b) {
    // Gaela fires a chain fan from (dx, 0) on chosen turns of each 16. dx is 2 on s16 1 and 15, 1
    // on 13 (and on 3 from Normal), 0 on 5 (and on 11 from Normal), and −1 on 9 (and on 7 from
    // Normal); other turns fire nothing. Multiples are 5, 3 and 1, plus 2 and 4 from Lunatic,
    // signed + below s16 8 and − from there on.
    const int d = b->difficulty;
    const int s16 = rem(b, 16);
    const bool normal = d >= kDifficultyNormal;
    int dx = 0;
    if (s16 == 1 || s16 == 15) dx = 2;
    else if ((s16 == 3 && normal) || s16 == 13) dx = 1;
    else if (s16 == 5 || (s16 == 11 && normal)) dx = 0;
    else if ((s16 == 7 && normal) || s16 == 9) dx = -1;
    else return;
    const int s = s16 < 8 ? 1 : -1;
    for (int n : {5, 3, 1}) fireChainTalisman(b, dx, 0, n * s, true);
    if (d >= kDifficultyLunatic) {
        fireChainTalisman(b, dx, 0, 2 * s, true);
        fireChainTalisman(b, dx, 0, 4 * s, true);
    }
}

// One talisman each on s8 1 and 2, and from Hard two more on 5 and 6 with offset and up swapped.
void peliaPhase03Talismans(Entity* b) {
    const bool hard = b->difficulty >= kDifficultyHard;
    switch (rem(b, 8)) {
    case 1: fireSweepingTalisman(b, -1, 0, 0, 0, 0); break;
    case 2: fireSweepingTalisman(b, -1, 0, 1, 1, 0); break;
    case 5: if (hard) fireSweepingTalisman(b, -1, 0, 0, 1, 0); break;
    case 6: if (hard) fireSweepingTalisman(b, -1, 0, 1, 0, 0); break;
    default: break;
    }
}

// Phase 03: the pair swaps rows every 8 turns. Gaela returns her pose before any column change,
// and Pelia then moves columns as in phase 01.
int32_t runPhase03(Entity* b, bool isPelia) {
    int32_t pose = 0;
    if (runPairPrologue(b, 3, isPelia, pose)) return pose;
    const int s4 = rem(b, 4);
    const int s32 = rem(b, 32);
    // The two swap rows every 8 turns.
    if (rem(b, 8) == 0) b->y = b->y == 1 ? -1 : 1;
    if (!isPelia) {
        gaelaPhase03Fans(b);
        if (s4 == 3) return kGaepelSideStepMirrored;
        return s4 == 0 ? kGaepelCast : kGaepelStand;
    }
    if (rem(b, 16) == 0) b->x = 8;
    else if (s32 == 8) b->x = 7;
    else if (s32 == 24) b->x = 9;
    peliaPhase03Talismans(b);
    if (s4 == 1) return kGaepelSideStepMirrored;
    return s4 == 2 || rem(b, 8) == 0 ? kGaepelCast : kGaepelStand;
}

// ---- phase 04: Gaela alone ----

// The behind-you ring around Gaela by its position k (0 and 1 share a cell).
constexpr Cell kBehindYouRing[9] = {
    {-2, 0}, {-2, 0}, {-1, -1}, {0, -2}, {1, -1}, {2, 0}, {1, 1}, {0, 2}, {-1, 1},
};
constexpr int kPhase04Step = -1;

// k rises from 0 to 8 over s16 0 to 8 and falls from 7 to 1 over s16 9 to 15, walking the ring and
// back; s16 11 gives k 5, the cell (2, 0). From s16 8 a second shot goes to the opposite cell, on
// odd k from Hard and on even k from Lunatic. Easy stops after s16 8 and skips k 0.
void gaelaPhase04Ring(Entity* b) {
    const int d = b->difficulty;
    const int s16 = rem(b, 16);
    if (d == kDifficultyEasy && s16 >= 9) return;
    const int k = s16 <= 8 ? s16 : 16 - s16;
    const Cell& at = kBehindYouRing[k];
    if (!(d == kDifficultyEasy && k == 0)) fireBehindYou(b, at.x, at.y, kBehindYouFirstSprite, kPhase04Step, 0);
    const bool second = k % 2 != 0 ? d >= kDifficultyHard : d >= kDifficultyLunatic;
    if (s16 >= 8 && second) fireBehindYou(b, -at.x, -at.y, kBehindYouSecondSprite, kPhase04Step, 0);
}

// Gaela's solo phase, with the same poses as Pelia's solo.
int32_t runGaelaPhase04(Entity* b) {
    int32_t pose = 0;
    if (runPairPrologue(b, kGaelaSoloPhase, false, pose)) return pose;
    gaelaPhase04Ring(b);
    switch (rem(b, 4)) {
    case 1: return kGaepelSideStep;
    case 2: return kGaepelSideStepMirrored;
    default: return kGaepelStand;
    }
}

}  // namespace

namespace {

// ---- phase 05 ----

// The eight cells both run through by s8; rows in units of v.
struct RunCell {
    int x, rows;
};
// At s8 2 with s16 2, Pelia stands on (9, −2) and Gaela on (9, 2); in the second half of the 16
// the signs swap.
constexpr RunCell kPhase05Cells[8] = {{10, 0}, {10, 1}, {9, 2}, {8, 1}, {9, 0}, {9, 1}, {10, 2}, {11, 1}};
// rem(b, 24) up to 16 fires the cycle patterns, and 17 to 23 fire the straight talismans.
constexpr int kPhase05TalismanTurns = 16;  // s24 up to here fires talismans, later straight ones

struct SweepShot {
    int minDifficulty;
    // In kPhase05Sweeps a minimum of 99 leaves that entry unfired at any difficulty below 99.
    int dx, offset, up;
};
// Pelia's sweeping talismans of phase 05 by s8, at (dx, 0).
constexpr SweepShot kPhase05Sweeps[][2] = {
    {{kDifficultyLunatic, 0, 1, 0}, {99, 0, 0, 0}},
    {{kDifficultyEasy, -1, 0, 1}, {kDifficultyHard, -1, 0, 0}},
    {{kDifficultyNormal, 0, 1, 0}, {99, 0, 0, 0}},
    {{kDifficultyLunatic, 1, 0, 0}, {99, 0, 0, 0}},
    {{kDifficultyLunatic, 0, 1, 0}, {99, 0, 0, 0}},
    {{kDifficultyEasy, -1, 0, 0}, {kDifficultyHard, -1, 0, 1}},
    {{kDifficultyNormal, 0, 1, 0}, {99, 0, 0, 0}},
    {{kDifficultyLunatic, 1, 0, 0}, {99, 0, 0, 0}},
};

struct ChainShot {
    int multiple;
    int minDifficulty;
    // minDifficulty, 0 or 2, is compared directly with b->difficulty.
    bool whenComplete;  // only when the fan is complete
};
constexpr ChainShot kPhase05FanA[] = {{7, 0, true}, {5, 0, false}, {6, 2, false}, {4, 2, false},
                                      {3, 0, false}, {1, 0, true}};
constexpr ChainShot kPhase05FanB[] = {{8, 0, true}, {6, 0, false}, {7, 2, false}, {5, 2, false},
                                      {3, 2, false}, {4, 0, false}, {2, 0, true}};

// Fires the fan from (2, 0), signed + on s16 1 to 8 and − otherwise. Below Normal, a fan fired at
// s16 8 or later, or at 0, is incomplete and skips entries marked whenComplete. Fan A then fires 5
// and 3, plus 6 and 4 at difficulty 2 or more.
void gaelaPhase05Fan(Entity* b, std::span<const ChainShot> fan) {
    const int d = b->difficulty;
    const int s16 = rem(b, 16);
    const int s = s16 >= 1 && s16 <= 8 ? 1 : -1;
    const bool complete = d >= kDifficultyNormal || s16 < 8;
    for (const ChainShot& c : fan) {
        if (d < c.minDifficulty || (c.whenComplete && !complete)) continue;
        fireChainTalisman(b, 2, 0, c.multiple * s, true);
    }
}

// Straight talismans: Pelia one a turn down the rows, Gaela pairs.
void phase05StraightTalismans(Entity* b, bool isPelia) {
    // Pelia fires one straight talisman on each of s8 2 to 6, rows 2 down to −2, as difficulty
    // allows. Gaela fires pairs on rows ±2 at s8 2 (Lunatic), 4 (any difficulty) and 6 (Hard), and
    // on rows ±1 at 3 and 5 from Normal.
    const int d = b->difficulty;
    const int s8 = rem(b, 8);
    if (isPelia) {
        constexpr struct { int s8, row, minDifficulty; } kRows[] = {
            {2, 2, kDifficultyLunatic}, {3, 1, kDifficultyNormal}, {4, 0, kDifficultyEasy},
            {5, -1, kDifficultyNormal}, {6, -2, kDifficultyHard},
        };
        for (const auto& r : kRows) {
            if (s8 == r.s8 && d >= r.minDifficulty) fireStraightTalisman(b, r.row, true);
        }
        return;
    }
    // 99 keeps the outer pair off on turns other than 2, 4 and 6.
    int outer = 99;  // the lowest difficulty of this turn's pair
    if (s8 == 2) outer = kDifficultyLunatic;
    else if (s8 == 4) outer = kDifficultyEasy;
    else if (s8 == 6) outer = kDifficultyHard;
    if (d >= outer) {
        fireStraightTalisman(b, -2, false);
        fireStraightTalisman(b, 2, false);
    }
    if ((s8 == 3 || s8 == 5) && d >= kDifficultyNormal) {
        fireStraightTalisman(b, -1, false);
        fireStraightTalisman(b, 1, false);
    }
}

// Phase 05: both members run through kPhase05Cells by s8, mirrored in rows, and Pelia marks the
// shared cell afterwards.
int32_t runPhase05(Entity* b, bool isPelia) {
    int32_t pose = 0;
    if (runPairPrologue(b, 5, isPelia, pose)) return pose;
    const int s8 = rem(b, 8);
    const int s16 = rem(b, 16);
    const int firstHalf = s16 >= 1 && s16 <= 8 ? 1 : -1;
    const int v = (isPelia ? -1 : 1) * firstHalf;
    b->x = kPhase05Cells[s8].x;
    b->y = kPhase05Cells[s8].rows * v;
    if (rem(b, 24) <= kPhase05TalismanTurns) {
        if (isPelia) {
            for (const SweepShot& t : kPhase05Sweeps[s8]) {
                if (b->difficulty >= t.minDifficulty) fireSweepingTalisman(b, t.dx, 0, t.offset, t.up, 0);
            }
        } else if (s8 == 1) {
            gaelaPhase05Fan(b, kPhase05FanA);
        } else if (s8 == 5) {
            gaelaPhase05Fan(b, kPhase05FanB);
        }
    } else {
        phase05StraightTalismans(b, isPelia);
    }
    if (isPelia) markOverlap(b, 5);
    return rem(b, 4) % 2 != 0 ? kGaepelSideStep : kGaepelSideStepMirrored;
}

}  // namespace

namespace {

// ---- phase 06: the widened field, changing sides ----

constexpr int kOpeningTurns = 8;
// The right side waits on this column, the left on its negative.
constexpr int kSideWaitColumn = 6;
// Gaela's opening walk, two columns a turn until −kSideWaitColumn.
constexpr int kGaelaOpeningStep = 2;
// Pelia's origin pan starts once the step before the turn's increment is above this.
constexpr int kWidePanFromStep = 4;
// Lasers start above the field and fall into it.
constexpr int kLaserTopRow = -10;

// The opening: Pelia walks 9 to 6 on steps 2 to 4, Gaela two columns a turn to -6.
int32_t phase06Opening(Entity* b, bool isPelia, int step) {
    // The opening keeps this defence; it is zeroed when the opening ends.
    b->defence = kPhase06OpeningDefence;
    if (isPelia) {
        // Pelia widens the bounds on each opening turn. x = 10 − step on steps 2, 3 and 4 gives
        // columns 8, 7 and 6.
        setColumnBounds(kWideColumnMin, kWideColumnMax);
        if (step >= 2 && step <= 4) b->x = 10 - step;
    } else {
        // From column 7 Gaela goes 5, 3, 1, −1, −3, −5, then −6, and stays there.
        b->x = std::max(b->x - kGaelaOpeningStep, -kSideWaitColumn);
    }
    switch (step % 4) {
    case 2: return kGaepelCast;
    case 3: return kGaepelSideStepMirrored;
    default: return kGaepelStand;
    }
}

// Each column of lasers starts on row kLaserTopRow and takes rows −10 and −9 on Easy, plus −8 from
// Normal. s8 1 and 3 fire at columns −2·side and 2·side, s8 5 fires at column 0 from Hard, and s8
// 7 fires at ±1 from Lunatic.
void peliaVerticalLasers(Entity* b, int s8, int side) {
    const int d = b->difficulty;
    auto column = [b](int x, int rows) {
        for (int r = 0; r < rows; ++r) fireVerticalLaser(b, x, kLaserTopRow + r);
    };
    const int rows = d >= kDifficultyNormal ? 3 : 2;
    if (s8 == 1) column(-2 * side, rows);
    if (s8 == 3) column(2 * side, rows);
    if (s8 == 5 && d >= kDifficultyHard) column(0, 3);
    if (s8 == 7 && d >= kDifficultyLunatic) {
        column(1, 3);
        column(-1, 3);
    }
}

void peliaPhase06Talismans(Entity* b, int s8, int side) {
    const int d = b->difficulty;
    // The offset is rem(b, 4) − 1, cycling with the four-turn count; `right` is 1 while the side
    // is −1.
    const int o = rem(b, 4) - 1;
    const int right = side == -1 ? 1 : 0;
    if (s8 == 1) fireSweepingTalisman(b, -side, 0, o, 1, right);
    if (s8 == 2 && d >= kDifficultyHard) fireSweepingTalisman(b, side, 0, o, 1, right);
    if (s8 == 3 && d >= kDifficultyLunatic) fireSweepingTalisman(b, 0, 0, o, 1, right);
    if (s8 == 5) fireSweepingTalisman(b, 0, 0, o, 0, right);
    if (s8 == 6 && d >= kDifficultyHard) fireSweepingTalisman(b, side, 0, o, 0, right);
}

struct RingShot {
    int s8, minDifficulty;
    Cell at;
};
// Gaela's behind-you bullets of phase 06 by s8.
constexpr RingShot kPhase06BehindYou[] = {
    {1, kDifficultyEasy, {0, -2}},   {1, kDifficultyHard, {0, 2}},
    {2, kDifficultyNormal, {1, -1}}, {2, kDifficultyLunatic, {-1, 1}},
    {3, kDifficultyEasy, {2, 0}},    {3, kDifficultyHard, {-2, 0}},
    {4, kDifficultyNormal, {1, 1}},  {4, kDifficultyLunatic, {-1, -1}},
    {5, kDifficultyEasy, {0, 2}},    {5, kDifficultyHard, {0, -2}},
    {6, kDifficultyHard, {-1, 1}},   {6, kDifficultyLunatic, {1, -1}},
};
// Gaela's behind-you bullets in phase 06 get step −side and target column −5·side.
constexpr int kBehindYouTargetColumn = 5;

void gaelaPhase06BehindYou(Entity* b, int s8, int side) {
    for (const RingShot& r : kPhase06BehindYou) {
        if (r.s8 != s8 || b->difficulty < r.minDifficulty) continue;
        fireBehindYou(b, r.at.x, r.at.y, kBehindYouFirstSprite, -side, -kBehindYouTargetColumn * side);
    }
}

// Fans of multiples 1 to 5 from (−1, 0), odd ones only (1, 3, 5) on Easy at s8 1 and 5. They fly
// leftward unless the side is −1.
void gaelaPhase06Chains(Entity* b, int s8, int side) {
    const int d = b->difficulty;
    const bool leftward = side != -1;
    auto fan = [&](bool odd) {
        for (int n = 1; n <= 5; ++n) {
            if (!odd || n % 2 != 0) fireChainTalisman(b, -1, 0, n, leftward);
        }
    };
    if (s8 == 1) fan(d == kDifficultyEasy);
    if (s8 == 3 && d >= kDifficultyNormal) fan(false);
    if (s8 == 5 && d == kDifficultyEasy) fan(true);
    if (s8 == 5 && d >= kDifficultyHard) fan(false);
}

// Attacks come only on s32 1 to 24; 25 to 31 and 0 are the crossing. Pelia fires lasers in the
// first eight of those turns on side −1 and in the second eight on side 1, and talismans
// otherwise. Gaela fires behind-you bullets on side −1 outside the second eight and on side 1
// inside it, and chains otherwise.
void phase06Attacks(Entity* b, bool isPelia, int side) {
    const int s32 = rem(b, 32);
    const int s8 = rem(b, 8);
    if (s32 < 1 || s32 > 24) return;
    const bool firstEight = s32 <= 8;
    const bool secondEight = s32 >= 9 && s32 <= 16;
    if (isPelia) {
        const bool lasers = (side == -1 && firstEight) || (side == 1 && secondEight);
        if (lasers) peliaVerticalLasers(b, s8, side);
        else peliaPhase06Talismans(b, s8, side);
        return;
    }
    const bool behind = (side == -1 && !secondEight) || (side == 1 && secondEight);
    if (behind) gaelaPhase06BehindYou(b, s8, side);
    else gaelaPhase06Chains(b, s8, side);
}

// The crossing through column 0 to the other side; returns the pose.
int32_t phase06Crossing(Entity* b, bool isPelia) {
    // The crossing over s32 25–31 and 0 moves the member to 4·side at s8 1, 2·side at 2, 0 at 3
    // and −3·side at 7; at s8 0 it goes to −6·side and the side flips. With side 1 the columns run
    // 4, 2, 0, stay at 0 over s8 4–6, then −3 and −6, and the side becomes −1.
    int32_t& side = b->moveWork[kPhase06WordSide];
    const int s8 = rem(b, 8);
    const int s4 = rem(b, 4);
    // The turns on which each member jumps.
    const bool jumps = isPelia ? (s8 == 1 || s8 == 7) : (s8 == 2 || s8 == 0);
    switch (s8) {
    case 1: b->x = 4 * side; break;
    case 2: b->x = 2 * side; break;
    case 3: b->x = 0; break;
    case 7: b->x = -3 * side; break;
    case 0:
        b->x = -kSideWaitColumn * side;
        side = -side;
        break;
    default: break;
    }
    if (jumps) return kGaepelJump;
    if (isPelia) {
        if (s4 == 0) return kGaepelCast;
        return s4 == 1 ? kGaepelSideStepMirrored : kGaepelStand;
    }
    if (s4 == 2) return kGaepelCast;
    return s4 == 3 ? kGaepelSideStepMirrored : kGaepelStand;
}

// Left of the player the member faces the other way.
int32_t mirrorLeftOfPlayer(const Entity* b, int32_t pose) {
    // A member on or right of the player's column keeps its pose. Otherwise pose codes shift by
    // band: under 1000 goes up 2000, the 1000s go up 1000, and 2000 and above go down 1000. For
    // example, 5 → 2005, 1005 → 2005 and 2005 → 1005.
    if (b->x >= game().activeWorld().player.x) return pose;
    if (pose >= 2000) return pose - 1000;
    if (pose >= 1000) return pose + 1000;
    return pose + 2000;
}

// Phase 06 is an opening of kOpeningTurns turns, then a repeating 32-turn cycle of attacks and a
// change of side.
int32_t runPhase06(Entity* b, bool isPelia) {
    int32_t pose = 0;
    if (runPairPrologue(b, kLastPhase, isPelia, pose)) return pose;
    const bool opening = b->moveWork[kPhase06WordOpened] == 0;
    const int step = b->moveWork[kPhaseWordStep];
    // Pelia pans to the wide origin once step − 1 exceeds 4, that is from step 6 of the opening,
    // and on every turn after the opening.
    if (isPelia && (step - 1 > kWidePanFromStep || !opening)) moveOrigin(kWideFieldOriginX, kLongPanFrames);
    if (opening) {
        // On step 8 the opening ends: the step goes back to 0, Pelia takes side 1 and Gaela −1,
        // and defence becomes 0. That turn still takes the opening's move and pose.
        if (step >= kOpeningTurns) {
            b->moveWork[kPhase06WordOpened] = 1;
            b->moveWork[kPhaseWordStep] = 0;
            b->moveWork[kPhase06WordSide] = isPelia ? 1 : -1;
            b->defence = 0;
        }
        pose = phase06Opening(b, isPelia, step);
    } else {
        const int side = b->moveWork[kPhase06WordSide];
        const int s16 = rem(b, 16);
        // The row is −side on s16 1–4, side on 5–8 and 0 otherwise.
        b->y = s16 >= 1 && s16 <= 4 ? -side : (s16 >= 5 && s16 <= 8 ? side : 0);
        b->defence = 0;
        phase06Attacks(b, isPelia, side);
        const int s32 = rem(b, 32);
        // Between crossings the member stands.
        pose = s32 >= 25 || s32 == 0 ? phase06Crossing(b, isPelia) : kGaepelStand;
        pose = mirrorLeftOfPlayer(b, pose);
    }
    if (isPelia) markOverlap(b, kLastPhase);
    return pose;
}

}  // namespace

namespace {

// ---- defeat and practice ----

int32_t defeatedPose(const Entity* b, bool leftInclusive) {
    // leftInclusive decides column 0: with it, column 0 counts as left and gets the mirrored pose.
    // runPairDefeat passes isPelia, so there only Pelia counts column 0 as left.
    const bool mirrored = leftInclusive ? b->x <= 0 : b->x < 0;
    return mirrored ? kGaepelDefeatedMirrored : kGaepelDefeated;
}

void raiseKillShake() {
    GameControl& g = game();
    // Keeps a larger shake that is already running.
    if (!g.simulating) g.screenShake = std::max(g.screenShake, kBossKillShake);
}

// Pelia draws the view back home while phases remain.
void pullOriginHome() {
    // From origins at or beyond 600 the pan takes 45 frames; otherwise it takes 30.
    const int frames = game().fieldOriginX >= kFarOriginX ? kLongPanFrames : kShortPanFrames;
    moveOrigin(kPairHomeOriginX, frames);
}

// Only for real play of scenario 1 with the first character type, when the charge damage taken
// reaches kChargeAchievementShare of max HP. It is tested on every defeat turn, not only on the
// kill.
void testChargeAchievement(const Entity* b) {
    const GameControl& g = game();
    if (g.simulating || g.scenario != 1 || g.characterType != kCharacterFirst) return;
    if (static_cast<float>(b->chargeDamageTaken) >= kChargeAchievementShare * static_cast<float>(b->maxHp)) {
        AchievementRegistry::GetInstance().Unlock(kChargeAchievement, 0);
    }
}

// The finished flag is set even when simulating; the won state, the turn limit fixed at this turn
// and the practice unlock happen only in real play.
void finishPairFight(Entity* b) {
    GameControl& g = game();
    b->flags |= kEntityFinished;
    if (g.simulating) return;
    g.sectionState = kSectionStateBossWon;
    g.turnLimit = g.currentTurn;
    unlockContent(UnlockPracticeMode, false);
}

// Each member's own defeat. Simulated turns do nothing, and training goes to the profile's
// practice routine. The kill turn cancels all projectiles, shakes the screen, counts a cleared
// phase on this member and resets the turn count, which then reads 1.
int32_t runPairDefeat(Entity* b, bool isPelia) {
    GameControl& g = game();
    if (g.simulating) return 0;
    b->flags &= ~kOverlapBits;
    if (g.training) return PatternRegistry::GetInstance().callMovement(b, profileOf(isPelia).dedPracticeKey);
    int32_t& turns = b->moveWork[kEndWordTurns];
    if (b->flags & kEntityKilled) {
        cancelAllProjectiles();
        raiseKillShake();
        ++b->phasesCleared;
        // Only Pelia spends a marker, so each kill of the pair spends at most one.
        if (isPelia) hudState().spendBossMarker();
        turns = 0;
    }
    ++turns;
    testChargeAchievement(b);
    // With no phases left the fight finishes, and this repeats on every further turn. Otherwise
    // Pelia pans home, and either member calls the selector once the count reaches
    // kDefeatSelectorTurn.
    if (b->phasesCleared >= b->phaseCount) {
        finishPairFight(b);
    } else {
        if (isPelia) pullOriginHome();
        if (turns >= kDefeatSelectorTurn) sc1Boss4NextPhase(b, isPelia);
    }
    return defeatedPose(b, isPelia);
}

bool inBossRush() { return game().training && game().trainingStage == kTrainingBossRushStage; }

// Gaela's practice defeat: no marker, no report, no spawner and no view.
int32_t runGaelaPracticeDefeat(Entity* b) {
    // Gaela's practice defeat. Cleared phases count only in the whole-fight section.
    const GameControl& g = game();
    int32_t& turns = b->moveWork[kEndWordTurns];
    if (b->flags & kEntityKilled) {
        cancelAllProjectiles();
        raiseKillShake();
        if (g.trainingSection == kTrainingWholeFightSection) ++b->phasesCleared;
        turns = 0;
    }
    ++turns;
    // While a mastery medal particle exists, the count is pulled back to 1 each turn after the
    // kill turn, so nothing advances until the particle is gone.
    if (findParticleByMovement(kMasteryMedalMovement) != nullptr && turns > 1) --turns;
    // With all phases cleared, boss rush finishes the fight; otherwise, from kPracticeRestartTurn
    // on, the cleared count goes back to 0.
    if (b->phasesCleared >= b->phaseCount) {
        if (inBossRush()) finishPairFight(b);
        else if (turns >= kPracticeRestartTurn) b->phasesCleared = 0;
    } else if (turns >= kDefeatSelectorTurn) {
        sc1Boss4NextPhase(b, false);
    }
    return defeatedPose(b, true);
}

// Clears the work areas but keeps animWork 8, 11 and 13 across the clearing.
void clearForWinWalk(Entity* b) {
    int32_t kept[std::size(kKeptAnimationWords)];
    for (size_t i = 0; i < std::size(kKeptAnimationWords); ++i) kept[i] = b->animWork[kKeptAnimationWords[i]];
    BossPhaseState(*b).clearWorkAreas();
    for (size_t i = 0; i < std::size(kKeptAnimationWords); ++i) b->animWork[kKeptAnimationWords[i]] = kept[i];
}

// Asks the practice spawner, found by its look, to show the display; this happens only in real
// training play.
void askPracticeDisplay() {
    const GameControl& g = game();
    if (g.simulating || !g.training) return;
    if (Entity* spawner = findSpawnerByAnimation(kPracticeSpawnerLook)) spawner->moveWork[kPracticeDisplayWord] = 1;
}

// Practice win. On its first turn it clears the work areas. Each turn it walks up to
// kWinWalkColumns toward the profile's start column, snaps to the start row, cancels all
// projectiles and stays guarded. Pelia pans home and reports the section failed at kWinReportTurn,
// and restores the player at kWinRestoreTurn. From kWinRestartTurn either member calls the
// selector, first resetting cleared phases in the whole-fight section.
int32_t runPairPracticeWin(Entity* b, bool isPelia) {
    GameControl& g = game();
    if (g.simulating) return 0;
    b->flags &= ~kOverlapBits;
    int32_t& turns = b->moveWork[kEndWordTurns];
    if (turns == 0) clearForWinWalk(b);
    const BossProfile& p = profileOf(isPelia);
    for (int i = 0; i < kWinWalkColumns && b->x != p.startX; ++i) b->x += b->x < p.startX ? 1 : -1;
    b->y = p.startY;
    cancelAllProjectiles();
    ++turns;
    if (isPelia && turns == kWinReportTurn) {
        moveOrigin(kPairHomeOriginX, kShortPanFrames);
        finishTrainingSectionFailed();
    }
    if (isPelia && turns == kWinRestoreTurn) g.restoreBossStartPlayer(true);
    b->flags |= kEntityGuarded;
    if (turns >= kWinRestartTurn) {
        if (g.trainingSection == kTrainingWholeFightSection) {
            b->phasesCleared = 0;
            if (isPelia) askPracticeDisplay();
        }
        sc1Boss4NextPhase(b, isPelia);
    }
    // The win pose shows only when the member was already home at the end of the previous turn, so
    // it follows the walk.
    const bool home = b->prevX == p.startX && b->prevY == p.startY;
    return home ? kGaepelWin : kGaepelStand;
}

}  // namespace

// Entry points by phase. Both members share each phase routine except in the solo phases.
int32_t mp_4boss_pelia01(Entity* boss) { return runPhase01(boss, true); }
int32_t mp_4boss_pelia02(Entity* boss) { return runPeliaPhase02(boss); }
int32_t mp_4boss_pelia03(Entity* boss) { return runPhase03(boss, true); }
// In Gaela's solo phase Pelia steps aside, and in Pelia's solo phase Gaela does.
int32_t mp_4boss_pelia04(Entity* boss) { return runStepAside(boss, kGaelaSoloPhase, true); }
int32_t mp_4boss_pelia05(Entity* boss) { return runPhase05(boss, true); }
int32_t mp_4boss_pelia06(Entity* boss) { return runPhase06(boss, true); }
int32_t mp_4boss_gaela01(Entity* boss) { return runPhase01(boss, false); }
int32_t mp_4boss_gaela02(Entity* boss) { return runStepAside(boss, kPeliaSoloPhase, false); }
int32_t mp_4boss_gaela03(Entity* boss) { return runPhase03(boss, false); }
int32_t mp_4boss_gaela04(Entity* boss) { return runGaelaPhase04(boss); }
int32_t mp_4boss_gaela05(Entity* boss) { return runPhase05(boss, false); }
int32_t mp_4boss_gaela06(Entity* boss) { return runPhase06(boss, false); }

int32_t mp_4boss_pelia_ded(Entity* boss) { return runPairDefeat(boss, true); }
int32_t mp_4boss_gaela_ded(Entity* boss) { return runPairDefeat(boss, false); }

// Pelia uses the shared practice defeat and then pulls the view home while phases remain.
int32_t mp_4boss_pelia_ded_p(Entity* boss) {
    runBossPracticeDefeat(boss, kPelia);
    if (boss->phasesCleared < boss->phaseCount) pullOriginHome();
    return defeatedPose(boss, true);
}

int32_t mp_4boss_gaela_ded_p(Entity* boss) { return runGaelaPracticeDefeat(boss); }
int32_t mp_4boss_pelia_win_p(Entity* boss) { return runPairPracticeWin(boss, true); }
int32_t mp_4boss_gaela_win_p(Entity* boss) { return runPairPracticeWin(boss, false); }

void sc1Boss4NextPhase(Entity* boss, bool isPelia) { runNextPhaseSelector(boss, profileOf(isPelia)); }

int32_t ap_pelia(Entity* member, DrawField* field) {
    drawSc1Boss4Member(true, member, field);
    return 0;
}

int32_t ap_gaela(Entity* member, DrawField* field) {
    drawSc1Boss4Member(false, member, field);
    return 0;
}

// Registers the movement and animation routines. Each table ends with End(), and the movement
// table also carries the midboss talisman and behind-you routines.
void registerSc1Boss4Patterns() {
    const PatternEntry movement[] = {
        PatternEntry::Movement("mp_4boss_pelia01", "ぺりあちゃ01", mp_4boss_pelia01),
        PatternEntry::Movement("mp_4boss_pelia02", "ぺりあちゃ02", mp_4boss_pelia02),
        PatternEntry::Movement("mp_4boss_pelia03", "ぺりあちゃ03", mp_4boss_pelia03),
        PatternEntry::Movement("mp_4boss_pelia04", "ぺりあちゃ04", mp_4boss_pelia04),
        PatternEntry::Movement("mp_4boss_pelia05", "ぺりあちゃ05", mp_4boss_pelia05),
        PatternEntry::Movement("mp_4boss_pelia06", "ぺりあちゃ06", mp_4boss_pelia06),
        PatternEntry::Movement("mp_4boss_pelia_ded", "やられぺりあちゃ", mp_4boss_pelia_ded),
        PatternEntry::Movement("mp_4boss_pelia_ded_p", "やられぺりあちゃプラクティス", mp_4boss_pelia_ded_p),
        PatternEntry::Movement("mp_4boss_pelia_win_p", "ぺりあちゃwinプラクティス", mp_4boss_pelia_win_p),
        PatternEntry::Movement("mp_4boss_gaela01", "がえらちゃ01", mp_4boss_gaela01),
        PatternEntry::Movement("mp_4boss_gaela02", "がえらちゃ02", mp_4boss_gaela02),
        PatternEntry::Movement("mp_4boss_gaela03", "がえらちゃ03", mp_4boss_gaela03),
        PatternEntry::Movement("mp_4boss_gaela04", "がえらちゃ04", mp_4boss_gaela04),
        PatternEntry::Movement("mp_4boss_gaela05", "がえらちゃ05", mp_4boss_gaela05),
        PatternEntry::Movement("mp_4boss_gaela06", "がえらちゃ06", mp_4boss_gaela06),
        PatternEntry::Movement("mp_4boss_gaela_ded", "やられがえらちゃ", mp_4boss_gaela_ded),
        PatternEntry::Movement("mp_4boss_gaela_ded_p", "やられがえらちゃプラクティス", mp_4boss_gaela_ded_p),
        PatternEntry::Movement("mp_4boss_gaela_win_p", "がえらちゃwinプラクティス", mp_4boss_gaela_win_p),
        PatternEntry::Movement("mp_midboss_ofuda_1", "ぺりあちゃん中ボスおふだ", mp_midboss_ofuda_1),
        PatternEntry::Movement("mp_midboss_ofuda_2", "がえらちゃん中ボスおふだ", mp_midboss_ofuda_2),
        PatternEntry::Movement("mp_behindyou", "びはいんどゆー", mp_behindyou),
        PatternEntry::End(),
    };
    const PatternEntry animation[] = {
        PatternEntry::Animation("ap_pelia", "ぺりあちゃん", ap_pelia),
        PatternEntry::Animation("ap_gaela", "がえらちゃん", ap_gaela),
        PatternEntry::Animation("ap_thinlaser", "ほそいれーざー", ap_thinlaser),
        PatternEntry::Animation("ap_behindyou", "びはいんどゆー", ap_behindyou),
        PatternEntry::End(),
    };
    PatternRegistry::GetInstance().addMovementPatterns(movement);
    PatternRegistry::GetInstance().addAnimationPatterns(animation);
}
