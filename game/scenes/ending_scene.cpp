#include "game/scenes/ending_scene.h"

int playEndingScene(DrawField*, StringCode) { return 1; }
