#pragma once
// The asset groups each mode needs, added to the sprite manager's requested
// groups. The require operations only add groups; unknown arguments add only
// the groups every row shares (or nothing). A mode that starts calls
// `requireOnlyResidentAssetGroups` first, so the groups of the mode that ends
// are released by its load request (the one that unloads the others).

// Only the groups loaded for the whole run (0 and 1) stay requested.
void requireOnlyResidentAssetGroups();
// The interface groups the menu pages need (2, 3, 4, 5).
void requireMenuAssetGroups();
void requireCharacterAssetGroups(int characterType);
void requireStageAssetGroups(int scenario, int stage);
// What a run of the scenario needs while it plays `stage`: the groups every
// stage of the scenario draws (its enemies, and the splinters the ice
// character's effects take from a boss sheet) and the stage's own
// backgrounds and bosses. The side scenario's stages, and a stage outside
// 1..4, take every group of the scenario.
void requireRunAssetGroups(int scenario, int stage);
// Makes the run's groups for `stage` the only ones requested (with the
// resident ones) when they differ from those requested now: the groups not
// loaded yet are loaded at once (the frame that starts a stage draws it),
// and those of the stage before are released at the end of the frame, so no
// loading frame comes between the stages.
// A scenario without run groups (0, the tutorials) changes nothing. True
// when a request was made.
bool requestRunAssetGroupsForStage(int scenario, int stage);
void requireSceneAssetGroups(int scene);
