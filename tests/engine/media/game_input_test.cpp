/*
 * Exercises the game input layer end to end through an input fixture. The tests register the
 * default inputs, read and write their bindings in a settings store, and drive fake keys, pads and
 * Steam Input actions one frame at a time. They then check the counters, analog values, log lines
 * and Steam layer states that result. Most tests follow the same order: bindings are set or
 * registered, `Initialize` loads them from the store, and each `Frame` evaluates them. Pad ids
 * here are device times 100000 plus a code, and the 17 prefix is the one that matches any pad.
 */
#include "engine/media/game_input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/base/save_file_handler.h"
#include "kit/input.h"
#include "kit/virtual_input.h"
#include "steam/steam_api.h"
#include "tests/support/steam_test_double.h"
#include "tests/support/input_fixture.h"
#include "tests/support/renew.h"

namespace {

// Gives each test shorthand over the fixture's `control()`: lookup by name, the load-time setup,
// and a way to turn config rows into names.
class GameInputTest : public InputFixture {
protected:
    // Looks up a registered input by the string code of its name. A missing name fails the current
    // test but still dereferences the result, so call it only for names that are known to exist.
    GameInput& Input(const char* name) {
        GameInput* input = control().FindGameInput(StrCode(name));
        EXPECT_NE(input, nullptr) << name;
        return *input;
    }
    // The defaults registered and initialised as the load sequence does.
    void RegisterAndInitialize() {
        // The order matters: `Initialize` fills the current bindings and attaches the store, and
        // it only sees inputs that are already registered.
        registerDefaultInputs();
        control().Initialize();
    }
    // Maps each row's code back to an input name. Every row must name a registered input, because
    // the lookup result is dereferenced without a check.
    std::vector<std::string> Names(const std::vector<ConfigRow>& rows) {
        std::vector<std::string> names;
        for (const ConfigRow& row : rows) names.push_back(control().FindGameInput(row.code)->name);
        return names;
    }
};

// Copies one fixed-size id array into a vector so that gtest can compare and print all `kSlots`
// entries at once.
std::vector<int> Ids(const int32_t (&ids)[GameInput::kSlots]) { return std::vector<int>(ids, ids + GameInput::kSlots); }

// Builds the expected slot layout that has only slot 0 bound and every other slot set to -1. For
// example, FirstThen(44) gives {44, -1, ..., -1}.
std::vector<int> FirstThen(int first) {
    std::vector<int> ids(GameInput::kSlots, -1);
    ids[0] = first;
    return ids;
}

// A stick raw value that the manager maps to about `v` (-1..1).
int StickRaw(double v) { return static_cast<int>(std::lround((v + 1.0) * 65535.0 / 2.0 - 32768.0)); }

// ---- Registration ----------------------------------------------------------

TEST_F(GameInputTest, DefaultInputsInTheirOrderWithBindingsActionsAndConflicts) {
    // Only registers, with no `Initialize`, so the current bindings must still be empty and no
    // store may be attached.
    registerDefaultInputs();
    struct Row {
        const char* name;
        int key;
        int pad;
        const char* action;
        bool inGame;
    };
    const Row rows[] = {
        {"ingame-up", 200, 1710000, "move_up", true},      {"ingame-down", 208, 1710001, "move_down", true},
        {"ingame-left", 203, 1710002, "move_left", true},  {"ingame-right", 205, 1710003, "move_right", true},
        {"charge", 44, 1710009, "charge", true},           {"item", 45, 1710008, "use_item", true},
        {"up-left", -1, -1, "move_7", true},               {"up-right", -1, -1, "move_9", true},
        {"down-left", -1, -1, "move_1", true},             {"down-right", -1, -1, "move_3", true},
        {"diagonal1", -1, -1, "diagonal", true},           {"menu-up", 200, 1710000, "menu_up", false},
        {"menu-down", 208, 1710001, "menu_down", false},   {"menu-left", 203, 1710002, "menu_left", false},
        {"menu-right", 205, 1710003, "menu_right", false}, {"ok", 44, 1710012, "menu_select", false},
        {"cancel", 45, 1710013, "menu_cancel", false},     {"pause", 1, 1710004, "pause_menu", false},
    };
    // The table rows must match `gameInputOrder` index by index, so a change to registration order
    // has to be mirrored here.
    ASSERT_EQ(control().gameInputOrder.size(), std::size(rows));
    // Conflict sets for the in-game rows. `pause` belongs to both this set and the menu set, and
    // the order does not matter because each is compared as a std::set.
    const std::vector<const char*> inGame = {"ingame-up", "ingame-down", "ingame-left", "ingame-right",
                                             "charge",    "item",        "up-left",     "up-right",
                                             "down-right", "down-left",  "pause",       "diagonal1"};
    const std::vector<const char*> menu = {"menu-up", "menu-down", "menu-left", "menu-right", "ok", "cancel", "pause"};
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        const GameInput& input = *control().gameInputOrder[i];
        SCOPED_TRACE(row.name);
        EXPECT_EQ(input.name, row.name);
        EXPECT_EQ(input.code, StrCode(row.name));
        EXPECT_EQ(input.category, StrCode(std::string("keyconfig_") + row.name));
        EXPECT_EQ(Ids(input.defaults.keyIds), FirstThen(row.key));
        EXPECT_EQ(Ids(input.defaults.padIds), FirstThen(row.pad));
        EXPECT_EQ(Ids(input.current.keyIds), FirstThen(-1)) << "current bindings come with Initialize";
        // The four diagonal inputs have no default key or pad, so both flags are expected to be
        // false for them and true for every other row.
        EXPECT_EQ(input.requiresKeyBinding, row.key != -1);
        EXPECT_EQ(input.requiresPadBinding, row.key != -1);
        EXPECT_EQ(input.steamActionCode, StrCode(row.action));
        const SteamInputAction& action = control().steamActions.at(StrCode(row.action));
        EXPECT_EQ(action.actionName, row.action);
        EXPECT_EQ(action.actionSetName, "GameControls");
        EXPECT_EQ(action.actionSetCode, StrCode("GameControls"));
        EXPECT_EQ(action.actionCode, StrCode(row.action));
        EXPECT_EQ(action.isLayer, 0);
        std::set<StringCode> conflicts;
        // `pause` has inGame false, so its expected conflicts are the menu set, which includes
        // itself.
        for (const char* other : row.inGame ? inGame : menu) conflicts.insert(StrCode(other));
        EXPECT_EQ(input.conflicts, conflicts);
        EXPECT_EQ(input.trackActivity, 1);
        EXPECT_EQ(input.trackAnalog, 0);
        EXPECT_EQ(input.store, nullptr);
    }
}

