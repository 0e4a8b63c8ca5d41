/*
 * Builds the input configurator fixture on top of InputFixture and steps it frame by frame. Each
 * Step clears the queued jobs unless keepJobs is set, then runs the input frame and updates the
 * configurator into the field. It then moves the frame's sound requests into the fixture's lists
 * and waits 16 ms. Tests read those sounds through LastSounds and TakeSounds.
 */
#include "tests/support/input_configurator_fixture.h"

#include "engine/media/app_class.h"
#include "engine/media/game_input.h"
#include "engine/media/sound_control.h"
#include "kit/time.h"
#include "tests/support/captured_jobs.h"
#include "tests/support/kit_window.h"
#include "tests/support/renew.h"

void InputConfiguratorFixture::SetUp() {
    InputFixture::SetUp();
    test_support::EnsureKitWindow();
    registerDefaultInputs();
    control().Initialize();
    AppClass::GetInstance().SetScreenSize(1280, 720);
    conf = &InputConfigurator::GetInstance();
    conf->SetMenuInputs(StrCode("menu-up"), StrCode("menu-down"), StrCode("menu-left"), StrCode("menu-right"),
                        StrCode("ok"), StrCode("cancel"));
}

void InputConfiguratorFixture::TearDown() {
    test_support::Renew(SoundControl::GetInstance());
    InputFixture::TearDown();
}

void InputConfiguratorFixture::CollectSounds() {
    SoundControl& sound = SoundControl::GetInstance();
    lastSounds_.clear();
    for (const SoundRequest& r : sound.requestQueue) lastSounds_.push_back(r.key);
    sounds_.insert(sounds_.end(), lastSounds_.begin(), lastSounds_.end());
    // The queue and its counts are cleared so that the next frame's requests are seen on their
    // own.
    sound.requestQueue.clear();
    sound.requestCounts.clear();
}

std::vector<StringCode> InputConfiguratorFixture::TakeSounds() {
    std::vector<StringCode> out;
    out.swap(sounds_);
    return out;
}

int InputConfiguratorFixture::Step() {
    if (!keepJobs) ClearJobs(field);
    Frame();
    const int result = conf->Update(&field);
    CollectSounds();
    kit::WaitMs(16);
    return result;
}

int InputConfiguratorFixture::StepWith(std::initializer_list<int32_t> script) {
    if (!keepJobs) ClearJobs(field);
    Frame();
    int i = 0;
    // Every slot is reset to -1 before the script is written, so no id left by the input update
    // survives beyond the script's length.
    for (int32_t& slot : control().newInputIds) slot = -1;
    for (int32_t id : script) control().newInputIds[i++] = id;
    const int result = conf->Update(&field);
    CollectSounds();
    kit::WaitMs(16);
    return result;
}

void InputConfiguratorFixture::Steps(int n) {
    for (int i = 0; i < n; ++i) Step();
}

void InputConfiguratorFixture::Tap(int key) {
    Key(key, true);
    Step();
    Key(key, false);
    Step();
}

void InputConfiguratorFixture::OpenShown() {
    conf->Open();
    ASSERT_TRUE(RunUntilShown(InputConfigurator::kRootMenu));
}

bool InputConfiguratorFixture::RunUntilShown(int menu) {
    for (int i = 0; i < 40; ++i) {
        if (conf->menuIndex == menu && conf->transitionState == GameConfiguratorBase::kShown) return true;
        Step();
    }
    return false;
}

void InputConfiguratorFixture::EnterBindingMenu(int menu) {
    OpenShown();
    // kRootRow2 leads to the keyboard menu; any other menu is entered through kRootRow3.
    conf->RootCursor() = menu == InputConfigurator::kKeyboardMenu ? InputConfigurator::kRootRow2
                                                                 : InputConfigurator::kRootRow3;
    Tap(kOk);
    ASSERT_TRUE(RunUntilShown(menu));
    // The sounds made while opening and entering are discarded, so a test sees only the sounds it
    // caused.
    TakeSounds();
}
