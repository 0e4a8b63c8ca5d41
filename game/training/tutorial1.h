#pragma once
// The first tutorial: eleven exercises, each opened by a talk scene, run by
// one spawner ("mp_spawner_TUTORIAL1" / "ap_spawner_TUTORIAL1"), with a tutor
// companion on the field that keeps the player's HP up, touch targets to
// step on, fairies to attack, a dodge run, a guarded fairy broken by grazes,
// and an item carrier; the display shows the exercise's hint panel.
#include <cstdint>

#include "engine/base/string_code.h"
#include "game/world/entities/entity.h"

class DrawField;

// The last STATE of the script; STATEs above it do nothing.
inline constexpr int kTutorial1LastState = 37;
// The tutorial spawner's work words, after the shared ones.
enum Tutorial1Word : int {
    kTutorial1Word5 = 5,
    kTutorial1Word6 = 6,
    kTutorial1Word7 = 7,
    kTutorial1Word8 = 8,
    kTutorial1Word9 = 9,
};

// Hint numbers beyond the eleven exercises: exercise 11 with the meat or
// the bomb in hand.
inline constexpr int kTutorial1HintMeat = 12;
inline constexpr int kTutorial1HintBomb = 13;
inline constexpr int kTutorial1HintCount = 13;

// The talk scenes of the script.
inline constexpr StringCode kTutorial1Opening = StrCode("tutorial1_s00");
inline constexpr StringCode kTutorial1MeatTalk = StrCode("tutorial1_s32_meat");
inline constexpr StringCode kTutorial1ClosingTalk = StrCode("tutorial1_s35");

// The held items the script knows.
inline constexpr StringCode kTutorialMeat = StrCode("meat");
inline constexpr StringCode kTutorialBomb = StrCode("bomb");
inline constexpr StringCode kTutorialMagnet = StrCode("magnet");
// The gift of the closing talk: the timing charm, which widens the windows.
inline constexpr StringCode kTutorialBeatAssistItem = 0x00000652452b7ad7ULL;
// The achievement of the closing talk.
inline constexpr StringCode kTutorialCompleteAchievement = StrCode("tutorial-complete");

// The target and companion keys.
inline constexpr StringCode kTutorialCompanionMovement = StrCode("mp_bixiechan_practice1");
inline constexpr StringCode kTutorialCompanionLook = StrCode("ap_bixiechan");
inline constexpr StringCode kTutorialCompanionGroup = 0x72646ef8756ae2eeULL;
inline constexpr StringCode kTarget1Movement = StrCode("mp_target_1_movement");
inline constexpr StringCode kTarget2Diagonal = StrCode("mp_target_2_diagonal_movement");
inline constexpr StringCode kTarget3AttackMe = StrCode("mp_target_3_attackme");
inline constexpr StringCode kTarget4Combo = StrCode("mp_target_4_attackme_with_combo");
inline constexpr StringCode kTarget5TakeMyPower = StrCode("mp_target_5_takemypower");
inline constexpr StringCode kTarget6DodgeThis = StrCode("mp_target_6_dodgethis");
inline constexpr StringCode kTarget7Graze = StrCode("mp_target_7_attackme_with_graze");
inline constexpr StringCode kTarget8Charge = StrCode("mp_target_8_charge_movement");
inline constexpr StringCode kTarget9Carrier = StrCode("mp_target_9_item_carrier");
inline constexpr StringCode kTutorialGhostMovement = StrCode("mp_playerghost_grazetutorial");
inline constexpr StringCode kTouchTargetLook = StrCode("ap_movement_target");
inline constexpr StringCode kTutorialGhostLook = StrCode("ap_tutorials_playerghost_velna");
inline constexpr StringCode kTutorialGhostGroup = 0x000000310a22a207ULL;
// The bullets of the dodge and graze exercises.
inline constexpr StringCode kTutorialBulletGroup = 0xf5c9038c7f744e2aULL;
inline constexpr StringCode kTutorialBulletSprite = 6;
// The HP a script removal writes: the enemy goes without a drop.
inline constexpr int32_t kTutorialRemovalHp = -52149;
// Handed to spawnTutorialTarget as the turn-start row: the target's own row.
inline constexpr int kTutorialOwnRow = -99;

// One row of the target table.
struct TutorialTargetKind {
    StringCode movementKey;
    StringCode animationKey;
    StringCode spriteGroup;
    int32_t hp;
    int32_t guardTurns;
    bool touchTarget;  // a particle, else an enemy
};
inline constexpr int kTutorialTargetKinds = 11;
extern const TutorialTargetKind kTutorialTargetTable[kTutorialTargetKinds];
// The row of `movementKey`; the first row for any other key.
const TutorialTargetKind& tutorialTargetKind(StringCode movementKey);

// Fills the fresh `entity` as the table's target of `movementKey` at (x, y),
// sliding in from (startX, startY) (startY kTutorialOwnRow: from its own
// row), with the spawner's difficulty; returns its handle.
EntityHandle spawnTutorialTarget(const Entity* spawner, Entity* entity, StringCode movementKey, int x, int y,
                                 int startX, int startY);
// Creates the target in its pool (touch targets are particles, the others
// enemies) and spawns it.
EntityHandle createTutorialTarget(const Entity* spawner, StringCode movementKey, int x, int y, int startX,
                                  int startY);
// The tutor companion at (11, 0) from (16, 0); its handle.
EntityHandle createTutorialCompanion(const Entity* spawner);

// One turn of exercise `exercise` (1-11) in its STATE; the exercise ends
// by moving the script to the next STATE.
void runTutorial1Exercise(Entity* spawner, int exercise);

// The live tutorial 1 spawner of the active world, else null.
Entity* tutorial1Spawner();

// mp_spawner_TUTORIAL1 and ap_spawner_TUTORIAL1: training_patterns.h.

// The companion and the targets (per turn).
int32_t mp_bixiechan_practice1(Entity* e);
int32_t mp_target_1_movement(Entity* e);
int32_t mp_target_2_diagonal_movement(Entity* e);
int32_t mp_target_3_attackme(Entity* e);
int32_t mp_target_4_attackme_with_combo(Entity* e);
int32_t mp_target_5_takemypower(Entity* e);
int32_t mp_target_6_dodgethis(Entity* e);
int32_t mp_target_7_attackme_with_graze(Entity* e);
int32_t mp_target_8_charge_movement(Entity* e);
int32_t mp_target_9_item_carrier(Entity* e);
int32_t mp_playerghost_grazetutorial(Entity* e);

// Their drawings (per frame).
int32_t ap_bixiechan(Entity* e, DrawField* field);
int32_t ap_movement_target(Entity* e, DrawField* field);
int32_t ap_tutorials_playerghost_velna(Entity* e, DrawField* field);

// The touch targets' words.
enum TouchTargetWord : int {
    kTouchWordInitialised = 0,
    kTouchWordTouched = 1,
    kTouchWordDone = 10,  // the script's done signal: the ring fades and goes
};
// Poses of the touch targets: idle, highlighted (the player may step on it)
// and touched, per kind.
enum TouchTargetPose : int32_t {
    kTouchPoseIdle = 0,
    kTouchPoseNear = 1,
    kTouchPoseTouched = 2,
    kDiagonalPoseIdle = 10,
    kDiagonalPoseNear = 11,
    kDiagonalPoseTouched = 12,
    kChargePoseIdle = 20,
    kChargePoseNear = 21,
    kChargePoseTouched = 22,
};
// The companion's first word: 1 sends it off to the right.
inline constexpr int kCompanionWordLeave = 0;
