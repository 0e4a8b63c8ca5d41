// The trio's attacks phase by phase and its own bullets: phase 01's lane
// dance with row swaps, the three phase-02 attacks, phase 03's bouncing
// block, the two comets and the gladerush bullet.
#include <algorithm>
#include <array>

#include "game/bosses/boss_phase.h"
#include "game/bosses/sc1_boss2.h"
#include "game/bosses/sc2_boss2.h"
#include "game/hud/hud_state.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/entities/game_control.h"
#include "game/world/looks/bullet_movements.h"

namespace {

// The StringCode keys end up in a projectile's movementKey or animationKey, or are used to find an
// entity by its movement key; the look keys name the ap_ routines of the draw file.
constexpr StringCode kTrioXyMovement = StrCode("mp_xy_movement");
constexpr StringCode kTrioStraightMovement = StrCode("mp_straight_movement");
constexpr StringCode kTrioStraightLook = StrCode("ap_generic_bullet_straight");
constexpr StringCode kTrioStarLook = StrCode("ap_starBullet");
constexpr StringCode kTrioSpeedyLook = StrCode("ap_speedy_trail_bullet");
constexpr StringCode kTrioRotatesLook = StrCode("ap_bullet_rotates");
constexpr StringCode kTrioGlowLook = StrCode("ap_soft_illuminated_bullet");
// The comet and gladerush keys select mp_sc2_boss2_comet1, mp_sc2_boss2_comet2 and
// mp_gladerush_bullet defined at the end of this file; the dummy key is how findTrioDummy finds
// the block's fourth cell.
constexpr StringCode kMeteorCometKey = StrCode("mp_sc2_boss2_comet1");
constexpr StringCode kBurstCometKey = StrCode("mp_sc2_boss2_comet2");
constexpr StringCode kGladerushKey = StrCode("mp_gladerush_bullet");
constexpr StringCode kTrioDummyKey = StrCode("mp_sc2_boss2_3fdummy03");

// Words of mp_xy_movement and mp_straight_movement.
enum TrioXyWord : int { kXyStepX = 0, kXyStepY = 1, kXyPeriod = 2, kXyDelay = 3, kXyLifetime = 4 };
// contactBullet and the meteor comet's trail both write speed 0, period 1, delay 0 and lifetime 1
// through these indices.
enum TrioStraightWord : int {
    kStraightSpeed = 0,
    kStraightPeriod = 1,
    kStraightDelay = 2,
    kStraightLifetime = 3
};
// Words of the comets: speed (moves a turn; 0 once burst), side (0 left),
// turns lived, set-up flag.
enum TrioCometWord : int { kCometSpeed = 0, kCometSide = 2, kCometTurns = 5, kCometSetUp = 6 };
// The bullet looks' preset sizes (animation reals 10 and 11).
constexpr int kRotatesSizeReal = 10;
// kRainSize goes into the glow look's size real of each rain drop, kCometBulletSize into the
// rotating look's size real of comet trails and sparks.
constexpr int kGlowSizeReal = 11;
constexpr double kRainSize = 1.6;
constexpr double kCometBulletSize = 1.2;

// Every projectile made by makeTrioProjectile starts at this level; only contactBullet overrides
// it.
constexpr int kTrioBulletAttackLevel = 1;

// Both helpers fetch the singleton on every call; trioPlayer reads the player of whichever world
// is active at that moment.
GameControl& trioAttackGame() {
    return GameControl::GetInstance();
}
const Entity& trioPlayer() {
    return trioAttackGame().activeWorld().player;
}

// A projectile at (x, y) drawn coming from (fromX, fromY).
Entity* makeTrioProjectile(int x, int y, int fromX, int fromY, StringCode family, StringCode sprite,
                           StringCode movement, StringCode look) {
    // prevX and prevY are set to the source cell, so the draw's glide from the previous cell to
    // the current one starts at the shooter rather than at the spawn cell.
    Entity* b = createProjectile();
    b->attackLevel = kTrioBulletAttackLevel;
    b->x = x;
    b->y = y;
    b->prevX = fromX;
    b->prevY = fromY;
    b->kind = family;
    b->spriteId = sprite;
    b->movementKey = movement;
    b->animationKey = look;
    return b;
}

// Sets the step per move on each axis, the period and the delay, and resets the lifetime word to
// 0. Trio shots use period 1 and delay 0, rain drops use period 2, and gladerush bullets use delay
// 1.
void setXyWords(Entity* b, int stepX, int stepY, int period, int delay) {
    b->moveWork[kXyStepX] = stepX;
    b->moveWork[kXyStepY] = stepY;
    b->moveWork[kXyPeriod] = period;
    b->moveWork[kXyDelay] = delay;
    b->moveWork[kXyLifetime] = 0;
}

// The trio bullets' looks by look index: each member's plain look (its
// index), then the heavy ones (index + 3 and index + 6).
struct TrioLook {
    StringCode family;
    StringCode sprite;
    StringCode look;
};
// Nine entries: the member's index (0 to 2) gives its plain look, and adding kHeavyLook or
// kHeaviestLook gives its heavier ones.
constexpr TrioLook kTrioLooks[] = {
    {kTrioBulletAFamily, 2, kTrioStraightLook},   // Pomi
    {kTrioBulletBFamily, 4, kTrioStraightLook},   // Rone
    {kStarBulletFamily, 0, kTrioStarLook},        // Zoli
    {kTrioBulletAFamily, 0, kTrioStraightLook},   // Pomi, heavy
    {kTrioBulletBFamily, 0, kTrioStraightLook},   // Rone, heavy
    {kStarBulletFamily, 2, kTrioStarLook},        // Zoli, heavy
    {kTrioBulletAFamily, 20, kTrioStraightLook},  // Pomi, heaviest
    {kTrioBulletBFamily, 20, kTrioStraightLook},  // Rone, heaviest
    {kStarBulletFamily, 12, kTrioStarLook},       // Zoli, heaviest
};
constexpr int kHeavyLook = 3;
constexpr int kHeaviestLook = 6;

// The look is clamped to 0..8, so an out-of-range index takes the first or last entry. For
// example, a shooter at (5, 0) with dx -1 and look 2 + kHeaviestLook = 8 spawns at (4, 0), glides
// in from (5, 0) and uses the Zoli heaviest sprite 12, moving stepX columns a turn.
Entity* fireTrioBullet(const Entity* shooter, int dx, int dy, int stepX, int look) {
    const TrioLook& l = kTrioLooks[std::clamp(look, 0, static_cast<int>(std::size(kTrioLooks)) - 1)];
    Entity* b = makeTrioProjectile(shooter->x + dx, shooter->y + dy, shooter->x, shooter->y, l.family,
                                   l.sprite, kTrioXyMovement, l.look);
    setXyWords(b, stepX, 0, 1, 0);
    return b;
}

// Same as fireTrioBullet, except that the caller picks the sprite and fast selects the trailed
// speedy look.
Entity* firePomiBullet(const Entity* pomi, int dx, int dy, int stepX, StringCode sprite, bool fast) {
    Entity* b = makeTrioProjectile(pomi->x + dx, pomi->y + dy, pomi->x, pomi->y, kTrioBulletAFamily, sprite,
                                   kTrioXyMovement, fast ? kTrioSpeedyLook : kTrioStraightLook);
    setXyWords(b, stepX, 0, 1, 0);
    return b;
}

// Spawns on the member's own cell with no glide and delay 1, moving by (stepX, stepY). The
// gladerush movement removes it once it is past the field edge.
Entity* fireGladerushBullet(const Entity* member, int stepX, int stepY) {
    Entity* b = makeTrioProjectile(member->x, member->y, member->x, member->y, kGleamBulletFamily, 0,
                                   kGladerushKey, kTrioStraightLook);
    setXyWords(b, stepX, stepY, 1, 1);
    return b;
}

// ---- phase 01: the lane dance ----

enum TrioLane : int { kLaneUpper, kLaneMiddle, kLaneLower };
// Only the sign of the lane word counts: -2 and -1 both read as upper, 0 as middle, 1 and 2 as
// lower.
TrioLane laneOf(const Entity* m) {
    const int32_t w = m->moveWork[kTrioWordLane];
    return w < 0 ? kLaneUpper : w > 0 ? kLaneLower : kLaneMiddle;
}

// What a member does at a step of the 16-step cycle, by lane.
enum Phase01Act : int {
    kActNone,
    kActSetLaneVolley,  // lane := current row; volley
    kActVolley,
    kActAdvanceShot,  // middle lane's walk
    kActHopUpShot,    // upper lane: between rows -1 and -2
    kActHopDownShot,  // lower lane: between rows 1 and 2
    kActSwapMiddle,
    kActSwapLower,
    kActPose1,
    kActAdvanceOneShot,  // the cycle's last step
};
// clang-format off
constexpr Phase01Act kPhase01Acts[16][3] = {
    // upper              middle              lower
    {kActSetLaneVolley,  kActSetLaneVolley,  kActSetLaneVolley},   // 0
    {kActNone,           kActAdvanceShot,    kActNone},            // 1
    {kActHopUpShot,      kActNone,           kActNone},            // 2
    {kActNone,           kActNone,           kActHopDownShot},     // 3
    {kActVolley,         kActVolley,         kActVolley},          // 4
    {kActHopUpShot,      kActNone,           kActNone},            // 5
    {kActNone,           kActAdvanceShot,    kActNone},            // 6
    {kActNone,           kActNone,           kActHopDownShot},     // 7
    {kActVolley,         kActVolley,         kActVolley},          // 8
    {kActSwapMiddle,     kActNone,           kActPose1},           // 9
    {kActPose1,          kActSwapLower,      kActNone},            // 10
    {kActSwapLower,      kActPose1,          kActNone},            // 11
    {kActSwapMiddle,     kActNone,           kActPose1},           // 12
    {kActNone,           kActNone,           kActNone},            // 13
    {kActPose1,          kActPose1,          kActPose1},           // 14
    {kActAdvanceOneShot, kActAdvanceOneShot, kActAdvanceOneShot},  // 15
};
// clang-format on

void phase01Shot(const Entity* m, int index) {
    // On Normal and above a second bullet starts two cells ahead, so two shots travel left side by
    // side.
    fireTrioBullet(m, -1, 0, -1, index);
    if (m->difficulty >= kDifficultyNormal) fireTrioBullet(m, -2, 0, -1, index);
}

// Volleys exist only from Hard: a heavy bullet on the member's own cell moving two columns a turn.
// From Lunatic, and only while the member shares the player's row, two heaviest bullets are added
// one row above and one row below.
void phase01Volley(const Entity* m, int index) {
    if (m->difficulty < kDifficultyHard) return;
    fireTrioBullet(m, 0, 0, -2, index + kHeavyLook);
    if (m->difficulty >= kDifficultyLunatic && m->y == trioPlayer().y) {
        fireTrioBullet(m, 0, 1, -2, index + kHeaviestLook);
        fireTrioBullet(m, 0, -1, -2, index + kHeaviestLook);
    }
}

// The swap partner: the first of Pomi, Rone and Zoli in the wanted lane,
// else the actor itself.
Entity* swapPartner(Entity* actor, TrioLane lane) {
    // Members that are null are skipped, and the search order is fixed. When none is in the lane,
    // the actor is its own partner, both moves apply to it, and it shifts by 2*dir while keeping
    // its row.
    for (Entity* m : {findPomi(), findRone(), findZoli()}) {
        if (m != nullptr && laneOf(m) == lane) return m;
    }
    return actor;
}

// The actor's row is saved before it is overwritten so the partner can take it. Lane words are not
// changed, so laneOf keeps reporting the lanes set at step 0 while the rows trade places. The
// partner's shot uses trioLookOf, so it keeps the partner's own colours.
void swapRows(Entity* actor, int index, TrioLane lane, int dir) {
    Entity* partner = swapPartner(actor, lane);
    const int row = actor->y;
    actor->x += dir;
    actor->y = partner->y;
    fireTrioBullet(actor, -1, 0, -1, index);
    partner->x += dir;
    partner->y = row;
    if (actor->difficulty >= kDifficultyNormal)
        fireTrioBullet(partner, -1, 0, -1, trioLookOf(partner, index));
}

// The pose is chosen from s mod 32, so the two halves of the 32-step walk, going left and then
// right, show different pose patterns.
int32_t phase01Pose(int s) {
    switch (bossStepRemainder(s, 32)) {
        case 4:
        case 16:
        case 24:
            return kTrioPose2;
        case 0:
        case 8:
        case 20:
            return kTrioPose18;
        default:
            return kTrioIdle;
    }
}

// ---- phase 02 ----

constexpr int kPomiNearLimit[] = {7, 5, 5, 3, 2};
// Pomi's horizontal bounds by difficulty index: the near limit is the leftmost column on the
// player's row, the far limit the rightmost elsewhere.
constexpr int kPomiFarLimit[] = {13, 13, 11, 9, 10};
constexpr StringCode kPomiSlowSprite = 2;
constexpr StringCode kPomiFastSprite = 4;

// The difficulty is clamped to 0..4, so a value outside the tables uses the first or last column.
int byDifficulty(const int (&table)[5], int d) {
    return table[std::clamp(d, 0, 4)];
}

// Fires count bullets in row dy at dx 0..count-1, all moving step columns a turn: Easy 2 at -2,
// Lunatic and above 4 at -4, otherwise 3 at -3. From Hard, one slow bullet is added at dx 0.
void pomiStreak(const Entity* pomi, int dy) {
    const int d = pomi->difficulty;
    int count = 3;
    int step = -3;
    if (d == kDifficultyEasy) {
        count = 2;
        step = -2;
    } else if (d >= kDifficultyLunatic) {
        count = 4;
        step = -4;
    }
    for (int dx = 0; dx < count; ++dx)
        firePomiBullet(pomi, dx, dy, step, kPomiFastSprite, true);
    if (d >= kDifficultyHard) firePomiBullet(pomi, 0, dy, -1, kPomiFastSprite, false);
}

// On the player's row Pomi presses in two columns, clamped at the near limit; with d = 1 and x 6
// that gives max(4, 5) = 5. Off the row it backs off two columns, up to the far limit, and then
// calls moveTowardPlayerRow.
void pomiStep(Entity* pomi) {
    const int d = pomi->difficulty;
    const int playerRow = trioPlayer().y;
    if (pomi->y == playerRow) {
        pomi->x = std::max(pomi->x - 2, byDifficulty(kPomiNearLimit, d));
        return;
    }
    pomi->x = std::min(pomi->x + 2, byDifficulty(kPomiFarLimit, d));
    moveTowardPlayerRow(pomi);
}

// One slow bullet per listed row offset, all in Pomi's column, each moving one column left a turn.
void pomiSlowBullets(const Entity* pomi, std::initializer_list<int> rows) {
    for (int dy : rows)
        firePomiBullet(pomi, 0, dy, -1, kPomiSlowSprite, false);
}

// Drop columns are taken in order from Rone's counter, wrapping after 31 entries.
constexpr int kRain[31] = {-2, 0, 2, 1, -1, 2,  -1, 0,  -2, 1, 2,  0, -2, 0,  2, -1,
                           0,  1, 2, 0, 2,  -1, 2,  -2, 0,  1, -2, 0, 2,  -1, 0};
constexpr int kRainRow = -6;
constexpr StringCode kRainSprite = 4;
constexpr StringCode kRoneBurstSprite = 8;

// Each burst bullet starts at Rone's cell plus its offset, glides out from Rone, and moves one
// column left a turn. Hard and above use the five-cell pattern, lower difficulties the three-cell
// one.
void roneBurst(const Entity* rone) {
    static constexpr int kFew[][2] = {{-1, 0}, {0, -1}, {0, 1}};
    static constexpr int kMany[][2] = {{-1, 0}, {-1, 1}, {-1, -1}, {0, 2}, {0, -2}};
    auto fire = [rone](const int(&at)[2]) {
        Entity* b = makeTrioProjectile(rone->x + at[0], rone->y + at[1], rone->x, rone->y, kTrioBulletBFamily,
                                       kRoneBurstSprite, kTrioXyMovement, kTrioStraightLook);
        setXyWords(b, -1, 0, 1, 0);
    };
    if (rone->difficulty >= kDifficultyHard) {
        for (const auto& at : kMany)
            fire(at);
    } else {
        for (const auto& at : kFew)
            fire(at);
    }
}

// The drops of a turn, from the step after its increase.
int rainDrops(int d, int s) {
    // Lunatic drops 2 when s mod 8 is 0 and 4 when it is 4. Any difficulty outside the four named
    // cases drops 2 on every even step.
    switch (d) {
        case kDifficultyEasy:
            return s % 8 == 0 ? 2 : 0;
        case kDifficultyNormal:
            return s % 4 == 0 ? 1 : 0;
        case kDifficultyHard:
            return s % 4 == 0 ? 2 : 0;
        case kDifficultyLunatic:
            return s % 8 == 0 ? 2 : s % 8 == 4 ? 4 : 0;
        default:
            return s % 2 == 0 ? 2 : 0;
    }
}

void roneRain(Entity* rone, int s) {
    // Rone's moveWork[2] is incremented before use, so the first drop reads kRain[1] = 0. The
    // unsigned cast keeps the index within 0..30 even if the counter wraps negative. Each drop
    // starts at row -6, falls one row every two moves, and has its glow size set to 1.6.
    for (int i = rainDrops(rone->difficulty, s); i > 0; --i) {
        const int32_t n = ++rone->moveWork[2];
        const int column = kRain[static_cast<uint32_t>(n) % std::size(kRain)];
        Entity* drop = makeTrioProjectile(column, kRainRow, column, kRainRow, kGleamBulletFamily, kRainSprite,
                                          kTrioXyMovement, kTrioGlowLook);
        drop->animWorkReal[kGlowSizeReal] = kRainSize;
        setXyWords(drop, 0, 1, 2, 0);
    }
}

// Paired columns for Zoli's meteors. Left runs 2 up to 10 and back, right mirrors it, and at index
// 4 both give 6, so the two meteors start on the same cell.
constexpr int kMeteorLeft[17] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 9, 8, 7, 6, 5, 4, 3, 2};
constexpr int kMeteorRight[17] = {10, 9, 8, 7, 6, 5, 4, 3, 2, 3, 4, 5, 6, 7, 8, 9, 10};
constexpr int kMeteorRow = -6;
constexpr StringCode kMeteorSprite = 6;
constexpr StringCode kAimedCometSprite = 0;
constexpr int kAimedCometReach = 5;
constexpr int kZoliColumn = 11;
constexpr int kZoliRows[4] = {0, -1, 0, 1};  // by s mod 32 / 8

