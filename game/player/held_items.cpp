/*
 * Implements the handlers of the general held items and registers them as item, movement and
 * animation patterns, together with the ice, doll and pact handlers declared in other headers.
 * Each item handler runs once on use, acts on the player passed in, sets the slot's cooldown or
 * uses, and returns a HeldItemResult that the runner turns into marks and penalties. The bomb and
 * parasol also create a companion entity. mpItem_bomb_exec and mpItem_parasol_exec count such a
 * companion's turns in its moveWork[0] and clear its flags when done, while the animation patterns
 * draw rings and screen covers frame by frame. World state is reached through GameControl's active
 * world.
 */
#include "game/player/held_items.h"

#include <algorithm>
#include <iterator>

#include "engine/base/look_basics.h"
#include "engine/base/random_generators.h"
#include "engine/media/draw_field.h"
#include "engine/media/graph_control.h"
#include "engine/media/sound_control.h"
#include "game/player/doll_and_contract.h"
#include "game/player/held_item_runner.h"
#include "game/player/ice_items.h"
#include "game/player/player_patterns.h"
#include "game/player/random_drops.h"
#include "game/world/entities/entity.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/entities/game_control.h"
#include "game/world/looks/damage_number.h"
#include "game/world/looks/look_helpers.h"
#include "game/world/looks/pattern_registry.h"
#include "game/world/rhythm/turn_resolution.h"

