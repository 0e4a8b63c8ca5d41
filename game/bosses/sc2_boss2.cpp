/*
 * Runs the three-member trio boss: every member's movement key names a handler that calls
 * runTrioPhase with the member's index and phase number. runTrioPhase first runs a shared prologue
 * that checks for a fall, sets the per-turn flags and does the first-turn set-up from the member's
 * kTrioMembers row, then hands off to the phase-01 or phase-03 step or to the attacker's own
 * phase-02 routine. When a member falls, its "_ded" handler counts the cleared phase and, after
 * kDefeatSelectorTurn turns, calls sc2Boss2NextPhase. That selector resets HP and work areas and
 * picks the next key: a together phase, the attacker's 02 key, or "_absent" for the other two,
 * which copy the attacker's HP and withdraw. Pomi alone does the once-per-trio work: markers,
 * section entry, music and training reports. Practice runs through "_ded_p" and "_win_p", which
 * restart the practised section or report it.
 */
#include "game/bosses/sc2_boss2.h"

#include <algorithm>

#include "engine/media/sound_control.h"
#include "engine/shell/cheat_menu.h"
#include "game/bosses/boss_patterns.h"
#include "game/bosses/boss_phase.h"
#include "game/hud/hud_state.h"
#include "game/player/random_drops.h"
#include "game/training/training_sections.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/entities/game_control.h"
#include "game/world/looks/pattern_registry.h"
#include "game/world/progress/training_stats.h"
#include "game/world/progress/unlock_registry.h"
#include "game/world/rhythm/turn_resolution.h"

