#include "game/player/ice_character.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <iterator>

#include "engine/base/string_code.h"
#include "engine/media/sound_control.h"
#include "game/world/entities/entity.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/entities/game_control.h"
#include "game/world/looks/pattern_registry.h"
#include "game/world/rhythm/character_turn_rules.h"

namespace {

// ---- the charge scale ----

// The charge curve, piecewise linear through these points; flat beyond the last.
struct CurvePoint {
    double points;
    double value;
};
constexpr CurvePoint kChargeCurve[] = {
    {0.0, 0.0},
    {100'000.0, 100.0},
    {300'000.0, 200.0},
    {700'000.0, 300.0},
};

// The charge cap by the ice level: each row applies from its level on.
struct CapRow {
    double fromLevel;
    double cap;
};
constexpr CapRow kChargeCaps[] = {
    {1.0, 100.0},
    {3.0, 120.0},
    {9.0, 150.0},
    {15.0, 200.0},
};

// While a freeze is armed every change of charge is scaled by this.
constexpr double kArmedFreezeScale = 0.4;
// Amounts above this make the charge unlimited.
constexpr double kUnlimitedAmount = 9999.0;

// ---- milestones of the charge ----

constexpr const char* kChargeReadySound = "ice-charge-ready";
constexpr const char* kLevelUpSound = "ice-level-up";

// Colours of the attention particle (the 0x01000000 bit marks a colour as set).
constexpr int kReadyColour = 0x01FFFFFF;
constexpr int kFullColour = 0x018866FF;
constexpr int kHalfColour = 0x0100FFFF;

struct Milestone {
    double value;     // reached when the charge value rises from below to at least this
    int sizePercent;  // the attention particle's final size
    int colour;
    int alpha;
    int floorParticles;
};
constexpr Milestone kReadyMilestone = {30.0, 400, kReadyColour, 255, 3};
constexpr Milestone kFullMilestone = {90.0, 330, kFullColour, 180, 6};
constexpr Milestone kHalfMilestone = {60.0, 330, kHalfColour, 180, 4};

// ---- ice levels ----

// The whole levels that grant maximum HP once more each time they are reached.
constexpr int kBonusLevels[] = {6, 18};
// The maximum HP granted at those levels, in thousandths, by the player's difficulty.
constexpr int kLevelBonusByDifficulty[] = {5000, 4000, 3000, 2000, 2000};
// Thresholds closer than this split the level at their middle.
constexpr double kThresholdEpsilon = 1e-7;

// ---- the pre-turn hook ----

// The player's work integers the hook reads and writes.
constexpr int kRefusedMark = 4;
constexpr int kUsedMark = 10;
constexpr int kPendingDagger = 12;
// After the last boss phase play inputs no longer count.
constexpr int kLastPlayableSectionState = 4;
constexpr double kPassiveCharge = 0.75;

GameControl& game() { return GameControl::GetInstance(); }

bool isIceCharacter() { return game().characterType == kCharacterIce; }

double chargeCurve(double points) {
    if (points <= kChargeCurve[0].points) return kChargeCurve[0].value;
    for (size_t i = 1; i < std::size(kChargeCurve); ++i) {
        const CurvePoint& lo = kChargeCurve[i - 1];
        const CurvePoint& hi = kChargeCurve[i];
        if (points <= hi.points) {
            return lo.value + (hi.value - lo.value) * (points - lo.points) / (hi.points - lo.points);
        }
    }
    return kChargeCurve[std::size(kChargeCurve) - 1].value;
}

double chargeCap(double iceLevel) {
    double cap = kChargeCaps[0].cap;
    for (const CapRow& row : kChargeCaps)
        if (iceLevel >= row.fromLevel) cap = row.cap;
    return cap;
}

// Any live projectile of the active world carrying a freeze detonator as its pre-turn hook.
bool freezeArmed() {
    for (const Entity& e : game().activeWorld().projectiles)
        if (e.isLive() && e.preTurnKey == kFreezeDetonatorKey) return true;
    return false;
}

Entity* particleOnCell(StringCode animationKey, const Entity& at) {
    Entity* p = createParticle(animationKey);
    p->x = p->prevX = at.x;
    p->y = p->prevY = at.y;
    return p;
}

void showMilestone(const Entity& player, const Milestone& m) {
    Entity* attention = particleOnCell(StrCode("ap_character_attention_particle"), player);
    attention->kind = player.kind;
    attention->spriteId = player.spriteId;
    attention->animWork[1] = m.sizePercent;
    attention->animWork[2] = m.colour;
    attention->animWork[3] = m.alpha;
    for (int i = 0; i < m.floorParticles; ++i) particleOnCell(StrCode("ap_frozen_floor_particle"), player);
}

bool crossed(double before, double after, const Milestone& m) { return before < m.value && m.value <= after; }

// The sound and particles of the charge values passed by one change.
void playChargeMilestones(const Entity& player, double before, double after) {
    if (crossed(before, after, kReadyMilestone)) {
        SoundControl::GetInstance().PlaySE(StrCode(kChargeReadySound), 0.66, 2.0, -1, 0);
        showMilestone(player, kReadyMilestone);
    }
    if (crossed(before, after, kFullMilestone)) {
        showMilestone(player, kFullMilestone);
    } else if (crossed(before, after, kHalfMilestone)) {
        showMilestone(player, kHalfMilestone);
    }
}

int wholeLevel(int points) { return static_cast<int>(iceLevelOfPoints(points)); }

int levelBonus(int difficulty) {
    const int last = static_cast<int>(std::size(kLevelBonusByDifficulty)) - 1;
    return kLevelBonusByDifficulty[std::clamp(difficulty, 0, last)];
}

void announceLevelUp(const Entity& player) {
    SoundControl& sound = SoundControl::GetInstance();
    sound.PlaySE(StrCode(kLevelUpSound), 0.7, 1.0, -1, 0);
    sound.PlaySE(StrCode(kLevelUpSound), 0.7, 1.75, -1, 0);
    particleOnCell(StrCode("ap_dorena_powerup_describe_particle"), player);
}

// Maximum HP for every bonus level passed on the way from `oldLevel` up to `newLevel`.
void grantLevelBonuses(Entity& player, int oldLevel, int newLevel) {
    const int bonus = levelBonus(player.difficulty);
    for (int level : kBonusLevels) {
        if (oldLevel < level && level <= newLevel) {
            player.hp += bonus;
            player.maxHp += bonus;
        }
    }
}

// The dagger prepared last turn is thrown now, or discarded when the input
// is a charge or an item input (the throw is refused).
void settlePendingDagger(Entity& player) {
    if (player.moveWork[kPendingDagger] == 0) return;
    if (player.inputBits == kInputCharge || player.inputBits == kInputItem) {
        player.moveWork[kRefusedMark] = 2;
        if (Entity* dagger = getProjectilePtr(static_cast<EntityHandle>(player.moveWork[kPendingDagger]))) {
            dagger->flags = 0;
        }
    } else {
        PatternRegistry::GetInstance().callItemPattern(&player, nullptr, StrCode("mpItem_dorenaIceDagger_2"));
    }
    player.moveWork[kPendingDagger] = 0;
}

// The extra passive charge of the easier difficulties, less the fuller the charge.
double difficultyCharge(const Entity& player) {
    const double v = iceChargeValue(&player);
    switch (player.difficulty) {
        case kDifficultyEasy: return 2.25 - 2.0 * std::clamp(v / 50.0, 0.0, 1.0);
        case kDifficultyNormal: return 0.5 - 0.5 * std::clamp(v / 30.0, 0.0, 1.0);
        default: return 0.0;
    }
}

// A mark freshly set to 1 by the runner becomes 2: the turn control counts it
// down later in this same turn, and it must stay visible for a whole turn.
void holdFreshMark(int32_t& mark, int32_t before) {
    if (before == 0 && mark == 1) mark = 2;
}

void useItemAtTurnStart(Entity& player) {
    const int32_t refusedBefore = player.moveWork[kRefusedMark];
    const int32_t usedBefore = player.moveWork[kUsedMark];
    player.useHeldItem();
    holdFreshMark(player.moveWork[kUsedMark], usedBefore);
    holdFreshMark(player.moveWork[kRefusedMark], refusedBefore);
}

}  // namespace

double iceLevelOfPoints(int points) {
    const int32_t* t = iceLevelThresholds;
    int k = 0;
    while (k < kIceLevelCount && t[k] <= points) ++k;
    k = std::max(k, 1);
    if (k >= kIceLevelCount) return static_cast<double>(kIceLevelCount);
    const double span = static_cast<double>(t[k]) - t[k - 1];
    if (span < kThresholdEpsilon) return k + 0.5;
    return k + std::clamp((static_cast<double>(points) - t[k - 1]) / span, 0.0, 1.0);
}

void setIceLevel(Entity* player, double level) {
    if (player == nullptr || !isIceCharacter()) return;
    const int32_t* t = iceLevelThresholds;
    if (!(level > 1.0)) {  // a level that is not a number counts as the lowest
        player->icePoints = 0;
    } else if (level >= kIceLevelCount) {
        player->icePoints = t[kIceLevelCount - 1];
    } else {
        const int k = static_cast<int>(level - 1.0);
        player->icePoints = static_cast<int32_t>(t[k] + (t[k + 1] - t[k]) * (level - (k + 1)));
    }
}

double iceChargeValue(const Entity* player) {
    if (player == nullptr) return 0.0;
    if (player->chargeCounter >= kIceChargeUnlimitedFrom) return kIceChargeUnlimitedValue;
    const double cap = chargeCap(iceLevelOfPoints(player->icePoints));
    return std::min(cap, chargeCurve(player->chargeCounter));
}

void addIceCharge(Entity* player, bool silent, double amount) {
    if (player == nullptr || !isIceCharacter()) return;
    const double before = iceChargeValue(player);
    if (freezeArmed()) amount *= kArmedFreezeScale;
    if (amount > kUnlimitedAmount) {
        player->chargeCounter = kIceChargeUnlimited;
    } else if (player->chargeCounter < kIceChargeCeiling) {
        // No floor but the type's: a large loss must not overflow the counter.
        const double sum = std::trunc(amount * kIceChargePerUnit + player->chargeCounter);
        player->chargeCounter = static_cast<int32_t>(std::clamp(sum, static_cast<double>(INT32_MIN),
                                                                static_cast<double>(kIceChargeCeiling)));
    }
    if (!silent) playChargeMilestones(*player, before, iceChargeValue(player));
}

void addIcePoints(Entity* player, int points) {
    if (player == nullptr || !isIceCharacter()) return;
    const int oldLevel = wholeLevel(player->icePoints);
    const int64_t sum = int64_t{player->icePoints} + points;
    player->icePoints = static_cast<int32_t>(std::clamp<int64_t>(sum, 0, INT32_MAX));
    const int newLevel = wholeLevel(player->icePoints);
    if (oldLevel == newLevel) return;
    if (newLevel > oldLevel) announceLevelUp(*player);
    player->attackLevel = newLevel / 2 + 5;
    grantLevelBonuses(*player, oldLevel, newLevel);
}

int32_t frozenProjectileTurn(Entity* entity) {
    entity->flags |= kEntityGuarded | kEntityNoCollision | kEntityDirectDamage;
    return 0;
}

int32_t mp_player_dorena_pre(Entity* player) {
    if (player->isDying()) return 0;
    settlePendingDagger(*player);
    if (game().sectionState > kLastPlayableSectionState) return 0;
    addIceCharge(player, false, kPassiveCharge);
    addIceCharge(player, false, difficultyCharge(*player));
    if ((player->inputBits & kInputItem) == kInputItem) useItemAtTurnStart(*player);
    return 0;
}

namespace {

// The charge for taking a hit: less the more the character holds already,
// nothing on the two hardest difficulties.
void chargeForHit(Entity& player) {
    double c;
    switch (game().difficulty) {
        case kDifficultyEasy: c = 15; break;
        case kDifficultyNormal: c = 10; break;
        case kDifficultyHard: c = 6; break;
        default: return;
    }
    addIceCharge(&player, false, c - c * std::clamp(iceChargeValue(&player) / 30.0, 0.0, 1.0));
}

void chargeForGrazes(Entity& player, double amount) { addIceCharge(&player, false, amount); }

}  // namespace

void registerIceTurnRules() {
    registerCharacterTurnRules(kCharacterIce, {.afterHit = chargeForHit, .grazeCharge = chargeForGrazes});
    registerFreezeSpreadStep(propagateFreeze);
}
