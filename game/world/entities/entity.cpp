/*
 * Turn lifecycle and combat arithmetic of the shared entity record. beginTurn snapshots the prev*
 * fields, counts timers down and masks the per-turn flags. traceMovement then marks the grid edges
 * the move crossed, and endTurn runs the post-turn pattern. takeDamage, heal and addPower change
 * HP and [P] in between. reset clears the record byte-wise, which the trivially copyable layout
 * allows.
 */
#include "game/world/entities/entity.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "engine/base/random_generators.h"
#include "engine/media/achievement_registry.h"
#include "engine/media/sound_control.h"
#include "engine/shell/cheat_menu.h"
#include "game/world/entities/game_control.h"
#include "game/world/looks/damage_number.h"
#include "game/world/looks/pattern_registry.h"

namespace {

int sign(int v) { return (v > 0) - (v < 0); }

// Saturates 64-bit results before they are stored back into 32-bit fields.
int clampToInt(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); }

}  // namespace

Entity::Entity() {
    flags = 0;
    reset(0);
}

void Entity::reset(EntityHandle newHandle) {
    // Every field starts from zero, so a reused slot keeps nothing of its
    // last occupant; then the fields with other starting values.
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    handle = newHandle;
    hp = 1000;
    maxHp = 1000;
    attackMultiplier = 1.0;
    heldItem.clear();
    heldItem2.clear();
    wideLevel = 1;
    spearLevel = 1;
    multiLevel = 1;
    chargeGauge = 10;
    prevChargeGauge = 10;
    // Every reset takes one draw from the RNG_dxlib generator.
    randomTag = RNG_dxlib::GetInstance().RangeInclusive(0, 0xFFFFFF);
}

void Entity::beginTurn() {
    prevX = x;
    prevY = y;
    prevHp = hp;
    prevMaxHp = maxHp;
    prevGuardTurns = guardTurns;
    prevAttackLevel = attackLevel;
    prevDefence = defence;
    prevGrazePoints = grazePoints;
    prevPower = power;
    prevChargeCounter = chargeCounter;
    prevIcePoints = icePoints;
    prevKnockRight = knockRight;
    prevKnockLeft = knockLeft;

    knockRight = 0;
    knockLeft = 0;
    noSurvival = 0;

    if (hitTimer > 0) --hitTimer;
    if (itemTimer > 0) --itemTimer;
    if (shieldTimer > 0) --shieldTimer;

    // The upper 32 bits pass through unchanged; only kEntityTurnFlagsKept's bits of the low word
    // survive.
    flags = (flags & 0xFFFFFFFF00000000ULL) | (static_cast<uint32_t>(flags) & kEntityTurnFlagsKept);

    // damageCut lasts one turn unless the held item is the charm, and each turn the held item's
    // use count is refilled from its cooldown.
    if (heldItem.code != kCharmItemCode) damageCut = 0;
    heldItem.useCount = heldItem.cooldown;

    // The pre-turn pattern runs after the snapshot, so its changes count as this turn's.
    if (preTurnKey != 0) PatternRegistry::GetInstance().callMovement(this, preTurnKey);
}

int32_t* Entity::verticalEdge(int leftColumn, int row) {
    // Example: the edge between columns 0 and 1 in row 0 is crossV[4][4]; the edge between columns
    // 4 and 5 gives i 8 and returns null.
    const int i = leftColumn - kEdgeGridMin;
    const int j = row - kEdgeGridMin;
    if (i < 0 || i >= 8 || j < 0 || j >= 9) return nullptr;
    return &crossV[i][j];
}

int32_t* Entity::horizontalEdge(int column, int topRow) {
    const int i = column - kEdgeGridMin;
    const int j = topRow - kEdgeGridMin;
    if (i < 0 || i >= 9 || j < 0 || j >= 8) return nullptr;
    return &crossH[i][j];
}