namespace {

constexpr const char* kTrioDisplayName = "The Dewlight Trio";

struct TrioCell {
    int x, y;
};

// What differs between the three members.
struct TrioMemberRow {
    // Indexed by phase - 1, so a phase outside 1..3 must not reach setUpTrioPhase; trioPhaseKey
    // clamps before indexing.
    StringCode phaseKeys[3];  // 01, 02, 03
    StringCode absentKey;
    StringCode dedKey, dedPracticeKey, winPracticeKey;
    StringCode marker;
    // Read only when this member attacks in phase 02; phases 01 and 03 take the shared
    // kTrioPhase01Hp and kTrioPhase03Hp.
    int32_t phase02Hp;
    TrioCell phase01Cell, phase02Cell, phase03Cell;
    // trioAbsentStep maps this row back to the member (-1 Rone, 0 Pomi, 1 Zoli), so the three rows
    // must stay distinct.
    int laneRow;    // phase 01's first lane, and the row it withdraws on
    TrioCell home;  // where "_win_p" walks after phases 01 and 03
};

// clang-format off
constexpr TrioMemberRow kTrioMembers[kTrioMemberCount] = {
    {{StrCode("mp_sc2_boss2_3fpomi01"), StrCode("mp_sc2_boss2_3fpomi02"), StrCode("mp_sc2_boss2_3fpomi03")},
     StrCode("mp_sc2_boss2_3fpomi_absent"),
     StrCode("mp_sc2_boss2_3fpomi_ded"), StrCode("mp_sc2_boss2_3fpomi_ded_p"), StrCode("mp_sc2_boss2_3fpomi_win_p"),
     kPomiMarker, kPomiPhase02Hp, {12, 0}, {13, 0}, {12, 0}, 0, {9, 0}},
    {{StrCode("mp_sc2_boss2_3frone01"), StrCode("mp_sc2_boss2_3frone02"), StrCode("mp_sc2_boss2_3frone03")},
     StrCode("mp_sc2_boss2_3frone_absent"),
     StrCode("mp_sc2_boss2_3frone_ded"), StrCode("mp_sc2_boss2_3frone_ded_p"), StrCode("mp_sc2_boss2_3frone_win_p"),
     kRoneMarker, kRonePhase02Hp, {12, -1}, {11, 0}, {11, 0}, -1, {10, -1}},
    {{StrCode("mp_sc2_boss2_3fzoli01"), StrCode("mp_sc2_boss2_3fzoli02"), StrCode("mp_sc2_boss2_3fzoli03")},
     StrCode("mp_sc2_boss2_3fzoli_absent"),
     StrCode("mp_sc2_boss2_3fzoli_ded"), StrCode("mp_sc2_boss2_3fzoli_ded_p"), StrCode("mp_sc2_boss2_3fzoli_win_p"),
     kZoliMarker, kZoliPhase02Hp, {12, 1}, {11, 0}, {13, 0}, 1, {10, 1}},
};
// clang-format on

constexpr StringCode kDummyKey = StrCode("mp_sc2_boss2_3fdummy03");
// createTrioDummy puts the dummy here, as both its current and its previous cell.
constexpr TrioCell kDummyCell = {10, -6};

// The music layers' volumes at the first turns that set them.
enum TrioMusic : int {
    kTrioMusicTogether = 0,  // phases 01 and 03
    // setUpTrioPhase picks a member's row as kTrioMusicPomi + index, so Pomi, Rone and Zoli must
    // keep the member order of TrioMember.
    kTrioMusicPomi = 1,
    kTrioMusicRone = 2,
    kTrioMusicZoli = 3,
};
constexpr int kTrioMusicLayers = 4;
// Each row gives layers 0..3 their target volumes, with one layer at full. For example, Rone
// attacking fades layer 2 to 1.0 and the other three to 0.0.
constexpr double kTrioMusicVolumes[][kTrioMusicLayers] = {
    {1.0, 0.0, 0.0, 0.0},  // together
    {0.0, 1.0, 0.0, 0.0},  // Pomi attacking
    {0.0, 0.0, 1.0, 0.0},  // Rone attacking
    {0.0, 0.0, 0.0, 1.0},  // Zoli attacking
};
// Passed as the fade length for every layer on each music change.
constexpr double kTrioMusicFadeFrames = 60.0;

// The practice sections that repeat one member's phase 02.
constexpr int kTrioSectionPomi = 2;
// storyAttacker maps these training sections to attackers; any other section, kTrioSectionPomi
// included, gives Pomi.
constexpr int kTrioSectionRone = 3;
constexpr int kTrioSectionZoli = 4;
// Phases cleared of the whole fight: 01, Pomi's 02, Rone's 02, Zoli's 02, 03.
constexpr int kWholeFightPomiTurn = 1;
// With 4 phases cleared the whole fight enters phase 03; with 1..3 cleared the attacker is cleared
// - kWholeFightPomiTurn, so 1 gives Pomi, 2 Rone and 3 Zoli.
constexpr int kWholeFightLastPhase = 4;
// Phases cleared of the story fight and single-section practice: 01, 02, 03.
constexpr int kStoryPhase02 = 1;
// selectStoryPhase switches on phasesCleared: 0 gives phase 01, kStoryPhase02 phase 02 and
// kStoryPhase03 phase 03.
constexpr int kStoryPhase03 = 2;

// dropTrioHearts drops this many per falling member in phase 01 and kHeartsPhase02 from the
// phase-02 attacker. Phase 03 drops none, except one per member in a boss rush. Absent members
// fall through trioAbsentStep and drop none.
constexpr int kHeartsPerMemberPhase01 = 1;
constexpr int kHeartsPhase02 = 2;
constexpr int kHeartsPerMemberInRush = 1;

// The tolerance and frame count go with every origin move made by moveTrioOrigin.
constexpr double kTrioOriginTolerance = 0.5;
constexpr int kTrioOriginFrames = 30;

constexpr StringCode kTrioMasteryMedal = StrCode("mp_mastery_medal_particle");
constexpr StringCode kTrioPracticeSpawnerLook = StrCode("ap_spawner_practiceMode");
constexpr uint64_t kTrioDropToTheRight = kEntityDirectDamage;  // bit 31, read by dropPickup
// Marks a withdrawn member; makeAttacker clears it, and trioAbsentStep clears it when the member
// falls.
constexpr uint64_t kTrioAbsentFlag = kEntityLastGroup;
// Set on every active turn by the phase prologue, the absent step and the dummy.
constexpr uint64_t kTrioEveryTurnFlags = kEntityBossTurn | kEntityLinkedDamage;
// sc2Boss2NextPhase removes these so the next phase starts neither guarded nor dying.
constexpr uint64_t kTrioSelectorClearedFlags = kEntityGuarded | kEntityDying;

GameControl& trioGame() {
    return GameControl::GetInstance();
}

const TrioMemberRow& memberRow(int index) {
    // The index is clamped, so an out-of-range index reads a real row: memberRow(kTrioDummy), i.e.
    // 3, returns Zoli's row.
    return kTrioMembers[std::clamp(index, 0, kTrioMemberCount - 1)];
}

bool trioInBossRush() {
    // Both checks are false outside training.
    return trioGame().training && trioGame().trainingStage == kTrainingBossRushStage;
}
bool trioWholeFight() {
    return trioGame().training && trioGame().trainingSection == kTrainingWholeFightSection;
}

void setTrioColumnBounds() {
    GameControl& g = trioGame();
    // Nothing is written while simulating; the kept column bounds change only in a real turn.
    if (g.simulating) return;
    g.keptColumnMin = kTrioColumnMin;
    g.keptColumnMax = kTrioColumnMax;
}

void moveTrioOrigin(double x) {
    // Skipped while simulating, like the other HUD and shake effects here.
    if (!trioGame().simulating) hudState().moveFieldOriginX(x, kTrioOriginTolerance, kTrioOriginFrames);
}

void raiseTrioKillShake() {
    GameControl& g = trioGame();
    // Raises the shake to at least kBossKillShake but never lowers a larger shake already running.
    if (!g.simulating) g.screenShake = std::max(g.screenShake, kBossKillShake);
}

// The layers keep what the practice section start gave them in single-section
// practice, under a cheat BGM and under the training BGM of a whole fight.
void setTrioMusic(TrioMusic music) {
    const GameControl& g = trioGame();
    if (CheatMenu::GetInstance().overrideBgmId != 0) return;
    if (g.training && (g.trainingSection != kTrainingWholeFightSection || g.trainingBgmOverride)) return;
    SoundControl& sound = SoundControl::GetInstance();
    // Every layer gets its target each time, so the previous member's layer fades out while the
    // new one fades in.
    for (int layer = 0; layer < kTrioMusicLayers; ++layer) {
        sound.ChangeBGMVolume(layer, kTrioMusicVolumes[music][layer], kTrioMusicFadeFrames);
    }
}

void showTrioDisplay() {
    // Three slots: the group marker, the placeholder and the group marker again. Phase 02's set-up
    // spends one marker and adds the attacker's own.
    StringCode codes[kBossMarkerCount] = {kTrioGroupMarker, kTrioPlaceholderMarker, kTrioGroupMarker};
    hudState().setBossDisplay(kTrioDisplayName, codes);
}

// The first turn of a phase: Pomi opens phases 01 and 03 and each attacker
// its phase 02 (section entry, markers, music); every member takes the
// phase's HP, cell and words.
void setUpTrioPhase(Entity* b, int index, int phase) {
    HudState& hud = hudState();
    const TrioMemberRow& m = memberRow(index);
    BossPhaseState s(*b);
    // phase must be 1..3; there is no clamp here.
    const StringCode key = m.phaseKeys[phase - 1];
    TrioCell cell = m.phase01Cell;
    int32_t hp = kTrioPhase01Hp;
    // Absent members run trioAbsentStep rather than this routine. So in phase 02 only the attacker
    // gets here, and the section entry, marker swap and music change happen once.
    if (phase == 2) {
        hud.spendBossMarker();
        hud.addBossMarker(m.marker);
        enterBossSection(kTrioBossCode, key);
        setTrioMusic(static_cast<TrioMusic>(kTrioMusicPomi + index));
        cell = m.phase02Cell;
        hp = m.phase02Hp;
    } else if (index == kTrioPomi) {
        setTrioColumnBounds();
        // The boss display is shown only at the story fight's phase 01, never in training.
        if (phase == 1 && !trioGame().training) showTrioDisplay();
        enterBossSection(kTrioBossCode, key);
        setTrioMusic(kTrioMusicTogether);
    }
    // Phase 03 overrides the cell and HP after the branch above. For example, Zoli's phase 03
    // gives cell (13, 0) and 750 HP.
    if (phase == 3) {
        cell = m.phase03Cell;
        hp = kTrioPhase03Hp;
    }
    s.setPhaseHp(hp);
    s.x() = cell.x;
    s.y() = cell.y;
    // Setting this word keeps runTrioPrologue from calling the set-up again until
    // sc2Boss2NextPhase clears the work areas.
    s.word(kPhaseWordSetUp) = 1;
    s.word(kPhaseWordStep) = 0;
    s.word(2) = 0;
    // Rone's phase 01, for example, gives lane -1 at cell (12, -1) with 700 HP. Phase 02 stores
    // the cell's row, which is 0 in every row shown, and phase 03 stores 0.
    s.word(kTrioWordLane) = phase == 1 ? m.laneRow : phase == 2 ? cell.y : 0;
}

void dropTrioHearts(Entity* b, int phase) {
    int hearts = phase == 1 ? kHeartsPerMemberPhase01 : phase == 2 ? kHeartsPhase02 : 0;
    // Example: in a boss rush, a member falling at x = -3 in phase 03 gets the drop-to-the-right
    // flag and drops one heart.
    if (phase == 3 && trioInBossRush()) {
        if (b->x < 0) b->flags |= kTrioDropToTheRight;
        hearts = kHeartsPerMemberInRush;
    }
    for (int i = 0; i < hearts; ++i)
        dropPickup(b, 0, kSmallPickupHeart);
}

// The prologue of every trio phase handler; true when the member fell this
// turn and `pose` is its "_ded"'s answer.
bool runTrioPrologue(Entity* b, int index, int phase, int32_t& pose) {
    // The fall is checked first, so a member killed this turn does not attack. It runs its "_ded"
    // handler at once, and its new movement key routes later turns there directly.
    if (b->flags & kEntityKilled) {
        dropTrioHearts(b, phase);
        b->movementKey = memberRow(index).dedKey;
        pose = PatternRegistry::GetInstance().callMovement(b, b->movementKey);
        return true;
    }
    // Set every turn before the set-up, so the first turn also has boss-turn and linked-damage
    // flags.
    b->flags |= kTrioEveryTurnFlags;
    if (b->moveWork[kPhaseWordSetUp] == 0) setUpTrioPhase(b, index, phase);
    return false;
}

int32_t runTrioPhase(Entity* b, int index, int phase) {
    int32_t pose = 0;
    if (runTrioPrologue(b, index, phase, pose)) return pose;
    if (phase == 1) return trioPhase01Step(b, index);
    if (phase == 3) return trioPhase03Step(b, index);
    // Phase 02 goes to the attacker's routine; the default branch serves Zoli and any other index.
    switch (index) {
        case kTrioPomi:
            return pomiPhase02(b);
        case kTrioRone:
            return ronePhase02(b);
        default:
            return zoliPhase02(b);
    }
}

Entity* findMember(int index) {
    const TrioMemberRow& m = memberRow(index);
    // Every key the member can hold. The first key found in the pool wins, and null means none
    // matched.
    const StringCode keys[] = {m.dedKey,       m.dedPracticeKey, m.winPracticeKey, m.absentKey,
                               m.phaseKeys[0], m.phaseKeys[1],   m.phaseKeys[2]};
    for (StringCode key : keys) {
        if (Entity* e = findEnemyByMovement(key)) return e;
    }
    return nullptr;
}

// ---- the next phase ----

void makeAbsent(Entity* b, int index) {
    // Routes the next turns to trioAbsentStep; the flag tells that step to copy the attacker's HP.
    b->movementKey = memberRow(index).absentKey;
    b->flags |= kTrioAbsentFlag;
}

void makeAttacker(Entity* b, int index) {
    // The attacker's key is its phase-02 key, and the flag is cleared so the member is no longer
    // treated as withdrawn.
    b->movementKey = memberRow(index).phaseKeys[1];
    b->flags &= ~kTrioAbsentFlag;
}

void enterTogetherPhase(Entity* b, int index, int phase) {
    // The cell and HP are set on the phase's first turn by setUpTrioPhase, since the selector
    // cleared the set-up word.
    b->movementKey = memberRow(index).phaseKeys[phase - 1];
    b->y = 0;
}

// Phase 02's attacker in the story fight and in single-section practice.
int storyAttacker() {
    const GameControl& g = trioGame();
    // The story fight always has Pomi attack in phase 02.
    if (!g.training) return kTrioPomi;
    switch (g.trainingSection) {
        case kTrioSectionRone:
            return kTrioRone;
        case kTrioSectionZoli:
            return kTrioZoli;
        case kTrioSectionPomi:
        default:
            return kTrioPomi;
    }
}

void selectWholeFightPhase(Entity* b, int index) {
    // Example: with 3 cleared, Zoli gets its 02 key and Pomi and Rone go absent. A count outside
    // 0..4 leaves the key unchanged.
    const int cleared = b->phasesCleared;
    if (cleared == 0) {
        enterTogetherPhase(b, index, 1);
    } else if (cleared == kWholeFightLastPhase) {
        enterTogetherPhase(b, index, 3);
    } else if (cleared > 0 && cleared < kWholeFightLastPhase) {
        const int attacker = cleared - kWholeFightPomiTurn;
        if (attacker == index)
            makeAttacker(b, index);
        else
            makeAbsent(b, index);
    }
}

void selectStoryPhase(Entity* b, int index) {
    switch (b->phasesCleared) {
        case 0:
            enterTogetherPhase(b, index, 1);
            break;
        case kStoryPhase02:
            // Every member is made absent first, then the chosen attacker is switched over, so
            // exactly one attacks.
            makeAbsent(b, index);
            if (storyAttacker() == index) makeAttacker(b, index);
            break;
        case kStoryPhase03:
            enterTogetherPhase(b, index, 3);
            break;
        default:
            break;
    }
}

// ---- defeat and practice ----

void finishTrioFight(Entity* b) {
    GameControl& g = trioGame();
    // The finished flag is set even while simulating. The won state, the turn limit capped at the
    // current turn and the practice unlock happen only in a real turn.
    b->flags |= kEntityFinished;
    if (g.simulating) return;
    g.sectionState = kSectionStateBossWon;
    g.turnLimit = g.currentTurn;
    unlockContent(UnlockPracticeMode, false);
}

void askTrioPracticeDisplay() {
    const GameControl& g = trioGame();
    // Only in training and outside a simulation; nothing happens if no practice spawner is found.
    if (g.simulating || !g.training) return;
    if (Entity* spawner = findSpawnerByAnimation(kTrioPracticeSpawnerLook)) {
        spawner->moveWork[kPracticeWordShowDisplay] = 1;
    }
}

// Pomi alone reports the section, so one kill of the trio is one report.
void reportTrioKill(const Entity* pomi) {
    const GameControl& g = trioGame();
    // A boss rush always records. A whole fight records while phases remain, and it clears the
    // section once Pomi's phasesCleared reaches its phaseCount.
    if (g.trainingStage == kTrainingBossRushStage) {
        recordTrainingSection();
    } else if (g.trainingSection == kTrainingWholeFightSection && pomi->phasesCleared < pomi->phaseCount) {
        recordTrainingSection();
    } else {
        finishTrainingSectionCleared();
    }
}

void trioPracticeKillTurn(Entity* b, int index) {
    const GameControl& g = trioGame();
    cancelAllProjectiles();
    b->moveWork[kEndWordTurns] = 0;
    raiseTrioKillShake();
    const bool whole = g.trainingSection == kTrainingWholeFightSection;
    // The count rises before Pomi reports, so reportTrioKill sees this kill. For example, the last
    // phase makes phasesCleared equal phaseCount and finishes the section.
    if (whole) ++b->phasesCleared;
    if (index == kTrioPomi) {
        if (whole) hudState().spendBossMarker();
        reportTrioKill(b);
    }
    // The practised phase starts again on the stage's field.
    moveTrioOrigin(kTrioHomeOriginX);
}

// Where "_win_p" walks, from the section being practised: the member's own
// phase 02 sends it to (9, 0), phases 01 and 03 to its home cell; another
// member's phase 02 leaves it withdrawn.
struct TrioReturn {
    TrioCell point;
    bool walks;
};

TrioReturn trioReturnPoint(int index) {
    // Compares the training section being practised with this member's 02 key and with Pomi's 01
    // and 03 keys, the keys Pomi enters sections under.
    const TrioMemberRow& m = memberRow(index);
    const StringCode key = TrainingStats::GetInstance().currentSection;
    if (key == m.phaseKeys[1]) return {{9, 0}, true};
    if (key == kTrioMembers[kTrioPomi].phaseKeys[0] || key == kTrioMembers[kTrioPomi].phaseKeys[2]) {
        return {m.home, true};
    }
    // Example: Rone during Zoli's phase-02 practice stays put and only re-applies the column
    // bounds.
    return {{9, 0}, false};
}

void walkTrioMember(Entity* b, TrioCell to) {
    // Moves one column per step, at most kWinWalkColumns columns per call, and stops on the target
    // column. The row jumps straight to the target.
    for (int i = 0; i < kWinWalkColumns && b->x != to.x; ++i)
        b->x += b->x < to.x ? 1 : -1;
    b->y = to.y;
}

void freeTrioDummy() {
    // Clears all of the dummy's flags, as the dummy's own handler does when the fight ends.
    if (Entity* dummy = findEnemyByMovement(kDummyKey)) dummy->flags = 0;
}

// ---- the hit-box dummy ----

bool trioFightEnding() {
    for (const TrioMemberRow& m : kTrioMembers) {
        // True as soon as any member runs its "_ded" or "_win_p" handler.
        if (findEnemyByMovement(m.dedKey) != nullptr || findEnemyByMovement(m.winPracticeKey) != nullptr)
            return true;
    }
    return false;
}

int32_t mp_sc2_boss2_3fdummy03(Entity* dummy) {
    // A killed dummy, or one whose trio is ending, clears its flags and returns pose 0.
    if ((dummy->flags & kEntityKilled) || trioFightEnding()) {
        dummy->flags = 0;
        return 0;
    }
    // Otherwise it counts as an absent member with the every-turn flags and moves through the
    // phase-03 step under kTrioDummy.
    dummy->flags |= kTrioAbsentFlag | kTrioEveryTurnFlags;
    return trioPhase03Step(dummy, kTrioDummy);
}

// ---- registered handlers ----

int32_t trioDed(Entity* b, int index) {
    // Training always takes the practice defeat, even through the story "_ded" key.
    return trioGame().training ? trioDefeatPractice(b, index) : trioDefeat(b, index);
}

int32_t mp_sc2_boss2_3fpomi01(Entity* b) {
    return runTrioPhase(b, kTrioPomi, 1);
}
int32_t mp_sc2_boss2_3fpomi02(Entity* b) {
    return runTrioPhase(b, kTrioPomi, 2);
}
int32_t mp_sc2_boss2_3fpomi03(Entity* b) {
    return runTrioPhase(b, kTrioPomi, 3);
}
int32_t mp_sc2_boss2_3frone01(Entity* b) {
    return runTrioPhase(b, kTrioRone, 1);
}
int32_t mp_sc2_boss2_3frone02(Entity* b) {
    return runTrioPhase(b, kTrioRone, 2);
}
int32_t mp_sc2_boss2_3frone03(Entity* b) {
    return runTrioPhase(b, kTrioRone, 3);
}
int32_t mp_sc2_boss2_3fzoli01(Entity* b) {
    return runTrioPhase(b, kTrioZoli, 1);
}
int32_t mp_sc2_boss2_3fzoli02(Entity* b) {
    return runTrioPhase(b, kTrioZoli, 2);
}
int32_t mp_sc2_boss2_3fzoli03(Entity* b) {
    return runTrioPhase(b, kTrioZoli, 3);
}
int32_t mp_sc2_boss2_3fpomi_ded(Entity* b) {
    return trioDed(b, kTrioPomi);
}
int32_t mp_sc2_boss2_3frone_ded(Entity* b) {
    return trioDed(b, kTrioRone);
}
int32_t mp_sc2_boss2_3fzoli_ded(Entity* b) {
    return trioDed(b, kTrioZoli);
}
int32_t mp_sc2_boss2_3fpomi_ded_p(Entity* b) {
    return trioDefeatPractice(b, kTrioPomi);
}
int32_t mp_sc2_boss2_3frone_ded_p(Entity* b) {
    return trioDefeatPractice(b, kTrioRone);
}
int32_t mp_sc2_boss2_3fzoli_ded_p(Entity* b) {
    return trioDefeatPractice(b, kTrioZoli);
}
int32_t mp_sc2_boss2_3fpomi_win_p(Entity* b) {
    return trioWinPractice(b, kTrioPomi);
}
int32_t mp_sc2_boss2_3frone_win_p(Entity* b) {
    return trioWinPractice(b, kTrioRone);
}
int32_t mp_sc2_boss2_3fzoli_win_p(Entity* b) {
    return trioWinPractice(b, kTrioZoli);
}
int32_t mp_sc2_boss2_3fpomi_absent(Entity* b) {
    // Each absent handler passes its member's lane row, which trioAbsentStep maps back to the
    // member.
    return trioAbsentStep(b, kTrioMembers[kTrioPomi].laneRow);
}
int32_t mp_sc2_boss2_3frone_absent(Entity* b) {
    return trioAbsentStep(b, kTrioMembers[kTrioRone].laneRow);
}
int32_t mp_sc2_boss2_3fzoli_absent(Entity* b) {
    return trioAbsentStep(b, kTrioMembers[kTrioZoli].laneRow);
}

int32_t ap_3fpomi(Entity* m, DrawField* field) {
    drawTrioMember(kTrioPomi, m, field);
    return 0;
}
int32_t ap_3frone(Entity* m, DrawField* field) {
    drawTrioMember(kTrioRone, m, field);
    return 0;
}
int32_t ap_3fzoli(Entity* m, DrawField* field) {
    drawTrioMember(kTrioZoli, m, field);
    return 0;
}

}  // namespace

