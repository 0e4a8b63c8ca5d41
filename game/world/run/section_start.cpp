#include "game/world/run/section_start.h"

#include "engine/base/save_file_handler.h"
#include "engine/media/sound_control.h"
#include "engine/shell/cheat_commands.h"
#include "engine/shell/cheat_menu.h"
#include "game/world/debug/debug_keys.h"
#include "game/world/debug/replay_recorder.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/entities/game_control.h"
#include "game/world/progress/stage_records.h"

namespace {

constexpr StringCode kBlankSong = StrCode("blank-song");

// "debug-mute" held: the section starts without touching the music.
bool muteHeld() {
    const int frames = debugKeyFrames("debug-mute");
    if (frames == 0) return false;
    logDebugKey("start_new_song", __LINE__, "debug-mute", frames);
    return true;
}

void stopAllLayers(SoundControl& sound) {
    for (int layer = 0; layer < SoundControl::kLayerCount; ++layer) sound.StopBGM(layer);
}

void startClock(GameControl& g, StringCode bgm, int firstBeat, uint8_t noTempo, int turnLimit) {
    g.noTempo = noTempo;
    g.beatClock.start(bgm, firstBeat);
    g.loopCount = 0;
    g.turnLimit = turnLimit < 0 ? kNoTurnLimit : turnLimit;
}

Entity* createSectionSpawner(const SectionStartRequest& r) {
    if (r.spawnerMovementKey == 0) return nullptr;
    return createSpawner(r.spawnerMovementKey, r.spawnerAnimationKey);
}

// The section starts at its boss without its music: a silent click track
// keeps the clock, and the stage script begins in its boss state.
void startWithoutMusic(GameControl& g, SoundControl& sound, const SectionStartRequest& r) {
    sound.PlayBGM(kBlankSong, 0, 1.0, 0.0);
    g.noTempo = 0;
    g.beatClock.start(kBlankSong, 0);
    g.loopCount = 0;
    g.turnLimit = 0;
    if (Entity* spawner = createSectionSpawner(r)) {
        spawner->moveWork[0] = kSpawnerStartedMark;
        spawner->moveWork[2] = kSpawnerStateAtBoss;
    }
}

}  // namespace

StringCode sectionBgmOverride() { return CheatMenu::GetInstance().overrideBgmId; }

void start_new_song() {
    GameControl& g = GameControl::GetInstance();
    if (g.simulating || !g.sectionStartPending) return;
    g.sectionStartPending = 0;
    const SectionStartRequest r = g.sectionStartRequest;
    SoundControl& sound = SoundControl::GetInstance();

    // The music room lists every song a section has played.
    for (StringCode bgm : r.bgm) {
        if (bgm != 0) GameStore().GetInt(kHeardMusicCategory, bgm) = 1;
    }

    g.chain = 0;
    g.playbackPosition = 0;
    g.prevRawPosition = 0;
    g.sectionState = r.sectionState;

    // Debug replay, keyed by the section's first music: record it, play it
    // back, or both (the fresh recording is then played).
    ReplayRecorder& recorder = ReplayRecorder::GetInstance();
    if (CheatMenu::IsActive(StrCode("recordmode"))) recorder.startRecording(r.bgm[0]);
    if (CheatMenu::IsActive(StrCode("replaymode"))) recorder.startPlayback(r.bgm[0]);

    const StringCode override = sectionBgmOverride();
    if (override != 0) {
        if (r.skipMusic) {
            startWithoutMusic(g, sound, r);
            return;
        }
        if (!muteHeld()) {
            stopAllLayers(sound);
            sound.PlayBGM(override, 0, 1.0, 0.0);
        }
        startClock(g, override, r.firstBeat, r.noTempo, r.turnLimit);
        createSectionSpawner(r);
        return;
    }

    // Without a turn limit the song already on layer 0 plays on from where it
    // is; any other start begins every layer afresh.
    const bool continues = r.turnLimit < 0 && sound.bgmLayers[0].key == r.bgm[0];
    if (!continues) stopAllLayers(sound);
    if (r.skipMusic) {
        startWithoutMusic(g, sound, r);
        return;
    }
    if (!muteHeld()) {
        for (int layer = 0; layer < SoundControl::kLayerCount; ++layer) {
            if (r.bgm[layer] == 0) {
                sound.StopBGM(layer);
            } else {
                sound.PlayBGM(r.bgm[layer], layer, layer == r.audibleLayer ? 1.0 : 0.0, 0.0);
            }
        }
    }
    startClock(g, r.bgm[0], r.firstBeat, r.noTempo, r.turnLimit);
    createSectionSpawner(r);
}

void GameControl::requestSectionStart(StringCode spawnerMovementKey, StringCode spawnerAnimationKey,
                                      StringCode bgm0, int firstBeat, int limit, uint8_t skipMusic,
                                      StringCode bgm1, StringCode bgm2, StringCode bgm3, StringCode bgm4,
                                      StringCode bgm5, uint8_t requestNoTempo) {
    if (simulating) return;
    SectionStartRequest& r = sectionStartRequest;
    r.bgm[0] = bgm0;
    r.bgm[1] = bgm1;
    r.bgm[2] = bgm2;
    r.bgm[3] = bgm3;
    r.bgm[4] = bgm4;
    r.bgm[5] = bgm5;
    r.audibleLayer = 0;
    r.firstBeat = firstBeat;
    r.turnLimit = limit;
    r.spawnerMovementKey = spawnerMovementKey;
    r.spawnerAnimationKey = spawnerAnimationKey;
    r.skipMusic = skipMusic;
    r.noTempo = requestNoTempo;
    r.sectionState = 0;
    sectionStartPending = 1;
}
