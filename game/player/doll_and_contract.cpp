/*
 * Runs the turns of two held items and their companion particles. Using the doll sets a particle
 * on the player's cell. Its movement pattern counts turns and fires beams along the doll's row and
 * column from the third turn. When it ends, the held doll is swapped for its spent code. Using the
 * contract creates a contract object, or extends the running one. The object's first turn takes
 * maximum HP and adds an attack bonus. Once its turn count passes the deadline, it pays back by
 * whether the collected count reached the target. runningContract ties item use and the admission
 * test to the contract objects in the particle pool.
 */
#include "game/player/doll_and_contract.h"

#include <algorithm>

#include "engine/media/sound_control.h"
#include "game/player/held_item_runner.h"
#include "game/world/entities/entity.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/entities/game_control.h"

namespace {

// The turn patterns get only their own object, so the player is fetched here.
Entity& activePlayer() {
    return GameControl::GetInstance().activeWorld().player;
}

void playSE(const char* name, double volume, double rate) {
    SoundControl::GetInstance().PlaySE(StrCode(name), volume, rate, -1, 0);
}

// The previous position is set equal to the new one, so the particle starts out as not having
// moved.
Entity* particleAt(StringCode animationKey, int32_t x, int32_t y) {
    Entity* e = createParticle(animationKey);
    e->x = e->prevX = x;
    e->y = e->prevY = y;
    return e;
}

// The particle pool's overflow dummy: what a creation on a full pool returns.
bool isOverflowParticle(const Entity* e) {
    return e == &GameControl::GetInstance().activeWorld().particleDummy;
}

// Set on a companion carrying the talk-end flag when a talk scene starts.
constexpr int kTalkEndSlot = kEntityWorkSlots - 1;

// ---- doll ----

constexpr StringCode kDollCode = StrCode("orsoline");
constexpr StringCode kSpentDollCode = StrCode("orsoline0");
constexpr int32_t kDollCooldown = 120;
constexpr int kDollStarted = 0;
constexpr int kDollTurn = 1;
// The doll fires on every turn from 3 through 65; turns 1 and 2 are its landing.
constexpr int32_t kDollFirstShot = 3;
constexpr int32_t kDollLastTurn = 65;
// The beams strike absolute cells: x from -25 to 25 on the doll's row (51 cells) and y from -10 to
// 10 on its column (21 cells). These are not offsets from the doll.
constexpr int kRowReach = 25;
constexpr int kColumnReach = 10;
constexpr int kRowDamage = 5;
constexpr int kColumnBaseDamage = 4;
// Column damage grows by one per 10 attack levels over a base of 4: attack level 27 gives 27 / 10
// + 4 = 6.
constexpr int kColumnDamagePerLevels = 10;
constexpr int kSparksPerHitCell = 7;

// The doll's later turns and drawing run from the doll movement key set here. Both cooldown and
// its length are set to 120, so the cooldown starts full.
int32_t setDollDown(Entity* player) {
    Entity* doll = particleAt(StrCode("ap_deployedPlayerOrsolineDoll"), player->x, player->y);
    doll->movementKey = StrCode(kDollKey);
    player->heldItem.cooldown = player->heldItem.cooldownLength = kDollCooldown;
    return kItemResultUsed;
}

// Strikes the enemies on one cell and sparks it when anything was hit.
int strikeCell(int x, int y, int amount) {
    const int hits = damageAtCell(x, y, amount, false);
    if (hits > 0)
        for (int i = 0; i < kSparksPerHitCell; ++i) particleAt(StrCode("ap_velna_attack_hit_particle"), x, y);
    return hits;
}

// The beams along the doll's row and column.
void dollShot(const Entity& doll) {
    // The projectile particle only draws the beams; the two loops below deal all the damage at
    // once.
    particleAt(StrCode("ap_deployedPlayerOrsolineDoll_projectile"), doll.x, doll.y);
    int hits = 0;
    for (int x = -kRowReach; x <= kRowReach; ++x) hits += strikeCell(x, doll.y, kRowDamage);
    const int columnDamage = activePlayer().attackLevel / kColumnDamagePerLevels + kColumnBaseDamage;
    for (int y = -kColumnReach; y <= kColumnReach; ++y) hits += strikeCell(doll.x, y, columnDamage);
    // One sound for the whole shot, and only when any cell on either line hit something.
    if (hits > 0) playSE("bomb", 0.7, 2.0);
}

// ---- contract ----

constexpr StringCode kContractCode = StrCode("thepact");
constexpr int32_t kContractCooldown = 25;
constexpr int32_t kContractPrice = 8000;    // maximum HP, thousandths
constexpr int32_t kExtensionPrice = 2000;   // maximum HP, thousandths, never refunded
constexpr int32_t kBrokenPenalty = 3000;    // kept back of the refund of a broken contract
constexpr int32_t kLowestMaxHp = 10;
constexpr int32_t kContractLength = 85;
constexpr int32_t kExtensionLength = 15;
constexpr int32_t kBaseTarget = 20;
constexpr int32_t kKeptLevels = 3;
constexpr double kContractBonus = 0.3;

// The first contract object whose turn counter has not passed its deadline.
Entity* runningContract() {
    // Ended contracts keep counting turns past their deadline until freed, so this skips them
    // while their panel is still shown.
    const StringCode key = StrCode(kContractExecKey);
    for (Entity* c = findParticleByMovement(key); c != nullptr; c = findParticleByMovement(key, c))
        if (c->moveWork[kContractTurn] <= c->moveWork[kContractDeadline]) return c;
    return nullptr;
}

// Returns 0 when the player can pay. A running contract costs 2000 thousandths of maximum HP to
// extend; otherwise signing costs 8000. With maxHp 5000 the player may extend but not sign.
int32_t admissionTest() {
    const int32_t needed = runningContract() != nullptr ? kExtensionPrice : kContractPrice;
    return activePlayer().maxHp >= needed ? 0 : -1;
}

void lowerMaxHp(Entity& player, int32_t amount) {
    // Maximum HP never drops below 10 and HP is cut to fit: maxHp 8005 minus 8000 gives 10, not 5.
    player.maxHp = std::max(kLowestMaxHp, player.maxHp - amount);
    player.hp = std::min(player.hp, player.maxHp);
}

void extendContract(Entity& contract, Entity& player) {
    // Adds 15 turns. The 2000 taken here is not added to the recorded maximum HP taken, so neither
    // ending gives it back.
    contract.moveWork[kContractDeadline] += kExtensionLength;
    player.flags |= kEntityDirectDamage;
    lowerMaxHp(player, kExtensionPrice);
}

// The contract's first turn: its terms, and the price taken from the player.
void startContract(Entity& contract, Entity& player) {
    // Runs once, on the object's first turn while its state is new, so only a contract that exists
    // pays a price.
    int32_t* w = contract.moveWork;
    w[kContractState] = kContractRunning;
    w[kContractTurn] = 0;
    w[kContractDeadline] = kContractLength;
    w[kContractCollected] = 0;
    // The target grows with the tally that keepContract raises: 20 for the first contract, 21
    // after one kept.
    w[kContractTarget] = kBaseTarget + player.heldItem.tally;
    const int32_t oldHp = player.hp;
    const int32_t oldMaxHp = player.maxHp;
    lowerMaxHp(player, kContractPrice);
    player.attackMultiplier += kContractBonus;
    // The amounts recorded are what was actually taken after the floor and the HP cut, so refunds
    // never exceed them. Example: maxHp 9000 and hp 9000 become 1000 and 1000, and both recorded
    // amounts are 8000.
    w[kContractHpTaken] = oldHp - player.hp;
    w[kContractMaxHpTaken] = oldMaxHp - player.maxHp;
    player.flags |= kEntityDirectDamage;
    contract.flags |= kEntityTalkPause;
}

void keepContract(const Entity& contract, Entity& player) {
    player.addPower(0, kKeptLevels, true);
    // A kept contract restores the recorded maximum HP, when maximum HP is above 0, and heals the
    // recorded HP in full.
    if (player.maxHp > 0) player.maxHp += contract.moveWork[kContractMaxHpTaken];
    const int32_t hpTaken = contract.moveWork[kContractHpTaken];
    if (hpTaken > 0) player.heal(hpTaken, false);
    // The tally only counts while the contract is still the held item; it raises the next
    // contract's target.
    if (player.heldItem.code == kContractCode) player.heldItem.tally += 1;
}

void breakContract(const Entity& contract, Entity& player) {
    playSE("failure", 1.0, 1.3);
    // A broken contract keeps 3000 back: 8000 taken returns 5000. HP taken is refunded only above
    // 3000, so 2500 taken heals nothing.
    if (player.maxHp > 0) player.maxHp += contract.moveWork[kContractMaxHpTaken] - kBrokenPenalty;
    const int32_t hpTaken = contract.moveWork[kContractHpTaken];
    if (hpTaken > kBrokenPenalty) player.heal(hpTaken - kBrokenPenalty, false);
}

}  // namespace

