#include "game/world/looks/bullet_movements.h"

#include "engine/base/string_code.h"
#include "game/world/entities/entity.h"
#include "game/world/entities/game_control.h"
#include "game/world/looks/look_helpers.h"

namespace {

constexpr int kDefaultLifetime = 999;
// Bullets vanish one cell outside the player's area, whatever the bounds.
constexpr int kVanishLimit = 3;
// Turn start clears it; set, the move is not traced and cannot be grazed.
constexpr uint64_t kNoEdgeTrace = kEntityWrapped;

// One counted turn of a lifetime: consumed once it runs out.
void spendLifetime(Entity* e, int& lifetime) {
    --lifetime;
    if (lifetime < 0) e->flags |= kEntityConsumed;
}

bool insidePlayerArea(int x, int y) {
    const GameControl& game = GameControl::GetInstance();
    return -game.fieldExtentLeft <= x && x <= game.fieldExtentRight && -game.fieldExtentUp <= y &&
           y <= game.fieldExtentDown;
}

// The first run's set-up of the x/y ints.
void initialiseXY(int32_t* m) {
    if (m[6] != 0) return;
    m[6] = 1;
    if (m[4] == 0) m[4] = kDefaultLifetime;
}

// The x/y move after the countdown: delay, lifetime, then the step.
int32_t stepXY(Entity* e) {
    int32_t* m = e->moveWork;
    if (m[3] > 0) {
        --m[3];
        return 0;
    }
    ++m[5];
    spendLifetime(e, m[4]);
    if (m[5] >= m[2]) {
        e->x += m[0];
        e->y += m[1];
        m[5] = 0;
    }
    return 0;
}

}  // namespace

int32_t mp_straight_movement(Entity* e) {
    int32_t* m = e->moveWork;
    if (m[6] == 0) {
        m[6] = 1;
        if (m[3] == 0) m[3] = kDefaultLifetime;
    }
    if (m[2] > 0) {
        --m[2];
        return 0;
    }
    ++m[5];
    spendLifetime(e, m[3]);
    if (m[5] >= m[1]) {
        e->x -= m[0];
        m[5] = 0;
    }
    return 0;
}

int32_t mp_xy_movement(Entity* e) {
    int32_t* m = e->moveWork;
    initialiseXY(m);
    if (m[7] >= 0) {
        --m[7];
        if (m[7] < 0) e->flags &= ~uint64_t{kEntityNoCollision};
    }
    return stepXY(e);
}

int32_t mp_xy_movement_auto_disappear(Entity* e) {
    const int32_t result = mp_xy_movement(e);
    const int32_t dx = e->moveWork[0];
    const int32_t dy = e->moveWork[1];
    if ((dy > 0 && e->y > kVanishLimit) || (dy < 0 && e->y < -kVanishLimit)) e->flags |= kEntityConsumed;
    if ((dx > 0 && e->x > kVanishLimit) || (dx < 0 && e->x < -kVanishLimit)) e->flags |= kEntityConsumed;
    return result;
}

int32_t mp_xy_movement_weak(Entity* e) {
    const int32_t result = mp_xy_movement(e);
    if (insidePlayerArea(e->x, e->y)) {
        // Set before the hit and graze tests of this turn: a weak bullet is
        // deflected instead of hitting.
        e->flags |= kEntityNoCollision;
        e->movementKey = StrCode("mp_weakbullet_refracted");
        e->moveWork[0] = 0;
        e->moveWork[1] = e->prevX;
        e->moveWork[2] = e->prevY;
        e->moveWork[3] = 0;
    }
    return result;
}

int32_t mp_weakbullet_refracted(Entity* e) {
    int32_t* m = e->moveWork;
    ++m[3];
    e->flags |= kEntityNoCollision;
    if (m[0] == -1) {
        freeEntity(e);
        return -1;
    }
    return 0;
}

int32_t mp_smol_star_particle(Entity* e) {
    if (e->moveWork[0] == -1) freeEntity(e);
    return e->moveWork[0];
}

int32_t mp_thawing_bullet(Entity* e) {
    int32_t* m = e->moveWork;
    initialiseXY(m);
    if (m[7] >= 0) {
        --m[7];
        if (m[7] < 0) {
            e->flags &= ~uint64_t{kEntityNoCollision};
            e->movementKey = StrCode("mp_xy_movement");
            return mp_xy_movement(e);
        }
    }
    return stepXY(e);
}

int32_t mp_bullet_bounceoff(Entity* e) {
    int32_t* m = e->moveWork;
    if (m[9] == 0) {
        m[9] = 1;
        if (m[0] == 0 || m[0] < -1) m[0] = -1;
        else if (m[0] > 1) m[0] = 1;
        if (m[1] == 0) m[1] = -1;
    }
    ++m[3];
    if (m[3] >= m[2]) {
        e->x += m[1];
        m[3] = 0;
    }
    const GameControl& game = GameControl::GetInstance();
    const int next = e->y + m[0];
    if (next > game.fieldExtentDown || next < -game.fieldExtentUp) {
        // Turns back from its old row.
        m[0] = -m[0];
        e->y += m[0];
    } else {
        e->y = next;
    }
    return 0;
}

int32_t mp_attackBox(Entity* e) {
    int32_t* m = e->moveWork;
    e->flags |= kNoEdgeTrace;
    if (m[0] <= 0) m[0] = 1;
    if (m[1] >= m[0]) freeEntity(e);
    ++m[1];
    return 0;
}
