/*
 * Keeps the HUD's boss name and its fixed row of markers. setBossDisplay rewrites the whole row at
 * once. addBossMarker fills the first empty or spent slot, and spendBossMarker marks the last live
 * slot spent. Each of the three returns without change while the game control reports simulating.
 */
#include "game/hud/boss_display.h"

#include <cstdio>

#include "game/world/entities/game_control.h"

void HudState::setBossDisplay(const char* name, const StringCode codes[kBossMarkerCount]) {
    if (GameControl::GetInstance().simulating) return;
    // Bounded: the name always fits and is always terminated.
    std::snprintf(bossName, sizeof bossName, "%s", name != nullptr ? name : "Unknown");
    for (int i = 0; i < kBossMarkerCount; ++i) {
        const StringCode code = codes != nullptr ? codes[i] : 0;
        bossMarkers[i].code = code;
        bossMarkers[i].state = code != 0 ? kMarkerShown : kMarkerFree;
        // Shown markers start staggered by slot, so slot 2 starts at -14; empty slots start at 0.
        bossMarkers[i].animOffset = code != 0 ? -7 * i : 0;
    }
}

void HudState::addBossMarker(StringCode code) {
    if (GameControl::GetInstance().simulating) return;
    for (BossMarker& marker : bossMarkers) {
        // With no empty or spent slot left, the new code is dropped without any change.
        if (marker.code == 0 || marker.state == kMarkerSpent) {
            marker.code = code;
            marker.state = kMarkerShown;
            marker.animOffset = 0;
            return;
        }
    }
}

void HudState::spendBossMarker() {
    if (GameControl::GetInstance().simulating) return;
    // The search runs from the end, so the rightmost live marker is spent first.
    for (int i = kBossMarkerCount - 1; i >= 0; --i) {
        BossMarker& marker = bossMarkers[i];
        if (marker.code != 0 && marker.state != kMarkerSpent) {
            marker.state = kMarkerSpent;
            marker.animOffset = 0;
            return;
        }
    }
}