StringCode trioPhaseKey(int member, int phase) {
    // Both member and phase are clamped, so any input yields one of the nine phase keys.
    return memberRow(member).phaseKeys[std::clamp(phase, 1, 3) - 1];
}
StringCode trioAbsentKey(int member) {
    return memberRow(member).absentKey;
}
StringCode trioDedKey(int member) {
    return memberRow(member).dedKey;
}
StringCode trioDedPracticeKey(int member) {
    return memberRow(member).dedPracticeKey;
}
StringCode trioWinPracticeKey(int member) {
    return memberRow(member).winPracticeKey;
}

Entity* findPomi() {
    return findMember(kTrioPomi);
}
Entity* findRone() {
    return findMember(kTrioRone);
}
Entity* findZoli() {
    return findMember(kTrioZoli);
}

void sc2Boss2NextPhase(Entity* member, int index) {
    BossPhaseState s(*member);
    // Leaves no guarded or dying flag, no work words and placeholder HP until the chosen phase's
    // first turn sets its real HP.
    s.flags() &= ~kTrioSelectorClearedFlags;
    s.clearWorkAreas();
    s.hp() = s.maxHp() = kBossPlaceholderHp;
    s.chargeDamage() = 0;
    if (trioWholeFight())
        selectWholeFightPhase(member, index);
    else
        selectStoryPhase(member, index);
}