TEST_F(GameInputTest, DefaultConfigurationGroups) {
    // Registration alone must build the configuration groups. Group 0 lists `pause` right after
    // `item`, which differs from the registration order checked above.
    registerDefaultInputs();
    const std::vector<std::string> group0 = {"ingame-up", "ingame-down", "ingame-left", "ingame-right",
                                             "charge",    "item",        "pause",       "up-left",
                                             "up-right",  "down-left",   "down-right",  "diagonal1"};
    const std::vector<std::string> group1 = {"menu-up", "menu-down", "menu-left", "menu-right", "ok", "cancel"};
    // The key rows and the pad rows are expected to hold identical groups, since no default input
    // sets the row flags.
    for (uint8_t isPad : {0, 1}) {
        const auto& lists = *control().GetConfigState(isPad);
        EXPECT_EQ(Names(lists[0]), group0);
        EXPECT_EQ(Names(lists[1]), group1);
        EXPECT_TRUE(lists[2].empty());
        for (const auto& list : lists) {
            for (const ConfigRow& row : list) {
                EXPECT_EQ(row.kind, 0);
                EXPECT_EQ(row.reserved[0], 0u);
                EXPECT_TRUE(row.entries.empty());
            }
        }
    }
    // `GetConfigState` chooses between the key rows (0) and the pad rows (1). The checks here
    // compare the returned pointers, not copies.
    EXPECT_EQ(control().GetConfigState(0), &control().keyConfigRows);
    EXPECT_EQ(control().GetConfigState(1), &control().padConfigRows);
    EXPECT_EQ(control().configGroupCount, 2);
    // After registration `configGroup` is left at the last group it filled, and `configGroupCount`
    // counts only groups 0 and 1.
    EXPECT_EQ(control().configGroup, 1);
    std::vector<StringCode> codes;
    for (const auto& name : group0) codes.push_back(StrCode(name));
    for (const auto& name : group1) codes.push_back(StrCode(name));
    EXPECT_EQ(control().configurableCodes, codes);
    EXPECT_TRUE(control().padPresets.empty());
}

TEST_F(GameInputTest, ConfigRowsFollowTheRowFlags) {
    // `GetGameInput` creates the input on first use, so setting the flags here applies before the
    // rows are added.
    GameInput* hidden = control().GetGameInput("hidden-pad");
    hidden->hiddenFromPadRows = 1;
    hidden->keyRowKind = 0;
    control().configGroup = 2;
    // The name is added twice and an unregistered name once. The asserts below show that the
    // duplicate adds no second row or code, and that the unregistered name still gets a key row
    // and a code.
    control().AddToConfigGroup("hidden-pad");
    control().AddToConfigGroup("not-registered");
    control().AddToConfigGroup("hidden-pad");
    // `hiddenFromPadRows` keeps the input out of the pad rows entirely.
    EXPECT_TRUE(control().padConfigRows[2].empty());
    ASSERT_EQ(control().keyConfigRows[2].size(), 2u);
    // With `keyRowKind` set to 0, the row is still expected to carry kind 2.
    EXPECT_EQ(control().keyConfigRows[2][0].kind, 2);
    EXPECT_EQ(control().configurableCodes,
              (std::vector<StringCode>{StrCode("hidden-pad"), StrCode("not-registered")}));
    control().configGroup = 7;  // outside the lists: only the code list grows
    control().AddToConfigGroup("late");
    EXPECT_EQ(control().configurableCodes.back(), StrCode("late"));
}

