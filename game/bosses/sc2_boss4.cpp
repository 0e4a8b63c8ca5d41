/*
 * Runs the fourth scenario-2 boss across eight phases. Each phase is described by a BossProfile
 * built with makeEbrilProfile, and each phase's movement function first passes through a shared
 * prologue. After that, it fires its turn's pattern from the step counter in moveWork: rings of
 * kunai, edge fire, rows and arrows, or coal golems. Helpers here turn cell offsets or absolute
 * cells into bullets through fireBossBullet. Defeat, practice-win and phase-selection handlers
 * keep the field at 5×5 during phase 01 and switch it to 7×7 after, with no field changes while
 * the game is simulating. The coal golem and the chair are projectiles with their own movement.
 * registerSc2Boss4Patterns publishes every key to the PatternRegistry.
 */
#include "game/bosses/sc2_boss4.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "game/bosses/boss_patterns.h"
#include "engine/media/sound_control.h"
#include "game/bosses/boss_phase.h"
#include "game/hud/boss_display.h"
#include "game/player/random_drops.h"
#include "game/training/training_sections.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/entities/game_control.h"
#include "game/world/looks/look_helpers.h"
#include "game/world/looks/pattern_registry.h"
#include "game/world/rhythm/turn_resolution.h"

namespace {

// Movement keys of phases 01 to 08 in order. Every profile carries the list, and phase 01 also
// enters its section with the first key.
constexpr StringCode kEbrilPhaseKeys[] = {
    StrCode("mp_sc2_boss4_ebril01"), StrCode("mp_sc2_boss4_ebril02"), StrCode("mp_sc2_boss4_ebril03"),
    StrCode("mp_sc2_boss4_ebril04"), StrCode("mp_sc2_boss4_ebril05"), StrCode("mp_sc2_boss4_ebril06"),
    StrCode("mp_sc2_boss4_ebril07"), StrCode("mp_sc2_boss4_ebril08"),
};
// Phases 01 to 05 fall with the seated defeat key, and 06 to 08 with the standing one.
constexpr StringCode kSeatedDefeatKey = StrCode("mp_sc2_boss4_ebril_sitdown_ded");
constexpr StringCode kStandingDefeatKey = StrCode("mp_sc2_boss4_ebril_stand_ded");
constexpr StringCode kSeatedWinKey = StrCode("mp_sc2_boss4_ebril_sitdown_win_p");
constexpr StringCode kEbrilPracticeSpawnerLook = StrCode("ap_spawner_practiceMode");

// Where the stage script creates her, and where "_win_p" walks her back to.
constexpr int32_t kEbrilHomeX = 9;
// The pose that the win handler returns once she stands at her home cell (9, 0).
constexpr int32_t kEbrilWinHomePose = 2;

// Only the HP, the first-turn column and the defeat key differ between phases.
BossProfile makeEbrilProfile(int32_t hp, int32_t startX, StringCode defeatKey) {
    return BossProfile{
        "Ebril Gorrit",
        kEbrilMarkerCode,
        8,  // the first eight marker slots
        kEbrilBossCode,
        StrCode("sc2-boss4-ebril"),
        kEbrilFamily,
        StrCode("ap_ebril"),
        kEbrilPhaseKeys,
        hp,
        startX,
        0,
        kEbrilSeatedDefeatPose,
        kEbrilWinHomePose,
        false,  // no achievement test while she falls
        defeatKey,
        StrCode("mp_sc2_boss4_ebril_ded_p"),
        StrCode("mp_sc2_boss4_ebril_win_p"),
        sc2Boss4NextPhase,
    };
}

// The phases by number (index 0 is phase 01): HP, first-turn column and defeat key.
const BossProfile kEbrilPhases[] = {
    makeEbrilProfile(600, 12, kSeatedDefeatKey),   makeEbrilProfile(1000, 11, kSeatedDefeatKey),
    makeEbrilProfile(850, 11, kSeatedDefeatKey),   makeEbrilProfile(800, 11, kSeatedDefeatKey),
    makeEbrilProfile(850, 11, kSeatedDefeatKey),   makeEbrilProfile(750, 10, kStandingDefeatKey),
    makeEbrilProfile(1000, 10, kStandingDefeatKey), makeEbrilProfile(1200, 9, kStandingDefeatKey),
};
// The number must be 1 to 8, because it indexes the table directly after subtracting one.
const BossProfile& ebrilPhase(int number) { return kEbrilPhases[number - 1]; }

// The field origin slides over 30 frames, and 0.5 is the tolerance passed along with it.
constexpr int kFieldMoveFrames = 30;
constexpr double kFieldMoveTolerance = 0.5;

GameControl& ebrilGame() { return GameControl::GetInstance(); }
// Gives a remainder that is never negative for a positive m. For example, ebrilMod(-1, 4) = 3,
// where -1 % 4 would be -1.
int32_t ebrilMod(int32_t v, int32_t m) { return ((v % m) + m) % m; }
const Entity& ebrilPlayer() { return ebrilGame().activeWorld().player; }

// The field's origin and all four bounds; never while the graze preview runs.
void moveEbrilField(double originX) {
    GameControl& g = ebrilGame();
    if (!g.simulating) hudState().moveFieldOriginX(originX, kFieldMoveTolerance, kFieldMoveFrames);
}
// One extent serves all four sides of the field.
void setEbrilBounds(int32_t extent) {
    GameControl& g = ebrilGame();
    if (g.simulating) return;
    g.fieldExtentLeft = g.fieldExtentRight = g.fieldExtentUp = g.fieldExtentDown = extent;
}

// ---- bullets ----

constexpr StringCode kXyMovement = StrCode("mp_xy_movement");
constexpr StringCode kKunaiLook = StrCode("ap_kunaiBullets");
constexpr StringCode kFireLook = StrCode("ap_firebullet");
constexpr StringCode kGolemMovement = StrCode("mp_coalgolem_bullet");
constexpr StringCode kGolemLook = StrCode("ap_coalgolem_bullet");
constexpr StringCode kGolemSprite = 16;
constexpr int kKunaiAnimWordSpeed = 0;
constexpr int kStraightAnimRealScale = 11;
constexpr double kStraightScale = 1.5;
constexpr int kStraightLead = 4;  // columns it travels in from

// Words 0 and 1 hold the step per move, and word 3 holds the delay before moving. Word 2 is left
// as it was.
void setXyWords(Entity* b, int dx, int dy, int delay) {
    b->moveWork[0] = dx;
    b->moveWork[1] = dy;
    b->moveWork[3] = delay;
}

// A kunai leaving her cell for her cell + (dx, row offset) or an absolute row.
Entity* fireKunaiAt(Entity* boss, int dx, int row, int xStep, int delay, int32_t sprite) {
    const BossBulletKind kind{kEbrilKunaiFamily, static_cast<StringCode>(sprite), kXyMovement, kKunaiLook};
    // The absolute row becomes an offset from her row, because fireBossBullet takes offsets.
    // fireKunai adds her row back, so it aims relative to her.
    Entity* k = fireBossBullet(boss, kind, dx, row - boss->y, RowTest::kNone);
    setXyWords(k, xStep, 0, delay);
    return k;
}
Entity* fireKunai(Entity* boss, int dx, int dy, int xStep, int delay, int32_t sprite) {
    return fireKunaiAt(boss, dx, boss->y + dy, xStep, delay, sprite);
}
// A kunai whose look knows its speed.
void fireSpeedKunai(Entity* boss, int dx, int dy, int xStep, int delay, int32_t sprite) {
    // The look's speed word stores the step's size as a positive value. For example, a step of -2
    // gives 2.
    fireKunai(boss, dx, dy, xStep, delay, sprite)->animWork[kKunaiAnimWordSpeed] = -xStep;
}

// A bullet made in place on an absolute cell.
Entity* makeInPlace(Entity* boss, int x, int y, StringCode family, int32_t sprite, StringCode move, StringCode look) {
    const BossBulletKind kind{family, static_cast<StringCode>(sprite), move, look};
    Entity* b = fireBossBullet(boss, kind, x - boss->x, y - boss->y, RowTest::kNone);
    // Setting the previous cell to the new one means the bullet appears on its cell instead of
    // sliding in from hers.
    b->prevX = b->x;
    b->prevY = b->y;
    return b;
}

void fireFire(Entity* boss, int x, int y, int dx, int dy, int delay, int32_t sprite, int variant) {
    Entity* f = makeInPlace(boss, x, y, kTrioBulletsBFamily, sprite, kXyMovement, kFireLook);
    setXyWords(f, dx, dy, delay);
    // The fire bullet's look reads its variant from this word.
    f->animWork[kFireAnimWordVariant] = variant;
}

void makeGolem(Entity* boss, int x, int y, int speed) {
    Entity* g = makeInPlace(boss, x, y, kTrioBulletsBFamily, kGolemSprite, kGolemMovement, kGolemLook);
    // A golem made off rows -3 to 3 is released at once by clearing its flags and handle. For
    // example, with her on row 3, the golem aimed at y + 1 = 4 goes this way.
    if (y < -3 || y > 3) {
        g->flags = 0;
        g->handle = 0;
        return;
    }
    g->moveWork[kGolemWordSpeed] = speed;
    g->moveWork[kGolemWordFuse] = 0;
    g->moveWork[kGolemWordState] = kGolemNew;
}

void fireStraight(Entity* boss, int x, int y) {
    Entity* b = makeInPlace(boss, x, y, kEbrilStraightFamily, 0, kXyMovement, StrCode("ap_generic_bullet_straight"));
    // With its previous column 4 to the right, its first turn looks like travel in from there,
    // before it moves one column left per turn.
    b->prevX = x + kStraightLead;
    setXyWords(b, -1, 0, 0);
    b->moveWork[2] = 1;
    b->animWorkReal[kStraightAnimRealScale] = kStraightScale;
}

// ---- the prologue of phases 02 to 08 ----

// The shared prologue; a phase's first-turn cell gives only the column, so
// her row stays where it was.
bool ebrilPrologue(Entity* boss, int phase, int32_t& pose) {
    const int32_t row = boss->y;
    // The first-turn test is taken before the prologue, because the prologue sets the set-up word.
    // When the prologue handled the turn itself, true is returned with pose filled.
    const bool firstTurn = boss->moveWork[kPhaseWordSetUp] == 0;
    if (runPhasePrologue(boss, ebrilPhase(phase), phase, pose)) return true;
    if (firstTurn) boss->y = row;
    return false;
}

}  // namespace