int32_t trioDefeat(Entity* member, int index) {
    GameControl& g = trioGame();
    // A simulation leaves the count and the phase untouched and returns pose 0.
    if (g.simulating) return 0;
    int32_t& turns = member->moveWork[kEndWordTurns];
    // On the kill turn: projectiles are cancelled, the cleared count rises, Pomi alone spends a
    // marker, and the turn count restarts so this turn counts as 1.
    if (member->flags & kEntityKilled) {
        cancelAllProjectiles();
        raiseTrioKillShake();
        ++member->phasesCleared;
        // One marker per trio phase.
        if (index == kTrioPomi) hudState().spendBossMarker();
        turns = 0;
    }
    ++turns;
    // Once every phase is cleared, the fight finishes on each turn; otherwise the selector runs
    // from turn kDefeatSelectorTurn on.
    if (member->phasesCleared >= member->phaseCount) {
        finishTrioFight(member);
    } else if (turns >= kDefeatSelectorTurn) {
        sc2Boss2NextPhase(member, index);
    }
    return kTrioDefeated;
}

int32_t trioDefeatPractice(Entity* member, int index) {
    if (trioGame().simulating) return 0;
    if (member->flags & kEntityKilled) trioPracticeKillTurn(member, index);
    int32_t& turns = member->moveWork[kEndWordTurns];
    ++turns;
    // The count holds while a mastery medal is shown.
    if (findParticleByMovement(kTrioMasteryMedal) != nullptr && turns > 1) --turns;
    if (member->phasesCleared >= member->phaseCount) {
        // A boss rush finishes the fight. Otherwise, from kPracticeRestartTurn on, the cleared
        // count resets and the practice display is requested.
        if (trioInBossRush()) {
            finishTrioFight(member);
        } else if (turns >= kPracticeRestartTurn) {
            member->phasesCleared = 0;
            askTrioPracticeDisplay();
        }
    } else if (turns >= kDefeatSelectorTurn) {
        sc2Boss2NextPhase(member, index);
    }
    return kTrioDefeated;
}

