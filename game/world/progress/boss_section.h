#pragma once
// The practisable boss sections of both scenarios: one row per phase of every
// boss, one per whole fight and one per boss rush. Training picks a row,
// builds the boss bodies from its members, plays one of its BGMs and awards
// the row's mastery medals (gold, silver, bronze) per difficulty; the medals
// are ints in the game store.
#include <cstdint>
#include <vector>

#include "engine/base/string_code.h"

inline constexpr int kBossSectionNameSize = 48;
inline constexpr int kBossSectionLayers = 4;
inline constexpr int kBossSectionMarkers = 32;
inline constexpr int kBossSectionMembers = 5;
inline constexpr int kBossBgmOptions = 5;
inline constexpr int kBossSectionDifficulties = 5;
inline constexpr int kBossSectionLimits = 4;
inline constexpr int kMedalGrades = 3;

// The scenario and stage of a boss-rush row, and the section of a whole fight.
inline constexpr int kWholeFightSection = 99;
inline constexpr int kBossRushStage = 99;

// Game-store category of the medals: an int per medalCode, above 0 = held.
inline constexpr StringCode kMedalCategory = 0xa2a237139ae92ccdull;

enum MedalGrade : int32_t {
    kMedalGold = 1,
    kMedalSilver = 2,
    kMedalBronze = 3,
};

// One boss body of a section; kind 0 = absent.
struct BossMember {
    StringCode kind;             // the body's entity kind, its sprite family
    StringCode animationKey;
    StringCode setupKey;         // movement given at creation, before the phase; 0 = none
    StringCode phaseKey;         // the member's phase handler for this section
    StringCode practiceLoseKey;  // run when the player loses in practice
};

// When an alternative BGM may be taken; see bossBgmConditionHolds.
enum BossBgmCondition : int32_t {
    kBgmAlways = 0,
    kBgmTwoSilverMedals = 1,
    kBgmScenarioCleared = 2,
    kBgmStageCleared = 3,
    kBgmTempo195 = 4,
    kBgmTempo200 = 5,
};

// An alternative BGM; weight 0 = no option.
struct BossBgmOption {
    float weight;
    StringCode bgmId;
    int32_t condition;  // a BossBgmCondition
};

struct BossSection {
    char name[kBossSectionNameSize];  // the boss display's name
    int32_t scenario;
    int32_t stage;                    // 1..4, kBossRushStage
    int32_t section;                  // 1-based phase, kWholeFightSection
    StringCode leadPhaseKey;          // several members: the leader's phase key; else 0
    int32_t phaseIndex;               // 0 for a whole fight
    int32_t phaseCount;               // phases per member of the whole fight
    StringCode bgmLayers[kBossSectionLayers];  // layer 0 is the section's default BGM
    StringCode markers[kBossSectionMarkers];   // boss-display markers, 0 = none
    BossMember members[kBossSectionMembers];
    BossBgmOption bgmOptions[kBossBgmOptions];
    // Per difficulty (EASY .. NIGHTMARE) four limits of the training evaluation.
    int32_t limits[kBossSectionDifficulties][kBossSectionLimits];
    uint8_t special;                  // the medal rules are shown differently
    int32_t medalRules[kMedalGrades][2];  // gold, silver, bronze thresholds (a, b)
    StringCode chosenBgm;             // run time: the last choice of chooseBossBgm
};

// The 44 rows, built on the first call and kept to process exit.
std::vector<BossSection>& getBossSectionTable();
// The current game owner's table, empty until getBossSectionTable fills it.
std::vector<BossSection>& bossSectionStorage();

// Whether an option of the row with this condition may be taken now:
//  kBgmTwoSilverMedals at least 2 silver medals among the rows of the scenario and stage at the
//    game object's difficulty;
//  kBgmScenarioCleared the scenario has been cleared;
//  kBgmStageCleared the stage has been cleared at any difficulty;
//  kBgmTempo195 the row's default BGM (the training override BGM while the override is
//    set) has a tempo of at least 195; a BGM without a sound entry fails;
//  kBgmTempo200 as kBgmTempo195 with at least 200;
//  any other value: always.
bool bossBgmConditionHolds(const BossSection& row, int condition);

// The index of the row of (scenario, stage, section), after drawing its BGM
// by weight from the global generator (up to 100 draws until a taken
// option's condition holds, else option 0) into the row's chosenBgm.
// 0, with no row written, when nothing matches.
int chooseBossBgm(int scenario, int stage, int section);

// StrCode of "sc%dst%dboss_%d_%d_gold" / "_silver" / "_bronze" for grades
// 1 / 2 / 3 over (scenario, stage, section, difficulty); StrCode("") for any
// other grade.
StringCode medalCode(int scenario, int stage, int section, int difficulty, int grade);

// True when the medal's int is above 0 (reading creates it as 0).
bool hasMedal(int scenario, int stage, int section, int difficulty, int grade);

// Over the rows of the scenario and stage (-1 = any): the number of sections
// and of the gold, silver and bronze medals held at the difficulty (below 0:
// the keys made with 9999).
void countMedals(int& sections, int& gold, int& silver, int& bronze, int difficulty, int scenario, int stage);
