#include "tests/support/game_scene_fixture.h"

#include <fstream>
#include <sstream>

#include "engine/core/settings.h"
#include "engine/media/game_input.h"
#include "engine/media/input_control.h"
#include "engine/media/sound_control.h"
#include "game/menus/pause_menu.h"
#include "kit/input.h"
#include "kit/sound.h"
#include "kit/virtual_input.h"
#include "kit/window.h"

void GameSceneFixture::SetUp() {
    WorldFixture::SetUp();
    ASSERT_STREQ(kit::SoundDeviceName(), "manual");
    audioOffsetMs = 0;
    ReleaseKeys();
    InputControl& input = InputControl::GetInstance();
    input.ResetForTesting();
    registerDefaultInputs();
    for (const char* name : {"ingame-up", "ingame-down", "ingame-left", "ingame-right", "charge", "item", "pause"}) {
        input.GetGameInput(name)->LoadBindings();
    }
    scriptPauseMenuResults({});
}

void GameSceneFixture::TearDown() {
    ReleaseKeys();
    scriptPauseMenuResults({});
    SoundControl::GetInstance().ResetForTesting();
    InputControl::GetInstance().ResetForTesting();
    audioOffsetMs = 0;
}

void GameSceneFixture::LoadSong(const char* folder, const char* name) {
    const std::string base = assetDir_ + "/sound/" + folder + "/" + name;
    std::ifstream file(base + ".txt");
    std::stringstream text;
    text << file.rdbuf();
    const std::string description = text.str();
    SoundInfo info;
    ASSERT_EQ(ReadMusicDescriptionFile(info, &description, name), 0) << name;
    AssetGroupSet groups;
    groups.Set(0);
    SoundControl& sound = SoundControl::GetInstance();
    sound.registerBGM(name, base + ".ogg", info, groups);
    sound.LoadAssetGroup(0, false);
    ASSERT_GE(sound.GetEntry(StrCode(name)).handle, 0) << name;
}

void GameSceneFixture::BindDebugKey(const char* name, int key) {
    InputControl::GetInstance().RegisterDefault(name, key)->current.keyIds[0] = key;
}

int GameSceneFixture::Frame(int64_t samples) {
    EXPECT_TRUE(kit::AdvanceSoundFrames(samples));
    kit::ProcessMessage();
    InputControl::GetInstance().UpdateInputs(1.0, "test");
    SoundControl::GetInstance().Update(1.0);
    const int result = game().game(&field);
    for (DrawJobList& list : field.priorities) list.spriteJobs.clear();
    return result;
}

void GameSceneFixture::Press(int key) { kit::PushKeyEvent(key, true); }

void GameSceneFixture::Release(int key) { kit::PushKeyEvent(key, false); }

void GameSceneFixture::ReleaseKeys() {
    for (int code = 0; code < kit::kKeyCount; ++code) kit::PushKeyEvent(code, false);
    kit::ProcessMessage();
}

BGMLayer& GameSceneFixture::Layer(int n) { return SoundControl::GetInstance().bgmLayers[n]; }
