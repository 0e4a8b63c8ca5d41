#pragma once
// What the stage scripts and stage enemies draw of the HUD: the now-playing
// banner at a stage start and the ordinary enemies' HP bars (hp_bar.h).
#include <cstdint>

#include "game/hud/hp_bar.h"

struct Entity;
class DrawField;

// Stand-in: draws nothing yet; still lacks the "♪ %s" banner with the song's title.
void drawNowPlayingBanner(Entity* spawner, DrawField* field, double yOffset);
