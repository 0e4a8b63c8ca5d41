/*
 * Connects the game's floors by passing functions from upper floors into the setters that lower
 * floors declare. A lower floor can then reach ice turn rules, stage queries, stage starts,
 * backgrounds, the knockout screen and the menus without including them.
 */
#include "game/assembly/floor_hooks.h"

#include "game/hud/field_drawing.h"
#include "game/menus/game_over_screen.h"
#include "game/menus/menu_hooks.h"
#include "game/menus/start_seam.h"
#include "game/player/ice_character.h"
#include "game/player/player_defeat.h"
#include "game/scenes/calibration_scene.h"
#include "game/scenes/opening_scene.h"
#include "game/stages/stage_backgrounds.h"
#include "game/stages/stage_table.h"
#include "game/training/training_menu_page.h"
#include "game/training/training_result_panel.h"
#include "game/world/run/game_flow.h"

void connectFloors() {
    registerIceTurnRules();
    setKnockoutScreen(gameOverScreen);
    setStartSeamStageQuery(isStageInTable);
    setStageStartRequester(requestStageStart);
    setStageBackgroundDrawer(drawStageBackground);
    // The four menu functions go in as one designated-initialiser bundle.
    setMenuHooks({.trainingMenuPage = trainingMenuPage,
                  .playOpeningScene = playOpeningScene,
                  .calibrationScene = calibrationScene,
                  .drawTrainingResultPanel = drawTrainingResultPanel});
}
