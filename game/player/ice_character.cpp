#include "game/player/ice_character.h"

#include "game/world/entities/entity.h"

// Stand-ins: no charge or ice points are kept and nothing freezes yet; they still lack the ice character.
void addIceCharge(Entity*, bool, double) {}
double iceChargeValue(const Entity*) { return 0.0; }
void propagateFreeze() {}
void addIcePoints(Entity*, int) {}
void setIceLevel(Entity*, double) {}

// Stand-in: every point count is level 1; still lacks the ice level thresholds.
double iceLevelOfPoints(int) { return 1.0; }

int32_t frozenProjectileTurn(Entity* entity) {
    entity->flags |= kEntityGuarded | kEntityNoCollision | kEntityDirectDamage;
    return 0;
}

// Stand-ins: the bomb and the pre-turn hook do nothing yet; they still lack the ice character's charge and freeze.
int32_t mp_freeze_detonator(Entity*) { return 0; }
int32_t mp_player_dorena_pre(Entity*) { return 0; }
