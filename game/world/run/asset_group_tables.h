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
void requireScenarioAssetGroups(int scenario);
void requireSceneAssetGroups(int scene);
