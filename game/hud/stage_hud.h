#pragma once
// What the stage scripts and stage enemies draw of the HUD: the now-playing
// banner at a stage start and the ordinary enemies' HP bars (hp_bar.h).
#include <cstdint>

#include "game/hud/hp_bar.h"

struct Entity;
class DrawField;

// The now-playing banner of the song on music layer 0: it slides in at the
// right edge with the title, a spinning note and the key signature, and out
// again about twelve seconds later. Its frame counter is the caller's
// animation word 16, so each caller has its own banner; it starts over when
// the song on layer 0 restarts. `yOffset` moves it up (tutorials: -60).
void drawNowPlayingBanner(Entity* spawner, DrawField* field, double yOffset);
