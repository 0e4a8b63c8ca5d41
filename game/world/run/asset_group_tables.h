#pragma once
// The asset groups each mode needs, added to the sprite manager's requested
// groups. The require operations only add groups; unknown arguments add only
// the groups every row shares (or nothing). A mode that starts calls
// `requireOnlyResidentAssetGroups` first, so the groups of the mode that ends
// are released by its load request (the one that unloads the others).

// The sheets only a run draws (the status panels, talk scenes, the
// characters' effects): every run mode asks for this group with its others,
// and no menu page draws from it, so the menus leave it unloaded.
inline constexpr int kRunSheetsGroup = 6;

// Only the groups loaded for the whole run (0 and 1) stay requested.
void requireOnlyResidentAssetGroups();
// The interface groups the menu pages need (2, 3, 4, 5).
void requireMenuAssetGroups();
// A tutorial's groups: the menus' (it goes back to them), the run sheets and
// those of the tutorial's character.
void requireCharacterAssetGroups(int characterType);
void requireStageAssetGroups(int scenario, int stage);
// A practice run's: the menus' (it goes back to the training menu without a
// load request), the run sheets and the stage's.
void requireTrainingAssetGroups(int scenario, int stage);
// What a run of the scenario needs while it plays `stage`: the run sheets,
// the groups every stage of the scenario draws (its enemies, and the
// splinters the ice character's effects take from a boss sheet) and the
// stage's own backgrounds and bosses. The side scenario's stages, and a
// stage outside 1..4, take every group of the scenario.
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
// The run sheets alone, for the endings: the staff roll after each of them
// draws the field's characters and panels.
void requireRunSheetsGroup();
