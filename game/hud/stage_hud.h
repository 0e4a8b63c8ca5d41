#pragma once
// What the stage scripts and stage enemies draw of the HUD: the now-playing
// banner at a stage start and the ordinary enemies' HP bars.
#include <cstdint>

struct Entity;
class DrawField;

// Stand-in: draws nothing yet; still lacks the "♪ %s" banner with the song's title.
void drawNowPlayingBanner(Entity* spawner, DrawField* field, double yOffset);

// Stand-in: a plain white box as wide as the HP share, `offset` px above (x, y); still lacks the HP-bar
// display settings and the bar's own look.
void drawEnemyHPBar(Entity* enemy, DrawField* field, double x, double y, double offset, double scaleX,
                    double scaleY);