TEST_F(GameInputTest, NewGameInputAndTheEmptyName) {
    // The second lookup must return the same pointer, which shows that `GetGameInput` finds an
    // existing input rather than creating another.
    GameInput* input = control().GetGameInput("fresh");
    EXPECT_EQ(control().GetGameInput("fresh"), input);
    // All three binding sets of a new input start with every id slot at -1 and both sources at 0.
    for (const GameInput::Bindings* b : {&input->current, &input->edit, &input->defaults}) {
        EXPECT_EQ(Ids(b->keyIds), FirstThen(-1));
        EXPECT_EQ(Ids(b->padIds), FirstThen(-1));
        EXPECT_EQ(Ids(b->padThresholds), FirstThen(-1));
        EXPECT_EQ(b->keySource, 0u);
        EXPECT_EQ(b->padSource, 0u);
    }
    EXPECT_EQ(control().GetGameInput("")->code, 5381u);
    // A null name is expected to resolve to the same input as the empty name.
    EXPECT_EQ(control().GetGameInput(nullptr), control().GetGameInput(""));
}

TEST_F(GameInputTest, DefaultKeyAndPadButtonClearTheOtherSlots) {
    GameInput* input = control().GetGameInput("defaults");
    // Stray ids are placed in the last slots first, to prove that the setters clear every slot,
    // not only slot 0.
    input->defaults.keyIds[4] = 30;
    input->defaults.padIds[9] = 110000;
    input->SetDefaultKey(57);
    // A bare pad code gets the any-pad prefix: 11003 becomes 1711003.
    input->SetDefaultPadButton(11003);
    EXPECT_EQ(Ids(input->defaults.keyIds), FirstThen(57));
    EXPECT_EQ(Ids(input->defaults.padIds), FirstThen(1711003));
}

TEST_F(GameInputTest, RegisterDefaultFillsTheFirstFreeSlots) {
    GameInput* input = control().GetGameInput("debug-input");
    // A store is attached first to show that `RegisterDefault` detaches it (the store is nullptr
    // afterwards).
    input->store = &SettingsStore();
    // The id's range picks the array. 10005 is treated as a pad code and stored as 1710005; 44 and
    // 1001 go to the key slots; 211500 already names device 2, so it is kept as it is; -1 is
    // ignored. Each accepted id goes into both current and defaults.
    EXPECT_EQ(control().RegisterDefault("debug-input", 10005), input);
    EXPECT_EQ(input->store, nullptr);
    control().RegisterDefault("debug-input", 44);
    control().RegisterDefault("debug-input", 211500);
    control().RegisterDefault("debug-input", -1);
    EXPECT_EQ(Ids(input->current.keyIds), FirstThen(44));
    EXPECT_EQ(Ids(input->defaults.keyIds), FirstThen(44));
    EXPECT_EQ(Ids(input->current.padIds), (std::vector<int>{1710005, 211500, -1, -1, -1, -1, -1, -1, -1, -1}));
    EXPECT_EQ(Ids(input->defaults.padIds), Ids(input->current.padIds));

    // Ten pad ids are already held after these eight: 1710005, 211500, then 1710000 through
    // 1710007 in slots 2 to 9. The 11th id, 10015, has no free slot and is dropped.
    for (int i = 0; i < 8; ++i) control().RegisterDefault("debug-input", 10000 + i);
    control().RegisterDefault("debug-input", 10015);  // an 11th pad id
    EXPECT_EQ(input->current.padIds[9], 1710007);
    EXPECT_EQ(std::count(input->current.padIds, input->current.padIds + 10, 1710015), 0);

    GameInput* created = control().RegisterDefault("debug-new", 1001);
    EXPECT_EQ(created->current.keyIds[0], 1001);
}

// ---- Store ------------------------------------------------------------------

TEST_F(GameInputTest, BindingsRoundTripThroughTheSettingsStore) {
    // After `Initialize` each default input shares the fixture's settings store, and with nothing
    // stored yet its current bindings equal its defaults.
    RegisterAndInitialize();
    GameInput& ok = Input("ok");
    EXPECT_EQ(ok.store, &SettingsStore());
    EXPECT_EQ(Ids(ok.current.keyIds), FirstThen(44)) << "nothing stored yet: the defaults";
    ok.current.keyIds[0] = 28;
    ok.current.keyIds[9] = 1000;
    ok.current.padIds[3] = 211502;
    ok.current.keySource = StrCode("charge");
    ok.current.padSource = StrCode("cancel");
    ok.current.padThresholds[3] = 40000;
    // The binding arrays and both sources are written under the input's `keyconfig_` category.
    ok.SaveBindings();

    SaveFileHandler& s = SettingsStore();
    const StringCode category = StrCode("keyconfig_ok");
    EXPECT_EQ(s.GetInt(category, StrCode("inputid-k0")), 28);
    EXPECT_EQ(s.GetInt(category, StrCode("inputid-k9")), 1000);
    // Every slot is written, unbound ones as -1, and the pad slot 0 that was left alone keeps its
    // default 1710012.
    EXPECT_EQ(s.GetInt(category, StrCode("inputid-k5")), -1);
    EXPECT_EQ(s.GetInt(category, StrCode("inputid-p0")), 1710012);
    EXPECT_EQ(s.GetInt(category, StrCode("inputid-p3")), 211502);
    // The two sources are stored under fixed code keys rather than name strings. The same keys are
    // used again in the next test.
    EXPECT_EQ(s.GetCode(category, 0x4c2d8e1b9b01f5ce), StrCode("charge"));
    EXPECT_EQ(s.GetCode(category, 0xc7fb86ed58b18bd5), StrCode("cancel"));

    // Rebuilds the control object so that the second `Initialize` can only get these values back
    // from the store.
    test_support::Renew(control());
    RegisterAndInitialize();
    GameInput& loaded = Input("ok");
    EXPECT_EQ(Ids(loaded.current.keyIds), (std::vector<int>{28, -1, -1, -1, -1, -1, -1, -1, -1, 1000}));
    EXPECT_EQ(Ids(loaded.current.padIds), (std::vector<int>{1710012, -1, -1, 211502, -1, -1, -1, -1, -1, -1}));
    EXPECT_EQ(loaded.current.keySource, StrCode("charge"));
    EXPECT_EQ(loaded.current.padSource, StrCode("cancel"));
    // Thresholds are expected to come back as -1 because they are not written to the store.
    EXPECT_EQ(loaded.current.padThresholds[3], -1) << "thresholds are not stored";
    EXPECT_EQ(Ids(Input("cancel").current.keyIds), FirstThen(45));
}

