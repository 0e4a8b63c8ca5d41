// The cheat table's entries with the game's rows, their order and inputs,
// and the start-up key combination read from the kit's keyboard through
// input scripts.
#include "engine/shell/cheat_table.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/media/input_control.h"
#include "engine/shell/cheat_commands.h"
#include "engine/shell/cheat_menu.h"
#include "game/assembly/cheat_command_hooks.h"
#include "game/assembly/cheat_scenarios.h"
#include "game/world/debug/cheat_achievements.h"
#include "game/world/debug/cheat_music.h"
#include "kit/input.h"
#include "kit/time.h"
#include "kit/virtual_input.h"
#include "kit/window.h"
#include "platform/kit/src/input_script.h"
#include "tests/support/input_fixture.h"
#include "tests/support/renew.h"

namespace {

// Fills the game's cheat hooks and clears the kit's input script both before and after each test,
// so scripted keys from one test never reach the next.
class CheatTableTest : public InputFixture {
protected:
    void SetUp() override {
        InputFixture::SetUp();
        FillCheatCommandHooks(GetCheatCommandHooks());
        kit::detail::SetInputScript({});
    }
    void TearDown() override {
        kit::detail::SetInputScript({});
        InputFixture::TearDown();
    }
    static CheatMenu& menu() { return CheatMenu::GetInstance(); }
    // A missing key fails the expectation but returns a static default entry, so the caller's
    // remaining checks run on that entry instead of dereferencing null.
    static const CheatEntry& Entry(const std::string& key) {
        const CheatEntry* e = menu().FindEntry(StrCode(key));
        EXPECT_NE(e, nullptr) << key;
        static const CheatEntry none;
        return e ? *e : none;
    }
    // The keys of an entry's children, in order.
    static std::vector<std::string> ChildKeys(const std::string& key, const std::vector<std::string>& known) {
        std::vector<std::string> out;
        for (StringCode code : Entry(key).children) {
            // A code that matches none of the given names shows as "?", so an unexpected or
            // misplaced child makes the compared lists differ visibly.
            std::string name = "?";
            for (const std::string& k : known)
                if (StrCode(k) == code) name = k;
            out.push_back(name);
        }
        return out;
    }
};

// The root's children in table order; the position checks below are 1-based indexes into this
// list, with override-bgm at 10 and replay-cheataccuracy at 24.
const std::vector<std::string> kRootChildren = {
    "OPstats",      "heal",          "die",          "jumptoboss",       "rewind_active",
    "stagejump",    "ending",        "unlock-things", "godmode",         "override-bgm",
    "acunlock",     "aclock",        "savetest",     "loadtest",         "toggle-drawcall-counter",
    "toggle-door-lite", "toggle-hpbar-mode", "add-100loops", "add-1000loops", "add-10000loops",
    "recordmode",   "replaymode",    "replay-debuginfo", "replay-cheataccuracy"};

// Counts recursively, adding each child plus everything below it; the entry the count starts from
// is not included.
int CountBelow(StringCode code) {
    int n = 0;
    for (StringCode child : CheatMenu::GetInstance().FindEntry(code)->children) n += 1 + CountBelow(child);
    return n;
}

// The 83 entries below the root plus the root itself give the 84 entries in the map.
TEST_F(CheatTableTest, RootHoldsTwentyFourChildrenAndEightyThreeEntriesInOrder) {
    buildCheatTable();
    EXPECT_EQ(ChildKeys("root", kRootChildren), kRootChildren);
    EXPECT_EQ(CountBelow(CheatMenu::kRootCode), 83);
    EXPECT_EQ(menu().entries.size(), 84u);

    // Kinds and texts of the root's rows.
    struct Row {
        const char* key;
        bool toggle;
        const char* label;
        const char* description;
    };
    // A sample of rows from the root and from the submenus, checking each one's kind, label and
    // description, and that none starts switched on.
    const Row rows[] = {
        {"OPstats", false, "instant win stats", "get some overpowered stats."},
        {"rewind_active", true, "rewind time",
         "Rewind the time.  Must be activated beforehand.\n(BACKSPACE key to activate. intended to be used with No "
         "Tempo mode)"},
        {"godmode", true, "no damage", "you don't take damage."},
        {"acunlock", false, "unlock achievement",
         "unlock achievement(s) and display the 'achievement unlocked' window."},
        {"aclock", false, "lock all achievements", "lock achievements."},
        {"add-10000loops", false, "Add 10000 loops",
         "Adds 10000 to mus_loops variable.  this is most likely a bad idea."},
        {"recordmode", true, "Replay test: Record", "testing some replay feature"},
        {"replay-cheataccuracy", true, "Replay test: Cheat Accuracy", "scores will be halved while replay playback"},
        {"ending2-bandage", false, "scenario #2 (bandage version)",
         "invoke the ending of scenario #2.\n(this variation is used if you get hit by the chair Ebril throws at you)"},
        {"unlock-bunch-o-thing", false, "normal", "notifications are shown. it may take a long time!"},
        {"jumptos1-4", false, "sidescenario #1, stage 4", "change stage and scenario."},
        {"orBGM--title", true, "Override BGM - title", "Tr. 01 - title (BPM: 144)"},
        {"orBGM--sc2-boss3-quin", true, "Override BGM - sc2-boss3-quin", "Tr. 19 - sc2-boss3-quin (BPM: 195)"},
        {"orBGM--titletest", true, "Override BGM - titletest", "Tr. 22 - titletest (BPM: 72)"},
        {"acunlock--sc2-multiattack", false, "sc2-multiattack", "Unlock achievement: sc2-multiattack"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.key);
        const CheatEntry& e = Entry(r.key);
        EXPECT_EQ(e.toggleable, r.toggle);
        EXPECT_EQ(e.label, r.label);
        EXPECT_EQ(e.description, r.description);
        EXPECT_FALSE(e.state);
    }
    // Positions follow the order of kRootChildren.
    EXPECT_EQ(Entry("override-bgm").position, 10);
    EXPECT_EQ(Entry("replay-cheataccuracy").position, 24);
}

TEST_F(CheatTableTest, SubmenusHoldTheirGeneratedChildrenInOrder) {
    buildCheatTable();
    std::vector<std::string> jumps, music, achievements;
    // The expected child lists are built from the same generator tables the cheat table uses, so
    // only order and completeness are tested here.
    for (const CheatStageJump& j : kCheatStageJumps) jumps.push_back(j.key);
    for (const CheatMusicTrack& m : kCheatMusic) music.push_back(std::string("orBGM--") + m.bgmId);
    for (const char* a : kCheatAchievements) achievements.push_back(std::string("acunlock--") + a);
    EXPECT_EQ(ChildKeys("stagejump", jumps), jumps);
    EXPECT_EQ(jumps.front(), "jumpto1-1");
    EXPECT_EQ(jumps[4], "jumpto2-1");
    EXPECT_EQ(jumps.back(), "jumptos1-4");
    // One music toggle for each of the 22 tracks.
    EXPECT_EQ(ChildKeys("override-bgm", music).size(), 22u);
    EXPECT_EQ(ChildKeys("override-bgm", music), music);
    EXPECT_EQ(ChildKeys("acunlock", achievements), achievements);
    const std::vector<std::string> endings = {"ending1", "ending2", "ending2-bandage"};
    EXPECT_EQ(ChildKeys("ending", endings), endings);
    const std::vector<std::string> unlocks = {"unlock-bunch-o-thing-silently", "unlock-bunch-o-thing"};
    EXPECT_EQ(ChildKeys("unlock-things", unlocks), unlocks);
}

// Building enables the menu and binds the open-menu and rewind inputs. A second build keeps the
// entries, children and states, and adds no second binding.
TEST_F(CheatTableTest, RegistersTheOpenInputsAndRewindOnce) {
    buildCheatTable();
    EXPECT_TRUE(menu().enabled);
    const GameInput* open = control().FindGameInput(StrCode("corelibcheat-open-menu"));
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->current.keyIds[0], 39);
    EXPECT_EQ(open->current.padIds[0], 17 * 100000 + 10005) << "any pad's BACK";
    EXPECT_EQ(open->logActivity, 1);
    const GameInput* rewind = control().FindGameInput(StrCode("debug-rewind"));
    ASSERT_NE(rewind, nullptr);
    EXPECT_EQ(rewind->current.keyIds[0], 14);

