// The practice display: the per-frame half of the practice and boss-rush
// scripts. It keeps the training mode's promise (a kill when the misses go
// past what the mode allows), evaluates the mastery medals when an attempt
// closes, and slides in the attempt's result at the right of the screen.
#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "engine/base/compiled_text.h"
#include "engine/base/look_basics.h"
#include "engine/base/text_draw_param.h"
#include "engine/media/achievement_registry.h"
#include "engine/media/font_control.h"
#include "engine/media/sound_control.h"
#include "engine/media/text_bundle.h"
#include "game/hud/stage_hud.h"
#include "game/training/mastery_medal_particle.h"
#include "game/training/practice_mode.h"
#include "game/training/training_patterns.h"
#include "game/training/training_result_panel.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/entities/game_control.h"
#include "game/world/progress/training_stats.h"

namespace {

constexpr StringCode kDisplayMedalMovement = StrCode("mp_mastery_medal_particle");
constexpr StringCode kDisplayMedalLook = StrCode("ap_mastery_medal_particle");
constexpr StringCode kDisplayGoldAchievement = StrCode("practice-mode-gold");
constexpr StringCode kDisplayTwentyAchievement = StrCode("practice-mode-20");
constexpr StringCode kDisplayFortyAchievement = StrCode("practice-mode-40");
constexpr StringCode kDisplayStreakAchievement = StrCode("practice-mode-flawless-streak");
// Only the bronze total is compared with these thresholds. A count of 40 unlocks both the 20 and
// the 40 achievement in the same test.
constexpr int kDisplayTwentyMedals = 20;
constexpr int kDisplayFortyMedals = 40;
constexpr int kDisplayStreakForAchievement = 5;
// countMedals over every scenario, stage and difficulty.
constexpr int kDisplayAnyRow = -1;

// The medals of one evaluation, gold first.
struct DisplayMedal {
    MedalGrade grade;
    int32_t spriteId;
    int32_t colour;      // the particle's rings and glow
    int32_t lineColour;  // the medal line pulses toward it
    PracticeDisplayWord newWord;
};
// The order of this table, gold to bronze, sets the particle numbering k and which colour the
// single medal line takes. newWord is the spawner animWork word that records whether that medal
// was earned in the current evaluation.
constexpr DisplayMedal kDisplayMedals[kMedalGrades] = {
    {kMedalGold, 0, 0xffff33, 0xffee00, kPracticeDisplayNewGold},
    {kMedalSilver, 1, 0xddeeff, 0xccffff, kPracticeDisplayNewSilver},
    {kMedalBronze, 2, 0xffbbaa, 0xffbbaa, kPracticeDisplayNewBronze},
};
// Where the medals hover: spread over x 1060-1140 (1100 alone), at y 470;
// each later one starts 30 frames after the one before, at most 60.
constexpr double kDisplayMedalLeft = 1060.0;
constexpr double kDisplayMedalSpread = 80.0;
constexpr double kDisplayMedalAlone = 1100.0;
constexpr double kDisplayMedalY = 470.0;
constexpr double kDisplayMedalStagger = 0.5;
constexpr double kDisplayMedalDelayFrames = 60.0;

// The result lines: right-aligned at x 1240, each group sliding in from 450
// pixels farther right over 20 frames, the second 30 and the third 60
// frames after the first; all fade out over frames 600-660.
constexpr double kDisplayRight = 1240.0;
constexpr double kDisplaySlide = 450.0;
constexpr double kDisplaySlideFrames = 20.0;
constexpr double kDisplaySecondDelay = 30.0;
constexpr double kDisplayThirdDelay = 60.0;
constexpr double kDisplayFadeFrom = 600.0;
constexpr double kDisplayFadeFrames = 60.0;
constexpr int kDisplayPriority = 16;
constexpr int kDisplaySpacing = -4;
constexpr int32_t kDisplayStreakColour = 0xffa0d0;
// The pulse of a highlighted line: a sine of 40 frames.
constexpr double kDisplayPulseStep = 0.1570796325;
// The flawless-streak line appears only from a streak of 2 upward.
constexpr int kDisplayStreakShown = 2;

constexpr double kDisplayTitleY = 275.0;
constexpr double kDisplayTurnsY = 325.0;
constexpr double kDisplayHitsY = 350.0;
constexpr double kDisplayMissesY = 375.0;
constexpr double kDisplayExtraY = 400.0;
constexpr double kDisplayWorstCountY = 420.0;
constexpr double kDisplayMedalLineY = 450.0;

constexpr StringCode kDisplayTitleFont = StrCode("system-text");
constexpr StringCode kDisplayTitleEdge = StrCode("system-text-edge");
constexpr StringCode kDisplayLineFont = StrCode("tutorial");
constexpr StringCode kDisplayLineEdge = StrCode("tutorial-edge");
constexpr StringCode kDisplayCountFont = StrCode("system-text-small-edge");

GameControl& displayGame() { return GameControl::GetInstance(); }

bool displayPlayerDying(const Entity& player) { return (player.flags & kEntityDying) != 0; }

// The training mode's kill: the fail sound, and the player dying this turn.
void failTrainingAttempt(Entity& player) {
    SoundControl::GetInstance().PlaySE(kTrainingFailSE, 1.0, 1.0, 0, 0);
    // The flags are added only when the player is not already dying. The fail sound plays on every
    // call.
    if (!displayPlayerDying(player)) player.flags |= kEntityDying | kEntityKilled;
}

// The most lenient medal allowance of the row: bronze, else silver, else gold
// when the ones before are negative.
int32_t lenientAllowance(const BossSection& row) {
    // Example: a bronze allowance of -1 and a silver allowance of 3 give 3. If every later grade
    // is negative, gold's allowance is returned even when it is negative too.
    for (int g = kMedalGrades - 1; g > 0; --g) {
        if (row.medalRules[g][1] >= 0) return row.medalRules[g][1];
    }
    return row.medalRules[0][1];
}

void enforceTrainingMode(const BossSection& row) {
    GameControl& g = displayGame();
    const TrainingStats& stats = TrainingStats::GetInstance();
    Entity& player = g.activeWorld().player;
    // Nothing is enforced outside an open section, or once the player is dying, so the kill is not
    // repeated while the death plays out.
    if (!stats.sectionOpen || displayPlayerDying(player)) return;
    if (g.trainingMode == kTrainingModeMedalLimit) {
        int32_t misses = g.sectionMissedBeats;
        // The current section's misses are added to those of every row already recorded, so the
        // allowance covers the whole attempt. Example: 2 recorded plus 2 now, against an allowance
        // of 3, kills.
        for (const TrainingStats::SectionRow& r : stats.rows) misses += r.missedBeats;
        if (misses > lenientAllowance(row)) failTrainingAttempt(player);
    } else if (g.trainingMode == kTrainingModeNoMiss) {
        // This mode looks only at the current section's misses: the first missed beat kills.
        if (g.sectionMissedBeats > 0) failTrainingAttempt(player);
    }
}

void unlockDisplayAchievement(StringCode code) {
    if (displayGame().simulating) return;
    AchievementRegistry::GetInstance().Unlock(code, 0);
}

// The k-th (from 1) of n medals earned now flies in from its own spot.
void createMedalParticle(const DisplayMedal& medal, int k, int n) {
    Entity* particle = createParticle(kDisplayMedalLook);
    particle->movementKey = kDisplayMedalMovement;
    particle->kind = kMasteryMedalSprites;
    particle->spriteId = static_cast<StringCode>(medal.spriteId);
    particle->x = particle->y = 0;
    particle->animWork[kMedalWorkCounter] =
        -static_cast<int32_t>(std::min(1.0, (k - 1) * kDisplayMedalStagger) * kDisplayMedalDelayFrames);
    particle->animWork[kMedalWorkColour] = medal.colour;
    particle->animWorkReal[kMedalRealX] =
        n == 1 ? kDisplayMedalAlone : kDisplayMedalLeft + kDisplayMedalSpread * (k - 1) / (n - 1);
    particle->animWorkReal[kMedalRealY] = kDisplayMedalY;
}

// The achievements of the medal collection and the flawless streak, tested
// at the start of every attempt's result.
void testCollectionAchievements() {
    int sections = 0, gold = 0, silver = 0, bronze = 0;
    // Passing -1 for scenario, stage and difficulty asks countMedals for totals over every row.
    // Only the bronze total is used.
    countMedals(sections, gold, silver, bronze, kDisplayAnyRow, kDisplayAnyRow, kDisplayAnyRow);
    if (bronze >= kDisplayTwentyMedals) unlockDisplayAchievement(kDisplayTwentyAchievement);
    if (bronze >= kDisplayFortyMedals) unlockDisplayAchievement(kDisplayFortyAchievement);
    if (TrainingStats::GetInstance().flawlessStreak >= kDisplayStreakForAchievement) {
        unlockDisplayAchievement(kDisplayStreakAchievement);
    }
}

// The first loop settles every earned flag before any particle exists, because the total n is
// needed to place each medal.
void evaluateMedals(Entity* spawner, const BossSection& row) {
    int n = 0;
    for (const DisplayMedal& medal : kDisplayMedals) {
        int32_t& earned = spawner->animWork[medal.newWord];
        // Each flag is cleared first, so a failed attempt or an earlier evaluation leaves no stale
        // medal for drawMedalLine.
        earned = 0;
        if (TrainingStats::GetInstance().lastSucceeded) {
            const int g = medal.grade - kMedalGold;
            // awardMasteryMedal returns 1 only for a medal not yet held at this difficulty, and it
            // stores the medal as it does so. A repeat clear therefore earns nothing new.
            earned = awardMasteryMedal(medal.grade, row.medalRules[g][0], row.medalRules[g][1]);
        }
        n += earned;
    }
    int k = 0;
    for (const DisplayMedal& medal : kDisplayMedals) {
        if (spawner->animWork[medal.newWord] == 0) continue;
        createMedalParticle(medal, ++k, n);
        if (medal.grade == kMedalGold) unlockDisplayAchievement(kDisplayGoldAchievement);
    }
    // Runs after the new medals are stored, so a medal won just now already counts toward the
    // collection.
    testCollectionAchievements();
}

// Eases out from 450 pixels to 0 over 20 frames from `from`.
double slideOffset(double t, double from) {
    const double u = std::clamp((t - from) / kDisplaySlideFrames, 0.0, 1.0);
    // Equals 450 times (1-u) squared, an ease-out. Before `from` the offset is 450; 10 frames in
    // (u=0.5) it is 112.5; from 20 frames on it is 0.
    return kDisplaySlide - (2.0 - u) * u * kDisplaySlide;
}

int32_t pulseColour(double t, int32_t colour) {
    // k swings between 0 and 1 with the sine. Each channel blends from white at k=0 to the
    // colour's channel at k=1; for example, a zero channel at k=0.5 gives lround(127.5) = 128.
    const double k = (std::sin(t * kDisplayPulseStep) + 1.0) / 2.0;
    int32_t out = 0;
    for (int shift : {16, 8, 0}) {
        const double white = 0xff;
        const double channel = (colour >> shift) & 0xff;
        out |= static_cast<int32_t>(std::lround(white + (channel - white) * k)) << shift;
    }
    return out;
}

const char* displayName(StringCode code) {
    const auto* text = static_cast<tt::textframe*>(SystemTextHolder::GetInstance().GetText(code));
    // A missing text gives an empty name, so the format argument still gets a string.
    return text != nullptr ? text->source().c_str() : "";
}

struct DisplayLine {
    DrawField* field;
    int blendValue;
};

void queueDisplayLine(const DisplayLine& at, StringCode font, StringCode edge, StringCode textCode, double x,
                      double y, int32_t colour, std::initializer_list<tt::FormatArg> args) {
    auto* text = static_cast<tt::textframe*>(SystemTextHolder::GetInstance().GetText(textCode));
    // A text code with no text draws nothing.
    if (text == nullptr) return;
    TextDrawParam param;
    param.InitWithFonts(font, edge);
    param.SetPosition(x, y);
    param.SetCompiledText(text);
    param.SetAnchor(1.0, 0.5);
    param.SetColor(colour, 0);
    // blendValue carries the fade alpha, so every line of one frame fades together.
    param.SetBlend(kBlendPremultAlpha, at.blendValue);
    param.SetSpacing(kDisplaySpacing, 0);
    FontControl::GetInstance().drawString(param, at.field, kDisplayPriority, args);
}

StringCode resultTitle(int32_t mode) {
    const TrainingStats& stats = TrainingStats::GetInstance();
    const bool rush = displayGame().trainingStage == kBossRushStage;
    // Boss-rush progress takes the title whether or not the last attempt succeeded.
    if (mode == kPracticeResultRushProgress) return kTrainingTitleRushProgress;
    if (!stats.lastSucceeded) return kTrainingTitleFailed;
    // A clear with no missed beats gets the no-miss title, in its rush or its practice form.
    if (stats.totalMissedBeats == 0) return rush ? kTrainingTitleRushClearNoMiss : kTrainingTitleClearNoMiss;
    return rush ? kTrainingTitleRushClear : kTrainingTitleClear;
}

// The line under the totals: the rush's worst section, else a flawless
// streak, else the whole fight's worst phase; and under a worst line its
// hit turns.
void drawAttemptExtraLine(const DisplayLine& at, double x, double t) {
    const GameControl& g = displayGame();
    const TrainingStats& stats = TrainingStats::GetInstance();
    // A worst line needs both a worst section and at least one hit turn in it.
    const bool worst = stats.worstSection != 0 && stats.worstHitTurns > 0;
    bool worstShown = false;
    if (g.trainingStage == kBossRushStage && worst) {
        queueDisplayLine(at, kDisplayLineFont, kDisplayLineEdge, kTrainingResultWorst, x, kDisplayExtraY,
                         kWhite, {displayName(stats.worstBoss), displayName(stats.worstSection)});
        worstShown = true;
    } else if (stats.flawlessStreak >= kDisplayStreakShown) {
        queueDisplayLine(at, kDisplayLineFont, kDisplayLineEdge, kTrainingResultStreak, x, kDisplayExtraY,
                         pulseColour(t, kDisplayStreakColour), {stats.flawlessStreak});
    } else if (g.trainingSection == kWholeFightSection && worst) {
        queueDisplayLine(at, kDisplayLineFont, kDisplayLineEdge, kTrainingResultWorstPhase, x, kDisplayExtraY,
                         kWhite, {displayName(stats.worstSection), stats.worstHitTurns});
        worstShown = true;
    }
    if (worstShown) {
        // The count line uses the small font and passes 0 for the edge font.
        queueDisplayLine(at, kDisplayCountFont, 0, kTrainingResultWorstCount, x, kDisplayWorstCountY, kWhite,
                         {stats.worstHitTurns});
    }
}

void drawMedalLine(Entity* spawner, const DisplayLine& at, double x, double t) {
    for (const DisplayMedal& medal : kDisplayMedals) {
        // Only the first earned medal, in gold-silver-bronze order, draws the line, so its colour
        // is that of the best new medal. With none earned, nothing is drawn.
        if (spawner->animWork[medal.newWord] == 0) continue;
        queueDisplayLine(at, kDisplayLineFont, kDisplayLineEdge, kTrainingResultMedal, x, kDisplayMedalLineY,
                         pulseColour(t, medal.lineColour), {});
        return;
    }
}

void drawPracticeResult(Entity* spawner, DrawField* field) {
    if (field == nullptr) return;
    const TrainingStats& stats = TrainingStats::GetInstance();
    // The timer counts the frames since the result began. It was 0 when the medals were evaluated,
    // so drawing starts at t=1.
    const double t = ++spawner->animWork[kPracticeDisplayResultTimer];
    // Alpha stays 1 until frame 600, then falls linearly to 0 at 660; t=630 gives 0.5, which is
    // half of kOpaque as the blend value.
    const double a = 1.0 - std::clamp((t - kDisplayFadeFrom) / kDisplayFadeFrames, 0.0, 1.0);
    const DisplayLine at{field, static_cast<int>(kOpaque * a)};
    const int32_t mode = spawner->animWork[kPracticeDisplayResultMode];
    queueDisplayLine(at, kDisplayTitleFont, kDisplayTitleEdge, resultTitle(mode),
                     kDisplayRight + slideOffset(t, 0.0), kDisplayTitleY, kWhite, {});
    // The three total lines share one slide, which starts 30 frames after the title's.
    const double x2 = kDisplayRight + slideOffset(t, kDisplaySecondDelay);
    queueDisplayLine(at, kDisplayLineFont, kDisplayLineEdge, kTrainingResultTurns, x2, kDisplayTurnsY, kWhite,
                     {stats.totalTurns});
    queueDisplayLine(at, kDisplayLineFont, kDisplayLineEdge, kTrainingResultHits, x2, kDisplayHitsY, kWhite,
                     {stats.totalHitTurns});
    queueDisplayLine(at, kDisplayLineFont, kDisplayLineEdge, kTrainingResultMisses, x2, kDisplayMissesY,
                     kWhite, {stats.totalMissedBeats});
    // Rush-progress results stop after the totals. Only an attempt result adds the extra line and
    // the medal line, and the medal line slides in 60 frames after the title.
    if (mode != kPracticeResultAttempt) return;
    drawAttemptExtraLine(at, x2, t);
    drawMedalLine(spawner, at, kDisplayRight + slideOffset(t, kDisplayThirdDelay), t);
}

}  // namespace