// Comets glide in from the cell up and to the right. Only the speed word is set here; the meteor
// movement advances speed cells a turn.
Entity* makeComet(int x, int y, StringCode sprite, StringCode movement) {
    Entity* c = makeTrioProjectile(x, y, x + 1, y - 1, kTrioBulletBFamily, sprite, movement, kTrioStarLook);
    c->moveWork[kCometSpeed] = 1;
    return c;
}

// Zoli's moveWork[2] picks the index mod 17. Two meteors are made per call, then the counter
// advances, so the next call takes the next pair.
void zoliMeteors(Entity* zoli) {
    const int i = bossStepRemainder(zoli->moveWork[2], static_cast<int>(std::size(kMeteorLeft)));
    for (int column : {kMeteorLeft[i], kMeteorRight[i]})
        makeComet(column, kMeteorRow, kMeteorSprite, kMeteorCometKey);
    ++zoli->moveWork[2];
}

// ---- phase 03: the block ----

constexpr int kGatherX = 9;
// Gathering runs on steps 1 to 5 of the phase counter. On forming, the counter restarts at 0;
// defence drops and the field recentres from step 3, and Pomi starts bouncing from step 4.
constexpr int kBlockFormsAt = 5;
constexpr int kBlockDefence = 5000;
constexpr int kBlockOpenFrom = 3;  // defence gone and the field centred
constexpr int kBlockMovesFrom = 4;
// The wall fires when the block's step mod this period is 1; trioPhase03Step picks the shorter
// period from Lunatic up.
constexpr int kWallPeriod = 8;
constexpr int kWallPeriodHard = 4;  // difficulty 3 and NIGHTMARE
constexpr int kWallColumn = 15;
constexpr StringCode kWallSprite = 8;
constexpr int kBlockTopRow = -3;    // the row Pomi bounces off going up
constexpr int kBlockBottomRow = 2;  // going down
// Pomi's horizontal bounce bounds, tested one cell ahead just like the row bounds.
constexpr int kBlockLeftColumn = -9;
constexpr int kBlockRightColumn = 9;
constexpr double kBounceShake = 15.0;
constexpr StringCode kContactSprite = 18;
// Tolerance and frame count passed to the HUD's field origin move while the block is open.
constexpr double kTrioFieldTolerance = 0.5;
constexpr int kTrioFieldFrames = 30;

