/*
 * Runs one in-game frame. Debug keys and cheats come first, then the pause check; while paused,
 * only the field and the pause menu run. An unpaused frame steps the HUD display levels, starts a
 * pending section's song, counts the frame, runs the pacemaker, moves the field origin, draws the
 * field and calls each live, unfrozen spawner's animation. The back-to-title and ending flags on
 * the game object are read after drawing and cleared as they become a scene transition, so each
 * flag causes a single transition.
 */
#include "game/scenes/ingame_frame.h"

#include "engine/base/profiler.h"
#include "engine/media/app_class.h"
#include "engine/media/input_control.h"
#include "engine/media/sound_control.h"
#include "engine/shell/cheat_menu.h"
#include "game/hud/field_drawing.h"
#include "game/hud/hud_state.h"
#include "game/menus/pause_menu.h"
#include "game/player/ice_character.h"
#include "game/world/debug/debug_keys.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/entities/game_control.h"
#include "game/world/looks/pattern_registry.h"
#include "game/world/run/game_flow.h"
#include "game/world/run/section_start.h"

namespace {

// A level key must be held longer than this before levelStep adds more than 1 per action; for
// example, 365 held frames give 1 + 5 = 6.
constexpr int kOverpoweredAfterFrames = 360;
constexpr int kDebugIcePoints = 750;
constexpr int kSuperIcePoints = 999999;
// When the pause menu's retry is chosen in training, this value is written into slot 15 of the
// practice-mode spawner's move work.
constexpr int kPracticeRetryRequest = 2;
constexpr int kPracticeRetrySlot = 15;

// True only on the first frame an input is down, so holding the input acts once.
bool justPressed(const char* input) { return InputControl::GetInstance().GetDownFrames(StrCode(input)) == 1; }

// The frames of a debug key when it acts this frame (logged), else 0.
int debugKeyAction(const char* name, int line) {
    const int frames = debugKeyFrames(name);
    if (frames == 0 || !debugKeyActs(frames)) return 0;
    logDebugKey("game", line, name, frames);
    return frames;
}

// Held past 360 frames, a level key speeds up by the extra frames.
int levelStep(int frames) { return 1 + (frames > kOverpoweredAfterFrames ? frames - kOverpoweredAfterFrames : 0); }

// Applies a SoundControl member that takes a layer index to every BGM layer, as used to pause or
// resume all music together.
void forEachLayer(void (SoundControl::*op)(int)) {
    SoundControl& sound = SoundControl::GetInstance();
    for (int layer = 0; layer < SoundControl::kLayerCount; ++layer) (sound.*op)(layer);
}

void playSound(const char* key) { SoundControl::GetInstance().PlaySE(StrCode(key), 1.0, 1.0, -1, 0); }

// Kills the player outright: hp 0, then killEntity, then the hit timer set to 9999. Music on every
// layer is given a volume change to 0 with a fade argument of 45, and outside simulation the HUD
// display levels change over 60 frames.
void killPlayer(GameControl& g, Entity& p) {
    p.hp = 0;
    killEntity(&p, true);
    p.hitTimer = 9999;
    SoundControl& sound = SoundControl::GetInstance();
    for (int layer = 0; layer < SoundControl::kLayerCount; ++layer) sound.ChangeBGMVolume(layer, 0.0, 45.0);
    if (!g.simulating) hudState().setDisplayLevels(0.0, 1.0, 1.0, 1.0, 60);
}

void runDebugKeys(GameControl& g) {
    Entity& p = g.liveWorld->player;
    const bool ice = g.characterType == kCharacterIce;

    // Rewind needs the cheat to be active, a stored world and an index of 0 or more, and it acts
    // only on the first frame of the key. The stored world at rewindIndex becomes the live one,
    // and the ring index steps back, wrapping from 0 to kRewindWorldCount - 1, so repeated presses
    // reach older worlds until rewindCount runs out.
    if (CheatMenu::IsActive(StrCode("rewind_active")) && g.rewindCount > 0 && g.rewindIndex >= 0 &&
        debugKeyFrames("debug-rewind") == 1) {
        logDebugKey("game", __LINE__, "debug-rewind", 1);
        g.liveWorld = *g.rewindWorlds[g.rewindIndex];
        g.rewindIndex = g.rewindIndex == 0 ? kRewindWorldCount - 1 : g.rewindIndex - 1;
        --g.rewindCount;
    }
    // Overpowered refills hp. The ice character gains 750 ice points, the flower character gains
    // one power step, and any other character gains levelStep attack levels.
    if (const int frames = debugKeyAction("debug-overpowered", __LINE__)) {
        p.hp = p.maxHp;
        if (ice) {
            addIcePoints(&p, kDebugIcePoints);
        } else if (g.characterType == kCharacterFlower) {
            p.addPower(1, 0, false);
        } else {
            p.attackLevel += levelStep(frames);
        }
    }
    // Underpowered leaves 1 hp. Ice loses 750 points; every other character, the flower character
    // included, loses levelStep attack levels.
    if (const int frames = debugKeyAction("debug-underpowered", __LINE__)) {
        p.hp = 1;
        if (ice) {
            addIcePoints(&p, -kDebugIcePoints);
        } else {
            p.attackLevel -= levelStep(frames);
        }
    }
    // Adds 100000 attack levels to every character, and the ice character also gets 999999 ice
    // points.
    if (debugKeyAction("debug-superpowered", __LINE__)) {
        if (ice) addIcePoints(&p, kSuperIcePoints);
        p.attackLevel += 100000;
    }
    // Drops to the lowest power: ice loses 999999 points and is set to attack level 5, while other
    // characters are set to level 1.
    if (debugKeyAction("debug-pow1", __LINE__)) {
        if (ice) {
            addIcePoints(&p, -kSuperIcePoints);
            p.attackLevel = 5;
        } else {
            p.attackLevel = 1;
        }
    }
    // Non-ice characters only. Above level 100, as after superpowered, the level falls back to 8;
    // otherwise it rises by one.
    if (debugKeyAction("debug-defaultpowered", __LINE__) && !ice) {
        if (p.attackLevel > 100) {
            p.attackLevel = 8;
        } else {
            ++p.attackLevel;
        }
    }
    // Acts on the first held frame only, unlike the keys handled through debugKeyAction.
    if (debugKeyFrames("debug-level-down") == 1) {
        logDebugKey("game", __LINE__, "debug-level-down", 1);
        --p.attackLevel;
    }
    // Applied on every frame the cheat is active: full hp, with the dying and knocked-out flags
    // cleared.
    if (CheatMenu::IsActive(StrCode("heal"))) {
        p.hp = p.maxHp;
        p.flags &= ~uint64_t{kEntityDying | kEntityKnockedOut};
    }
    // Rewritten each frame while the cheat is active, so these values return even after damage.
    if (CheatMenu::IsActive(StrCode("OPstats"))) {
        p.attackLevel = 99999;
        p.maxHp = 20000;
        p.hp = 20000;
        p.damageCut = 995;
    }
    // The kill key only counts together with "debug-underpowered".
    const int killFrames = debugKeyFrames("debug-underpowered") != 0 ? debugKeyFrames("debug-kill") : 0;
    // killFrames is 0 unless debug-underpowered is held as well. It is logged only on frames that
    // debugKeyActs accepts, but any nonzero count reaches killPlayer.
    if (killFrames != 0 && debugKeyActs(killFrames)) logDebugKey("game", __LINE__, "debug-kill", killFrames);
    if (CheatMenu::IsActive(StrCode("die")) || killFrames != 0) killPlayer(g, p);
}

// The paused frame: the field stays drawn behind the pause menu until the
// menu gives a result. Returns the scene's transition.
SceneTransition runPausedFrame(GameControl& g, DrawField* field) {
    drawFieldPass(g, field);
    const int result = pauseMenu(field);
    // A result without a case, such as the menu still being open, keeps the game paused and
    // returns Stay.
    switch (result) {
    case kPauseResume:
        forEachLayer(&SoundControl::ResumeBGM);
        g.paused = 0;
        return SceneTransition::Stay;
    // Quit clears both the paused and back-to-title flags before leaving, so neither is left set
    // on the game object.
    case kPauseQuit:
        g.paused = 0;
        g.backToTitle = 0;
        GoingBackToTitle(g.training != 0);
        return SceneTransition::BackToTitle;
    // With a saved stage-start player, the game is reinitialised and that player is restored into
    // the current stage. Without one, a fresh player starts stage 1 of the scenario.
    case kPauseRestartStage:
        if (g.hasStageStartPlayer()) {
            gameinit_game();
            gameinit_finalize_and_start();
            g.restoreStageStartPlayer(true);
            g.startStage(g.scenario, g.stage, false);
        } else {
            gameinit_game();
            gameinit_player(false);
            gameinit_finalize_and_start();
            g.startStage(g.scenario, 1, false);
        }
        g.paused = 0;
        return SceneTransition::Stay;
    // Restarting at the boss needs a saved boss-start player. Without one, a buzzer sounds and the
    // music resumes; the game unpauses either way.
    case kPauseRestartBoss:
        if (g.hasBossStartPlayer()) {
            gameinit_game();
            gameinit_finalize_and_start();
            g.restoreBossStartPlayer(true);
            g.startStage(g.scenario, g.stage, true);
        } else {
            playSound("buzzer");
            forEachLayer(&SoundControl::ResumeBGM);
        }
        g.paused = 0;
        return SceneTransition::Stay;
    // Retry writes the request only in training and outside simulation, and only if a spawner with
    // the practice-mode animation is found; the music resumes in every case.
    case kPauseRetry:
        if (!g.simulating && g.training) {
            if (Entity* spawner = findSpawnerByAnimation(StrCode("ap_spawner_practiceMode"))) {
                spawner->moveWork[kPracticeRetrySlot] = kPracticeRetryRequest;
            }
        }
        forEachLayer(&SoundControl::ResumeBGM);
        g.paused = 0;
        return SceneTransition::Stay;
    // Plays the title music and restores the stage-start player, reinitialises, then either
    // restores that player again or saves the current one if none is saved. It then clears the
    // worlds and, outside simulation, requests a practice-mode section at the training scenario
    // and stage, using the key now on music layer 0.
    case kPauseRestartBossRush:
        SoundControl::GetInstance().PlayBGM(StrCode("title"), 0, 1.0, 0.0);
        g.restoreStageStartPlayer(true);
        gameinit_game();
        if (g.hasStageStartPlayer()) {
            g.restoreStageStartPlayer(true);
        } else {
            g.saveStageStartPlayer();
        }
        gameinit_finalize_and_start();
        g.clearWorlds();
        if (!g.simulating) {
            g.scenario = g.trainingScenario;
            g.stage = g.trainingStage;
            g.requestSectionStart(StrCode("mp_spawner_practiceMode"), StrCode("ap_spawner_practiceMode"),
                                  SoundControl::GetInstance().bgmLayers[0].key, 0, -1, 0, 0, 0, 0, 0, 0, 0);
            g.training = 1;
        }
        g.paused = 0;
        return SceneTransition::Stay;
    default:
        return SceneTransition::Stay;
    }
}

}  // namespace

