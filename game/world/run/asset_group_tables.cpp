#include "game/world/run/asset_group_tables.h"

#include <initializer_list>

#include "engine/media/graph_control.h"
#include "engine/shell/load_sequence.h"

namespace {

void require(std::initializer_list<int> groups) {
    AssetGroupSet& requested = GraphControl::GetInstance().requestedGroups;
    for (int group : groups) requested.Set(group);
}

}  // namespace

void requireOnlyResidentAssetGroups() {
    AssetGroupSet& requested = GraphControl::GetInstance().requestedGroups;
    requested.Clear();
    for (int group : kResidentGroups) requested.Set(group);
}

// Menus, tutorials (the character rows) and endings (the scene rows) share them.
void requireMenuAssetGroups() { require({2, 3, 4, 5}); }

void requireCharacterAssetGroups(int characterType) {
    requireMenuAssetGroups();
    switch (characterType) {
    case 0:
    case 1: require({20, 100, 101}); break;
    case 2: require({20, 101, 104}); break;
    case 3: require({20, 110, 101}); break;
    default: break;
    }
}

void requireStageAssetGroups(int scenario, int stage) {
    if (scenario == 1) {
        switch (stage) {
        case 1: require({100, 20, 102}); break;
        case 2: require({100, 21, 103}); break;
        case 3: require({100, 22, 104}); break;
        case 4: require({100, 23, 106}); break;
        case 99: require({100, 102, 103, 104, 106}); break;
        default: break;
        }
    } else if (scenario == 2) {
        switch (stage) {
        case 1: require({101, 24, 105}); break;
        case 2: require({101, 25, 107}); break;
        case 3: require({101, 26, 108}); break;
        case 4: require({101, 27, 109}); break;
        case 99: require({101, 105, 106, 107, 108, 109}); break;
        default: break;
        }
    }
}

void requireScenarioAssetGroups(int scenario) {
    switch (scenario) {
    case 1: require({20, 21, 22, 23, 100, 102, 103, 104, 105, 106}); break;
    case 2: require({24, 25, 26, 27, 101, 105, 107, 108, 109}); break;
    case 101: require({20, 29, 107, 110, 111}); break;
    default: break;
    }
}

void requireSceneAssetGroups(int scene) {
    requireMenuAssetGroups();
    require({23});
    if (scene >= 1 && scene <= 99) require({scene + 390});
    if (scene >= 101 && scene <= 199) require({scene + 300});
}
