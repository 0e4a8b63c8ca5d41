/*
 * Implements the machinery that all boss fights share: the phase prologue, the end handlers, the
 * next-phase selector, the bullet maker and the draw helpers. Each function reads and writes the
 * boss Entity through a fresh BossPhaseState view and the GameControl singleton, and keeps no
 * state of its own. In a fight, a phase handler calls runPhasePrologue every turn. On the kill
 * turn the prologue moves the boss to its defeat key. The defeat handler counts turns, then either
 * finishes the fight or calls the profile's selector. The selector writes the next phase key and
 * clears the work words, so the next phase's first turn runs setUpPhase again.
 */
#include "game/bosses/boss_phase.h"

#include <algorithm>
#include <cstring>

#include "engine/base/log.h"
#include "engine/base/look_basics.h"
#include "engine/media/achievement_registry.h"
#include "engine/media/draw_field.h"
#include "game/hud/hud_state.h"
#include "game/hud/stage_hud.h"
#include "game/player/random_drops.h"
#include "game/training/training_sections.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/entities/game_control.h"
#include "game/world/looks/defeat_motions.h"
#include "game/world/looks/particle_looks.h"
#include "game/world/looks/pattern_registry.h"
#include "game/world/progress/unlock_registry.h"
#include "game/world/rhythm/turn_resolution.h"

