#pragma once
// The main menu's controller, run by the main loop once a frame in scene 0:
// the white backdrop, the title logo and opening scene, the menu pages, and
// the run the pages ask for once one of them resolves.
#include "engine/shell/scene_transition.h"

class DrawField;

// The frame's transition: Stay, StartRun for a normal run, StartRunAtSetStage
// for a tutorial, StartTrainingRun for a training run (each written into the
// game object), or Quit.
SceneTransition main_menu(DrawField* field);

// Where the main menu stands, for the run report: the title page live and
// usable ("title"), the logo, the opening or another page ("menu"), or a run
// started and the menu not shown since ("run").
const char* mainMenuWhereabouts();
