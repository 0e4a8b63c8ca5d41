// The in-game scene frame by frame: the pause and its six results, the
// pending section start, the debug keys, the field-origin move and the
// scene's results, with the generated songs on real BGM layers.
#include <gtest/gtest.h>

#include "engine/base/profiler.h"
#include "engine/base/save_file_handler.h"
#include "engine/media/app_class.h"
#include "engine/shell/process_manager.h"
#include "engine/media/graph_control.h"
#include "engine/media/input_control.h"
#include "engine/shell/cheat_menu.h"
#include "engine/shell/cheat_table.h"
#include "engine/shell/process_manager.h"
#include "game/assembly/game_systems.h"
#include "game/hud/hud_state.h"
#include "game/menus/menu_codes.h"
#include "game/menus/pause_menu.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/looks/pattern_registry.h"
#include "game/world/run/game_flow.h"
#include "game/world/run/section_start.h"
#include "tests/support/game_scene_fixture.h"
#include "tests/support/scene_transition_names.h"
#include "tests/support/temp_dir.h"

namespace {

// Song key of stage 1, which the section start puts on BGM layer 0.
constexpr StringCode kStage1 = StrCode("stage1");
constexpr StringCode kTitle = StrCode("title");
// Sound code passed to the section start requests below.
constexpr StringCode kClick = StrCode("click-150");
// Movement and look keys of the practice spawner. A retry reaches a spawner with them, and a
// boss-rush restart requests one.
constexpr StringCode kPracticeMove = StrCode("mp_spawner_practiceMode");
constexpr StringCode kPracticeLook = StrCode("ap_spawner_practiceMode");

// Loads the generated section songs onto real BGM layers and sets up scenario 1 stage 1. The
// player is live with 10000 HP and attack level 8, the values the debug-key cases count from.
class InGameFrameTest : public GameSceneFixture {
protected:
    InGameFrameTest() : GameSceneFixture(CM_ASSET_DIR) {}
    void SetUp() override {
        GameSceneFixture::SetUp();
        LoadSectionSongs();
        game().scenario = 1;
        game().stage = 1;
        player().flags = kEntityLive;
        player().hp = player().maxHp = 10000;
        player().attackLevel = 8;
    }
    void TearDown() override {
        // An overlay pause request left set would pause the first frame of every later test.
        AppClass::GetInstance().SetPauseRequest(false);
        GameSceneFixture::TearDown();
    }

    Entity& player() { return live().player; }

    // Scenario 1 stage 1 running on "stage1" with its turn limit.
    void StartStage1() {
        // The start is only requested here; the Frame after it runs the start.
        game().requestSectionStart(0, 0, kStage1, 1, 344, 0, kClick, 0, 0, 0, 0, 0);
        Frame();
    }