struct TrioOffset {
    int dx, dy;
};
// The block's cells from Pomi's, and the cells it forms on.
constexpr TrioOffset kBlockPlace[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
// The place offsets put Rone to Pomi's right, Zoli below, and the dummy diagonal. The form cells
// are the absolute 2x2 square (9..10, -1..0) the block starts on.
constexpr TrioOffset kBlockFormCells[4] = {{9, -1}, {10, -1}, {9, 0}, {10, 0}};
// Gathering on (9, 0) from this step: Pomi, Rone, Zoli.
constexpr int kGatherFrom[3] = {1, 2, 3};

// May return null if no entity runs the dummy movement; bounceBlock checks for that before the
// volley.
Entity* findTrioDummy() {
    return findEnemyByMovement(kTrioDummyKey);
}

// Laid on each block cell every turn: speed 0, so it stays put, with lifetime 1. Its attack level
// is 1 on Easy, 2 up to Hard, and 3 above that.
void contactBullet(const Entity* m) {
    Entity* b = makeTrioProjectile(m->x, m->y, m->x, m->y, 0, kContactSprite, kTrioStraightMovement,
                                   kTrioStraightLook);
    const int d = m->difficulty;
    b->attackLevel = d == kDifficultyEasy ? 1 : d <= kDifficultyHard ? 2 : 3;
    b->moveWork[kStraightSpeed] = 0;
    b->moveWork[kStraightPeriod] = 1;
    b->moveWork[kStraightDelay] = 0;
    b->moveWork[kStraightLifetime] = 1;
}

// Five bullets at column 15, rows -2 to 2, glide in from column 16 and move one cell left a turn
// after a one-move delay. They use the gladerush movement, which keeps a left-moving bullet at x
// 15 alive because it only removes bullets past x 10 when they move right.
void fireWall() {
    for (int row = -2; row <= 2; ++row) {
        Entity* b = makeTrioProjectile(kWallColumn, row, kWallColumn + 1, row, kTrioBulletBFamily,
                                       kWallSprite, kGladerushKey, kTrioStraightLook);
        setXyWords(b, -1, 0, 1, 1);
    }
}

// On Easy only row hits fire: at row -2, before the top row, the top pair Pomi and Rone fire down,
// otherwise the bottom pair fire up. Above Easy, every bounce fires the top pair up and the bottom
// pair down; from Hard, Pomi and Zoli also fire left and Rone and the dummy right.
void bounceVolley(Entity* block[4], bool rowHit, int difficulty) {
    Entity* pomi = block[kTrioPomi];
    if (difficulty == kDifficultyEasy) {
        if (!rowHit) return;
        if (pomi->y == kBlockTopRow + 1) {
            fireGladerushBullet(block[kTrioPomi], 0, 1);
            fireGladerushBullet(block[kTrioRone], 0, 1);
        } else {
            fireGladerushBullet(block[kTrioZoli], 0, -1);
            fireGladerushBullet(block[kTrioDummy], 0, -1);
        }
        return;
    }
    fireGladerushBullet(block[kTrioPomi], 0, -1);
    fireGladerushBullet(block[kTrioRone], 0, -1);
    fireGladerushBullet(block[kTrioZoli], 0, 1);
    fireGladerushBullet(block[kTrioDummy], 0, 1);
    if (difficulty < kDifficultyHard) return;
    fireGladerushBullet(block[kTrioPomi], -1, 0);
    fireGladerushBullet(block[kTrioRone], 1, 0);
    fireGladerushBullet(block[kTrioZoli], -1, 0);
    fireGladerushBullet(block[kTrioDummy], 1, 0);
}

// Pomi's bounce: a move of one cell each way, or, against a wall, a turn in
// place with a volley and the direction reversed.
void bounceBlock(Entity* pomi) {
    // These are references, so reversing dx or dy writes straight back into Pomi's work words for
    // the next turn.
    int32_t& dx = pomi->moveWork[kPhase03WordDx];
    int32_t& dy = pomi->moveWork[kPhase03WordDy];
    // The test looks one cell ahead: Pomi at y -2 with dy -1 would enter row -3, so it stays put
    // and dy becomes 1. At a corner both axes hit, and both reverse in the same turn.
    const bool rowHit =
        (pomi->y + dy == kBlockTopRow && dy == -1) || (pomi->y + dy == kBlockBottomRow && dy == 1);
    const bool columnHit =
        (pomi->x + dx == kBlockLeftColumn && dx == -1) || (pomi->x + dx == kBlockRightColumn && dx == 1);
    if (!rowHit && !columnHit) {
        pomi->x += dx;
        pomi->y += dy;
        return;
    }
    // The volley runs only when Rone, Zoli and the dummy are all found. Shake only ever rises to
    // 15, and it is left alone during simulation.
    Entity* block[4] = {pomi, findRone(), findZoli(), findTrioDummy()};
    if (block[1] != nullptr && block[2] != nullptr && block[3] != nullptr) {
        bounceVolley(block, rowHit, pomi->difficulty);
    }
    if (columnHit) dx = -dx;
    if (rowHit) dy = -dy;
    GameControl& g = trioAttackGame();
    if (!g.simulating) g.screenShake = std::max(g.screenShake, kBounceShake);
}

// The turn of a gathering member; true when the block forms this turn.
bool gatherStep(Entity* m, int index, int s, int32_t& pose) {
    // Pomi creates the dummy on step 1. Pomi, Rone and Zoli jump onto (9, 0) from steps 1, 2 and 3
    // and stay there each turn; the dummy has no gathering step. Pomi's direction is set to (-1,
    // -1) while waiting. At step 5 the formed flag is set, the step counter is reset to 0, and
    // each member moves to its form cell.
    if (index == kTrioPomi && s == 1) createTrioDummy(m);
    if (index != kTrioDummy && s >= kGatherFrom[index]) {
        m->x = kGatherX;
        m->y = 0;
        pose = kTrioPose1;
        if (index == kTrioPomi) m->moveWork[kPhase03WordDx] = m->moveWork[kPhase03WordDy] = -1;
    }
    if (s < kBlockFormsAt) return false;
    m->moveWork[kPhase03WordFormed] = 1;
    m->moveWork[kPhaseWordStep] = 0;
    m->x = kBlockFormCells[index].dx;
    m->y = kBlockFormCells[index].dy;
    return true;
}

// The formation word makes the draw place the member on its orbit. Non-Pomi members copy Pomi's
// cell plus their offset as it stands when they run. Pomi alone fires the wall and moves; before
// step 4 its direction is held at (-1, -1).
void blockTurn(Entity* m, int index, int s, int period) {
    m->animWork[kTrioAnimFormation] = 1;
    if (s >= kBlockOpenFrom) {
        m->defence = 0;
        if (!trioAttackGame().simulating) {
            hudState().moveFieldOriginX(kTrioCentredOriginX, kTrioFieldTolerance, kTrioFieldFrames);
        }
    }
    if (index != kTrioPomi) {
        if (const Entity* pomi = findPomi()) {
            m->x = pomi->x + kBlockPlace[index].dx;
            m->y = pomi->y + kBlockPlace[index].dy;
        }
    } else {
        if (bossStepRemainder(s, period) == 1) fireWall();
        if (s < kBlockMovesFrom) {
            m->moveWork[kPhase03WordDx] = m->moveWork[kPhase03WordDy] = -1;
        } else {
            bounceBlock(m);
        }
    }
    contactBullet(m);
}

// Meteors are removed once they fall past row 3.
bool cometConsumedBelow(const Entity* comet) {
    return comet->y > 3;
}

}  // namespace