namespace {

constexpr StringCode kChargeAchievement = StrCode("sc1-charge-attack");
constexpr StringCode kMasteryMedalMovement = StrCode("mp_mastery_medal_particle");
constexpr StringCode kPracticeSpawnerLook = StrCode("ap_spawner_practiceMode");

// The unlock every boss defeat grants.
constexpr StringCode kBossClearedUnlock = UnlockPracticeMode;

constexpr uint64_t kDropToTheRight = kEntityDirectDamage;  // bit 31, read by dropPickup
// The selector clears these flags, so a new phase starts neither guarded nor dying.
constexpr uint64_t kSelectorClearedFlags = kEntityGuarded | kEntityDying;

constexpr int kBulletAttackLevel = 1;

// The boss's drawn position eases over this many frames after a turn.
constexpr double kBossGlideFrames = 7.0;
constexpr int kBossPriority = 11;
// Passed to drawEnemyHPBar as the bar's clearance from the boss's drawn point.
constexpr int kHpBarClearance = 60;
// Index into animWorkReal that carries the defeat animation's angle from one frame to the next.
constexpr int kDefeatAngleReal = 12;

constexpr int kAuraPriority = 10;
// Index into animWork. The selector's clearWorkAreas zeroes it, so the aura fades in again at each
// new phase.
constexpr int kAuraWordFrames = 12;
constexpr double kAuraAlpha = 120.0;
constexpr double kAuraFadeFrames = 30.0;
constexpr double kAuraTurnFrames = 20.0;
// One aura ring: its scale, the angle in degrees it reaches once the turn's easing completes, and
// the divisor applied to kAuraAlpha.
struct BossAuraRing {
    double scale;
    double turn;          // degrees over one beat's turn
    double alphaDivisor;
};
// At full fade-in the three rings draw at alpha 120, 60 and 30 (120/1, 120/2, 120/4), turning 180,
// -120 and 60 degrees.
constexpr BossAuraRing kBossAuraRings[] = {
    {1.0, 180.0, 1.0},
    {1.25, -120.0, 2.0},
    {1.5, 60.0, 4.0},
};

constexpr double kHopHeight = 20.0;
constexpr int kHopRiseFrames = 7;
constexpr double kHopFallFrames = 8.0;

GameControl& game() { return GameControl::GetInstance(); }

// A boss rush is a training run whose stage is kTrainingBossRushStage. Outside training the stage
// value is ignored.
bool inBossRush() { return game().training && game().trainingStage == kTrainingBossRushStage; }

// Uses max so that a larger shake already running is not shortened. Simulated turns leave the
// screen alone.
void raiseKillShake() {
    GameControl& g = game();
    if (!g.simulating) g.screenShake = std::max(g.screenShake, kBossKillShake);
}

// The kill's pickups: hearts before the last phase; on the last only in the
// boss rush, thrown to the right when the boss stands left of column 0.
void dropKillPickups(Entity* boss) {
    // Runs on the kill turn, before runBossDefeat counts the phase, so the +1 counts the phase
    // being lost. With phaseCount 2: phasesCleared 0 gives 1 >= 2, false, so two hearts drop;
    // phasesCleared 1 makes it the last phase.
    const bool lastPhase = boss->phasesCleared + 1 >= boss->phaseCount;
    if (!lastPhase) {
        for (int i = 0; i < kHeartsBeforeLastPhase; ++i) dropPickup(boss, 0, kSmallPickupHeart);
        return;
    }
    if (!inBossRush()) return;
    if (boss->x < 0) boss->flags |= kDropToTheRight;
    for (int i = 0; i < kHeartsInBossRush; ++i) dropPickup(boss, 0, kSmallPickupHeart);
}

// The first turn of a phase: the boss display at the fight's start, the
// section entry, the phase's HP and start cell.
void setUpPhase(BossPhaseState& s, const BossProfile& p, int phaseNumber) {
    GameControl& g = game();
    // phaseNumber counts from 1, so phase 1 reads phaseKeys[0].
    const StringCode phaseKey = p.phaseKeys[static_cast<size_t>(phaseNumber - 1)];
    // Only a real fight's first phase sets the display. It fills min(markerSlots,
    // kBossMarkerCount) slots with the marker code and leaves the rest 0. In practice the spawner
    // shows the display instead (see askPracticeDisplay).
    if (phaseNumber == 1 && !g.training) {
        StringCode markers[kBossMarkerCount] = {};
        for (int i = 0; i < p.markerSlots && i < kBossMarkerCount; ++i) markers[i] = p.markerCode;
        hudState().setBossDisplay(p.displayName, markers);
    }
    enterBossSection(p.bossCode, phaseKey);
    s.setPhaseHp(p.phaseHp);
    // Setting the set-up word to 1 keeps this from running again until clearWorkAreas zeroes it.
    // The step is reset to 0 so that the prologue's increment gives 1 on this first turn. Word 2
    // is reset as well; Tovia's phase 02 uses it as its wobble counter.
    s.word(kPhaseWordSetUp) = 1;
    s.word(kPhaseWordStep) = 0;
    s.word(2) = 0;
    s.x() = p.startX;
    s.y() = p.startY;
}

// The won fight: finished, the stage script told, the practice unlocked.
void finishFight(Entity* boss, BossRushUnlock unlock = BossRushUnlock::kUnlock) {
    GameControl& g = game();
    // The finished flag is set even in simulation, so the draw switches to the defeat animation.
    // The section state, turn limit and unlock are only written in real play.
    boss->flags |= kEntityFinished;
    if (g.simulating) return;
    g.sectionState = kSectionStateBossWon;
    g.turnLimit = g.currentTurn;
    if (unlock == BossRushUnlock::kUnlock) unlockContent(kBossClearedUnlock, false);
}

void testChargeAchievement(BossPhaseState& s) {
    const GameControl& g = game();
    if (g.simulating || g.scenario != 1 || g.characterType != kCharacterFirst) return;
    // Compared in float. With maxHp 400, the charge damage must reach 320. Only scenario 1 with
    // the first character is tested.
    if (static_cast<float>(s.chargeDamage()) >= kChargeAchievementShare * static_cast<float>(s.maxHp())) {
        AchievementRegistry::GetInstance().Unlock(kChargeAchievement, 0);
    }
}

// The practice spawner shows the boss display again at its next turn.
void askPracticeDisplay() {
    const GameControl& g = game();
    if (g.simulating || !g.training) return;
    // If no spawner carries that look, nothing is asked.
    if (Entity* spawner = findSpawnerByAnimation(kPracticeSpawnerLook)) {
        spawner->moveWork[kPracticeWordShowDisplay] = 1;
    }
}

// The kill turn in practice: bullets gone, and for a whole fight the phase
// counted; then the section's result is reported.
void practiceKillTurn(BossPhaseState& s) {
    const GameControl& g = game();
    cancelAllProjectiles();
    raiseKillShake();
    // Only a practised whole fight counts phases and spends markers.
    if (g.trainingSection == kTrainingWholeFightSection) {
        ++s.phasesCleared();
        hudState().spendBossMarker();
    }
    s.word(kEndWordTurns) = 0;
    if (g.trainingStage == kTrainingBossRushStage) {
        recordTrainingSection();
    } else if (g.trainingSection == kTrainingWholeFightSection && s.phasesCleared() < s.phaseCount()) {
        recordTrainingSection();
    } else {
        finishTrainingSectionCleared();
    }
}

// "_win_p"'s walk home: toward its column one cell at a time, row 0.
void walkHome(BossPhaseState& s, const BossProfile& p, int32_t homeX) {
    // Moves at most kWinWalkColumns columns a turn and stops on homeX. For example, from x 20
    // toward 9 the boss reaches 13 after one turn and 9 after the next. The row snaps to the start
    // row at once.
    for (int i = 0; i < kWinWalkColumns && s.x() != homeX; ++i) s.x() += s.x() < homeX ? 1 : -1;
    s.y() = p.startY;
}

}  // namespace

