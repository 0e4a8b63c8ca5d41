#pragma once
// How defeated enemies leave the field: the knock-out flight and the slower
// fall of ordinary bodies, and the long defeat of large enemies with its
// flash, hit-stop, shake and sounds. Each runs one frame on the base
// position the caller passes in and keeps its state in the entity's
// animation work block.
#include <cstdint>

struct Entity;
class DrawField;

// False when the entity is not dying; else one frame of the flight: x and y
// moved from the base, angle set; freed once below y 850. Slots: ints for
// the frame counter, the damage of the killing hit and the strong mark;
// reals for the angle, height, x speed, square root of the height and spin.
// Every caller passes 17, 18, 19 and 15, 16, 17, 18, 19.
bool knockoutFlight(Entity* entity, double& x, double& y, double& angle, int counterSlot, int damageSlot,
                    int strongSlot, int angleSlot, int heightSlot, int xSpeedSlot, int rootSlot, int spinSlot);
// As knockoutFlight with fixed slots (int 17, reals 15 to 19), slower and
// mostly without spin.
bool fallAwayMotion(Entity* entity, double& x, double& y, double& angle);

// One frame of a large enemy's defeat; true only in its final phase (from
// frame 130), in which the entity is freed once the band has closed. The
// achievement code is accepted and not used.
bool playDefeatAnimation(Entity* entity, DrawField* field, double& x, double& y, double& angle, bool longForm,
                         bool silent, uint64_t achievementCode, double scale);