// Returns the index of the member whose phase-1 movement key matches this member's key. If none
// matches, the caller's index is returned unchanged.
int trioLookOf(const Entity* member, int ownIndex) {
    for (int i = 0; i < kTrioMemberCount; ++i) {
        if (member->movementKey == trioPhaseKey(i, 1)) return i;
    }
    return ownIndex;
}

// The post-increment makes the first call use step 0. c picks the table row, and dir is -1 for
// steps 0 to 15 of each 32 and +1 for 16 to 31, so the walk alternates leftward and rightward
// halves. kActPose1 returns before phase01Pose is consulted.
int32_t trioPhase01Step(Entity* m, int index) {
    const int s = m->moveWork[kPhaseWordStep]++;
    const int c = bossStepRemainder(s, 16);
    const int dir = bossStepRemainder(s, 32) < 16 ? -1 : 1;
    switch (kPhase01Acts[c][laneOf(m)]) {
        case kActSetLaneVolley:
            m->moveWork[kTrioWordLane] = m->y;
            phase01Volley(m, index);
            break;
        case kActVolley:
            phase01Volley(m, index);
            break;
        case kActAdvanceShot:
            m->x += dir;
            phase01Shot(m, index);
            break;
        case kActHopUpShot:
            m->x += dir;
            // Toggles between rows -1 and -2: from -1 it goes to -2, from -2 y + 1 gives -1. The
            // hop down below does the same between 1 and 2.
            m->y = m->y == -1 ? -2 : m->y + 1;
            phase01Shot(m, index);
            break;
        case kActHopDownShot:
            m->x += dir;
            m->y = m->y == 1 ? 2 : m->y - 1;
            phase01Shot(m, index);
            break;
        case kActSwapMiddle:
            swapRows(m, index, kLaneMiddle, dir);
            break;
        case kActSwapLower:
            swapRows(m, index, kLaneLower, dir);
            break;
        case kActPose1:
            return kTrioPose1;
        case kActAdvanceOneShot:
            m->x += dir;
            fireTrioBullet(m, -1, 0, -1, index);
            break;
        case kActNone:
            break;
    }
    return phase01Pose(s);
}

