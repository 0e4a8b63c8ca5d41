#include "engine/media/achievement_registry.h"

AchievementRegistry& AchievementRegistry::GetInstance() {
    static AchievementRegistry instance;
    return instance;
}

void AchievementRegistry::Unlock(StringCode code, uint8_t silent) { unlockRequests.push_back({code, silent}); }