void BossPhaseState::setPhaseHp(int32_t value) {
    // The previous HP and max HP are set equal to the new ones, so a new phase starts with no
    // difference between them.
    e_.hp = e_.maxHp = e_.prevHp = e_.prevMaxHp = value;
}

// Also zeroes moveWork, which includes kPhaseWordSetUp and the end handlers' turn count. That is
// what makes the next phase run setUpPhase and the next end handler count from 0.
void BossPhaseState::clearWorkAreas() {
    std::fill(std::begin(e_.moveWork), std::end(e_.moveWork), 0);
    std::fill(std::begin(e_.moveWorkReal), std::end(e_.moveWorkReal), 0.0);
    std::fill(std::begin(e_.animWork), std::end(e_.animWork), 0);
    std::fill(std::begin(e_.animWorkReal), std::end(e_.animWorkReal), 0.0);
}

// C++ % truncates, so the result takes the sign of step. For example, 40 % 16 gives 8 and -40 % 16
// gives -8.
int32_t bossStepRemainder(int32_t step, int32_t period) { return step % period; }

// On the kill turn the boss-turn flag is not set and the step does not advance. The defeat key is
// written to movementKey and run at once through the registry, so the defeat handler's first turn
// is this same kill turn and also sees the killed flag.
bool runPhasePrologue(Entity* boss, const BossProfile& profile, int phaseNumber, int32_t& pose) {
    BossPhaseState s(*boss);
    if (s.killedThisTurn()) {
        dropKillPickups(boss);
        s.movementKey() = profile.dedKey;
        pose = PatternRegistry::GetInstance().callMovement(boss, profile.dedKey);
        return true;
    }
    s.flags() |= kEntityBossTurn;
    if (s.word(kPhaseWordSetUp) == 0) setUpPhase(s, profile, phaseNumber);
    ++s.step();
    return false;
}

void moveTowardPlayerRow(Entity* boss) {
    // The chase reads the active world's player row, one row per call. The homing amulet uses it
    // too.
    const int playerRow = game().activeWorld().player.y;
    if (boss->y < playerRow) ++boss->y;
    else if (boss->y > playerRow) --boss->y;
}

Entity* fireBossBullet(Entity* boss, const BossBulletKind& kind, int dx, int dy, RowTest test) {
    Entity* bullet = createProjectile();
    bullet->attackLevel = kBulletAttackLevel;
    bullet->x = boss->x + dx;
    bullet->y = boss->y + dy;
    // The previous cell is the boss's cell, so the bullet is drawn gliding out of the boss.
    bullet->prevX = boss->x;
    bullet->prevY = boss->y;
    bullet->kind = kind.family;
    bullet->spriteId = kind.spriteId;
    bullet->movementKey = kind.movementKey;
    bullet->animationKey = kind.animationKey;
    if (test == RowTest::kFieldRows) {
        const GameControl& g = game();
        // The row bounds are the field's extents above and below the boss's row. A rejected bullet
        // has its flags and handle zeroed before null is returned. With RowTest::kNone the caller
        // always gets the created entity.
        if (dy < -g.fieldExtentUp || dy > g.fieldExtentDown) {
            bullet->flags = 0;
            bullet->handle = 0;
            return nullptr;
        }
    }
    return bullet;
}