int32_t pomiPhase02(Entity* pomi) {
    // A 16-step cycle. Steps 0 and 8 reposition, 1 and 9 fire three slow bullets, 3 and 11 fire
    // four, and 4 to 6 and 12 to 14 fire streaks at rows 0, +1 and -1 in varying order. Steps 2
    // and 10 fall to the default.
    const int s = pomi->moveWork[kPhaseWordStep]++;
    switch (bossStepRemainder(s, 16)) {
        case 0:
        case 8:
            pomiStep(pomi);
            return kTrioIdle;
        case 1:
        case 9:
            pomiSlowBullets(pomi, {-1, 0, 1});
            return kTrioIdle;
        case 3:
        case 11:
            pomiSlowBullets(pomi, {-2, -1, 1, 2});
            return kTrioPose1;
        case 4:
        case 12:
            pomiStreak(pomi, 0);
            return kTrioPose2;
        case 5:
            pomiStreak(pomi, 1);
            return kTrioPose2;
        case 6:
            pomiStreak(pomi, -1);
            return kTrioPose18;
        case 13:
            pomiStreak(pomi, -1);
            return kTrioPose2;
        case 14:
            pomiStreak(pomi, 1);
            return kTrioPose18;
        case 7:
        case 15:
            return kTrioPose18;
        default:
            return kTrioIdle;
    }
}

