#pragma once
// A fresh world with one stage script's spawner, made as the stage's start
// makes it (NORMAL, the player alive, the columns the stage keeps), for
// driving the script turn by turn and frame by frame. The debug inputs and
// the cheat menu the scripts read are renewed after every test.
#include <cstdint>
#include <vector>

#include "engine/base/string_code.h"
#include "engine/media/input_control.h"
#include "engine/shell/cheat_menu.h"
#include "game/stages/stage_machine.h"
#include "game/world/entities/entity_pools.h"
#include "tests/support/renew.h"
#include "tests/support/world_fixture.h"

class DrawField;

// One stage script: its spawner's keys, its two parts and the last column
// its field keeps.
struct StageScript {
    StringCode movementKey;
    StringCode animationKey;
    int32_t (*perTurn)(Entity* spawner);
    int32_t (*perFrame)(Entity* spawner, DrawField* field);
    int keptColumnMax;
};

class StageScriptFixture : public WorldFixture {
protected:
    explicit StageScriptFixture(const StageScript& script) : script_(script) {}

    void SetUp() override {
        WorldFixture::SetUp();
        RegisterPatterns();
        game().keptColumnMin = -5;
        game().keptColumnMax = script_.keptColumnMax;
        live().player.flags = kEntityLive;
        spawner = createSpawner(script_.movementKey, script_.animationKey);
        spawner->difficulty = kDifficultyNormal;
    }
    void TearDown() override {
        test_support::Renew(InputControl::GetInstance());
        test_support::Renew(CheatMenu::GetInstance());
    }
    // The pattern tables the script's enemies need, registered before the
    // spawner is made.
    virtual void RegisterPatterns() {}

    void Turn() { script_.perTurn(spawner); }
    void Turns(int n) {
        for (int i = 0; i < n; ++i) Turn();
    }
    void Frame() { script_.perFrame(spawner, nullptr); }
    // The script as it stands in STATE `state` after `turnCount` of its turns.
    void Enter(int state, int turnCount = 0) {
        spawner->moveWork[kStageWordInitialised] = 1;
        spawner->moveWork[kStageWordState] = state;
        spawner->moveWork[kStageWordTurnCount] = turnCount;
    }
    int State() const { return spawner->moveWork[kStageWordState]; }
    int Count() const { return spawner->moveWork[kStageWordTurnCount]; }
    // The live enemies with one movement key (0: any).
    std::vector<Entity*> Enemies(StringCode key = 0) {
        std::vector<Entity*> out;
        for (Entity& e : live().enemies)
            if (e.isLive() && (key == 0 || e.movementKey == key)) out.push_back(&e);
        return out;
    }
    void ClearEnemies() {
        for (Entity& e : live().enemies) e.flags = 0;
    }
    // The enemy whose handle the script keeps in word `w`.
    Entity* Word(int w) { return getEnemyPtr(static_cast<EntityHandle>(spawner->moveWork[w])); }
    // The cheat menu's "jumptoboss", chosen and delivered for the next frame.
    static void ChooseJumpToBoss() {
        CheatMenu& menu = CheatMenu::GetInstance();
        menu.enabled = true;
        menu.delivered = true;
        menu.AddEntry("jumptoboss", "root", "jumptoboss", "");
        menu.entries.find(StrCode("jumptoboss")).value().state = true;
    }
    // A debug input ("debug-gonext", "debug-goprev"), registered unpressed.
    static GameInput* DebugInput(const char* name) {
        return InputControl::GetInstance().RegisterDefault(name, 0);
    }

    Entity* spawner = nullptr;

private:
    StageScript script_;
};
