#pragma once
// What every boss fight shares. A boss is an ordinary enemy of the live
// world whose movement key names its current phase; a phase handler runs
// once a turn through the pattern registry and returns the pose its draw
// pattern shows. Around the phases each boss has a defeat handler ("_ded"),
// a practice defeat handler ("_ded_p"), a practice victory handler
// ("_win_p") and a next-phase selector; this file holds their shared bodies,
// the phase prologue, the step counter, the chase and the bullet maker, and
// the shared parts of the boss draw. Each boss file supplies a profile and
// the few hooks that differ.
#include <cstdint>
#include <span>

#include "engine/base/string_code.h"
#include "game/world/entities/entity.h"
#include "game/world/entities/game_control.h"
#include "game/world/looks/look_helpers.h"

class DrawField;

// Pattern words of a phase handler.
inline constexpr int kPhaseWordSetUp = 0;  // 0 until the phase's first turn has run, then 1
inline constexpr int kPhaseWordStep = 1;   // +1 at the start of every turn: the first turn sees 1
// Pattern word of "_ded", "_ded_p" and "_win_p": the turns spent there.
inline constexpr int kEndWordTurns = 0;
// Pattern word the next-phase selector keeps across its clearing: set once
// it has reported a phase count past the boss's phase keys.
inline constexpr int kSelectorWordReported = 18;
// Pattern word of the practice spawner that asks it to show the boss display again.
inline constexpr int kPracticeWordShowDisplay = 16;

// HP of a boss between the selector and its phase's first turn.
inline constexpr int32_t kBossPlaceholderHp = 9999;
// The training stage of the boss rush and the training section of a whole fight.
inline constexpr int32_t kTrainingBossRushStage = 99;
inline constexpr int32_t kTrainingWholeFightSection = 99;
// The shake a kill raises.
inline constexpr double kBossKillShake = 40.0;
// A kill's heart pickups.
inline constexpr int kHeartsBeforeLastPhase = 2;
inline constexpr int kHeartsInBossRush = 3;
// "_win_p" walks the boss home at most this many columns a turn.
inline constexpr int kWinWalkColumns = 7;
// "_win_p" turns: the failure report, the player's restore, the restart.
inline constexpr int kWinReportTurn = 1;
inline constexpr int kWinRestoreTurn = 4;
inline constexpr int kWinRestartTurn = 8;
// "_ded" and "_ded_p" run the selector from this turn, three turns after the kill.
inline constexpr int kDefeatSelectorTurn = 4;
// "_ded_p" restarts a practised whole fight from this turn.
inline constexpr int kPracticeRestartTurn = 7;
// The charge-attack achievement wants this share of the phase's max HP.
inline constexpr float kChargeAchievementShare = 0.8f;

using NextPhaseSelector = void (*)(Entity* boss);

// What a boss Part fixes about a boss.
struct BossProfile {
    const char* displayName;
    StringCode markerCode;        // StrCode of the boss's lower-case short name
    int markerSlots;              // marker slots filled at the fight's start, one per phase
    StringCode bossCode;          // the boss's code in the training records
    StringCode bgm;
    StringCode spriteFamily;
    StringCode drawKey;
    std::span<const StringCode> phaseKeys;  // phase 01 first
    int32_t phaseHp;
    int32_t startX, startY;
    int32_t defeatedPose;         // returned by "_ded" and "_ded_p"
    int32_t winPose;              // returned by "_win_p" once home
    bool chargeAchievement;       // "_ded" tests "sc1-charge-attack" (scenario-1 bosses)
    StringCode dedKey, dedPracticeKey, winPracticeKey;
    NextPhaseSelector nextPhase;
};

// The Entity fields the boss handlers use, under the names the boss Parts
// give them. A view: it owns nothing and is made afresh in each handler.
class BossPhaseState {
public:
    explicit BossPhaseState(Entity& boss) : e_(boss) {}

