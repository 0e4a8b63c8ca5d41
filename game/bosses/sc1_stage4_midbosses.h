#pragma once
// The two members of the scenario-1 stage-4 boss pair met alone as
// mid-bosses during the stage: Pelia walks in from the right, Gaela from the
// left while the field's view pans over to her. Each walks in for four
// turns, fights for 64 and walks off; beaten, it cancels the bullets, drops
// a carrier's two items and flies off (its draw frees it). Registered with the
// stage's enemies (stage_patterns.h).
#include <cstdint>

struct Entity;

// Their words: [0] set-up mark, [1] state, [2] turns in the state.
enum MidbossWord : int {
    kMidbossSetUp = 0,
    kMidbossState = 1,
    kMidbossTurns = 2,
};

enum MidbossState : int32_t {
    kMidbossEntering = 0,
    kMidbossFighting = 1,
    kMidbossLeaving = 2,
    kMidbossDefeated = 99,
};

// Carrier kinds of their drops.
inline constexpr int32_t kPeliaMidbossDropKind = 401;
inline constexpr int32_t kGaelaMidbossDropKind = 402;

// The field view while Gaela fights on the left, and back.
inline constexpr double kGaelaFieldOriginX = 750.0;
inline constexpr double kHomeFieldOriginX = 225.0;
inline constexpr int kFieldPanFrames = 80;

// Each returns the pose the shared member draw shows; Pelia fires sweeping
// talismans, Gaela fans of chain talismans.
int32_t mp_midboss_pelia(Entity* midboss);
int32_t mp_midboss_gaela(Entity* midboss);
