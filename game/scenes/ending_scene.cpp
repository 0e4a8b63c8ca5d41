#include "game/scenes/ending_scene.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/base/look_basics.h"
#include "engine/base/save_file_handler.h"
#include "engine/base/text_draw_param.h"
#include "engine/media/achievement_registry.h"
#include "engine/media/app_class.h"
#include "engine/media/draw_field.h"
#include "engine/media/font_control.h"
#include "engine/media/graph_control.h"
#include "engine/media/input_control.h"
#include "engine/media/sound_control.h"
#include "engine/shell/load_animator.h"
#include "game/scenes/ending_choice.h"
#include "game/world/entities/game_control.h"
#include "game/world/entities/held_item.h"
#include "game/world/progress/stage_records.h"
#include "game/world/progress/unlock_registry.h"
#include "game/world/run/asset_group_tables.h"

namespace {

using EndingScenes::EndingEvent;
using EndingScenes::EndingPlayer;

constexpr const char* kEndingPlayerSource = "playEndingScene";
constexpr StringCode kEndingPlainBox = 0x000000000B87633Aull;
constexpr StringCode kEndingSong = StrCode("staffroll");
static_assert(kHeardMusicCategory == 0x99AFFC147F8D5D3Eull);

constexpr int kEndingBackdropPriority = 16;
constexpr int kEndingTextPriority = 21;
constexpr int kEndingFadePriority = 22;
// Pictures: drawn large and dimmed, then small and sharp, above the text band.
constexpr double kEndingPictureX = 640;
constexpr double kEndingPictureY = 300;
constexpr double kEndingLargeScale = 0.66;
constexpr double kEndingSmallScale = 0.47;
constexpr int kEndingCrossFadeFrames = 40;
// The shade: fifteen bands from the bottom edge, 5 to 75 pixels (half
// heights of the 2 x 2 box), each darkening what is under it.
constexpr int kEndingShadeStep = 5;
constexpr int kEndingShadeTallest = 75;
constexpr int kEndingShadeAlpha = 64;
// Text lines: 30 pixels apart from y 580, sliding up 10 pixels over 7 frames;
// the speaker icon left of the line.
constexpr int kEndingTextTop = 580;
constexpr int kEndingTextRow = 30;
constexpr int kEndingTextSlideFrames = 7;
constexpr double kEndingTextX = 200;
constexpr double kEndingIconX = 180;
constexpr int kEndingIconDrop = 13;
// Holding both the advance and the fast input pages this often.
constexpr int kEndingFastPageFrames = 3;
constexpr int kEndingFadeBlackFrames = 60;
constexpr int kEndingFadeEndFrames = 90;
// The beginner's charm: a clear with it earns no scenario-1 reward item.
static_assert(kCharmItemCode == 0x00000652452B7AD7ull);
constexpr StringCode kEndingNewbieFlower = StrCode("flowerNewbie");
// Attack levels up to this earn the low-power achievement.
constexpr int kEndingLowPowerLevel = 10;

EndingPlayer& endingPlayer() { return EndingScenes::Bundle::GetInstance().player; }

// ---- booking ---------------------------------------------------------------

void endingAchievement(const char* id) {
    if (GameControl::GetInstance().simulating) return;
    AchievementRegistry::GetInstance().Unlock(StrCode(id), 0);
}

// "<prefix>-clear3", -2 and -1 by the difficulty: HARD and up from -2,
// above HARD -3 as well; EASY none.
void endingClearAchievements(int difficulty, const char* clear3, const char* clear2, const char* clear1) {
    if (difficulty > kDifficultyHard) endingAchievement(clear3);
    if (difficulty >= kDifficultyHard) endingAchievement(clear2);
    if (difficulty >= kDifficultyNormal) endingAchievement(clear1);
}

void bookScenario1Clear(const GameControl& g, int attackLevel) {
    unlockContent(UnlockScenario2, false);
    unlockContent(UnlockItemOrsoline, false);
    if (g.runDeaths == 0) unlockContent(UnlockItemThepact, false);
    if (g.loadoutItem != kCharmItemCode) unlockContent(UnlockItemSc1Reward, false);
    endingClearAchievements(g.difficulty, "sc1-clear3", "sc1-clear2", "sc1-clear1");
    if (attackLevel <= kEndingLowPowerLevel) endingAchievement("sc1-power-10-clear");
}

void bookScenario2Clear(const GameControl& g, int attackLevel) {
    unlockContent(UnlockItemFlowerCharge, false);
    if (g.runDeaths == 0) unlockContent(UnlockItemFlowerGraze, false);
    if (g.loadoutItem != kEndingNewbieFlower) unlockContent(UnlockItemFlowerWhite, false);
    endingClearAchievements(g.difficulty, "sc2-clear3", "sc2-clear2", "sc2-clear1");
    if (attackLevel <= kEndingLowPowerLevel) endingAchievement("sc2-power-10-clear");
}

// The staff-roll music, its heard flag, the clear count and the rewards of the run.
void bookEndingClear() {
    GameControl& g = GameControl::GetInstance();
    Log::Info(kEndingPlayerSource, "booking the clear of scenario %d (difficulty %d)", g.scenario, g.difficulty);
    SoundControl::GetInstance().PlayBGM(kEndingSong, 0, 1.0, 0.0);
    GameStore().GetInt(kHeardMusicCategory, kEndingSong) = 1;
    countScenarioClear(g.scenario, g.difficulty);
    unlockContent(UnlockEndingSeen, false);
    const int attackLevel = g.activeWorld().player.attackLevel;
    if (g.scenario == 1 && g.characterType == 0) bookScenario1Clear(g, attackLevel);
    else if (g.scenario == 2 && g.characterType == 1) bookScenario2Clear(g, attackLevel);
}

// ---- starting --------------------------------------------------------------

// The scene asset groups of an ending: scene 1 and 2 for the two scenarios,
// none for the side scenario; every ending keeps the run sheets, which its
// staff roll draws the field with.
void requireEndingAssets(StringCode endingId) {
    requireOnlyResidentAssetGroups();  // the run's groups go
    requireRunSheetsGroup();
    if (endingId == kEndingScenario1) requireSceneAssetGroups(1);
    if (endingId == kEndingScenario2 || endingId == kEndingScenario2Alternative) requireSceneAssetGroups(2);
}

// The loading overlay starts over and the sprite manager loads the requested
// groups at the end of the frame, releasing the others.
void requestEndingLoad() {
    LoadAnimator_Ingame& overlay = LoadAnimator_Ingame::GetInstance();
    const int lower = overlay.fadeCounter.minimum < 1 ? 0 : overlay.fadeCounter.minimum;
    overlay.fadeCounter.value = std::min(lower, overlay.fadeCounter.maximum);
    overlay.frameCounter = 0;
    GraphControl& graph = GraphControl::GetInstance();
    graph.requestPending = 1;
    graph.unloadOthers = 1;
    graph.loadAsync = 1;
}

void startEnding(StringCode endingId) {
    EndingPlayer& p = endingPlayer();
    p = EndingPlayer{};
    requireEndingAssets(endingId);
    requestEndingLoad();
    p.scene = static_cast<const EndingScenes::EndingScene*>(EndingScenes::Bundle::GetInstance().GetText(endingId));
    if (p.scene == nullptr) {
        Log::Info(kEndingPlayerSource, "no ending scene %llu: nothing to play",
                  static_cast<unsigned long long>(endingId));
        return;
    }
    advanceEndingScript();
}

// ---- the walk --------------------------------------------------------------

bool isEndingLine(StringCode t) {
    using namespace SceneScripts;
    return IsType(t, kLineA, "line-a") || IsType(t, kLineB, "line-b");
}
bool isEndingPage(StringCode t) {
    using namespace SceneScripts;
    return IsType(t, kPageA, "page-a") || IsType(t, kPageB, "page-b");
}

void slotEndingLine(EndingPlayer& p) {
    for (int s = 0; s < kSceneTextSlots; ++s) {
        if (p.slotEvent[s] != -1) continue;
        p.slotEvent[s] = static_cast<int32_t>(p.nextEvent);
        p.slotFrames[s] = 0;
        return;
    }
}

void showEndingPicture(EndingPlayer& p, StringCode picture) {
    p.oldestPicture = p.previousPicture;
    p.previousPicture = p.picture;
    p.picture = picture;
    p.crossFade = 0;
}

// ---- one frame ---------------------------------------------------------------

// A picture whose sheet is still loading behind the ending's first frames is
// left out until it is in: drawing it sooner would load the whole sheet at
// once in the middle of the frame.
bool endingPictureLoaded(StringCode family) {
    GraphControl& graph = GraphControl::GetInstance();
    const SpriteEntry* entry = graph.FindSprite(family, 0);
    if (entry == nullptr) return true;  // an unknown sprite is passed over when drawn
    const SpriteInfo* sprite = graph.GetSpriteInfo(entry->index);
    return sprite == nullptr || sprite->graphHandle != -1 || sprite->groups.Intersects(graph.loadedGroups);
}

void queueEndingPicture(DrawField* field, StringCode picture, double scale, int priority, int alpha) {
    if (picture == 0 || !endingPictureLoaded(picture)) return;
    field->queueSprite({.family = picture, .priority = priority, .x = kEndingPictureX, .y = kEndingPictureY,
                        .scaleX = scale, .scaleY = scale, .originX = 0.5, .originY = 0.5,
                        .blendMode = kBlendAlpha, .blendParam = alpha});
}

void drawEndingPictures(const EndingPlayer& p, DrawField* field) {
    const double c = Clamp01(p.crossFade / double(kEndingCrossFadeFrames));
    field->queueSprite({.family = kEndingPlainBox, .priority = kEndingBackdropPriority, .x = 640, .y = 360,
                        .scaleX = 999, .scaleY = 999, .originX = 0.5, .originY = 0.5,
                        .blendMode = kBlendAlpha, .color = kBlack});
    queueEndingPicture(field, p.oldestPicture, kEndingLargeScale, 16, static_cast<int>(127 - 127 * c));
    queueEndingPicture(field, p.previousPicture, kEndingLargeScale, 17, 127);
    queueEndingPicture(field, p.picture, kEndingLargeScale, 18, static_cast<int>(127 * c));
    queueEndingPicture(field, p.previousPicture, kEndingSmallScale, 19, 255);
    queueEndingPicture(field, p.picture, kEndingSmallScale, 20, static_cast<int>(255 * c));
    for (int h = kEndingShadeStep; h <= kEndingShadeTallest; h += kEndingShadeStep)
        field->queueSprite({.family = kEndingPlainBox, .priority = 20, .x = 0, .y = 720, .scaleX = 999,
                            .scaleY = static_cast<double>(h), .originY = 1, .blendMode = kBlendAlpha,
                            .blendParam = kEndingShadeAlpha, .color = kBlack});
}

void drawEndingText(EndingPlayer& p, DrawField* field) {
    FontControl& fonts = FontControl::GetInstance();
    fonts.beginQueuedText();
    for (int s = 0; s < kSceneTextSlots; ++s) {
        if (p.slotEvent[s] == -1) continue;
        const EndingEvent& e = endingEventAt(static_cast<uint64_t>(p.slotEvent[s]));
        ++p.slotFrames[s];
        const double t = Clamp01(p.slotFrames[s] / double(kEndingTextSlideFrames));
        const int y = static_cast<int>(kEndingTextTop + kEndingTextRow * s + 10 - 10 * t * (2 - t));
        const int alpha = static_cast<int>(255 * t);
        field->queueSprite({.family = e.argumentCode, .priority = kEndingTextPriority, .x = kEndingIconX,
                            .y = static_cast<double>(y + kEndingIconDrop), .originX = 0.5, .originY = 0.5,
                            .blendParam = alpha});
        StringCode language = e.text.language();
        if (language == 0) language = AppClass::GetInstance().GetLanguage();
        const bool japanese = language == StrCode("japanese");
        TextDrawParam param;
        param.InitWithFonts(japanese ? StrCode("talk-text") : StrCode("talk-text_en"),
                            japanese ? StrCode("talk-text-edge") : StrCode("talk-text-edge_en"))
            .SetCompiledText(const_cast<tt::textframe*>(&e.text))
            .SetPosition(kEndingTextX, y)
            .SetAnchor(0, 0)
            .SetColor(e.colour, 0)
            .SetBlend(kBlendPremultAlpha, alpha);
        fonts.drawString(param, field, kEndingTextPriority);
    }
    fonts.endQueuedText();
}

// The down frames of the first input when it is held, else of the second.
int32_t endingInputFrames(const char* held, const char* otherwise) {
    InputControl& input = InputControl::GetInstance();
    const int32_t frames = input.GetDownFrames(StrCode(held));
    return frames > 0 ? frames : input.GetDownFrames(StrCode(otherwise));
}

// The black end fade, or paging by the player; 1 once the fade has run out.
int stepEnding(EndingPlayer& p, DrawField* field) {
    const int32_t advance = endingInputFrames("charge", "ok");
    const int32_t fast = endingInputFrames("item", "cancel");
    if (p.endFade != 0) {
        const int alpha = static_cast<int>(255 * Clamp01(p.endFade / double(kEndingFadeBlackFrames)));
        if (field != nullptr)
            field->queueSprite({.family = kEndingPlainBox, .priority = kEndingFadePriority, .x = 640,
                                .y = 360, .scaleX = 999, .scaleY = 999, .originX = 0.5, .originY = 0.5,
                                .blendMode = kBlendAlpha, .blendParam = alpha, .color = kBlack});
        ++p.endFade;
        return p.endFade > kEndingFadeEndFrames ? 1 : 0;
    }
    const bool paging = advance == 1 || (advance > 0 && fast > 0 && p.framesSinceAdvance >= kEndingFastPageFrames);
    if (paging && advanceEndingScript() == 1) p.endFade = 1;
    return 0;
}

}  // namespace

