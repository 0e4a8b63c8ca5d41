#pragma once
// The hooks through which a floor reaches behaviour of a floor above it: the
// lower floor declares a registration point, and here, above every floor,
// the upper floor's behaviour is handed in. Run by every game owner before
// anything else of the game runs, and by the process entry before it reads
// its testing seams.
void connectFloors();
