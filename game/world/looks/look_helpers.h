#pragma once
// What the looks of bullets, items and particles share: a cell's screen
// position, the glide of an entity from its previous cell to its current one
// over the frames after a turn, easings, freeing, the plain box and the small
// system texts.
#include <initializer_list>

#include "engine/base/compiled_text.h"
#include "game/world/entities/entity.h"

class DrawField;

struct ScreenPoint {
    double x = 0.0;
    double y = 0.0;
};

// u² on u clamped to [0, 1].
double easeInUnit(double u);

// Field origin + cell size x cell.
ScreenPoint cellScreenPosition(int x, int y);
// From the previous cell's screen position to the current one's, eased out
// over the first 5 frames after the turn.
ScreenPoint glidePosition(const Entity& entity);
// The player's cell on the screen, in the active world.
ScreenPoint playerScreenPosition();

// Frees the entity at once: every flag bit cleared.
inline void freeEntity(Entity* entity) { entity->flags = 0; }

// Degrees to radians.
double radians(double degrees);

// A system text in "system-text-smaller-edge" (no edge font), centred on x
// with its top at y, queued on the field; nothing when the text is missing.
void drawSmallSystemText(DrawField* field, int priority, StringCode textId, double x, double y, int colour,
                         int blendValue, std::initializer_list<tt::FormatArg> args = {});
