#pragma once
// The in-game scene under test: a fresh world with songs of the generated
// asset tree on the kit's manual sound device (SongFixture), and frames run
// as the main loop runs them: the song moves on, the message pump, the input
// update and the sound update, then ingameScene.
#include <string>

#include "engine/media/draw_field.h"
#include "engine/media/sound_control.h"
#include "tests/support/log_capture.h"
#include "tests/support/scene_transition_names.h"
#include "tests/support/song_fixture.h"

class GameSceneFixture : public SongFixture {
protected:
    // `assetDir`: the generated asset tree holding the songs.
    explicit GameSceneFixture(std::string assetDir) : assetDir_(std::move(assetDir)) {}
    void SetUp() override;
    void TearDown() override;

    // Registers and loads one generated song ("music-set2", "stage1").
    void LoadGeneratedSong(const char* folder, const char* name);
    // The songs section starts ask for: "stage1", "title", "click-150" and
    // "blank-song".
    void LoadSectionSongs();
    // A debug game input ("debug-*"), registered and bound to a key.
    static void BindDebugKey(const char* name, int key);

    // One frame of the main loop around ingameScene; its transition.
    SceneTransition Frame(int64_t samples = 735);
    // The key goes down (up) before the next frame.
    static void Press(int key);
    static void Release(int key);

    static BGMLayer& Layer(int n) { return SoundControl::GetInstance().bgmLayers[n]; }

    DrawField field{32};
    LogCapture log;

private:
    std::string assetDir_;
};