int32_t runBossDefeat(Entity* boss, const BossProfile& profile) {
    GameControl& g = game();
    // A simulated turn returns pose 0 without counting anything.
    if (g.simulating) return 0;
    // In training, the defeat key forwards to the practice defeat key, so one key serves both
    // modes.
    if (g.training) return PatternRegistry::GetInstance().callMovement(boss, profile.dedPracticeKey);
    BossPhaseState s(*boss);
    if (s.killedThisTurn()) {
        cancelAllProjectiles();
        raiseKillShake();
        ++s.phasesCleared();
        hudState().spendBossMarker();
        // The count is reset on the kill turn and incremented to 1 just below. The selector
        // therefore runs from turn 4, three turns after the kill.
        s.word(kEndWordTurns) = 0;
    }
    ++s.word(kEndWordTurns);
    if (profile.chargeAchievement) testChargeAchievement(s);
    // Once every phase is cleared, the fight is finished on every later turn as well. Otherwise
    // the profile's selector is called each turn from turn kDefeatSelectorTurn on.
    if (s.phasesCleared() >= s.phaseCount()) {
        finishFight(boss);
    } else if (s.word(kEndWordTurns) >= kDefeatSelectorTurn) {
        profile.nextPhase(boss);
    }
    return profile.defeatedPose;
}

int32_t runBossPracticeDefeat(Entity* boss, const BossProfile& profile, BossRushUnlock unlock) {
    BossPhaseState s(*boss);
    if (s.killedThisTurn()) practiceKillTurn(s);
    ++s.word(kEndWordTurns);
    // The count holds while a mastery medal is shown.
    if (findParticleByMovement(kMasteryMedalMovement) != nullptr && s.word(kEndWordTurns) > 1) {
        --s.word(kEndWordTurns);
    }
    if (s.phasesCleared() >= s.phaseCount()) {
        if (inBossRush()) {
            finishFight(boss, unlock);
        } else if (s.word(kEndWordTurns) >= kPracticeRestartTurn) {
            // The whole fight starts again from phase 01 on the next turn.
            s.phasesCleared() = 0;
            askPracticeDisplay();
        }
    } else if (s.word(kEndWordTurns) >= kDefeatSelectorTurn) {
        profile.nextPhase(boss);
    }
    return profile.defeatedPose;
}

int32_t runBossPracticeWin(Entity* boss, const BossProfile& profile) {
    if (game().simulating) return 0;
    runBossPracticeWinTurn(boss, profile, profile.startX);
    // Compares the previous cell, not the current one, with the start cell.
    const bool home = boss->prevX == profile.startX && boss->prevY == profile.startY;
    return home ? profile.winPose : 0;
}

void runBossPracticeWinTurn(Entity* boss, const BossProfile& profile, int32_t homeX) {
    GameControl& g = game();
    BossPhaseState s(*boss);
    // The turn count lives in moveWork and is cleared along with everything else. It is then
    // raised to 1, so the report falls on the first turn, the restore on turn 4 and the restart
    // from turn 8.
    if (s.word(kEndWordTurns) == 0) s.clearWorkAreas();
    walkHome(s, profile, homeX);
    cancelAllProjectiles();
    const int turn = ++s.word(kEndWordTurns);
    if (turn == kWinReportTurn) finishTrainingSectionFailed();
    if (turn == kWinRestoreTurn) g.restoreBossStartPlayer(true);
    // Set every turn, so drawBossAura's fade counter stays still while the boss walks home.
    s.flags() |= kEntityGuarded;
    // Only a whole fight resets phasesCleared. Otherwise the selector re-selects the phase the
    // current count indexes, which is the practised one.
    if (turn >= kWinRestartTurn) {
        if (g.trainingSection == kTrainingWholeFightSection) {
            s.phasesCleared() = 0;
            askPracticeDisplay();
        }
        profile.nextPhase(boss);
    }
}

void runNextPhaseSelector(Entity* boss, const BossProfile& profile) {
    BossPhaseState s(*boss);
    // Word 18 is in moveWork, so it is read before clearWorkAreas and written back after it.
    const bool reported = s.word(kSelectorWordReported) != 0;
    s.flags() &= ~kSelectorClearedFlags;
    s.clearWorkAreas();
    // A placeholder until setUpPhase writes the phase's HP on its first turn.
    s.hp() = s.maxHp() = kBossPlaceholderHp;
    s.chargeDamage() = 0;
    const int32_t next = s.phasesCleared();
    // phasesCleared is the index of the next phase. For Tovia's two keys, 0 selects tovia01, 1
    // selects tovia02, and 2 falls out of range and leaves the movement key unchanged. The row is
    // set to 0 here; the column waits for setUpPhase.
    if (next >= 0 && static_cast<size_t>(next) < profile.phaseKeys.size()) {
        s.movementKey() = profile.phaseKeys[static_cast<size_t>(next)];
        s.y() = 0;
        return;
    }
    // A phase count past the known keys leaves the boss defeated for good;
    // say so once, so the wrong count shows.
    if (!reported) {
        Log::Error("runNextPhaseSelector", "%s: no phase after %d cleared (phase count %d, %zu phase keys).",
                   profile.displayName, next, s.phaseCount(), profile.phaseKeys.size());
    }
    s.word(kSelectorWordReported) = 1;
}

