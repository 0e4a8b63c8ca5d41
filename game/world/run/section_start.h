#pragma once
// Carrying out a section start: the request that stage scripts, bosses,
// practice and tutorials store (GameControl::requestSectionStart) waits until
// the start of the next unpaused frame, where start_new_song sets up the
// music, the beat clock, the turn limit and the section's script spawner.
// Both halves live here: GameControl::requestSectionStart is defined with
// start_new_song.
#include "engine/base/string_code.h"

// Carries out the pending section start; nothing while simulating or without
// one.
void start_new_song();

// The BGM that the debug cheat commands play in place of every section's own;
// 0 when none is chosen.
StringCode sectionBgmOverride();

// The state a stage script's spawner starts in to begin at the stage's boss,
// and the mark that says its script has started.
inline constexpr int kSpawnerStartedMark = 1;
inline constexpr int kSpawnerStateAtBoss = 52149;
// Turn limit meaning "none".
inline constexpr int kNoTurnLimit = 2147483647;