// Rone bursts at steps 0 and 8. At 4 and 12 it snaps to the player's row and, except on Easy,
// bursts again. Rain is checked every step.
int32_t ronePhase02(Entity* rone) {
    const int s = rone->moveWork[kPhaseWordStep]++;
    int32_t pose = kTrioIdle;
    switch (bossStepRemainder(s, 16)) {
        case 0:
        case 8:
            roneBurst(rone);
            pose = kTrioPose2;
            break;
        case 1:
        case 9:
            pose = kTrioPose18;
            break;
        case 4:
        case 12:
            rone->y = trioPlayer().y;
            if (rone->difficulty != kDifficultyEasy) roneBurst(rone);
            pose = kTrioPose18;
            break;
        case 5:
        case 13:
            pose = kTrioPose2;
            break;
        default:
            break;
    }
    // s + 1 matches the counter's value after the post-increment, which is the step rainDrops
    // expects.
    roneRain(rone, s + 1);
    return pose;
}

// Meteors come every 4, 3 or 2 steps and aimed comets every 8, 6 or 4, counted on s + 1. An aimed
// comet starts at (player x + 5, player y - 5); with side word 0 each move is (-1, +1), so five
// moves reach the player's cell as it was at launch.
int32_t zoliPhase02(Entity* zoli) {
    const int s = zoli->moveWork[kPhaseWordStep]++;
    const int after = s + 1;
    const int d = zoli->difficulty;
    const int meteorPeriod = d == kDifficultyEasy ? 4 : d == kDifficultyNormal ? 3 : 2;
    const int aimedPeriod = d == kDifficultyEasy ? 8 : d == kDifficultyNormal ? 6 : 4;
    if (bossStepRemainder(after, meteorPeriod) == 0) zoliMeteors(zoli);
    if (bossStepRemainder(after, aimedPeriod) == 0) {
        const Entity& p = trioPlayer();
        makeComet(p.x + kAimedCometReach, p.y - kAimedCometReach, kAimedCometSprite, kBurstCometKey);
    }
    zoli->x = kZoliColumn;
    // Zoli holds column 11 and changes row every 8 steps through 0, -1, 0 and 1.
    zoli->y = kZoliRows[bossStepRemainder(s, 32) / 8];
    switch (bossStepRemainder(s, 4)) {
        case 2:
            return kTrioPose18;
        case 3:
            return kTrioPose2;
        default:
            return kTrioIdle;
    }
}

