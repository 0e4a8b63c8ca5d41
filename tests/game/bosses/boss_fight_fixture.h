#pragma once
// A fresh world with Tovia's patterns registered, a field of rows -2..2, and
// a boss made and started the way the stage script does it. Turn() runs one
// turn of the boss as the turn resolution does: the turn start, the
// player's attack (an optional kill), then the boss's movement pattern.
#include <climits>
#include <vector>

#include "game/bosses/boss_patterns.h"
#include "game/bosses/boss_phase.h"
#include "game/bosses/sc1_boss1.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/looks/pattern_registry.h"
#include "tests/support/looks_fixture.h"

class BossFightFixture : public LooksFixture {
protected:
    static constexpr StringCode kPhase01 = StrCode("mp_1boss_tovia01");
    static constexpr StringCode kPhase02 = StrCode("mp_1boss_tovia02");
    static constexpr StringCode kDed = StrCode("mp_1boss_tovia_ded");
    static constexpr StringCode kWinP = StrCode("mp_1boss_tovia_win_p");

    void SetUp() override {
        LooksFixture::SetUp();
        registerSc1Boss1Patterns();
        GameControl& g = game();
        g.fieldExtentLeft = g.fieldExtentRight = g.fieldExtentUp = g.fieldExtentDown = 2;
        g.scenario = 1;
        g.stage = 1;
        g.turnLimit = INT_MAX;
        g.characterType = kCharacterFirst;
    }

    // Created guarded at (9, 0) sliding in from (16, 0), then started on phase 01.
    Entity* StartTovia(int difficulty = kDifficultyNormal) {
        Entity* boss = createEnemy();
        boss->flags = kEntityLive | kEntityGuarded;
        boss->x = 9;
        boss->y = 0;
        boss->prevX = 16;
        boss->prevY = 0;
        boss->hp = boss->maxHp = 500;
        boss->difficulty = difficulty;
        boss->kind = kToviaFamily;
        boss->animationKey = StrCode("ap_tovia");
        boss->phaseCount = 2;
        boss->flags &= ~uint64_t{kEntityGuarded};
        boss->movementKey = kPhase01;
        return boss;
    }

    int32_t Turn(Entity* boss, bool kill = false) {
        ++game().currentTurn;
        boss->beginTurn();
        if (kill) {
            boss->hp = 0;
            killEntity(boss, false);
        }
        boss->pose = PatternRegistry::GetInstance().callMovement(boss, boss->movementKey);
        return boss->pose;
    }

    // Runs a phase handler at a chosen step: the phase is set up, and the
    // handler's own increment brings the counter to `step`.
    int32_t RunStep(Entity* boss, StringCode phase, int step) {
        boss->movementKey = phase;
        boss->moveWork[kPhaseWordSetUp] = 1;
        boss->moveWork[kPhaseWordStep] = step - 1;
        return Turn(boss);
    }

    int LiveItems() {
        int n = 0;
        for (const Entity& e : live().items) n += e.isLive() ? 1 : 0;
        return n;
    }

    // Live projectiles not yet consumed, with one movement key (0: any).
    std::vector<Entity*> Bullets(StringCode movementKey = 0) {
        std::vector<Entity*> out;
        for (Entity& e : live().projectiles) {
            if (e.isLive() && !(e.flags & kEntityConsumed) && (movementKey == 0 || e.movementKey == movementKey)) {
                out.push_back(&e);
            }
        }
        return out;
    }
};