int32_t trioWinPractice(Entity* member, int index) {
    GameControl& g = trioGame();
    if (g.simulating) return 0;
    // Every turn resets the formation flag the draw reads and re-centres the field on the stage's
    // origin.
    member->animWork[kTrioAnimFormation] = 0;
    moveTrioOrigin(kTrioHomeOriginX);
    const TrioReturn back = trioReturnPoint(index);
    if (back.walks)
        walkTrioMember(member, back.point);
    else
        setTrioColumnBounds();
    int32_t& turns = member->moveWork[kEndWordTurns];
    // First turn only: clears the work words, moves the origin and frees the phase-03 dummy.
    if (turns == 0) {
        BossPhaseState(*member).clearWorkAreas();
        moveTrioOrigin(kTrioHomeOriginX);
        freeTrioDummy();
    }
    cancelAllProjectiles();
    ++turns;
    // Pomi alone reports the failed section and restores the player, each on one fixed turn, so
    // the trio acts once.
    if (index == kTrioPomi && turns == kWinReportTurn) finishTrainingSectionFailed();
    if (index == kTrioPomi && turns == kWinRestoreTurn) g.restoreBossStartPlayer(true);
    member->flags |= kEntityGuarded;
    // A whole fight restarts from phase 01 by resetting the cleared count before the selector;
    // other practice re-selects from the current count.
    if (turns >= kWinRestartTurn) {
        if (g.trainingSection == kTrainingWholeFightSection) {
            member->phasesCleared = 0;
            askTrioPracticeDisplay();
        }
        sc2Boss2NextPhase(member, index);
    }
    // The win pose shows once the previous cell equals the return point; otherwise the pose is
    // idle.
    const bool home = member->prevX == back.point.x && member->prevY == back.point.y;
    return home ? kTrioWin : kTrioIdle;
}

