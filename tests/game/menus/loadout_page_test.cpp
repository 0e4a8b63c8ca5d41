// The loadout page: the panel protocol with recording panels, and the page
// with its real panels through the main menu (completion, back, the slide
// and the reset on leaving).
#include "game/menus/loadout_page.h"

#include <gtest/gtest.h>

#include "engine/media/sound_control.h"
#include "game/world/entities/held_item.h"
#include "tests/game/menus/menu_flow_fixture.h"
#include "tests/support/log_capture.h"

namespace {

// One call a recording panel saw: which panel it was and the step and index it got. The defaulted
// == lets whole call lists be compared.
struct PanelCall {
    int panel, step, index;
    bool operator==(const PanelCall&) const = default;
};

// What the recording panels saw, and what each answers when it is the step.
struct Recorder {
    std::vector<PanelCall> calls;
    // answer[N] is what panel N returns when the step is its own index; every other call returns
    // 0.
    int answer[3] = {0, 0, 0};
};
// The panels are plain function pointers with no context argument, so they share this global;
// SetUp resets it before each test.
Recorder recorder;

// RecordingPanel has the LoadoutPanel signature, so three instances can fill the panel table. Each
// one logs every call and answers only on its own step.
template <int N>
int RecordingPanel(ProcessEntryData*, DrawField*, MenuPage, int step, int index) {
    recorder.calls.push_back({N, step, index});
    return step == index ? recorder.answer[N] : 0;
}
// Three panels, so the protocol's panel count in these tests is 3.
constexpr LoadoutPanel kRecordingPanels[] = {RecordingPanel<0>, RecordingPanel<1>, RecordingPanel<2>};

class LoadoutProtocolTest : public MenuFlowFixture {
protected:
    // Both pages are registered, and the loadout page is set enabled and activated with the
    // scenario page as its return page. runLoadoutPanels can then be driven directly, without the
    // main menu.
    void SetUp() override {
        MenuFlowFixture::SetUp();
        recorder = Recorder{};
        pages().Register(scenarioSelectPage);
        pages().Register(loadoutPage);
        pages().GetEntry(loadoutPage)->returnPage = scenarioSelectPage;
        pages().GetEntry(loadoutPage)->availability = kPageEnabled;
        pages().GetEntry(loadoutPage)->usability = kPageActivated;
    }
    LoadoutPageState& state() { return menus().loadout; }
    // The result of runLoadoutPanels; only the confirmation case below sees true.
    bool Run() { return runLoadoutPanels(kRecordingPanels, pages().GetEntry(loadoutPage), &field_, loadoutPage); }
};

// At step 0, panel 0 answers 1. Panel 1's answer is ignored because its index is not the step, so
// the sum is 1 and the step becomes 1. All three calls carry the old step, so the change applies
// after the whole round. In the second run panel 1 is the step and its −1 takes the step back to
// 0.
TEST_F(LoadoutProtocolTest, EveryPanelSeesTheSameStepAndTheSumAppliesAfterAll) {
    state().loadoutStep = 0;
    recorder.answer[0] = 1;  // confirms
    recorder.answer[1] = 1;  // would confirm too, were it the step
    EXPECT_FALSE(Run());
    EXPECT_EQ(recorder.calls, (std::vector<PanelCall>{{0, 0, 0}, {1, 0, 1}, {2, 0, 2}}));
    EXPECT_EQ(state().loadoutStep, 1);
    recorder.calls.clear();
    recorder.answer[1] = -1;
    EXPECT_FALSE(Run());
    EXPECT_EQ(recorder.calls, (std::vector<PanelCall>{{0, 1, 0}, {1, 1, 1}, {2, 1, 2}}));
    EXPECT_EQ(state().loadoutStep, 0);
}

// A −1 at step 0 adds a second round in which every panel gets step and index −1. The step stays
// 0, not −1. The loadout page starts deactivating, and the scenario page starts activating with no
// predecessor.
TEST_F(LoadoutProtocolTest, BackingOutNotifiesEveryPanelAndGoesBackWithoutWait) {
    state().loadoutStep = 0;
    recorder.answer[0] = -1;
    EXPECT_FALSE(Run());
    EXPECT_EQ(recorder.calls,
              (std::vector<PanelCall>{{0, 0, 0}, {1, 0, 1}, {2, 0, 2}, {0, -1, -1}, {1, -1, -1}, {2, -1, -1}}));
    EXPECT_EQ(state().loadoutStep, 0);
    EXPECT_EQ(pages().GetEntry(loadoutPage)->usability, kPageDeactivating);
    const ProcessEntryData* back = pages().GetEntry(scenarioSelectPage);
    EXPECT_EQ(back->usability, kPageActivating);
    EXPECT_EQ(back->predecessor, nullptr);
}

// At step 2, the answer 1 brings the step to the panel count, 3. A second round gives each panel
// 999 as step and index, and Run returns true. The step is then left at 10003.
TEST_F(LoadoutProtocolTest, ReachingThePanelCountNotifiesEveryPanelOfTheConfirmation) {
    state().loadoutStep = 2;
    recorder.answer[2] = 1;
    EXPECT_TRUE(Run());
    EXPECT_EQ(recorder.calls, (std::vector<PanelCall>{{0, 2, 0},
                                                      {1, 2, 1},
                                                      {2, 2, 2},
                                                      {0, 999, 999},
                                                      {1, 999, 999},
                                                      {2, 999, 999}}));
    EXPECT_EQ(state().loadoutStep, 10003);
    EXPECT_EQ(pages().GetEntry(loadoutPage)->usability, kPageActivated) << "the page, not the protocol, closes";
}

// Drives the page's real panels through the main menu, with nothing added to MenuFlowFixture.
class LoadoutPageTest : public MenuFlowFixture {
protected:
    LoadoutPageState& state() { return menus().loadout; }
};

// Right picks the difficulty and Z confirms it, 12 frames let the slide settle, Z confirms the
// held item, and the final Z confirms the run. The pair written before that Z is stale; the
// confirmation must overwrite it.
TEST_F(LoadoutPageTest, ConfirmingTheLastPanelStartsTheRunWithTheChoices) {
    LoadSong(std::string(CM_ASSET_DIR) + "/sound/music-set1/title", "title");
    OpenLoadout();
    Frame({kRight});  // NORMAL
    Frame({kZ});
    Frames(12);
    Frame({kZ});  // the held-item panel
    Frames(12);
    EXPECT_FALSE(pages().HasValue(kDifficultyKey)) << "written only with the whole loadout";
    pages().SetPair(kLoadoutKey, 5, 5);
    Frame({kZ});
    EXPECT_EQ(SoundsOf(kMenuDecideSE).size(), 1u);
    const auto start = SoundsOf(StrCode("menu-start"));
    ASSERT_EQ(start.size(), 1u);
    EXPECT_DOUBLE_EQ(start[0].volume, 1.0);
    EXPECT_DOUBLE_EQ(start[0].playRate, 1.75);
    EXPECT_EQ(start[0].perFrameLimit, 0);
    EXPECT_EQ(start[0].delay, 0);
    EXPECT_TRUE(pages().HasValue(kMenuResultKey));
    EXPECT_EQ(Value(kMenuResultKey), kMenuRequestNormalRun);
    EXPECT_EQ(Value(kDifficultyKey), 1);
    int low = -1, high = -1;
    pages().GetPair(kLoadoutKey, &low, &high);
    // The item code is stored split into its low and high 32-bit halves.
    EXPECT_EQ(static_cast<uint32_t>(low), static_cast<uint32_t>(kCharmItemCode)) << "the item panel's first row";
    EXPECT_EQ(static_cast<uint32_t>(high), static_cast<uint32_t>(kCharmItemCode >> 32));
    EXPECT_EQ(state().loadoutStep, 4) << "one past the panels: no panel answers any more";
    // The title music starts a fade to 0 over 20 frames at the moment of confirmation.
    const BGMLayer& music = SoundControl::GetInstance().bgmLayers[0];
    EXPECT_TRUE(music.fading);
    EXPECT_DOUBLE_EQ(music.fadeTo, 0.0);
    EXPECT_DOUBLE_EQ(music.fadeDuration, 20.0);
    EXPECT_TRUE(pages().IsDeactivating(loadoutPage));

    // The music fades out linearly over the 20 frames after the confirmation.
    for (int i = 0; i < 10; ++i) ASSERT_EQ(Frame({kZ}), SceneTransition::Stay);
    // Ten of the twenty frames into a linear fade gives 1 − 10/20 = 0.5.
    EXPECT_NEAR(music.volume, 0.5, 1e-9);
    SceneTransition result = SceneTransition::Stay;
    // The loop stops at the first frame that is not Stay, which must come within the next ten
    // frames and be StartRun.
    for (int i = 0; i < 10 && result == SceneTransition::Stay; ++i) result = Frame({kZ});
    EXPECT_EQ(result, SceneTransition::StartRun);
    // Z is still held on these frames, but with no panel answering, it no longer plays the decide
    // sound.
    EXPECT_EQ(SoundsOf(kMenuDecideSE).size(), 0u);
    EXPECT_EQ(game().scenario, 1);
    EXPECT_EQ(game().difficulty, 1);
    EXPECT_EQ(game().loadoutItem, kCharmItemCode);
    while (music.fadeElapsed < 20) Pump(kFrameSamples);
    EXPECT_DOUBLE_EQ(music.volume, 0.0);
}

// Entering panel 1 makes the slide read 1 to 12 over twelve frames and then hold at 12. Panel 2
// takes it to 24. Five frames after going back to panel 1, it reads 24 − 5 = 19.
TEST_F(LoadoutPageTest, TheSlideMovesOneUnitAFrameTowardTheActivePanel) {
    OpenLoadout();
    EXPECT_EQ(state().loadoutSlide, 0);
    Frame({kZ});
    std::vector<int> slides;
    for (int i = 0; i < 30; ++i) {
        Frame();
        slides.push_back(state().loadoutSlide);
    }
    for (int i = 0; i < 12; ++i) EXPECT_EQ(slides[i], i + 1) << i;
    EXPECT_EQ(slides[29], 12) << "never past the panel";
    Frame({kZ});
    Frames(40);
    EXPECT_EQ(state().loadoutSlide, 24);
    Frame({kX});  // back to the item panel
    Frames(5);
    EXPECT_EQ(state().loadoutStep, 1);
    EXPECT_EQ(state().loadoutSlide, 19);
}

// Left from the first difficulty lands on index 3. Cancel at step 0 leaves at once with that card
// leaving chosen. After 18 frames the page is deactivated, and step, fade, slide and spread are
// back to 0 while the cursor stays on 3. Reopening the page starts there, with the card at x 0 and
// fade and spread at 1.
TEST_F(LoadoutPageTest, CancelOnTheFirstPanelGoesBackAndTheLeftPageForgetsAllButTheCursors) {
    OpenLoadout();
    Frame({kLeft});  // the fourth difficulty
    Frame();
    Frame({kX});
    EXPECT_EQ(SoundsOf(kMenuCancelSE).size(), 1u);
    EXPECT_EQ(state().loadoutStep, 0);
    EXPECT_EQ(pages().GetEntry(scenarioSelectPage)->usability, kPageActivating);
    EXPECT_EQ(pages().GetEntry(scenarioSelectPage)->predecessor, nullptr);
    EXPECT_EQ(state().difficulty.cards[3].entry.state, kEntryLeavingChosen);
    Frames(18);
    EXPECT_EQ(pages().GetEntry(loadoutPage)->usability, kPageDeactivated);
    EXPECT_EQ(state().loadoutStep, 0);
    EXPECT_EQ(state().loadoutFade, 0.0);
    EXPECT_EQ(state().loadoutSlide, 0);
    EXPECT_EQ(state().loadoutSpread, 0.0);
    EXPECT_EQ(state().difficulty.cards[3].entry.state, kEntrySlidingIn);
    EXPECT_EQ(state().difficulty.cursor, 3);

    Frame({kZ});
    Frames(30);
    ASSERT_TRUE(pages().IsActivated(loadoutPage));
    EXPECT_EQ(state().difficulty.cursor, 3) << "the next visit starts on the last choice";
    EXPECT_EQ(state().difficulty.cards[3].entry.x, 0);
    EXPECT_DOUBLE_EQ(state().loadoutFade, 1.0);
    EXPECT_DOUBLE_EQ(state().loadoutSpread, 1.0);
}

// The character value 7 is written after Z on the scenario page and before the 18 frames that
// bring the loadout page up. It is logged once and gets three panels. After three confirmations
// the step is 4 and the frame is still Stay, because the run starts only after the fade.
TEST_F(LoadoutPageTest, AnUnknownCharacterTakesTheFirstCharactersPanelsAndIsLogged) {
    LogCapture log;
    OpenScenarioSelect();
    Frame({kZ});
    pages().SetValue(7, kUsingCharacterKey);
    Frames(18);
    ASSERT_TRUE(pages().IsActivated(loadoutPage));
    EXPECT_EQ(log.Count("using_character 7"), 1);
    EXPECT_EQ(state().loadoutLastPanel, 2);
    Frame({kZ});
    Frames(12);
    Frame({kZ});
    Frames(12);
    EXPECT_EQ(Frame({kZ}), SceneTransition::Stay);
    EXPECT_EQ(state().loadoutStep, 4);
}

}  // namespace
