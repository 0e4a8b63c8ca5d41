#pragma once
// The field's draw pass, once a frame: the stage background, the
// field's backdrop, gradation, beat circle, grid and beat markers, the
// status panel, the boss bar, the progress bar and the chain counter, every
// entity of the live world through its look, and the fade and pause layers.
// Everything is queued on the main draw field and on Primitive's bound field;
// the pass draws nothing itself.
//
// Its steps live in field_grid.cpp (the field's primitives and the beat
// markers) and field_hud_bars.cpp (boss bar, progress bar, chain counter).
#include <cstdint>

#include "game/world/entities/game_control.h"
#include "game/world/rhythm/beat_step.h"

class DrawField;

// The pass over the game object `g` and the HUD state. A paused field (the
// game object's paused byte) keeps its entities and its shake still.
void drawFieldPass(GameControl& g, DrawField* field);

// The number of a cell of the 11 x 11 block outside the central 5 x 5, ring
// by ring (1-24, 25-56, 57-96), each ring starting just below its top-left
// corner and running down, right, up and left; cells beyond +-5 take their
// nearest block cell's number, cells of the central block 0.
int fieldRingNumber(int column, int row);

// The beat circle's radius at `sinceBeat` samples from the nearest beat.
int beatCircleRadius(int64_t sinceBeat);

// A grid dot's radius at appearance `a` and rippled distance `q` (samples).
double gridDotRadius(double a, double q);

// What the steps of one frame share.
struct FieldFrame {
    int dx, dy;                       // this frame's shake
    int64_t sinceBeat;                // playback position minus the nearest beat's position
    JudgementWindowFactors window;    // the drawn judgement window
};

// The steps, in the order the pass runs them (field_grid.cpp,
// field_hud_bars.cpp).
void drawFieldPrimitives(GameControl& g, const FieldFrame& frame);
void drawBeatMarkers(GameControl& g, const FieldFrame& frame);
void drawBossBar(GameControl& g, DrawField* field);
void drawProgressBar(GameControl& g, DrawField* field);
void drawChainCounter(GameControl& g, DrawField* field);
