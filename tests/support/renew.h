#pragma once
// Rebuilds one subsystem of the current owner in place, as a new run finds
// it: the old one is destroyed (releasing what it made in the kit) and a new
// one is built at the same address, so references held by a test stay good.
// For a test that needs a fresh subsystem part-way through; every test
// already starts with fresh owners.
#include <memory>

#include "engine/media/achievement_announcer.h"
#include "engine/media/achievement_registry.h"

namespace test_support {

template <class Subsystem>
void Renew(Subsystem& subsystem) {
    std::destroy_at(&subsystem);
    std::construct_at(&subsystem);
}

// The achievement registry and both announcers, as a new run finds them.
inline void RenewAchievements() {
    Renew(AchievementRegistry::GetInstance());
    Renew(GetDummyAnnouncer());
    Renew(GetGameAnnouncer());
}

}  // namespace test_support