int32_t trioAbsentStep(Entity* member, int laneRow) {
    // Lane row -1 gives Rone, 1 gives Zoli and 0 gives Pomi.
    const int index = laneRow < 0 ? kTrioRone : laneRow > 0 ? kTrioZoli : kTrioPomi;
    // A fall clears the absent flag and runs the member's "_ded" handler in this same turn.
    if (member->flags & kEntityKilled) {
        member->flags &= ~kTrioAbsentFlag;
        member->movementKey = memberRow(index).dedKey;
        return PatternRegistry::GetInstance().callMovement(member, member->movementKey);
    }
    if (index != kTrioPomi) setTrioColumnBounds();
    member->flags |= kEntityGuarded | kTrioEveryTurnFlags;
    BossPhaseState s(*member);
    // First turn: the member starts at Pomi's phase-01 column on its own lane row.
    if (s.word(kAbsentWordSetUp) == 0) {
        s.x() = kTrioMembers[kTrioPomi].phase01Cell.x;
        s.y() = laneRow;
        s.word(kAbsentWordSetUp) = 1;
        s.word(kAbsentWordCopied) = 0;
    }
    if (s.word(kAbsentWordCopied) == 0 && (member->flags & kTrioAbsentFlag)) {
        // The attacker moved in an earlier pass, so its phase HP is set.
        Entity* attacker = nullptr;
        // Takes the first member whose phase-02 key is in the pool. Until one is found, the absent
        // member keeps placeholder HP and retries next turn.
        for (const TrioMemberRow& m : kTrioMembers) {
            if ((attacker = findEnemyByMovement(m.phaseKeys[1])) != nullptr) break;
        }
        if (attacker != nullptr) {
            member->hp = attacker->hp;
            member->maxHp = attacker->maxHp;
            member->prevHp = attacker->prevHp;
            member->prevMaxHp = attacker->prevMaxHp;
            s.word(kAbsentWordCopied) = 1;
        } else {
            s.setPhaseHp(kBossPlaceholderHp);
        }
    }
    member->flags |= kTrioAbsentFlag;
    // Withdraws two columns a turn without passing kAbsentColumn. From column 12 it goes 14, 16,
    // 18, 20, then 21.
    s.x() = s.x() >= kAbsentColumn ? kAbsentColumn : std::min(s.x() + 2, kAbsentColumn);
    return kTrioIdle;
}

