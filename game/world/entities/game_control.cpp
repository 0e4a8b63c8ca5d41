#include "game/world/entities/game_control.h"

#include "engine/base/random_generators.h"

namespace {

// Height of the internal screen the field is drawn on.
constexpr double kInternalScreenHeight = 720.0;

void resetPool(Entity* pool, int size) {
    for (int i = 0; i < size; ++i) pool[i].reset(0);
}

void resetObjectPools(World& world) {
    resetPool(world.enemies, kEnemyPoolSize);
    resetPool(world.projectiles, kProjectilePoolSize);
    resetPool(world.items, kItemPoolSize);
    resetPool(world.particles, kParticlePoolSize);
    resetPool(world.spawners, kSpawnerPoolSize);
}

// What setting up the worlds here used to draw from the global generator,
// one colour tag per entity: every entity of every world, then (in reset)
// the pools of the live and the simulation world once more.
constexpr int kEntitiesPerWorld = static_cast<int>(sizeof(World) / sizeof(Entity));
constexpr int kPooledPerWorld = kEnemyPoolSize + kProjectilePoolSize + kItemPoolSize + kParticlePoolSize + kSpawnerPoolSize;
constexpr int kWorldsBuiltAtStart = 2 + kRewindWorldCount;
constexpr int kWorldsClearedAtStart = 2;

// The worlds are built on first use now, but their set-up's draws are still
// taken at the same points, so everything drawn after them (the loading
// screen's picture, the seeds of the first run) comes out as the reference
// pictures and recorded runs were made with.
void takeWorldSetUpDraws(int entities) {
    RNG_dxlib& global = RNG_dxlib::GetInstance();
    for (int i = 0; i < entities; ++i) global.RangeInclusive(0, 0xFFFFFF);
}

}  // namespace

static_assert(sizeof(World) % sizeof(Entity) == 0, "a world holds entities only");

GameControl::GameControl() {
    // The worlds are built when first used; snapshots and every other field
    // by their own initialisers; the run-dependent state comes from reset.
    takeWorldSetUpDraws(kWorldsBuiltAtStart * kEntitiesPerWorld);
    reset();
    takeWorldSetUpDraws(kWorldsClearedAtStart * kPooledPerWorld);
}

void GameControl::reset() {
    RNG_dxlib& global = RNG_dxlib::GetInstance();
    const uint32_t d1 = global.Below(0x7FFFFFFF);
    const uint32_t d2 = global.Below(0x7FFFFFFF);
    const uint32_t d3 = global.Below(0x7FFFFFFF);
    const uint32_t d4 = global.Below(0x7FFFFFFF);
    rng.x = d4;
    rng.y = d3;
    rng.z = d2;
    rng.w = d1;

    serialCounter = 0;
    currentTurn = -1;
    playbackPosition = 0;
    prevRawPosition = 0;
    loopCount = 0;
    pendingInputBits = 0;
    pendingInputFrames = 0;
    framesSinceTurn = 0;
    cellSize = 64;
    turnLimit = 2147483647;
    fieldOriginX = kDefaultFieldOriginX;
    fieldOriginY = kInternalScreenHeight / 2;
    fieldExtentLeft = 2;
    fieldExtentRight = 2;
    fieldExtentUp = 2;
    fieldExtentDown = 2;
    noTempo = 0;
    clearWorlds();
    paused = 0;
    missedThisTurn = 0;
    flowerCountShown = 0;
    flowerClearCount = 0;
}

void GameControl::clearWorlds() {
    // A world not built yet is free already; it is built when first used.
    if (liveWorld.built()) resetObjectPools(*liveWorld);
    if (simWorld.built()) resetObjectPools(*simWorld);
    rewindCount = 0;
    rewindIndex = -1;
}

void GameControl::setCharacterType(int type) {
    characterType = static_cast<CharacterType>(type);
    liveWorld->player.characterKind = (type == kCharacterFlower || type == kCharacterIce) ? type : 0;
}
