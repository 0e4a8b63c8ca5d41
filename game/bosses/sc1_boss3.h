#pragma once
// The boss of scenario 1, stage 3: Hollin Amvery, four phases. Phase 01
// throws walls and sweeps of kunai; phase 02 plants blooming rings that
// burst into diagonal children; phase 03 is a hold phase she cannot be hurt
// in: the field slides to the screen's middle, she walks up to the player,
// circles the middle cell trying to catch the player while flower bullets
// close in from the four edges, and the phase ends when its countdown runs
// out; phase 04 fires kunai that reflect off the left edge and lines of
// stars. Registered by registerSc1Boss3Patterns (boss_patterns.h); her
// bullets are in sc1_boss3_bullets.cpp, her draw in sc1_boss3_draw.cpp.
#include <cstdint>

#include "engine/base/string_code.h"

struct Entity;
class DrawField;
struct BossProfile;

// Her sheet: a sprite family of her own (the boss table's kind).
inline constexpr StringCode kHollinFamily = 0xA3508F3434AA0DEEull;
inline constexpr StringCode kHollinAuraFamily = StrCode("hollin-aura");
// The six hug sprites, each a family of its own (id 0), shown in turn while
// she holds the player.
inline constexpr int kHollinHugSprites = 6;
inline constexpr StringCode kHollinHugFamilies[kHollinHugSprites] = {
    StrCode("hollin-hug-1"), StrCode("hollin-hug-2"), StrCode("hollin-hug-3"),
    StrCode("hollin-hug-4"), StrCode("hollin-hug-5"), StrCode("hollin-hug-6"),
};
// The ray drawn along each direction a ring bursts in, the checkerboard's
// grid marker and the hint bubble's round ends (each its own family, id 0).
inline constexpr StringCode kHollinRayFamily = StrCode("hollin-ray");
inline constexpr StringCode kGridMarkerFamily = StrCode("grid-marker");
inline constexpr StringCode kBubbleCapFamily = StrCode("bubble-cap");
// Bullet sheets shared with other bosses.
inline constexpr StringCode kKunaiFamily = 0x24383D0A47E93620ull;
inline constexpr StringCode kTrioBulletFamilyB = 0x08F3A88E2EC6859Bull;
// Her code in the training records; its system text is her name.
inline constexpr StringCode kHollinBossCode = StrCode("boss-hollin");
// The four hints of the hold phase, system texts drawn in her bubble.
inline constexpr int kHollinHintCount = 4;
inline constexpr StringCode kHollinHintTexts[kHollinHintCount] = {
    StrCode("hollin-hint-1"), StrCode("hollin-hint-2"), StrCode("hollin-hint-3"), StrCode("hollin-hint-4"),
};

inline constexpr StringCode kHollinPhase03Key = StrCode("mp_3boss_holchan03");

// Poses: frames of her sheet, and the two reaching poses of phase 03 that
// her draw plays as three frames each.
enum HollinPose : int32_t {
    kHollinNoPose = -1,     // her draw shows her idle frames
    kHollinIdle = 0,
    kHollinReachOut = 2,    // plays 60, 61, 62
    kHollinReachBack = 3,   // plays 62, 61, 60
    kHollinStep = 7,
    kHollinHop = 8,
    kHollinDefeated = 13,
    kHollinIdleC = 17,
    kHollinIdleA = 18,
    kHollinIdleB = 20,
    kHollinWonHold = 39,    // practice of phase 03 lost, at her home (4, 0)
    kHollinReachA = 60,
    kHollinReachB = 61,
    kHollinReachC = 62,
    kHollinWon = 63,        // practice of another phase lost, at her home (9, 0)
};

// Kunai sheet ids (each with the next odd id as its blink frame).
enum KunaiSprite : int32_t {
    kKunaiWall = 4,
    kKunaiSide = 6,
    kKunaiSlow = 8,
    kKunaiFast = 12,
    kKunaiSweep = 14,
};
// Trio bullet sheet B ids.
enum TrioBulletB : int32_t {
    kRingFirstGenerations = 0,  // rings by generation: 2 x the parent's generation
    kFlowerCentre = 2,
    kFlowerPetal = 4,
    kFlowerBullet = 29,
};

// Hold marks of phase 03 (the Entity bits shared with the stage-4 pair):
// the held player carries 0x100000 and she 0x200000 while she holds it; her
// 0x400000 says she already held it on the previous turn.
inline constexpr uint64_t kHollinHeldPlayer = 0x100000;
inline constexpr uint64_t kHollinHolding = 0x200000;
inline constexpr uint64_t kHollinHeldBefore = 0x400000;

