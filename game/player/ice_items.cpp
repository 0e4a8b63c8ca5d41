#include "game/player/ice_items.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>

#include "engine/media/sound_control.h"
#include "game/player/held_item_runner.h"
#include "game/player/ice_character.h"
#include "game/player/ice_freeze.h"
#include "game/world/entities/entity.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/entities/game_control.h"
#include "game/world/looks/look_helpers.h"

namespace {

constexpr StringCode kFreezeSound = StrCode("ice-freeze");
constexpr StringCode kRocketLaunchSound = StrCode("ice-rocket-launch");

constexpr StringCode kRocketMove = StrCode("mp_dorenaIceRocketProjectile");
constexpr StringCode kRocketLook = StrCode("ap_dorenaIceRocketProjectile");
constexpr StringCode kRocketSprites = StrCode("ice-rocket");
constexpr StringCode kDecoyMove = StrCode("mp_dorenaIceDecoyProjectile");
constexpr StringCode kDecoyLook = StrCode("ap_dorenaIceDecoyProjectile");
constexpr StringCode kDaggerLook = StrCode("ap_dorena_dagger_particle");
constexpr StringCode kDaggerFlyoffLook = StrCode("ap_dorenaIceDaggerFlyoffParticle");
constexpr StringCode kDaggerDisappearLook = StrCode("ap_dorenaIceDaggerDisappearParticle");

// Every object of the kit is an ice object that does not collide with the player.
constexpr uint64_t kKitFlags = kIceObject | kEntityNoCollision;
// Objects that would otherwise move in the turn of their creation wait a turn.
constexpr uint64_t kWaitingKitFlags = kKitFlags | kEntityFrozen;

// The payload's place in the carrying object.
constexpr int kDelaySlot = 0;
constexpr int kDamageSlot = 2;
constexpr int kGrazeShareSlot = 0;  // of the real work fields

// The player's pending dagger handle.
constexpr int kPendingDaggerSlot = 12;

// The delay by the charge value: each row applies below its value. The
// highest charge short of unlimited (200, the cap from ice level 15 on) earns
// the longest delay.
struct DelayRow {
    int below;
    int32_t delay;
};
constexpr DelayRow kDelays[] = {{60, 2}, {90, 3}, {120, 4}, {150, 5}, {180, 6}, {200, 7}};
constexpr int32_t kLongestDelay = 8;

constexpr int kGrazeCap = 1000;
// Charge points the decoy can keep, before halving.
constexpr int32_t kDecoyKeptChargeCap = 100'000;

// The ice block laid over an item's 3 x 3 freeze.
constexpr double kItemBlockSize = 5.5;

// The dagger's occupancy table: columns -30 .. 29, rows -6 .. 6.
constexpr int kDaggerColumnMin = -30, kDaggerColumns = 60;
constexpr int kDaggerRowMin = -6, kDaggerRows = 13;
// The line stops on the fourth enemy bullet, or after this many steps.
constexpr int kDaggerBulletStop = 4;
constexpr int kDaggerLastStep = 70;
// Marks of the dagger particles along the line (their animWork[0]).
constexpr int kDaggerFirstMark = -1;
constexpr int kDaggerMiddleMark = 0;
constexpr int kDaggerLastMark = 1;

// The decoy's movement result when it sets its freeze off.
constexpr int32_t kDecoyTriggered = 6;

GameControl& game() { return GameControl::GetInstance(); }

void playSE(StringCode key, double volume, double rate) {
    SoundControl::GetInstance().PlaySE(key, volume, rate, -1, 0);
}

void placeOn(Entity& e, int x, int y) {
    e.x = e.prevX = x;
    e.y = e.prevY = y;
}

bool chargeTooLow(const Entity& player) {
    return static_cast<int>(std::trunc(iceChargeValue(&player))) < kIceItemChargeGate;
}

void givePayload(Entity& carrier, const FreezePayload& payload) {
    carrier.moveWork[kDelaySlot] = payload.delay;
    carrier.moveWork[kDamageSlot] = payload.damage;
    carrier.moveWorkReal[kGrazeShareSlot] = payload.grazeShare;
}

void spendGraze(Entity& player) { player.grazePoints = 0; }

void spendCharge(Entity& player) {
    spendGraze(player);
    player.chargeCounter = 0;
}

Entity* createDetonator() {
    Entity* d = createProjectile();
    d->flags |= kKitFlags;
    d->preTurnKey = kFreezeDetonatorKey;
    placeOn(*d, 0, 0);
    d->attackLevel = 0;
    d->kind = 0;
    return d;
}

// A detonator carrying the freeze of the object that held the payload.
void createDetonatorFrom(const Entity& carrier) {
    Entity* d = createDetonator();
    std::copy(std::begin(carrier.moveWork), std::end(carrier.moveWork), d->moveWork);
    std::copy(std::begin(carrier.moveWorkReal), std::end(carrier.moveWorkReal), d->moveWorkReal);
}

Entity* createMarker(int x, int y, StringCode movementKey) {
    Entity* m = createProjectile();
    m->flags |= kKitFlags;
    m->movementKey = movementKey;
    placeOn(*m, x, y);
    m->attackLevel = 0;
    m->kind = 0;
    return m;
}

// The ice block over a 3 x 3 freeze and its nine ring markers, column by column.
void layRing(int x, int y) {
    Entity* block = createParticle(kIceBlockLook);
    placeOn(*block, x, y);
    block->animWorkReal[0] = kItemBlockSize;
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) createMarker(x + dx, y + dy, kFrozenFourWayKey);
}

