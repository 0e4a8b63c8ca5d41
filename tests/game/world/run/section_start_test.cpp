// Section starts carried out by start_new_song on real BGM layers: the
// generated songs play on the kit's manual sound device under virtual time.
#include "game/world/run/section_start.h"

#include <gtest/gtest.h>

#include "engine/base/save_file_handler.h"
#include "engine/media/sound_control.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/progress/stage_records.h"
#include "kit/sound.h"
#include "tests/support/game_scene_fixture.h"
#include "tests/support/renew.h"

namespace {

constexpr StringCode kStage1 = StrCode("stage1");   // 140 bpm
constexpr StringCode kTitle = StrCode("title");     // 144 bpm
constexpr StringCode kClick = StrCode("click-150");
constexpr StringCode kBlank = StrCode("blank-song");  // 120 bpm
constexpr StringCode kSpawnerMove = StrCode("mp_spawner_sc1_stage1");
constexpr StringCode kSpawnerLook = StrCode("ap_spawner_sc1_stage1");


// Each test runs on a loaded game scene from the asset directory. SetUp also calls
// LoadSectionSongs before every test.
class SectionStartTest : public GameSceneFixture {
protected:
    SectionStartTest() : GameSceneFixture(CM_ASSET_DIR) {}
    void SetUp() override {
        GameSceneFixture::SetUp();
        LoadSectionSongs();
    }

    // Passes the movement key, look key, layer 0 song, first beat, turn limit and skip flag, then
    // songs for layers 1 and 2. A layer song of 0 asks for nothing on that layer, and the trailing
    // four arguments are always 0 here.
    void Request(StringCode bgm0, int firstBeat, int turnLimit, uint8_t skipMusic, StringCode bgm1 = 0,
                 StringCode bgm2 = 0, StringCode movementKey = kSpawnerMove) {
        game().requestSectionStart(movementKey, kSpawnerLook, bgm0, firstBeat, turnLimit, skipMusic, bgm1,
                                   bgm2, 0, 0, 0, 0);
    }

    // The song positions move on by `samples` and the layers are updated.
    static void Play(int64_t samples) {
        // Fails the test if the manual device refuses the advance. The Update that follows is what
        // moves the layer positions on by the played frames.
        ASSERT_TRUE(kit::AdvanceSoundFrames(samples));
        SoundControl::GetInstance().Update(1.0);
    }