// Phase 01's profile stands for the whole fight in the defeat, win and selector calls.
const BossProfile& ebrilProfile() { return kEbrilPhases[0]; }
bool runEbrilPhasePrologue(Entity* boss, int phase, int32_t& pose) { return ebrilPrologue(boss, phase, pose); }
void moveEbrilFieldOrigin(double originX) { moveEbrilField(originX); }

// ---- defeat, practice and selector ----

namespace {

// The field after phase 01 has fallen: moved on the kill turn, grown on the next.
void ebrilFieldAfterFirstPhase(Entity* boss) {
    if (boss->phasesCleared != 1) return;
    // The end handler's turn counter picks the step: 1 is the kill turn, 2 the next.
    if (boss->moveWork[kEndWordTurns] == 1) moveEbrilField(kEbrilSevenBySevenOrigin);
    if (boss->moveWork[kEndWordTurns] == 2) setEbrilBounds(kEbrilSevenBySevenBounds);
}

// Every other live enemy falls with her.
void felOtherEnemies(Entity* boss) {
    for (Entity& e : ebrilGame().activeWorld().enemies) {
        // She herself, dead slots and enemies already falling are skipped. Every other enemy gets
        // 0 HP and both falling flags.
        if (&e == boss || (e.flags & kEntityLive) == 0) continue;
        if (e.flags & (kEntityDying | kEntityKilled)) continue;
        e.hp = 0;
        e.flags |= kEntityDying | kEntityKilled;
    }
}

}  // namespace

int32_t mp_sc2_boss4_ebril_ded(Entity* boss) {
    const GameControl& g = ebrilGame();
    // In training or in the simulation, the field change after phase 01 is not made from here.
    const bool ownTurn = !g.training && !g.simulating;  // in training "_ded_p" ran instead
    const int32_t pose = runBossDefeat(boss, ebrilProfile());
    if (ownTurn) ebrilFieldAfterFirstPhase(boss);
    return pose;
}

