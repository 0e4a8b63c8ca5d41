// Game initialisation, stage starts, the way back to the title, stage clears,
// the player snapshots and the asset-group tables.
#include "game/world/run/game_flow.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "engine/base/save_file_handler.h"
#include "engine/media/graph_control.h"
#include "engine/media/input_control.h"
#include "engine/shell/load_animator.h"
#include "game/hud/hud_state.h"
#include "game/stages/stage_backgrounds.h"
#include "game/world/looks/pattern_registry.h"
#include "game/world/progress/stage_records.h"
#include "game/world/run/asset_group_tables.h"
#include "tests/support/game_scene_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr StringCode kFlowerWhite = StrCode("flowerWhite");

// Runs on the real asset folder; SetUp clears the requested asset groups so each test sees only
// the groups its own calls request.
class GameFlowTest : public GameSceneFixture {
protected:
    GameFlowTest() : GameSceneFixture(CM_ASSET_DIR) {}
    void SetUp() override {
        GameSceneFixture::SetUp();
        GraphControl::GetInstance().requestedGroups.Clear();
    }

    Entity& player() { return live().player; }

    // A new run of the character on the difficulty in scenario 1.
    void NewRun(int characterType, int difficulty, StringCode loadout = 0) {
        game().setScenario(1, false);
        game().stage = 1;
        game().setCharacterType(characterType);
        game().setDifficulty(difficulty);
        game().loadoutItem = loadout;
        gameinit_game();
        gameinit_player(false);
        gameinit_finalize_and_start();
    }

    // Requested group numbers in ascending order, over every group the set can hold.
    static std::vector<int> RequestedGroups() {
        std::vector<int> out;
        const AssetGroupSet& set = GraphControl::GetInstance().requestedGroups;
        for (int g = 0; g < AssetGroupSet::kGroupCount; ++g) {
            if (set.Has(g)) out.push_back(g);
        }
        return out;
    }

    // gameinit_game writes the settings and game save files, so they go into this temporary
    // folder.
    TempDir dir{true};  // both save files are written here
};

