// The pages the options page opens that hand control to another screen: the
// input configurator, the display configurator and the calibration scene.
// Each runs its screen until it reports that it has finished, then applies
// the settings and goes back. They read their inputs also while an unlock
// notice shows: the screens themselves own the input then.
#include "engine/base/save_file_handler.h"
#include "engine/media/button_prompt.h"
#include "engine/media/sound_control.h"
#include "engine/media/text_bundle.h"
#include "engine/shell/config/display_configurator.h"
#include "engine/shell/config/input_configurator.h"
#include "engine/shell/settings.h"
#include "game/menus/menu_hooks.h"
#include "game/menus/menu_page.h"
#include "game/menus/menu_pages.h"

namespace {
// Transitions of these pages complete as soon as their counter moves.
constexpr int kInstantTransition = 0;
constexpr int kSceneFadeFrames = 15;
constexpr int kCalibrationPriority = 29;
constexpr int kTitleSongLayer = 0;

// What the hosting page hands the configurator on each opening; fonts, text
// source and inputs only while it is closed.
void setUpConfigurator(GameConfiguratorBase& conf) {
    if (!conf.IsOpen()) {
        conf.rowFont = StrCode("system-text-small");
        conf.rowEdgeFont = StrCode("system-text-small-edge");
        conf.smallFont = StrCode("system-text-smaller");
        conf.smallEdgeFont = StrCode("system-text-smaller-edge");
        conf.texts = &SystemTextHolder::GetInstance();
    }
    conf.SetMenuInputs(StrCode("menu-up"), StrCode("menu-down"), StrCode("menu-left"), StrCode("menu-right"),
                       StrCode("ok"), StrCode("cancel"));
    conf.textColor = 0x000000;
    conf.textEdgeColor = 0xEEEEEE;
    conf.selectedColor = 0x222200;
    conf.selectedEdgeColor = 0xFFFF99;
    conf.prompts = &ButtonPromptList::GetInstance();
}

int runConfiguratorPage(MenuPage page, GameConfiguratorBase& conf, ProcessEntryData* entry,
                        DrawField* field) {
    ProcessManager& pages = ProcessManager::GetInstance();
    if (entry->usability == kPageActivated) {
        if (conf.Update(field) == 0) return 0;
        ApplySettings();
        pages.Back(page, false);
    }
    pages.UpdateTransitions(page, kInstantTransition);
    return 0;
}
}  // namespace

int inputConfigPage(ProcessEntryData* entry, DrawField* field) {
    InputConfigurator& conf = InputConfigurator::GetInstance();
    if (isFirstVisitFrame(entry)) {
        setUpConfigurator(conf);
        conf.Open();
    }
    return runConfiguratorPage(inputConfigPage, conf, entry, field);
}

int displayConfigPage(ProcessEntryData* entry, DrawField* field) {
    DisplayConfigurator& conf = DisplayConfigurator::GetInstance();
    if (isFirstVisitFrame(entry)) {
        setUpConfigurator(conf);
        conf.settingsStore = &SettingsStore();
        conf.Open();
    }
    return runConfiguratorPage(displayConfigPage, conf, entry, field);
}

int calibrationPage(ProcessEntryData* entry, DrawField* field) {
    ProcessManager& pages = ProcessManager::GetInstance();
    const bool underTitle = pages.IsUnderTitle(calibrationPage);
    if (isFirstVisitFrame(entry)) {
        if (menuHooks().calibrationScene != nullptr) menuHooks().calibrationScene(nullptr, -1);
        if (underTitle) SoundControl::GetInstance().ChangeBGMVolume(kTitleSongLayer, 0.0, kSceneFadeFrames);
    }
    if (entry->usability != kPageActivated) {
        pages.UpdateTransitions(calibrationPage, kInstantTransition);
        return 0;
    }
    const MenuHooks& hooks = menuHooks();
    if (hooks.calibrationScene != nullptr && hooks.calibrationScene(field, kCalibrationPriority) != 1) return 0;
    ApplySettings();
    pages.Back(calibrationPage, false);
    pages.UpdateTransitions(calibrationPage, kInstantTransition);
    if (underTitle) SoundControl::GetInstance().ChangeBGMVolume(kTitleSongLayer, 1.0, kSceneFadeFrames);
    return 0;
}
