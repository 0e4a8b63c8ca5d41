// The trio's attacks phase by phase and its own bullets.
#include "game/bosses/boss_phase.h"
#include "game/bosses/sc2_boss2.h"
#include "game/world/entities/entity.h"

namespace {

// Stand-in: the member counts its step and holds its first-turn cell; still lacks every attack.
int32_t holdTrioCell(Entity* member) {
    ++member->moveWork[kPhaseWordStep];
    return kTrioIdle;
}

}  // namespace

// Stand-in: holds the cell; still lacks the lane dance, the row swaps, shots and volleys.
int32_t trioPhase01Step(Entity* member, int) {
    return holdTrioCell(member);
}
// Stand-in: holds the cell; still lacks Pomi's advance, streaks and slow bullets.
int32_t pomiPhase02(Entity* pomi) {
    return holdTrioCell(pomi);
}
// Stand-in: holds the cell; still lacks Rone's bursts and rain.
int32_t ronePhase02(Entity* rone) {
    return holdTrioCell(rone);
}
// Stand-in: holds the cell; still lacks Zoli's row walk, meteors and aimed comets.
int32_t zoliPhase02(Entity* zoli) {
    return holdTrioCell(zoli);
}
// Stand-in: holds the cell; still lacks the gathering, the dummy, the bouncing block and its bullets.
int32_t trioPhase03Step(Entity* member, int) {
    return holdTrioCell(member);
}

// Stand-in: stays put; still lacks the comet's fall and trail.
int32_t mp_sc2_boss2_comet1(Entity*) {
    return 0;
}
// Stand-in: stays put; still lacks the comet's fall and burst.
int32_t mp_sc2_boss2_comet2(Entity*) {
    return 0;
}
// Stand-in: stays put; still lacks the straight move and leaving the field.
int32_t mp_gladerush_bullet(Entity*) {
    return 0;
}