// Max HP depends on character and difficulty, attack level and look on the character, and only
// character 2 has a pre-turn pattern.
TEST_F(GameFlowTest, PlayerByCharacterAndDifficulty) {
    struct Case {
        int type;
        int difficulty;
        int maxHp;
        int attackLevel;
        const char* family;
        const char* look;
        const char* preTurn;
        int colour;
    };
    const Case cases[] = {
        {0, kDifficultyEasy, 23000, 8, "velna", "ap_velna_playerchar", "", 0xFFFF00},
        {0, kDifficultyNormal, 20000, 8, "velna", "ap_velna_playerchar", "", 0xFFFF00},
        {0, kDifficultyHard, 15000, 8, "velna", "ap_velna_playerchar", "", 0xFFFF00},
        {1, kDifficultyEasy, 15000, 8, "bixie", "ap_bixie_playerchar", "", 0xBBFF00},
        {1, kDifficultyLunatic, 10000, 8, "bixie", "ap_bixie_playerchar", "", 0xBBFF00},
        {2, kDifficultyNormal, 12000, 5, "dorena", "ap_dorena_playerchar", "mp_player_dorena_pre", 0x00BBFF},
        {2, kDifficultyNightmare, 9000, 5, "dorena", "ap_dorena_playerchar", "mp_player_dorena_pre", 0x00BBFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("character " + std::to_string(c.type) + " difficulty " + std::to_string(c.difficulty));
        // Left-over values a new run has to clear; they are checked as 0 below.
        player().x = 2;
        player().power = 40;
        player().moveWork[3] = 7;
        NewRun(c.type, c.difficulty);
        const Entity& p = player();
        EXPECT_TRUE(p.isLive());
        EXPECT_EQ(p.maxHp, c.maxHp);
        EXPECT_EQ(p.hp, c.maxHp);
        EXPECT_EQ(p.attackLevel, c.attackLevel);
        EXPECT_EQ(p.kind, StrCode(c.family));
        EXPECT_EQ(p.movementKey, StrCode("mp_player"));
        EXPECT_EQ(p.animationKey, StrCode(c.look));
        // An empty preTurn string stands for "no key", which is 0.
        EXPECT_EQ(p.preTurnKey, *c.preTurn ? StrCode(c.preTurn) : 0);
        EXPECT_EQ(p.randomTag, c.colour);
        EXPECT_EQ(p.characterKind, c.type);
        EXPECT_EQ(p.difficulty, c.difficulty);
        EXPECT_EQ(p.itemTimer, 4);
        EXPECT_EQ(p.x, 0);
        EXPECT_EQ(p.prevX, 0);
        EXPECT_EQ(p.power, 0);
        EXPECT_EQ(p.moveWork[3], 0);
    }
}

// A kept player keeps HP, attack level, power and held item, but is put back at x 0 with itemTimer
// 4.
TEST_F(GameFlowTest, KeepingThePlayerKeepsItsHpLevelAndItem) {
    NewRun(0, kDifficultyNormal, StrCode("magnet"));
    player().hp = 4000;
    player().attackLevel = 19;
    player().power = 11;
    player().x = 1;
    player().itemTimer = 0;
    gameinit_player(true);
    EXPECT_EQ(player().hp, 4000);
    EXPECT_EQ(player().attackLevel, 19);
    EXPECT_EQ(player().power, 11);
    EXPECT_EQ(player().heldItem.code, StrCode("magnet"));
    EXPECT_EQ(player().x, 0);
    EXPECT_EQ(player().itemTimer, 4);
}

// A new player drops both snapshots and the run counters and fills holdAttemptRecord with -1.
TEST_F(GameFlowTest, NewPlayerClearsTheRunAndItsSnapshots) {
    NewRun(0, kDifficultyNormal);
    game().saveStageStartPlayer();
    game().saveBossStartPlayer();
    game().runDeaths = 3;
    game().stageDefeats = 2;
    game().holdAttemptRecord[4] = 9;
    game().holdHitCount = 4;
    game().holdHintRotation = 2;
    gameinit_player(false);
    EXPECT_FALSE(game().hasStageStartPlayer());
    EXPECT_FALSE(game().hasBossStartPlayer());
    EXPECT_EQ(game().runDeaths, 0);
    EXPECT_EQ(game().stageDefeats, 0);
    for (int32_t word : game().holdAttemptRecord) EXPECT_EQ(word, -1);
    EXPECT_EQ(game().holdHitCount, 0);
    EXPECT_EQ(game().holdHintRotation, 0);
}

// Each pass copies the game's generator before the call, so the copy's Range(500, 600) draw must
// match the player's damage cut, showing that the charm draws from game().rng once; 20 passes
// cover 20 successive draws.
TEST_F(GameFlowTest, CharmCutComesFromTheWorldGenerator) {
    for (int run = 0; run < 20; ++run) {
        RNG_XOR128 expected = game().rng;
        giveStartingItem(0, kCharmItemCode);
        EXPECT_EQ(player().damageCut, expected.Range(500, 600));
        EXPECT_GE(player().damageCut, 500);
        EXPECT_LT(player().damageCut, 600);
        EXPECT_EQ(player().heldItem.code, kCharmItemCode);
    }
    giveStartingItem(0, StrCode("magnet"));
    EXPECT_EQ(player().heldItem.code, StrCode("magnet"));
}

// The flower character takes its charge type and its wide, spear and multi levels from the
// flower's row.
TEST_F(GameFlowTest, FlowerCharacterTakesItsFlowerRow) {
    for (const StartingFlower& row : kStartingFlowers) {
        SCOPED_TRACE(row.item);
        NewRun(1, kDifficultyNormal, StrCode(row.item));
        EXPECT_EQ(player().heldItem.code, StrCode(row.item));
        EXPECT_EQ(player().chargeType, row.chargeType);
        EXPECT_EQ(player().wideLevel, row.wideLevel);
        EXPECT_EQ(player().spearLevel, row.spearLevel);
        EXPECT_EQ(player().multiLevel, row.multiLevel);
    }
    // Pins row 1 so an edit to the table shows up here.
    EXPECT_EQ(kStartingFlowers[1].chargeType, 1);
    EXPECT_EQ(kStartingFlowers[1].wideLevel, 2);

    // Not a flower: the flower character does not take it.
    NewRun(1, kDifficultyNormal, StrCode("magnet"));
    // A loadout that is not a flower leaves the flower character with no held item at all.
    EXPECT_EQ(player().heldItem.code, 0u);

    // The tutorials hand out the plain flower whatever the loadout.
    game().setScenario(0, false);
    game().loadoutItem = StrCode("flowerGraze");
    gameinit_player(false);
    EXPECT_EQ(player().heldItem.code, StrCode("flowerNormal"));
}

// The ice character holds a non-flower loadout with a cooldown of 150 and no charge type.
TEST_F(GameFlowTest, IceCharacterHoldsItsLoadoutWithoutAChargeType) {
    NewRun(2, kDifficultyNormal, StrCode("bomb"));
    EXPECT_EQ(player().heldItem.code, StrCode("bomb"));
    EXPECT_EQ(player().heldItem.cooldownLength, 150);
    EXPECT_EQ(player().chargeType, 0);
}

// gameinit_game registers the movement and animation patterns, writes both save files and resets
// the game object, shown by currentTurn being -1; keptColumnMin and keptColumnMax become -5 and
// 18, and the section counters are cleared.
TEST_F(GameFlowTest, GameInitRegistersThePatternsAndWritesBothSaveFiles) {
    game().keptColumnMin = 0;
    hudState().backgroundResetFlag = 0;
    game().sectionTurns = 5;
    game().missCountingOn = 1;
    gameinit_game();
    EXPECT_NE(PatternRegistry::GetInstance().movementMap().count(StrCode("mp_player")), 0u);
    EXPECT_NE(PatternRegistry::GetInstance().animationMap().count(StrCode("ap_velna_playerchar")), 0u);
    EXPECT_TRUE(std::filesystem::exists(dir.path() / kSettingsFileName));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / kGameSaveFileName));
    EXPECT_EQ(game().keptColumnMin, -5);
    EXPECT_EQ(game().keptColumnMax, 18);
    EXPECT_EQ(hudState().backgroundResetFlag, 1);
    EXPECT_EQ(game().sectionTurns, 0);
    EXPECT_EQ(game().missCountingOn, 0);
    EXPECT_EQ(game().currentTurn, -1) << "the game object was reset";
}

