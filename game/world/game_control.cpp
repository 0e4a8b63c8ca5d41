/*
 * Holds the run-level game state: the game generator, display levels, field origin and extents,
 * the boss name and marker row, and the pending section-start request. reset reseeds the generator
 * and zeroes this state, and the constructor calls it. Most setters here return at once while
 * simulating, so a simulated turn leaves display and requests as they were. The field origin moves
 * either at once or through a timed ease that stepFieldOriginMove advances one frame per call.
 */
#include "game/world/game_control.h"

#include "game/world/game_systems.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "engine/core/random_generators.h"

namespace {

// Height of the internal screen the field is drawn on.
constexpr double kInternalScreenHeight = 720.0;

void resetPool(Entity* pool, int size) {
    for (int i = 0; i < size; ++i) pool[i].reset(0);
}

// The player, spare and dummy entities are not in these pools, so clearing worlds leaves them as
// they are.
void resetObjectPools(World& world) {
    resetPool(world.enemies, kEnemyPoolSize);
    resetPool(world.projectiles, kProjectilePoolSize);
    resetPool(world.items, kItemPoolSize);
    resetPool(world.particles, kParticlePoolSize);
    resetPool(world.spawners, kSpawnerPoolSize);
}

}  // namespace

// Goes through GameSystems::Current, which builds a default owner if none is current.
GameControl& GameControl::GetInstance() { return *GameSystems::Current().game; }

GameControl::GameControl() {
    // Worlds, snapshots and every other field are built by their own
    // initialisers; the run-dependent state comes from reset.
    reset();
}

void GameControl::reset() {
    // Four draws from the global generator seed the game generator in reverse order: the first
    // draw goes to w and the last to x.
    RNG_dxlib& global = RNG_dxlib::GetInstance();
    const uint32_t d1 = global.Below(0x7FFFFFFF);
    const uint32_t d2 = global.Below(0x7FFFFFFF);
    const uint32_t d3 = global.Below(0x7FFFFFFF);
    const uint32_t d4 = global.Below(0x7FFFFFFF);
    rng.x = d4;
    rng.y = d3;
    rng.z = d2;
    rng.w = d1;

    // Levels 0 and 1 start full and 2 and 3 empty, with no transition running: endpoints and frame
    // counts are zero.
    const double levels[4] = {1.0, 1.0, 0.0, 0.0};
    for (int i = 0; i < 4; ++i) {
        displayLevel[i] = levels[i];
        displayLevelFrom[i] = 0.0;
        displayLevelTo[i] = 0.0;
    }
    displayLevelFrame = 0;
    displayLevelFrames = 0;

    serialCounter = 0;
    currentTurn = -1;
    playbackPosition = 0;
    prevRawPosition = 0;
    loopCount = 0;
    pendingInputBits = 0;
    pendingInputFrames = 0;
    framesSinceTurn = 0;
    cellSize = 64;
    // The largest int32 value, so no turn limit is reached in practice.
    turnLimit = 2147483647;
    fieldOriginX = kDefaultFieldOriginX;
    // Centred vertically on the 720-pixel internal screen: 360.
    fieldOriginY = kInternalScreenHeight / 2;
    fieldExtentLeft = 2;
    fieldExtentRight = 2;
    fieldExtentUp = 2;
    fieldExtentDown = 2;
    noTempo = 0;
    // Resets only the object pools of both worlds and empties the rewind ring position.
    clearWorlds();
    paused = 0;
    missedThisTurn = 0;
    flowerCountShown = 0;
    flowerClearCount = 0;
    // All-zero codes make setBossDisplay mark every marker empty, and the null name is shown as
    // "Unknown".
    const StringCode noMarkers[kBossMarkerCount] = {};
    setBossDisplay(nullptr, noMarkers);
}

void GameControl::clearWorlds() {
    resetObjectPools(liveWorld);
    resetObjectPools(simWorld);
    rewindCount = 0;
    rewindIndex = -1;
}

void GameControl::setBossDisplay(const char* name, const StringCode codes[kBossMarkerCount]) {
    if (simulating) return;
    // Bounded: the name always fits and is always terminated.
    std::snprintf(bossName, sizeof bossName, "%s", name != nullptr ? name : "Unknown");
    // Filled markers get state 1 and a start offset of -7 per index, which staggers them: marker 2
    // starts at -14. Empty slots get state 0 and offset 0.
    for (int i = 0; i < kBossMarkerCount; ++i) {
        const StringCode code = codes != nullptr ? codes[i] : 0;
        bossMarkers[i].code = code;
        bossMarkers[i].state = code != 0 ? 1 : 0;
        bossMarkers[i].animOffset = code != 0 ? -7 * i : 0;
    }
}

