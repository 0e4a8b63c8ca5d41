#pragma once
// Practice checkpoints of the live player: its stats when a boss section
// began, saved into and restored from the game store. Both operations do
// nothing while the game object runs its graze simulation.
#include "engine/base/string_code.h"
#include "game/training/practice_checkpoint.h"

struct Entity;

// The 30 checkpoint values of an entity, and back.
PracticeCheckpoint checkpointValuesOf(const Entity& player);
void applyCheckpointValues(const PracticeCheckpoint& values, Entity& player);

// Writes the live player's checkpoint into the slot under the key.
void savePracticeCheckpoint(StringCode key, int slot);
// Restores the live player's checkpoint values when the slot holds one under
// the key; a missing or damaged checkpoint changes nothing.
void loadPracticeCheckpoint(StringCode key, int slot);