// The pre-increment makes the first call see s = 1, which is the step gatherStep creates the dummy
// on. Defence is set to 5000 every turn and blockTurn clears it from step 3, so the later write
// wins. When the block forms this turn, blockTurn runs at once with the reset step 0, so no wall
// fires on that turn.
int32_t trioPhase03Step(Entity* m, int index) {
    index = std::clamp(index, 0, static_cast<int>(kTrioDummy));
    const int s = ++m->moveWork[kPhaseWordStep];
    if (index == kTrioPomi)
        m->flags |= kEntityFirstGroup;
    else
        m->flags &= ~uint64_t{kEntityFirstGroup};
    m->defence = kBlockDefence;
    const int period = m->difficulty >= kDifficultyLunatic ? kWallPeriodHard : kWallPeriod;
    if (m->moveWork[kPhase03WordFormed] == 0) {
        int32_t pose = kTrioIdle;
        if (!gatherStep(m, index, s, pose)) return pose;
    }
    blockTurn(m, index, m->moveWork[kPhaseWordStep], period);
    return m->moveWork[kPhaseWordStep] % 2 == 0 ? kTrioPose2 : kTrioPose18;
}

// Each move goes one column sideways and one row down, left when the side word is 0. On Normal and
// above, a stationary spinning trail bullet is left on each cell before the comet moves off it.
// The comet is removed after a move that takes it past row 3.
int32_t mp_sc2_boss2_comet1(Entity* comet) {
    int32_t* w = comet->moveWork;
    w[kCometSetUp] = 1;
    ++w[kCometTurns];
    for (int i = 0; i < w[kCometSpeed]; ++i) {
        if (comet->difficulty >= kDifficultyNormal) {
            Entity* trail = makeTrioProjectile(comet->x, comet->y, comet->x + 1, comet->y - 1,
                                               kStarBulletFamily, 5, kTrioStraightMovement, kTrioRotatesLook);
            trail->moveWork[kStraightSpeed] = 0;
            trail->moveWork[kStraightPeriod] = 1;
            trail->moveWork[kStraightDelay] = 0;
            trail->moveWork[kStraightLifetime] = 1;
            trail->animWorkReal[kRotatesSizeReal] = kCometBulletSize;
        }
        comet->x += w[kCometSide] == 0 ? -1 : 1;
        comet->y += 1;
    }
    if (cometConsumedBelow(comet)) comet->flags |= kEntityConsumed;
    return 0;
}