Entity* createTrioDummy(const Entity* pomi) {
    Entity* dummy = createEnemy();
    // Copies Pomi's flags, difficulty and first four move words so the dummy starts in step with
    // her; it gets no phases and 9999 HP.
    dummy->flags = pomi->flags;
    dummy->x = dummy->prevX = kDummyCell.x;
    dummy->y = dummy->prevY = kDummyCell.y;
    dummy->difficulty = pomi->difficulty;
    dummy->hp = dummy->maxHp = kTrioDummyHp;
    dummy->attackLevel = 0;
    dummy->defence = 0;
    dummy->kind = 0;
    dummy->movementKey = kDummyKey;
    dummy->animationKey = 0;
    dummy->phaseCount = 0;
    for (int i = 0; i < 4; ++i)
        dummy->moveWork[i] = pomi->moveWork[i];
    return dummy;
}

void registerSc2Boss2Patterns() {
    // The names here must match the StrCode keys in kTrioMembers, so the registry's callMovement
    // finds these handlers. Each table ends with End().
    const PatternEntry movement[] = {
        PatternEntry::Movement("mp_sc2_boss2_3fpomi01", "ぽみちゃ01", mp_sc2_boss2_3fpomi01),
        PatternEntry::Movement("mp_sc2_boss2_3fpomi02", "ぽみちゃ02", mp_sc2_boss2_3fpomi02),
        PatternEntry::Movement("mp_sc2_boss2_3fpomi03", "ぽみちゃ03", mp_sc2_boss2_3fpomi03),
        PatternEntry::Movement("mp_sc2_boss2_3fpomi_ded", "やられぽみちゃ", mp_sc2_boss2_3fpomi_ded),
        PatternEntry::Movement("mp_sc2_boss2_3fpomi_ded_p", "やられぽみちゃpractice",
                               mp_sc2_boss2_3fpomi_ded_p),
        PatternEntry::Movement("mp_sc2_boss2_3fpomi_win_p", "winぽみちゃpractice", mp_sc2_boss2_3fpomi_win_p),
        PatternEntry::Movement("mp_sc2_boss2_3frone01", "ろねちゃ01", mp_sc2_boss2_3frone01),
        PatternEntry::Movement("mp_sc2_boss2_3frone02", "ろねちゃ02", mp_sc2_boss2_3frone02),
        PatternEntry::Movement("mp_sc2_boss2_3frone03", "ろねちゃ03", mp_sc2_boss2_3frone03),
        PatternEntry::Movement("mp_sc2_boss2_3frone_ded", "やられろねちゃ", mp_sc2_boss2_3frone_ded),
        PatternEntry::Movement("mp_sc2_boss2_3frone_ded_p", "やられろねちゃpractice",
                               mp_sc2_boss2_3frone_ded_p),
        PatternEntry::Movement("mp_sc2_boss2_3frone_win_p", "winろねちゃpractice", mp_sc2_boss2_3frone_win_p),
        PatternEntry::Movement("mp_sc2_boss2_3fzoli01", "ぞりちゃ01", mp_sc2_boss2_3fzoli01),
        PatternEntry::Movement("mp_sc2_boss2_3fzoli02", "ぞりちゃ02", mp_sc2_boss2_3fzoli02),
        PatternEntry::Movement("mp_sc2_boss2_3fzoli03", "ぞりちゃ03", mp_sc2_boss2_3fzoli03),
        PatternEntry::Movement("mp_sc2_boss2_3fzoli_ded", "やられぞりちゃ", mp_sc2_boss2_3fzoli_ded),
        PatternEntry::Movement("mp_sc2_boss2_3fzoli_ded_p", "やられぞりちゃpractice",
                               mp_sc2_boss2_3fzoli_ded_p),
        PatternEntry::Movement("mp_sc2_boss2_3fzoli_win_p", "winぞりちゃpractice", mp_sc2_boss2_3fzoli_win_p),
        PatternEntry::Movement("mp_sc2_boss2_3fpomi_absent", "ぽみちゃ02/こうげき非担当",
                               mp_sc2_boss2_3fpomi_absent),
        PatternEntry::Movement("mp_sc2_boss2_3frone_absent", "ろねちゃ02/こうげき非担当",
                               mp_sc2_boss2_3frone_absent),
        PatternEntry::Movement("mp_sc2_boss2_3fzoli_absent", "ぞりちゃ02/こうげき非担当",
                               mp_sc2_boss2_3fzoli_absent),
        PatternEntry::Movement("mp_sc2_boss2_3fdummy03", "つゆあかり03/当たり判定用ダミー",
                               mp_sc2_boss2_3fdummy03),
        PatternEntry::Movement("mp_sc2_boss2_comet1", "ゾリちゃんコメット1(流星タイプ)", mp_sc2_boss2_comet1),
        PatternEntry::Movement("mp_sc2_boss2_comet2", "ゾリちゃんコメット2(破裂タイプ)", mp_sc2_boss2_comet2),
        PatternEntry::Movement("mp_gladerush_bullet", "グレードラッシュ用", mp_gladerush_bullet),
        PatternEntry::End(),
    };
    const PatternEntry animation[] = {
        PatternEntry::Animation("ap_3fpomi", "ぽみちゃ", ap_3fpomi),
        PatternEntry::Animation("ap_3frone", "ろねちゃ", ap_3frone),
        PatternEntry::Animation("ap_3fzoli", "ぞりちゃ", ap_3fzoli),
        PatternEntry::Animation("ap_speedy_trail_bullet", "はやいたま", ap_speedy_trail_bullet),
        PatternEntry::Animation("ap_bullet_rotates", "一回転たま", ap_bullet_rotates),
        PatternEntry::Animation("ap_soft_illuminated_bullet", "ぼんやり発光たま", ap_soft_illuminated_bullet),
        PatternEntry::End(),
    };
    PatternRegistry::GetInstance().addMovementPatterns(movement);
    PatternRegistry::GetInstance().addAnimationPatterns(animation);
}
