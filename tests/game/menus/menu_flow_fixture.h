#pragma once
// The main menu driven frame by frame through the real page manager, with
// keys through the real input update and sounds on the kit's manual device:
// the title skipped to, then the pages between it and a run.
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/process_manager.h"
#include "engine/core/save_file_handler.h"
#include "engine/media/button_prompt.h"
#include "engine/media/draw_field.h"
#include "engine/media/graph_control.h"
#include "engine/media/input_control.h"
#include "game/menus/main_menu.h"
#include "game/menus/menu_codes.h"
#include "game/menus/menu_pages.h"
#include "game/menus/menu_state.h"
#include "game/menus/title_page.h"
#include "game/world/progress/unlock_registry.h"
#include "kit/virtual_input.h"
#include "tests/support/captured_jobs.h"
#include "tests/support/scene_transition_names.h"
#include "tests/support/song_fixture.h"

class MenuFlowFixture : public SongFixture {
protected:
    static constexpr int64_t kFrameSamples = 735;

    void SetUp() override {
        SongFixture::SetUp();
        for (const char* name : {"menu-up", "menu-down", "menu-left", "menu-right"}) {
            InputControl::GetInstance().GetGameInput(name)->LoadBindings();
        }
        GraphControl& g = GraphControl::GetInstance();
        g.requestPending = g.unloadOthers = g.loadAsync = 0;
    }
    void TearDown() override {
        ProcessManager::GetInstance().Reset();
        SongFixture::TearDown();
    }

    MenuScreens& menus() { return menuScreens(); }
    static ProcessManager& pages() { return ProcessManager::GetInstance(); }

    // One frame with exactly these keys down (pressed this frame unless they
    // were already held the frame before).
    SceneTransition Frame(std::initializer_list<int> keys = {}) {
        ReleaseUnlisted(keys);
        for (int key : keys) kit::PushKeyEvent(key, true);
        Pump(kFrameSamples);
        ClearJobs(field_);
        ButtonPromptList::GetInstance().prompts.clear();
        return main_menu(&field_);
    }
    // Frames with no key down; stops at the first result.
    SceneTransition Frames(int count) {
        SceneTransition result = SceneTransition::Stay;
        for (int i = 0; i < count && result == SceneTransition::Stay; ++i) result = Frame();
        return result;
    }
    // The same keys held through `count` frames.
    SceneTransition Hold(std::initializer_list<int> keys, int count) {
        SceneTransition result = SceneTransition::Stay;
        for (int i = 0; i < count && result == SceneTransition::Stay; ++i) result = Frame(keys);
        return result;
    }

    // Past the logo with a skip, the title live with every entry.
    void OpenTitle() {
        GameStore().GetInt(kTutorialDoneCategory, 0) = 1;
        menus().logoPhase = kLogoDone;
        menus().openingStarted = true;
        menus().openingState = kOpeningSkipAsked;
        ASSERT_EQ(Frames(3), SceneTransition::Stay);
        ASSERT_TRUE(pages().IsActivated(titlePage));
    }
    void OpenScenarioSelect() {
        OpenTitle();
        Frame({kZ});
        Frames(30);  // live after 17 frames, its card open 8 frames later
        ASSERT_TRUE(pages().IsActivated(scenarioSelectPage));
    }
    // The loadout page live on its first panel for scenario 1 (or 2, unlocked
    // and its tutorial played).
    void OpenLoadout(int scenario = 1) {
        if (scenario == 2) {
            GameStore().GetInt(UnlockStateCategory, UnlockScenario2) = 1;
            GameStore().GetInt(kTutorial2DoneCategory, 0) = 1;
        }
        OpenScenarioSelect();
        if (scenario == 2) Frame({kDown});
        Frame({kZ});
        Frames(18);
        ASSERT_TRUE(pages().IsActivated(loadoutPage));
    }
    // The practice page live (through the title's TRAINING, with wait).
    void OpenPractice() {
        OpenTitle();
        Frame({kDown});
        Frame({kZ});
        Frames(36);
        ASSERT_TRUE(pages().IsActivated(practicePage));
    }

    static int Value(StringCode key) { return pages().GetValue(key); }
    // The labels asked for the input in the last frame.
    static std::vector<uint64_t> PromptLabels(const char* input) {
        std::vector<uint64_t> labels;
        for (const ButtonPrompt& p : ButtonPromptList::GetInstance().prompts) {
            if (p.inputCode == StrCode(input)) labels.push_back(p.labelCode);
        }
        return labels;
    }
    // The glyph text queued at row y, give or take the open jitter.
    std::string TextOnRow(double y) {
        std::string text;
        for (const CapturedJob& j : CaptureJobs(field_, kSpriteGlyphFont)) {
            if (j.y > y - 4 && j.y < y + 4) text += static_cast<char>(j.id);
        }
        return text;
    }

    DrawField field_{32};

private:
    static void ReleaseUnlisted(std::initializer_list<int> keys) {
        for (int code : {kLeft, kRight, kUp, kDown, kZ, kX}) {
            bool listed = false;
            for (int key : keys) listed = listed || key == code;
            if (!listed) kit::PushKeyEvent(code, false);
        }
    }
};
