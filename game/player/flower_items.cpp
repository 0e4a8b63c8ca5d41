// The flower items: the cash-in of the flower counter and the fourteen
// effects a level can run, with their sparkles and description notices.
#include "game/player/flower_items.h"

#include <algorithm>
#include <climits>
#include <iterator>

#include "engine/base/string_code.h"
#include "engine/media/achievement_registry.h"
#include "engine/media/sound_control.h"
#include "game/player/flower_tables.h"
#include "game/player/held_item_runner.h"
#include "game/player/player_control.h"
#include "game/player/player_patterns.h"
#include "game/world/entities/entity.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/entities/game_control.h"
#include "game/world/looks/pattern_registry.h"

namespace {

// The look of the description notices. spawnPowerupDescription uses it both to create a new notice
// and to find the notices already shown, so every notice it handles carries this look.
constexpr StringCode kDescriptionLook = StrCode("ap_flower_powerup_describe_particle");
constexpr StringCode kItemGetLook = StrCode("ap_itemget_particle");
// Unlocked by celebratePayout only for a table with a non-zero flag and at least 9 full cycles,
// outside the tutorial scenario and outside simulation.
constexpr StringCode kSuperchargeAchievement = StrCode("sc2-supercharge-flower");
// The scenario number in which the supercharge achievement is never unlocked.
constexpr int kTutorialScenario = 0;
constexpr int32_t kHpUnit = 1000;  // the player's HP is kept in thousandths

// Sparkle colours.
constexpr int32_t kPowerYellow = 0xFFFF00;
constexpr int32_t kMaxHpMagenta = 0xFF00FF;
constexpr int32_t kWideBlue = 0x4433FF;
constexpr int32_t kSpearRed = 0xFF2222;
constexpr int32_t kMultiGreen = 0x00FF00;
constexpr int32_t kHealCyan = 0x00EEFF;
constexpr int32_t kGrazeOrange = 0xFF3300;
constexpr int32_t kShieldBlue = 0x0088FF;

// Plays a sound effect named by plain text; the name becomes a StringCode on each call, which lets
// payout rows and effects hold their sounds as text.
void playSE(const char* name, double volume, double rate) {
    SoundControl::GetInstance().PlaySE(StrCode(name), volume, rate, -1, 0);
}

// The heal sound at a given playback rate; the effects pick different rates (0.7, 1.1, 1.6) so
// that each sounds distinct.
void playHealSound(double rate) { playSE("heal", 1.0, rate); }

// The payout count n of the cash-in in progress. The effects read n from this slot and not from an
// argument, so applyFlowerLevel must write the slot before it runs them.
int32_t payouts(const Entity& player) { return player.moveWork[kFlowerPayoutSlot]; }

// a + b, held within the range of the field.
int32_t addClamped(int32_t a, int64_t b) {
    // Adds in 64 bits, then clamps. For example, a = INT32_MAX - 1 and b = 5 give INT32_MAX
    // instead of wrapping to a negative value.
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{a} + b, INT32_MIN, INT32_MAX));
}

// The shake and payout sound of a cash-in, by the full cycles it paid.
struct PayoutRow {
    // The fewest full cycles that select this row.
    int32_t minCycles;
    double shake;  // 0: none
    const char* sound;
};
// Rows run from the highest minCycles down, and the first row at or below the cycle count wins.
// For example, 4 cycles pass over 9, 7 and 5, then take the row for 3: shake 11 and
// "flower-payout-3".
constexpr PayoutRow kPayoutRows[] = {
    {9, 33.0, "flower-payout-6"},
    {7, 20.0, "flower-payout-5"},
    {5, 16.0, "flower-payout-4"},
    {3, 11.0, "flower-payout-3"},
    {2, 7.0, "flower-payout-2"},
    {1, 4.0, "flower-payout-1"},
    {0, 0.0, "flower-payout-0"},
};

// Any count of 0 or more stops at the last row at the latest. A negative count falls through the
// loop to the same row, which has no shake.
const PayoutRow& payoutRowFor(int32_t fullCycles) {
    for (const PayoutRow& row : kPayoutRows)
        if (fullCycles >= row.minCycles) return row;
    return kPayoutRows[std::size(kPayoutRows) - 1];
}

