#pragma once
// The held items' effects, run through the held-item runner when the player
// presses the item input, with the bomb's and the parasol's companion
// objects and their drawings.
#include <cstdint>

struct Entity;
class DrawField;

int32_t mpItem_meat(Entity* player, Entity* other);
int32_t mpItem_bomb(Entity* player, Entity* other);
int32_t mpItem_mallet(Entity* player, Entity* other);
int32_t mpItem_pudding(Entity* player, Entity* other);
int32_t mpItem_parasol(Entity* player, Entity* other);
// The belt's effect, shared by all its codes.
int32_t beltLevelItemEffect(Entity* player, Entity* other);
// The magnet, the 1up and the glove work on their own; using one is refused.
int32_t passiveItemEffect(Entity* player, Entity* other);

// The bomb's hits over ten turns; the parasol's guard over ten turns.
int32_t mpItem_bomb_exec(Entity* bomb);
int32_t mpItem_parasol_exec(Entity* parasol);
int32_t ap_BombParticle(Entity* particle, DrawField* field);
int32_t apItem_parasol_exec(Entity* parasol, DrawField* field);

// Pattern keys of the bomb object and the parasol object.
inline constexpr const char* kBombExecKey = "mpItem_bomb_exec";
inline constexpr const char* kParasolExecKey = "mpItem_parasol_exec";
