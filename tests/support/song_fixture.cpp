/*
 * Prepares song tests on the kit's manual sound device. SetUp zeroes the offsets, releases all
 * keys, renews input, loads default bindings and gives the five inputs without defaults keypad and
 * shift keys. TearDown releases keys, renews sound and input, and zeroes the offsets. Pump
 * advances the device, then runs messages, input and sound updates in that order.
 */
#include "tests/support/song_fixture.h"

#include <fstream>
#include <sstream>
#include <utility>

#include "engine/base/save_file_handler.h"
#include "engine/media/game_input.h"
#include "engine/media/input_control.h"
#include "engine/media/sound_control.h"
#include "engine/shell/settings.h"
#include "kit/input.h"
#include "kit/sound.h"
#include "kit/virtual_input.h"
#include "kit/window.h"
#include "tests/support/renew.h"

void SongFixture::SetUp() {
    WorldFixture::SetUp();
    // ASSERT returns from SetUp here, so nothing else is set up when another device is in use.
    ASSERT_STREQ(kit::SoundDeviceName(), "manual");
    Applied().audioOffsetMs = 0;
    Applied().videoOffsetMs = 0;
    ReleaseKeys();
    InputControl& input = InputControl::GetInstance();
    test_support::Renew(input);
    registerDefaultInputs();
    for (const char* name : {"ingame-up", "ingame-down", "ingame-left", "ingame-right", "charge", "item", "ok",
                             "cancel", "pause"}) {
        input.GetGameInput(name)->LoadBindings();
    }
    const std::pair<const char*, int> extra[] = {
        {"up-left", kPad7}, {"up-right", kPad9}, {"down-right", kPad3}, {"down-left", kPad1}, {"diagonal1", kShift}};
    // Only the first key slot of each input is set.
    for (const auto& [name, key] : extra) input.GetGameInput(name)->current.keyIds[0] = key;
}

void SongFixture::TearDown() {
    ReleaseKeys();
    test_support::Renew(SoundControl::GetInstance());
    test_support::Renew(InputControl::GetInstance());
    Applied().audioOffsetMs = 0;
    Applied().videoOffsetMs = 0;
}

void SongFixture::ReleaseKeys() {
    // A release event for every key code, then one message pass, leaves no key held from an
    // earlier test.
    for (int code = 0; code < kit::kKeyCount; ++code) kit::PushKeyEvent(code, false);
    kit::ProcessMessage();
}

void SongFixture::LoadSong(const std::string& base, const std::string& name) {
    std::ifstream file(base + ".txt");
    std::stringstream text;
    text << file.rdbuf();
    const std::string description = text.str();
    SoundInfo info;
    ASSERT_EQ(ReadMusicDescriptionFile(info, &description, name.c_str()), 0) << base;
    AssetGroupSet groups;
    groups.Set(0);
    SoundControl& sound = SoundControl::GetInstance();
    sound.registerBGM(name, base + ".ogg", info, groups);
    sound.LoadAssetGroup(0, false);
    // A negative handle means the song did not load.
    ASSERT_GE(sound.GetEntry(CodeOfAssetName(name)).handle, 0) << base;
}

void SongFixture::SetSetting(const char* key, int value) { SettingsStore().GetInt(StrCode(key), 0) = value; }

void SongFixture::Pump(int64_t samples) {
    ASSERT_TRUE(kit::AdvanceSoundFrames(samples));
    kit::ProcessMessage();
    InputControl::GetInstance().UpdateInputs(1.0, "test");
    SoundControl::GetInstance().Update(1.0);
}
