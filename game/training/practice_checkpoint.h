#pragma once
// Practice checkpoints: the player's stats when a boss section began, kept in
// the game store so training can start that section with them. The blob is a
// little-endian portable binary archive of 129 bytes: a marker byte, then the
// 30 values in the order of the structs below.
#include <cstdint>
#include <string>

#include "engine/base/string_code.h"

// A held-item slot as a checkpoint keeps it.
struct CheckpointItem {
    int32_t cooldownRemaining = 0;
    int32_t cooldownLength = 0;
    uint64_t itemCode = 0;
    int32_t maxUses = 0;
    int32_t usesLeft = 0;
    int32_t extra1 = 0;
    int32_t extra2 = 0;
    bool operator==(const CheckpointItem&) const = default;
};

// The 30 values, in blob order.
struct PracticeCheckpoint {
    int32_t hp = 0;  // thousandths of a heart
    int32_t maxHp = 0;
    int32_t guardTurns = 0;
    int32_t attackLevel = 0;
    int32_t damageReduction = 0;
    int32_t powerPoints = 0;
    int32_t grazePoints = 0;
    int32_t damageCut = 0;  // per mille
    int32_t grazeBonus = 0;
    int32_t characterKind = 0;
    int32_t flowerCounter = 0;  // charge points
    int32_t chargeAttackType = 0;
    int32_t wideLevel = 0;
    int32_t spearLevel = 0;
    int32_t multiLevel = 0;
    int32_t attackCooldown = 0;
    CheckpointItem heldItem;
    CheckpointItem secondItem;
    bool operator==(const PracticeCheckpoint&) const = default;
};

inline constexpr size_t kPracticeCheckpointSize = 129;

std::string encodePracticeCheckpoint(const PracticeCheckpoint& values);
// False, leaving `values` unchanged, when the blob ends too early.
bool decodePracticeCheckpoint(const std::string& blob, PracticeCheckpoint& values);

// The game-store category of a checkpoint slot (0..9; any other index shares
// one default category).
StringCode practiceCheckpointCategory(int slot);

bool hasPracticeCheckpoint(StringCode key, int slot);
// Writes the blob into the slot's category under the key.
void storePracticeCheckpoint(StringCode key, int slot, const PracticeCheckpoint& values);
// Reads a stored checkpoint. False, leaving `values` unchanged, when there is
// none or it is damaged (a damaged one is ignored with a Warning).
bool readPracticeCheckpoint(StringCode key, int slot, PracticeCheckpoint& values);