const EndingEvent& endingEventAt(uint64_t index) {
    EndingScenes::Bundle& bundle = EndingScenes::Bundle::GetInstance();
    const EndingPlayer& p = bundle.player;
    if (p.scene != nullptr && index < p.scene->events.size()) return p.scene->events[index];
    return bundle.pastTheEnd;
}

int advanceEndingScript() {
    EndingPlayer& p = endingPlayer();
    p.framesSinceAdvance = 0;
    if (p.scene == nullptr) return 1;
    for (;;) {
        if (p.nextEvent >= p.scene->events.size()) {
            // A scene without a final `end` ends where its events do.
            if (!p.missingEndLogged) Log::Warning(kEndingPlayerSource, "the ending scene has no `end`: ending it");
            p.missingEndLogged = true;
            return 1;
        }
        const EndingEvent& e = endingEventAt(p.nextEvent);
        if (isEndingLine(e.type) || isEndingPage(e.type)) {
            slotEndingLine(p);
            ++p.nextEvent;
            if (isEndingPage(e.type)) return 0;
            continue;
        }
        if (SceneScripts::IsType(e.type, SceneScripts::kEnd, "end")) return 1;
        if (SceneScripts::IsType(e.type, SceneScripts::kImage, "image")) {
            showEndingPicture(p, e.argumentCode);
        } else if (SceneScripts::IsType(e.type, SceneScripts::kCls, "cls")) {
            for (int s = 0; s < kSceneTextSlots; ++s) {
                p.slotEvent[s] = -1;
                p.slotFrames[s] = 0;
            }
        } else if (!p.unknownTypeLogged) {
            Log::Warning(kEndingPlayerSource, "unknown ending event type %llu: passed over",
                         static_cast<unsigned long long>(e.type));
            p.unknownTypeLogged = true;
        }
        ++p.nextEvent;
    }
}

SceneTransition playEndingScene(DrawField* field, StringCode endingId) {
    if (endingId != 0) {
        startEnding(endingId);
        return SceneTransition::Stay;
    }
    EndingPlayer& p = endingPlayer();
    if (p.scene == nullptr) return SceneTransition::StartStaffRoll;
    if (!p.booked && SoundControl::GetInstance().bgmLayers[0].key != kEndingSong) bookEndingClear();
    p.booked = true;
    ++p.framesSinceAdvance;
    ++p.crossFade;
    if (field != nullptr) {
        drawEndingPictures(p, field);
        drawEndingText(p, field);
    }
    if (stepEnding(p, field) == 1) {
        // A finished ending is cleared, so that a later run that reaches no
        // ending books nothing.
        p = EndingPlayer{};
        return SceneTransition::StartStaffRoll;
    }
    return SceneTransition::Stay;
}