TEST_F(GameInputTest, MissingStoreKeysTakeTheDefaults) {
    // Only some keys are written before loading: k0 is missing, k3 is 57, p0 is -1, and only the
    // pad source is set.
    const StringCode category = StrCode("keyconfig_pause");
    SettingsStore().GetInt(category, StrCode("inputid-k3")) = 57;
    SettingsStore().GetInt(category, StrCode("inputid-p0")) = -1;
    SettingsStore().GetCode(category, 0xc7fb86ed58b18bd5) = StrCode("ok");
    RegisterAndInitialize();
    GameInput& pause = Input("pause");
    // A missing key takes the default (key slot 0 stays 1). A stored -1 overrides a default, so
    // pad slot 0 ends up unbound.
    EXPECT_EQ(Ids(pause.current.keyIds), (std::vector<int>{1, -1, -1, 57, -1, -1, -1, -1, -1, -1}));
    EXPECT_EQ(Ids(pause.current.padIds), FirstThen(-1));
    EXPECT_EQ(pause.current.keySource, 0u);
    EXPECT_EQ(pause.current.padSource, StrCode("ok"));
}

TEST_F(GameInputTest, WithoutAStoreNothingIsSavedAndLoadingGivesTheDefaults) {
    // An input made by `GetGameInput` and never initialised has no store attached.
    GameInput* input = control().GetGameInput("unstored");
    input->SetDefaultKey(30);
    input->defaults.padSource = StrCode("ok");
    input->current.keyIds[5] = 31;
    input->SaveBindings();
    EXPECT_FALSE(SettingsStore().HasInt(input->category, GameInput::KeySlotKey(5)));
    // Without a store, loading copies the defaults over the current bindings, which drops the
    // stray key 31 and picks up the default pad source.
    input->LoadBindings();
    EXPECT_EQ(Ids(input->current.keyIds), FirstThen(30));
    EXPECT_EQ(input->current.padSource, StrCode("ok"));
}

TEST_F(GameInputTest, InitializeWritesTheUnusedSetting) {
    // A fixed category and key that `Initialize` writes on every call.
    const StringCode category = 0xdc38912469e4fb05, key = 0x1f3a84c35d59458b;
    RegisterAndInitialize();
    EXPECT_TRUE(SettingsStore().HasInt(category, key));
    // The first `Initialize` creates the value as 0, and the second finds it already present and
    // sets it to 25000.
    EXPECT_EQ(SettingsStore().GetInt(category, key), 0) << "created as 0";
    control().Initialize();
    EXPECT_EQ(SettingsStore().GetInt(category, key), 25000) << "an existing one becomes 25000";
    EXPECT_EQ(control().store, &SettingsStore());
}

// ---- Edit copy ----------------------------------------------------------------

TEST_F(GameInputTest, EditCopyIsComparedAppliedAndReset) {
    RegisterAndInitialize();
    GameInput& item = Input("item");
    // A threshold and a key source are set before `BeginEdit` so the test can show what the copy
    // takes and what it leaves.
    item.current.padThresholds[0] = 30000;
    item.current.keySource = StrCode("charge");
    item.BeginEdit();
    // `IsEdited(isPad, slot)` compares the edit ids with the current ids. A slot of -1 checks
    // every slot, and the first argument picks keys (0) or pads (1).
    EXPECT_FALSE(item.IsEdited(0, -1));
    EXPECT_FALSE(item.IsEdited(1, -1));
    EXPECT_EQ(item.edit.keySource, StrCode("charge"));
    EXPECT_EQ(item.edit.padThresholds[0], -1) << "thresholds are never copied";

    // One pad slot changed: only the pad comparisons that cover slot 2 report it, and the key side
    // stays unchanged.
    item.edit.padIds[2] = 111003;
    EXPECT_TRUE(item.IsEdited(1, -1));
    EXPECT_TRUE(item.IsEdited(1, 2));
    EXPECT_FALSE(item.IsEdited(1, 1));
    EXPECT_FALSE(item.IsEdited(0, -1));
    EXPECT_FALSE(item.IsEdited(0, 2));
    item.edit.padSource = StrCode("ok");
    EXPECT_FALSE(item.IsEdited(0, -1)) << "sources are not compared";

    // Applying copies the ids and sources back but leaves the current thresholds alone, so 30000
    // survives even though the edit copy held -1.
    item.ApplyEdit();
    EXPECT_EQ(item.current.padIds[2], 111003);
    EXPECT_EQ(item.current.padSource, StrCode("ok"));
    EXPECT_EQ(item.current.padThresholds[0], 30000);
    EXPECT_FALSE(item.IsEdited(1, -1));

    item.edit.keyIds[4] = 2;
    // Resetting takes the ids and the key source from the defaults but keeps the edit pad source.
    // The edit copy therefore differs from current again in pad slot 2, since current holds 111003
    // and the default leaves that slot at -1.
    item.ResetEditToDefaults();
    EXPECT_EQ(Ids(item.edit.keyIds), FirstThen(45));
    EXPECT_EQ(Ids(item.edit.padIds), FirstThen(1710008));
    EXPECT_EQ(item.edit.keySource, 0u);
    EXPECT_EQ(item.edit.padSource, StrCode("ok")) << "the edit pad source stays";
    EXPECT_TRUE(item.IsEdited(1, 2));
}

