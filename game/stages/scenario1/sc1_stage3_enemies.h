#pragma once
// The ordinary enemies of scenario 1 stage 3: magic rabbits calling falling
// stars, three fairy kinds (one flying in a five-fairy formation that closes
// into a wall), a ghost entering behind the player, dancing rabbits on one
// 64-beat choreography and three item carriers; plus the drawings of the
// magic rabbits, the ghost (met again in scenario 2 stage 2), the stars and
// the ghost's bullets.
#include <cstdint>

#include "engine/base/string_code.h"

struct Entity;
class DrawField;

// Sprite groups of the stage's enemies and bullets.
inline constexpr StringCode kMagicRabbitLookA = StrCode("magicRabbitLookA");
inline constexpr StringCode kMagicRabbitLookB = StrCode("magicRabbitLookB");
inline constexpr StringCode kGhostLookB = StrCode("ghostLookB");
inline constexpr StringCode kStarBulletGroup = StrCode("starBulletGroup");
inline constexpr StringCode kGhostBulletGroup = StrCode("ghostBulletGroup");

// Drop kinds of the stage's three carriers.
inline constexpr int32_t kCarrier04DropKind = 301;
inline constexpr int32_t kCarrier05DropKind = 302;
inline constexpr int32_t kCarrier06DropKind = 303;

// The formation fairy's moveWork[0], written by the script: on which of its
// counts it toggles its row before closing the wall.
enum FormationFairyMode : int32_t {
    kFormationLate = 0,   // toggles on counts 6, 7 and 8
    kFormationEarly = 1,  // toggles on counts 5, 6 and 7
};

// A dancing rabbit's moveWork[0]: which way the choreography's rows go.
enum DanceMirror : int32_t {
    kDanceUp = 0,    // rows negated: the first steps go up
    kDanceDown = 1,  // rows as written: the first steps go down
};

// Work words.
enum Sc1Stage3EnemyWord : int {
    kDanceWordMirror = 0,
    kDanceWordBeat = 1,
    kFormationWordMode = 0,
    kFormationWordCount = 1,
    kFormationWordSlot = 2,
    kFormationWordStartX = 3,
    kFormationWordStartY = 4,
    kGhostWordMark = 0,
    kGhostWordCount = 1,
    kGhostWordPhase = 2,
    kGhostWordStartRow = 3,
    kGhostWordCaught = 4,
    kGhostWordShots = 5,
};

// The ghost's course.
enum GhostPhase : int32_t {
    kGhostComingIn = 0,   // a column a turn toward the enemies' side
    kGhostCrossing = 1,   // a row a turn toward the mirrored start row
    kGhostGoingBack = 2,  // a column a turn back toward the player's side
};

int32_t mp_magirabbit_s3_01(Entity* enemy);
int32_t mp_magirabbit_s3_02(Entity* enemy);
int32_t mp_fairy_s3_01(Entity* enemy);
int32_t mp_fairy_s3_02(Entity* enemy);
int32_t mp_fairy_s3_03(Entity* enemy);
int32_t mp_ghost_s3_01(Entity* enemy);
int32_t mp_dance_rabbit_s3_01(Entity* enemy);
int32_t mp_dance_rabbit_s3_02(Entity* enemy);
int32_t mp_dance_rabbit_s3_03(Entity* enemy);
// One handler for carriers 04, 05 and 06; the movement key tells them apart.
int32_t mp_itemCarrier04(Entity* enemy);

int32_t ap_magirabbit(Entity* enemy, DrawField* field);
int32_t ap_ghost(Entity* enemy, DrawField* field);
int32_t ap_starBullet_spawn(Entity* star, DrawField* field);
int32_t ap_ghastly_bullet(Entity* bullet, DrawField* field);

// One step of the choreography: the row for the rabbit's beat (mirrored by
// its flag), the columns it moves toward the player, then the next beat.
void danceStep(Entity* rabbit);

// The choreography's (row, columns toward the player) on beat b.
struct DanceMove {
    int row, step;
};
DanceMove danceMoveAt(int beat);
