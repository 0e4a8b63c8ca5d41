/*
 * An id counts as unlocked when its stored game-store value is 1 or more.
 */
#include "game/world/unlock_registry.h"

#include "engine/core/save_file_handler.h"

bool isContentUnlocked(StringCode id) { return GameStore().GetInt(UnlockStateCategory, id) >= 1; }
