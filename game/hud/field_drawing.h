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

// The layers' lift for the background level (display level 3): -100 at 0,
// easing out to 0 from 0.5 up.
int32_t backgroundYOffset(double backgroundLevel);

// The stage backgrounds live above the HUD; the game hands in their
// dispatch at start-up: the background of the scenario and stage (stage 99
// under training the practice background), false when none serves. Until
// then the pass draws no background.
using StageBackgroundDrawer = bool (*)(DrawField* field, int32_t scenario, int32_t stage, bool training,
                                       int32_t yOffset, double opacity, bool advance);
void setStageBackgroundDrawer(StageBackgroundDrawer drawer);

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