// Runs the level's effects; the largest result.
int32_t runLevelEffects(const FlowerLevel& level, Entity* player) {
    PatternRegistry& registry = PatternRegistry::GetInstance();
    // Slot 0 is always called, even when it holds 0. Later slots are called only when non-zero,
    // and the result is their numeric maximum, so which result code wins depends on the codes'
    // values.
    int32_t result = registry.callItemPattern(player, nullptr, level.effect[0]);
    for (int i = 1; i < kFlowerEffectSlots; ++i)
        if (level.effect[i] != 0) result = std::max(result, registry.callItemPattern(player, nullptr, level.effect[i]));
    return result;
}

// What a paid cash-in adds: the achievement of a big payout, the shake and
// the payout sound.
void celebratePayout(const FlowerTable& table, int32_t fullCycles) {
    GameControl& g = GameControl::GetInstance();
    // More than 8 cycles means at least 9, the same count that selects the top payout row.
    const bool bigPayout = table.flag != 0 && fullCycles > 8;
    if (bigPayout && g.scenario != kTutorialScenario && !g.simulating)
        AchievementRegistry::GetInstance().Unlock(kSuperchargeAchievement, 0);
    const PayoutRow& row = payoutRowFor(fullCycles);
    // The shake only raises the current screen shake and never lowers it. The payout sound below
    // still plays while simulating.
    if (row.shake > 0.0 && !g.simulating) g.screenShake = std::max(g.screenShake, row.shake);
    playSE(row.sound, 1.0, 1.0);
}

// One charge-attack type as the flower effects see it.
struct ChargeKind {
    int32_t type;
    // A pointer to the Entity member that holds this type's level, so the same code reaches
    // wideLevel, spearLevel or multiLevel through p.*level.
    int32_t Entity::*level;
    int32_t colour;
    // The description kinds shown when switching to this type and when raising its level.
    int32_t switchedKind, levelUpKind;
};
constexpr ChargeKind kWideKind{kChargeWide, &Entity::wideLevel, kWideBlue, kDescribeToWide, kDescribeWideUp};
constexpr ChargeKind kSpearKind{kChargeSpear, &Entity::spearLevel, kSpearRed, kDescribeToSpear, kDescribeSpearUp};
constexpr ChargeKind kMultiKind{kChargeMulti, &Entity::multiLevel, kMultiGreen, kDescribeToMulti, kDescribeMultiUp};

// The kind of a charge type: spear and multi their own, anything else wide.
const ChargeKind& chargeKindOf(int32_t type) {
    // Any type other than spear or multi, an unknown one included, maps to the wide kind.
    if (type == kChargeSpear) return kSpearKind;
    if (type == kChargeMulti) return kMultiKind;
    return kWideKind;
}

// Raises the type's level by n when it is the current type; otherwise
// switches to it and raises the level by the payouts beyond the first.
int32_t chargeAttackEffect(Entity* player, const ChargeKind& kind) {
    Entity& p = *player;
    const int32_t n = payouts(p);
    // A reference into the player, so the clamped additions below write straight to the player's
    // level field.
    int32_t& level = p.*kind.level;
    // Example with n = 3: if this type is already current, its level rises by 3. Otherwise the
    // player switches to it and the level rises by 2. With n of 1 or 0 the effect only switches.
    if (p.chargeType == kind.type) {
        level = addClamped(level, n);
        playSE("charge-type-swoosh", 1.0, 0.8);
        playSE("charge-type-swoosh", 1.0, 0.6);
        spawnPowerupDescription(player, kind.levelUpKind, level);
    } else {
        p.chargeType = kind.type;
        playSE("charge-type-swoosh", 0.6, 0.6);
        playSE("charge-type-chime", 1.0, 1.0);
        if (n > 1) level = addClamped(level, n - 1);
        spawnPowerupDescription(player, kind.switchedKind, level);
    }
    spawnItemGetParticles(player, kind.colour, 4);
    // Both branches report the flower as used, so applyFlowerLevel goes on to deduct the counter.
    return kItemResultFlowerUsed;
}

int32_t maxHpEffect(Entity* player, int32_t healPerPayout) {
    Entity& p = *player;
    const int32_t n = payouts(p);
    // The maximum is raised by n whole HP (kHpUnit each), and only when it is positive. The heal
    // below gets healPerPayout x n exactly as computed; for example, the weak variant with n = 3
    // passes 3.
    if (p.maxHp > 0) p.maxHp = addClamped(p.maxHp, int64_t{kHpUnit} * n);
    p.heal(addClamped(0, int64_t{healPerPayout} * n), true);
    playHealSound(0.7);
    spawnItemGetParticles(player, kMaxHpMagenta, 4);
    spawnPowerupDescription(player, kDescribeMaxHpUp, n);
    return kItemResultFlowerUsed;
}