// The other enemies fall only if she was killed outright. The field follows her only in the
// whole-fight training section. The pose is always the seated defeat.
int32_t mp_sc2_boss4_ebril_ded_p(Entity* boss) {
    if (boss->flags & kEntityKilled) felOtherEnemies(boss);
    runBossPracticeDefeat(boss, ebrilProfile(), BossRushUnlock::kNone);
    if (ebrilGame().trainingSection == kTrainingWholeFightSection) ebrilFieldAfterFirstPhase(boss);
    return kEbrilSeatedDefeatPose;
}

int32_t mp_sc2_boss4_ebril_win_p(Entity* boss) {
    if (ebrilGame().simulating) return 0;
    // Her drawn position is kept across the first win turn, so the practice win handling does not
    // make her sprite jump.
    const double drawnX = boss->animWorkReal[0];
    const double drawnY = boss->animWorkReal[1];
    const bool firstTurn = boss->moveWork[kEndWordTurns] == 0;
    runBossPracticeWinTurn(boss, ebrilProfile(), kEbrilHomeX);
    if (firstTurn) {
        boss->animWorkReal[0] = drawnX;
        boss->animWorkReal[1] = drawnY;
    }
    // The home pose is returned once her previous cell is her home (9, 0); until then 0 is
    // returned.
    return boss->prevX == kEbrilHomeX && boss->prevY == 0 ? kEbrilWinHomePose : 0;
}

int32_t mp_sc2_boss4_ebril_sitdown_ded(Entity* boss) { return mp_sc2_boss4_ebril_ded(boss); }

int32_t mp_sc2_boss4_ebril_stand_ded(Entity* boss) {
    const int32_t pose = mp_sc2_boss4_ebril_ded(boss);
    // Only the seated defeat pose is swapped for the standing one; any other pose passes through.
    return pose == kEbrilSeatedDefeatPose ? kEbrilStandingDefeatPose : pose;
}

void sc2Boss4NextPhase(Entity* boss) {
    // The drawn position is saved and put back around the selector so the switch of phase does not
    // move her sprite.
    const double drawnX = boss->animWorkReal[0];
    const double drawnY = boss->animWorkReal[1];
    boss->flags &= ~kEntityDirectDamage;  // bit 31: drop to the right
    runNextPhaseSelector(boss, ebrilProfile());
    boss->animWorkReal[0] = drawnX;
    boss->animWorkReal[1] = drawnY;
}

// Moves the field to 7×7 at once for a practice start, then clears her movement key.
int32_t mp_sc2_boss4_7x7ready(Entity* boss) {
    moveEbrilField(kEbrilSevenBySevenOrigin);
    setEbrilBounds(kEbrilSevenBySevenBounds);
    boss->movementKey = 0;
    return 0;
}

// ---- phase 01 ----

