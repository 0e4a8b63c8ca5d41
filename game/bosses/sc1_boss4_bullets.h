#pragma once
// The bullets of the scenario-1 stage-4 boss pair: the makers the two
// members' phases call, with each bullet's sheet, keys and words, and the
// movement and looks of the pair's own bullets. Pelia fires sweeping
// talismans, thin and vertical lasers and straight talismans; Gaela chain
// talismans, straight talismans and behind-you bullets.
#include <cstdint>

#include "engine/base/string_code.h"

struct Entity;
class DrawField;

// The sheets, named by role.
inline constexpr StringCode kPairTalismanSheet = StrCode("talismanBulletGroup");
inline constexpr StringCode kThinLaserSheet = StrCode("thinLaserGroup");
inline constexpr StringCode kBehindYouSheet = StrCode("behindYouGroup");

enum PairBulletSprite : int32_t {
    kChainTalismanSprite = 8,     // talisman sheet; Gaela's straight talisman too
    kChargingTalismanSprite = 12, // talisman sheet: a behind-you bullet charging
    kSweepingTalismanSprite = 14, // talisman sheet; Pelia's straight talisman too
    kThinLaserSprite = 8,         // thin-laser sheet: thin and vertical lasers
    kBehindYouFirstSprite = 8,    // behind-you sheet
    kBehindYouSecondSprite = 20,  // behind-you sheet: the ring's opposite bullet
};

// Words of the sweeping talisman ("mp_midboss_ofuda_1").
enum SweepingWord : int {
    kSweepWordCounter = 0,  // starts at the timing offset 0 .. 2
    kSweepWordUp = 1,
    kSweepWordRight = 2,
};
// Words of the chain talisman ("mp_midboss_ofuda_2").
enum ChainWord : int {
    kChainWordLength = 0,  // signed: + lays the chain downward
    kChainWordWait = 1,
    kChainWordDrift = 2,   // 0 means 1
    kChainWordLeft = 3,
    kChainWordCounter = 10,
};
inline constexpr int32_t kChainMakersWait = 2;
// Words of the behind-you bullet ("mp_behindyou").
enum BehindYouWord : int {
    kBehindWordStepX = 0,
    kBehindWordStepY = 1,
    kBehindWordTarget = 2,  // 0 means column -5
    kBehindWordStarted = 3,
    kBehindWordCharge = 9,
    kBehindWordCounter = 10,
};

// The makers. Offsets are from the maker's cell after its move this turn;
// each bullet is drawn leaving that cell. A full pool gives its dummy.
Entity* fireSweepingTalisman(Entity* maker, int dx, int dy, int offset, int up, int right);
Entity* fireChainTalisman(Entity* maker, int dx, int dy, int length, bool leftward);
// At the absolute cell (column, row), sliding in from column 20.
Entity* fireThinLaser(Entity* maker, int column, int row);
// At the absolute cell (column, row), shooting up from row 4.
Entity* fireVerticalLaser(Entity* maker, int column, int row);
// At (9, row); Pelia's sheet sprite when `pelia`, else Gaela's.
Entity* fireStraightTalisman(Entity* maker, int row, bool pelia);
Entity* fireBehindYou(Entity* maker, int dx, int dy, StringCode sprite, int stepX, int target);

// Sweeping talisman: rests, warns by its pose (the next sweep's angle in
// degrees), sweeps across the rows on two turns of every four, leaving a
// one-turn trail segment on each cell it crosses.
int32_t mp_midboss_ofuda_1(Entity* talisman);
// Chain talisman: lays its chain of segments on its second turn and drifts
// back along it from its wait on.
int32_t mp_midboss_ofuda_2(Entity* talisman);
// Behind-you bullet: stands two turns, walks to its target column behind
// the player, turns toward the player's row and charges back.
int32_t mp_behindyou(Entity* bullet);
// The laser's flickering head and fading tail; the behind-you bullet, and
// once turned the charging talisman shaking beside a warning flash.
int32_t ap_thinlaser(Entity* laser, DrawField* field);
int32_t ap_behindyou(Entity* bullet, DrawField* field);