Entity* particleOn(StringCode look, int x, int y) {
    Entity* p = createParticle(look);
    placeOn(*p, x, y);
    return p;
}

// The enemy bullets on the dagger's table: not frozen, colliding.
struct DaggerOccupancy {
    bool cells[kDaggerColumns][kDaggerRows]{};

    static bool inside(int x, int y) {
        return x >= kDaggerColumnMin && x < kDaggerColumnMin + kDaggerColumns && y >= kDaggerRowMin &&
               y < kDaggerRowMin + kDaggerRows;
    }
    bool at(int x, int y) const { return cells[x - kDaggerColumnMin][y - kDaggerRowMin]; }

    explicit DaggerOccupancy(const World& w) {
        for (const Entity& e : w.projectiles) {
            if (e.isLive() && !(e.flags & (kIceObject | kEntityNoCollision)) && inside(e.x, e.y)) {
                cells[e.x - kDaggerColumnMin][e.y - kDaggerRowMin] = true;
            }
        }
    }
};

struct DaggerAim {
    int dx, dy;
    double angle;  // degrees, y growing downwards
};

DaggerAim daggerAim(uint32_t input) {
    const int dx = ((input & kInputRight) ? 1 : 0) - ((input & kInputLeft) ? 1 : 0);
    const int dy = ((input & kInputDown) ? 1 : 0) - ((input & kInputUp) ? 1 : 0);
    const double angle = dx == 0 && dy == 0 ? 0.0 : std::atan2(dy, dx) * 180.0 / std::numbers::pi;
    return {dx, dy, angle};
}

// Walks the dagger's line from the player's cell, freezing as it goes; false
// when it ran off the table (no stop cell), else the stop cell in x, y.
bool walkDaggerLine(const DaggerOccupancy& occupied, const DaggerAim& aim, int& x, int& y) {
    int bullets = 0;
    for (int step = 1;; ++step) {
        if (!DaggerOccupancy::inside(x, y)) return false;
        placeFrozenMarker(x, y);
        if (occupied.at(x, y)) ++bullets;
        Entity* slash = particleOn(kDaggerLook, x, y);
        slash->animWork[2] = static_cast<int32_t>(aim.angle);
        if (bullets >= kDaggerBulletStop || step > kDaggerLastStep) {
            slash->animWork[0] = kDaggerLastMark;
            return true;
        }
        slash->animWork[0] = step == 1 ? kDaggerFirstMark : kDaggerMiddleMark;
        if (step % 2 == 0) particleOn(kDaggerDisappearLook, x, y)->animWorkReal[2] = aim.angle;
        x += aim.dx;
        y += aim.dy;
    }
}

// The dagger flies off from the stop cell and freezes the cell's four neighbours.
void finishDaggerLine(const DaggerAim& aim, int x, int y) {
    particleOn(kDaggerFlyoffLook, x, y)->animWorkReal[2] = aim.angle;
    placeFrozenMarker(x - 1, y);
    placeFrozenMarker(x + 1, y);
    placeFrozenMarker(x, y - 1);
    placeFrozenMarker(x, y + 1);
}

// A live enemy bullet (neither an ice object nor non-colliding) on the cell.
bool enemyBulletOn(int x, int y) {
    for (const Entity& e : game().activeWorld().projectiles) {
        if (e.isLive() && !(e.flags & (kIceObject | kEntityNoCollision)) && e.x == x && e.y == y) return true;
    }
    return false;
}

}  // namespace

FreezePayload freezePayload(const Entity& player, bool decoy) {
    const int v = static_cast<int>(std::trunc(iceChargeValue(&player)));
    int32_t delay = kLongestDelay;
    for (const DelayRow& row : kDelays) {
        if (v < row.below) {
            delay = row.delay;
            break;
        }
    }
    if (decoy) --delay;
    const double g = std::clamp(player.grazePoints, 0, kGrazeCap);
    const double level = std::trunc(iceLevelOfPoints(player.icePoints));
    const auto damage = static_cast<int32_t>(std::trunc(g / 10.0 * 0.0333 + level + 4.0));
    return {delay, damage, g / 10.0 * 0.01};
}

