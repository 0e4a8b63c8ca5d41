#pragma once
// The opening scene played before the title page goes live.
// Stand-in: ends at once; still lacks the scene player (pictures, texts and timing of the opening script).
#include "engine/core/string_code.h"

class DrawField;

// With no field: starts the named opening scene. With a field: one frame of
// it; true once it has ended.
bool playOpeningScene(StringCode scene, DrawField* field);
