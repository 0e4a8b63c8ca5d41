#pragma once
// The entries of the debug cheat menu, built once at start-up when the
// start-up key combination is held, and the lists of the entries that the
// per-frame cheat commands carry out.
//
// The start-up key combination: LCtrl, LShift and F11 held, LAlt and RShift
// up, at two checks of the keyboard 1.5 s apart.
#include <cstdint>

#include "engine/base/string_code.h"

// Keys the start-up combination reads: all of the held ones down and none of
// the others.
inline constexpr int kCheatStartupHeldKeys[] = {29, 42, 87};  // LCtrl, LShift, F11
inline constexpr int kCheatStartupUpKeys[] = {56, 54};        // LAlt, RShift
inline constexpr int kCheatStartupGapMs = 1500;

// Builds the table once: the open inputs (keyboard 39, pad 10005), every
// entry in menu order and the "debug-rewind" input (keyboard 14). The
// children of the "stagejump", "ending", "override-bgm" and "acunlock"
// submenus are the game's (CheatCommandHooks::addSubmenuEntries). Later calls do nothing.
void buildCheatTable();

// Whether the kit's keyboard holds the start-up combination now.
bool CheatStartupKeysHeld();
// Start-up: checks the combination, waits 1.5 s (pumping once so the
// keyboard state is fresh), checks again, and builds the table when both
// checks held. True when it was built.
bool CheckCheatStartupKeys();