void Entity::traceMovement() {
    // The grids describe only this turn, so they are zeroed first.
    std::memset(crossV, 0, sizeof crossV);
    std::memset(crossH, 0, sizeof crossH);
    if (flags & kEntityWrapped) return;

    const int dx = x - prevX;
    const int dy = y - prevY;
    const int sx = sign(dx);
    const int sy = sign(dy);
    int wx = prevX;
    int wy = prevY;

    auto markV = [this](int col0, int col1, int row, int value) {
        if (int32_t* e = verticalEdge(std::min(col0, col1), row)) *e = value;
    };
    auto markH = [this](int col, int row0, int row1, int value) {
        if (int32_t* e = horizontalEdge(col, std::min(row0, row1))) *e = value;
    };
    // One unit step of the walker: straight steps mark the edge they cross,
    // a diagonal step all four edges inside the 2 x 2 square it spans.
    auto step = [&](int hx, int hy) {
        // Example: diagonal (1,1) from (0,0) marks the column 0/1 edges in rows 0 and 1 and the
        // row 0/1 edges in columns 0 and 1.
        if (hx != 0) {
            markV(wx, wx + hx, wy, hx);
            if (hy != 0) markV(wx, wx + hx, wy + hy, hx);
        }
        if (hy != 0) {
            markH(wx, wy, wy + hy, hy);
            if (hx != 0) markH(wx + hx, wy, wy + hy, hy);
        }
        wx += hx;
        wy += hy;
    };

    const int ax = std::abs(dx);
    const int ay = std::abs(dy);
    if (dx == 0 || dy == 0 || ax == ay) {
        const int steps = std::max(ax, ay);
        for (int i = 0; i < steps; ++i) step(sx, sy);
        return;
    }
    struct Walk {
        int ax, ay;
        int steps[4][2];  // unit steps in units of (sx, sy); {0, 0} ends the walk
    };
    // Shapes not handled above come from this table, found by |dx| and |dy| and mirrored by the
    // signs. Example: dx 2, dy -1 from (0,0) crosses column 0/1 in row 0 (+1), rows -1/0 in column
    // 1 (-1), then column 1/2 in row -1 (+1). A shape missing from the table leaves the grids at
    // zero.
    static constexpr Walk kWalks[] = {
        {2, 1, {{1, 0}, {0, 1}, {1, 0}, {0, 0}}},
        {2, 3, {{1, 1}, {0, 1}, {1, 1}, {0, 0}}},
        {1, 2, {{0, 1}, {1, 0}, {0, 1}, {0, 0}}},
        {1, 3, {{0, 1}, {1, 1}, {0, 1}, {0, 0}}},
        {3, 1, {{1, 0}, {1, 1}, {1, 0}, {0, 0}}},
        {3, 2, {{1, 1}, {1, 0}, {1, 1}, {0, 0}}},
        // Both end on the current cell.
        {4, 1, {{1, 0}, {1, 1}, {1, 0}, {1, 0}}},
        {1, 4, {{0, 1}, {1, 1}, {0, 1}, {0, 1}}},
    };
    for (const Walk& walk : kWalks) {
        if (walk.ax != ax || walk.ay != ay) continue;
        for (const auto& s : walk.steps) {
            if (s[0] == 0 && s[1] == 0) break;
            step(s[0] * sx, s[1] * sy);
        }
        return;
    }
}

void Entity::endTurn() {
    // The game object is looked up only for the rare entity hit wide.
    if (flags & kEntityWideHit) {
        const GameControl& game = GameControl::GetInstance();
        if (game.characterType == kCharacterFlower) {
            ++wideHitTurns;
            if (isDying() && offRowHits >= 3 && ownRowHits == 0 && !game.simulating) {
                AchievementRegistry::GetInstance().Unlock(StrCode("sc2-wideattack"), 0);
            }
            if (isDying() && wideHitTurns == 1 && prevGuardTurns >= 3 && guardTurns == 0 && !game.simulating) {
                AchievementRegistry::GetInstance().Unlock(StrCode("sc2-multiattack"), 0);
            }
        }
    }
    if (postTurnKey != 0) PatternRegistry::GetInstance().callMovement(this, postTurnKey);
    // The frozen-projectile movement switches keys only after the post-turn pattern has run.
    if (movementKey == StrCode("mp_frozen_projectile_0")) movementKey = StrCode("mp_frozen_projectile_1");
}

