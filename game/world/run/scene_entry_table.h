#pragma once
// Wires the game into the engine's main loop: the scenes, the game's steps
// and the game-object values the loop reads.
struct SceneEntries;

// Fills every entry with the game's real function.
void FillSceneEntries(SceneEntries& entries);

// StartTrainingRun: sets up a training run of the training scenario and
// stage chosen in the menu.
void startTrainingRun();