// A debug key acts only on the frame it goes down: after one pumped frame it sets Hard and logs
// one keydown line, and after a second frame it is held, so Easy stays.
TEST_F(GameFlowTest, DebugDifficultyKeysActWhenJustPressed) {
    BindDebugKey("debug-difficulty-HARD", kPad9);
    Press(kPad9);
    Pump(1);
    gameinit_game();
    EXPECT_EQ(game().difficulty, kDifficultyHard);
    const std::vector<std::string> lines = log.MessagesFrom("gameinit_game");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("keydown [`debug-difficulty-HARD`]: 1."), std::string::npos);

    game().setDifficulty(kDifficultyEasy);
    Pump(1);  // held two frames
    gameinit_game();
    EXPECT_EQ(game().difficulty, kDifficultyEasy);
}

// Finalising requests stage 1 with its song, first beat 1, turn limit 344 and spawners, fades the
// display levels toward {1, 1, 0, 1} over 60 frames, and moves the field origin from 400 to 225
// with originMoveActive cleared.
TEST_F(GameFlowTest, FinalizeRequestsTheStageAndBringsTheFieldIn) {
    NewRun(0, kDifficultyNormal);
    game().fieldOriginX = 400.0;
    hudState().originMoveActive = 1;
    gameinit_finalize_and_start();
    const SectionStartRequest& r = game().sectionStartRequest;
    EXPECT_EQ(game().sectionStartPending, 1);
    EXPECT_EQ(r.bgm[0], StrCode("stage1"));
    EXPECT_EQ(r.firstBeat, 1);
    EXPECT_EQ(r.turnLimit, 344);
    EXPECT_EQ(r.spawnerMovementKey, StrCode("mp_spawner_sc1_stage1"));
    EXPECT_EQ(r.spawnerAnimationKey, StrCode("ap_spawner_sc1_stage1"));
    EXPECT_EQ(r.skipMusic, 0);
    const double to[4] = {1.0, 1.0, 0.0, 1.0};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(hudState().displayLevelTo[i], to[i]) << i;
    EXPECT_EQ(hudState().displayLevelFrames, 60);
    EXPECT_EQ(game().fieldOriginX, 225.0);
    EXPECT_EQ(hudState().originMoveActive, 0);
}

