#pragma once
// The floor pickups the player collects: item handlers (player, item).
#include <cstdint>

struct Entity;

int32_t pu_poweritem(Entity* player, Entity* item);
int32_t pu_grazeitem(Entity* player, Entity* item);
int32_t pu_heartitem(Entity* player, Entity* item);
int32_t pu_pact_feeder(Entity* player, Entity* item);
int32_t pu_uniqueitem(Entity* player, Entity* item);
int32_t pu_uniqueitem_1(Entity* player, Entity* item);
int32_t pu_uniqueitem_2(Entity* player, Entity* item);
int32_t pu_uniqueitem_3(Entity* player, Entity* item);
int32_t pu_uniqueitem_4(Entity* player, Entity* item);
int32_t pu_uniqueitem_5(Entity* player, Entity* item);
int32_t pu_uniqueitem_6(Entity* player, Entity* item);
int32_t pu_uniqueitem_7(Entity* player, Entity* item);

// Removes every choice item of the field that belongs to another group than
// `group` (1..7), and tells the scripts waiting for a choice which was taken.
void clearOtherChoiceItems(int32_t group);
