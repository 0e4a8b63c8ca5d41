// The main loop run whole, in a child process per case (the loop starts and
// shuts down the kit itself), with the game's scenes replaced by scripts that
// record what the loop asks of them.
#include "engine/shell/main_loop.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/base/save_file_handler.h"
#include "engine/media/achievement_registry.h"
#include "engine/media/button_prompt.h"
#include "engine/media/graph_control.h"
#include "engine/media/input_control.h"
#include "engine/shell/frame_steps.h"
#include "game/assembly/scene_entry_table.h"
#include "game/scenes/ending_choice.h"
#include "kit/time.h"
#include "kit/virtual_input.h"
#include "tests/support/scene_transition_names.h"
#include "tests/support/scripted_scene_entries.h"
#include "tests/support/steam_test_double.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// What the child saw: its log lines and the calls the loop made.
std::vector<std::string> childEvents;
void Record(const std::string& event) { childEvents.push_back(event); }

struct ChildRun {
    int exitCode = 0;
    std::vector<std::string> events;  // calls and log lines, in order

    int Count(const std::string& text) const {
        int n = 0;
        for (const std::string& e : events) n += e.find(text) != std::string::npos;
        return n;
    }
    bool Has(const std::string& text) const { return Count(text) > 0; }
    // The kit times (us) the scripted menu noted with " @", in call order.
    std::vector<int64_t> MenuStamps() const {
        std::vector<int64_t> stamps;
        for (const std::string& e : events) {
            const size_t at = e.find(" @");
            if (e.rfind("main_menu", 0) == 0 && at != std::string::npos) stamps.push_back(std::stoll(e.substr(at + 2)));
        }
        return stamps;
    }
    // Index of the first event containing `text`; -1 when none does.
    int IndexOf(const std::string& text) const {
        for (size_t i = 0; i < events.size(); ++i) {
            if (events[i].find(text) != std::string::npos) return static_cast<int>(i);
        }
        return -1;
    }
};

// The child's scenes: the game's, with the calls a test replaces.
ScriptedSceneEntries* childScenes = nullptr;
ScriptedSceneEntries::Calls& Scripted() { return childScenes->replaced; }

// Runs `script` (which sets up the entries and then runs WinMain) in a child
// in `dir`, with the asset tree linked in, under virtual time.
ChildRun RunChild(const fs::path& dir, int maxFrames, const std::function<int()>& script) {
    const fs::path events = dir / "events.txt";
    const pid_t pid = fork();
    if (pid == 0) {
        fs::current_path(dir);
        setenv("KIT_MAX_FRAMES", std::to_string(maxFrames).c_str(), 1);
        Log::SetCapture([](const std::string& line) { Record(line.substr(0, line.size() - 1)); });
        GameSceneEntries gameScenes;
        ScriptedSceneEntries scripted(gameScenes);
        childScenes = &scripted;
        const int code = script();
        std::ofstream out(events);
        for (const std::string& e : childEvents) out << e << '\n';
        out.close();
        _exit(code & 0xff);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ChildRun run;
    run.exitCode = WIFEXITED(status) ? static_cast<int8_t>(WEXITSTATUS(status)) : 1000;
    std::ifstream in(events);
    for (std::string line; std::getline(in, line);) run.events.push_back(line);
    return run;
}

int RunWinMain(const char* commandLine = "") { return WinMain(commandLine); }

// An asset tree for one run in `dir`: the generated tree's folders linked in,
// except those named in `copied`, which are real copies the test may change.
void MakeAssetTree(const fs::path& dir, std::initializer_list<const char*> copied) {
    fs::create_directory(dir / "asset");
    for (const fs::directory_entry& entry : fs::directory_iterator(CM_ASSET_DIR)) {
        const std::string name = entry.path().filename().string();
        const fs::path target = dir / "asset" / name;
        bool copy = false;
        for (const char* c : copied) copy = copy || name == c;
        if (copy) {
            fs::copy(entry.path(), target, fs::copy_options::recursive);
        } else {
            fs::create_directory_symlink(entry.path(), target);
        }
    }
}

// Writes one of the two save files holding the given ints under (code of
// name, 0), as the game writes them.
void WriteStoreFile(const fs::path& file, std::initializer_list<std::pair<const char*, int32_t>> ints) {
    SaveFileHandler store;
    for (const auto& [name, value] : ints) store.GetInt(StrCode(name), 0) = value;
    ASSERT_GT(store.Serialize(), 0);
    ASSERT_TRUE(store.WriteToFile(file.c_str()));
}

using enum SceneTransition;

// Scripted transitions: each call returns the next one, then the last one.
struct Script {
    std::vector<SceneTransition> results;
    size_t next = 0;
    SceneTransition operator()() {
        const SceneTransition r = results.empty() ? Stay : results[std::min(next, results.size() - 1)];
        ++next;
        return r;
    }
};
Script menuScript, gameScript, endingScript;

void RecordCalls(ScriptedSceneEntries::Calls& e) {
    e.main_menu = [](DrawField*) {
        const SceneTransition r = menuScript();
        Record("main_menu -> " + SceneTransitionName(r) + " @" + std::to_string(kit::NowUs()));
        return r;
    };
    e.game = [](DrawField*) {
        const SceneTransition r = gameScript();
        Record("game -> " + SceneTransitionName(r));
        return r;
    };
    e.playEndingScene = [](DrawField*, StringCode id) {
        if (id != 0) {
            std::ostringstream s;
            s << "playEndingScene " << std::hex << id;
            Record(s.str());
            return Stay;
        }
        const SceneTransition r = endingScript();
        Record("playEndingScene 0 -> " + SceneTransitionName(r));
        return r;
    };
    e.gameinit_game = [] { Record("gameinit_game"); };
    e.gameinit_player = [](bool keep) { Record(std::string("gameinit_player ") + (keep ? "true" : "false")); };
    e.gameinit_finalize_and_start = [] { Record("gameinit_finalize_and_start"); };
    e.clearWorlds = [] { Record("clearWorlds"); };
    e.startTrainingRun = [] { Record("startTrainingRun"); };
    e.startStage = [](int scenario, int stage, int atBoss) {
        Record("startStage " + std::to_string(scenario) + " " + std::to_string(stage) + " " + std::to_string(atBoss));
    };
}

class MainLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directory_symlink(CM_ASSET_DIR, dir.path() / "asset");
    }
    bool Exists(const char* name) const { return fs::exists(dir.path() / name); }

    TempDir dir;
};