int Entity::takeDamage(int amount, bool raw) {
    // The guard flag or godmode blocks the hit outright; otherwise one guard turn absorbs one hit.
    // Neither case starts the hit timer.
    if ((flags & kEntityGuarded) || CheatMenu::IsActive(StrCode("godmode"))) return 0;
    if (guardTurns > 0) {
        --guardTurns;
        return 0;
    }
    int64_t cut = damageCut;
    if (heldItem.code == StrCode("1up")) cut += 200;
    // A cut beyond 1000 would turn the hit into healing.
    cut = std::clamp<int64_t>(cut, 0, 1000);
    int64_t dealt;
    if (raw) {
        // In raw mode, amount 5, defence 2 and cut 0 give 1000 × 3 = 3000, which is 3 HP. Even a
        // fully blocked hit deals 1000 − cut.
        dealt = (1000 - cut) * std::max<int64_t>(1, int64_t{amount} - defence);
    } else {
        // Amount 5000, defence 2 and cut 200 give 800 × 3000 / 1000 = 2400.
        dealt = (1000 - cut) * std::max<int64_t>(1000, int64_t{amount} - int64_t{defence} * 1000) / 1000;
    }
    dealt = std::clamp<int64_t>(dealt, 0, INT_MAX);
    if (dealt > 10 && (damageNumberSetting() & kDamageNumberAll)) {
        createDamageNumber(x, y, static_cast<int>(dealt), kDamageNumberKindPlayer);
    }
    // HP stops at 0, but the returned damage is not capped by the HP that was left.
    hp = clampToInt(std::max<int64_t>(0, int64_t{hp} - dealt));
    hitTimer = (difficulty == kDifficultyEasy || difficulty == kDifficultyNormal) ? 3 : 2;
    return static_cast<int>(dealt);
}

int Entity::heal(int amount, bool wholePoints) {
    if (maxHp <= 0) return 0;
    const int64_t add = wholePoints ? int64_t{amount} * 1000 : int64_t{amount};
    const int before = hp;
    // The gain is the change in hp, which is negative when hp was above maxHp or the amount is
    // negative.
    hp = clampToInt(std::min<int64_t>(int64_t{hp} + add, maxHp));
    const int gain = hp - before;
    if (gain > 10 && (damageNumberSetting() & kDamageNumberHeal)) {
        createDamageNumber(x, y, gain, kDamageNumberKindHeal);
    }
    return gain;
}

void Entity::addPower(int points, int levels, bool direct) {
    // Unless the power is direct, the flower character only fills its counter, with no level and
    // no sound.
    if (characterKind == kCharacterFlower && !direct) {
        chargeCounter += points;
        return;
    }
    const int before = attackLevel;
    if (levels >= 1) {
        attackLevel += levels;
        power += levels;
    }
    power += points;
    // A level that costs nothing (level 0, or 1 on EASY) still takes one [P].
    for (int cost = std::max(1, levelCost(attackLevel)); power >= cost; cost = std::max(1, levelCost(attackLevel))) {
        power -= cost;
        ++attackLevel;
    }
    if (attackLevel != before) {
        SoundControl& sound = SoundControl::GetInstance();
        sound.PlaySE(StrCode("power-up"), 0.7, 1.0, -1, 0);
        sound.PlaySE(StrCode("power-up"), 0.7, 1.75, -1, 0);
    }
    const GameControl& game = GameControl::GetInstance();
    // This check runs on every call, even when no level changed.
    if (game.scenario == 1 && game.characterType == kCharacterFirst && attackLevel >= 30 && !game.simulating) {
        AchievementRegistry::GetInstance().Unlock(StrCode("sc1-power-30"), 0);
    }
}

int Entity::levelCost(int level) const {
    if (characterKind == kCharacterFlower) {
        // Levels below 12 cost 1, levels 12–16 cost 2, level 20 costs 3, and 42 and up cost 10.
        static constexpr int kBandEnds[] = {12, 17, 22, 26, 30, 34, 37, 40, 42};
        int cost = 1;
        for (int end : kBandEnds) {
            if (level < end) return cost;
            ++cost;
        }
        return cost;
    }
    return difficulty == kDifficultyEasy ? level - 1 : level;
}

int Entity::nextLevelCost() const { return levelCost(attackLevel); }

int Entity::chargeReadyPose() const {
    int level;
    switch (chargeType) {
        case 1: level = wideLevel; break;
        case 2: level = spearLevel; break;
        case 3: level = multiLevel; break;
        default: return 5;
    }
    // An unknown chargeType gives 5.
    return level > 4 ? 4 : 5;
}

void killEntity(Entity* entity, bool withSound) {
    // Returning early for a dying entity keeps the sounds from playing twice; the two generator
    // draws happen only when sound is asked for.
    if (entity == nullptr || entity->isDying()) return;
    if (withSound) {
        SoundControl& sound = SoundControl::GetInstance();
        RNG_dxlib& rng = RNG_dxlib::GetInstance();
        const double rate1 = rng.DoubleRange(0.9, 1.1);
        sound.PlaySE(StrCode("enemy-down-1"), 0.9, rate1, -1, 0);
        const double rate2 = rng.DoubleRange(0.9, 1.1);
        sound.PlaySE(StrCode("enemy-down-2"), 0.9, rate2, -1, 0);
    }
    entity->flags |= kEntityDying | kEntityKilled;
}
