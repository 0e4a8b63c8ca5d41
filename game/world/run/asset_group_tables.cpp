/*
 * Adds asset groups to the sprite manager's requested set for each mode: menus, tutorials,
 * practice, runs and ending scenes. Each require function only sets bits in GraphControl's
 * requestedGroups, so a caller that wants a clean set clears it first with
 * requireOnlyResidentAssetGroups. requestRunAssetGroupsForStage is the one function that also
 * issues a load: it compares the new set with the old one, flags an unload-others request and
 * loads the missing groups at once.
 */
#include "game/world/run/asset_group_tables.h"

#include <initializer_list>

#include "engine/media/graph_control.h"
#include "engine/shell/load_sequence.h"

namespace {

// Sets each listed group in the shared request set; a group that is already set stays set, so
// repeated calls are harmless.
void require(std::initializer_list<int> groups) {
    AssetGroupSet& requested = GraphControl::GetInstance().requestedGroups;
    for (int group : groups) requested.Set(group);
}

}  // namespace

// Clears every request first, which is what lets a later load request release the groups of the
// mode that ends.
void requireOnlyResidentAssetGroups() {
    AssetGroupSet& requested = GraphControl::GetInstance().requestedGroups;
    requested.Clear();
    for (int group : kResidentGroups) requested.Set(group);
}

// Menus, tutorials (the character rows) and endings (the scene rows) share them.
void requireMenuAssetGroups() { require({2, 3, 4, 5}); }

// Character types outside 0..3 still get the menu groups and the run sheets group.
void requireCharacterAssetGroups(int characterType) {
    requireMenuAssetGroups();
    require({kRunSheetsGroup});
    switch (characterType) {
    case 0:
    case 1: require({20, 100, 101}); break;
    case 2: require({20, 101, 104}); break;
    case 3: require({20, 110, 101}); break;
    default: break;
    }
}

// Stage 99 takes every stage group of the scenario; any other unlisted stage, or a scenario other
// than 1 or 2, adds nothing.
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

void requireTrainingAssetGroups(int scenario, int stage) {
    requireMenuAssetGroups();
    require({kRunSheetsGroup});
    requireStageAssetGroups(scenario, stage);
}

void requireRunAssetGroups(int scenario, int stage) {
    // Stages 1..4 add only their own groups; any other stage number, such as 99, gets every stage
    // group of the scenario and skips requireStageAssetGroups.
    const bool oneStage = stage >= 1 && stage <= 4;
    switch (scenario) {
    case 1:
        require({kRunSheetsGroup, 100, 105});
        if (!oneStage) require({20, 21, 22, 23, 102, 103, 104, 106});
        break;
    case 2:
        require({kRunSheetsGroup, 101, 105});
        if (!oneStage) require({24, 25, 26, 27, 107, 108, 109});
        break;
    // Scenario 101 ignores the stage and returns before the per-stage step.
    case 101: require({kRunSheetsGroup, 20, 29, 107, 110, 111}); return;
    default: return;
    }
    if (oneStage) requireStageAssetGroups(scenario, stage);
}

bool requestRunAssetGroupsForStage(int scenario, int stage) {
    GraphControl& graph = GraphControl::GetInstance();
    // The old set is kept so an unchanged request can be detected. For example, (1, 2) gives the
    // resident groups plus 6, 100, 105, 21 and 103.
    const AssetGroupSet before = graph.requestedGroups;
    requireOnlyResidentAssetGroups();
    const AssetGroupSet resident = graph.requestedGroups;
    requireRunAssetGroups(scenario, stage);
    // A scenario without run groups (the tutorials) keeps what it has.
    if (graph.requestedGroups == resident) graph.requestedGroups = before;
    // Nothing changed, so no load is requested and the groups already loaded stay as they are.
    if (graph.requestedGroups == before) return false;
    // A request already made this frame (a run started from the menus) keeps
    // its own way of loading.
    if (!graph.requestPending) graph.loadAsync = 0;
    graph.requestPending = 1;
    graph.unloadOthers = 1;
    // The frame that starts the stage draws it already: its sheets are loaded
    // now, and the stage before's released at the end of the frame.
    AssetGroupSet missing = graph.requestedGroups;
    // Only groups not yet loaded are loaded here; the others are already resident.
    missing.Subtract(graph.loadedGroups);
    if (!missing.IsEmpty()) graph.LoadAssetGroups(missing, false);
    return true;
}

void requireSceneAssetGroups(int scene) {
    requireMenuAssetGroups();
    require({23});
    // Scenes 1..99 map to groups 391..489 and scenes 101..199 to 401..499, so scene 5 adds group
    // 395. Other scene numbers add only the menu groups and group 23.
    if (scene >= 1 && scene <= 99) require({scene + 390});
    if (scene >= 101 && scene <= 199) require({scene + 300});
}

void requireRunSheetsGroup() { require({kRunSheetsGroup}); }