// Adds `perPayout` x n guard turns, never past the flowers' limit and never
// taking turns away; the notice only when some were gained.
int32_t shieldEffect(Entity* player, int32_t perPayout) {
    Entity& p = *player;
    const int32_t before = p.guardTurns;
    const int64_t wanted = int64_t{before} + int64_t{perPayout} * payouts(p);
    // Example: before 2, perPayout 3, n 2 gives 8 wanted, capped at kFlowerGuardTurnsMax. The
    // outer max keeps a count already above the cap, so the count never drops.
    p.guardTurns = std::max<int32_t>(before, static_cast<int32_t>(std::min<int64_t>(wanted, kFlowerGuardTurnsMax)));
    spawnItemGetParticles(player, kShieldBlue, 2);
    const int32_t gained = p.guardTurns - before;
    // With no turns gained, the sparkles still appear, but no notice does.
    if (gained > 0) spawnPowerupDescription(player, kDescribeGuardTurns, gained);
    return kItemResultFlowerUsed;
}

// The share of the maximum HP one payout of the percent heal restores, by
// difficulty (EASY first), and the percent it shows.
struct HealRate {
    double share;
    int32_t percent;
};
// Indexed by difficulty, from EASY to the hardest of five.
constexpr HealRate kHealRates[] = {{1.0, 100}, {0.75, 75}, {0.6, 60}, {0.5, 50}, {0.4, 40}};

const HealRate& healRateOf(int32_t difficulty) {
    const int last = static_cast<int>(std::size(kHealRates)) - 1;
    // Out-of-range difficulties clamp: a negative one uses EASY's full share, and anything above 4
    // uses the 40 % row.
    return kHealRates[std::clamp(difficulty, 0, last)];
}

}  // namespace

// Example: counter 25 and threshold 10 give n = 2. If the effects report the flower as used, 20 is
// deducted and 5 remains. A missing level returns refused and changes nothing.
int32_t applyFlowerLevel(const FlowerTable& table, Entity* player) {
    Entity& p = *player;
    const int32_t counter = p.chargeCounter;
    // The full cycles come from the whole counter before any deduction, and they choose the
    // celebration.
    const int32_t fullCycles = counter / table.cycle();
    const FlowerLevel* level = flowerLevelOf(table, counter);
    if (!level) return kItemResultRefused;
    const int32_t n = counter / level->threshold;
    p.moveWork[kFlowerPayoutSlot] = n;
    const int32_t result = runLevelEffects(*level, player);
    // Any other result returns with the counter, shield timer and celebration left untouched,
    // although the effects have already run.
    if (result != kItemResultFlowerUsed) return result;
    p.chargeCounter -= level->threshold * n;
    // This keeps the shield timer at least 1, which makes characterSprite flash the glow.
    p.shieldTimer = std::max(p.shieldTimer, 1);
    celebratePayout(table, fullCycles);
    return kItemResultFlowerUsed;
}

// Each flower item binds one table and ignores its second entity.
int32_t mpItem_flowerNormal(Entity* player, Entity*) { return applyFlowerLevel(kFlowerTableNormal, player); }
int32_t mpItem_flowerNewbie(Entity* player, Entity*) { return applyFlowerLevel(kFlowerTableNewbie, player); }
int32_t mpItem_flowerGraze(Entity* player, Entity*) { return applyFlowerLevel(kFlowerTableGraze, player); }
int32_t mpItem_flowerCharge(Entity* player, Entity*) { return applyFlowerLevel(kFlowerTableCharge, player); }
int32_t mpItem_flowerWhite(Entity* player, Entity*) { return applyFlowerLevel(kFlowerTableWhite, player); }

