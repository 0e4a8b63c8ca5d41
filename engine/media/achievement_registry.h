#pragma once
// The achievement registry: achievements by StringCode, unlocked by game code.
// Stand-in: records unlock requests only; still lacks the records, the announcers, Steam and the store.
#include <cstdint>
#include <vector>

#include "engine/core/string_code.h"

class AchievementRegistry {
public:
    static AchievementRegistry& GetInstance();

    void Unlock(StringCode code, uint8_t silent);

    struct UnlockRequest {
        StringCode code;
        uint8_t silent;
    };
    // Every unlock request of the run, in order (read by tests).
    std::vector<UnlockRequest> unlockRequests;

private:
    AchievementRegistry() = default;
};
