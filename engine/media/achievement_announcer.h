#pragma once
// The game's achievement pop-up: a banner line and the achievement's title
// slide in at the bottom right over dark backing boxes, the icon shakes, its
// lock falls away with a flash, and after 511 frames the pop-up leaves for
// the next one in the queue.
#include <cstdint>

#include "engine/media/achievement_registry.h"

class GameAchievementAnnouncer : public AchievementAnnouncerBase {
public:
    // A pop-up leaves once its age passes this.
    static constexpr int32_t kLastAge = 510;
    static constexpr int kBoxPriority = 30;
    static constexpr int kPopupPriority = 31;
    // The system text of the banner line.
    static constexpr StringCode kBannerText = 0x012501c89489ba4e;
    // The lock sprite that falls off the icon.
    static constexpr uint64_t kLockFamily = 0xb105cca2e5fb9ca4;
    static constexpr uint64_t kLockId = 2;

    void Update(DrawField* field) override;
};

// The single game announcer, installed by registerAchievements.
GameAchievementAnnouncer& GetGameAnnouncer();