constexpr StringCode kAchievementCode = StrCode("CLEAR_SCENARIO1");

// Notes the prompts left from the last frame and the strip's width, then
// asks for one prompt.
void RecordPrompts() {
    ButtonPromptList& list = ButtonPromptList::GetInstance();
    Record("prompts " + std::to_string(list.prompts.size()) + " slide " + std::to_string(static_cast<int>(list.slide)) +
           (list.stripScreen != 0 ? " strip built" : ""));
    ButtonPrompt::Request(StrCode("ok"), StrCode("ok"));
}

TEST_F(MainLoopTest, QuitFromTheMenuFinishesTheFrameAndWritesBothFiles) {
    const ChildRun run = RunChild(dir.path(), 400, [] {
        ScriptedSceneEntries::Calls& e = Scripted();
        RecordCalls(e);
        menuScript = {{Stay, Stay, Quit}};
        // An achievement pop-up announced in the first frame ages once a
        // frame after the scene; the button prompts asked for in a frame are
        // drawn (the strip slides in) and gone by the next.
        e.main_menu = [](DrawField*) {
            const AchievementAnnouncerBase* announcer = AchievementRegistry::GetInstance().announcer;
            if (announcer->popups.empty()) {
                AchievementRegistry::GetInstance().announcer->Announce(kAchievementCode);
            }
            Record("pop-up age " + std::to_string(announcer->popups.front().age));
            RecordPrompts();
            const SceneTransition r = menuScript();
            Record("main_menu -> " + SceneTransitionName(r));
            return r;
        };
        return RunWinMain();
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.Count("main_menu ->"), 3);
    for (int age : {0, 1, 2}) EXPECT_TRUE(run.Has("pop-up age " + std::to_string(age))) << age;
    EXPECT_EQ(run.Count("prompts 0 slide 0"), 1) << "nothing drawn before the first frame";
    EXPECT_EQ(run.Count("prompts 0 slide "), 3) << "the list is emptied every frame";
    EXPECT_EQ(run.Count(" strip built"), 3) << "by the load sequence";
    EXPECT_TRUE(run.Has("終了します。お疲れ様でした"));
    EXPECT_TRUE(Exists("settings.dat"));
    EXPECT_TRUE(Exists("game_Save.wbq"));
    EXPECT_FALSE(run.Has("Log_DebugKey")) << "no debug input is registered by default";
    // The start-up ran the game's initialisation once before the first frame.
    EXPECT_LT(run.IndexOf("gameinit_finalize_and_start"), run.IndexOf("main_menu ->"));
}

TEST_F(MainLoopTest, LoadingLastsASecondAndFramesAreOneSixtiethApart) {
    const ChildRun run = RunChild(dir.path(), 400, [] {
        RecordCalls(Scripted());
        menuScript = {{Stay, Stay, Stay, Stay, Quit}};
        return RunWinMain();
    });
    ASSERT_EQ(run.exitCode, 0);
    const std::vector<int64_t> stamps = run.MenuStamps();
    ASSERT_EQ(stamps.size(), 5u);
    EXPECT_GE(stamps[0], 1000 * 1000) << "the first frame comes after the loading screen's second";
    // Then the pictures slide out, one step a frame from 21 (virtual time
    // stands still before the loading screen's first paced frame).
    const double closingFrames = (stamps[0] - 1000 * 1000) / 16666.0;
    EXPECT_GE(closingFrames, 20.0);
    EXPECT_LE(closingFrames, 24.0);
    // Pacing starts its schedule at the first frame's end and lets a frame run
    // up to 10 ms early, so the steady spacing shows from the third frame on.
    for (size_t i = 3; i < stamps.size(); ++i) EXPECT_NEAR(stamps[i] - stamps[i - 1], 16666, 1) << i;
}

TEST_F(MainLoopTest, SceneTransitionsSwitchScenesAndRunTheGameSteps) {
    struct Case {
        const char* name;
        std::vector<SceneTransition> menu, game, ending;
        int scenario, character, alternativeFlag;
        std::vector<std::string> expected;  // in this order, after start-up
    };
    // Every script ends back on the menu with a quit, so each run is short.
    const std::vector<Case> cases = {
        {"new run", {StartRun, Quit}, {Stay, BackToTitle}, {Stay}, 0, 0, 0,
         {"main_menu -> StartRun", "gameinit_game", "gameinit_player false", "gameinit_finalize_and_start",
          "game -> Stay"}},
        {"tutorial run", {StartRunAtSetStage, Quit}, {Stay, BackToTitle}, {Stay}, 0, 0, 0,
         {"main_menu -> StartRunAtSetStage", "gameinit_game", "gameinit_player false", "gameinit_finalize_and_start",
          "clearWorlds", "startStage -1 -1 0", "game -> Stay"}},
        {"training run", {StartTrainingRun, Quit}, {Stay, BackToTitle}, {Stay}, 0, 0, 0,
         {"main_menu -> StartTrainingRun", "startTrainingRun", "game -> Stay"}},
        {"back to title", {StartRun, Stay, Quit}, {BackToTitle}, {Stay}, 0, 0, 0,
         {"game -> BackToTitle", "main_menu -> Stay"}},
        {"scenario 101 with the wrong character: no ending, staff roll", {StartRun, Quit},
         {PlayRunEnding, Stay, BackToTitle}, {StartStaffRoll}, 101, 0, 0,
         {"game -> PlayRunEnding", "playEndingScene 0 -> StartStaffRoll", "clearWorlds", "startStage 1 999 0",
          "game -> Stay"}},
        {"scenario 1 ending", {StartRun, Quit}, {PlayRunEnding, BackToTitle}, {StartStaffRoll}, 1, 0, 0,
         {"game -> PlayRunEnding", "playEndingScene 725cce0849181977"}},
        {"scenario 2, flag 1", {StartRun, Quit}, {PlayRunEnding, BackToTitle}, {StartStaffRoll}, 2, 1, 1,
         {"game -> PlayRunEnding", "playEndingScene bf030d674bfebbd6"}},
        {"scenario 2, flag 2", {StartRun, Quit}, {PlayRunEnding, BackToTitle}, {StartStaffRoll}, 2, 1, 2,
         {"game -> PlayRunEnding", "playEndingScene 725cfd59bc7c6314"}},
        {"scenario 101 ending", {StartRun, Quit}, {PlayRunEnding, BackToTitle}, {StartStaffRoll}, 101, 2, 0,
         {"game -> PlayRunEnding", "playEndingScene bdfe82c380ee3424"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir caseDir;
        fs::create_directory_symlink(CM_ASSET_DIR, caseDir.path() / "asset");
        const ChildRun run = RunChild(caseDir.path(), 400, [&c] {
            ScriptedSceneEntries::Calls& e = Scripted();
            RecordCalls(e);
            menuScript = {c.menu};
            gameScript = {c.game};
            endingScript = {c.ending};
            GameStore().GetInt(kAlternativeEndingCategory, kAlternativeEndingKey) = c.alternativeFlag;
            static int scenario, character;
            scenario = c.scenario;
            character = c.character;
            e.runScenario = [] { return scenario; };
            e.runCharacterType = [] { return character; };
            return RunWinMain();
        });
        EXPECT_EQ(run.exitCode, 0);
        int from = run.IndexOf("main_menu ->");
        ASSERT_GE(from, 0);
        for (const std::string& step : c.expected) {
            int found = -1;
            for (size_t i = from; i < run.events.size(); ++i) {
                if (run.events[i].find(step) == 0) {
                    found = static_cast<int>(i);
                    break;
                }
            }
            ASSERT_GE(found, 0) << "missing or out of order: " << step;
            from = found + 1;
        }
    }
}

TEST_F(MainLoopTest, FatalSceneResultSkipsTheRestOfTheFrameAndTheFarewell) {
    const ChildRun run = RunChild(dir.path(), 400, [] {
        RecordCalls(Scripted());
        menuScript = {{Stay, Fatal}};
        return RunWinMain();
    });
    EXPECT_EQ(run.exitCode, -1);
    EXPECT_TRUE(run.Has("[3/FATAL: Main()]: Fatal error - exiting program"));
    EXPECT_FALSE(run.Has("終了します。お疲れ様でした"));
    EXPECT_EQ(run.Count("main_menu ->"), 2);
    EXPECT_TRUE(Exists("settings.dat"));
    EXPECT_TRUE(Exists("game_Save.wbq"));
}

// A start that fails before the kit is up leaves the folder as it found
// it: the settings are read but written back only once the kit has started.
TEST_F(MainLoopTest, FailedSteamStartEndsBeforeTheWindowWritingNothing) {
    const ChildRun run = RunChild(dir.path(), 400, [] {
        steam::StandInBehaviour fail;
        fail.failInit = true;
        steam::SetStandInBehaviour(fail);
        RecordCalls(Scripted());
        return RunWinMain();
    });
    EXPECT_EQ(run.exitCode, -1);
    EXPECT_FALSE(Exists("settings.dat"));
    EXPECT_FALSE(Exists("game_Save.wbq"));
    EXPECT_FALSE(run.Has("main_menu"));
}

// The kit cannot start: a settings file already there stays byte for byte
// (neither rewritten at start-up nor at shutdown) and no game save is
// written.
TEST_F(MainLoopTest, FailedKitStartLeavesTheSettingsFileAsItWas) {
    SaveFileHandler before;
    before.GetInt(StrCode("bgm-volume"), 0) = 33;
    ASSERT_GT(before.Serialize(), 0);
    const std::string image(reinterpret_cast<const char*>(before.GetImage()), before.GetImageSize());
    dir.Write(kSettingsFileName, image);
    const ChildRun run = RunChild(dir.path(), 400, [] {
        setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
        RecordCalls(Scripted());
        return RunWinMain();
    });
    EXPECT_EQ(run.exitCode, -1);
    EXPECT_TRUE(dir.Read(kSettingsFileName) == image) << "not rewritten";
    EXPECT_FALSE(Exists("game_Save.wbq"));
    EXPECT_FALSE(run.Has("main_menu"));
    EXPECT_FALSE(run.Has("終了します"));
}

TEST_F(MainLoopTest, WindowClosedWhileLoadingFailsTheLoadSequence) {
    const ChildRun run = RunChild(dir.path(), 5, [] {
        RecordCalls(Scripted());
        return RunWinMain();
    });
    EXPECT_EQ(run.exitCode, -1);
    EXPECT_TRUE(run.Has("LoadSequence() failed."));
    EXPECT_TRUE(Exists("settings.dat"));
    EXPECT_FALSE(Exists("game_Save.wbq"));
    EXPECT_FALSE(run.Has("main_menu"));
}

TEST_F(MainLoopTest, HitStopShiftsThePacingBaseSoTheNextFrameIsNotLate) {
    const ChildRun run = RunChild(dir.path(), 1000, [] {
        ScriptedSceneEntries::Calls& e = Scripted();
        RecordCalls(e);
        menuScript = {{Stay, Stay, Stay, Stay, Stay, Stay, Stay, Stay, Quit}};
        static int32_t hitStop = 0;
        static bool simulating = false;
        static int frame = 0;
        e.main_menu = [](DrawField*) {
            const SceneTransition r = menuScript();
            ++frame;
            if (frame == 4) hitStop = 50;
            if (frame == 6) {
                hitStop = 30;  // while simulating it is waited for and kept
                simulating = true;
            }
            if (frame == 7) simulating = false;
            Record("main_menu -> " + SceneTransitionName(r) + " @" + std::to_string(kit::NowUs()) + " hitstop " +
                   std::to_string(hitStop));
            return r;
        };
        e.hitStopMs = [] { return &hitStop; };
        e.isSimulating = [] { return simulating; };
        return RunWinMain();
    });
    ASSERT_EQ(run.exitCode, 0);
    const std::vector<int64_t> stamps = run.MenuStamps();
    std::vector<int> stops;
    for (const std::string& e : run.events) {
        if (e.rfind("main_menu", 0) == 0) stops.push_back(std::stoi(e.substr(e.find("hitstop ") + 8)));
    }
    ASSERT_EQ(stamps.size(), 9u);
    EXPECT_EQ(stops, (std::vector<int>{0, 0, 0, 50, 0, 30, 30, 0, 0})) << "spent unless simulating";
    // Frame spacing: the pause is added to its frame and the next frame keeps
    // the schedule.
    const int64_t frameUs = 16666;
    const std::vector<int64_t> spacing = {frameUs + 50000, frameUs, frameUs + 30000, frameUs + 30000, frameUs};
    for (size_t i = 0; i < spacing.size(); ++i) {
        EXPECT_NEAR(stamps[i + 4] - stamps[i + 3], spacing[i], 1) << "after frame " << i + 4;
    }
}

// "economy" makes the start-up load on demand even when the settings file
// says all at once: the launch options are applied before the load sequence.
TEST_F(MainLoopTest, EconomyLaunchOptionLoadsOnDemand) {
    // The run also hides the button guide: prompts are discarded undrawn.
    WriteStoreFile(dir.path() / kSettingsFileName,
                   {{"asset-loading", 1}, {"image-quality", 0}, {"button-guide-disabled", 1}});
    const ChildRun run = RunChild(dir.path(), 400, [] {
        RecordCalls(Scripted());
        Scripted().main_menu = [](DrawField*) {
            const GraphControl& graph = GraphControl::GetInstance();
            Record("all " + std::to_string(graph.allLoaded) + " requested " + graph.requestedGroups.ToString());
            RecordPrompts();
            static int frame = 0;
            return ++frame < 3 ? Stay : Quit;
        };
        return RunWinMain("-economy");
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.Has("all 0 requested 0/1"));
    EXPECT_EQ(run.Count("prompts 0 slide 0"), 3) << "emptied every frame, the strip never shown";
    EXPECT_TRUE(run.Has("usingAssetFileType has been set to: UsingGraphicAssetFiles::Compressed"));
    SaveFileHandler written;
    ASSERT_TRUE(written.LoadFromFile((dir.path() / kSettingsFileName).c_str()));
    EXPECT_EQ(written.GetInt(StrCode("asset-loading"), 0), 0);
    EXPECT_EQ(written.GetInt(StrCode("image-quality"), 0), 1);
}

// The debug inputs act once a game input of their name is registered: keys
// pressed and released from the scripted scenes.
TEST_F(MainLoopTest, DebugInputsSlowDownResetAndGoBackToTheTitle) {
    constexpr int kSlowKey = 0x1E, kResetKey = 0x30, kTitleKey = 0x2E;
    const ChildRun run = RunChild(dir.path(), 5000, [] {
        ScriptedSceneEntries::Calls& e = Scripted();
        RecordCalls(e);
        static int menuFrame = 0;
        static bool titleKeyDown = false;
        e.main_menu = [](DrawField*) {
            ++menuFrame;
            InputControl& input = InputControl::GetInstance();
            switch (menuFrame) {
            case 1:
                input.RegisterDefault("debug-slow", kSlowKey);
                input.RegisterDefault("debug-reset", kResetKey);
                input.RegisterDefault("debug-back-to-title", kTitleKey);
                break;
            case 4: kit::PushKeyEvent(kSlowKey, true); break;
            case 6: kit::PushKeyEvent(kSlowKey, false); break;
            case 7: kit::PushKeyEvent(kResetKey, true); break;
            case 9: kit::PushKeyEvent(kResetKey, false); break;
            default: break;
            }
            const SceneTransition r = menuFrame == 11 ? StartRun : menuFrame > 11 ? Quit : Stay;
            Record("main_menu -> " + SceneTransitionName(r) + " @" + std::to_string(kit::NowUs()));
            return r;
        };
        e.game = [](DrawField*) {
            if (!titleKeyDown) kit::PushKeyEvent(kTitleKey, true);
            titleKeyDown = true;
            Record("game -> Stay");
            return Stay;
        };
        return RunWinMain();
    });
    ASSERT_EQ(run.exitCode, 0);
    const std::vector<int64_t> stamps = run.MenuStamps();
    ASSERT_EQ(stamps.size(), 12u);
    // "debug-slow" held in frames 5 and 6 (the schedule is steady by then):
    // each waits 60 ms after its flip.
    EXPECT_TRUE(run.Has("[0/INFO: WinMain()]: Log_DebugKey @ L"));
    EXPECT_TRUE(run.Has("/ keydown [`debug-slow`]: 1."));
    EXPECT_TRUE(run.Has("/ keydown [`debug-slow`]: 2."));
    EXPECT_NEAR(stamps[4] - stamps[3], 16666, 1);
    EXPECT_NEAR(stamps[5] - stamps[4], 16666 + 60000, 1);
    EXPECT_NEAR(stamps[6] - stamps[5], 16666 + 60000, 1);
    EXPECT_NEAR(stamps[7] - stamps[6], 16666, 1) << "the slow-down left the schedule on time";
    // "debug-reset" acts on its release, held for two frames: the game is
    // initialised again before frame 10's scene.
    const int reset = run.IndexOf("keydown [`debug-reset`]: 2.");
    ASSERT_GE(reset, 0);
    EXPECT_EQ(run.Count("keydown [`debug-reset`]"), 1);
    EXPECT_EQ(run.events[reset + 1], "gameinit_game");
    EXPECT_EQ(run.events[reset + 2], "gameinit_player false");
    EXPECT_EQ(run.events[reset + 3], "gameinit_finalize_and_start");
    EXPECT_EQ(run.events[reset + 4].rfind("main_menu -> Stay", 0), 0u);
    // "debug-back-to-title" held more than 45 frames in the game: the 46th
    // held frame runs the menu instead, which then quits.
    EXPECT_EQ(run.Count("game -> Stay"), 46);
    EXPECT_TRUE(run.Has("keydown [`debug-back-to-title`]: 46."));
    EXPECT_EQ(run.Count("keydown [`debug-back-to-title`]"), 1);
}

// A damaged tree: a missing font file and text folder are reported and the
// start-up goes on; a missing sprite dictionary is passed over silently.
TEST_F(MainLoopTest, MissingFontTextFolderAndSpriteDictionaryDoNotStopTheStartUp) {
    TempDir caseDir;
    MakeAssetTree(caseDir.path(), {"font", "text", "sprites"});
    fs::remove(caseDir.path() / "asset/font/LTG36.dft");
    fs::remove_all(caseDir.path() / "asset/text/misc");
    fs::remove(caseDir.path() / "asset/sprites/spdict.txt");
    const ChildRun run = RunChild(caseDir.path(), 400, [] {
        RecordCalls(Scripted());
        menuScript = {{Stay, Quit}};
        return RunWinMain();
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.Count("main_menu ->"), 2);
    EXPECT_EQ(run.Count("フォント asset/font/LTG36.dft が読み込めませんでした。"), 2) << "both fonts of that file";
    EXPECT_EQ(run.Count("を作成します"), 25) << "every font of the table was still tried";
    // Each font's line comes before its creation.
    const int opening = run.IndexOf("フォント opening を作成します");
    const int failed = run.IndexOf("LTG36.dft が読み込めませんでした");
    EXPECT_LT(opening, failed);
    EXPECT_LT(failed, run.IndexOf("フォント opening-edge を作成します"));
    EXPECT_TRUE(run.Has("[2/ERROR: LoadDirectory()]: 読み込み失敗: asset/text/misc は存在しないか"));
    EXPECT_FALSE(run.Has("spdict"));
    EXPECT_FALSE(run.Has("LoadSequence() failed."));
}

}  // namespace
