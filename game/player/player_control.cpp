/*
 * Runs one beat of the player's turn. The charge readied last turn is taken out of
 * kPlayerChargeState and cleared first. The input bits then choose one action: up with down uses
 * the held item, left with right charges, and anything else moves, two cells while a charge is
 * pending. Only a purely horizontal move sets an attack side, and only then does attack() run: it
 * picks a plain, glove, charge or normal attack and sends every strike through the AttackResolver.
 * After that the turn grows the gauge, counts blocked moves, decays graze points and updates the
 * contact flag, leaving each result in moveWork slots.
 */
#include "game/player/player_control.h"

#include <algorithm>

#include "engine/base/random_generators.h"
#include "engine/base/string_code.h"
#include "engine/media/sound_control.h"
#include "game/player/attack_resolution.h"
#include "game/world/entities/entity.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/entities/game_control.h"

namespace {

// From this section state on (a section over, the last boss phase beaten)
// item and charge inputs are ignored and graze points stop decaying once the
// field is empty.
constexpr int32_t kLastPlayableSectionState = 4;

// Charge sparks made by a charge.
constexpr int kChargeParticles = 16;

constexpr StringCode kGloveChargeSound = StrCode("glove-charge");
constexpr StringCode kFullSpearSound = StrCode("spear-full");

constexpr StringCode kGlove = StrCode("glove");
constexpr StringCode kFlowerCharge = StrCode("flowerCharge");
constexpr StringCode kFlowerGraze = StrCode("flowerGraze");

// A charge type's level from which the charge costs less.
constexpr int32_t kCheapChargeLevel = 5;

// The attack multipliers of the flower charge, plain and charged.
constexpr double kFlowerChargePlain = 0.75;
// Used for any taken charge, glove included; kFlowerChargePlain applies only when no charge was
// taken.
constexpr double kFlowerChargeCharged = 1.6;
constexpr double kGloveFactor = 2.5;
// Factor of the normal attack made in place of a charge attack that finds too little gauge or an
// unknown charge type.
constexpr double kNormalAttackFactor = 1.5;

// One column of a charge type's table, indexed by min(type level, 5).
struct ChargeStep {
    int32_t count;  // wide: row radius; spear: reach; multi: strikes
    double factor;
};

constexpr int kChargeTableLevels = 5;
// Column i serves type level i+1 after stepOf clamps it, so a spear at level 5 or above reaches 7
// cells with factor 2.5, and level 0 reads the first column.
constexpr ChargeStep kWideSteps[kChargeTableLevels] = {{1, 0.9}, {1, 1.0}, {2, 1.0}, {2, 1.2}, {3, 1.2}};
constexpr ChargeStep kSpearSteps[kChargeTableLevels] = {{1, 1.5}, {1, 2.0}, {2, 2.0}, {2, 2.5}, {7, 2.5}};
constexpr ChargeStep kMultiSteps[kChargeTableLevels] = {{3, 0.5}, {3, 0.6}, {4, 0.5}, {4, 0.6}, {5, 0.5}};

GameControl& game() {
    return GameControl::GetInstance();
}

bool holds(const Entity& player, StringCode item) {
    return player.heldItem.code == item;
}

// Returns 0 for any chargeType outside wide, spear and multi; stepOf then reads the first column.
int32_t typeLevel(const Entity& player) {
    switch (player.chargeType) {
        case kChargeWide:
            return player.wideLevel;
        case kChargeSpear:
            return player.spearLevel;
        case kChargeMulti:
            return player.multiLevel;
        default:
            return 0;
    }
}

// Clamps the level to 1..5 before indexing: level 8 reads table[4] and level 0 reads table[0], so
// the index never leaves the table.
const ChargeStep& stepOf(const ChargeStep (&table)[kChargeTableLevels], int32_t level) {
    return table[std::clamp(level, 1, kChargeTableLevels) - 1];
}

void countDown(int32_t& mark) {
    mark = std::max(mark - 1, 0);
}

// True only when every bit of `pair` is set, such as up and down pressed on the same beat.
bool bothSet(uint32_t bits, uint32_t pair) {
    return (bits & pair) == pair;
}

// Item use is ignored after the last playable section state and is always ignored for the ice
// character.
void useItem(Entity& p) {
    if (game().sectionState > kLastPlayableSectionState || game().characterType == kCharacterIce) return;
    p.useHeldItem();
}

// takenCharge is the state playerTurn has already cleared, so a second press while a charge is
// pending loses that charge and readies nothing new.
void charge(Entity& p, int32_t takenCharge) {
    if (game().sectionState > kLastPlayableSectionState) return;
    if (takenCharge != kChargeNone) {
        // A second charge throws the first away, at the price of a missed beat.
        p.moveWork[kPlayerDoubleCharge] = 1;
        game().beatMissPenalty(false);
        return;
    }
    // Stored for the next turn, when playerTurn reads it back as takenCharge; holding the glove
    // upgrades it to kChargeGloveReady.
    p.moveWork[kPlayerChargeState] = kChargeReady;
    for (int i = 0; i < kChargeParticles; ++i) {
        Entity* spark = createParticle(StrCode("ap_charge_particle"));
        spark->x = spark->prevX = p.x;
        spark->y = spark->prevY = p.y;
    }
    if (holds(p, kGlove)) {
        SoundControl::GetInstance().PlaySE(kGloveChargeSound, 1.0, 1.0, -1, 0);
        p.moveWork[kPlayerChargeState] = kChargeGloveReady;
    }
}

// Moves `step` cells by the input bits, left, right, up, down in turn; a
// purely horizontal move sets the attack side.
void move(Entity& p, uint32_t bits, int32_t step) {
    // Left and right together never reach this function, because that pair is a charge, so only
    // one horizontal branch runs. A diagonal move leaves the attack side at the 0 playerTurn set,
    // so it never attacks.
    const GameControl& g = game();
    const bool vertical = (bits & (kInputUp | kInputDown)) != 0;
    if (bits & kInputLeft) {
        // Clamped to the field: with a step of 2 from one cell inside the right edge, x stops on
        // fieldExtentRight.
        p.x = std::max(p.x - step, -g.fieldExtentLeft);
        if (!vertical) p.moveWork[kPlayerAttackSide] = -1;
    }
    if (bits & kInputRight) {
        p.x = std::min(p.x + step, g.fieldExtentRight);
        if (!vertical) p.moveWork[kPlayerAttackSide] = +1;
    }
    if (bits & kInputUp) p.y = std::max(p.y - step, -g.fieldExtentUp);
    if (bits & kInputDown) p.y = std::min(p.y + step, g.fieldExtentDown);
    // Kept so playerTurn can tell a move that was pressed but blocked.
    p.moveWork[kPlayerMoveBits] = static_cast<int32_t>(bits);
}

// What one attack of the turn came to.
struct AttackOutcome {
    int32_t hits = 0;          // enemies hit over all calls
    int32_t hittingCalls = 0;  // calls that hit something
    bool gaugeSpent = false;   // a charge attack was made or tried: the gauge does not grow
};

// Carries the values every strike of the turn shares: side, combo and the flower multiplier.
struct AttackContext {
    Entity& p;
    const AttackResolver& resolve;
    int32_t side;
    int32_t combo;
    double multiplier;
};

// The final multiplier is the context multiplier times the step factor, for example a charged
// flower 1.6 × spear 2.5 = 4.0.
int32_t strike(const AttackContext& a, int32_t kind, int32_t reach, int32_t row, int32_t extraLevel,
               double factor) {
    return a.resolve(a.side, a.combo, kind, reach, row, extraLevel, a.multiplier * factor);
}

// One strike on the player's own row, with reach 0 and no extra level; it counts as one hitting
// call when anything was hit.
AttackOutcome single(const AttackContext& a, int32_t kind, double factor) {
    const int32_t hits = strike(a, kind, 0, kAttackOwnRow, 0, factor);
    return {hits, hits > 0 ? 1 : 0, false};
}

// The gauge pays for a charge attack that hit; a spear on a full gauge also
// shields the player from bullets this turn.
void payCharge(Entity& p, int32_t cost) {
    // The gauge is capped at twice the cost first. A spear shields only when the gauge was at
    // least twice the cost: with cost 5 and gauge 11, the cap gives 10, the shield is set and 5
    // remains.
    p.chargeGauge = std::min(p.chargeGauge, 2 * cost);
    if (p.chargeType == kChargeSpear && p.chargeGauge == 2 * cost && p.itemTimer <= 1) {
        p.itemTimer = 1;
        SoundControl& sound = SoundControl::GetInstance();
        sound.PlaySE(kFullSpearSound, 0.8, 1.23, -1, 0);
        sound.PlaySE(kFullSpearSound, 1.0, 1.33, -1, 0);
    }
    p.chargeGauge -= cost;
}

AttackOutcome chargeAttack(const AttackContext& a, int32_t cost) {
    Entity& p = a.p;
    const int32_t level = typeLevel(p);
    // Levels above 5 add strength to wide and spear strikes; multi strikes pass 0.
    const int32_t extra = std::max(0, level - kCheapChargeLevel);
    AttackOutcome out;
    out.gaugeSpent = true;
    if (p.chargeType == kChargeWide) {
        const ChargeStep& s = stepOf(kWideSteps, level);
        // Level 3 wide (count 2) strikes rows y-2 through y+2, five calls, yet adds at most one
        // hitting call to the combo.
        for (int32_t row = p.y - s.count; row <= p.y + s.count; ++row)
            out.hits += strike(a, kAttackWide, 0, row, extra, s.factor);
        out.hittingCalls = out.hits > 0 ? 1 : 0;
    } else if (p.chargeType == kChargeSpear) {
        const ChargeStep& s = stepOf(kSpearSteps, level);
        out.hits = strike(a, kAttackSpear, s.count, kAttackOwnRow, extra, s.factor);
        out.hittingCalls = out.hits > 0 ? 1 : 0;
    } else {
        const ChargeStep& s = stepOf(kMultiSteps, level);
        // Multi strikes use successive kinds and stop at the first miss; each strike that hits
        // adds one to the combo.
        for (int32_t i = 0; i < s.count; ++i) {
            const int32_t hits = strike(a, kAttackMulti + i, 0, kAttackOwnRow, 0, s.factor);
            if (hits <= 0) break;
            out.hits += hits;
            ++out.hittingCalls;
        }
    }
    // The gauge is paid only when something was hit, but gaugeSpent is already true, so a charge
    // attack that misses still stops this turn's gauge growth.
    if (out.hits > 0) {
        p.moveWork[kPlayerAttackShown] = p.chargeType;
        payCharge(p, cost);
    }
    return out;
}

AttackOutcome attackByCharge(const AttackContext& a, int32_t takenCharge, int32_t cost) {
    Entity& p = a.p;
    switch (takenCharge) {
        case kChargeNone:
            return single(a, kAttackPlain, 1.0);
        case kChargeGloveReady: {
            const AttackOutcome out = single(a, kAttackGlove, kGloveFactor);
            if (out.hits > 0)
                p.moveWork[kPlayerAttackShown] = RNG_dxlib::GetInstance().RangeInclusive(0, 1) == 0
                                                     ? kGloveAttackShownA
                                                     : kGloveAttackShownB;
            return out;
        }
        case kChargeReady: {
            // An unknown charge type or a gauge below the cost gives a normal attack;
            // kPlayerAttackShown still receives chargeType when it hits.
            const bool knownType = p.chargeType >= kChargeWide && p.chargeType <= kChargeMulti;
            if (knownType && p.chargeGauge >= cost) return chargeAttack(a, cost);
            // Too little gauge: a normal attack in place of the charge attack.
            const AttackOutcome out = single(a, kAttackNormal, kNormalAttackFactor);
            if (out.hits > 0) p.moveWork[kPlayerAttackShown] = p.chargeType;
            return out;
        }
        default:
            // Any other state returns an empty outcome with gaugeSpent false, so the gauge still
            // grows.
            return {};
    }
}

AttackOutcome attack(Entity& p, int32_t takenCharge, const AttackResolver& resolve) {
    if (p.hitTimer > 0) p.moveWork[kPlayerCombo] = 0;  // a hit breaks the combo
    p.moveWork[kPlayerAttackShown] = kNoAttackShown;
    const int32_t cost = chargeCost(p);
    const int32_t savedLevel = p.attackLevel;
    double multiplier = 1.0;
    if (holds(p, kFlowerCharge))
        multiplier = takenCharge == kChargeNone ? kFlowerChargePlain : kFlowerChargeCharged;
    const AttackContext a{p, resolve, p.moveWork[kPlayerAttackSide], p.moveWork[kPlayerCombo], multiplier};
    const AttackOutcome out = attackByCharge(a, takenCharge, cost);
    // attackLevel goes back to its value before the attack, so changes made during the strikes do
    // not outlast them.
    p.attackLevel = savedLevel;
    if (out.hits > 0) {
        // The combo grows by hitting calls, not by hits: three multi strikes that hit add 3.
        p.moveWork[kPlayerCombo] += out.hittingCalls;
    } else {
        // The drawing shows an attack only when it hit.
        p.moveWork[kPlayerCombo] = 0;
        p.moveWork[kPlayerAttackSide] = 0;
    }
    return out;
}

bool enemyInPlay() {
    for (const Entity& e : game().activeWorld().enemies)
        if (e.isLive() && !e.isDying() && !(e.flags & kEntityGuarded)) return true;
    return false;
}

// Graze points fall after a few turns without gain, faster the longer they idle.
void decayGraze(Entity& p) {
    if (p.grazePoints <= 0) return;
    const GameControl& g = game();
    const bool ice = g.characterType == kCharacterIce;
    int32_t& idle = p.moveWork[kPlayerGrazeIdle];
    // Idle restarts when graze points beat last turn's end value, or power rose, or (ice only) ice
    // points rose. A gaining turn therefore leaves idle at 1 after the increment below.
    if (p.grazePoints > p.moveWork[kPlayerLastGraze] || p.power > p.prevPower ||
        (ice && p.icePoints > p.prevIcePoints))
        idle = 0;
    // After the last playable section state, with no enemy in play, idle stops growing and nothing
    // decays.
    if (g.sectionState > kLastPlayableSectionState && !enemyInPlay()) return;
    ++idle;
    if (ice) {
        // Ice loses (idle-1)/3 per turn from idle 4: 1 point at idle 4, 2 at idle 7.
        if (idle >= 4) p.grazePoints -= (idle - 1) / 3;
    } else if (holds(p, kFlowerGraze)) {
        if (idle >= 4) p.grazePoints -= p.grazePoints / 25 + 1;
    } else if (idle >= 3) {
        // Normally, from idle 3: 300 points drop by 300/15+1 = 21 to 279. The flower rule above
        // starts at idle 4 and takes 300/25+1 = 13.
        p.grazePoints -= p.grazePoints / 15 + 1;
    }
    p.grazePoints = std::max(p.grazePoints, 0);
}

}  // namespace