namespace PlayerBixie {

int32_t flowerFx_powerUp(Entity* player, Entity*) {
    const int32_t n = payouts(*player);
    // Raises power by the payout count; the notice shows n.
    player->addPower(n, 0, true);
    playSE("power-up", 1.0, 2.5);
    spawnItemGetParticles(player, kPowerYellow, 4);
    spawnPowerupDescription(player, kDescribePowerUp, n);
    return kItemResultFlowerUsed;
}

int32_t flowerFx_maxhpUp(Entity* player, Entity*) { return maxHpEffect(player, 2); }
int32_t flowerFx_maxhpUpWeak(Entity* player, Entity*) { return maxHpEffect(player, 1); }
int32_t flowerFx_chargeAtk_wide(Entity* player, Entity*) { return chargeAttackEffect(player, kWideKind); }
int32_t flowerFx_chargeAtk_spear(Entity* player, Entity*) { return chargeAttackEffect(player, kSpearKind); }
int32_t flowerFx_chargeAtk_multi(Entity* player, Entity*) { return chargeAttackEffect(player, kMultiKind); }

int32_t flowerFx_chargeAtkToggle(Entity* player, Entity*) {
    Entity& p = *player;
    // Cycles wide, then spear, then multi, then back to wide; any other type goes to wide. The
    // payout count is not read, and no level changes.
    if (p.chargeType == kChargeWide) p.chargeType = kChargeSpear;
    else if (p.chargeType == kChargeSpear) p.chargeType = kChargeMulti;
    else p.chargeType = kChargeWide;
    const ChargeKind& kind = chargeKindOf(p.chargeType);
    spawnItemGetParticles(player, kind.colour, 4);
    spawnPowerupDescription(player, kind.switchedKind, p.*kind.level);
    return kItemResultFlowerUsed;
}

int32_t flowerFx_chargeAtk_currentUp(Entity* player, Entity*) {
    Entity& p = *player;
    // An unknown current type raises wideLevel without changing the type, because chargeKindOf
    // maps it to wide.
    const ChargeKind& kind = chargeKindOf(p.chargeType);
    p.*kind.level = addClamped(p.*kind.level, payouts(p));
    spawnItemGetParticles(player, kind.colour, 4);
    spawnPowerupDescription(player, kind.levelUpKind, p.*kind.level);
    return kItemResultFlowerUsed;
}

// Heals by steps of the difficulty's share of the maximum HP until one step
// would fill it (100 % when already full), then raises the maximum by 2 HP a
// payout and heals those too.
int32_t flowerFx_percentHeal(Entity* player, Entity*) {
    Entity& p = *player;
    const int32_t n = payouts(p);
    const int32_t hp = p.hp, maxHp = p.maxHp;
    const HealRate& rate = healRateOf(p.difficulty);
    int64_t part = 0;
    int32_t percent = 100;
    // Example with maxHp 10000, hp 4000, share 0.75 and n 2: step 1 gives part 7500 and 75 %, and
    // 11500 ≥ 10000 stops the loop. The bonus of 4000 then raises the maximum to 14000 and the
    // heal to 11500. With n = 0 the loop never runs, which shows 0 % and heals nothing.
    if (hp < maxHp) {
        percent = 0;
        for (int32_t i = 1; i <= n; ++i) {
            // A full share uses an exact integer multiple and skips the rounding of the double
            // product.
            part = rate.share >= 1.0 ? int64_t{i} * maxHp : static_cast<int64_t>(rate.share * i * maxHp);
            percent += rate.percent;
            if (hp + part >= maxHp) break;
        }
        // For example, two 60 % steps would show 120, which is capped to 100.
        percent = std::min(percent, 100);
    }
    const int64_t bonus = int64_t{2 * kHpUnit} * n;
    if (maxHp > 0) p.maxHp = addClamped(maxHp, bonus);
    p.heal(addClamped(0, part + bonus), false);
    playHealSound(1.1);
    spawnItemGetParticles(player, kHealCyan, 4);
    spawnPowerupDescription(player, kDescribeHeal, percent);
    return kItemResultFlowerUsed;
}

int32_t flowerFx_bonusHeal(Entity* player, Entity*) {
    // A fixed heal of 1 that ignores the payout count and shows no notice.
    player->heal(1, true);
    playHealSound(1.6);
    spawnItemGetParticles(player, kMultiGreen, 2);
    spawnItemGetParticles(player, kPowerYellow, 2);
    return kItemResultFlowerUsed;
}

int32_t flowerFx_grazeUp(Entity* player, Entity*) {
    Entity& p = *player;
    const int32_t n = payouts(p);
    // Two points per payout, although the notice shows n and not the amount added.
    p.grazeBonus = addClamped(p.grazeBonus, int64_t{2} * n);
    playHealSound(1.6);
    spawnItemGetParticles(player, kGrazeOrange, 4);
    spawnPowerupDescription(player, kDescribeGrazeUp, n);
    return kItemResultFlowerUsed;
}

// Guard turns per payout: 1, 2 or 3.
int32_t flowerFx_shield1(Entity* player, Entity*) { return shieldEffect(player, 1); }
int32_t flowerFx_shield2(Entity* player, Entity*) { return shieldEffect(player, 2); }
int32_t flowerFx_shield3(Entity* player, Entity*) { return shieldEffect(player, 3); }

}  // namespace PlayerBixie