// A debug-stage key held while a run starts sends it to that stage with a higher attack level; key
// 9 goes to stage 999, the staff roll, which takes no stage-start snapshot.
TEST_F(GameFlowTest, DebugStageKeysStartAnotherStageWithItsLevel) {
    struct Case {
        const char* key;
        int characterType;
        int stage;
        int attackLevel;
        StringCode song;
    };
    const Case cases[] = {
        {"debug-stage-3", 0, 3, 13, StrCode("stage3")},
        {"debug-stage-4", 1, 4, 15, StrCode("stage4")},
        {"debug-stage-2", 2, 2, 5, StrCode("stage2")},  // the ice character's level comes from its ice points
        {"debug-stage-9", 0, 999, 8, StrCode("staffroll")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        ReleaseKeys();
        BindDebugKey(c.key, kPad7);
        Press(kPad7);
        Pump(1);
        log.Clear();
        NewRun(c.characterType, kDifficultyNormal);
        EXPECT_EQ(game().stage, c.stage);
        EXPECT_EQ(player().attackLevel, c.attackLevel);
        EXPECT_EQ(game().sectionStartRequest.bgm[0], c.song);
        EXPECT_EQ(game().hasStageStartPlayer(), c.stage != 999);
        EXPECT_EQ(log.MessagesFrom("gameinit_finalize_and_start").size(), 1u);
        // Unbinding the key keeps it from firing in the next case, which binds a different key to
        // the same pad.
        InputControl::GetInstance().GetGameInput(c.key)->current.keyIds[0] = -1;
    }
}

// A scenario of -1 keeps the current scenario, scenario 0 runs a tutorial and leaves scenario and
// stage at 0, and a stage with no entry requests nothing; tutorials and the staff roll have no
// turn limit (-1), and starting at the boss sets skipMusic.
TEST_F(GameFlowTest, StartStageModes) {
    struct Case {
        const char* name;
        int scenarioBefore;
        int scenario, stage;
        bool atBoss;
        int scenarioAfter, stageAfter;
        const char* movementKey;  // null: nothing requested
        const char* song;
        int turnLimit;
        int skipMusic;
    };
    const Case cases[] = {
        {"tutorial 1", 1, 0, 1, false, 0, 0, "mp_spawner_TUTORIAL1", "title", -1, 0},
        {"tutorial 1 as stage 0", 2, 0, 0, false, 0, 0, "mp_spawner_TUTORIAL1", "title", -1, 0},
        {"tutorial 2", 1, 0, 2, false, 0, 0, "mp_spawner_TUTORIAL2", "title", -1, 0},
        {"no tutorial 3", 1, 0, 3, false, 0, 0, nullptr, nullptr, 0, 0},
        {"staff roll keeps the scenario", 2, -1, 999, false, 2, 999, "mp_spawner_STAFFROLL_STAGE", "staffroll", -1, 0},
        {"a stage", 1, 2, 3, false, 2, 3, "mp_spawner_sc2_stage3", "sc2-stage3", 451, 0},
        {"a stage at its boss", 1, -1, 4, true, 1, 4, "mp_spawner_sc1_stage4", "stage4", 415, 1},
        {"the side scenario", 1, 101, 2, false, 101, 2, "mp_spawner_sd1_stage2", "sd1-stage2", 437, 0},
        {"a stage outside the table", 1, 1, 5, false, 1, 5, nullptr, nullptr, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game().scenario = c.scenarioBefore;
        game().stage = 1;
        game().sectionStartPending = 0;
        game().training = 1;
        game().startStage(c.scenario, c.stage, c.atBoss);
        EXPECT_EQ(game().scenario, c.scenarioAfter);
        EXPECT_EQ(game().stage, c.stageAfter);
        EXPECT_EQ(game().sectionStartPending, c.movementKey != nullptr);
        // Every start leaves practice except the staff roll, which keeps training at 1.
        EXPECT_EQ(game().training, c.stage == 999 ? 1 : 0) << "a stage start leaves practice";
        if (c.movementKey == nullptr) continue;
        const SectionStartRequest& r = game().sectionStartRequest;
        EXPECT_EQ(r.spawnerMovementKey, StrCode(c.movementKey));
        EXPECT_EQ(r.bgm[0], StrCode(c.song));
        EXPECT_EQ(r.turnLimit, c.turnLimit);
        EXPECT_EQ(r.skipMusic, c.skipMusic);
    }
}

// startTraining(0) plays the song already on BGM layer 0, while a nonzero code names the song; the
// practice spawners are used with first beat 0 and no turn limit.
TEST_F(GameFlowTest, StartTrainingOnTheRunningSongOrItsOwn) {
    SoundControl::GetInstance().bgmLayers[0].key = StrCode("boss1-tovia");
    game().trainingScenario = 1;
    game().trainingStage = 99;
    game().startTraining(0);
    EXPECT_EQ(game().scenario, 1);
    EXPECT_EQ(game().stage, 99);
    EXPECT_EQ(game().training, 1);
    const SectionStartRequest& r = game().sectionStartRequest;
    EXPECT_EQ(r.bgm[0], StrCode("boss1-tovia"));
    EXPECT_EQ(r.spawnerMovementKey, StrCode("mp_spawner_practiceMode"));
    EXPECT_EQ(r.spawnerAnimationKey, StrCode("ap_spawner_practiceMode"));
    EXPECT_EQ(r.firstBeat, 0);
    EXPECT_EQ(r.turnLimit, -1);
    game().startTraining(StrCode("stage2"));
    // r is a reference, so it shows the request the second call made.
    EXPECT_EQ(r.bgm[0], StrCode("stage2"));
    // Clears the layer key for later tests.
    SoundControl::GetInstance().bgmLayers[0].key = 0;
}

// Keeping practice leaves training at 1; without it training and trainingStage are cleared,
// trainingMode goes to 1, medalsQualified to 1 and trainingBgmId to 0.
TEST_F(GameFlowTest, SetScenarioClearsPracticeUnlessKept) {
    game().training = 1;
    game().trainingStage = 3;
    game().trainingMode = 0;
    game().trainingBgmId = 5;
    game().setScenario(2, true);
    EXPECT_EQ(game().scenario, 2);
    EXPECT_EQ(game().training, 1);
    game().setScenario(1, false);
    EXPECT_EQ(game().scenario, 1);
    EXPECT_EQ(game().training, 0);
    EXPECT_EQ(game().trainingStage, 0);
    EXPECT_EQ(game().trainingMode, 1);
    EXPECT_EQ(game().medalsQualified, 1);
    EXPECT_EQ(game().trainingBgmId, 0u);
}

// Going back from practice requests no groups and sets no request; from a run, the run's groups 20
// and 102 are dropped, groups 0 to 5 are requested with unload and async loading, and the in-game
// load animator's frame counter starts over.
TEST_F(GameFlowTest, GoingBackToTitle) {
    GraphControl& graph = GraphControl::GetInstance();
    graph.requestPending = graph.unloadOthers = graph.loadAsync = 0;
    LoadAnimator_Ingame::GetInstance().frameCounter = 77;
    EXPECT_EQ(GoingBackToTitle(true), 0);
    EXPECT_EQ(log.MessagesFrom("GoingBackToTitle"), std::vector<std::string>{"Going back from practice mode"});
    EXPECT_TRUE(RequestedGroups().empty());
    EXPECT_EQ(graph.requestPending, 0);

    // The run's groups are released: only the resident ones and the menus' stay.
    graph.requestedGroups.Set(20);
    graph.requestedGroups.Set(102);
    EXPECT_EQ(GoingBackToTitle(false), 0);
    EXPECT_EQ(RequestedGroups(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(graph.requestPending, 1);
    EXPECT_EQ(graph.unloadOthers, 1);
    EXPECT_EQ(graph.loadAsync, 1);
    EXPECT_EQ(LoadAnimator_Ingame::GetInstance().frameCounter, 0);
}

// A flower clear resets attackMultiplier to 1.0, raises maxHp and hp, clears the section counters,
// records the clear, and counts it; the second counted clear unlocks the microskill.
TEST_F(GameFlowTest, StageClearOfTheFlowerCharacter) {
    NewRun(1, kDifficultyNormal, kFlowerWhite);
    player().hp = 5000;
    player().attackMultiplier = 2.5;
    game().flowerCountShown = 0;
    game().sectionTurns = 9;
    game().stageDefeats = 2;
    game().onStageClear();
    EXPECT_EQ(player().maxHp, 13000);
    EXPECT_EQ(player().hp, 6000);
    EXPECT_EQ(player().attackMultiplier, 1.0);
    EXPECT_EQ(game().flowerClearCount, 1);
    EXPECT_EQ(game().sectionTurns, 0);
    EXPECT_EQ(game().stageDefeats, 0);
    EXPECT_EQ(GameStore().GetInt(kStageClearsCategory, stageRecordCode(1, 1, kDifficultyNormal)), 1);
    EXPECT_TRUE(Unlocks().empty());

    game().onStageClear();
    EXPECT_EQ(game().flowerClearCount, 2);
    EXPECT_EQ(Unlocks(), std::vector<StringCode>{StrCode("sc2-flower-microskill")});

    // A clear that showed a stacked count is not counted and resets flowerCountShown to 0.
    game().flowerCountShown = 1;
    game().onStageClear();
    EXPECT_EQ(game().flowerClearCount, 2) << "a clear that showed a stacked count does not count";
    EXPECT_EQ(game().flowerCountShown, 0);
}

// Restoring with slide sets prevX and prevY to where the player stood and x and y to the
// snapshot's cell, clears the guard flag and the work arrays, and drops the boss snapshot.
// Restoring without slide keeps the live position, flags and work values and drops nothing.
TEST_F(GameFlowTest, SnapshotRestoreWithAndWithoutSlide) {
    NewRun(0, kDifficultyNormal);
    player().power = 12;
    player().hp = 7000;
    game().saveStageStartPlayer();
    game().saveBossStartPlayer();

    player().x = 2;
    player().y = 1;
    player().prevX = 1;
    player().prevY = 1;
    player().power = 3;
    player().hp = 2000;
    player().flags |= kEntityGuarded;
    player().moveWork[5] = 44;
    player().animWorkReal[19] = 2.5;

    game().restoreStageStartPlayer(true);
    EXPECT_EQ(player().power, 12);
    EXPECT_EQ(player().hp, 7000);
    EXPECT_EQ(player().prevX, 2) << "it slides from where it stood";
    EXPECT_EQ(player().prevY, 1);
    EXPECT_EQ(player().x, 0);
    EXPECT_EQ(player().y, 0);
    EXPECT_EQ(player().flags & kEntityGuarded, 0u);
    EXPECT_EQ(player().moveWork[5], 0);
    EXPECT_FALSE(game().hasBossStartPlayer()) << "the boss snapshot is dropped";

    game().saveBossStartPlayer();
    player().x = -2;
    player().prevX = -1;
    player().power = 3;
    player().flags |= kEntityGuarded;
    player().moveWork[5] = 44;
    player().animWorkReal[19] = 2.5;
    game().restoreBossStartPlayer(false);
    EXPECT_EQ(player().power, 12);
    EXPECT_EQ(player().x, -2) << "without slide the live cell stays";
    EXPECT_EQ(player().prevX, -1);
    EXPECT_NE(player().flags & kEntityGuarded, 0u);
    EXPECT_EQ(player().moveWork[5], 44);
    EXPECT_EQ(player().animWorkReal[19], 2.5);
    EXPECT_TRUE(game().hasBossStartPlayer()) << "restoring the boss snapshot drops nothing";
}

// While simulating is 1, none of these calls changes the player, the snapshots, the request, the
// scenario, training, max HP, the flower count or the display levels.
TEST_F(GameFlowTest, NothingChangesTheRunWhileSimulating) {
    NewRun(1, kDifficultyNormal, kFlowerWhite);
    player().power = 5;
    game().saveStageStartPlayer();
    const Entity before = player();
    game().sectionStartPending = 0;
    game().simulating = 1;
    game().saveStageStartPlayer();
    game().saveBossStartPlayer();
    player().power = 9;
    game().restoreStageStartPlayer(true);
    game().startStage(2, 3, false);
    game().startTraining(StrCode("stage2"));
    game().onStageClear();
    hudState().setDisplayLevels(0.0, 0.0, 0.0, 0.0, 0);
    game().simulating = 0;
    EXPECT_EQ(player().power, 9);
    EXPECT_EQ(game().stageStartPlayer.power, 5);
    EXPECT_FALSE(game().hasBossStartPlayer());
    EXPECT_EQ(game().sectionStartPending, 0);
    EXPECT_EQ(game().scenario, 1);
    EXPECT_EQ(game().training, 0);
    EXPECT_EQ(player().maxHp, before.maxHp);
    EXPECT_EQ(game().flowerClearCount, 0);
    EXPECT_EQ(hudState().displayLevel[0], 1.0);
}

// reinitKeepPlayer keeps the live player and requests the current stage; reinitBossRushRetry
// restores the snapshot's power 6; reinitNewGame clears the player and the snapshot.
TEST_F(GameFlowTest, ReinitOperations) {
    NewRun(0, kDifficultyNormal);
    player().power = 6;
    game().saveStageStartPlayer();
    player().power = 1;
    game().stage = 2;
    reinitKeepPlayer();
    EXPECT_EQ(player().power, 1) << "the caller restores a snapshot itself";
    EXPECT_EQ(game().sectionStartRequest.bgm[0], StrCode("stage2"));

    game().stage = 99;
    reinitBossRushRetry();
    EXPECT_EQ(player().power, 6);

    reinitNewGame();
    EXPECT_EQ(player().power, 0);
    EXPECT_FALSE(game().hasStageStartPlayer());

    // With the snapshot reset, a retry takes one from the live player instead of restoring it.
    game().stageStartPlayer.reset(0);
    player().power = 4;
    reinitBossRushRetry();
    EXPECT_TRUE(game().hasStageStartPlayer()) << "without one the snapshot is taken";
    EXPECT_EQ(game().stageStartPlayer.power, 4);
}

// On practice stage 99 in training, a new player takes a stage-start snapshot, and a kept player
// is restored from it, so the edited power 33 comes back.
TEST_F(GameFlowTest, TrainingInThePracticeStageRestoresOrTakesTheSnapshot) {
    NewRun(0, kDifficultyNormal);
    game().stage = 99;
    game().training = 1;
    gameinit_player(false);
    EXPECT_TRUE(game().hasStageStartPlayer());
    game().stageStartPlayer.power = 33;
    gameinit_player(true);
    EXPECT_EQ(player().power, 33);
}

// Each case clears the set, calls one table function and compares the groups it requested; the
// lambdas let the one-argument functions share the two-argument signature.
TEST_F(GameFlowTest, AssetGroupTables) {
    struct Case {
        const char* name;
        void (*require)(int, int);
        int a, b;
        std::vector<int> groups;
    };
    const Case cases[] = {
        {"character 0", [](int a, int) { requireCharacterAssetGroups(a); }, 0, 0, {2, 3, 4, 5, 6, 20, 100, 101}},
        {"character 1", [](int a, int) { requireCharacterAssetGroups(a); }, 1, 0, {2, 3, 4, 5, 6, 20, 100, 101}},
        {"character 2", [](int a, int) { requireCharacterAssetGroups(a); }, 2, 0, {2, 3, 4, 5, 6, 20, 101, 104}},
        {"character 3", [](int a, int) { requireCharacterAssetGroups(a); }, 3, 0, {2, 3, 4, 5, 6, 20, 101, 110}},
        {"character 9", [](int a, int) { requireCharacterAssetGroups(a); }, 9, 0, {2, 3, 4, 5, 6}},
        {"stage 1-1", requireStageAssetGroups, 1, 1, {20, 100, 102}},
        {"stage 1-4", requireStageAssetGroups, 1, 4, {23, 100, 106}},
        {"stage 1-99", requireStageAssetGroups, 1, 99, {100, 102, 103, 104, 106}},
        {"stage 2-3", requireStageAssetGroups, 2, 3, {26, 101, 108}},
        {"stage 2-99", requireStageAssetGroups, 2, 99, {101, 105, 106, 107, 108, 109}},
        {"stage 2-5", requireStageAssetGroups, 2, 5, {}},
        {"stage 101-1", requireStageAssetGroups, 101, 1, {}},
        // A run holds its scenario's shared groups and the stage's own.
        {"run 1-1", requireRunAssetGroups, 1, 1, {6, 20, 100, 102, 105}},
        {"run 1-3", requireRunAssetGroups, 1, 3, {6, 22, 100, 104, 105}},
        {"run 2-2", requireRunAssetGroups, 2, 2, {6, 25, 101, 105, 107}},
        {"run 2-4", requireRunAssetGroups, 2, 4, {6, 27, 101, 105, 109}},
        // Outside 1..4, and on the side scenario, the whole scenario's.
        {"run 1-0", requireRunAssetGroups, 1, 0, {6, 20, 21, 22, 23, 100, 102, 103, 104, 105, 106}},
        {"run 2-99", requireRunAssetGroups, 2, 99, {6, 24, 25, 26, 27, 101, 105, 107, 108, 109}},
        {"run 101-3", requireRunAssetGroups, 101, 3, {6, 20, 29, 107, 110, 111}},
        {"run 3-1", requireRunAssetGroups, 3, 1, {}},
        {"run 0-1", requireRunAssetGroups, 0, 1, {}},
        {"scene 105", [](int a, int) { requireSceneAssetGroups(a); }, 105, 0, {2, 3, 4, 5, 23, 405}},
        {"scene 7", [](int a, int) { requireSceneAssetGroups(a); }, 7, 0, {2, 3, 4, 5, 23, 397}},
        {"scene 100", [](int a, int) { requireSceneAssetGroups(a); }, 100, 0, {2, 3, 4, 5, 23}},
        // A practice run goes back to the training menu with the menus' groups
        // still loaded, and draws the run sheets and its stage's.
        {"training 1-2", requireTrainingAssetGroups, 1, 2, {2, 3, 4, 5, 6, 21, 100, 103}},
        {"training 2-99", requireTrainingAssetGroups, 2, 99, {2, 3, 4, 5, 6, 101, 105, 106, 107, 108, 109}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GraphControl::GetInstance().requestedGroups.Clear();
        c.require(c.a, c.b);
        EXPECT_EQ(RequestedGroups(), c.groups);
    }
    // Groups are only added.
    GraphControl::GetInstance().requestedGroups.Clear();
    GraphControl::GetInstance().requestedGroups.Set(7);
    requireStageAssetGroups(2, 3);
    EXPECT_EQ(RequestedGroups(), (std::vector<int>{7, 26, 101, 108}));
    // A mode that starts keeps only the resident groups of the one before.
    requireOnlyResidentAssetGroups();
    EXPECT_EQ(RequestedGroups(), (std::vector<int>{0, 1}));
    requireMenuAssetGroups();
    EXPECT_EQ(RequestedGroups(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    // The menus leave the run sheets unloaded; every run mode asks for them.
    EXPECT_FALSE(GraphControl::GetInstance().requestedGroups.Has(kRunSheetsGroup));
}

// Playing on into the next stage swaps the stage's sheets between two frames:
// the request releases the stage before's groups and loads the next one's
// without loading frames; a restart of the same stage asks for nothing.
TEST_F(GameFlowTest, StageStartsRequestOnlyTheirStagesGroups) {
    GraphControl& graph = GraphControl::GetInstance();
    NewRun(0, kDifficultyNormal);
    requireOnlyResidentAssetGroups();
    requireRunAssetGroups(1, 1);
    graph.requestPending = graph.unloadOthers = graph.loadAsync = 0;

    game().startStage(1, 1, false);
    EXPECT_EQ(graph.requestPending, 0) << "the stage's groups were requested already";

    game().startStage(1, 2, false);
    EXPECT_EQ(RequestedGroups(), (std::vector<int>{0, 1, 6, 21, 100, 103, 105}));
    EXPECT_EQ(graph.requestPending, 1);
    EXPECT_EQ(graph.unloadOthers, 1);
    EXPECT_EQ(graph.loadAsync, 0);

    // A run started from the menus this frame keeps its loading animation.
    graph.requestPending = 1;
    graph.loadAsync = 1;
    game().startStage(2, 3, false);
    EXPECT_EQ(RequestedGroups(), (std::vector<int>{0, 1, 6, 26, 101, 105, 108}));
    EXPECT_EQ(graph.loadAsync, 1);

    // The game over's new game goes back to stage 1.
    graph.requestPending = graph.unloadOthers = graph.loadAsync = 0;
    game().startStage(2, 1, false);
    EXPECT_EQ(RequestedGroups(), (std::vector<int>{0, 1, 6, 24, 101, 105}));
    EXPECT_EQ(graph.requestPending, 1);

    // A tutorial's stage start leaves the groups its own request made.
    requireOnlyResidentAssetGroups();
    requireCharacterAssetGroups(0);
    graph.requestPending = 0;
    game().startStage(0, 1, false);
    EXPECT_EQ(RequestedGroups(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 20, 100, 101}));
    EXPECT_EQ(graph.requestPending, 0);
}

}  // namespace
