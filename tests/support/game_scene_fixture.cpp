/*
 * Drives the in-game scene one frame at a time on top of SongFixture, with songs loaded from the
 * generated asset tree. The pause menu's scripted results are emptied in both SetUp and TearDown,
 * so no script carries over between tests.
 */
#include "tests/support/game_scene_fixture.h"

#include "engine/media/input_control.h"
#include "game/menus/pause_menu.h"
#include "game/scenes/ingame_frame.h"
#include "kit/virtual_input.h"

void GameSceneFixture::SetUp() {
    SongFixture::SetUp();
    scriptPauseMenuResults({});
}

void GameSceneFixture::TearDown() {
    scriptPauseMenuResults({});
    SongFixture::TearDown();
}

void GameSceneFixture::LoadGeneratedSong(const char* folder, const char* name) {
    LoadSong(assetDir_ + "/sound/" + folder + "/" + name, name);
}

void GameSceneFixture::LoadSectionSongs() {
    LoadGeneratedSong("music-set2", "stage1");
    LoadGeneratedSong("music-set1", "title");
    LoadGeneratedSong("music-set4", "click-150");
    LoadGeneratedSong("music-set4", "blank-song");
}

void GameSceneFixture::BindDebugKey(const char* name, int key) {
    InputControl::GetInstance().RegisterDefault(name, key)->current.keyIds[0] = key;
}

SceneTransition GameSceneFixture::Frame(int64_t samples) {
    Pump(samples);
    const SceneTransition result = ingameScene(game(), &field);
    // Only sprite jobs are dropped after the scene runs, so each Frame's sprite jobs come from
    // that frame alone; fast jobs stay queued.
    for (DrawJobList& list : field.priorities) list.spriteJobs.clear();
    return result;
}

void GameSceneFixture::Press(int key) { kit::PushKeyEvent(key, true); }

void GameSceneFixture::Release(int key) { kit::PushKeyEvent(key, false); }
