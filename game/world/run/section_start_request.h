#pragma once
// A section start asked for by a stage script, boss, practice or tutorial,
// carried out at the start of the next frame.
#include <cstdint>

#include "engine/base/string_code.h"

struct SectionStartRequest {
    StringCode bgm[6];          // one per BGM layer; 0 = none
    int32_t audibleLayer;       // the layer started at full volume
    int32_t firstBeat;
    int32_t turnLimit;          // negative = none
    StringCode spawnerMovementKey;  // 0 = no spawner
    StringCode spawnerAnimationKey;
    uint8_t skipMusic;
    uint8_t noTempo;
    int32_t sectionState;       // the value the section state takes
};
