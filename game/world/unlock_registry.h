#pragma once
// Unlockable content, recorded per unlock id in the game store.
// Stand-in: only the unlock-state query; the registry, unlocking and notices are still missing.
#include "engine/core/string_code.h"

// Game-store category of the unlock states: an int per unlock id, 0 locked, 1 unlocked.
inline constexpr StringCode UnlockStateCategory = 0xba142a025790d8d0ull;

// True when the id's state value is at least 1; the id need not be registered.
bool isContentUnlocked(StringCode id);