ScreenPoint bossDrawnPosition(const Entity& boss) {
    const ScreenPoint from = cellScreenPosition(boss.prevX, boss.prevY);
    const ScreenPoint to = cellScreenPosition(boss.x, boss.y);
    // The ease factor runs over framesSinceTurn / 7. At frame 0 the boss is drawn at its previous
    // cell.
    const double f = EaseOutQuad01(game().framesSinceTurn / kBossGlideFrames);
    return ScreenPoint{from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f};
}

// Negative values are upward. Frames 0 to 6 rise with the ease toward -20. From frame 7 the fall
// is -20 + 20·u², with u = (frame - 7) / 8 clamped. For example, frame 11 gives u 0.5, which gives
// -15, and frame 15 gives 0.
double bossHopOffset(int frame) {
    if (frame < kHopRiseFrames)
        return -kHopHeight * EaseOutQuad01(frame / static_cast<double>(kHopRiseFrames));
    const double u = Clamp01((frame - kHopRiseFrames) / kHopFallFrames);
    return -kHopHeight + kHopHeight * u * u;
}

void drawBossAura(Entity* boss, DrawField* field, StringCode auraFamily, double x, double y, int frame) {
    int32_t& frames = boss->animWork[kAuraWordFrames];
    // The counter rises once per draw while the boss is unguarded. The aura is drawn only once it
    // is above 0.
    if ((boss->flags & kEntityGuarded) == 0) ++frames;
    if (frames <= 0) return;
    // The alpha ramps linearly: 15 counted frames give 120 × 0.5 = 60, and 30 or more give the
    // full 120.
    const double a = kAuraAlpha * Clamp01(frames / kAuraFadeFrames);
    const double t = Clamp01(frame / kAuraTurnFrames);
    // This is the smoothstep 3t² - 2t³. For example, frame 10 gives t 0.5 and turn 0.5, so the
    // first ring stands at 90 degrees.
    const double turn = (3.0 - 2.0 * t) * t * t;
    for (const BossAuraRing& ring : kBossAuraRings) {
        field->queueSprite({.family = auraFamily, .priority = kAuraPriority, .x = x, .y = y,
                            .scaleX = ring.scale, .scaleY = ring.scale, .angle = ring.turn * turn,
                            .originX = 0.5, .originY = 0.5, .blendMode = kBlendAdd,
                            .blendParam = static_cast<int>(a / ring.alphaDivisor)});
    }
}

void drawBossBody(Entity* boss, DrawField* field, double x, double y, StringCode spriteId) {
    field->queueSprite({.family = boss->kind, .id = spriteId, .priority = kBossPriority, .x = x, .y = y,
                        .originX = 0.5, .originY = 0.5});
    // The HP bar and guard break take whole pixels, so the eased position is truncated.
    const int wholeX = static_cast<int>(x);
    const int wholeY = static_cast<int>(y);
    drawEnemyHPBar(boss, wholeX, wholeY, kHpBarClearance, 1.0, 1.0);
    drawGuardBreak(boss, field, wholeX, wholeY, game().framesSinceTurn);
}

void drawBossDefeat(Entity* boss, DrawField* field, double x, double y) {
    // The angle is read from animWorkReal[12] and stored back after the defeat animation call, so
    // it carries from frame to frame.
    double angle = boss->animWorkReal[kDefeatAngleReal];
    const bool ended = playDefeatAnimation(boss, field, x, y, angle, false, false, 0, 1.0);
    boss->animWorkReal[kDefeatAngleReal] = angle;
    if (ended) return;
    // A positive pose is used as the sprite id; otherwise id 0 is drawn.
    const StringCode sprite = boss->pose > 0 ? static_cast<StringCode>(boss->pose) : 0;
    field->queueSprite({.family = boss->kind, .id = sprite, .priority = kBossPriority, .x = x, .y = y,
                        .angle = angle, .originX = 0.5, .originY = 0.5});
}