// Pattern words of phase 03 and of her draw.
inline constexpr int kHoldWordPart = 2;       // the part of phase 03
inline constexpr int kHollinWordHugs = 7;     // the hug counter, stepped by her draw
enum HoldPart : int32_t { kHoldWalkIn = 0, kHoldReach = 1, kHoldHolding = 2 };
// Animation words phase 03 writes for her draw.
inline constexpr int kHollinAnimActivity = 5;   // +1 on every reach and hold turn
inline constexpr int kHollinAnimBarMode = 6;    // HP-bar mode of the next beat
inline constexpr int kHollinAnimSlide = 11;     // the field-slide ramp, 0..45 frames
inline constexpr int kHollinAnimAura = 12;      // frames unguarded in this phase
inline constexpr int kHollinAnimSeenActivity = 13;
inline constexpr int kHollinAnimSeenBarMode = 14;
inline constexpr int kHollinAnimBoard = 15;     // checkerboard mode
inline constexpr int kHollinAnimHint = 16;      // hint state, then its frame counter
inline constexpr int kHollinAnimHintIndex = 17; // 0..3, -1 none
inline constexpr int kHollinAnimPlayerHp = 18;  // the player's HP on the previous hold turn
// HP-bar modes.
enum HollinBarMode : int32_t { kBarShown = 0, kBarBlinking = 1, kBarHidden = 2 };
// Checkerboard modes: the marked cells are those with c + r odd, or even.
enum HollinBoardMode : int32_t { kBoardOff = 0, kBoardOdd = 1, kBoardEven = 2 };
// Hint states of animation word 16.
inline constexpr int32_t kHintShow = 1;
inline constexpr int32_t kHintClose = 101;

// The countdown of phase 03 by difficulty: its HP is one more.
int32_t hollinHoldLength(int32_t difficulty);
// The hold phase's hint test over the game object's attempt record: sets
// animation words 16 and 17 and steps the rotation when a hint is given.
void runHollinHintTest(Entity* boss);
// The attempt record takes `hits` as its newest slot; the oldest is dropped.
void pushHollinAttempt(int32_t hits);

int32_t mp_3boss_holchan01(Entity* boss);
int32_t mp_3boss_holchan02(Entity* boss);
int32_t mp_3boss_holchan03(Entity* boss);
int32_t mp_3boss_holchan04(Entity* boss);
int32_t mp_3boss_holchan_ded(Entity* boss);
int32_t mp_3boss_holchan_ded_p(Entity* boss);
int32_t mp_3boss_holchan_win_p(Entity* boss);
// Her next-phase selector: phases cleared 0 to 3 give phases 01 to 04.
void sc1Boss3NextPhase(Entity* boss);

// Her bullets (sc1_boss3_bullets.cpp).
inline constexpr int kRingWordLastBurst = 0;   // the last generation that bursts
inline constexpr int kRingWordTurns = 1;
inline constexpr int kRingWordGeneration = 2;
inline constexpr int kRingWordAngle = 3;       // degrees: 0 right, 90 down
inline constexpr int kRingWordSetUp = 4;
inline constexpr int kRingAnimParent = 11;     // a child's parent's handle
inline constexpr int kReflectWordSpeed = 0;
inline constexpr int kReflectWordState = 1;
enum ReflectState : int32_t { kReflectInbound = 0, kReflectOutbound = 1 };
// The x of an EASY kunai of rows -1 and +1 that never comes back.
inline constexpr int32_t kReflectGoneColumn = -99;
// A kunai's speed in its animation word 0.
inline constexpr int kKunaiAnimSpeed = 0;

// The makers of her bullets, used by her phases; each returns the bullet.
Entity* makeHollinKunai(Entity* boss, int dx, int row, int speed, int32_t sprite);
Entity* makeBloomingRing(Entity* boss, int32_t angle);
Entity* makeFlowerBullet(int x, int y, int dx, int dy);
Entity* makeWallKunai(Entity* boss, int x, int y, int dx, int dy);
Entity* makeReflectingKunai(Entity* boss, int x, int y, int32_t sprite);
Entity* makeHollinStar(Entity* boss, int x, int y);
// The child directions of a bursting ring, in the order they are made.
int ringBurstAngles(const Entity* ring, int32_t out[5]);

int32_t mp_bloomingring(Entity* ring);
int32_t mp_lunate_reflection_bullet(Entity* kunai);
int32_t ap_kunaiBullets(Entity* kunai, DrawField* field);
int32_t ap_bloomingring(Entity* ring, DrawField* field);
int32_t ap_flowerish(Entity* flower, DrawField* field);

// Her draw (sc1_boss3_draw.cpp).
int32_t ap_holchan(Entity* boss, DrawField* field);
