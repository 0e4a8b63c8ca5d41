/*
 * Drives the five-phase Motlequin boss fight: each mp_ handler runs once a turn for the boss
 * entity and returns the pose to show. Every phase handler goes first through runQuinPrologue,
 * which may give the turn to changeCostume (run off the right edge, four debris bursts, new look,
 * run back) before the shared phase prologue and this file's set-up. Phase state lives in the
 * boss's moveWork words: the step word times attacks through remainders, and the part word moves
 * phases 02, 03 and 05 from an entry walk to their attack. Column bounds, field origin, stage
 * layout, sound and shake are left alone while the game is simulating.
 */
#include "game/bosses/sc2_boss3.h"

#include <algorithm>

#include "engine/media/sound_control.h"
#include "game/bosses/boss_patterns.h"
#include "game/bosses/boss_phase.h"
#include "game/hud/hud_state.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/entities/game_control.h"
#include "game/world/looks/pattern_registry.h"

namespace {

// Phase movement keys in phase order, handed to every profile.
constexpr StringCode kQuinPhaseKeys[] = {kQuinPhase01Key, kQuinPhase02Key, kQuinPhase03Key, kQuinPhase04Key,
                                         kQuinPhase05Key};
constexpr int kQuinPhaseCount = 5;
constexpr int kQuinMarkerSlots = 5;  // one marker per phase
// Costume per phase, indexed by phase - 1: phases 01 to 03 wear A and 04 and 05 wear B, so
// entering phase 04 with the A look starts a costume change.
constexpr StringCode kQuinCostumeOfPhase[kQuinPhaseCount] = {kQuinCostumeA, kQuinCostumeA, kQuinCostumeA,
                                                             kQuinCostumeB, kQuinCostumeB};

// Her phases differ in HP and start cell; phases 02 to 04 keep the cell she
// stands on (the start cell is put back after the set-up).
BossProfile makeQuinProfile(int32_t hp, int32_t startX) {
    // Fields other than hp and startX are the same for all five profiles, including
    // sc2Boss3NextPhase as the phase selector.
    return BossProfile{
        "Motlequin",
        StrCode("motlequin"),
        kQuinMarkerSlots,
        kQuinBossCode,
        StrCode("sc2-boss3-quin"),
        kQuinCostumeA,
        kQuinLook,
        kQuinPhaseKeys,
        hp,
        startX,
        0,
        kQuinDefeated,
        kQuinWin,
        false,  // no achievement test while she falls
        kQuinDedKey,
        kQuinDedPracticeKey,
        kQuinWinPracticeKey,
        sc2Boss3NextPhase,
    };
}

// HP by phase is 1000, 600, 750, 750 and 1200; only phase 05 starts at column 12, from which its
// entry walk runs left to column 0.
const BossProfile kQuin01 = makeQuinProfile(1000, 9);
const BossProfile kQuin02 = makeQuinProfile(600, 9);
const BossProfile kQuin03 = makeQuinProfile(750, 9);
const BossProfile kQuin04 = makeQuinProfile(750, 9);
const BossProfile kQuin05 = makeQuinProfile(1200, 12);

// Column bounds and field origins of the fight.
constexpr int kQuinHomeColumnMin = -5;
// The home layout pairs column min -5 with origin 225; the wide layout pairs -18 with origin 425,
// or with 640 in phase 05.
constexpr int kQuinWideColumnMin = -18;
constexpr int kQuinColumnMax = 18;
constexpr double kQuinHomeOriginX = 225.0;
constexpr double kQuinWideOriginX = 425.0;
constexpr double kQuinCentreOriginX = 640.0;
constexpr double kQuinOriginTolerance = 0.5;
constexpr int kQuinOriginFrames = 30;

// The costume change.
constexpr int kQuinRunColumns = 2;      // columns a turn, out and back
constexpr int kQuinOffFieldColumn = 20;
constexpr int kQuinBackColumn = 10;
constexpr int kQuinSpinPoses = 4;
constexpr int kQuinCostumeBursts = 4;
// Bursts run on the turns kQuinChangeStart to kQuinChangeStart + 3; the next two turns are quiet
// and the new look comes on the third.
constexpr int32_t kQuinNewLookTurn = kQuinChangeStart + 6;
constexpr int kQuinDebrisCounts[kQuinCostumeBursts] = {7, 9, 11, 13};
constexpr double kQuinChangeShake = 16.0;

GameControl& quinGame() { return GameControl::GetInstance(); }
// Shared remainder helper; callers below guard some results with s >= 0 before indexing a table.
int32_t quinRem(int32_t v, int32_t period) { return bossStepRemainder(v, period); }

// Kept column bounds are written only outside simulation, so a simulated turn cannot change the
// playable columns.
void setQuinColumnBounds(int lo, int hi) {
    GameControl& g = quinGame();
    if (g.simulating) return;
    g.keptColumnMin = lo;
    g.keptColumnMax = hi;
}

// The tolerance and frame count are passed through to the HUD's origin move.
void moveQuinOrigin(double x) {
    if (!quinGame().simulating) hudState().moveFieldOriginX(x, kQuinOriginTolerance, kQuinOriginFrames);
}

// The maximum column is always 18; only the minimum and the origin vary between layouts.
void setQuinLayout(int columnMin, double originX) {
    setQuinColumnBounds(columnMin, kQuinColumnMax);
    moveQuinOrigin(originX);
}

// A stage layout of the stage-3 script, asked through its spawner.
void requestQuinStageLayout(int32_t layout) {
    // Writes the layout word into the spawner's animWork; nothing happens while simulating or when
    // no spawner with that movement key exists.
    if (quinGame().simulating) return;
    if (Entity* spawner = findSpawnerByMovement(kSc2Stage3SpawnerKey)) {
        spawner->animWork[kSc2Stage3LayoutWord] = layout;
    }
}

// The costume change's bursts: a sound, the shake and a spray of debris.
void runQuinCostumeBurst(int burst) {
    // Sound and shake are skipped while simulating, but the debris is made in both cases.
    GameControl& g = quinGame();
    if (!g.simulating) {
        SoundControl::GetInstance().PlaySE(kQuinCostumeSounds[burst], 1.0, 1.0, 0, 0);
        // Shake is raised to at least 16 and never lowered, so a stronger shake already running is
        // kept.
        g.screenShake = std::max(g.screenShake, kQuinChangeShake);
    }
    // Burst 0 to 3 throws 7, 9, 11 and 13 pieces.
    makeQuinCostumeDebris(kQuinDebrisCounts[burst]);
}

// The run off the right edge: two columns a turn to column 20, spinning.
void runQuinOut(Entity* boss) {
    // While running out, the spin word is folded back into 0 to 3 so it doubles as the spin pose
    // and stays a valid pose index.
    int32_t& counter = boss->moveWork[kQuinWordSpin];
    if (boss->x < kQuinOffFieldColumn) boss->x += kQuinRunColumns;
    // Reaching column 20 jumps the spin word to the change start, which moves changeCostume into
    // its burst stage on the next turn. From column 10 this takes five turns: 12, 14, 16, 18, 20.
    if (boss->x >= kQuinOffFieldColumn) {
        boss->x = kQuinOffFieldColumn;
        counter = kQuinChangeStart;
    } else {
        while (counter >= kQuinSpinPoses) counter -= kQuinSpinPoses;
    }
}

// The run back; true once she is home and the change has ended.
bool runQuinBack(Entity* boss) {
    // Two columns a turn leftward; from column 20 she passes 18, 16, 14, 12 and finishes on the
    // turn x drops below 10.
    boss->x -= kQuinRunColumns;
    if (boss->x >= kQuinBackColumn) return false;
    // Clearing both flags and zeroing defence ends the change; changeCostume then reports no
    // change because her kind already equals the wanted costume.
    boss->flags &= ~(uint64_t{kEntityGuarded} | kQuinKeptOffField);
    boss->x = kQuinBackColumn;
    // The run back leaves the wide bounds set; home-layout phases set their own bounds on their
    // first turn.
    setQuinColumnBounds(kQuinWideColumnMin, kQuinColumnMax);
    boss->defence = 0;
    return true;
}

// The phase prologue with the costume change between the boss flag and the
// phase's own set-up. True when the handler returns `pose` at once; `setUp`
// tells whether the phase's first turn ran its set-up now. Phases 02 and 03
// (`inPlace`) start where she stands, and their extra words start at 0.
bool runQuinPrologue(Entity* boss, const BossProfile& profile, int phase, int32_t& pose, bool& setUp,
                     bool inPlace = false) {
    // Cleared first so callers never read a stale set-up flag when the prologue returns early.
    setUp = false;
    // A killed boss skips both the boss-turn flag and the costume change and goes straight to the
    // shared prologue. Training runs also never change costume.
    if ((boss->flags & kEntityKilled) == 0) {
        boss->flags |= kEntityBossTurn;
        if (!quinGame().training) {
            const int32_t change = changeCostume(boss, kQuinCostumeOfPhase[phase - 1]);
            if (change != kQuinNoChange) {
                pose = change;
                return true;
            }
        }
    }
    // Read before runPhasePrologue runs, which decides whether this turn is the phase's first; the
    // cell is saved for the same reason.
    const bool fresh = boss->moveWork[kPhaseWordSetUp] == 0;
    const int32_t x = boss->x;
    const int32_t y = boss->y;
    if (runPhasePrologue(boss, profile, phase, pose)) return true;
    setUp = fresh;
    if (!setUp) return false;
    // Only these five words are zeroed here; the part and milestone words are not touched by this
    // loop.
    for (int word : {kQuinWordCounter, kQuinWordBombCountdown, kQuinWordCamping, kQuinWordSpawnTimer,
                     kQuinWordSpin}) {
        boss->moveWork[word] = 0;
    }
    // Phases 02 and 03 pass inPlace, so the cell saved before the shared prologue is put back and
    // their entry walks start where she stood.
    if (inPlace) {
        boss->x = x;
        boss->y = y;
    }
    return false;
}

// ---- the intro ----

struct QuinStep {
    int dx, dy;
};
// Four orthogonal and four diagonal directions; above HARD the intro alternates them by k.
constexpr QuinStep kIntroPlus[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
constexpr QuinStep kIntroCross[] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
// Steps of the intro stars by k: EASY and NORMAL one, HARD two.
constexpr QuinStep kIntroSingle[4] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
// Each HARD pair fires in opposite directions, turning through the four axes as k goes 0 to 3.
constexpr QuinStep kIntroPairs[4][2] = {
    {{1, 0}, {-1, 0}},
    {{1, -1}, {-1, 1}},
    {{0, -1}, {0, 1}},
    {{-1, -1}, {1, 1}},
};
constexpr int kIntroStarLifetime = 2;
constexpr int kIntroQuietTurns = 3;

// Intro stars carry attack level 0 and a lifetime of 2 in moveWork word 4.
void fireIntroStar(Entity* boss, QuinStep s) {
    Entity* star = fireQuinStar(boss, boss->x, boss->y, s.dx, s.dy, 0, false);
    star->attackLevel = 0;
    star->moveWork[4] = kIntroStarLifetime;
}

void fireIntroStars(Entity* boss, int k) {
    // EASY and NORMAL fire one star, HARD two, any higher difficulty four.
    const int d = boss->difficulty;
    if (d <= kDifficultyNormal) {
        fireIntroStar(boss, kIntroSingle[k]);
    } else if (d == kDifficultyHard) {
        for (const QuinStep& s : kIntroPairs[k]) fireIntroStar(boss, s);
    } else {
        for (const QuinStep& s : (k % 2 == 0 ? kIntroPlus : kIntroCross)) fireIntroStar(boss, s);
    }
}

// ---- phase 01 ----

struct QuinCell {
    int x, y;
};

// Her standing places by the step % 32.
void placePhase01(Entity* boss, int s32) {
    // Only steps 1, 9, 17 and 25 of each 32 move her, round the diamond (9,0), (11,-1), (13,0),
    // (11,1); on other steps she stays put.
    const struct {
        int at;
        QuinCell cell;
    } places[] = {{1, {9, 0}}, {9, {11, -1}}, {17, {13, 0}}, {25, {11, 1}}};
    for (const auto& p : places) {
        if (s32 == p.at) {
            boss->x = p.cell.x;
            boss->y = p.cell.y;
        }
    }
}

// Sentinel for "no star or row this step"; it lies outside every real row offset.
constexpr int kNoRow = 99;
// Star rows of phase 01: EASY by s16, the NORMAL line by s8, the HARD line by s8.
constexpr int kPhase01EasyRows[16] = {0, kNoRow, -1, kNoRow, -2, kNoRow, -1, kNoRow,
                                      0, kNoRow, 1,  kNoRow, 2,  kNoRow, 1,  kNoRow};
// NORMAL sweeps one star a step through rows 0, -1, -2, -1, 0, 1, 2, 1; EASY uses the same sweep
// at half rate through the odd kNoRow gaps.
constexpr int kPhase01NormalRows[8] = {0, -1, -2, -1, 0, 1, 2, 1};
// HARD adds a second line two columns ahead of her on s8 0 to 5, silent on 6 and 7.
constexpr int kPhase01HardRows[8] = {2, 1, 0, -1, -2, -1, kNoRow, kNoRow};
constexpr int kPhase01FarColumn = 13;

// x and row are relative to her cell; step is the horizontal speed, so -1 moves one column left a
// turn.
void fireLineStar(Entity* boss, int dx, int row, int step, StringCode sprite) {
    fireQuinStar(boss, boss->x + dx, boss->y + row, step, 0, sprite, true);
}

void firePhase01Stars(Entity* boss, int32_t step) {
    const int d = boss->difficulty;
    const int s8 = quinRem(step, 8);
    const int s16 = quinRem(step, 16);
    if (d == kDifficultyEasy && s16 >= 0 && kPhase01EasyRows[s16] != kNoRow) {
        fireLineStar(boss, 0, kPhase01EasyRows[s16], -1, 2);
    }
    if (d >= kDifficultyNormal && s8 >= 0) fireLineStar(boss, 0, kPhase01NormalRows[s8], -1, 2);
    if (d >= kDifficultyHard && s8 >= 0 && kPhase01HardRows[s8] != kNoRow) {
        fireLineStar(boss, 2, kPhase01HardRows[s8], -1, 0);
    }
    // LUNATIC and above fire from the fixed column 13 rather than from her, at s16 1, 5, 9 and 13
    // on rows -1, 0, 1, 0, each time two stars at speeds -1 and -2.
    if (d >= kDifficultyLunatic) {
        int row = kNoRow;
        if (s16 == 1) row = -1;
        if (s16 == 5 || s16 == 13) row = 0;
        if (s16 == 9) row = 1;
        if (row != kNoRow) {
            fireQuinStar(boss, kPhase01FarColumn, row, -1, 0, 12, true);
            fireQuinStar(boss, kPhase01FarColumn, row, -2, 0, 10, true);
        }
    }
}

// ---- phase 02 ----

int phase02LaserRow(int d, int32_t step) {
    // EASY fires three lasers every 18 steps, on rows 6, 8 and 10 at remainders 1, 3 and 5.
    if (d == kDifficultyEasy) {
        switch (quinRem(step, 18)) {
        case 1: return 6;
        case 3: return 8;
        case 5: return 10;
        default: return kNoRow;
        }
    }
    const bool high = d >= kDifficultyLunatic;
    const int s = high ? quinRem(step, 16) : quinRem(step, 18);
    // Other difficulties fire on s = 1 through last, row s + 5: NORMAL rows 6 to 9, HARD and
    // LUNATIC 6 to 10, higher 6 to 11. LUNATIC and above use a 16-step period instead of 18.
    const int last = d == kDifficultyNormal ? 4 : d == kDifficultyHard ? 5 : d == kDifficultyLunatic ? 5 : 6;
    return s >= 1 && s <= last ? s + 5 : kNoRow;
}

void runPhase02Stars(Entity* boss, int32_t step) {
    // The column word advances once per cycle and is passed to every star column of that cycle.
    int32_t& column = boss->moveWork[kQuinWordCounter];
    if (boss->difficulty >= kDifficultyNormal) {
        // NORMAL and above build star columns 0 to 19 one a step, then rest two steps in the
        // 22-step cycle.
        const int e = quinRem(step, 22);
        if (e == 0) ++column;
        if (e >= 0 && e <= 19) makeQuinStarColumn(boss, e, column);
        return;
    }
    // EASY spreads the same 20 columns over 40 steps, one every even step (e / 2).
    const int e = quinRem(step, 40);
    if (e == 0) ++column;
    if (step % 2 == 0) makeQuinStarColumn(boss, e / 2, column);
}

// Her row in parts 1 and 2: part 2 mirrors the side rows.
void placePhase02(Entity* boss, int32_t step) {
    const bool second = boss->moveWork[kQuinWordPart] == 2;
    const bool high = boss->difficulty >= kDifficultyLunatic;
    // Example at NORMAL: step 10 gives s = 10, so she moves to row 1 in part 1 and row -1 in part
    // 2; steps 1 and 19 bring her back to row 0.
    const int period = high ? 32 : 36;
    const int s = quinRem(step, period);
    const int centreA = 1;
    const int centreB = high ? 17 : 19;
    const int down = high ? 9 : 10;
    const int up = high ? 25 : 28;
    if (s == centreA || s == centreB) boss->y = 0;
    if (s == down) boss->y = second ? -1 : 1;
    if (s == up) boss->y = second ? 1 : -1;
}

// ---- phase 03 ----

constexpr int kPhase03DriftRows[8] = {-1, -2, -1, 0, 1, 2, 1, 0};
// Indexed by the clamped difficulty: harder levels walk her further left on each advance.
constexpr int kPhase03InnerColumn[5] = {6, 5, 4, 4, 4};
constexpr int kPhase03OuterColumn[5] = {9, 8, 8, 8, 7};

void firePhase03Burst(Entity* boss) {
    const QuinStep offsets[] = {{0, 1}, {0, -1}, {-1, 0}, {1, 0}};
    // Four stars one cell above, below, left and right of her, all at speed -2.
    for (const QuinStep& o : offsets) fireQuinStar(boss, boss->x + o.dx, boss->y + o.dy, -2, 0, 2, false);
    // HARD and above add a fifth star from her own cell.
    if (boss->difficulty >= kDifficultyHard) fireQuinStar(boss, boss->x, boss->y, -2, 0, 2, false);
}

void runPhase03Attack(Entity* boss, int32_t step) {
    // Clamped to 0 to 4 so the column tables indexed by d stay in range.
    const int d = std::clamp(boss->difficulty, 0, 4);
    const int s8 = quinRem(step, 8);
    // One drift star a step, rows following -1, -2, -1, 0, 1, 2, 1, 0 relative to her.
    if (s8 >= 0) fireQuinStar(boss, boss->x, boss->y + kPhase03DriftRows[s8], -1, 0, 0, false);
    // In each 26 steps she steps toward the player's row at 0 and 13, walks left on 1 to 4 down to
    // the inner column, and walks right on 14 to 17 up to the outer column.
    const int s = quinRem(step, 26);
    if (s == 0 || s == 13) moveTowardPlayerRow(boss);
    if (s >= 1 && s <= 4 && boss->x > kPhase03InnerColumn[d]) --boss->x;
    // EASY never bursts; NORMAL and HARD burst on s 5 and 18, LUNATIC and above also on 7 and 20.
    const bool burst = s == 5 || s == 18 || (d >= kDifficultyLunatic && (s == 7 || s == 20));
    if (burst && d >= kDifficultyNormal) firePhase03Burst(boss);
    if (s >= 14 && s <= 17 && boss->x < kPhase03OuterColumn[d]) ++boss->x;
}

// ---- phase 04 ----

void placePhase04(Entity* boss, int32_t step) {
    // Over 64 steps she passes the same four cells every four steps; the first and last 16 steps
    // go by row -1 before row 1, the middle 32 by row 1 first.
    const struct {
        int at[4];
        QuinCell cell;
    } places[] = {
        {{1, 17, 33, 49}, {9, 0}},
        {{5, 29, 45, 53}, {11, -1}},
        {{9, 25, 41, 57}, {13, 0}},
        {{13, 21, 37, 61}, {11, 1}},
    };
    const int s = quinRem(step, 64);
    for (const auto& p : places) {
        if (std::find(std::begin(p.at), std::end(p.at), s) != std::end(p.at)) {
            boss->x = p.cell.x;
            boss->y = p.cell.y;
        }
    }
}

constexpr int kPinkLaserColumn = -3;

void firePhase04Lasers(Entity* boss, int s32) {
    const int d = boss->difficulty;
    // Lasers from column -3: row 0 on s32 1, rows -1 and 1 on 5 and 13. At 9 HARD and above fire
    // the pair, NORMAL fires row 0, EASY fires nothing.
    if (s32 == 1) fireQuinLaser(boss, kPinkLaserColumn, 0, true);
    const bool pair = s32 == 5 || s32 == 13 || (s32 == 9 && d >= kDifficultyHard);
    if (pair) {
        fireQuinLaser(boss, kPinkLaserColumn, -1, true);
        fireQuinLaser(boss, kPinkLaserColumn, 1, true);
    }
    if (s32 == 9 && d == kDifficultyNormal) fireQuinLaser(boss, kPinkLaserColumn, 0, true);
}

// Odd s32 from 1 to 9 sweep rows -2 to 2, and 17 to 25 sweep back from 2 to -2.
int phase04FairyRow(int s32) {
    switch (s32) {
    case 1: case 25: return -2;
    case 3: case 23: return -1;
    case 5: case 21: return 0;
    case 7: case 19: return 1;
    case 9: case 17: return 2;
    default: return kNoRow;
    }
}

// ---- phase 05 ----

struct QuinSpawn {
    bool fromLeft;
    int row;
};
// Spawn table aliases: kL sets fromLeft, kR clears it.
constexpr bool kL = true;
constexpr bool kR = false;
constexpr QuinSpawn kPhase05Spawns[] = {
    {kL, -2}, {kR, 1},  {kL, 0},  {kR, -1}, {kL, 1},  {kL, 0},  {kR, -1}, {kR, -2}, {kL, 1},  {kR, 0},
    {kL, -1}, {kR, -2}, {kL, 1},  {kR, 1},  {kL, -2}, {kR, -2}, {kL, -1}, {kR, 0},  {kL, 0},  {kR, -1},
};
constexpr int kPhase05SpawnCount = static_cast<int>(std::size(kPhase05Spawns));
// Steps between bomb-carrying rockets, indexed by clamped difficulty: 23 at the lowest level down
// to 11 at the highest.
constexpr int kBombPeriods[5] = {23, 19, 17, 13, 11};
// HP shares of maxHp whose crossing adds kMilestoneBombBoost to the bomb countdown.
constexpr double kMilestoneShares[5] = {0.9, 0.7, 0.5, 0.3, 0.1};
constexpr int kMilestoneBombBoost = 16;
constexpr int kCampingStep = 1;
constexpr int kCampingPenalty = 6;
constexpr int kCampingSooner = 7;    // above it rockets come every three turns
constexpr int kCampingAimed = 23;    // above it every two, aimed at the player's row
constexpr int kSpawnTimerLimit = 3;
constexpr int kAimedLowestRow = 1;
// Her cells around the middle by s32, on odd steps.
// Index s32 / 2: clockwise over steps 1 to 15, back over 17 to 31.
constexpr QuinCell kPhase05Circle[16] = {
    {0, -1}, {1, -1},  {1, 0},  {1, 1},  {0, 1}, {-1, 1}, {-1, 0}, {-1, -1},
    {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1},  {1, 0},  {1, -1},
};

// At most one milestone counts per turn: a drop from full HP to below half needs three turns to
// pay out the three boosts. The passed word keeps a milestone from paying twice.
void passMilestone(Entity* boss) {
    int32_t& passed = boss->moveWork[kQuinWordMilestones];
    for (int i = 0; i < 5; ++i) {
        if (boss->hp < kMilestoneShares[i] * boss->maxHp && passed < i + 1) {
            boss->moveWork[kQuinWordBombCountdown] += kMilestoneBombBoost;
            ++passed;
            return;
        }
    }
}

// Staying on the same row as the last turn adds 1; any row change takes 6 off, floored at 0.
void countCamping(Entity* boss) {
    const Entity& player = quinGame().activeWorld().player;
    int32_t& camping = boss->moveWork[kQuinWordCamping];
    camping = player.y == player.prevY ? camping + kCampingStep : std::max(0, camping - kCampingPenalty);
}

// The spawn timer normally restarts at 0, so with a limit of 3 a rocket comes every fourth turn;
// starting it at 1 or 2 makes that every third or second turn.
void launchPhase05Rocket(Entity* boss) {
    int32_t* w = boss->moveWork;
    w[kQuinWordSpawnTimer] = 0;
    // The counter wraps over the 20 spawns; after a fresh set-up it starts at 0, so the first
    // rocket uses entry 1 (right, row 1) and entry 0 comes after the wrap.
    w[kQuinWordCounter] = w[kQuinWordCounter] + 1 >= kPhase05SpawnCount ? 0 : w[kQuinWordCounter] + 1;
    const QuinSpawn& spawn = kPhase05Spawns[w[kQuinWordCounter]];
    int row = spawn.row;
    if (w[kQuinWordCamping] > kCampingSooner) w[kQuinWordSpawnTimer] = 1;
    // Camping is capped at 23 so one row change (minus 6) drops the player back below the aimed
    // threshold. The aimed row is the player's row but never above 1.
    if (w[kQuinWordCamping] > kCampingAimed) {
        w[kQuinWordCamping] = kCampingAimed;
        w[kQuinWordSpawnTimer] = 2;
        row = std::min(quinGame().activeWorld().player.y, kAimedLowestRow);
    }
    const int period = kBombPeriods[std::clamp(boss->difficulty, 0, 4)];
    bool bomb = false;
    // Example at the lowest level: a countdown of 5 plus a milestone boost is 21; the next rocket
    // makes 22, the one after 23, which carries a bomb and resets the countdown to 0.
    if (++w[kQuinWordBombCountdown] >= period) {
        w[kQuinWordBombCountdown] = std::max(0, w[kQuinWordBombCountdown] - period);
        bomb = true;
    }
    // Both the chosen row and the table row are passed, with the spawn side and the bomb flag.
    launchQuinRocket(boss, row, spawn.row, spawn.fromLeft, bomb);
}

void runPhase05Fight(Entity* boss, int32_t step) {
    passMilestone(boss);
    countCamping(boss);
    // The timer is advanced before the test, so its value after a launch sets how many turns pass
    // before the next.
    if (++boss->moveWork[kQuinWordSpawnTimer] > kSpawnTimerLimit) launchPhase05Rocket(boss);
    // Only odd steps move her; on even steps she keeps the last circle cell.
    if (step % 2 != 0) {
        const QuinCell& c = kPhase05Circle[quinRem(step, 32) / 2];
        boss->x = c.x;
        boss->y = c.y;
    }
}

}  // namespace

// Every shared routine in this file (defeat, practice end and next-phase selection) is given the
// phase 01 profile.
const BossProfile& quinProfile() { return kQuin01; }

// Runs one turn of the costume change and returns a spin pose 0 to 3, or kQuinNoChange when
// nothing is pending or the change has just ended. A change is pending while her kind differs from
// the costume, while she is still guarded, or while defence holds the force-change value.
int32_t changeCostume(Entity* boss, StringCode costume) {
    const bool guarded = (boss->flags & kEntityGuarded) != 0;
    if (boss->kind == costume && !guarded && boss->defence != kQuinForceChangeDefence) return kQuinNoChange;
    boss->flags |= kEntityGuarded | kQuinKeptOffField;
    // The home stage layout is requested on every change turn, not only the first.
    requestQuinStageLayout(kQuinLayoutHome);
    int32_t& counter = boss->moveWork[kQuinWordSpin];
    // The stage is chosen from the value before the increment, so the turn that sets the spin word
    // to the change start plays burst 0 next turn.
    const int32_t before = counter++;
    if (counter < kQuinChangeStart) {
        runQuinOut(boss);
    } else if (counter < kQuinRunBackStart) {
        // Turns between the last burst and the new-look turn only spin.
        if (before >= kQuinChangeStart && before < kQuinChangeStart + kQuinCostumeBursts) {
            runQuinCostumeBurst(before - kQuinChangeStart);
        } else if (before == kQuinNewLookTurn) {
            boss->kind = costume;
            // Jumping to the run-back start sends the next turn into runQuinBack.
            counter = kQuinRunBackStart;
        }
    } else if (runQuinBack(boss)) {
        return kQuinNoChange;
    }
    return counter % kQuinSpinPoses;
}

int32_t mp_sc2_boss3_intro(Entity* boss) {
    // The set-up word is cleared every intro turn, so the first phase handler to run after the
    // intro is seen as fresh.
    boss->moveWork[kPhaseWordSetUp] = 0;
    const int32_t t = ++boss->moveWork[kPhaseWordStep];
    // Turns 1 to 3 only spin, returning the turn number itself as pose.
    if (t <= kIntroQuietTurns) return t;
    if (boss->difficulty == kDifficultyEasy) {
        // EASY fires on odd turns only; quinRem(t, 8) / 2 gives k, so turn 5 gives k 2 and a star
        // heading (-1, 0).
        if (t % 2 != 0) fireIntroStars(boss, quinRem(t, 8) / 2);
    } else {
        fireIntroStars(boss, quinRem(t, 4));
    }
    return quinRem(t, 4);
}

int32_t mp_sc2_boss3_quin01(Entity* boss) {
    int32_t pose = 0;
    bool firstTurn = false;
    // Phases 01 and 04 have no entry walk: they set the home layout on their first turn and attack
    // at once.
    if (runQuinPrologue(boss, kQuin01, 1, pose, firstTurn)) return pose;
    if (firstTurn) setQuinLayout(kQuinHomeColumnMin, kQuinHomeOriginX);
    const int32_t step = boss->moveWork[kPhaseWordStep];
    placePhase01(boss, quinRem(step, 32));
    // Every eight steps a laser pair from one column ahead on rows -1 and 1.
    if (quinRem(step, 8) == 1) {
        fireQuinLaser(boss, 1, -1, false);
        fireQuinLaser(boss, 1, 1, false);
    }
    // Line stars start only after step 8, leaving the first laser pair alone.
    if (step > 8) firePhase01Stars(boss, step);
    return quinRem(step, 4);
}

int32_t mp_sc2_boss3_quin02(Entity* boss) {
    int32_t pose = 0;
    bool setUp = false;
    if (runQuinPrologue(boss, kQuin02, 2, pose, setUp, true)) return pose;
    int32_t* w = boss->moveWork;
    // Phases 02, 03 and 05 pose from their own spin word, which keeps turning during the entry
    // walk while the step word is reset.
    const int32_t spin = ++w[kQuinWordSpin];
    if (w[kQuinWordPart] == 0) {
        // Part 0 walks two columns a turn until she is left of column 8, then parks on 7 and
        // restarts the step word for part 1.
        setQuinLayout(kQuinWideColumnMin, kQuinWideOriginX);
        boss->x -= 2;
        if (boss->x < 8) {
            boss->x = 7;
            w[kQuinWordPart] = 1;
            w[kPhaseWordStep] = 0;
        }
        return quinRem(spin, 4);
    }
    int32_t& step = w[kPhaseWordStep];
    const int row = phase02LaserRow(boss->difficulty, step);
    if (row != kNoRow) fireQuinStripeLaser(boss, row);
    const bool high = boss->difficulty >= kDifficultyLunatic;
    // Part 1 lasts one laser period; when it wraps, part 2 starts from step 0 and adds the star
    // columns and the mirrored rows.
    if (quinRem(step, high ? 16 : 18) == 0 && w[kQuinWordPart] == 1 && step != 0) {
        w[kQuinWordPart] = 2;
        step = 0;
    }
    if (w[kQuinWordPart] == 2 && step > 0) runPhase02Stars(boss, step);
    placePhase02(boss, step);
    return quinRem(spin, 4);
}

int32_t mp_sc2_boss3_quin03(Entity* boss) {
    int32_t pose = 0;
    bool setUp = false;
    if (runQuinPrologue(boss, kQuin03, 3, pose, setUp, true)) return pose;
    int32_t* w = boss->moveWork;
    const int32_t spin = ++w[kQuinWordSpin];
    int32_t& step = w[kPhaseWordStep];
    switch (w[kQuinWordPart]) {
    case 0:
        // Phase 03 only asks the stage for the wide layout; it does not change the column bounds
        // or the origin.
        requestQuinStageLayout(kQuinLayoutWide);
        boss->x -= 2;
        if (boss->x <= 8) {
            boss->x = 8;
            w[kQuinWordPart] = 1;
            step = 0;
            // The moon is made once, on the turn she parks on column 8.
            makeQuinMoon(boss);
        }
        break;
    case 1:
        // Part 1 waits until the step word reaches 10 before the attack starts from step 0.
        if (step == 10) {
            w[kQuinWordPart] = 2;
            step = 0;
        }
        break;
    default: runPhase03Attack(boss, step); break;
    }
    return quinRem(spin, 4);
}

int32_t mp_sc2_boss3_quin04(Entity* boss) {
    int32_t pose = 0;
    bool firstTurn = false;
    if (runQuinPrologue(boss, kQuin04, 4, pose, firstTurn)) return pose;
    if (firstTurn) setQuinLayout(kQuinHomeColumnMin, kQuinHomeOriginX);
    // Step is read, not advanced, here, as in phase 01.
    const int32_t step = boss->moveWork[kPhaseWordStep];
    placePhase04(boss, step);
    const int s32 = quinRem(step, 32);
    firePhase04Lasers(boss, s32);
    const int row = phase04FairyRow(s32);
    // Fairies appear only from step 17 on, so the first comes from row 2.
    if (step >= 17 && row != kNoRow) makeQuinFairy04(boss, row);
    return quinRem(step, 4);
}

int32_t mp_sc2_boss3_quin05(Entity* boss) {
    int32_t pose = 0;
    bool setUp = false;
    if (runQuinPrologue(boss, kQuin05, 5, pose, setUp)) return pose;
    int32_t* w = boss->moveWork;
    const int32_t spin = ++w[kQuinWordSpin];
    int32_t& step = w[kPhaseWordStep];
    if (w[kQuinWordPart] == 0) {
        // Phase 05 uses the wide column bounds with the centred origin; from column 12 the walk
        // takes six turns to park on column 0.
        setQuinLayout(kQuinWideColumnMin, kQuinCentreOriginX);
        boss->x -= 2;
        if (boss->x < 1) {
            boss->x = 0;
            w[kQuinWordPart] = 1;
            step = 0;
        }
        return quinRem(spin, 4);
    }
    runPhase05Fight(boss, step);
    return quinRem(spin, 4);
}

int32_t mp_sc2_boss3_quin_ded(Entity* boss) {
    GameControl& g = quinGame();
    // The defeat does nothing while simulating and returns pose 0.
    if (g.simulating) return 0;
    sweepQuinEnemies(boss);
    runBossDefeat(boss, kQuin01);
    // Outside training, once every phase is cleared, enemies are swept a second time after the
    // defeat step.
    if (!g.training && boss->phasesCleared >= boss->phaseCount) sweepQuinEnemies(boss);
    return kQuinDefeated;
}

int32_t mp_sc2_boss3_quin_ded_p(Entity* boss) {
    const GameControl& g = quinGame();
    // In a practice of one section, the home layout is set back on each turn while she is flagged
    // killed; a whole-fight practice leaves the layout as it is.
    if ((boss->flags & kEntityKilled) && g.trainingSection != kTrainingWholeFightSection) {
        setQuinLayout(kQuinHomeColumnMin, kQuinHomeOriginX);
    }
    runBossPracticeDefeat(boss, kQuin01);
    return kQuinDefeated;
}

int32_t mp_sc2_boss3_quin_win_p(Entity* boss) {
    if (quinGame().simulating) return 0;
    // The end turn word is 0 only on the first win turn, so the home layout is set once.
    if (boss->moveWork[kEndWordTurns] == 0) setQuinLayout(kQuinHomeColumnMin, kQuinHomeOriginX);
    const int32_t pose = runBossPracticeWin(boss, kQuin01);
    // The win pose is shown only while the win-practice movement is still in use and no more than
    // seven end turns have passed; otherwise kQuinNoPose.
    const bool restarted = boss->movementKey != kQuinWinPracticeKey || boss->moveWork[kEndWordTurns] > 7;
    return !restarted && pose == kQuinWin ? kQuinWin : kQuinNoPose;
}

void sc2Boss3NextPhase(Entity* boss) { runNextPhaseSelector(boss, kQuin01); }

void registerSc2Boss3Patterns() {
    // Each table ends with an End entry; the labels are display names and only the key strings and
    // function pointers are used to look patterns up.
    const PatternEntry movement[] = {
        PatternEntry::Movement("mp_sc2_boss3_intro", "クインちゃんがくるくるまわるだけ", mp_sc2_boss3_intro),
        PatternEntry::Movement("mp_sc2_boss3_quin01", "クインちゃん01", mp_sc2_boss3_quin01),
        PatternEntry::Movement("mp_sc2_boss3_quin02", "クインちゃん02", mp_sc2_boss3_quin02),
        PatternEntry::Movement("mp_sc2_boss3_quin03", "クインちゃん03", mp_sc2_boss3_quin03),
        PatternEntry::Movement("mp_sc2_boss3_quin04", "クインちゃん04", mp_sc2_boss3_quin04),
        PatternEntry::Movement("mp_sc2_boss3_quin05", "クインちゃん05", mp_sc2_boss3_quin05),
        PatternEntry::Movement("mp_quin_laserbullet", "レーザー丸弾", mp_quin_laserbullet),
        PatternEntry::Movement("mp_quin_stripe_laser", "", mp_quin_stripe_laser),
        PatternEntry::Movement("mp_quin_stripe_star", "", mp_quin_stripe_star),
        PatternEntry::Movement("mp_quin_duskveil_moon", "ダスクヴェイル: おつきさま", mp_quin_duskveil_moon),
        PatternEntry::Movement("mp_quin_minion_fairy_04", "クインちゃん04: ザコようせい", mp_quin_minion_fairy_04),
        PatternEntry::Movement("mp_quin_minion_fairy_05", "クインちゃん05: ザコようせい", mp_quin_minion_fairy_05),
        PatternEntry::Movement("mp_quin_minion_fairy_05_dummy", "クインちゃん05: ザコようせい/当たり判定用",
                               mp_quin_minion_fairy_05_dummy),
        PatternEntry::Movement("mp_sc2_boss3_quin_ded", "クインちゃんやられ", mp_sc2_boss3_quin_ded),
        PatternEntry::Movement("mp_sc2_boss3_quin_ded_p", "クインちゃんやられ/practice", mp_sc2_boss3_quin_ded_p),
        PatternEntry::Movement("mp_sc2_boss3_quin_win_p", "クインちゃんwin/practice", mp_sc2_boss3_quin_win_p),
        PatternEntry::End(),
    };
    const PatternEntry animation[] = {
        PatternEntry::Animation("ap_quin_sc2", "クインちゃん/シナリオ#2", ap_quin_sc2),
        PatternEntry::Animation("ap_quin_laserbullet", "レーザー丸弾", ap_quin_laserbullet),
        PatternEntry::Animation("ap_quin_stripe_star", "", ap_quin_stripe_star),
        PatternEntry::Animation("ap_quin_duskveil_moon", "ダスクヴェイル: おつきさま", ap_quin_duskveil_moon),
        PatternEntry::Animation("ap_quin_costumechange_random_stuff_flying_away",
                                "クインちゃんおきがえ用: なんか雑に画面外に吹っ飛んでくやつ",
                                ap_quin_costumechange_random_stuff_flying_away),
        PatternEntry::Animation("ap_zakofairy_on_moon", "ザコようせい: ムーンロケット", ap_zakofairy_on_moon),
        PatternEntry::End(),
    };
    // Movement patterns are registered before animation patterns.
    PatternRegistry::GetInstance().addMovementPatterns(movement);
    PatternRegistry::GetInstance().addAnimationPatterns(animation);
}