// Reuses the first slot that is empty (code 0) or spent (state 2). If no slot is free, the code is
// dropped.
void GameControl::addBossMarker(StringCode code) {
    if (simulating) return;
    for (BossMarker& marker : bossMarkers) {
        if (marker.code == 0 || marker.state == 2) {
            marker.code = code;
            marker.state = 1;
            marker.animOffset = 0;
            return;
        }
    }
}

void GameControl::spendBossMarker() {
    if (simulating) return;
    // Scans from the end, so markers are spent right to left; with no live marker nothing changes.
    // Spent markers keep their code until addBossMarker reuses the slot.
    for (int i = kBossMarkerCount - 1; i >= 0; --i) {
        BossMarker& marker = bossMarkers[i];
        if (marker.code != 0 && marker.state != 2) {
            marker.state = 2;
            marker.animOffset = 0;
            return;
        }
    }
}

void GameControl::requestSectionStart(StringCode spawnerMovementKey, StringCode spawnerAnimationKey, StringCode bgm0,
                                      int firstBeat, int limit, uint8_t skipMusic, int /*ignored*/,
                                      StringCode bgm1, StringCode bgm2, StringCode bgm3, StringCode bgm4,
                                      StringCode bgm5, uint8_t requestNoTempo) {
    // Records the whole request and raises sectionStartPending. The audible layer and section
    // state always start at 0.
    if (simulating) return;
    SectionStartRequest& r = sectionStartRequest;
    r.bgm[0] = bgm0;
    r.bgm[1] = bgm1;
    r.bgm[2] = bgm2;
    r.bgm[3] = bgm3;
    r.bgm[4] = bgm4;
    r.bgm[5] = bgm5;
    r.audibleLayer = 0;
    r.firstBeat = firstBeat;
    r.turnLimit = limit;
    r.spawnerMovementKey = spawnerMovementKey;
    r.spawnerAnimationKey = spawnerAnimationKey;
    r.skipMusic = skipMusic;
    r.noTempo = requestNoTempo;
    r.sectionState = 0;
    sectionStartPending = 1;
}

// Unlike the other setters, this one also runs while simulating. The live player's kind takes the
// type only for the flower and ice characters; any other type gives 0.
void GameControl::setCharacterType(int type) {
    characterType = static_cast<CharacterType>(type);
    liveWorld.player.characterKind = (type == kCharacterFlower || type == kCharacterIce) ? type : 0;
}

void GameControl::moveFieldOriginX(double x, double tolerance, int frames) {
    if (simulating) return;
    // A target within tolerance of the current origin is ignored, and so is a target already being
    // eased to.
    if (std::fabs(fieldOriginX - x) < tolerance) return;
    // A length of zero or less jumps at once and cancels any ease, parking its endpoints at the
    // default origin.
    if (frames <= 0) {
        fieldOriginX = x;
        originMoveActive = 0;
        originMoveFromX = kDefaultFieldOriginX;
        originMoveToX = kDefaultFieldOriginX;
        return;
    }
    if (originMoveActive && std::fabs(originMoveToX - x) < tolerance) return;
    originMoveActive = 1;
    originMoveFromX = fieldOriginX;
    originMoveToX = x;
    originMoveFrames = frames;
    originMoveFrame = 0;
}

void GameControl::stepFieldOriginMove() {
    if (!originMoveActive) return;
    ++originMoveFrame;
    // t = frame / frames, clamped to [0, 1], drives the smoothstep 3t^2 - 2t^3. For example, frame
    // 5 of 10 gives t 0.5 and puts the origin halfway. While simulating, the frame counter still
    // advances but the origin is not written.
    const double t = originMoveFrames == 0 ? 0.5 : std::clamp(double(originMoveFrame) / originMoveFrames, 0.0, 1.0);
    if (!simulating) fieldOriginX = originMoveFromX + (3.0 - 2.0 * t) * t * t * (originMoveToX - originMoveFromX);
    // The ease ends when the frame count reaches the length; that last frame has t 1 and lands
    // exactly on the target.
    if (originMoveFrame >= originMoveFrames) originMoveActive = 0;
}