namespace {

GameControl& game() {
    return GameControl::GetInstance();
}
Entity& activePlayer() {
    return game().activeWorld().player;
}

void playSE(const char* name, double volume, double rate) {
    SoundControl::GetInstance().PlaySE(StrCode(name), volume, rate, -1, 0);
}

void burstOnPlayer(const Entity& player, int32_t colour) {
    for (int i = 0; i < 4; ++i) {
        Entity* p = createParticle(StrCode("ap_itemget_particle"));
        p->x = p->prevX = player.x;
        p->y = p->prevY = player.y;
        p->animWork[0] = colour;
    }
}

// Both fields take the length; the runner refuses the item while cooldown is above 0.
void startCooldown(HeldItem& slot, int32_t turns) {
    slot.cooldown = slot.cooldownLength = turns;
}

// Turns during which projectile hits are ignored, raised to at least `turns`.
void shieldFor(Entity& player, int32_t turns) {
    // Taking the maximum keeps a longer shield that is already running from being cut short.
    player.itemTimer = std::max(player.itemTimer, turns);
}

// The food's two sounds, the meat's and the pudding's.
void playFoodSounds() {
    playSE("food", 0.6, RNG_dxlib::GetInstance().DoubleRange(0.9, 1.2));
    playSE("heal", 1.0, 1.1);
}

Entity* companionAtPlayer(const char* movementKey, StringCode animationKey, const Entity& player) {
    Entity* e = createParticle(animationKey);
    e->movementKey = StrCode(movementKey);
    e->x = e->prevX = player.x;
    e->y = e->prevY = player.y;
    return e;
}

// ---- bomb ----

constexpr int32_t kBombTurns = 10;
constexpr int32_t kBombCooldown = 150;
constexpr int32_t kBombShield = 16;
constexpr int32_t kBombUnitsPerLevel = 4;
constexpr int32_t kBossDamagePerUnit = 5;
constexpr double kBombShake = 20.0;
// The turn each unit of damage goes to, unit by unit round the ten turns.
constexpr int32_t kBombTurnOrder[kBombTurns] = {0, 5, 1, 6, 2, 7, 3, 8, 4, 9};

// Units of 4 x the attack level, dealt out over the ten turns in turn order.
int32_t bombShare(int32_t turn, int32_t attackLevel) {
    // Worked for attack level 3: 12 units give each turn 12 / 10 = 1. The 2 units left over go to
    // the first two turns of the order, turns 0 and 5, which get 2 each, so the ten shares add up
    // to 12. A turn not in the order gets rank 10, which no remainder reaches, so it gets only the
    // base share. A negative level clamps to 0 units.
    const int32_t units = std::max(0, kBombUnitsPerLevel * attackLevel);
    const auto* at = std::find(std::begin(kBombTurnOrder), std::end(kBombTurnOrder), turn);
    const int32_t rank = static_cast<int32_t>(at - std::begin(kBombTurnOrder));
    return units / kBombTurns + (rank < units % kBombTurns ? 1 : 0);
}

bool bombTarget(const Entity& e) {
    if (!e.isLive() || (e.flags & (kEntityDying | kEntityFinished)) != 0) return false;
    return (e.flags & kEntityGuarded) == 0 || (e.flags & kEntityLinkedDamage) != 0;
}

void bombHit(Entity& enemy, int32_t share) {
    // A guard turn absorbs the whole hit: the enemy loses one guard turn and no hp, whatever the
    // share.
    if (enemy.guardTurns > 0) {
        SoundControl::GetInstance().PlaySE(StrCode("guard-clink"), 0.8,
                                           RNG_dxlib::GetInstance().DoubleRange(3.5, 3.8), -1, 0);
        enemy.guardTurns -= 1;
        return;
    }
    const bool boss = (enemy.flags & kEntityBossTurn) != 0;
    // Boss-turn enemies take five times the share, so a share of 2 deals 10. Every hit deals at
    // least 1, even with a share of 0.
    const int32_t damage = std::max(1, boss ? kBossDamagePerUnit * share : share);
    if ((damageNumberSetting() & kDamageNumberEnemy) != 0)
        createDamageNumber(enemy.x, enemy.y, damage, kDamageNumberKindEnemy);
    // The loss is capped at the remaining hp, so hp that starts at 0 or above never goes negative.
    // The number shown is the uncapped damage.
    enemy.hp -= std::min(damage, enemy.hp);
}

// ---- mallet ----

constexpr int32_t kMalletCooldown = 10;
constexpr int32_t kMalletPickupWait = 4;
constexpr int32_t kMalletPerCell = 2;
constexpr int32_t kMalletFirstHeartAfter = 5;
constexpr int kMalletColumnReach = 20;
constexpr int kMalletRowReach = 2;

// One count is shared across every cell of a mallet use, so the graze/power alternation and the
// heart spacing run on through the whole sweep.
struct MalletCount {
    int32_t total = 0;
    int32_t sinceHeart = 0;
    int32_t heartInterval = kMalletFirstHeartAfter;
};

// Graze and power pickups alternate, with a heart every few, the gap
// between hearts growing by one each time.
void convertToPickup(Entity& projectile, MalletCount& count) {
    ++count.total;
    ++count.sinceHeart;
    Entity* pickup = dropPickup(&projectile, kMalletPickupWait, kSmallPickupPower);
    // Counting conversions: odd ones become graze pickups, and even ones keep what dropPickup made
    // with kSmallPickupPower. The 5th becomes a heart instead, then the gap grows to 6, so the
    // next hearts are the 11th and the 18th.
    if (count.total % 2 == 1) {
        pickup->pickupKey = StrCode("pu_grazeitem");
        pickup->spriteId = kSmallPickupGrazeFrame;
    }
    // The heart check comes second, so it overrides the graze choice on an odd count.
    if (count.sinceHeart >= count.heartInterval) {
        pickup->pickupKey = StrCode("pu_heartitem");
        pickup->spriteId = kSmallPickupHeartFrame;
        count.sinceHeart = 0;
        ++count.heartInterval;
    }
}

bool convertible(const Entity& e, int x, int y) {
    return e.isLive() && (e.flags & (kEntityConsumed | kEntityNoCollision)) == 0 && e.x == x && e.y == y;
}

void convertCell(int x, int y, MalletCount& count) {
    int taken = 0;
    for (Entity& e : game().activeWorld().projectiles) {
        // Testing before the match check stops the scan once two projectiles of the cell are
        // taken, in pool order.
        if (taken >= kMalletPerCell) return;
        if (!convertible(e, x, y)) continue;
        convertToPickup(e, count);
        ++taken;
    }
}

// ---- pudding, belt, parasol ----

constexpr int32_t kFoodShield = 8;
constexpr double kPuddingHealShare = 0.3;
constexpr int32_t kPuddingCooldown = 3;
constexpr int32_t kBeltCooldown = 40;
constexpr int32_t kBeltGuard = 3;
constexpr int32_t kGuardLimit = 6;
constexpr int32_t kParasolCooldown = 25;
constexpr int32_t kParasolTurns = 10;
constexpr int32_t kParasolGrazeBonus = 25;
constexpr uint64_t kParasolFlags = kEntityGuarded | kEntityFinished;
// The player's turns-without-graze counter, which the parasol holds at 0.
constexpr int kGrazeIdleTurns = 2;
// Set on a companion carrying the talk-end flag when a talk scene starts.
constexpr int kTalkEndSlot = kEntityWorkSlots - 1;

// Undoes exactly what the parasol added: the graze bonus from its first turn and the two player
// flags from its use.
void endParasol(Entity& player) {
    player.grazeBonus -= kParasolGrazeBonus;
    player.flags &= ~kParasolFlags;
    cancelAllProjectiles();
}

// ---- drawings ----

constexpr double kScreenCentreX = 640.0;
constexpr double kScreenCentreY = 360.0;
constexpr double kScreenHalfHeight = 360.0;
constexpr int kRingPriority = 20;
constexpr int kCoverPriority = 13;
constexpr int kFlashPriority = 30;
constexpr StringCode kRingFamily = StrCode("effect-ring");
constexpr double kRingSmaller = 0.3;
constexpr double kCoverSlideFrames = 13.0;

// Eases out from 0.4 at d = 0 to 16.0 at d = 1; halfway, d = 0.5 gives 1.5 x 0.5 x 15.6 + 0.4 =
// 12.1.
double ringScale(double d) {
    return (2.0 - d) * d * 15.6 + 0.4;
}

void queueRing(DrawField* field, double x, double y, double scale, int blend, int alpha, int colour) {
    field->queueSprite({.family = kRingFamily, .priority = kRingPriority, .x = x, .y = y, .scaleX = scale,
                        .scaleY = scale, .originX = 0.5, .originY = 0.5, .blendMode = blend,
                        .blendParam = alpha, .color = colour});
}

void queueScreenBox(DrawField* field, int priority, double y, int blend, int alpha, int colour) {
    field->queueSprite({.family = GraphCtrl::family_PlainBox, .priority = priority, .x = kScreenCentreX,
                        .y = y, .scaleX = kScreenCentreX, .scaleY = kScreenHalfHeight, .originX = 0.5,
                        .originY = 0.5, .blendMode = blend, .blendParam = alpha, .color = colour});
}

void drawParasolRings(const Entity& parasol, int frame, DrawField* field) {
    constexpr double kFrames = 75.0;
    // Nothing is drawn after 75 frames. Alpha stays 255 up to frame 16 and falls to 0 at frame 75.
    if (frame > kFrames) return;
    const ScreenPoint at = cellScreenPosition(parasol.x, parasol.y);
    const double scale = ringScale(Clamp01(frame / kFrames));
    const int alpha = static_cast<int>(255.0 - 255.0 * Clamp01((frame - 16.0) / 59.0));
    queueRing(field, at.x, at.y, scale, kBlendPremultAlpha, alpha, 0x330033);
    queueRing(field, at.x, at.y, scale - kRingSmaller, kBlendPremultAdd, alpha, 0x770077);
}

// While the parasol is up a tinted cover slides down over the screen; when it
// closes a white flash fades out instead.
void drawParasolCover(Entity& parasol, int frame, DrawField* field) {
    // moveWork[0] is the turn count that mpItem_parasol_exec raises, so the cover shows through
    // turns 0 to 9 and the flash from turn 10 on.
    if (parasol.moveWork[0] <= kParasolTurns - 1) {
        const double t = Clamp01(frame / kCoverSlideFrames);
        // Over 13 frames t runs from 0 to 1, moving the box centre from -360 to 360 and raising
        // its alphas to 40 and 100.
        const double y = 2.0 * kScreenHalfHeight * t - kScreenHalfHeight;
        queueScreenBox(field, kCoverPriority, y, kBlendPremultSubtract, static_cast<int>(40.0 * t), 0xffffff);
        queueScreenBox(field, kCoverPriority, y, kBlendPremultAlpha, static_cast<int>(100.0 * t), 0x110044);
        return;
    }
    // The flash keeps its own frame count in animWork[1], starting at the first closed frame, and
    // fades from 99 to 0 over 13 frames.
    const int flashFrame = ++parasol.animWork[1];
    const int alpha = static_cast<int>(99.0 * (1.0 - Clamp01(flashFrame / kCoverSlideFrames)));
    queueScreenBox(field, kFlashPriority, kScreenCentreY, kBlendPremultAlpha, alpha, 0xffffff);
}

}  // namespace