    Entity& entity() { return e_; }
    uint64_t& flags() { return e_.flags; }
    bool has(uint64_t flag) const { return (e_.flags & flag) != 0; }
    bool killedThisTurn() const { return has(kEntityKilled); }
    int32_t& x() { return e_.x; }
    int32_t& y() { return e_.y; }
    int32_t& hp() { return e_.hp; }
    int32_t& maxHp() { return e_.maxHp; }
    int32_t& chargeDamage() { return e_.chargeDamageTaken; }
    int32_t difficulty() const { return e_.difficulty; }
    int32_t& phasesCleared() { return e_.phasesCleared; }
    int32_t phaseCount() const { return e_.phaseCount; }
    int32_t& word(int i) { return e_.moveWork[i]; }
    double& real(int i) { return e_.moveWorkReal[i]; }
    int32_t& step() { return word(kPhaseWordStep); }
    StringCode& movementKey() { return e_.movementKey; }

    // The phase's first turn sets all four HP fields.
    void setPhaseHp(int32_t value);
    // Every pattern and animation word and real to 0.
    void clearWorkAreas();

private:
    Entity& e_;
};

// The signed remainder of a step by a phase's period: a negative step gives
// -(period - 1) .. 0.
int32_t bossStepRemainder(int32_t step, int32_t period);

// The prologue of every phase handler, `phaseNumber` counting from 1. True
// when the handler must return `pose` at once (the boss was killed this turn
// and has gone to "_ded"); otherwise the step counter has advanced and the
// phase's own action follows.
bool runPhasePrologue(Entity* boss, const BossProfile& profile, int phaseNumber, int32_t& pose);

// One row toward the player's row (the first entity of the active world);
// none when they are equal.
void moveTowardPlayerRow(Entity* boss);

// What a boss bullet is: its sprite and patterns.
struct BossBulletKind {
    StringCode family;
    StringCode spriteId;
    StringCode movementKey;
    StringCode animationKey;
};

// Whether the maker tests the row offset against the field's rows.
enum class RowTest { kNone, kFieldRows };

// A projectile at the boss's cell + (dx, dy), drawn leaving the boss, attack
// level 1. With the row test, a dy outside the field's row bounds discards it
// at once and the result is null. A full pool gives its dummy.
Entity* fireBossBullet(Entity* boss, const BossBulletKind& kind, int dx, int dy, RowTest test);

// The shared bodies of the end handlers; each returns the pose.
int32_t runBossDefeat(Entity* boss, const BossProfile& profile);
// Whether a boss rush won in "_ded_p" unlocks what a won fight unlocks.
enum class BossRushUnlock { kUnlock, kNone };
int32_t runBossPracticeDefeat(Entity* boss, const BossProfile& profile,
                              BossRushUnlock unlock = BossRushUnlock::kUnlock);
int32_t runBossPracticeWin(Entity* boss, const BossProfile& profile);
// "_win_p" without its simulation test and its pose: the walk home to
// (homeX, start row), the report, the player's restore and the restart.
void runBossPracticeWinTurn(Entity* boss, const BossProfile& profile, int32_t homeX);
// The next-phase selector's shared body over the profile's phase keys.
void runNextPhaseSelector(Entity* boss, const BossProfile& profile);

// The boss's drawn position: previous cell to cell, eased out over 7 frames.
ScreenPoint bossDrawnPosition(const Entity& boss);
// The hop of a boss whose cell changed this turn: 20 pixels up over the
// first 7 frames, back down over the next 8; 0 from frame 15.
double bossHopOffset(int frame);
// The aura behind a boss: three rings of the family, turning over the first
// 20 frames of a beat, fading in over the first 30 frames the boss is
// unguarded in its phase (counted in animation word 12).
void drawBossAura(Entity* boss, DrawField* field, StringCode auraFamily, double x, double y, int frame);
// The boss's sprite at priority 11, then its HP bar and guard break at (x, y).
void drawBossBody(Entity* boss, DrawField* field, double x, double y, StringCode spriteId);
// The won fight's draw: the defeat animation from (x, y) with the boss's
// animation real 12 as its angle, and the current pose's sprite until the
// animation ends.
void drawBossDefeat(Entity* boss, DrawField* field, double x, double y);
