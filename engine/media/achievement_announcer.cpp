#include "engine/media/achievement_announcer.h"

GameAchievementAnnouncer& GetGameAnnouncer() {
    static GameAchievementAnnouncer announcer;
    return announcer;
}

// Stand-in: ages and drops the pop-ups; still lacks their drawing (draw fields).
void GameAchievementAnnouncer::Update(DrawField*) {
    if (popups.empty()) return;
    if (++popups.front().age > kLastAge) popups.pop_front();
}