// ---- Evaluation -------------------------------------------------------------

TEST_F(GameInputTest, HoldingZCountsBothChargeAndOk) {
    RegisterAndInitialize();
    // Key 44 is the default key of both `charge` and `ok`, so one held key must drive both
    // counters.
    Key(44, true);
    for (int frame = 1; frame <= 3; ++frame) {
        Frame();
        EXPECT_EQ(control().GetDownFrames(StrCode("charge")), frame);
        EXPECT_EQ(control().GetDownFrames(StrCode("ok")), frame);
        EXPECT_EQ(Input("ok").isDown, 1);
    }
    // `heldTime` grows by a fixed amount per frame in this fixture, reaching 3.0 after three
    // frames.
    EXPECT_EQ(Input("ok").heldTime, 3.0);
    Key(44, false);
    // On the first frame after release, the run's length moves into the last* fields and the live
    // counters reset.
    Frame();
    for (const char* name : {"charge", "ok"}) {
        EXPECT_EQ(Input(name).downFrames, 0) << name;
        EXPECT_EQ(Input(name).lastDownFrames, 3) << name;
        EXPECT_EQ(Input(name).lastHeldTime, 3.0) << name;
    }
    // The last* values last for only one frame after the release and then clear.
    Frame();
    EXPECT_EQ(Input("ok").lastDownFrames, 0);
    EXPECT_EQ(control().GetDownFrames(StrCode("ingame-up")), 0);
    // An unknown code returns 0 rather than failing.
    EXPECT_EQ(control().GetDownFrames(StrCode("no such input")), 0);
}

TEST_F(GameInputTest, DefaultPadBindingsWorkOnXInputPadsOnly) {
    RegisterAndInitialize();
    // A DirectInput joystick with its hat and every button pressed must not trigger any default
    // input, since all the defaults use 1710xxx ids that are read only from XInput pads.
    const int stick = AttachJoystick("Cobalt Direct Stick");
    Hat(stick, 0, 0);
    for (int b = 0; b < 32; ++b) Button(stick, b, true);
    Frame();
    for (const GameInput* input : control().gameInputOrder) EXPECT_EQ(input->downFrames, 0) << input->name;

    const int pad = AttachController("Cobalt Menu Pad");
    Button(pad, kit::kXInputDpadUp, true);
    Button(pad, kit::kXInputStart, true);
    Frame();
    EXPECT_EQ(Input("ingame-up").downFrames, 1);
    EXPECT_EQ(Input("menu-up").downFrames, 1);
    EXPECT_EQ(Input("pause").downFrames, 1);
    // Start and D-pad up are pressed, and `ok`'s pad default is a different button, so it stays
    // up.
    EXPECT_EQ(Input("ok").downFrames, 0);
}