    // Counts live spawners in liveWorld only; entities in simWorld are not seen.
    static int SpawnerCount() {
        int n = 0;
        for (const Entity& s : GameControl::GetInstance().liveWorld->spawners) n += s.isLive();
        return n;
    }
};

// With the skip flag set, the requested songs, the 344 turn limit and the first beat of 1 are all
// dropped. Layer 0 gets the blank song at full volume, the clock takes its 120 bpm from beat 0,
// and the turn limit becomes 0.
TEST_F(SectionStartTest, SkipMusicPlaysTheBlankSongAndStartsTheScriptAtItsBoss) {
    // The click song on layer 2 lets the test show that every layer is stopped, not just layer 0.
    SoundControl::GetInstance().PlayBGM(kClick, 2, 1.0, 0.0);
    Request(kStage1, 1, 344, 1, kTitle);
    start_new_song();

    EXPECT_EQ(game().sectionStartPending, 0);
    EXPECT_EQ(Layer(0).key, kBlank);
    EXPECT_TRUE(Layer(0).playing);
    EXPECT_EQ(Layer(0).volume, 1.0);
    EXPECT_EQ(Layer(1).key, 0u) << "no layer plays the section's own music";
    EXPECT_EQ(Layer(2).key, 0u) << "every layer stopped first";
    EXPECT_EQ(game().beatClock.beat, 0);
    EXPECT_EQ(game().beatClock.bpm, 120.0);
    EXPECT_EQ(game().beatClock.firstBeat, 0);
    EXPECT_EQ(game().turnLimit, 0);
    EXPECT_EQ(game().noTempo, 0);
    const Entity* spawner = findSpawnerByMovement(kSpawnerMove);
    ASSERT_NE(spawner, nullptr);
    EXPECT_EQ(spawner->animationKey, kSpawnerLook);
    // The spawner still starts from the request's keys even though the music is skipped.
    EXPECT_EQ(spawner->moveWork[0], 1);
    EXPECT_EQ(spawner->moveWork[2], 52149);
}

// When layer 0 already plays the requested song and there is no turn limit (-1), the song
// continues from its position. Layer 1 still starts at volume 0, and the clock takes the 140 bpm
// of the requested song.
TEST_F(SectionStartTest, WithoutATurnLimitTheSongOnLayerZeroPlaysOn) {
    SoundControl::GetInstance().PlayBGM(kStage1, 0, 1.0, 0.0);
    Play(30000);
    const int64_t before = Layer(0).position;
    ASSERT_GE(before, 30000);

    // A turn limit of 5 is set first, so the check shows that -1 overwrites it with 2147483647
    // instead of leaving it.
    game().turnLimit = 5;
    Request(kStage1, 1, -1, 0, kTitle);
    start_new_song();
    Play(100);

    EXPECT_EQ(Layer(0).key, kStage1);
    EXPECT_GE(Layer(0).position, before + 100) << "the song was not restarted";
    EXPECT_EQ(Layer(1).key, kTitle);
    EXPECT_EQ(Layer(1).volume, 0.0);
    EXPECT_EQ(game().turnLimit, 2147483647);
    EXPECT_EQ(game().beatClock.bpm, 140.0);
    EXPECT_EQ(game().beatClock.firstBeat, 1);
}

// A turn limit or a different song on layer 0 makes the start stop every layer and play each
// requested song from its beginning.
TEST_F(SectionStartTest, OtherwiseEveryLayerStopsAndEachIdPlaysAfresh) {
    struct Case {
        const char* name;
        StringCode playing;  // on layer 0 before the start
        int turnLimit;
    };
    const Case cases[] = {
        {"same song with a turn limit", kStage1, 300},
        {"another song without a limit", kTitle, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case renews the sound singleton and runs SetUp again, so it begins as the fixture's
        // first SetUp left the test.
        test_support::Renew(SoundControl::GetInstance());
        SetUp();
        SoundControl& sound = SoundControl::GetInstance();
        sound.PlayBGM(c.playing, 0, 1.0, 0.0);
        // The click song on layer 3 checks that layers 2 to 5 are cleared, not only the requested
        // ones.
        sound.PlayBGM(kClick, 3, 1.0, 0.0);
        Play(20000);

        Request(kStage1, 1, c.turnLimit, 0, kTitle);
        start_new_song();
        Play(10);

        EXPECT_EQ(Layer(0).key, kStage1);
        EXPECT_LT(Layer(0).position, 1000) << "played from the start";
        EXPECT_EQ(Layer(0).volume, 1.0);
        EXPECT_EQ(Layer(1).key, kTitle);
        EXPECT_TRUE(Layer(1).playing);
        EXPECT_EQ(Layer(1).volume, 0.0);
        for (int layer = 2; layer < 6; ++layer) EXPECT_EQ(Layer(layer).key, 0u) << layer;
        // -1 becomes 2147483647; 300 is kept as given.
        EXPECT_EQ(game().turnLimit, c.turnLimit < 0 ? 2147483647 : c.turnLimit);
    }
}

// Nonzero song counters are set first so each reset is visible. The request has no spawner keys,
// plays the click song on layer 2, and sets its final argument to 1, after which noTempo reads 1.
// Each nonzero layer song is stored as heard with value 1, and a song that was never requested
// stays absent.
TEST_F(SectionStartTest, ResetsTheSongStateAndMarksEveryIdHeard) {
    game().chain = 12;
    game().playbackPosition = 99999;
    game().prevRawPosition = 88888;
    game().loopCount = 4;
    game().sectionState = 5;
    game().noTempo = 0;
    game().requestSectionStart(0, 0, kStage1, 0, 10, 0, 0, kClick, 0, 0, 0, 1);
    start_new_song();

    EXPECT_EQ(game().chain, 0);
    EXPECT_EQ(game().playbackPosition, 0);
    EXPECT_EQ(game().prevRawPosition, 0);
    EXPECT_EQ(game().loopCount, 0);
    EXPECT_EQ(game().sectionState, 0);
    EXPECT_EQ(game().noTempo, 1);
    EXPECT_EQ(SpawnerCount(), 0) << "a request without a spawner key starts only music and clock";
    EXPECT_EQ(Layer(2).key, kClick);

    SaveFileHandler& store = GameStore();
    EXPECT_EQ(store.GetInt(kHeardMusicCategory, kStage1), 1);
    EXPECT_EQ(store.GetInt(kHeardMusicCategory, kClick), 1);
    EXPECT_FALSE(store.HasInt(kHeardMusicCategory, 0)) << "empty layers are not music";
    EXPECT_FALSE(store.HasInt(kHeardMusicCategory, kTitle));
}

// A call with no request changes nothing. While simulating, the request stays pending: no song
// plays, no spawner appears in simWorld, and no song is stored as heard.
TEST_F(SectionStartTest, NothingWhileSimulatingOrWithoutARequest) {
    start_new_song();
    EXPECT_EQ(Layer(0).key, 0u);
    EXPECT_EQ(SpawnerCount(), 0);

    Request(kStage1, 1, 344, 0);
    game().simulating = 1;
    start_new_song();
    EXPECT_EQ(game().sectionStartPending, 1) << "the request waits for the live game";
    game().simulating = 0;
    EXPECT_EQ(Layer(0).key, 0u);
    EXPECT_EQ(game().simWorld->spawners[0].isLive(), false);
    EXPECT_FALSE(GameStore().HasInt(kHeardMusicCategory, kStage1));
}

// With the debug-mute key held, the start stops the old music but plays neither requested song. It
// still sets the 140 bpm clock and the 344 turn limit and starts one spawner. It logs exactly one
// line whose text begins with "Log_DebugKey @ L".
TEST_F(SectionStartTest, DebugMuteStartsTheClockWithoutTouchingTheMusic) {
    BindDebugKey("debug-mute", kShift);
    SoundControl::GetInstance().PlayBGM(kClick, 0, 1.0, 0.0);
    Press(kShift);
    Frame(10);  // held one frame; no request yet, so the frame starts nothing
    Request(kStage1, 1, 344, 0, kTitle);
    start_new_song();

    EXPECT_EQ(Layer(0).key, 0u) << "the old music stopped, the new one did not start";
    EXPECT_EQ(Layer(1).key, 0u);
    EXPECT_EQ(game().beatClock.bpm, 140.0);
    EXPECT_EQ(game().turnLimit, 344);
    EXPECT_EQ(SpawnerCount(), 1);
    // Only messages logged from start_new_song are gathered.
    const std::vector<std::string> lines = log.MessagesFrom("start_new_song");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("keydown [`debug-mute`]: 1."), std::string::npos) << lines[0];
    EXPECT_EQ(lines[0].rfind("Log_DebugKey @ L", 0), 0u) << lines[0];
}

}  // namespace
