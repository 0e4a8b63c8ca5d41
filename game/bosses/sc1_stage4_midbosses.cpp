#include "game/bosses/sc1_stage4_midbosses.h"

#include <algorithm>

#include "game/player/random_drops.h"
#include "game/world/entities/entity.h"
#include "game/world/entities/game_control.h"
#include "game/world/rhythm/turn_resolution.h"

namespace {

constexpr int kEnteringTurns = 4;
constexpr int kFightingTurns = 64;
constexpr int kEnteringStep = 2;
constexpr int kLeavingStep = 3;
// A beaten mid-boss is freed this many turns after its fall.
constexpr int kDefeatedTurns = 3;
constexpr double kPanTolerance = 0.5;

// Pelia's HP by difficulty, EASY to NIGHTMARE; Gaela has the same on all.
constexpr int32_t kPeliaHp[] = {320, 400, 550, 600, 650};
constexpr int32_t kGaelaHp = 400;

// What tells the two apart.
struct MidbossSide {
    int32_t hp;
    int direction;  // +1 walks in toward higher columns (from the left)
    int32_t dropKind;
    uint8_t dropFacing;
    bool pansTheField;
};

bool simulating() { return GameControl::GetInstance().simulating != 0; }

void panField(const MidbossSide& side, double x) {
    if (side.pansTheField && !simulating()) {
        GameControl::GetInstance().moveFieldOriginX(x, kPanTolerance, kFieldPanFrames);
    }
}

void enterState(Entity* m, int32_t state) {
    m->moveWork[kMidbossState] = state;
    m->moveWork[kMidbossTurns] = 0;
}

void fall(Entity* m, const MidbossSide& side) {
    if (!simulating()) cancelAllProjectiles();
    enterState(m, kMidbossDefeated);
    dropCarrierItems(m, side.dropKind, side.dropFacing);
    m->flags |= kEntityGuarded;
    m->flags &= ~static_cast<uint64_t>(kEntityBossTurn);
}

void setUp(Entity* m, const MidbossSide& side) {
    m->hp = m->prevHp = m->maxHp = m->prevMaxHp = side.hp;
    m->y = 0;
    m->moveWork[kMidbossSetUp] = 1;
    enterState(m, kMidbossEntering);
}

int32_t midbossTurn(Entity* m, const MidbossSide& side) {
    if (m->flags & kEntityKilled) fall(m, side);
    if (m->moveWork[kMidbossSetUp] == 0) setUp(m, side);
    const int c = ++m->moveWork[kMidbossTurns];
    switch (m->moveWork[kMidbossState]) {
        case kMidbossEntering:
            m->x += side.direction * kEnteringStep;
            panField(side, kGaelaFieldOriginX);
            if (c == kEnteringTurns) enterState(m, kMidbossFighting);
            break;
        case kMidbossFighting:
            m->flags &= ~static_cast<uint64_t>(kEntityGuarded);
            m->flags |= kEntityBossTurn;
            if (c == kFightingTurns) enterState(m, kMidbossLeaving);
            break;
        case kMidbossLeaving:
            m->x -= side.direction * kLeavingStep;
            panField(side, kHomeFieldOriginX);
            break;
        case kMidbossDefeated:
            panField(side, kHomeFieldOriginX);
            if (c > kDefeatedTurns) m->flags = 0;
            break;
        default: break;
    }
    return 0;
}

}  // namespace

int32_t mp_midboss_pelia(Entity* m) {
    const int d = std::clamp(m->difficulty, static_cast<int>(kDifficultyEasy), static_cast<int>(kDifficultyNightmare));
    return midbossTurn(m, MidbossSide{kPeliaHp[d], -1, kPeliaMidbossDropKind, 0, false});
}

int32_t mp_midboss_gaela(Entity* m) {
    return midbossTurn(m, MidbossSide{kGaelaHp, 1, kGaelaMidbossDropKind, 1, true});
}