// A full heal and a cleared slot, so meat has a single use and sets no cooldown.
int32_t mpItem_meat(Entity* player, Entity*) {
    playFoodSounds();
    shieldFor(*player, kFoodShield);
    player->hp = player->maxHp;
    burstOnPlayer(*player, 0xFFFF00);
    player->heldItem.clear();
    return kItemResultUsed;
}

// The damage comes later, on the companion's turns; the use itself only shields, cancels
// projectiles and starts the cooldown of 150.
int32_t mpItem_bomb(Entity* player, Entity*) {
    shieldFor(*player, kBombShield);
    cancelAllProjectiles();
    companionAtPlayer(kBombExecKey, 0, *player);
    startCooldown(player->heldItem, kBombCooldown);
    return kItemResultUsed;
}

int32_t mpItem_bomb_exec(Entity* bomb) {
    // Spent at the end of its tenth turn, when its particle slot is freed; a
    // bomb object past its turns (one never freed) does nothing.
    const int32_t turn = bomb->moveWork[0];
    if (turn >= kBombTurns) return 0;
    // The share follows the player's attack level as it stands on each turn, not at use.
    const int32_t share = bombShare(turn, activePlayer().attackLevel);
    for (Entity& enemy : game().activeWorld().enemies)
        if (bombTarget(enemy)) bombHit(enemy, share);
    bomb->moveWork[0] = turn + 1;
    playSE("bomb", 1.0, 1.0);
    GameControl& g = game();
    // The maximum keeps a bigger shake that is already running; simulated turns add no shake.
    if (!g.simulating) g.screenShake = std::max(g.screenShake, kBombShake);
    createParticle(StrCode("ap_BombParticle"));
    cancelAllProjectiles();
    // Clearing the flags on the tenth call, turn 9, ends the companion; turns 0 to 9 each deal one
    // share.
    if (turn + 1 == kBombTurns) bomb->flags = 0;
    return 0;
}