TEST_F(GameInputTest, AnalogBindingsPassTheirThreshold) {
    const int pad = AttachController("Cobalt Stick Pad");
    // The input device number of the pad, which is used below to build ids that bind only this
    // device.
    const int device = PadOf("Cobalt Stick Pad");
    ASSERT_GT(device, 0);
    GameInput* any = control().GetGameInput("lean-right");
    // 1712002 uses the 12xxx analog codes on any pad. It has no threshold, so the default one
    // applies.
    any->current.padIds[0] = 1712002;  // any pad, left stick right
    GameInput* own = control().GetGameInput("lean-left-own");
    own->current.padIds[4] = device * 100000 + 12012;  // this pad, left stick left
    own->current.padThresholds[4] = 60000;
    GameInput* other = control().GetGameInput("lean-other");
    // The next device number has no pad attached, so this binding must never activate or report a
    // value.
    other->current.padIds[0] = (device + 1) * 100000 + 12002;  // a pad that is not there
    for (GameInput* input : {any, own, other}) input->trackAnalog = 1;

    struct Case {
        double x;
        bool anyActive, ownActive, event;
    };
    // Each row sets the left stick X, maps it to raw units with `StickRaw` (-1 gives -32768, 1
    // gives 32767, 0 rounds to -1), and expects the activity per binding. The any-pad binding
    // fires from 0.3 but not at 0.2, the 60000 threshold needs -0.65 rather than -0.55, and a
    // new-input event appears only from magnitude 0.55 in either direction.
    const Case cases[] = {
        {0.2, false, false, false}, {0.3, true, false, false},   {0.55, true, false, true},
        {-0.55, false, false, true}, {-0.65, false, true, true}, {0.0, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        Axis(pad, kit::kVirtualLeftX, StickRaw(c.x));
        Frame();
        EXPECT_EQ(any->isDown, c.anyActive);
        EXPECT_EQ(own->isDown, c.ownActive);
        EXPECT_EQ(other->isDown, 0);
        // `analogValue` follows the stick on each binding's own side and is 0 on the opposite
        // side, whether or not the binding is active.
        EXPECT_NEAR(any->analogValue, std::max(0.0, c.x), 1e-4);
        EXPECT_NEAR(own->analogValue, std::max(0.0, -c.x), 1e-4);
        EXPECT_EQ(other->analogValue, 0.0);
        // `newInputIds[0]` stays -1 in frames where no binding produced a new-input event.
        const bool eventSeen = control().newInputIds[0] != -1;
        EXPECT_EQ(eventSeen, c.event);
    }
}

TEST_F(GameInputTest, DirectInputAxisBindingsReadDirectInputPadsOnly) {
    const int stick = AttachJoystick("Cobalt Axis Stick");
    const int pad = AttachController("Cobalt Axis Pad");
    GameInput* input = control().GetGameInput("throttle");
    // 13xxx codes are DirectInput axes. Here the code is read from any pad, as the input code's
    // comment says, and the axis must go below zero.
    input->current.padIds[0] = 1713011;  // any pad, Y axis below
    input->trackAnalog = 1;
    Axis(pad, kit::kVirtualLeftY, 32767);
    Frame();
    EXPECT_EQ(input->isDown, 0) << "an XInput pad never answers a DirectInput axis";
    // Raw -32768 on axis 1 is full deflection, which activates the input and gives an analog value
    // of exactly 1.0.
    Axis(stick, 1, -32768);
    Frame();
    EXPECT_EQ(input->isDown, 1);
    EXPECT_EQ(input->analogValue, 1.0);
}

TEST_F(GameInputTest, AnalogValueOfAKeyIsTheMarker) {
    GameInput* input = control().GetGameInput("analog-key");
    // A key in slot 2 and an analog pad id both feed the same analog input.
    input->current.keyIds[2] = 57;
    input->current.padIds[0] = 1712000;
    input->trackAnalog = 1;
    Frame();
    EXPECT_EQ(input->analogValue, 0.0);
    Key(57, true);
    Frame();
    // When the value comes from a key, the test expects this fixed value instead of a stick
    // reading.
    EXPECT_EQ(input->analogValue, 52149.0);
}

TEST_F(GameInputTest, UncheckedAnalogCodesAreSkipped) {
    const int pad = AttachController("Cobalt Odd Pad");
    // The stick is pushed fully, so any id that was read as a valid left-stick code would activate
    // the input.
    Axis(pad, kit::kVirtualLeftX, 32767);
    GameInput* input = control().GetGameInput("odd");
    // Each of these ids is expected to be skipped rather than read.
    const int ids[] = {1712006, 1712009, 1712016, 1712999, 1813002, 112099, 1713999};
    for (int i = 0; i < 7; ++i) input->current.padIds[i] = ids[i];
    input->trackAnalog = 1;
    Frame();
    EXPECT_EQ(input->isDown, 0);
    EXPECT_EQ(input->analogValue, 0.0);
}

TEST_F(GameInputTest, SourcesBorrowAnotherInputsBindings) {
    GameInput* a = control().GetGameInput("borrower");
    GameInput* b = control().GetGameInput("lender");
    a->current.keyIds[0] = 30;
    b->current.keyIds[0] = 31;
    // With `keySource` set, the input reads the lender's key bindings and ignores its own.
    a->current.keySource = b->code;
    Key(30, true);
    Frame();
    EXPECT_EQ(a->downFrames, 0) << "its own keys are not read";
    Key(31, true);
    Frame();
    EXPECT_EQ(a->downFrames, 1);
    // Changing the source takes effect on the next frame. Key 30 is still held, so the fallback to
    // its own keys keeps the run going (2 frames).
    a->current.keySource = StrCode("nobody");  // an unknown source falls back to its own bindings
    Frame();
    EXPECT_EQ(a->downFrames, 2);

    Key(30, false);
    Key(31, false);
    Frame();
    ASSERT_EQ(a->downFrames, 0);
    const int pad = AttachController("Cobalt Source Pad");
    // The key source is cleared so that only the pad path can activate the input. `padSource` then
    // borrows `lender`'s pad id 1710013, which the B button satisfies.
    a->current.keySource = 0;
    b->current.padIds[0] = 1710013;
    a->current.padSource = b->code;
    Button(pad, kit::kXInputB, true);
    Frame();
    EXPECT_EQ(a->downFrames, 1);
}

TEST_F(GameInputTest, ActivityLogAndUntrackedInputs) {
    GameInput* logged = control().GetGameInput("logged");
    // The key is bound in slot 1, not slot 0, and the log line below still lists it by id.
    logged->current.keyIds[1] = 44;
    logged->logActivity = 1;
    GameInput* untracked = control().GetGameInput("untracked");
    untracked->current.keyIds[0] = 44;
    // With `trackActivity` at 0, a bound and pressed key never updates the counters.
    untracked->trackActivity = 0;
    Frame();
    EXPECT_EQ(log.Count("gameinput"), 0);
    Key(44, true);
    // Two frames held, then two frames released. The log gets one active line per held frame and a
    // single inactive line that reports the run length.
    Frame(2);
    Key(44, false);
    Frame(2);
    const std::vector<std::string> expected = {
        "[0/INFO: UpdateInputs()]: (test) gameinput logged active for 1 / activeInputIDs - 44\n",
        "[0/INFO: UpdateInputs()]: (test) gameinput logged active for 2 / activeInputIDs - 44\n",
        "[0/INFO: UpdateInputs()]: (test) gameinput logged inactive - down.cycles was 2\n",
    };
    std::vector<std::string> lines;
    for (const std::string& line : log.lines()) {
        if (line.find("gameinput") != std::string::npos) lines.push_back(line);
    }
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(untracked->downFrames, 0);
    EXPECT_EQ(untracked->lastDownFrames, 0);
}

TEST_F(GameInputTest, PadBindingQueriesByFamily) {
    GameInput* input = control().GetGameInput("family");
    // `family` holds one DirectInput and one XInput id on any pad, each in a different slot.
    input->current.padIds[1] = 1711500;
    input->current.padIds[3] = 1710012;
    GameInput* direct = control().GetGameInput("direct-only");
    direct->current.padIds[0] = 213003;
    const StringCode f = StrCode("family"), d = StrCode("direct-only");
    // The family queries return the code without its device prefix. The second argument changes
    // the result: for the 13003 id held in `direct-only`, passing 0 gives -1 and passing 1 gives
    // 13003.
    EXPECT_EQ(control().GetXInputBinding(f, 0), 10012);
    EXPECT_EQ(control().GetDirectInputBinding(f, 0), 11500);
    EXPECT_EQ(control().GetXInputBinding(d, 0), -1);
    EXPECT_EQ(control().GetXInputBinding(d, 1), 13003);
    EXPECT_EQ(control().GetDirectInputBinding(StrCode("nothing"), 1), -1);
    control().GetGameInput("empty");
    // An input with no pad bindings, like an unknown code, gives -1.
    EXPECT_EQ(control().GetDirectInputBinding(StrCode("empty"), 1), -1);
}

TEST_F(GameInputTest, PadPresetsAppend) {
    // Presets are appended in order, and the first pointer must stay valid after 40 more, so the
    // storage is expected to keep element addresses stable.
    PadPreset* first = control().AddPadPreset(1, 2);
    first->bindings[StrCode("ok")] = {110012, 25000};
    for (int i = 0; i < 40; ++i) control().AddPadPreset(10 + i, 0);
    EXPECT_EQ(control().padPresets.size(), 41u);
    EXPECT_EQ(&control().padPresets.front(), first);
    EXPECT_EQ(first->nameCode, 2u);
    EXPECT_EQ(first->bindings.at(StrCode("ok")).first, 110012);
}

// ---- Steam Input ------------------------------------------------------------

class SteamInputTest : public GameInputTest {
protected:
    // Steam is started with two controllers. `pause_menu` is moved into a layer set before
    // `Initialize`, so that the action grouping and handle lookup see it as a layer.
    void SetUp() override {
        GameInputTest::SetUp();
        StartSteam(2);
        registerDefaultInputs();
        // "pause" lives in a layer of its own.
        SteamInputAction& pause = control().steamActions.at(StrCode("pause_menu"));
        pause.actionSetName = "PauseLayer";
        pause.actionSetCode = StrCode("PauseLayer");
        pause.isLayer = 1;
        control().Initialize();
        control().ReloadInputDevices();
        // Caches the pause layer's set handle, which both helpers below look up.
        layer_ = control().steamActions.at(StrCode("pause_menu")).actionSetHandle;
    }
    // Asks Steam which layers are active on the second controller and checks whether the pause
    // layer is among them.
    bool LayerActive() {
        steam::ActionSetHandle layers[steam::kMaxControllers] = {};
        const int n = steam::SteamInput()->GetActiveActionSetLayers(control().steamControllers[1], layers);
        return std::find(layers, layers + n, layer_) != layers + n;
    }
    // The control object's own state for the pause layer, which is separate from what Steam
    // reports.
    int LayerState() { return control().layerStates[layer_]; }
    uint64_t layer_ = 0;
};

TEST_F(SteamInputTest, InitializeGetsTheHandlesAndGroupsTheActions) {
    ASSERT_EQ(control().steamInputActive, 1);
    const SteamActionSet& game = control().steamActionSets.at(StrCode("GameControls"));
    EXPECT_EQ(game.handle, steam::SteamInput()->GetActionSetHandle("GameControls"));
    EXPECT_EQ(game.isLayer, 0);
    // 17 of the 18 default actions stay in `GameControls`, because `pause_menu` was moved to its
    // own layer set.
    EXPECT_EQ(game.actionCodes.size(), 17u);
    EXPECT_EQ(game.actionCodes.front(), StrCode("move_up"));
    const SteamActionSet& pause = control().steamActionSets.at(StrCode("PauseLayer"));
    EXPECT_EQ(pause.isLayer, 1);
    EXPECT_EQ(pause.actionCodes, std::vector<StringCode>{StrCode("pause_menu")});
    const SteamInputAction& ok = control().steamActions.at(StrCode("menu_select"));
    EXPECT_EQ(ok.digitalActionHandle, steam::SteamInput()->GetDigitalActionHandle("menu_select"));
    EXPECT_NE(ok.digitalActionHandle, 0u);
    EXPECT_EQ(ok.actionSetHandle, game.handle);
    // The layer has a set handle distinct from the base set, so activating it can be checked
    // separately.
    EXPECT_NE(layer_, game.handle);
}

TEST_F(SteamInputTest, ActionGoingDownActivatesTheGameInputAndPromptsSteam) {
    // An action going down switches the prompt style to Steam Input and records the first
    // controller as the last one used.
    steam::SetDigitalActionDown("menu_select", true);
    Frame();
    EXPECT_EQ(control().promptStyle, InputControl::kPromptSteamInput);
    EXPECT_EQ(control().lastSteamController, control().steamControllers[0]);
    EXPECT_EQ(control().steamActions.at(StrCode("menu_select")).state.downFrames, 1);
    EXPECT_EQ(Input("ok").downFrames, 1);
    // Only the input whose `steamActionCode` matches is driven by the action; `charge` shares key
    // 44 but not the action.
    EXPECT_EQ(Input("charge").downFrames, 0);

    Key(44, true);
    Frame();
    // The newly pressed key switches the prompt to keyboard, and the action that stays held does
    // not switch it back.
    EXPECT_EQ(control().promptStyle, InputControl::kPromptKeyboard) << "a held action changes nothing";
    EXPECT_EQ(Input("ok").downFrames, 2);

    steam::SetDigitalActionDown("menu_select", false);
    Frame();
    // The action keeps its own down counters, apart from those of the game input.
    EXPECT_EQ(control().steamActions.at(StrCode("menu_select")).state.lastDownFrames, 2);
    EXPECT_EQ(Input("ok").downFrames, 3) << "Z still holds it";
}

TEST_F(SteamInputTest, SteamActiveLogLineHasNoIds) {
    // When an input is active only through a Steam action, its log line lists no input ids after
    // the dash.
    Input("cancel").logActivity = 1;
    steam::SetDigitalActionDown("menu_cancel", true);
    Frame();
    EXPECT_TRUE(log.Contains("(test) gameinput cancel active for 1 / activeInputIDs -\n"));
}

TEST_F(SteamInputTest, QueriedLayerIsActivatedKeptAndDroppedAfterTheMarksStop) {
    const StringCode pause = StrCode("pause");
    // Flagging an input whose action is not in a layer records no layer state.
    control().FlagQueried(StrCode("ok"));  // not in a layer
    EXPECT_TRUE(control().layerStates.empty());

    // `GetDownFrames` flags the input as queried, so the layer becomes wanted but is only
    // activated in Steam on the next frame.
    control().GetDownFrames(pause);
    EXPECT_EQ(LayerState(), InputControl::kLayerWanted);
    EXPECT_FALSE(LayerActive());
    Frame();
    EXPECT_EQ(LayerState(), InputControl::kLayerActive);
    EXPECT_TRUE(LayerActive());
    // A layer that is already active and is flagged again becomes active-wanted, and the frame
    // returns it to active while keeping it activated in Steam.
    for (int i = 0; i < 3; ++i) {
        control().FlagQueried(pause);
        EXPECT_EQ(LayerState(), InputControl::kLayerActiveWanted);
        Frame();
        EXPECT_EQ(LayerState(), InputControl::kLayerActive);
        EXPECT_TRUE(LayerActive());
    }
    // One frame with no query drops the layer, and it stays inactive until it is flagged again.
    Frame();
    EXPECT_EQ(LayerState(), InputControl::kLayerInactive);
    EXPECT_FALSE(LayerActive());
    Frame();
    EXPECT_EQ(LayerState(), InputControl::kLayerInactive);
}

TEST_F(SteamInputTest, TwoQueriesInOneFrameOnAnActiveLayerWantItAgain) {
    const StringCode pause = StrCode("pause");
    control().FlagQueried(pause);
    Frame();
    ASSERT_EQ(LayerState(), InputControl::kLayerActive);
    // A second flag in the same frame turns active-wanted into wanted. The next frame still ends
    // with the layer active.
    control().FlagQueried(pause);
    control().FlagQueried(pause);
    EXPECT_EQ(LayerState(), InputControl::kLayerWanted);
    Frame();
    EXPECT_EQ(LayerState(), InputControl::kLayerActive);
    EXPECT_TRUE(LayerActive());
}

TEST_F(SteamInputTest, LayersAreNotMarkedWithoutSteamControllers) {
    // Restarting with no controllers and reloading the devices turns Steam Input off, after which
    // queries mark no layers.
    StartSteam(0);
    control().ReloadInputDevices();
    ASSERT_EQ(control().steamInputActive, 0);
    control().FlagQueried(StrCode("pause"));
    EXPECT_TRUE(control().layerStates.empty());
}

}  // namespace
