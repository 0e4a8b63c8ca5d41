/*
 * Reads the player's damage-number setting, with 0 as the store's default, and spawns the particle
 * that draws one number, passing value and kind through animation ints.
 */
#include "game/world/looks/damage_number.h"

#include "engine/base/save_file_handler.h"
#include "game/world/entities/entity_pools.h"

int damageNumberSetting() { return SettingsStore().GetInt(StrCode("damage-number"), 0); }

Entity* createDamageNumber(int x, int y, int value, int kind) {
    Entity* particle = createParticle(StrCode("ap_dmg_number_particle"));
    particle->x = x;
    particle->y = y;
    particle->prevX = x;
    particle->prevY = y;
    particle->animWork[1] = value;
    particle->animWork[2] = kind;
    return particle;
}
