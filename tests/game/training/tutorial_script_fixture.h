// What the two tutorials' script tests share: a fresh world with a live
// player and the tutorial's spawner, its words read and set by name, and the
// entities it made listed by movement.
#pragma once

#include <vector>

#include "game/training/tutorial_talk.h"
#include "game/world/entities/entity_pools.h"
#include "tests/support/world_fixture.h"

class TutorialScriptFixture : public WorldFixture {
protected:
    // A fresh world on which the spawner of `movement` / `animation` runs from
    // STATE 0 with its display already started.
    void StartSpawner(StringCode movement, StringCode animation) {
        game().keptColumnMin = -5;
        game().keptColumnMax = 18;
        live().player.flags = kEntityLive;
        spawner = createSpawner(movement, animation);
        spawner->difficulty = 1;
        spawner->animWork[kTutorialAnimDisplayStarted] = 1;
    }
    void Enter(int state) {
        spawner->moveWork[kTutorialWordInitialised] = 1;
        spawner->moveWork[kTutorialWordState] = state;
        spawner->moveWork[kTutorialWordTurnCount] = 0;
    }
    int32_t& Word(int w) { return spawner->moveWork[w]; }
    int State() const { return spawner->moveWork[kTutorialWordState]; }
    int Count() const { return spawner->moveWork[kTutorialWordTurnCount]; }
    Entity* Talk() { return tutorialTalkSpawner(spawner); }
    Entity& Player() { return live().player; }
    void FinishTalk() {
        if (Entity* talk = Talk()) talk->moveWork[kTutorialTalkFinished] = 1;
    }
    std::vector<Entity*> Live(Entity* pool, int size, StringCode key) {
        std::vector<Entity*> out;
        for (int i = 0; i < size; ++i) {
            if (pool[i].isLive() && pool[i].movementKey == key) out.push_back(&pool[i]);
        }
        return out;
    }
    std::vector<Entity*> Particles(StringCode key) { return Live(live().particles, kParticlePoolSize, key); }
    std::vector<Entity*> Enemies(StringCode key) { return Live(live().enemies, kEnemyPoolSize, key); }
    std::vector<Entity*> Items() {
        std::vector<Entity*> out;
        for (Entity& e : live().items)
            if (e.isLive()) out.push_back(&e);
        return out;
    }

    Entity* spawner = nullptr;
};

// A cell of the field, to compare where targets stand.
struct TutorialCell {
    int x, y;
    bool operator==(const TutorialCell&) const = default;
};

inline std::vector<TutorialCell> TutorialCellsOf(const std::vector<Entity*>& es) {
    std::vector<TutorialCell> out;
    for (const Entity* e : es)
        out.push_back({e->x, e->y});
    return out;
}
