#pragma once
// The process-lifetime state of the main menu, its title page, the title logo
// and the backdrop. The game's owner holds one; everything starts at zero.
#include <cstdint>

#include "game/menus/achievements_page.h"
#include "game/menus/license_page.h"
#include "game/menus/loadout_page.h"
#include "game/menus/menu_widgets.h"
#include "game/menus/music_room_page.h"
#include "game/menus/practice_pages.h"
#include "game/menus/scenario_select_page.h"

// Where the main menu stands with its pages.
enum MenuSetupState : int32_t {
    kMenuRunStarted = -1,  // a run was started: set the pages up again next time
    kMenuNeverSetUp = 0,
    kMenuSetUp = 1,
};

// How far the opening has come.
enum OpeningState : int32_t {
    kOpeningPending = 0,    // the opening scene has not finished
    kOpeningDone = 1,       // finished or skipped: the title page is live
    kOpeningSkipAsked = 2,  // a skip was asked for while the logo assembled
};

// The title logo's phases, each entered by the title song's position.
enum TitleLogoPhase : int32_t {
    kLogoLeftPart = 0,
    kLogoParting = 1,
    kLogoSettling = 2,
    kLogoFlyingOff = 3,
    kLogoDone = 4,
};

inline constexpr int kTitleEntryCount = 7;
inline constexpr int kOptionsEntryCount = 28;

struct MenuScreens {
    // The controller.
    int32_t menuState = kMenuNeverSetUp;
    bool openingStarted = false;
    int32_t openingState = kOpeningPending;
    bool unlockNoticeShowing = false;

    // The title page.
    MenuEntry titleEntries[kTitleEntryCount];
    int32_t titleCursor = 0;
    bool titleLaidOut = false;

    // The options page: its table is built once, its cursor and scroll kept
    // between openings; the three counters run 0..16.
    MenuEntry optionsEntries[kOptionsEntryCount];
    bool optionsBuilt = false;
    int32_t optionsCursor = 1;
    double optionsScroll = 0.0;
    int32_t optionsFadeIn = 0;
    int32_t optionsHpBarPreview = 0;
    int32_t optionsJudgementPreview = 0;

    // The title logo.
    int32_t logoPhase = kLogoLeftPart;
    int32_t logoPhaseCounter = 0;
    int32_t logoNoMusicFrames = 0;

    // The backdrop.
    double scrollX = 0.0;
    double scrollY = 0.0;
    int32_t logoDropCounter = 0;

    // The pages between the title and a run.
    ScenarioSelectState scenarioSelect;
    PracticeListState practice;
    PracticeListState tutorials;
    LoadoutPageState loadout;
    // The achievements, music room and licence pages.
    AchievementsPageState achievements;
    MusicRoomState musicRoom;
    LicensePageState license;
};

// The current owner's menu state.
MenuScreens& menuScreens();