// Both doll items act the same; the spent form differs only in its held-item code.
int32_t dollItemEffect(Entity* player, Entity*) {
    return setDollDown(player);
}

int32_t dollSpentItemEffect(Entity* player, Entity*) {
    return setDollDown(player);
}

int32_t mp_deployedPlayerOrsolineDoll(Entity* doll) {
    // The turn count starts at 1 on the doll's first turn; that turn sets the started slot instead
    // of advancing it.
    int32_t& n = doll->moveWork[kDollTurn];
    if (doll->moveWork[kDollStarted] == 0) {
        doll->moveWork[kDollStarted] = 1;
        doll->flags |= kEntityTalkPause;
        n = 1;
    } else if (++n > kDollLastTurn) {
        doll->flags = 0;
        Entity& player = activePlayer();
        if (player.heldItem.code == kDollCode) player.heldItem.code = kSpentDollCode;
        return 0;
    }
    // With the talk-end slot set, the count jumps to 65 and one shot fires now, even before turn
    // 3. The next increment then reaches 66 and ends the doll.
    if (doll->moveWork[kTalkEndSlot] == 1) {
        // A talk scene: one last shot, gone on the next turn.
        n = kDollLastTurn;
        dollShot(*doll);
    } else if (n >= kDollFirstShot) {
        dollShot(*doll);
    }
    return 0;
}

