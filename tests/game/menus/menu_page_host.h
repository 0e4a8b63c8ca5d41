#pragma once
// Runs one menu page under the real page manager, opened from a host page
// that stands for the title, with keys through the real input update and
// songs on the kit's manual sound device.
#include <initializer_list>

#include <gtest/gtest.h>

#include "engine/media/button_prompt.h"
#include "engine/media/draw_field.h"
#include "engine/media/input_control.h"
#include "engine/media/primitive.h"
#include "engine/shell/process_manager.h"
#include "game/menus/menu_page.h"
#include "kit/virtual_input.h"
#include "tests/support/captured_jobs.h"
#include "tests/support/song_fixture.h"

class MenuPageHostTest : public SongFixture {
protected:
    static constexpr int64_t kFrameSamples = 735;

    void SetUp() override {
        SongFixture::SetUp();
        for (const char* name : {"menu-up", "menu-down", "menu-left", "menu-right"}) {
            InputControl::GetInstance().GetGameInput(name)->LoadBindings();
        }
        pages().Reset();
        pages().SetDrawField(&field_);
        Primitive::GetInstance().boundField = &field_;
    }
    void TearDown() override {
        pages().Reset();
        Primitive::GetInstance().boundField = nullptr;
        SongFixture::TearDown();
    }

    static ProcessManager& pages() { return ProcessManager::GetInstance(); }

    // The title's stand-in: it only completes its own transitions.
    static int HostPage(ProcessEntryData* entry, DrawField*) {
        if (entry->usability != kPageActivated) ProcessManager::GetInstance().UpdateTransitions(HostPage, 0);
        return 0;
    }

    // Opens the page from the host and runs it until it is live.
    void Open(MenuPage page) {
        pages().SetDrawField(&field_);
        pages().Register(HostPage);
        pages().Register(page);
        pages().Enable(HostPage);
        openMenuPage(HostPage, page, false);
        for (int i = 0; i < 40 && !pages().IsActivated(page); ++i)
            Frame();
        ASSERT_TRUE(pages().IsActivated(page));
    }

    // One frame: keys as given (held from the last frame stay held), the
    // song moves on, then the pages run on an emptied field.
    void Frame(std::initializer_list<int> held = {}) {
        ReleaseKeys();
        for (int key : held)
            kit::PushKeyEvent(key, true);
        Pump(kFrameSamples);
        ClearJobs(field_);
        Primitive::GetInstance().ResetCounts();
        ButtonPromptList::GetInstance().prompts.clear();
        pages().Run();
    }
    // A key pressed for one frame and released the next.
    void Press(int key) {
        Frame({key});
        Frame();
    }

    static constexpr int kLeftKey = kLeft, kRightKey = kRight, kUpKey = kUp, kDownKey = kDown;
    static constexpr int kOk = kZ, kCancel = kX;

    DrawField field_{32};
};