namespace {

// Phase 01 lasts 60 steps. With her HP empty, the player's attack level must reach 5000 to end it
// early. Column 8 is where she stands once her HP is empty.
constexpr int32_t kEbril01Steps = 60;
constexpr int32_t kEbril01StrongAttack = 5000;
constexpr int32_t kEbril01HpEmptyX = 8;

struct EbrilCell {
    int dx, dy;
};
// The ring of twelve cells at distance 3 around her, going round one way.
constexpr EbrilCell kEbrilRing[] = {{-3, 0}, {-2, -1}, {-1, -2}, {0, -3}, {1, -2}, {2, -1},
                                    {3, 0},  {2, 1},   {1, 2},   {0, 3},  {-1, 2}, {-2, 1}};
constexpr int kRingSize = static_cast<int>(std::size(kEbrilRing));

// Which way round a ring position runs, and its offset of the step.
enum class RingWay { kWith, kAgainst };
struct RingShot {
    RingWay way;
    int offset;  // 0, 3, 6 or 9
    int32_t sprite;
};
// The four blocks' shots: with d delay, x step -1; then the HARD and LUNATIC extras.
struct RingBlock {
    int firstStep;
    RingShot shots[4];
    RingShot hard;
    RingShot lunatic;  // sprite 0: none
};
// The blocks start at steps 1, 17, 33 and 49. In the first two blocks the LUNATIC extra's sprite
// is 0, so nothing is fired there.
constexpr RingBlock kEbrilRingBlocks[] = {
    {1, {{RingWay::kWith, 0, 8}, {RingWay::kWith, 6, 2}, {RingWay::kAgainst, 3, 16}, {RingWay::kAgainst, 9, 22}},
     {RingWay::kWith, 0, 18}, {RingWay::kWith, 0, 0}},
    {17, {{RingWay::kAgainst, 0, 8}, {RingWay::kAgainst, 6, 2}, {RingWay::kWith, 3, 16}, {RingWay::kWith, 9, 22}},
     {RingWay::kAgainst, 0, 18}, {RingWay::kWith, 0, 0}},
    {33, {{RingWay::kAgainst, 0, 8}, {RingWay::kWith, 6, 2}, {RingWay::kAgainst, 3, 16}, {RingWay::kWith, 9, 22}},
     {RingWay::kWith, 0, 18}, {RingWay::kAgainst, 0, 20}},
    {49, {{RingWay::kWith, 0, 8}, {RingWay::kAgainst, 6, 2}, {RingWay::kWith, 3, 16}, {RingWay::kAgainst, 9, 22}},
     {RingWay::kWith, 6, 18}, {RingWay::kAgainst, 6, 20}},
};
// HARD and LUNATIC extras move two columns per move after 6 turns of delay.
constexpr int32_t kRingFastStep = -2;
constexpr int32_t kRingFastDelay = 6;

// Her moves after that step's shots.
struct EbrilMove {
    int32_t step, x, y;
};
constexpr EbrilMove kEbril01Moves[] = {{14, 11, 1}, {30, 10, -1}, {46, 9, 0}};

// Delay and block length by difficulty, EASY to NIGHTMARE.
constexpr int32_t kRingDelay[] = {3, 3, 2, 2, 1};
// For example, NORMAL gives a delay of 3 and 12 steps per block, so block 0 runs steps 1 to 12.
constexpr int32_t kRingBlockLength[] = {10, 12, 12, 14, 14};

const EbrilCell& ringCell(const RingShot& shot, int32_t step) {
    // A With shot walks round the ring as the step grows, while an Against shot walks the other
    // way. For example, offset 3 Against at step 5 gives 3 - 5 = -2 → index 10 → (-1, 2).
    const int32_t i = shot.way == RingWay::kWith ? step + shot.offset : shot.offset - step;
    return kEbrilRing[ebrilMod(i, kRingSize)];
}

void fireRingShot(Entity* boss, const RingShot& shot, int32_t step, int xStep, int delay) {
    const EbrilCell& c = ringCell(shot, step);
    Entity* k = fireKunai(boss, c.dx, c.dy, xStep, delay, shot.sprite);
    // Only fast shots tell their look a speed, here 2.
    if (xStep == kRingFastStep) k->animWork[kKunaiAnimWordSpeed] = -xStep;
}

// The last step of a block: 4 runs to 58 on EASY, 59 otherwise.
int32_t ringBlockEnd(int block, int32_t first, int difficulty) {
    // Block index 3 is the fourth block, whose end is fixed rather than set by length. Other
    // blocks end at first + length - 1; for example, block 0 on NIGHTMARE ends at 1 + 14 - 1 = 14.
    if (block == 3) return difficulty == kDifficultyEasy ? 58 : 59;
    return first + kRingBlockLength[difficulty] - 1;
}

bool easyRingFires(int block, int32_t step) {
    // EASY fires three steps in four. Block 0 skips steps ≡ 0 (mod 4), and the other blocks skip
    // steps ≡ 3 (mod 4).
    const int32_t m = ebrilMod(step, 4);
    return block == 0 ? (m >= 1 && m <= 3) : m <= 2;
}

// The step's ring shots and the pose: 3 on a block's first step, 4 on its others, else 0.
int32_t fireRings(Entity* boss, int32_t step) {
    const int d = std::clamp(boss->difficulty, 0, 4);
    for (int b = 0; b < static_cast<int>(std::size(kEbrilRingBlocks)); ++b) {
        const RingBlock& block = kEbrilRingBlocks[b];
        if (step < block.firstStep || step > ringBlockEnd(b, block.firstStep, d)) continue;
        if (d != kDifficultyEasy || easyRingFires(b, step)) {
            for (const RingShot& shot : block.shots) fireRingShot(boss, shot, step, -1, kRingDelay[d]);
            if (d >= kDifficultyHard) fireRingShot(boss, block.hard, step, kRingFastStep, kRingFastDelay);
            if (d >= kDifficultyLunatic && block.lunatic.sprite != 0) {
                fireRingShot(boss, block.lunatic, step, kRingFastStep, kRingFastDelay);
            }
        }
        // The pose is returned even on an EASY step that fired nothing. Block ranges never
        // overlap, so at most one block matches a step.
        return step == block.firstStep ? 3 : 4;
    }
    return 0;
}

void setUpEbril01(Entity* boss) {
    GameControl& g = ebrilGame();
    // The HUD name and the eight marker slots are set only outside training.
    if (!g.training) {
        StringCode markers[kBossMarkerCount] = {};
        for (int i = 0; i < 8; ++i) markers[i] = kEbrilMarkerCode;
        hudState().setBossDisplay("Ebril Gorrit", markers);
    }
    BossPhaseState s(*boss);
    s.setPhaseHp(ebrilPhase(1).phaseHp);
    enterBossSection(kEbrilBossCode, kEbrilPhaseKeys[0]);
    moveEbrilField(kEbrilFiveByFiveOrigin);
    setEbrilBounds(kEbrilFiveByFiveBounds);
    s.x() = ebrilPhase(1).startX;
    s.word(kPhaseWordSetUp) = 1;
    s.word(kPhaseWordStep) = 0;
    s.word(kEbril01WordEmptyTurns) = 0;
}

// Her HP emptied: she stands aside, clears the field and showers pickups.
void showerPickups(Entity* boss) {
    cancelAllProjectiles();
    boss->x = kEbril01HpEmptyX;
    boss->y = 0;
    // Each empty-HP turn drops two power pickups. Then the count n mod 3 adds a heart when it is 1
    // or another power when it is 2. For example, n = 1 gives two power and one heart, and n = 3
    // gives two power only.
    const int32_t n = ++boss->moveWork[kEbril01WordEmptyTurns];
    dropPickup(boss, 0, kSmallPickupPower);
    dropPickup(boss, 0, kSmallPickupPower);
    if (n % 3 == 1) dropPickup(boss, 0, kSmallPickupHeart);
    if (n % 3 == 2) dropPickup(boss, 0, kSmallPickupPower);
}

// The end of phase 01: a timed-out single-section practice restarts, else she falls.
int32_t endEbril01(Entity* boss) {
    GameControl& g = ebrilGame();
    dropPickup(boss, 0, kSmallPickupHeart);
    dropPickup(boss, 0, kSmallPickupHeart);
    // It has timed out only if the step limit passed with HP still left.
    const bool timedOut = boss->moveWork[kPhaseWordStep] >= kEbril01Steps && boss->hp > 0;
    // Restarting is tied to training section 1 only. The restart request is not made during the
    // simulation. Then she is guarded and her seated win movement runs at once.
    if (g.training && g.trainingSection == 1 && timedOut) {
        if (!g.simulating) {
            if (Entity* spawner = findSpawnerByAnimation(kEbrilPracticeSpawnerLook)) {
                spawner->moveWork[kPracticeWordRestart] = 1;
            }
        }
        boss->flags |= kEntityGuarded;
        boss->movementKey = kSeatedWinKey;
        return PatternRegistry::GetInstance().callMovement(boss, kSeatedWinKey);
    }
    // Otherwise she is marked dying and killed, and her seated defeat movement runs in this same
    // turn.
    boss->flags |= kEntityDying | kEntityKilled;
    boss->movementKey = kSeatedDefeatKey;
    return PatternRegistry::GetInstance().callMovement(boss, kSeatedDefeatKey);
}

}  // namespace