    // Pauses with the "pause" key and lets the menu give `result` next.
    SceneTransition PauseWith(int result) {
        // The pause opens on the Escape frame, and that frame stays.
        Press(kEscape);
        EXPECT_EQ(Frame(), SceneTransition::Stay);
        // Escape is released so the next frame does not toggle the pause again.
        Release(kEscape);
        EXPECT_EQ(game().paused, 1);
        // The scripted menu gives the result on the next frame, whose return value is handed back.
        scriptPauseMenuResults({result});
        return Frame();
    }
};

TEST_F(InGameFrameTest, TheFramesProfilerSectionsCloseAndTheSpritePlacementNestsInTheDrawing) {
    // Runs one profiled frame; each of the three sections must have closed and been entered once.
    StartStage1();
    Profiler::SetFontHandle(-1, 12);
    Profiler::SwitchOn();
    Profiler::BeginFrame();
    Frame();
    Profiler::EndFrame();
    Profiler& profiler = Profiler::GetInstance();
    for (const char* name : {"Pacemaker", "Drawing", "Character Sprite Placement"}) {
        const int number = profiler.FindSection(name);
        // FindSection returns 0 when no section has that name.
        ASSERT_NE(number, 0) << name;
        EXPECT_FALSE(profiler.GetSection(number).active) << name;
        EXPECT_EQ(profiler.GetSection(number).count, 1) << name;
    }
    int drawingX = -1, placementX = -1;
    for (const ProfilerLine& line : profiler.ComposeOverlay()) {
        // rfind with position 0 tests whether the line starts with the name.
        if (line.text.rfind("Drawing:", 0) == 0) drawingX = line.x;
        if (line.text.rfind("Character Sprite Placement:", 0) == 0) placementX = line.x;
    }
    ASSERT_NE(drawingX, -1);
    // The overlay indents nested sections, so a larger x means one level deeper.
    EXPECT_GT(placementX, drawingX) << "drawn one level deeper, inside the drawing";
}

TEST_F(InGameFrameTest, APendingStartRunsAtTheStartOfTheNextUnpausedFrameBeforeTheBeatStep) {
    // Scripted result 0 keeps the paused frame paused, so the request stays pending and no song
    // starts.
    game().paused = 1;
    game().requestSectionStart(0, 0, kStage1, 1, 344, 0, 0, 0, 0, 0, 0, 0);
    scriptPauseMenuResults({0});
    Frame();
    EXPECT_EQ(game().sectionStartPending, 1) << "paused frames leave it waiting";
    EXPECT_EQ(Layer(0).key, 0u);

    game().paused = 0;
    game().loopCount = 7;
    // Frame(n) advances the song by n. loopCount was set to 7 just before to show that the start
    // resets it.
    Frame(5000);
    EXPECT_EQ(game().sectionStartPending, 0);
    EXPECT_EQ(Layer(0).key, kStage1);
    EXPECT_EQ(game().beatClock.bpm, 140.0);
    // The beat step of the same frame already read the new song: no stale
    // loops, and a position taken from the song that has just begun.
    EXPECT_EQ(game().loopCount, 0);
    EXPECT_EQ(game().prevRawPosition, Layer(0).position);
    // ingameFrame is 1 after this first running frame of the section.
    EXPECT_EQ(game().ingameFrame, 1);
}

TEST_F(InGameFrameTest, TurnsFollowTheSongAndUnpressedBeatsResolveAsMisses) {
    StartStage1();
    // stage1: 140 bpm with a first beat of one beat: beat n at (n + 1) x 18900.
    const int64_t beat = 18900;
    // The late window is 0.8 of a beat, 15120, so beat 0 stays open until 18900 + 15120 = 34020.
    const int64_t late = static_cast<int64_t>(beat * 0.8);
    while (game().playbackPosition + 735 <= beat + late) Frame(735);
    EXPECT_EQ(game().beatClock.beat, 0) << "beat 0 is still open at its late edge";
    // One more step passes the edge: beat 0 resolves unpressed as missed, and the clock moves to
    // beat 1, still in turn 0.
    Frame(735);
    EXPECT_EQ(game().beatClock.beat, 1);
    EXPECT_EQ(game().currentTurn, 0);
    EXPECT_EQ(game().beatClock.judgementAt(0), kGradeMissed);
}

TEST_F(InGameFrameTest, PauseStopsTheSongTheBeatStepAndTheFrameCounter) {
    StartStage1();
    // Ten frames so the song is running and the counters have moved.
    for (int i = 0; i < 10; ++i) Frame();
    const int frame = game().ingameFrame;
    const int64_t position = game().playbackPosition;

    Press(kEscape);
    Frame();
    Release(kEscape);
    EXPECT_EQ(game().paused, 1);
    // Opening the pause plays pause-open once and pauses both BGM layers.
    EXPECT_EQ(SoundsOf(StrCode("pause-open")).size(), 1u);
    for (int layer = 0; layer < 2; ++layer) EXPECT_TRUE(Layer(layer).paused) << layer;
    // A hundred paused frames with steps of 735 change neither the frame counter nor the song
    // position.
    for (int i = 0; i < 100; ++i) EXPECT_EQ(Frame(735), SceneTransition::Stay);
    EXPECT_EQ(game().ingameFrame, frame);
    EXPECT_EQ(game().playbackPosition, position);
    EXPECT_EQ(game().beatClock.beat, 0) << "no missed beats pile up while paused";
}

// The real pause pages under the game frame, keys through the input update.
class RealPauseMenuTest : public InGameFrameTest {
protected:
    // Loads the menu direction bindings so the arrow keys reach the real pause pages through the
    // input update. It then resets the pause menu state and runs the stage for ten frames.
    void SetUp() override {
        InGameFrameTest::SetUp();
        for (const char* name : {"menu-up", "menu-down", "menu-left", "menu-right"})
            InputControl::GetInstance().GetGameInput(name)->LoadBindings();
        GameSystems::Current().pauseMenu = PauseMenuState{};
        StartStage1();
        for (int i = 0; i < 10; ++i) Frame();
    }
    static PauseMenuState& menu() { return GameSystems::Current().pauseMenu; }
    static ProcessManager& pages() { return ProcessManager::GetInstance(); }
    // Presses the key, runs one frame and releases it, returning that frame's result.
    SceneTransition Tap(int key) {
        Press(key);
        const SceneTransition result = Frame();
        Release(key);
        return result;
    }
    void PauseByKey() {
        Tap(kEscape);
        ASSERT_EQ(game().paused, 1);
    }
};

TEST_F(RealPauseMenuTest, ThePageReadsTheFirstPausedFrameAndQuitHandsTwoToTheFrame) {
    PauseByKey();
    EXPECT_EQ(Tap(kUp), SceneTransition::Stay);  // the first paused frame: RESUME -> QUIT
    EXPECT_EQ(menu().page.cursor, kPauseRowQuit);
    // Z on Quit, then one more frame, opens the quit confirmation, which starts on NO.
    Tap(kZ);
    Frame();
    ASSERT_TRUE(pages().IsActivated(quitConfirmDialog));
    Tap(kUp);  // NO -> YES
    // YES needs a held confirm, so Z stays down until the frame leaves the run, within 60 frames.
    Press(kZ);
    SceneTransition result = SceneTransition::Stay;
    int frames = 0;
    while (result == SceneTransition::Stay && frames < 60) {
        result = Frame();
        ++frames;
    }
    Release(kZ);
    EXPECT_EQ(result, SceneTransition::BackToTitle) << "the frame leaves the run";
    EXPECT_GT(frames, 20) << "YES is held for more than 20 frames";
    // Leaving through quit also clears the pause.
    EXPECT_EQ(game().paused, 0);
    // The next pause registers its pages afresh.
    PauseByKey();
    // One frame for the pause page to set itself up again.
    Frame();
    EXPECT_TRUE(menu().initialised);
    // No stale result from the last pause is left in the process manager.
    EXPECT_FALSE(pages().HasValue(kMenuResultKey));
    EXPECT_EQ(menu().page.cursor, kPauseRowResume);
    EXPECT_FALSE(pages().IsActivated(quitConfirmDialog));
}

TEST_F(RealPauseMenuTest, CancelOnResumeGoesOnFromThePausedPosition) {
    PauseByKey();
    // The song position at the moment of pausing.
    const int64_t paused = game().playbackPosition;
    for (int i = 0; i < 30; ++i) Frame();
    // X cancels on Resume, and the loop waits up to 40 frames for the menu to close.
    Tap(kX);
    for (int i = 0; i < 40 && game().paused; ++i) Frame();
    ASSERT_EQ(game().paused, 0);
    // Resuming continues from the paused position.
    EXPECT_EQ(game().playbackPosition, paused);
    EXPECT_FALSE(Layer(0).paused);
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_GT(game().playbackPosition, paused);
    // Five frames later the position has moved, but by less than ten frame steps, so the paused
    // stretch was not jumped over.
    EXPECT_LT(game().playbackPosition, paused + 10 * 735) << "the paused frames are not skipped";
}

TEST_F(InGameFrameTest, PauseDoesNothingWhileKnockedOut) {
    StartStage1();
    // With the player knocked out, Escape opens nothing: no pause, no sound, and the song keeps
    // playing.
    player().flags |= kEntityKnockedOut;
    Press(kEscape);
    Frame();
    EXPECT_EQ(game().paused, 0);
    EXPECT_TRUE(SoundsOf(StrCode("pause-open")).empty());
    EXPECT_FALSE(Layer(0).paused);
}

TEST_F(InGameFrameTest, TheSteamOverlaysRequestPausesToo) {
    StartStage1();
    // The app-level pause request pauses the game just as the key does.
    AppClass::GetInstance().SetPauseRequest(true);
    Frame();
    EXPECT_EQ(game().paused, 1);
    EXPECT_TRUE(Layer(0).paused);
}

TEST_F(InGameFrameTest, ResumeQuitAndAnUnknownResult) {
    StartStage1();
    EXPECT_EQ(PauseWith(kPauseResume), SceneTransition::Stay);
    EXPECT_EQ(game().paused, 0);
    EXPECT_FALSE(Layer(0).paused);
    EXPECT_TRUE(Layer(0).playing);

    // 7 is not a known result, so the game stays paused; the next scripted Resume frame clears it
    // before the quit case.
    EXPECT_EQ(PauseWith(7), SceneTransition::Stay);
    EXPECT_EQ(game().paused, 1) << "any other result keeps the game paused";
    scriptPauseMenuResults({kPauseResume});
    Frame();

    // backToTitle is set beforehand to check that quit clears it. requestPending is zeroed to
    // check that quit sets it.
    game().backToTitle = 1;
    GraphControl::GetInstance().requestPending = 0;
    EXPECT_EQ(PauseWith(kPauseQuit), SceneTransition::BackToTitle);
    EXPECT_EQ(game().paused, 0);
    EXPECT_EQ(game().backToTitle, 0);
    EXPECT_EQ(GraphControl::GetInstance().requestPending, 1) << "the title's groups are requested";
}

TEST_F(InGameFrameTest, RestartThisStageFromTheSnapshotOrFromStageOne) {
    TempDir dir(true);  // game initialisation writes both save files
    // Stage 3 with a snapshot taken at x 2 and power 17. Power is then changed to show that the
    // restart brings the snapshot back.
    game().stage = 3;
    player().x = 2;
    player().y = -1;
    player().power = 17;
    game().saveStageStartPlayer();
    player().power = 3;
    EXPECT_EQ(PauseWith(kPauseRestartStage), SceneTransition::Stay);
    EXPECT_EQ(game().paused, 0);
    EXPECT_EQ(player().power, 17) << "the snapshot came back";
    EXPECT_EQ(player().prevX, 2) << "sliding from where it stood";
    EXPECT_EQ(player().x, 0);
    // The section start request for the restart carries stage 3's song.
    EXPECT_EQ(game().sectionStartRequest.bgm[0], StrCode("stage3"));
    EXPECT_EQ(game().stage, 3);

    // After the snapshot is reset, the restart builds a fresh player from stage 1.
    game().stageStartPlayer.reset(0);
    player().power = 9;
    scriptPauseMenuResults({kPauseRestartStage});
    // The result is scripted for a paused frame set up by hand, instead of through Escape.
    game().paused = 1;
    Frame();
    EXPECT_EQ(player().power, 0) << "a new player";
    EXPECT_EQ(game().stage, 1);
    EXPECT_EQ(game().sectionStartRequest.bgm[0], kStage1);
}

TEST_F(InGameFrameTest, RestartBossFightNeedsItsSnapshot) {
    TempDir dir(true);
    StartStage1();
    // No boss snapshot exists yet, so the restart is refused with a buzzer and the game resumes.
    EXPECT_EQ(PauseWith(kPauseRestartBoss), SceneTransition::Stay);
    EXPECT_EQ(SoundsOf(StrCode("buzzer")).size(), 1u);
    EXPECT_EQ(game().paused, 0);
    EXPECT_FALSE(Layer(0).paused) << "resumed";

    // With a boss snapshot, the restart restores it and requests a start that skips the music. The
    // snapshot is kept for another retry.
    player().power = 21;
    game().saveBossStartPlayer();
    player().power = 1;
    EXPECT_EQ(PauseWith(kPauseRestartBoss), SceneTransition::Stay);
    EXPECT_EQ(player().power, 21);
    EXPECT_EQ(game().sectionStartPending, 1);
    EXPECT_EQ(game().sectionStartRequest.skipMusic, 1) << "the stage restarts at its boss";
    EXPECT_TRUE(game().hasBossStartPlayer()) << "the boss snapshot stays for the next retry";
}

TEST_F(InGameFrameTest, RetryAsksThePracticeScriptToRestartItsSection) {
    StartStage1();
    // A practice-mode spawner stands in for the practice script, and a 2 in moveWork[15] is what
    // the retry writes.
    Entity* script = createSpawner(kPracticeMove, kPracticeLook);
    game().training = 1;
    EXPECT_EQ(PauseWith(kPauseRetry), SceneTransition::Stay);
    EXPECT_EQ(script->moveWork[15], 2);
    EXPECT_FALSE(Layer(0).paused);

    script->moveWork[15] = 0;
    // Outside training the retry leaves the spawner alone.
    game().training = 0;
    EXPECT_EQ(PauseWith(kPauseRetry), SceneTransition::Stay);
    EXPECT_EQ(script->moveWork[15], 0) << "only in training";
}

TEST_F(InGameFrameTest, RestartBossRushStartsPracticeOnTheTitleMusic) {
    TempDir dir(true);
    // The practice scenario and stage the boss rush restarts into.
    game().trainingScenario = 2;
    game().trainingStage = 99;
    StartStage1();
    player().power = 30;
    game().saveStageStartPlayer();
    player().power = 2;
    player().x = 1;
    // Puts an enemy in the world, to check that the restart clears it.
    createEnemy();
    EXPECT_EQ(PauseWith(kPauseRestartBossRush), SceneTransition::Stay);
    EXPECT_EQ(player().power, 30) << "the practice run's snapshot came back";
    EXPECT_EQ(player().x, 0);
    EXPECT_EQ(game().paused, 0);
    // The restart switches the song to the title music at full volume, takes the practice scenario
    // and stage, and turns training on. It requests a section start with the practice spawner
    // keys, first beat 0 and turn limit -1.
    EXPECT_EQ(Layer(0).key, kTitle);
    EXPECT_EQ(Layer(0).volume, 1.0);
    EXPECT_EQ(game().scenario, 2);
    EXPECT_EQ(game().stage, 99);
    EXPECT_EQ(game().training, 1);
    const SectionStartRequest& r = game().sectionStartRequest;
    EXPECT_EQ(game().sectionStartPending, 1);
    EXPECT_EQ(r.spawnerMovementKey, kPracticeMove);
    EXPECT_EQ(r.spawnerAnimationKey, kPracticeLook);
    EXPECT_EQ(r.bgm[0], kTitle);
    EXPECT_EQ(r.firstBeat, 0);
    EXPECT_EQ(r.turnLimit, -1);
    EXPECT_EQ(findEnemyByMovement(0), nullptr) << "the worlds are cleared";
}

TEST_F(InGameFrameTest, DebugKeysActOnTheFirstFrameThenEverySecondFrameFrom60) {
    BindDebugKey("debug-overpowered", kPad9);
    Press(kPad9);
    std::vector<int> acted;
    for (int held = 1; held <= 66; ++held) {
        const int before = player().attackLevel;
        // HP is set to 1 each frame, so an action shows up as a refill to max.
        player().hp = 1;
        Frame();
        if (player().attackLevel != before) {
            acted.push_back(held);
            EXPECT_EQ(player().hp, player().maxHp);
        }
    }
    // A debug key acts on the first held frame, then every second frame from the 60th held frame
    // on.
    EXPECT_EQ(acted, (std::vector<int>{1, 60, 62, 64, 66}));
    const std::vector<std::string> lines = log.MessagesFrom("game");
    // One log line per action on the game channel, each ending with the held frame count.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_NE(lines[0].find("keydown [`debug-overpowered`]: 1."), std::string::npos) << lines[0];
    EXPECT_NE(lines[4].find("keydown [`debug-overpowered`]: 66."), std::string::npos) << lines[4];
}

TEST_F(InGameFrameTest, DebugKeyEffectsByCharacter) {
    struct Case {
        const char* key;
        int characterType;
        int attackBefore;
        int attackAfter;
        int hpAfter;  // -1: unchanged
    };
    // Overpowered raises attack by one and refills HP. Underpowered lowers it, except for
    // character 2, and drops HP to 1. Superpowered adds 100000, and pow1 sets 1, or 5 for
    // character 2. Defaultpowered returns a level above 8 to 8 and otherwise raises it by one,
    // except for character 2. Level-down lowers it by one for character 1.
    const Case cases[] = {
        {"debug-overpowered", 0, 8, 9, 10000},
        {"debug-underpowered", 0, 8, 7, 1},
        {"debug-underpowered", 2, 8, 8, 1},
        {"debug-superpowered", 0, 8, 100008, -1},
        {"debug-pow1", 0, 8, 1, -1},
        {"debug-pow1", 2, 12, 5, -1},
        {"debug-defaultpowered", 0, 150, 8, -1},
        {"debug-defaultpowered", 0, 8, 9, -1},
        {"debug-defaultpowered", 2, 8, 8, -1},
        {"debug-level-down", 1, 8, 7, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " / character " + std::to_string(c.characterType));
        // Releases the last case's keys so Pad7 starts up.
        ReleaseKeys();
        // Each case binds its own key to Pad7. It is unbound again at the end so the next case's
        // press does not fire it too.
        InputControl::GetInstance().RegisterDefault(c.key, kPad7)->current.keyIds[0] = kPad7;
        game().setCharacterType(c.characterType);
        player().attackLevel = c.attackBefore;
        player().hp = 5000;
        // One frame with Pad7 up, so the following press is a fresh first held frame.
        Frame();
        Press(kPad7);
        Frame();
        EXPECT_EQ(player().attackLevel, c.attackAfter);
        EXPECT_EQ(player().hp, c.hpAfter < 0 ? 5000 : c.hpAfter);
        InputControl::GetInstance().GetGameInput(c.key)->current.keyIds[0] = -1;
    }
}

TEST_F(InGameFrameTest, FlowerCharacterOverpoweredGrowsItsFlowerCounter) {
    BindDebugKey("debug-overpowered", kPad9);
    // For the flower character, overpowered grows chargeCounter and leaves attackLevel at 8.
    game().setCharacterType(kCharacterFlower);
    Press(kPad9);
    Frame();
    EXPECT_EQ(player().chargeCounter, 1);
    EXPECT_EQ(player().attackLevel, 8);
}

TEST_F(InGameFrameTest, DebugKillWithUnderpoweredKillsThePlayerAndFadesTheMusic) {
    StartStage1();
    BindDebugKey("debug-kill", kPad1);
    BindDebugKey("debug-underpowered", kPad3);
    Press(kPad1);
    Frame();
    EXPECT_FALSE(player().isDying()) << "the kill key alone does nothing";
    // With underpowered also held, the kill goes through.
    Press(kPad3);
    Frame();
    // The kill sets HP to 0 and hitTimer to 9999, and fades layer 0 to silence over 45. It also
    // plays enemy-down-1 and sends the first display level to 0 over 60 frames.
    EXPECT_EQ(player().hp, 0);
    EXPECT_TRUE(player().isDying());
    EXPECT_EQ(player().hitTimer, 9999);
    EXPECT_TRUE(Layer(0).fading);
    EXPECT_EQ(Layer(0).fadeTo, 0.0);
    EXPECT_EQ(Layer(0).fadeDuration, 45.0);
    EXPECT_EQ(SoundsOf(StrCode("enemy-down-1")).size(), 1u);
    EXPECT_EQ(hudState().displayLevelTo[0], 0.0);
    EXPECT_EQ(hudState().displayLevelFrames, 60);
}

TEST_F(InGameFrameTest, FieldOriginMoveFollowsItsCurve) {
    // Moves the origin from 225 to 325 over 10 frames.
    hudState().moveFieldOriginX(325.0, 1.0, 10);
    // The fractions 0.028, 0.104 and 0.216 equal 3t² − 2t³ at t = 0.1, 0.2 and 0.3, applied to the
    // distance of 100.
    const double expected[] = {225.0 + 100 * 0.028, 225.0 + 100 * 0.104, 225.0 + 100 * 0.216};
    for (double x : expected) {
        Frame();
        EXPECT_NEAR(game().fieldOriginX, x, 1e-9);
    }
    // After frame 10 the origin sits exactly on its target.
    for (int i = 3; i < 10; ++i) Frame();
    EXPECT_DOUBLE_EQ(game().fieldOriginX, 325.0);
    EXPECT_EQ(hudState().originMoveActive, 0) << "the move stops at its duration";
}

TEST_F(InGameFrameTest, DisplayLevelsFollowTheirTransition) {
    // Each level moves straight to its target in four equal steps. After one frame, level 0 has
    // gone a quarter of the way from 1.0 toward 0, level 1 a quarter toward 0.5, and level 2 a
    // quarter from 0 toward 1.
    hudState().setDisplayLevels(0.0, 0.5, 1.0, 0.2, 4);
    Frame();
    EXPECT_DOUBLE_EQ(hudState().displayLevel[0], 1.0 - 0.25);
    EXPECT_DOUBLE_EQ(hudState().displayLevel[1], 1.0 - 0.5 * 0.25);
    EXPECT_DOUBLE_EQ(hudState().displayLevel[2], 0.25);
    // Past the duration each level equals its target.
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_DOUBLE_EQ(hudState().displayLevel[0], 0.0);
    EXPECT_DOUBLE_EQ(hudState().displayLevel[3], 0.2);

    // A duration of 0 sets the levels at once.
    hudState().setDisplayLevels(0.3, 0.3, 0.3, 0.3, 0);
    EXPECT_DOUBLE_EQ(hudState().displayLevel[2], 0.3);
    // While simulating, both the display levels and the origin move are ignored.
    game().simulating = 1;
    hudState().setDisplayLevels(1.0, 1.0, 1.0, 1.0, 0);
    hudState().moveFieldOriginX(500.0, 1.0, 0);
    game().simulating = 0;
    EXPECT_DOUBLE_EQ(hudState().displayLevel[2], 0.3);
    EXPECT_DOUBLE_EQ(game().fieldOriginX, 225.0);
}

TEST_F(InGameFrameTest, BackToTitleAndEndingEndTheScene) {
    // backToTitle ends the scene with BackToTitle and clears the flag, and since training is set,
    // the practice return is logged.
    game().backToTitle = 1;
    game().training = 1;
    EXPECT_EQ(Frame(), SceneTransition::BackToTitle);
    EXPECT_EQ(game().backToTitle, 0);
    EXPECT_TRUE(log.Contains("Going back from practice mode"));
    // ending gives PlayRunEnding and is cleared, so the frame after it stays.
    game().ending = 1;
    EXPECT_EQ(Frame(), SceneTransition::PlayRunEnding);
    EXPECT_EQ(game().ending, 0);
    EXPECT_EQ(Frame(), SceneTransition::Stay);
}

// A spawner's look that counts its draws.
int spawnerDraws = 0;
// Look function that only counts its draws in spawnerDraws.
int32_t countingLook(Entity*, DrawField*) {
    ++spawnerDraws;
    return 0;
}

TEST_F(InGameFrameTest, LiveSpawnersThatAreNotFrozenDrawThemselves) {
    // The pattern list ends with End(); registering it makes ap_test_counting a look that spawners
    // can use.
    const PatternEntry looks[] = {PatternEntry::Animation("ap_test_counting", "", countingLook), PatternEntry::End()};
    PatternRegistry::GetInstance().addAnimationPatterns(looks);
    spawnerDraws = 0;
    createSpawner(StrCode("mp_none"), StrCode("ap_test_counting"));
    // The frozen spawner must not be drawn, so one frame gives one draw.
    Entity* frozen = createSpawner(StrCode("mp_none"), StrCode("ap_test_counting"));
    frozen->flags |= kEntityFrozen;
    Frame();
    EXPECT_EQ(spawnerDraws, 1);
    game().paused = 1;
    // Scripted result 0 keeps the frame paused, and no spawner draws.
    scriptPauseMenuResults({0});
    Frame();
    EXPECT_EQ(spawnerDraws, 1) << "not while paused";
}

// A look that leaves traces in the world: it steps its entity's counter and
// starts a spark (drawn by the counting look) on every draw.
int tracingDraws = 0;
// Each draw steps animWork[0] and creates a particle with the counting look, so any draw on a
// paused frame would leave a mark.
int32_t tracingLook(Entity* e, DrawField*) {
    ++tracingDraws;
    ++e->animWork[0];
    createParticle(StrCode("ap_test_counting"));
    return 0;
}

// Counts the live particles in the world.
int LiveParticles(World& world) {
    int n = 0;
    for (const Entity& e : world.particles) n += e.isLive() ? 1 : 0;
    return n;
}

// Behind the pause menu the field stays drawn, but without its entities:
// no look runs on a paused frame, so nothing they would change moves, and
// the shake holds.
TEST_F(InGameFrameTest, WhilePausedTheFieldIsDrawnWithoutItsEntities) {
    const PatternEntry looks[] = {PatternEntry::Animation("ap_test_counting", "", countingLook),
                                  PatternEntry::Animation("ap_test_tracing", "", tracingLook), PatternEntry::End()};
    PatternRegistry::GetInstance().addAnimationPatterns(looks);
    tracingDraws = 0;
    spawnerDraws = 0;
    // The player carries the tracing look.
    player().animationKey = StrCode("ap_test_tracing");
    game().screenShake = 10.0;
    game().paused = 1;
    // Two still-open results keep both frames paused.
    scriptPauseMenuResults({kPauseStillOpen, kPauseStillOpen});
    Frame();
    Frame();
    EXPECT_EQ(tracingDraws, 0) << "no entity drawn while paused";
    EXPECT_EQ(player().animWork[0], 0);
    EXPECT_EQ(LiveParticles(live()), 0);
    EXPECT_EQ(spawnerDraws, 0);
    EXPECT_EQ(game().screenShake, 10.0);
    EXPECT_EQ(hudState().pauseFlashCounter, 2) << "the pause layer rises";

    game().paused = 0;
    // The first running frame draws once and keeps the counter step and the spark. It also decays
    // the shake and drops the pause layer.
    Frame();
    EXPECT_EQ(tracingDraws, 1);
    EXPECT_EQ(player().animWork[0], 1) << "running frames keep what the looks do";
    EXPECT_EQ(LiveParticles(live()), 1);
    EXPECT_LT(game().screenShake, 10.0);
    EXPECT_EQ(hudState().pauseFlashCounter, 0);
}

class InGameCheatTest : public InGameFrameTest {
protected:
    void SetUp() override {
        InGameFrameTest::SetUp();
        // The cheat table is built so Choose can find its entries.
        buildCheatTable();
    }
    void TearDown() override {
        InGameFrameTest::TearDown();
    }
    // Turns an entry on and marks the menu delivered with a toggle on, as the cheat menu would
    // leave it.
    static void Choose(const char* key) {
        CheatMenu& menu = CheatMenu::GetInstance();
        menu.entries.find(StrCode(key)).value().state = true;
        menu.delivered = true;
        menu.anyToggleOn = true;
    }
};

TEST_F(InGameCheatTest, HealOpStatsAndDie) {
    StartStage1();
    // Heal refills HP to max and clears the dying and knocked-out flags.
    player().hp = 3000;
    player().flags |= kEntityDying | kEntityKnockedOut;
    Choose("heal");
    Frame();
    EXPECT_EQ(player().hp, 10000);
    EXPECT_EQ(player().flags & (kEntityDying | kEntityKnockedOut), 0u);

    // OPstats sets attack to 99999, HP and max HP to 20000, and damage cut to 995.
    Choose("OPstats");
    Frame();
    EXPECT_EQ(player().attackLevel, 99999);
    EXPECT_EQ(player().hp, 20000);
    EXPECT_EQ(player().maxHp, 20000);
    EXPECT_EQ(player().damageCut, 995);

    // Die does what the debug kill does: HP 0, dying, hitTimer 9999, the music fade and the
    // display level going to 0.
    Choose("die");
    Frame();
    EXPECT_EQ(player().hp, 0);
    EXPECT_TRUE(player().isDying());
    EXPECT_EQ(player().hitTimer, 9999);
    EXPECT_EQ(Layer(0).fadeTo, 0.0);
    EXPECT_EQ(hudState().displayLevelTo[0], 0.0);
}

TEST_F(InGameCheatTest, RewindStepsBackThroughTheRing) {
    // Rewind only acts with rewind_active on. The ring worlds are marked by power 100 + index.
    Choose("rewind_active");
    for (int i = 0; i < kRewindWorldCount; ++i) game().rewindWorlds[i]->player.power = 100 + i;
    // Index 1, with two stored steps.
    game().rewindIndex = 1;
    game().rewindCount = 2;
    Press(14);  // "debug-rewind": Backspace
    // One press copies the ring world at the index into the live world and steps both index and
    // count back by one.
    Frame();
    EXPECT_EQ(player().power, 101) << "the live world became the ring's world at the index";
    EXPECT_EQ(game().rewindIndex, 0);
    EXPECT_EQ(game().rewindCount, 1);
    Frame();
    EXPECT_EQ(game().rewindCount, 1) << "only when just pressed";
    // Released and run for a frame, so the next press is fresh again.
    Release(14);
    Frame();
    Press(14);
    Frame();
    // The second press uses world 0, and the index wraps backward.
    EXPECT_EQ(player().power, 100);
    EXPECT_EQ(game().rewindIndex, 3) << "0 steps back to 3";
    EXPECT_EQ(game().rewindCount, 0);
    Release(14);
    Frame();
    // With the count at 0, a press changes nothing.
    player().power = 7;
    Press(14);
    Frame();
    EXPECT_EQ(player().power, 7) << "an empty ring rewinds nothing";
}

}  // namespace