    // A second call changes nothing: no entry added again, no second binding.
    menu().entries.find(StrCode("godmode")).value().state = true;
    buildCheatTable();
    EXPECT_EQ(menu().entries.size(), 84u);
    EXPECT_EQ(menu().FindEntry(CheatMenu::kRootCode)->children.size(), 24u);
    EXPECT_TRUE(menu().FindEntry(StrCode("godmode"))->state);
    // Slot 1 still holds -1, the empty value, so the binding was not appended again.
    EXPECT_EQ(open->current.keyIds[1], -1);
    EXPECT_EQ(open->current.padIds[1], -1);
    EXPECT_EQ(rewind->current.keyIds[1], -1);
}

// ---- the start-up combination ---------------------------------------------------------

TEST_F(CheatTableTest, StartUpCombinationMustBeHeldAcrossBothChecks) {
    struct Case {
        const char* what;
        std::vector<const char*> atFirst;   // keys down for the first check
        std::vector<const char*> released;  // let go before the second
        bool built;
        int waitedMs;
    };
    // Only the exact three keys held through both checks build the table. The 1500 ms wait happens
    // only after the first check passes; a missing key or an extra modifier fails at once with no
    // wait.
    const Case cases[] = {
        {"held throughout", {"LCtrl", "LShift", "F11"}, {}, true, 1500},
        {"F11 let go", {"LCtrl", "LShift", "F11"}, {"F11"}, false, 1500},
        {"one key missing", {"LCtrl", "F11"}, {}, false, 0},
        {"LAlt also down", {"LCtrl", "LShift", "F11", "LAlt"}, {}, false, 0},
        {"RShift also down", {"LCtrl", "LShift", "F11", "RShift"}, {}, false, 0},
        {"nothing held", {}, {}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Menu and input control are renewed for each case, so a table built in one case does not
        // remain for the next; an unbuilt menu holds one entry.
        test_support::Renew(menu());
        test_support::Renew(control());
        const int64_t frame = kit::GetMessageFrame();
        std::vector<kit::detail::ScriptedKey> lines;
        // Each key is scripted as pressed at the current message frame, so the ProcessMessage
        // below delivers it before the first check.
        for (const char* k : c.atFirst) lines.push_back({frame, kit::FindKeyCode(k), true});
        kit::detail::SetInputScript(lines);
        kit::ProcessMessage();
        // Let go during the wait: the check's own pump (in the same drawn
        // frame) delivers it.
        for (const char* k : c.released) kit::PushKeyEvent(kit::FindKeyCode(k), false);
        // The time elapsed around the check shows whether it waited between its two reads.
        const int startMs = kit::NowMs();
        EXPECT_EQ(CheckCheatStartupKeys(), c.built);
        EXPECT_EQ(kit::NowMs() - startMs, c.waitedMs);
        EXPECT_EQ(menu().enabled, c.built);
        EXPECT_EQ(menu().entries.size(), c.built ? 84u : 1u);
        // Even a built table leaves every toggle, including godmode, switched off.
        EXPECT_FALSE(CheatMenu::IsActive(StrCode("godmode")));
        // Releases every key the case pressed and pumps once, so no key is still down for the next
        // case.
        for (const char* k : c.atFirst) kit::PushKeyEvent(kit::FindKeyCode(k), false);
        kit::ProcessMessage();
    }
}

}  // namespace
