#pragma once
// The codes the menu pages share: the page manager's blackboard keys, the
// values of `menu_result`, the game-save flags of the tutorials and the menu
// sounds. Several sound codes are not the string codes of their names; they
// are the asset files' codes as they stand.
#include "engine/base/string_code.h"

// Int blackboard keys.
inline constexpr StringCode kMenuResultKey = 0x6e1bee6a6588374dull;       // "menu_result"
inline constexpr StringCode kScenarioKey = 0x001ae47d37feea4bull;         // "scenario"
inline constexpr StringCode kStageKey = 0x0000003109db7a61ull;            // "stage"
inline constexpr StringCode kDifficultyKey = 0x72683de83ca39776ull;       // "difficulty"
inline constexpr StringCode kUsingCharacterKey = 0x33ba133bcaacf325ull;   // "using_character"
inline constexpr StringCode kTrainingSectionKey = 0x001ae3f87025e1a0ull;  // "training_section"
// Pair blackboard key: the loadout item (low half, high half).
inline constexpr StringCode kLoadoutKey = StrCode("loadout");

// What the pages ask for under `menu_result` (0, or never written: a normal run).
enum MenuRequest : int {
    kMenuRequestQuit = -1,
    kMenuRequestNormalRun = 0,
    kMenuRequestTutorial = 2,
    kMenuRequestTraining = 3,
};

// Game-save ints (key 0): a tutorial has been started once. The second
// tutorial's code is the one the unlock-everything cheat writes, so saves,
// cheat and menus agree.
inline constexpr StringCode kTutorialDoneCategory = 0xe838298ee8289d16ull;   // "tutorial_done"
inline constexpr StringCode kTutorial2DoneCategory = 0x227c39b00cf4de15ull;  // "tutorial2_done"

// Menu sound effects.
inline constexpr StringCode kMenuCursorSE = 0x0377636d4b78c3e9ull;
inline constexpr StringCode kMenuDecideSE = 0xbedba2b8eb19f6f2ull;
inline constexpr StringCode kMenuCancelSE = 0xbf022fc330d3939eull;
inline constexpr StringCode kPauseSE = 0x7267d4a3d52245a0ull;

// The sprite font of menu entries, counts and titles: one glyph per ASCII code.
inline constexpr StringCode kSpriteGlyphFont = StrCode("menu-glyph-font");

// Plays a menu sound the way every page does: no per-frame limit, no delay,
// full volume and rate.
void playMenuSound(StringCode sound);