int32_t ap_spawner_practiceMode(Entity* spawner, DrawField* field) {
    int32_t& timer = spawner->animWork[kPracticeDisplayResultTimer];
    // On the first call the started word is set and the timer is parked at -1, meaning no result
    // is showing. runPracticePrelude waits on this word.
    if (spawner->animWork[kPracticeDisplayStarted] != 1) {
        spawner->animWork[kPracticeDisplayStarted] = 1;
        timer = -1;
    }
    // The banner is drawn every frame, even when the spawner has no row.
    drawNowPlayingBanner(spawner, field, 0.0);
    const BossSection* row = practiceRowOf(spawner);
    if (row == nullptr) return 0;
    const GameControl& g = displayGame();
    // The training mode is enforced on every frame that has a row, except during the simulation.
    if (!g.simulating) enforceTrainingMode(*row);
    // Once the timer passes kPracticeResultFrames, the result ends: the timer goes back to -1 and
    // nothing is drawn this frame.
    if (timer > kPracticeResultFrames) {
        timer = -1;
        return 0;
    }
    // Medals are evaluated only on the frame where the timer is 0, before drawPracticeResult
    // advances it, so each attempt result is evaluated once. Qualified medals, an attempt-type
    // result and no simulation are all required.
    if (timer == 0 && g.medalsQualified && spawner->animWork[kPracticeDisplayResultMode] == kPracticeResultAttempt &&
        !g.simulating) {
        evaluateMedals(spawner, *row);
    }
    // A negative timer means no result is on screen.
    if (timer >= 0) drawPracticeResult(spawner, field);
    return 0;
}
