#pragma once
// The ending of a cleared scenario: pictures shown large and dimmed behind a
// smaller sharp copy, lines of text with a speaker icon that the player pages
// through, the staff-roll music, and a black fade. Its first frame books the
// clear: the clear counter, the unlocks and the clear achievements.
#include <cstdint>

#include "engine/base/string_code.h"
#include "engine/shell/scene_transition.h"
#include "game/scenes/scene_bundles.h"

class DrawField;

// Event `index` of the current ending; past the last event (or without a
// scene) a white `cls` with an empty text.
const EndingScenes::EndingEvent& endingEventAt(uint64_t index);

// Walks the events from the next one: text lines fill the slots, a page line
// stops the walk (0), `end` stops it for good (1).
int advanceEndingScript();

// A non-zero code starts that ending and stays; code 0 plays one frame: Stay
// while it runs, StartStaffRoll once it is over or when none is set.
SceneTransition playEndingScene(DrawField* field, StringCode endingId);
