#pragma once
// The in-game scene under test: a fresh world (WorldFixture) with the
// generated songs loaded into the sound manager on the kit's manual device,
// the default game inputs bound, keys pressed through window-system events,
// and frames run as the main loop runs them (message pump, input update,
// sound update, then the scene) while the song advances by a fixed number of
// samples.
#include <string>
#include <vector>

#include "engine/media/draw_field.h"
#include "tests/support/log_capture.h"
#include "tests/support/world_fixture.h"

class GameSceneFixture : public WorldFixture {
protected:
    // `assetDir`: the generated asset tree holding the songs.
    explicit GameSceneFixture(std::string assetDir) : assetDir_(std::move(assetDir)) {}
    void SetUp() override;
    void TearDown() override;

    // Registers and loads one generated song ("music-set2", "stage1").
    void LoadSong(const char* folder, const char* name);
    // A debug game input ("debug-*"), registered and bound to a key.
    static void BindDebugKey(const char* name, int key);

    // One frame of the main loop around GameControl::game; its result.
    int Frame(int64_t samples = 735);
    // The key goes down before the next frame (and stays down until Release).
    static void Press(int key);
    static void Release(int key);
    static void ReleaseKeys();

    static BGMLayer& Layer(int n);

    DrawField field{32};
    LogCapture log;

private:
    std::string assetDir_;
};
