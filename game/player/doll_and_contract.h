#pragma once
// The doll and the contract: two held items whose companion objects live for
// many turns. The doll shoots along its row and column; the contract trades
// maximum HP and a feeder quota for an attack bonus and pays back when kept.
#include <cstdint>

#include "engine/base/string_code.h"

struct Entity;
class DrawField;

// Item effects: set the doll down (the spent doll does the same).
int32_t dollItemEffect(Entity* player, Entity* other);
int32_t dollSpentItemEffect(Entity* player, Entity* other);
// Signs a new contract or extends the running one; -1 when refused.
int32_t mpItem_thepact(Entity* player, Entity* other);

// The doll object's turn, and its reaction's (nothing: it only acts on screen).
int32_t mp_deployedPlayerOrsolineDoll(Entity* doll);
int32_t mp_deployedPlayerOrsolineDoll_react(Entity* doll);
// The contract object's turn; with no entity, the admission test (0 may sign, -1 may not).
int32_t mpItem_thepact_exec(Entity* contract);

int32_t ap_deployedPlayerOrsolineDoll(Entity* doll, DrawField* field);
int32_t ap_deployedPlayerOrsolineDoll_projectile(Entity* shot, DrawField* field);
int32_t ap_deployedPlayerOrsolineDoll_react(Entity* doll, DrawField* field);
int32_t apItem_thepact_exec(Entity* contract, DrawField* field);
int32_t ap_thepact_anim(Entity* particle, DrawField* field);

inline constexpr const char* kDollKey = "mp_deployedPlayerOrsolineDoll";
inline constexpr const char* kDollReactKey = "mp_deployedPlayerOrsolineDoll_react";
inline constexpr const char* kContractExecKey = "mpItem_thepact_exec";

// Reaction states of the doll while the game-over screen runs.
enum DollReactState : int32_t {
    kDollReactNotice = 1,
    kDollReactApproach = 2,
    kDollReactWait = 3,
    kDollReactWaitReleased = 4,  // set by the game-over screen
    kDollReactAct = 5,
    kDollReactIdle = 6,
};

// Contract object states.
enum ContractState : int32_t {
    kContractNew = 0,
    kContractRunning = 1,
    kContractEnded = 2,
};

// Work slots of the contract object.
enum ContractSlot : int {
    kContractState = 0,
    kContractCollected = 1,
    kContractTarget = 2,
    kContractHpTaken = 3,
    kContractMaxHpTaken = 4,
    kContractTurn = 5,
    kContractDeadline = 6,
};

// Sprite families of the doll and the contract.
inline constexpr StringCode kDollSheet = StrCode("orsoline-doll");
inline constexpr StringCode kDollBeamSheet = StrCode("orsoline-beam");
inline constexpr StringCode kDollMarkSheet = StrCode("orsoline-marks");
inline constexpr StringCode kPactBurstSheet = StrCode("thepact-burst");
inline constexpr StringCode kPactDigitFont = StrCode("thepact-digits");
