#pragma once
// The scenario-2 stage-2 trio made and started by the stage script's own
// functions, on a field of rows -2..2 with the player on (0, 0). Turn() runs
// every live enemy in the enemy pass's order; an enemy without HP is killed
// before its handler.
#include <climits>
#include <vector>

#include "engine/media/sound_control.h"
#include "engine/shell/cheat_menu.h"
#include "game/bosses/boss_patterns.h"
#include "game/bosses/boss_phase.h"
#include "game/bosses/sc2_boss2.h"
#include "game/player/common_patterns.h"
#include "game/stages/scenario2/sc2_stage2_script.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/looks/pattern_registry.h"
#include "tests/support/world_fixture.h"

class TrioFixture : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        registerCommonPatterns();
        registerSc2Boss2Patterns();
        GameControl& g = game();
        g.fieldExtentLeft = g.fieldExtentRight = g.fieldExtentUp = g.fieldExtentDown = 2;
        g.scenario = 2;
        g.stage = 2;
        g.turnLimit = INT_MAX;
        g.characterType = kCharacterFirst;
        g.fieldOriginX = kTrioHomeOriginX;
        g.difficulty = kDifficultyNormal;
        live().player.x = 0;
        live().player.y = 0;
        for (BGMLayer& layer : SoundControl::GetInstance().bgmLayers)
            layer = BGMLayer{};
        CheatMenu::GetInstance().overrideBgmId = 0;
    }

    // The three made and started as the stage script does it.
    void Start() {
        Entity* spawner = createSpawner(0, 0);
        spawner->difficulty = game().difficulty;
        createSc2Stage2Trio(spawner);
        startSc2Stage2Trio(static_cast<EntityHandle>(spawner->moveWork[kSc2Stage2TrioHandle1]),
                           static_cast<EntityHandle>(spawner->moveWork[kSc2Stage2TrioHandle2]),
                           static_cast<EntityHandle>(spawner->moveWork[kSc2Stage2TrioHandle3]));
        spawner->flags = 0;
        for (int i = 0; i < kTrioMemberCount; ++i)
            member_[i] = Member(i);
    }
    Entity* Member(int index) {
        for (Entity& e : live().enemies) {
            const StringCode kinds[] = {kPomiFamily, kRoneFamily, kZoliFamily};
            if (e.isLive() && e.kind == kinds[index]) return &e;
        }
        return nullptr;
    }
    Entity* Pomi() { return member_[kTrioPomi]; }
    Entity* Rone() { return member_[kTrioRone]; }
    Entity* Zoli() { return member_[kTrioZoli]; }

    // One turn of every live enemy as the enemy pass runs it: the turn
    // start, then over the pool the move-first, the plain and the move-last
    // groups (an enemy made during a pass moves in it when its flags say
    // so), then, after their own turn start, those not yet moved: made late,
    // or in both groups.
    void Turn() {
        ++game().currentTurn;
        for (Entity& e : live().enemies) {
            if (e.isLive()) e.beginTurn();
        }
        std::vector<const Entity*> moved;
        auto hasMoved = [&moved](const Entity* e) {
            for (const Entity* m : moved) {
                if (m == e) return true;
            }
            return false;
        };
        auto move = [&moved](Entity* e) {
            moved.push_back(e);
            if (e->hp < 1) killEntity(e, false);
            e->pose = PatternRegistry::GetInstance().callMovement(e, e->movementKey);
        };
        const uint64_t groups = kEntityFirstGroup | kEntityLastGroup;
        for (uint64_t group : {uint64_t{kEntityFirstGroup}, uint64_t{0}, uint64_t{kEntityLastGroup}}) {
            for (Entity& e : live().enemies) {
                if (e.isLive() && (e.flags & groups) == group && !hasMoved(&e)) move(&e);
            }
        }
        for (Entity& e : live().enemies) {
            if (!e.isLive() || hasMoved(&e)) continue;
            e.beginTurn();
            move(&e);
        }
    }
    void Turns(int n) {
        for (int i = 0; i < n; ++i)
            Turn();
    }

    // The members' phases cleared set and the selector run, as "_ded" leaves them.
    void Select(int phasesCleared) {
        for (int i = 0; i < kTrioMemberCount; ++i) {
            member_[i]->phasesCleared = phasesCleared;
            sc2Boss2NextPhase(member_[i], i);
        }
    }

    // The whole trio killed by one hit on the attacker's cell, and the turns
    // until the next phase has had its first turn.
    void KillAt(const Entity* target) {
        damageAtCell(target->x, target->y, 100000, false);
        Turns(5);
    }

    int LiveItems() {
        int n = 0;
        for (const Entity& e : live().items)
            n += e.isLive() ? 1 : 0;
        return n;
    }
    void Train(int section, int stage = 2) {
        GameControl& g = game();
        g.training = 1;
        g.trainingScenario = 2;
        g.trainingStage = stage;
        g.trainingSection = section;
    }
    static const BGMLayer& Layer(int i) { return SoundControl::GetInstance().bgmLayers[i]; }

    Entity* member_[kTrioMemberCount] = {};
};
