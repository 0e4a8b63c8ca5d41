#pragma once
// The opening played before the title page goes live: full-screen pictures
// that cross-fade, lines of text that slide in under them, pauses locked to
// the title song's position, and a white fade at the end. Holding "pause"
// skips it; after a burst of presses a prompt says so.
#include <cstdint>

#include "engine/base/string_code.h"
#include "game/scenes/scene_bundles.h"

class DrawField;

// Event `index` of the current opening; past the last event (or without a
// scene) a `clear` with an empty text.
const OpeningScenes::OpeningEvent& openingEventAt(uint64_t index);

// A non-zero scene code starts that opening and returns 0. Code 0 plays one
// frame on the field: 0 while it runs, 1 once it is over or when none is set.
int playOpeningScene(DrawField* field, StringCode scene);
