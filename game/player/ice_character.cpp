#include "game/player/ice_character.h"

// Stand-ins: no charge or ice points are kept and nothing freezes yet; they still lack the ice character.
void addIceCharge(Entity*, bool, double) {}
double iceChargeValue(const Entity*) { return 0.0; }
void propagateFreeze() {}
void addIcePoints(Entity*, int) {}
void setIceLevel(Entity*, double) {}