// Runs phase 01. Each turn it sets up on the first call, marks the boss turn and advances the
// step. It showers pickups on every turn her HP is empty, and ends at step 60. With HP empty, it
// ends early only against a strong enough attack and otherwise waits. Otherwise it fires the rings
// and moves her on steps 14, 30 and 46.
int32_t mp_sc2_boss4_ebril01(Entity* boss) {
    if (boss->moveWork[kPhaseWordSetUp] == 0) setUpEbril01(boss);
    boss->flags |= kEntityBossTurn;
    const int32_t step = ++boss->moveWork[kPhaseWordStep];
    if (boss->hp < 1) showerPickups(boss);
    if (step >= kEbril01Steps) return endEbril01(boss);
    if (boss->hp < 1) {
        if (ebrilPlayer().attackLevel >= kEbril01StrongAttack) return endEbril01(boss);
        return 0;
    }
    const int32_t pose = fireRings(boss, step);
    for (const EbrilMove& m : kEbril01Moves) {
        if (step == m.step) {
            boss->x = m.x;
            boss->y = m.y;
        }
    }
    return pose;
}

// ---- phase 02: kunai volleys ----

namespace {

constexpr int32_t kFanSprite = 8;
constexpr int32_t kSideNearSprite = 6;  // from dx 2
constexpr int32_t kSideFarSprite = 4;   // from dx 3
constexpr int32_t kWallSprite = 2;
constexpr int32_t kWallFastSprite = 0;
constexpr int32_t kSweepSprite = 4;

// The fan's spread and the side shots' (dx, spread) by p = 1 .. 8.
constexpr int kFanSpread[] = {0, 0, 1, 2, 3, 2, 1, 0};
constexpr EbrilCell kSideShots[] = {{0, 0}, {3, 0}, {3, 1}, {3, 2}, {3, 3}, {2, 3}, {2, 2}, {2, 1}, {2, 0}};

// The fan fires on her column, on rows -spread and +spread, and only once when the spread is 0.
// For example, p = 4 has spread 2, giving rows -2 and +2.
void fireFan(Entity* boss, int p) {
    const int spread = kFanSpread[p];
    fireSpeedKunai(boss, 0, -spread, -1, 0, kFanSprite);
    if (spread != 0) fireSpeedKunai(boss, 0, spread, -1, 0, kFanSprite);
}

void fireSideShots(Entity* boss, int p) {
    // EASY keeps only p = 1, 3, 6 and 8. For example, p = 3 gives kSideShots[3] = (3, 1):
    // far-sprite kunai at dx 3 on rows -1 and +1, moving two columns per move.
    if (boss->difficulty == kDifficultyEasy && p != 1 && p != 3 && p != 6 && p != 8) return;
    const EbrilCell& c = kSideShots[p];
    const int32_t sprite = c.dx == 3 ? kSideFarSprite : kSideNearSprite;
    fireSpeedKunai(boss, c.dx, -c.dy, -2, 0, sprite);
    if (c.dy != 0) fireSpeedKunai(boss, c.dx, c.dy, -2, 0, sprite);
}

// A wall on the rows around the player's: the outer columns on its edges
// (mod 16 = 8, 10) or in its middle (9, 11), thicker from NORMAL and HARD.
bool fireWall(Entity* boss, int32_t m16) {
    if (m16 < 8 || m16 > 11) return false;
    const int py = ebrilPlayer().y;
    const bool edgesFar = m16 == 8 || m16 == 10;
    const int outer = edgesFar ? 4 : 2;
    const int middle = edgesFar ? 2 : 4;
    // There is one layer on EASY, two on NORMAL and three from HARD. Each layer starts one column
    // nearer her, and the third is faster. For example, m16 = 8 puts the first layer at dx 4 on
    // the rows around the player's and at dx 2 on the player's row.
    for (int layer = 0; layer <= std::min(boss->difficulty, 2); ++layer) {
        const bool fast = layer == 2;
        const int step = fast ? -3 : -2;
        const int delay = fast ? 3 : 2;
        const int32_t sprite = fast ? kWallFastSprite : kWallSprite;
        fireKunaiAt(boss, outer - layer, py - 1, step, delay, sprite)->animWork[kKunaiAnimWordSpeed] = -step;
        fireKunaiAt(boss, middle - layer, py, step, delay, sprite)->animWork[kKunaiAnimWordSpeed] = -step;
        fireKunaiAt(boss, outer - layer, py + 1, step, delay, sprite)->animWork[kKunaiAnimWordSpeed] = -step;
    }
    return true;
}

// The sweep's row offset for a step of the 64-step cycle, or false.
bool sweepRow(int32_t m64, int& dy) {
    // The row runs -4 → 4 over m64 9 to 17, back 4 → -4 over 18 to 26, and the same twice more
    // over 41 to 58. The other steps return false.
    if (m64 >= 9 && m64 <= 17) dy = m64 - 13;
    else if (m64 >= 18 && m64 <= 26) dy = 22 - m64;
    else if (m64 >= 41 && m64 <= 49) dy = 45 - m64;
    else if (m64 >= 50 && m64 <= 58) dy = m64 - 54;
    else return false;
    return true;
}

}  // namespace

// Runs phase 02. Every 8 steps she jumps to the player's row. The fan and side-shot cycle is 8
// steps long on LUNATIC only, and 16 otherwise. Wall steps return pose 5 over the fan's pose,
// which is 3 on odd p and 4 on even p.
int32_t mp_sc2_boss4_ebril02(Entity* boss) {
    int32_t pose = 0;
    if (ebrilPrologue(boss, 2, pose)) return pose;
    const int32_t step = boss->moveWork[kPhaseWordStep];
    const int32_t m32 = ebrilMod(step, 32);
    if (m32 == 1 || m32 == 9 || m32 == 17 || m32 == 25) boss->y = ebrilPlayer().y;
    const int p = ebrilMod(step, boss->difficulty == kDifficultyLunatic ? 8 : 16);
    int32_t fanPose = 0;
    if (p >= 1 && p <= 7) {
        fireFan(boss, p);
        fanPose = p % 2 == 1 ? 3 : 4;
    }
    if (p >= 1 && p <= 8) fireSideShots(boss, p);
    const bool wall = fireWall(boss, ebrilMod(step, 16));
    int dy = 0;
    if (sweepRow(ebrilMod(step, 64), dy)) fireSpeedKunai(boss, 1, dy, -1, 0, kSweepSprite);
    return wall ? 5 : fanPose;
}