int32_t mp_deployedPlayerOrsolineDoll_react(Entity*) {
    return 0;
}

int32_t mpItem_thepact(Entity* player, Entity*) {
    // Refused while the player cannot pay; nothing is created or taken then.
    if (admissionTest() != 0) return kItemResultPassive;
    Entity* running = runningContract();
    // The signing effect plays for both a new contract and an extension.
    Entity* signing = particleAt(StrCode("ap_thepact_anim"), player->x, player->y);
    if (running == nullptr) {
        // The price is taken by the contract object's first turn, so a
        // contract that found no room in the particle pool (the pool has
        // logged it) would give its terms for nothing: it is refused whole,
        // before anything is given or taken.
        Entity* contract = particleAt(StrCode("apItem_thepact_exec"), player->x, player->y);
        if (isOverflowParticle(contract)) {
            if (!isOverflowParticle(signing)) signing->flags = 0;
            return kItemResultRefusedFree;
        }
        // Only a new contract object gets the contract key, which runningContract and later item
        // uses search for.
        contract->movementKey = StrCode(kContractExecKey);
    }
    playSE("contract", 1.0, 1.0);
    playSE("parasol", 1.0, 1.0);
    player->flags |= kEntityQuietHit;
    player->heldItem.cooldown = player->heldItem.cooldownLength = kContractCooldown;
    // An extension is paid at once here, while a new contract's price waits for its first turn.
    if (running != nullptr) extendContract(*running, *player);
    return kItemResultUsed;
}

int32_t mpItem_thepact_exec(Entity* contract) {
    if (contract == nullptr) return admissionTest();
    Entity& player = activePlayer();
    int32_t* w = contract->moveWork;
    if (w[kContractState] == kContractNew) startContract(*contract, player);
    // The count advances on every turn, even after the end, which keeps ended contracts out of
    // runningContract.
    w[kContractTurn] += 1;
    if (w[kContractState] != kContractRunning) return 0;
    // A talk scene ends the contract on this turn by moving the count past the deadline.
    if (w[kTalkEndSlot] == 1) w[kContractTurn] = w[kContractDeadline] + 1;
    // Counts from 1 to the deadline keep running: with the base 85 and one extension, the contract
    // ends on turn 101.
    if (w[kContractTurn] <= w[kContractDeadline]) return 0;
    w[kContractState] = kContractEnded;
    if (w[kContractCollected] >= w[kContractTarget])
        keepContract(*contract, player);
    else
        breakContract(*contract, player);
    // The attack bonus is removed on either ending, after the refund.
    player.attackMultiplier -= kContractBonus;
    return 0;
}
