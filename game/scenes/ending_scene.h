#pragma once
// The ending player: the ending scripts shown when a run reaches its end.
// Stand-in: no ending ever runs; still lacks starting, drawing and finishing an ending.
#include "engine/core/string_code.h"

class DrawField;

// A non-zero id starts that ending; 0 runs one frame of the running one.
// 1 when none runs or it has finished, -1 fatal, otherwise 0.
int playEndingScene(DrawField* field, StringCode endingId);