// ---- phase 03: fire bullets round the edge ----

namespace {

constexpr int kEdge = 4;
// The row she takes in turn at the start of each 20-step cycle.
constexpr int32_t kRowCycle[] = {0, -1, 1, 0, 1, -1};

// A fire bullet, doubled from NORMAL into a two-bullet stream.
void fireEdge(Entity* boss, int x, int y, int dx, int dy) {
    // The second bullet has one more turn of delay, so it trails the first along the same line.
    fireFire(boss, x, y, dx, dy, 4, 0, 0);
    if (boss->difficulty >= kDifficultyNormal) fireFire(boss, x, y, dx, dy, 5, 0, 0);
}

// The mirror pairs of c = 1 .. 17: right edge, top and bottom, left edge.
void fireEdgePair(Entity* boss, int c) {
    // c 1 to 5 cover the right edge, rows 0 to ±4, moving left. c 6 to 13 cover columns 3 down to
    // -4 on the top and bottom edges, moving inward. c 14 to 17 cover the left edge, rows ±3 to 0,
    // moving right. All cells are absolute.
    if (c <= 5) {
        const int r = c - 1;
        fireEdge(boss, kEdge, -r, -1, 0);
        if (r != 0) fireEdge(boss, kEdge, r, -1, 0);
    } else if (c <= 13) {
        const int x = 9 - c;
        fireEdge(boss, x, -kEdge, 0, 1);
        fireEdge(boss, x, kEdge, 0, -1);
    } else {
        const int r = 17 - c;
        fireEdge(boss, -kEdge, -r, 1, 0);
        if (r != 0) fireEdge(boss, -kEdge, r, 1, 0);
    }
}

}  // namespace

// Runs phase 03. At c = 0 of each 20-step cycle she steps to the next row of the cycle. Steps 1 to
// 17 fire the edge pairs, and 18 and 19 are quiet. HARD on even steps, and LUNATIC and above on
// every step, add a fire bullet from column -5 on the player's row moving right.
int32_t mp_sc2_boss4_ebril03(Entity* boss) {
    int32_t pose = 0;
    if (ebrilPrologue(boss, 3, pose)) return pose;
    const int32_t step = boss->moveWork[kPhaseWordStep];
    const int c = ebrilMod(step, 20);
    if (c == 0) {
        const int32_t w = ++boss->moveWork[kEbrilWordCounter];
        boss->y = kRowCycle[ebrilMod(w, 6)];
    }
    if (c >= 1 && c <= 17) {
        fireEdgePair(boss, c);
        pose = 5;
    }
    const int d = boss->difficulty;
    if ((d == kDifficultyHard && step % 2 == 0) || d >= kDifficultyLunatic) {
        fireFire(boss, -5, ebrilPlayer().y, 1, 0, 6, 2, 1);
    }
    return pose;
}

// ---- phase 04: kunai rows and arrows ----

namespace {

constexpr int32_t kRowKunaiSprite = 20;
constexpr int32_t kArrowSprite = 12;

void fireKunaiRow(Entity* boss, int c) {
    // There are 4 + difficulty kunai, from 4 on EASY to 8 on NIGHTMARE. They sit from dx -3 onward
    // on absolute row c - 4, so c = 1 to 7 sweeps rows -3 to 3. Each kunai's delay is two turns
    // more than the last.
    const int n = 4 + std::clamp(boss->difficulty, 0, 4);
    for (int i = 0; i < n; ++i) {
        fireKunaiAt(boss, -3 + i, c - 4, -1, 2 * i, kRowKunaiSprite)->animWork[kKunaiAnimWordSpeed] = 1;
    }
}

bool arrowFires(int c, int d) {
    // Arrows fire at c = 10, also at 12 from NORMAL, at 14 from HARD and at 0 from LUNATIC.
    return c == 10 || (c == 12 && d >= kDifficultyNormal) || (c == 14 && d >= kDifficultyHard) ||
           (c == 0 && d >= kDifficultyLunatic);
}

void fireArrow(Entity* boss) {
    const int d = boss->difficulty;
    // The arrowhead has two kunai at (1, ±1). NORMAL adds a tip on her cell, and HARD adds (2,
    // ±2).
    fireSpeedKunai(boss, 1, -1, -2, 0, kArrowSprite);
    fireSpeedKunai(boss, 1, 1, -2, 0, kArrowSprite);
    if (d >= kDifficultyNormal) fireSpeedKunai(boss, 0, 0, -2, 0, kArrowSprite);
    if (d >= kDifficultyHard) {
        fireSpeedKunai(boss, 2, -2, -2, 0, kArrowSprite);
        fireSpeedKunai(boss, 2, 2, -2, 0, kArrowSprite);
    }
}

}  // namespace

// Runs phase 04. Every 4 steps she takes the player's row. Steps 1 to 7 of each 16 fire kunai rows
// with pose 5, and arrow steps return pose 4.
int32_t mp_sc2_boss4_ebril04(Entity* boss) {
    int32_t pose = 0;
    if (ebrilPrologue(boss, 4, pose)) return pose;
    const int32_t step = boss->moveWork[kPhaseWordStep];
    if (step == 1 || ebrilMod(step, 4) == 1) boss->y = ebrilPlayer().y;
    const int c = ebrilMod(step, 16);
    if (c >= 1 && c <= 7) {
        fireKunaiRow(boss, c);
        return 5;
    }
    if (arrowFires(c, boss->difficulty)) {
        fireArrow(boss);
        return 4;
    }
    return 0;
}

// ---- phase 05: coal golems ----

