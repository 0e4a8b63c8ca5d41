#pragma once
// The asset groups each mode needs, added to the sprite manager's requested
// groups. Groups are only ever added here, never removed; unknown arguments
// add only the groups every row shares (or nothing).

void requireCharacterAssetGroups(int characterType);
void requireStageAssetGroups(int scenario, int stage);
void requireScenarioAssetGroups(int scenario);
void requireSceneAssetGroups(int scene);