Entity* placeFrozenMarker(int x, int y) {
    Entity* m = createMarker(x, y, kFrozenStopKey);
    m->animationKey = kIceBlockLook;
    return m;
}

int32_t mpItem_dorenaIceBarrier(Entity* player, Entity*) {
    if (chargeTooLow(*player)) return kItemResultUsedWithPenalty;
    givePayload(*createDetonator(), freezePayload(*player, false));
    spendCharge(*player);
    layRing(player->x, player->y);
    playSE(kFreezeSound, 1.0, 1.0);
    return kItemResultIceUsed;
}

int32_t mpItem_dorenaIceRocket(Entity* player, Entity*) {
    if (chargeTooLow(*player)) return kItemResultUsedWithPenalty;
    Entity* rocket = createProjectile();
    rocket->flags |= kWaitingKitFlags;
    rocket->movementKey = kRocketMove;
    rocket->animationKey = kRocketLook;
    rocket->kind = kRocketSprites;
    placeOn(*rocket, player->x, player->y);
    givePayload(*rocket, freezePayload(*player, false));
    spendCharge(*player);
    player->heldItem.code = kIceRocketDetonationItem;
    playSE(kRocketLaunchSound, 1.0, 1.4);
    return kItemResultIceUsed;
}

int32_t mp_dorenaIceRocketProjectile(Entity* rocket) {
    const GameControl& g = game();
    for (int step = 0; step < 3; ++step) {
        ++rocket->x;
        if (rocket->x > g.keptColumnMax) {
            rocket->x = g.keptColumnMin;
            rocket->prevX = g.keptColumnMin - 3;
            rocket->flags |= kEntityWrapped;
        }
    }
    return 0;
}

int32_t mpItem_dorenaIceRocket_2(Entity* player, Entity*) {
    // Cleared pools leave the detonation held with no rocket: give the launch back.
    player->heldItem.code = kIceRocketItem;
    Entity* rocket = findProjectileByMovement(kRocketMove);
    if (rocket == nullptr) return kItemResultRefusedFree;
    createDetonatorFrom(*rocket);
    layRing(rocket->x, rocket->y);
    playSE(kFreezeSound, 1.0, 1.0);
    freeEntity(rocket);
    return kItemResultIceUsed;
}

int32_t mpItem_dorenaIceDagger(Entity* player, Entity*) {
    if (chargeTooLow(*player)) return kItemResultUsedWithPenalty;
    Entity* dagger = createProjectile();
    dagger->flags |= kWaitingKitFlags;
    player->moveWork[kPendingDaggerSlot] = static_cast<int32_t>(dagger->handle);
    givePayload(*dagger, freezePayload(*player, false));
    player->itemTimer += 1;
    spendCharge(*player);
    return kItemResultIceUsed;
}

int32_t mpItem_dorenaIceDagger_2(Entity* player, Entity*) {
    if (game().simulating) return 0;
    Entity* dagger = getProjectilePtr(static_cast<EntityHandle>(player->moveWork[kPendingDaggerSlot]));
    if (dagger == nullptr) {
        // The pools were cleared since the dagger was prepared.
        player->moveWork[kPendingDaggerSlot] = 0;
        return 0;
    }
    createDetonatorFrom(*dagger);
    const DaggerOccupancy occupied(game().activeWorld());
    const DaggerAim aim = daggerAim(player->inputBits);
    int x = player->x;
    int y = player->y;
    if (walkDaggerLine(occupied, aim, x, y)) {
        finishDaggerLine(aim, x, y);
        playSE(kFreezeSound, 1.0, 1.0);
    }
    // Also off the table: a dagger left behind would stay in the pool for good.
    freeEntity(dagger);
    return 0;
}

int32_t mpItem_dorenaIceDecoy(Entity* player, Entity*) {
    if (chargeTooLow(*player)) return kItemResultUsedWithPenalty;
    Entity* decoy = particleOn(kDecoyLook, player->x, player->y);
    decoy->flags |= kWaitingKitFlags;
    decoy->movementKey = kDecoyMove;
    givePayload(*decoy, freezePayload(*player, true));
    spendGraze(*player);
    player->chargeCounter = static_cast<int32_t>(std::min(player->chargeCounter, kDecoyKeptChargeCap) * 0.5);
    return kItemResultIceUsed;
}

int32_t mp_dorenaIceDecoyProjectile(Entity* decoy) {
    if (!enemyBulletOn(decoy->x, decoy->y)) return 0;
    createDetonatorFrom(*decoy);
    layRing(decoy->x, decoy->y);
    playSE(kFreezeSound, 1.0, 1.0);
    freeEntity(decoy);
    return kDecoyTriggered;
}