namespace {

bool volleyFires(int32_t step, int d) {
    // EASY fires on steps ≡ 1, 4 or 6 (mod 8), NORMAL on even steps, and harder levels on every
    // step.
    if (d == kDifficultyEasy) {
        const int32_t m = ebrilMod(step, 8);
        return m == 1 || m == 4 || m == 6;
    }
    if (d == kDifficultyNormal) return step % 2 == 0;
    return true;
}

void fireGolemVolley(Entity* boss, int32_t step) {
    const int d = boss->difficulty;
    const bool high = d >= kDifficultyHard;
    const int32_t w = ++boss->moveWork[kEbrilWordCounter];
    // EASY fixes the speeds at 1, 2 and 2. Higher levels alternate with the counter's parity. For
    // example, w = 3 gives a = 2, b = 3, c = 4 and a column wall at 10 + 3 = 13.
    const int a = d == kDifficultyEasy ? 1 : w % 2 + 1;
    const int b = d == kDifficultyEasy ? 2 : w % 2 + 2;
    const int c = d == kDifficultyEasy ? 2 : w % 2 + 3;
    const int y = boss->y;
    const int32_t m8 = ebrilMod(step, 8);
    // Golems gather on and beside her row, with extra ones from HARD. A full column from rows -3
    // to 3 cycles through columns 10 to 13, and its middle three rows are faster.
    makeGolem(boss, 14, y, b);
    if (high && m8 % 2 == 0) makeGolem(boss, 15, y, c);
    makeGolem(boss, 13, y + 1, a);
    makeGolem(boss, 13, y - 1, a);
    if (high && (m8 == 0 || m8 == 4)) makeGolem(boss, 16, y + 2, a);
    if (high && (m8 == 2 || m8 == 6)) makeGolem(boss, 16, y - 2, a);
    const int column = 10 + ebrilMod(w, 4);
    for (int r : {0, 1, -1}) makeGolem(boss, column, r, b);
    for (int r : {2, 3, -2, -3}) makeGolem(boss, column, r, a);
}

}  // namespace

// Runs phase 05. Over 32 steps she stands at columns 11, 10, 11 and 12. From LUNATIC, every 8
// steps a column of straight bullets comes in from column 16 on rows -3 to 3. The pose is always
// 1.
int32_t mp_sc2_boss4_ebril05(Entity* boss) {
    int32_t pose = 0;
    if (ebrilPrologue(boss, 5, pose)) return pose;
    const int32_t step = boss->moveWork[kPhaseWordStep];
    if (step == 1 || ebrilMod(step, 4) == 1) boss->y = ebrilPlayer().y;
    switch (ebrilMod(step, 32)) {
    case 1: case 17: boss->x = 11; break;
    case 9: boss->x = 10; break;
    case 25: boss->x = 12; break;
    default: break;
    }
    if (volleyFires(step, boss->difficulty)) fireGolemVolley(boss, step);
    if (boss->difficulty >= kDifficultyLunatic && ebrilMod(step, 8) == 1) {
        for (int r = -3; r <= 3; ++r) fireStraight(boss, 16, r);
    }
    return 1;
}

// ---- the coal-golem bullet ----

int32_t mp_coalgolem_bullet(Entity* golem) {
    int32_t* w = golem->moveWork;
    // A golem is harmless by default each turn; only its last state clears the flag again.
    golem->flags |= kEntityNoCollision;
    if (w[kGolemWordState] == kGolemNew) w[kGolemWordState] = kGolemApproaching;
    // While its fuse is above 0, it counts down instead of moving, which holds the stopped golem
    // in place.
    if (w[kGolemWordFuse] > 0) --w[kGolemWordFuse];
    else golem->x -= w[kGolemWordSpeed];
    const Entity& p = ebrilPlayer();
    switch (w[kGolemWordState]) {
    case kGolemApproaching: {
        // Sharing the player's cell or standing right beside it in a row or column stops the
        // golem.
        const bool besideOnRow = golem->y == p.y && std::abs(golem->x - p.x) <= 1;
        const bool besideOnColumn = golem->x == p.x && std::abs(golem->y - p.y) <= 1;
        if (besideOnRow || besideOnColumn) {
            w[kGolemWordState] = kGolemStopped;
            // For example, on NORMAL it stops at turn T with fuse 2. At T+1 the fuse falls to 1
            // and it arms. At T+2 it turns solid and can hit. From T+3 it moves left one column
            // per turn.
            w[kGolemWordFuse] = golem->difficulty == kDifficultyEasy ? 3 : 2;
            w[kGolemWordSpeed] = 1;
        }
        break;
    }
    case kGolemStopped:
        if (w[kGolemWordFuse] == 1) w[kGolemWordState] = kGolemArming;
        break;
    case kGolemArming:
        w[kGolemWordState] = kGolemSolid;
        golem->flags &= ~uint64_t{kEntityNoCollision};
        break;
    case kGolemSolid: golem->flags &= ~uint64_t{kEntityNoCollision}; break;
    default: break;
    }
    return 0;
}

// ---- the chair ----

namespace {

// Drawn without the blinking of consumed objects.
constexpr uint64_t kChairNoBlink = kEntityKnockedOut;
// These flags are set again every move, so a stopped chair keeps them, apart from the collision
// bit that stopChair clears.
constexpr uint64_t kChairFlags = kEntityNoCollision | kEntityNotConsumed | kChairNoBlink;
constexpr int32_t kChairGrazeExtra = 200;
constexpr int64_t kIceGrazeCap = 1100;
constexpr int kChairGrazeParticles = 16;
constexpr double kChairGrazeVolume = 0.8;
constexpr double kChairGrazeRates[] = {0.9, 1.0, 1.1};

// A stopped chair can collide, unlike a sliding one.
void stopChair(Entity* chair) {
    chair->moveWork[kChairWordState] = kChairStopped;
    chair->flags &= ~uint64_t{kEntityNoCollision};
}

// Passing over the chair is worth a graze and then some.
void rewardChairPassOver(Entity* chair) {
    GameControl& g = ebrilGame();
    Entity& p = g.activeWorld().player;
    // The sum is made in 64 bits. Only the ice character is capped at 1100, and the cap can only
    // lower the total.
    int64_t points = int64_t{p.grazePoints} + p.grazeBonus + kChairGrazeExtra;
    if (g.characterType == kCharacterIce) points = std::min(points, kIceGrazeCap);
    p.grazePoints = static_cast<int32_t>(points);
    // Three pings at rates 0.9, 1.0 and 1.1 play together, and 16 graze particles start on the
    // chair's cell.
    for (double rate : kChairGrazeRates) {
        SoundControl::GetInstance().PlaySE(StrCode("graze-ping"), kChairGrazeVolume, rate, -1, 0);
    }
    for (int i = 0; i < kChairGrazeParticles; ++i) {
        Entity* particle = createParticle(StrCode("ap_bullet_graze_particle"));
        particle->x = particle->prevX = chair->x;
        particle->y = particle->prevY = chair->y;
    }
}

}  // namespace