SceneTransition ingameScene(GameControl& g, DrawField* field) {
    runDebugKeys(g);

    // Pausing is refused while the player is knocked out or already paused; the pause input, ESC
    // or an app pause request each open it.
    const bool knockedOut = (g.liveWorld->player.flags & kEntityKnockedOut) != 0;
    if (!knockedOut && !g.paused &&
        (justPressed("pause") || justPressed("ESC") || AppClass::GetInstance().GetPauseRequest())) {
        playSound("pause-open");
        forEachLayer(&SoundControl::PauseBGM);
        g.paused = 1;
    }
    // A paused frame replaces everything after this point: there is no display-level step, frame
    // count, pacemaker step or spawner animation.
    if (g.paused) return runPausedFrame(g, field);

    HudState& hud = hudState();
    hud.stepDisplayLevels();
    // A requested section start gets its song before the frame counter and pacemaker step.
    if (g.sectionStartPending) start_new_song();
    ++g.ingameFrame;
    {
        ProfilerScope section("Pacemaker");
        g.runPacemaker();
    }
    hud.stepFieldOriginMove();
    {
        ProfilerScope section("Drawing");
        drawFieldPass(g, field);
    }
    PatternRegistry& registry = PatternRegistry::GetInstance();
    // Spawner animations run after the field pass, passing over dead and frozen spawners.
    for (Entity& spawner : g.liveWorld->spawners) {
        if (spawner.isLive() && !(spawner.flags & kEntityFrozen)) {
            registry.callAnimation(&spawner, field, spawner.animationKey);
        }
    }

    // Back to title is checked before the ending, so if both flags are set, the ending flag stays
    // set.
    if (g.backToTitle) {
        g.backToTitle = 0;
        GoingBackToTitle(g.training != 0);
        return SceneTransition::BackToTitle;
    }
    if (g.ending) {
        g.ending = 0;
        return SceneTransition::PlayRunEnding;
    }
    return SceneTransition::Stay;
}