int32_t chargeCost(const Entity& player) {
    const bool knownType = player.chargeType >= kChargeWide && player.chargeType <= kChargeMulti;
    // An unknown charge type always costs 5.
    return knownType && typeLevel(player) >= kCheapChargeLevel ? 4 : 5;
}

int32_t chargeGaugeCap(const Entity& player) {
    // 11 at cost 5 and 9 at cost 4, one more than two charge attacks need.
    return 2 * chargeCost(player) + 1;
}

int32_t playerTurn(Entity* player, const AttackResolver& resolve) {
    Entity& p = *player;
    // A dying player's turn changes nothing.
    if (p.isDying()) return 0;

    // A charge lasts exactly one following turn.
    const int32_t takenCharge = p.moveWork[kPlayerChargeState];
    p.moveWork[kPlayerChargeState] = kChargeNone;
    countDown(p.moveWork[kPlayerItemUsed]);
    countDown(p.moveWork[kPlayerItemRefused]);
    countDown(p.moveWork[kPlayerDoubleCharge]);
    p.moveWork[kPlayerMoveBits] = 0;
    // Cleared before the action so only a horizontal move made this turn sets a side and leads to
    // an attack.
    p.moveWork[kPlayerAttackSide] = 0;

    const uint32_t bits = p.inputBits;
    if (bothSet(bits, kInputUp | kInputDown))
        useItem(p);
    else if (bothSet(bits, kInputLeft | kInputRight))
        charge(p, takenCharge);
    else
        move(p, bits, takenCharge != kChargeNone ? 2 : 1);

    // The gauge as it stood before this turn's payment or growth.
    p.prevChargeGauge = p.chargeGauge;
    AttackOutcome outcome;
    if (p.moveWork[kPlayerAttackSide] != 0)
        outcome = attack(p, takenCharge, resolve);
    else
        p.moveWork[kPlayerCombo] = 0;

    if (!outcome.gaugeSpent) p.chargeGauge = std::min(p.chargeGauge + 1, chargeGaugeCap(p));

    // The move counts as blocked only if a direction was pressed, the position equals prevX/prevY
    // and no attack hit; anything else resets both slots.
    if (p.moveWork[kPlayerMoveBits] != 0 && p.x == p.prevX && p.y == p.prevY && outcome.hits == 0) {
        ++p.moveWork[kPlayerBlockedTurns];
    } else {
        p.moveWork[kPlayerMoveBits] = 0;
        p.moveWork[kPlayerBlockedTurns] = 0;
    }

    decayGraze(p);
    // The glove floor is applied after decay and before kPlayerLastGraze is stored, so next turn's
    // gain test compares against the floored value.
    if (holds(p, kGlove)) p.grazePoints = std::max(p.grazePoints, kGloveGrazeFloor);
    p.moveWork[kPlayerLastGraze] = p.grazePoints;

    // kEntityContactSeen follows the shared-cell flags on every turn, cleared as soon as neither
    // is set.
    if (p.flags & (kEntitySharedCellBoss | kEntitySharedCellPlayer))
        p.flags |= kEntityContactSeen;
    else
        p.flags &= ~kEntityContactSeen;
    return 0;
}

int32_t mp_player(Entity* player) {
    GameControl& g = game();
    // Binds the resolver to the game control so each strike reaches resolveAttack.
    return playerTurn(player, [&g](int32_t direction, int32_t combo, int32_t kind, int32_t reach, int32_t row,
                                   int32_t extraLevel, double multiplier) {
        return resolveAttack(g, direction, combo, kind, reach, row, extraLevel, multiplier);
    });
}
