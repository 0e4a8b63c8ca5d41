#include "game/menus/game_over_screen.h"

#include "engine/core/string_code.h"
#include "engine/media/input_control.h"
#include "game/player/doll_and_contract.h"
#include "game/player/player_defeat.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/entities/game_control.h"

namespace {

// Once the player lies still the doll, waiting beside it, may act.
void releaseReactingDoll() {
    Entity* doll = findParticleByMovement(StrCode(kDollReactKey));
    if (doll == nullptr || doll->animWork[0] >= kDollReactWaitReleased) return;
    doll->animWork[0] = kDollReactWaitReleased;
    doll->animWork[1] = 0;
}

}  // namespace

void gameOverScreen(DrawField* field, int32_t characterType) {
    const int32_t status = drawPlayerDefeat(field, characterType, 0, -1);
    if (status == kDefeatRunning) return;
    if (status == kDefeatLyingStill) releaseReactingDoll();
    GameControl& g = GameControl::GetInstance();
    if (!g.simulating && InputControl::GetInstance().GetDownFrames(StrCode("ok")) == 1) g.backToTitle = 1;
}
