#pragma once
// The ice character's held items. None hits anything by itself: each spends
// the charge to lay a freeze (a detonator and its frozen markers) around the
// player (barrier), around a rocket flying along the row (rocket), along a
// thrown line (dagger) or around a decoy waiting for a bullet (decoy). The
// item fixes the freeze's delay and damage when it is used.
#include <cstdint>

#include "engine/base/string_code.h"

struct Entity;
class DrawField;

// Held item codes of the ice kit (the registry key is "mpItem_" + the name).
inline constexpr StringCode kIceBarrierItem = StrCode("dorenaIceBarrier");
inline constexpr StringCode kIceRocketItem = StrCode("dorenaIceRocket");
inline constexpr StringCode kIceRocketDetonationItem = StrCode("dorenaIceRocket_2");
inline constexpr StringCode kIceDaggerItem = StrCode("dorenaIceDagger");
inline constexpr StringCode kIceDaggerReleaseItem = StrCode("dorenaIceDagger_2");
inline constexpr StringCode kIceDecoyItem = StrCode("dorenaIceDecoy");

// Below this charge value the four gated items are refused.
inline constexpr int kIceItemChargeGate = 30;

// What an item hands to the object that carries its freeze.
struct FreezePayload {
    int32_t delay;      // turns before the freeze detonates
    int32_t damage;
    double grazeShare;  // 0 .. 1; carried along, not read by the detonation
};

// The payload of an item used now; the decoy waits one turn less.
FreezePayload freezePayload(const Entity& player, bool decoy);
// A line marker (a kind-0 frozen projectile with its ice block) on the cell.
Entity* placeFrozenMarker(int x, int y);

// Item patterns (the second argument is not read).
int32_t mpItem_dorenaIceBarrier(Entity* player, Entity* other);
int32_t mpItem_dorenaIceRocket(Entity* player, Entity* other);
int32_t mpItem_dorenaIceRocket_2(Entity* player, Entity* other);
int32_t mpItem_dorenaIceDagger(Entity* player, Entity* other);
int32_t mpItem_dorenaIceDagger_2(Entity* player, Entity* other);
int32_t mpItem_dorenaIceDecoy(Entity* player, Entity* other);

// Movement patterns of the rocket (three columns a turn, wrapping) and the
// decoy (sets its freeze off when an enemy bullet stands on it; 6 then).
int32_t mp_dorenaIceRocketProjectile(Entity* rocket);
int32_t mp_dorenaIceDecoyProjectile(Entity* decoy);

// One flying shard of a broken ice block.
struct IceShard {
    double x, y;    // px from the block's centre
    double vx, vy;  // px per frame
    double angle;   // degrees
    double spin;    // degrees per frame
    double scale;
    int32_t life;   // frames left
    int32_t sprite; // 0 .. 15
};
inline constexpr int kIceShardCount = 8;
inline constexpr int kIceShardSprites = 16;
// Advances a live shard by one frame; false once it has ended.
bool stepIceShard(IceShard& shard);

// Draw patterns of the items (all return 0).
int32_t ap_dorenaIceRocketProjectile(Entity* entity, DrawField* field);
int32_t ap_dorenaIceRocketSmokeParticle(Entity* entity, DrawField* field);
int32_t ap_dorenaIceDaggerFlyoffParticle(Entity* entity, DrawField* field);
int32_t ap_dorenaIceDaggerDisappearParticle(Entity* entity, DrawField* field);
int32_t ap_dorenaIceDecoyProjectile(Entity* entity, DrawField* field);
int32_t ap_ice_over_projectile_particle(Entity* entity, DrawField* field);
int32_t ap_broken_ice_particle(Entity* entity, DrawField* field);