// The chair starts on her cell with no sliding animation and sets off sliding left at kChairSpeed.
Entity* makeEbrilChair(Entity* boss) {
    Entity* chair = createProjectile();
    chair->attackLevel = kChairAttackLevel;
    chair->x = chair->prevX = boss->x;
    chair->y = chair->prevY = boss->y;
    chair->kind = kEbrilFamily;
    chair->spriteId = kChairSprite;
    chair->movementKey = StrCode("mp_ebrilchair");
    chair->animationKey = StrCode("ap_ebrilchair");
    chair->moveWork[kChairWordSpeed] = kChairSpeed;
    chair->moveWork[kChairWordState] = kChairSliding;
    return chair;
}

int32_t mp_ebrilchair(Entity* chair) {
    int32_t* w = chair->moveWork;
    chair->flags |= kChairFlags;
    if (w[kChairWordState] != kChairSliding) return 0;  // stopped: stays, harmless
    const Entity& p = ebrilPlayer();
    const auto onPlayer = [&] { return chair->x == p.x && chair->y == p.y; };
    bool passedOver = false;
    // The chair moves one column at a time, so it cannot skip the player's cell. A player who did
    // not move right this turn stops it at once.
    for (int i = 0; i < w[kChairWordSpeed]; ++i) {
        --chair->x;
        if (!onPlayer()) continue;
        if (p.prevX >= p.x) {
            stopChair(chair);
            return 0;
        }
        // A player who moved right (prevX < x) leaps over it, and the chair keeps sliding. For
        // example, a chair at 8 with speed 3 meets a player who moved 5 → 6 at column 6, goes on
        // to 5, and rewards the pass.
        passedOver = true;
    }
    // Ending its slide on the player stops it there without any reward.
    if (onPlayer()) stopChair(chair);
    else if (passedOver) rewardChairPassOver(chair);
    return 0;
}

void registerSc2Boss4Patterns() {
    // Both the sitting and the standing practice-win keys share mp_sc2_boss4_ebril_win_p. End()
    // closes each array.
    const PatternEntry movement[] = {
        PatternEntry::Movement("mp_sc2_boss4_ebril01", "えぶりるさま01", mp_sc2_boss4_ebril01),
        PatternEntry::Movement("mp_sc2_boss4_ebril02", "えぶりるさま02", mp_sc2_boss4_ebril02),
        PatternEntry::Movement("mp_sc2_boss4_ebril03", "えぶりるさま03", mp_sc2_boss4_ebril03),
        PatternEntry::Movement("mp_sc2_boss4_ebril04", "えぶりるさま04", mp_sc2_boss4_ebril04),
        PatternEntry::Movement("mp_sc2_boss4_ebril05", "えぶりるさま05", mp_sc2_boss4_ebril05),
        PatternEntry::Movement("mp_sc2_boss4_ebril06", "えぶりるさま06", mp_sc2_boss4_ebril06),
        PatternEntry::Movement("mp_sc2_boss4_ebril07", "えぶりるさま07", mp_sc2_boss4_ebril07),
        PatternEntry::Movement("mp_sc2_boss4_ebril08", "えぶりるさま08", mp_sc2_boss4_ebril08),
        PatternEntry::Movement("mp_sc2_boss4_7x7ready", "えぶりるさまpractice開始_7x7", mp_sc2_boss4_7x7ready),
        PatternEntry::Movement("mp_ebrilchair", "えぶりるさまイス", mp_ebrilchair),
        PatternEntry::Movement("mp_coalgolem_bullet", "コールゴーレム", mp_coalgolem_bullet),
        PatternEntry::Movement("mp_ebril_returningBullet", "えぶりるさま06用たま", mp_ebril_returningBullet),
        PatternEntry::Movement("mp_sc2_boss4_ebril_ded", "えぶりるさまやられ", mp_sc2_boss4_ebril_ded),
        PatternEntry::Movement("mp_sc2_boss4_ebril_ded_p", "えぶりるさまやられ/practice", mp_sc2_boss4_ebril_ded_p),
        PatternEntry::Movement("mp_sc2_boss4_ebril_win_p", "えぶりるさまwin/practice", mp_sc2_boss4_ebril_win_p),
        PatternEntry::Movement("mp_sc2_boss4_ebril_sitdown_ded", "えぶりるさま着席やられ", mp_sc2_boss4_ebril_sitdown_ded),
        PatternEntry::Movement("mp_sc2_boss4_ebril_sitdown_win_p", "えぶりるさま着席win/practice",
                               mp_sc2_boss4_ebril_win_p),
        PatternEntry::Movement("mp_sc2_boss4_ebril_stand_ded", "えぶりるさま立ちやられ", mp_sc2_boss4_ebril_stand_ded),
        PatternEntry::Movement("mp_sc2_boss4_ebril_stand_win_p", "えぶりるさま立ちwin/practice",
                               mp_sc2_boss4_ebril_win_p),
        PatternEntry::End(),
    };
    const PatternEntry animation[] = {
        PatternEntry::Animation("ap_ebril", "えぶりるさま", ap_ebril),
        PatternEntry::Animation("ap_firebullet", "炎弾風", ap_firebullet),
        PatternEntry::Animation("ap_ebril_summericebullet", "えぶりるさま氷弾", ap_ebril_summericebullet),
        PatternEntry::Animation("ap_ebrilchair", "えぶりるさまイス", ap_ebrilchair),
        PatternEntry::Animation("ap_coalgolem_bullet", "コールゴーレム", ap_coalgolem_bullet),
        PatternEntry::End(),
    };
    PatternRegistry::GetInstance().addMovementPatterns(movement);
    PatternRegistry::GetInstance().addAnimationPatterns(animation);
}
