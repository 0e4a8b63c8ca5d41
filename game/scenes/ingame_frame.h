#pragma once
// The in-game scene, run by the main loop once a frame: the debug keys, the
// pause menu and its results, the pending section start, the beat step, the
// field-origin move and the field's drawing.
#include "engine/shell/scene_transition.h"
#include "game/world/entities/game_control.h"

class DrawField;

// One frame of the scene on the game object `g`: BackToTitle, PlayRunEnding
// when the run reached its ending, otherwise Stay.
SceneTransition ingameScene(GameControl& g, DrawField* field);
