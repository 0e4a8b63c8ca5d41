#include "game/scenes/opening_scene.h"

bool playOpeningScene(StringCode, DrawField* field) { return field != nullptr; }
