#include "game/player/pickups.h"

#include "game/world/entities/entity.h"

// Stand-ins: a heart heals 1 HP and [P] adds one point; still lacks the ice character's charge, held belts, graze
// points, the contract object and unique items.
int32_t pu_poweritem(Entity* player, Entity*) {
    player->addPower(1, 0, false);
    return 0;
}

int32_t pu_heartitem(Entity* player, Entity*) {
    player->heal(1, true);
    return 0;
}

int32_t pu_grazeitem(Entity*, Entity*) { return 0; }
int32_t pu_pact_feeder(Entity*, Entity*) { return 0; }
int32_t pu_uniqueitem(Entity*, Entity*) { return 0; }
int32_t pu_uniqueitem_1(Entity*, Entity*) { return 0; }
int32_t pu_uniqueitem_2(Entity*, Entity*) { return 0; }
int32_t pu_uniqueitem_3(Entity*, Entity*) { return 0; }
int32_t pu_uniqueitem_4(Entity*, Entity*) { return 0; }
int32_t pu_uniqueitem_5(Entity*, Entity*) { return 0; }
int32_t pu_uniqueitem_6(Entity*, Entity*) { return 0; }
int32_t pu_uniqueitem_7(Entity*, Entity*) { return 0; }