int32_t mpItem_mallet(Entity* player, Entity*) {
    playSE("heal", 1.0, 1.1);
    MalletCount count;
    // The sweep covers columns -20 to 20 and rows -2 to 2, 205 cells, so at most 410 projectiles
    // are converted in one use.
    for (int x = -kMalletColumnReach; x <= kMalletColumnReach; ++x)
        for (int y = -kMalletRowReach; y <= kMalletRowReach; ++y)
            convertCell(x, y, count);
    cancelAllProjectiles();
    HeldItem& slot = player->heldItem;
    slot.usesLeft -= 1;
    // At 0 uses the slot stays in place with usesLeft 0, which the runner refuses from then on;
    // the pudding clears its slot instead.
    if (slot.usesLeft > 0) startCooldown(slot, kMalletCooldown);
    return kItemResultUsed;
}

int32_t mpItem_pudding(Entity* player, Entity*) {
    playFoodSounds();
    shieldFor(*player, kFoodShield);
    // Heals 30% of maxHp, truncated: a maxHp of 25 heals 7.
    player->heal(static_cast<int>(kPuddingHealShare * player->maxHp), false);
    burstOnPlayer(*player, 0xFFBB00);
    HeldItem& slot = player->heldItem;
    slot.usesLeft -= 1;
    if (slot.usesLeft > 0)
        startCooldown(slot, kPuddingCooldown);
    else
        slot.clear();
    return kItemResultUsed;
}

