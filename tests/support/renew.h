#pragma once
// Rebuilds one subsystem of the current owner in place, as a new run finds
// it: the old one is destroyed (releasing what it made in the kit) and a new
// one is built at the same address, so references held by a test stay good.
// For a test that needs a fresh subsystem part-way through; every test
// already starts with fresh owners.
#include <memory>

#include "engine/media/achievement_announcer.h"
#include "engine/media/achievement_registry.h"
#include "engine/media/input_control.h"
#include "engine/shell/cheat_menu.h"

namespace test_support {

template <class Subsystem>
void Renew(Subsystem& subsystem) {
    std::destroy_at(&subsystem);
    std::construct_at(&subsystem);
}

// The input manager is set up on first use; a renewed one is set up at once,
// so a test holding a reference sees a manager ready to use.
inline void Renew(InputControl& input) {
    std::destroy_at(&input);
    std::construct_at(&input);
    InputControl::GetInstance();
}

// The achievement registry and both announcers, as a new run finds them.
inline void RenewAchievements() {
    Renew(AchievementRegistry::GetInstance());
    Renew(GetDummyAnnouncer());
    Renew(GetGameAnnouncer());
}

}  // namespace test_support
