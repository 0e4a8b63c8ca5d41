#include "game/menus/main_menu.h"

#include "engine/media/graph_control.h"
#include "engine/media/input_control.h"
#include "game/menus/start_seam.h"
#include "game/world/entities/game_control.h"
#include "game/world/run/asset_group_tables.h"

namespace {
constexpr int kQuitResult = 52149;
constexpr int kNewRunResult = 1;

// The run the menu starts: scenario 1, stage 1, the first character on
// NORMAL without a loadout, with its asset groups requested.
void chooseFirstRun() {
    GameControl& g = GameControl::GetInstance();
    g.setScenario(1, false);
    g.stage = 1;
    g.setDifficulty(kDifficultyNormal);
    g.setCharacterType(kCharacterFirst);
    g.loadoutItem = 0;
    requireCharacterAssetGroups(kCharacterFirst);
    requireScenarioAssetGroups(1);
    GraphControl::GetInstance().requestPending = 1;
}
}  // namespace

int main_menu(DrawField*) {
    if (const int requested = startRequestedRun(); requested != 0) return requested;
    InputControl& input = InputControl::GetInstance();
    // A fresh press only: the Esc that closed the debug cheat menu is still
    // held when the menu runs again.
    if (input.GetDownFrames(StrCode("pause")) == 1) return kQuitResult;
    if (input.GetDownFrames(StrCode("ok")) == 1) {
        chooseFirstRun();
        return kNewRunResult;
    }
    return 0;
}