int32_t beltLevelItemEffect(Entity* player, Entity*) {
    // Refused, with the runner's penalty, at attack level 1 or below or when guard is already at
    // the cap of 6.
    if (player->attackLevel <= 1 || player->guardTurns >= kGuardLimit) return kItemResultRefused;
    // The guard costs an attack level, which stored power pays when it can.
    const int32_t level = player->attackLevel;
    player->attackLevel = level - 1;
    // Worked: level 3 with power 2 drops to 2, then power 2 >= 2 is spent to set it back to 3.
    // With power 1 the level stays at 2 and the power is kept.
    if (player->power >= level - 1) {
        player->power = 0;
        player->attackLevel = level;
    }
    startCooldown(player->heldItem, kBeltCooldown);
    // Adds three guard turns, capped at 6: a guard of 5 becomes 6.
    player->guardTurns = std::min(player->guardTurns + kBeltGuard, kGuardLimit);
    return kItemResultUsed;
}

// The runner maps -1 to Refused, so using the magnet, 1UP or glove plays the refusal sound and
// costs the penalty.
int32_t passiveItemEffect(Entity*, Entity*) {
    return kItemResultPassive;
}

int32_t mpItem_parasol(Entity* player, Entity*) {
    companionAtPlayer(kParasolExecKey, StrCode("apItem_parasol_exec"), *player);
    playSE("parasol", 0.8, 1.2);
    playSE("parasol", 0.8, 1.6);
    // These flags are set on use and cleared in endParasol; the graze bonus waits for the
    // companion's first turn.
    player->flags |= kParasolFlags;
    startCooldown(player->heldItem, kParasolCooldown);
    return kItemResultUsed;
}

int32_t mpItem_parasol_exec(Entity* parasol) {
    Entity& player = activePlayer();
    // Held at 0 on every companion turn, the ending turn included.
    player.moveWork[kGrazeIdleTurns] = 0;
    int32_t& turn = parasol->moveWork[0];
    turn += 1;
    // The bonus and the talk pause are added only on the first turn, so each parasol adds the
    // bonus once.
    if (turn == 1) {
        player.grazeBonus += kParasolGrazeBonus;
        parasol->flags |= kEntityTalkPause;
    }
    bool ending = turn == kParasolTurns;
    // A talk-end mark that arrives after the parasol has ended finds turn above 10 and changes
    // nothing, so endParasol runs once per parasol.
    if (parasol->moveWork[kTalkEndSlot] != 0) {
        // A talk scene closes the parasol at once.
        parasol->moveWork[kTalkEndSlot] = 0;
        if (turn <= kParasolTurns) {
            turn = kParasolTurns;
            ending = true;
        }
    }
    if (ending) endParasol(player);
    // The flags clear one call after the ending, at turn 11, whether the parasol ended on its own
    // or through a talk scene.
    if (turn > kParasolTurns) parasol->flags = 0;
    return 0;
}

int32_t ap_BombParticle(Entity* particle, DrawField* field) {
    constexpr double kFrames = 30.0;
    // The ring is fixed at the player's screen position on the first frame, so it stays put if the
    // player moves. Alpha is full up to frame 16 and reaches 0 at frame 30, when the particle
    // frees itself.
    const int frame = ++particle->animWork[0];
    double* at = particle->animWorkReal;
    if (frame == 1) {
        const ScreenPoint p = playerScreenPosition();
        at[0] = p.x;
        at[1] = p.y;
    }
    const double scale = ringScale(Clamp01(frame / kFrames));
    const int alpha = static_cast<int>(255.0 - 255.0 * Clamp01((frame - 16.0) / 14.0));
    queueRing(field, at[0], at[1], scale, kBlendPremultAlpha, alpha, 0x101010);
    queueRing(field, at[0], at[1], scale - kRingSmaller, kBlendPremultAlpha, alpha, 0x080808);
    if (frame >= kFrames) freeEntity(particle);
    return 0;
}

int32_t apItem_parasol_exec(Entity* parasol, DrawField* field) {
    const int frame = ++parasol->animWork[0];
    drawParasolRings(*parasol, frame, field);
    drawParasolCover(*parasol, frame, field);
    return 0;
}