Entity* spawnPowerupDescription(Entity* player, int32_t kind, int32_t value) {
    // Walks the live notices of this look, passing the previous notice as the cursor. Each notice
    // at the player's cell has animWork[2] lowered, so the newest there holds 0 and older ones
    // hold -1, -2 and so on.
    for (Entity* older = findParticleByAnimation(kDescriptionLook); older;
         older = findParticleByAnimation(kDescriptionLook, older))
        if (older->x == player->x && older->y == player->y) --older->animWork[2];
    Entity* notice = createParticle(kDescriptionLook);
    notice->x = notice->prevX = player->x;
    notice->y = notice->prevY = player->y;
    notice->animWork[0] = kind;
    notice->animWork[1] = value;
    notice->animWork[2] = 0;
    return notice;
}

void spawnItemGetParticles(Entity* player, int32_t colour, int32_t count) {
    // Spawns count sparkles at the player's cell, with the colour in animWork[0]; a count of zero
    // or less spawns none.
    for (int32_t i = 0; i < count; ++i) {
        Entity* sparkle = createParticle(kItemGetLook);
        sparkle->x = sparkle->prevX = player->x;
        sparkle->y = sparkle->prevY = player->y;
        sparkle->animWork[0] = colour;
    }
}

void registerFlowerCharacterPatterns() {
    using E = PatternEntry;
    using namespace PlayerBixie;
    // The movement list holds only the end marker; each list must end with E::End().
    const PatternEntry movements[] = {
        E::End(),
    };
    const PatternEntry animations[] = {
        E::Animation("ap_bixie_playerchar", "ビクシーちゃん", ap_bixie_playerchar),
        E::End(),
    };
    const PatternEntry items[] = {
        E::Item("mpItem_flowerNormal", "マジカルフラワー", mpItem_flowerNormal),
        E::Item("mpItem_flowerNewbie", "わかばフラワー", mpItem_flowerNewbie),
        E::Item("mpItem_flowerGraze", "グレイズフラワー", mpItem_flowerGraze),
        E::Item("mpItem_flowerCharge", "チャージフラワー", mpItem_flowerCharge),
        E::Item("mpItem_flowerWhite", "ホワイトフラワー", mpItem_flowerWhite),
        E::Item("PlayerBixie::flowerFx_powerUp", "ぱわーアップ", flowerFx_powerUp),
        E::Item("PlayerBixie::flowerFx_maxhpUp", "最大HPアップ + ヒール", flowerFx_maxhpUp),
        E::Item("PlayerBixie::flowerFx_maxhpUpWeak", "最大HPアップ + 弱ヒール", flowerFx_maxhpUpWeak),
        E::Item("PlayerBixie::flowerFx_chargeAtk_wide", "ワイドアタックきりかえ / レベルアップ", flowerFx_chargeAtk_wide),
        E::Item("PlayerBixie::flowerFx_chargeAtk_spear", "スピアアタックきりかえ / レベルアップ", flowerFx_chargeAtk_spear),
        E::Item("PlayerBixie::flowerFx_chargeAtk_multi", "マルチアタックきりかえ / レベルアップ", flowerFx_chargeAtk_multi),
        E::Item("PlayerBixie::flowerFx_chargeAtkToggle", "チャージ攻撃きりかえ", flowerFx_chargeAtkToggle),
        E::Item("PlayerBixie::flowerFx_chargeAtk_currentUp", "装備中チャージ攻撃レベルアップ",
                flowerFx_chargeAtk_currentUp),
        E::Item("PlayerBixie::flowerFx_percentHeal", "割合ヒール", flowerFx_percentHeal),
        E::Item("PlayerBixie::flowerFx_bonusHeal", "ボーナスヒール1", flowerFx_bonusHeal),
        E::Item("PlayerBixie::flowerFx_grazeUp", "グレイズ効率アップ", flowerFx_grazeUp),
        E::Item("PlayerBixie::flowerFx_shield1", "シールド追加1", flowerFx_shield1),
        E::Item("PlayerBixie::flowerFx_shield2", "シールド追加2", flowerFx_shield2),
        E::Item("PlayerBixie::flowerFx_shield3", "シールド追加3", flowerFx_shield3),
        E::End(),
    };
    PatternRegistry& registry = PatternRegistry::GetInstance();
    registry.addMovementPatterns(movements);
    registry.addAnimationPatterns(animations);
    registry.addItemPatterns(items);
}