// At the first move from row 2 or lower on screen, the comet bursts instead of moving and its
// speed becomes 0. The next call removes it. For example, a comet at y 1 moves to 2, bursts on the
// next call and is removed on the one after. From Lunatic the burst adds two sparks rising 1 and 2
// rows a turn after a one-move delay.
int32_t mp_sc2_boss2_comet2(Entity* comet) {
    int32_t* w = comet->moveWork;
    w[kCometSetUp] = 1;
    ++w[kCometTurns];
    if (w[kCometSpeed] == 0) {
        comet->flags |= kEntityConsumed;
        return 0;
    }
    for (int i = 0; i < w[kCometSpeed]; ++i) {
        if (comet->y >= 2) {
            // The burst: spent, and from difficulty 3 two sparks rising.
            w[kCometSpeed] = 0;
            if (comet->difficulty >= kDifficultyLunatic) {
                for (int rise : {-1, -2}) {
                    Entity* b = makeTrioProjectile(comet->x, comet->y, comet->x, comet->y, kStarBulletFamily,
                                                   10, kTrioXyMovement, kTrioRotatesLook);
                    setXyWords(b, 0, rise, 1, 1);
                    b->animWorkReal[kRotatesSizeReal] = kCometBulletSize;
                }
            }
            break;
        }
        comet->y += 1;
        comet->x += w[kCometSide] == 0 ? -1 : 1;
    }
    return 0;
}

// The normal XY move runs first, and the bullet is then removed only when it is beyond an edge and
// still moving outward. A bullet at x -11 with step -1 is removed, while one at x 15 moving left
// is kept.
int32_t mp_gladerush_bullet(Entity* bullet) {
    const int32_t pose = mp_xy_movement(bullet);
    const int32_t sx = bullet->moveWork[kXyStepX];
    const int32_t sy = bullet->moveWork[kXyStepY];
    const bool gone = (bullet->y < -3 && sy <= -1) || (bullet->y > 3 && sy >= 1) ||
                      (bullet->x < -10 && sx <= -1) || (bullet->x > 10 && sx >= 1);
    if (gone) bullet->flags |= kEntityConsumed;
    return pose;
}
