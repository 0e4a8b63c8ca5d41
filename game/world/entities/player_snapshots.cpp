/*
 * Saves and restores two whole-record copies of the live player: one taken at a stage start and
 * one at a boss start. Every save and restore is skipped while simulating. Taking or restoring the
 * stage-start copy resets the boss-start one, so a boss restart never outlives a stage restart.
 * The has-checks report whether each copy is live. Restoring goes through restorePlayer, which
 * either slides the player home or keeps its current place and pattern work.
 */
#include "game/world/entities/player_snapshots.h"

#include <cstring>

#include "game/world/entities/game_control.h"

namespace {

// `snapshot` becomes the live player. With slide the player glides from the
// cell it stands on to the centre; without, it keeps where it is and what its
// patterns remember.
void restorePlayer(Entity& player, const Entity& snapshot, bool slide) {
    // Copied first because assigning the snapshot replaces every field, and the kept position and
    // work arrays must come from the record as it stood.
    const Entity kept = player;
    player = snapshot;
    if (slide) {
        // The previous cell becomes the old one and the current cell is (0, 0), so the move drawn
        // between them runs from where the player stood to the centre.
        player.prevX = kept.x;
        player.prevY = kept.y;
        player.x = 0;
        player.y = 0;
        return;
    }
    player.x = kept.x;
    player.y = kept.y;
    player.prevX = kept.prevX;
    player.prevY = kept.prevY;
    player.flags = kept.flags;
    std::memcpy(player.moveWork, kept.moveWork, sizeof player.moveWork);
    std::memcpy(player.moveWorkReal, kept.moveWorkReal, sizeof player.moveWorkReal);
    std::memcpy(player.animWork, kept.animWork, sizeof player.animWork);
    std::memcpy(player.animWorkReal, kept.animWorkReal, sizeof player.animWorkReal);
}

}  // namespace

void GameControl::saveStageStartPlayer() {
    if (simulating) return;
    stageStartPlayer = liveWorld->player;
    // Resetting with handle 0 clears its live flag, so hasBossStartPlayer turns false.
    bossStartPlayer.reset(0);
}

void GameControl::saveBossStartPlayer() {
    if (simulating) return;
    bossStartPlayer = liveWorld->player;
}

void GameControl::restoreStageStartPlayer(bool slide) {
    if (simulating) return;
    restorePlayer(liveWorld->player, stageStartPlayer, slide);
    bossStartPlayer.reset(0);
}

void GameControl::restoreBossStartPlayer(bool slide) {
    if (simulating) return;
    restorePlayer(liveWorld->player, bossStartPlayer, slide);
}

bool GameControl::hasStageStartPlayer() const { return stageStartPlayer.isLive(); }

bool GameControl::hasBossStartPlayer() const { return bossStartPlayer.isLive(); }
