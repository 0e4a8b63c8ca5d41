#pragma once
// The beat step against the generated 150 bpm click track playing on layer 0,
// with a live player on a scenario-1 stage. Header-only: it reads the asset
// tree of the test binary that includes it (CM_ASSET_DIR).
#include <string>
#include <vector>

#include "engine/media/on_screen_dbg.h"
#include "engine/media/sound_control.h"
#include "game/player/common_patterns.h"
#include "game/world/entities/game_control.h"
#include "kit/virtual_input.h"
#include "tests/support/song_fixture.h"

class BeatStepFixture : public SongFixture {
protected:
    static constexpr StringCode kClick150 = StrCode("click-150");
    static constexpr int64_t kBeat = 17640;        // samples per beat at 150 bpm
    static constexpr int64_t kSongLength = 282240;  // 16 beats
    static constexpr int64_t kLenient = 14112;      // both windows of the lenient mode

    void SetUp() override {
        SongFixture::SetUp();
        LoadSong(std::string(CM_ASSET_DIR) + "/sound/music-set4/click-150", "click-150");
        SoundControl::GetInstance().PlayBGM(kClick150, 0, 1.0, 0.0);

        registerCommonPatterns();
        game().scenario = 1;
        game().stage = 1;
        Entity& p = player();
        p.flags = kEntityLive;
        p.movementKey = StrCode("mp_player");
        p.hp = p.maxHp = 10000;
        p.power = 40;
        game().beatClock.start(kClick150, 0);
        SetSetting("input-window", 0);
    }

    Entity& player() { return live().player; }
    BeatClock& clock() { return game().beatClock; }

    // One frame of the main loop: the song moves on by `samples`, then the
    // input update, the sound update and the beat step.
    void Frame(int64_t samples = 100) {
        Pump(samples);
        game().runPacemaker();
    }

    // Keys go down for the next frame and up for the one after.
    void Tap(const std::vector<int>& keys, int64_t samples = 100) {
        for (int key : keys) kit::PushKeyEvent(key, true);
        Frame(samples);
        for (int key : keys) kit::PushKeyEvent(key, false);
    }

    // Frames of `step` samples until the song reaches `position`.
    void PlayTo(int64_t position, int64_t step = 100) {
        while (game().playbackPosition + step < position) Frame(step);
        if (position > game().playbackPosition) Frame(position - game().playbackPosition);
    }

    // The on-screen texts that are not the sound manager's blue position lines.
    static std::vector<std::string> Messages() {
        std::vector<std::string> out;
        for (const auto& m : OnScreenDbg::GetInstance().messages) {
            if (m.remaining <= 0 || m.colour == 0x0000ff) continue;
            const std::string text = m.text;
            const auto dash = text.find(" - ");
            out.push_back(dash == std::string::npos ? text : text.substr(dash + 3));
        }
        return out;
    }
    static int CountMessages(const std::string& text) {
        int n = 0;
        for (const std::string& m : Messages()) n += m == text;
        return n;
    }
};