void registerItemPatterns() {
    using E = PatternEntry;
    // The runner builds item keys as "mpItem_" plus the held code, so held codes belt and belt0 to
    // belt3 all reach the same belt handler.
    const PatternEntry items[] = {
        E::Item("mpItem_meat", "うまいにく", mpItem_meat),
        E::Item("mpItem_bomb", "[Ｂ]", mpItem_bomb),
        E::Item("mpItem_mallet", "おもちゃのハンマー", mpItem_mallet),
        E::Item("mpItem_magnet", "ふしぎなマグネット", passiveItemEffect),
        E::Item("mpItem_pudding", "プリンパック", mpItem_pudding),
        E::Item("mpItem_belt", "ベルト", beltLevelItemEffect),
        E::Item("mpItem_belt0", "ベルト0", beltLevelItemEffect),
        E::Item("mpItem_belt1", "ベルト1", beltLevelItemEffect),
        E::Item("mpItem_belt2", "ベルト2", beltLevelItemEffect),
        E::Item("mpItem_belt3", "ベルト3", beltLevelItemEffect),
        E::Item("mpItem_1up", "[1UP]", passiveItemEffect),
        E::Item("mpItem_glove", "ボクシンググローブ", passiveItemEffect),
        E::Item("mpItem_orsoline", "おるそりん", dollItemEffect),
        E::Item("mpItem_orsoline0", "おるそりん", dollSpentItemEffect),
        E::Item("mpItem_thepact", "けいやくしょ", mpItem_thepact),
        E::Item("mpItem_parasol", "ひがさ", mpItem_parasol),
        E::Item("mpItem_dorenaIceBarrier", "ドレナちゃんアイスバリア", mpItem_dorenaIceBarrier),
        E::Item("mpItem_dorenaIceRocket", "ドレナちゃんアイスロケット", mpItem_dorenaIceRocket),
        E::Item("mpItem_dorenaIceRocket_2", "ドレナちゃんアイスロケット起爆", mpItem_dorenaIceRocket_2),
        E::Item("mpItem_dorenaIceDagger", "ドレナちゃんアイスダガー", mpItem_dorenaIceDagger),
        E::Item("mpItem_dorenaIceDagger_2", "ドレナちゃんアイスダガー補助", mpItem_dorenaIceDagger_2),
        E::Item("mpItem_dorenaIceDecoy", "ドレナちゃんアイスデコイ", mpItem_dorenaIceDecoy),
        E::End(),
    };
    const PatternEntry movements[] = {
        E::Movement("mpItem_bomb_exec", "[Ｂ] 処理部分", mpItem_bomb_exec),
        E::Movement("mpItem_parasol_exec", "ひがさ 処理部分", mpItem_parasol_exec),
        E::Movement("mpItem_thepact_exec", "けいやくしょ 処理部分", mpItem_thepact_exec),
        E::Movement("mp_deployedPlayerOrsolineDoll", "おるそりん", mp_deployedPlayerOrsolineDoll),
        E::Movement("mp_deployedPlayerOrsolineDoll_react", "おるそりんgameover", mp_deployedPlayerOrsolineDoll_react),
        E::End(),
    };
    const PatternEntry animations[] = {
        E::Animation("ap_BombParticle", "[Ｂ] パーティクル", ap_BombParticle),
        E::Animation("ap_deployedPlayerOrsolineDoll", "おるそりん", ap_deployedPlayerOrsolineDoll),
        E::Animation("ap_deployedPlayerOrsolineDoll_projectile", "おるそりん - たまパーティクル",
                     ap_deployedPlayerOrsolineDoll_projectile),
        E::Animation("ap_deployedPlayerOrsolineDoll_react", "おるそりんgameover", ap_deployedPlayerOrsolineDoll_react),
        E::Animation("apItem_thepact_exec", "けいやくしょ パーティクル", apItem_thepact_exec),
        E::Animation("ap_thepact_anim", "けいやくしょ_anim", ap_thepact_anim),
        E::Animation("apItem_parasol_exec", "ひがさ_anim", apItem_parasol_exec),
        E::End(),
    };
    // These handlers are reachable by key only after these three adds have run.
    PatternRegistry& registry = PatternRegistry::GetInstance();
    registry.addItemPatterns(items);
    registry.addMovementPatterns(movements);
    registry.addAnimationPatterns(animations);
}
