/*
 * Runs the title page, the logo intro and the backdrop that other pages draw too. titlePage lays
 * out seven entries, in a short list until the first tutorial is recorded as played. In the short
 * list TRAINING, ACHIEVEMENTS and MUSIC ROOM have no text and the cursor skips them, and GAME
 * START sits three rows lower and starts tutorial 1. drawTitleLogo steps the logo through its
 * phases by the play position of the song on BGM layer 0, and gives up when no song runs.
 * drawTitleBackdrop draws the rising emblem, scrolling tiles, logo and version text, fading them
 * with the calling page's transition. All three read and write the shared MenuScreens state.
 */
#include "game/menus/title_page.h"

#include <algorithm>

#include "engine/base/app_info.h"
#include "engine/base/look_basics.h"
#include "engine/base/save_file_handler.h"
#include "engine/media/button_prompt.h"
#include "engine/media/draw_field.h"
#include "engine/media/font_control.h"
#include "engine/media/sound_control.h"
#include "game/menus/menu_codes.h"
#include "game/menus/menu_page.h"
#include "game/menus/menu_pages.h"
#include "game/menus/menu_state.h"

namespace {
constexpr int kEntryX = 125;
constexpr int kFirstRowY = 385;
constexpr int kRowHeight = 45;
constexpr int kShortListDrop = 3;     // GAME START moves down three rows before the first tutorial
constexpr int kEntryPriority = 16;
constexpr double kEntryScale = 6.0;
constexpr int kTransitionFrames = 16;
constexpr int kTileBlendValue = 48;

enum TitleEntry : int {
    kGameStart = 0,
    kTraining = 1,
    kAchievements = 2,
    kMusicRoom = 3,
    kConfig = 4,
    kLicense = 5,
    kExit = 6,
};

struct TitleEntryRow {
    const char* text;
    const char* description;  // its system text
    // Set for the three rows that are hidden and skipped until the first tutorial is played.
    bool lockedBeforeTutorial;
};

const TitleEntryRow kTitleRows[kTitleEntryCount] = {
    {"GAME START", "TITLE_DESC_GAME_START", false},
    {"TRAINING", "TITLE_DESC_TRAINING", true},
    {"ACHIEVEMENTS", "TITLE_DESC_ACHIEVEMENTS", true},
    {"MUSIC ROOM", "TITLE_DESC_MUSIC_ROOM", true},
    {"CONFIG", "TITLE_DESC_CONFIG", false},
    {"LICENSE", "TITLE_DESC_LICENSE", false},
    {"EXIT", "TITLE_DESC_EXIT", false},
};

// Button-prompt labels.
constexpr StringCode kPromptMove = StrCode("PROMPT_MOVE");
constexpr StringCode kPromptConfirm = StrCode("PROMPT_CONFIRM");
constexpr StringCode kPromptStart = StrCode("PROMPT_START");
constexpr StringCode kPromptQuit = StrCode("PROMPT_QUIT");

// Sprites of the logo and backdrop.
constexpr uint64_t kLogoLeftFamily = StrCode("title-logo-left");
constexpr uint64_t kLogoRightFamily = StrCode("title-logo-right");
constexpr uint64_t kEmblemFamily = StrCode("title-emblem");
constexpr uint64_t kTileFamily = StrCode("title-tile");
constexpr uint64_t kSubtitleFamily = StrCode("title-subtitle");
constexpr uint64_t kTitleLogoFamily = StrCode("title-logo");
constexpr uint64_t kBottomLineFamily = StrCode("title-bottom-line");

// Reads the saved flag with default 0; any nonzero value unlocks the full list.
bool tutorialPlayed() { return GameStore().GetInt(kTutorialDoneCategory, 0) != 0; }

// Locks only in the short list and only flagged rows; GAME START, CONFIG, LICENSE and EXIT are
// never locked.
bool isLocked(int index, bool fullList) { return !fullList && kTitleRows[index].lockedBeforeTutorial; }

void layOutTitle(MenuScreens& m, bool fullList) {
    for (int i = 0; i < kTitleEntryCount; ++i) {
        MenuEntry& e = m.titleEntries[i];
        e.x = kEntryX;
        e.y = kFirstRowY + kRowHeight * i;
        e.colour = 0x000000;
        e.scale = kEntryScale;
        e.priority = kEntryPriority;
        e.smallDescription = 0;
        e.description = StrCode(kTitleRows[i].description);
        // Locked rows get empty text rather than a placeholder.
        e.setText(isLocked(i, fullList) ? "" : kTitleRows[i].text);
    }
    // GAME START moves from y 385 to 385 + 45 * 3 = 520, just above CONFIG at 565, closing the gap
    // left by the three hidden rows.
    if (!fullList) m.titleEntries[kGameStart].y = kFirstRowY + kRowHeight * kShortListDrop;
    m.titleLaidOut = true;
}

void requestTitlePrompts(const MenuScreens& m, bool fullList) {
    ButtonPrompt::Request(kPromptMove, StrCode("menu-up"));
    ButtonPrompt::Request(kPromptMove, StrCode("menu-down"));
    StringCode okLabel = kPromptConfirm;
    // EXIT shows the quit label, and in the short list GAME START shows the start label since it
    // launches the tutorial; every other row shows confirm.
    if (m.titleCursor == kExit) {
        okLabel = kPromptQuit;
    } else if (!fullList && m.titleCursor == kGameStart) {
        okLabel = kPromptStart;
    }
    ButtonPrompt::Request(okLabel, StrCode("ok"));
}

// The cursor's move this frame: -1, +1 or 0; both directions together go +1.
int titleCursorMove() {
    const bool up = menuRepeats("menu-up");
    const bool down = menuRepeats("menu-down");
    if (up) playMenuSound(kMenuCursorSE);
    if (down) playMenuSound(kMenuCursorSE);
    if (down) return 1;
    return up ? -1 : 0;
}

int wrapTitleIndex(int i) { return ((i % kTitleEntryCount) + kTitleEntryCount) % kTitleEntryCount; }

// Moves by `move` and then keeps stepping the same way past locked rows. In the short list, down
// from GAME START tries 1, 2 and 3, all locked, and stops on CONFIG; up from CONFIG walks 3, 2, 1
// back to 0.
void moveTitleCursor(MenuScreens& m, int move, bool fullList) {
    const int step = move == 0 ? 1 : move;
    int cursor = wrapTitleIndex(m.titleCursor + move);
    while (isLocked(cursor, fullList)) cursor = wrapTitleIndex(cursor + step);
    m.titleCursor = cursor;
}

void startTitleLeaving(MenuScreens& m) {
    for (int i = 0; i < kTitleEntryCount; ++i) {
        m.titleEntries[i].state = i == m.titleCursor ? kEntryLeavingChosen : kEntryLeaving;
        m.titleEntries[i].counter = 0;
    }
}

// The quit result is written before the title page closes.
void quitFromTitle() {
    ProcessManager& pages = ProcessManager::GetInstance();
    pages.SetValue(kMenuRequestQuit, kMenuResultKey);
    pages.Close(titlePage);
}

void chooseTitleEntry(MenuScreens& m, bool fullList) {
    ProcessManager& pages = ProcessManager::GetInstance();
    switch (m.titleCursor) {
    case kGameStart:
        // The short list skips the scenario select and closes the menus with scenario 1, the
        // tutorial request and character 0.
        if (fullList) {
            openMenuPage(titlePage, scenarioSelectPage, false);
        } else {
            pages.SetValue(1, kScenarioKey);
            pages.SetValue(kMenuRequestTutorial, kMenuResultKey);
            pages.SetValue(0, kUsingCharacterKey);
            pages.Close(titlePage);
        }
        break;
    case kTraining: openMenuPage(titlePage, practicePage, true); break;
    case kAchievements: openMenuPage(titlePage, achievementsPage, true); break;
    case kMusicRoom: openMenuPage(titlePage, musicRoomPage, true); break;
    case kConfig: openMenuPage(titlePage, optionsPage, false); break;
    case kLicense: openMenuPage(titlePage, licensePage, false); break;
    // EXIT falls here: it plays the cancel sound and quits.
    default:
        playMenuSound(kMenuCancelSE);
        quitFromTitle();
        break;
    }
    // Every choice, quitting included, starts the leaving animation.
    startTitleLeaving(m);
}

// Prompts, cursor, cancel and ok of a live title page.
void readTitleInputs(MenuScreens& m, bool fullList) {
    requestTitlePrompts(m, fullList);
    const int before = m.titleCursor;
    if (const int move = titleCursorMove(); move != 0) moveTitleCursor(m, move, fullList);
    const bool ok = menuPressed("ok");
    const bool cancel = menuPressed("cancel");
    bool left = false;
    // The first cancel moves the cursor to EXIT, and cancel on EXIT quits. left keeps a quitting
    // frame from reopening an entry.
    if (cancel && !ok) {
        playMenuSound(kMenuCancelSE);
        if (m.titleCursor != kExit) {
            m.titleCursor = kExit;
        } else {
            playMenuSound(kMenuDecideSE);
            quitFromTitle();
            startTitleLeaving(m);
            left = true;
        }
    }
    if (!left && m.titleCursor != before) {
        MenuEntryState::requestClose(m.titleEntries[before]);
        MenuEntryState::requestOpen(m.titleEntries[m.titleCursor]);
    }
    if (!left && ok && !cancel) {
        playMenuSound(kMenuDecideSE);
        chooseTitleEntry(m, fullList);
    }
}
}  // namespace

int titlePage(ProcessEntryData* entry, DrawField* field) {
    MenuScreens& m = menuScreens();
    ProcessManager& pages = ProcessManager::GetInstance();
    // Read every frame, but the layout only follows it when redone, which happens on each visit's
    // first frame.
    const bool fullList = tutorialPlayed();
    const bool firstFrame = isFirstVisitFrame(entry);
    if (firstFrame) m.titleLaidOut = false;
    if (!m.titleLaidOut) layOutTitle(m, fullList);
    if (firstFrame) {
        for (MenuEntry& e : m.titleEntries) MenuEntryState::reset(e);
        MenuEntryState::requestOpen(m.titleEntries[m.titleCursor]);
    }
    // Input is read only when the page is fully active and no unlock notice is showing.
    if (entry->usability != kPageActivated) {
        pages.UpdateTransitions(titlePage, entry->availability == kPageEnabling ? 0 : kTransitionFrames);
    } else if (!unlockNoticeShowing()) {
        readTitleInputs(m, fullList);
    }
    // The backdrop draws in every state; the entries are skipped once the page is deactivated.
    drawTitleBackdrop(entry, field, titlePage);
    if (entry->usability != kPageDeactivated) {
        for (MenuEntry& e : m.titleEntries) drawMenuFrame(e, 1.0, field, 0.0);
    }
    return 0;
}

namespace {
constexpr int kLogoPriority = 27;
// Consecutive frames the logo waits below the song-started position before it is skipped.
constexpr int kNoMusicLimitFrames = 300;
// Half a beat and one to four beats of the 144 bpm title song at 44,100 Hz.
constexpr int kSongStartedSamples = 9187;
constexpr int kPartingSamples = 18375;
constexpr int kSettlingSamples = 36750;
constexpr int kFlyingOffSamples = 55125;
constexpr int kLogoEndSamples = 73500;

// Layer 0's play position; -1 without a registered BGM there.
int titleSongPosition() {
    SoundControl& sound = SoundControl::GetInstance();
    const BGMLayer& layer = sound.bgmLayers[0];
    // Gives -1 when layer 0's key is 0 or missing from bgmInfo; drawTitleLogo treats that as a
    // song that has not started.
    if (layer.key == 0 || sound.bgmInfo.find(layer.key) == sound.bgmInfo.end()) return -1;
    return layer.position;
}

void enterLogoPhase(MenuScreens& m, int phase) {
    // Re-entering the current phase keeps its counter, so the counter measures frames since the
    // phase began.
    if (m.logoPhase == phase) return;
    m.logoPhase = phase;
    m.logoPhaseCounter = 0;
}

void queueLogoPart(DrawField* field, uint64_t family, double x, double y, double scale) {
    field->queueSprite({.family = family, .priority = kLogoPriority, .x = x, .y = y, .scaleX = scale,
                        .scaleY = scale, .originX = 0.5, .originY = 0.5});
}

// The debug key that restarts the title song (not registered at start-up).
void readLogoDebugKey() {
    // Acts only on the frame the key is first held.
    if (menuHeldFrames("debug-back-to-title") != 1) return;
    SoundControl& sound = SoundControl::GetInstance();
    sound.StopBGM(0);
    sound.PlayBGM(StrCode("title"), 0, 1.0, 0.0);
}
}  // namespace

int drawTitleLogo(DrawField* field) {
    MenuScreens& m = menuScreens();
    // Once the phase is kLogoDone, each call returns kLogoFinished without drawing.
    if (m.logoPhase == kLogoDone) return kLogoFinished;
    ++m.logoPhaseCounter;
    if (!m.unlockNoticeShowing) readLogoDebugKey();
    const int p = titleSongPosition();
    // Frames below half a beat count toward the limit, and after 300 in a row the logo is skipped;
    // reaching half a beat resets the count.
    if (p < kSongStartedSamples) {
        if (++m.logoNoMusicFrames > kNoMusicLimitFrames) {
            enterLogoPhase(m, kLogoDone);
            return kLogoFinished;
        }
    } else {
        m.logoNoMusicFrames = 0;
    }
    // The logo ends at four beats.
    if (p >= kLogoEndSamples) {
        enterLogoPhase(m, kLogoDone);
        return kLogoFinished;
    }
    // Example: p = 40000 lies between 36750 and 55125, so the phase is kLogoSettling.
    const int phase = p < kPartingSamples ? kLogoLeftPart
                      : p < kSettlingSamples ? kLogoParting
                      : p < kFlyingOffSamples ? kLogoSettling
                                              : kLogoFlyingOff;
    enterLogoPhase(m, phase);
    // The scale shrinks from 0.75 at a phase's first frame to 0.75 - 0.09 = 0.66 from counter 5
    // on, matching the fixed 0.66 of the last two phases.
    const double s = 0.75 - 0.09 * Clamp01(m.logoPhaseCounter / 5.0);
    switch (phase) {
    case kLogoLeftPart:
        queueLogoPart(field, kLogoLeftFamily, 640, 360, s);
        return kLogoAssembling;
    case kLogoParting: {
        // Over three frames the halves part from the centre at 640 to 440 and 840.
        const double a = SmoothStep01SlopeFirst(m.logoPhaseCounter / 3.0);
        queueLogoPart(field, kLogoLeftFamily, 640 - 200 * a, 360, s);
        queueLogoPart(field, kLogoRightFamily, 640 + 200 * a, 360, s);
        return kLogoAssembling;
    }
    default: {
        const double k = SmoothStep01SlopeFirst(m.logoPhaseCounter / 8.0);
        // k(2 - k) eases out over eight frames. Settling moves y from 360 to 400, and flying off
        // moves it from 400 up to -200.
        const double y = phase == kLogoSettling ? 360 + 40 * k * (2 - k) : 400 - 600 * k * (2 - k);
        queueLogoPart(field, kLogoLeftFamily, 440, y, 0.66);
        queueLogoPart(field, kLogoRightFamily, 840, y, 0.66);
        return kLogoLeaving;
    }
    }
}

namespace {
constexpr double kTileSize = 406.0;
// With the scroll in (0, 406], the first column and row land between -406 and 0.
constexpr double kTileColumns[] = {-406, 0, 406, 812, 1218, 1624};
constexpr double kTileRows[] = {-406, 0, 406, 812, 1218};
constexpr int kLogoDropFrames = 20;
constexpr int kVersionRight = 1260;
constexpr int kVersionPriority = 12;
// Tile scroll per frame when layer 0 has no registered song.
constexpr double kDefaultScrollSpeed = 2.0;

// The page's fade: ramps while it enters or leaves, else on or off.
int titlePageAlpha(const ProcessEntryData* e, MenuPage page, int emblemValue) {
    ProcessManager& pages = ProcessManager::GetInstance();
    // Outside a transition the alpha is all or nothing. Inside one, the emblem's fade is the
    // fallback, replaced by the activating or deactivating ramp and then by the disabling or
    // resolving ramp, each over 16 frames. Example: deactivating at counter 4 gives 255 - 255 *
    // 0.25 = 191.
    if (!pages.IsInTransition(page)) return e->usability == kPageActivated ? 255 : 0;
    int v = emblemValue;
    if (e->usability == kPageActivating) v = static_cast<int>(255 * Clamp01(e->usabilityCounter / 16.0));
    if (e->usability == kPageDeactivating)
        v = static_cast<int>(255 - 255 * Clamp01(e->usabilityCounter / 16.0));
    if (e->availability == kPageDisabling || e->availability == kPageResolving) {
        v = static_cast<int>(255 - 255 * Clamp01(e->availabilityCounter / 16.0));
    }
    return v;
}

// Frame scroll of the tiles: faster with a faster title song.
double titleScrollSpeed() {
    SoundControl& sound = SoundControl::GetInstance();
    const StringCode key = sound.bgmLayers[0].key;
    const auto info = sound.bgmInfo.find(key);
    if (key == 0 || info == sound.bgmInfo.end()) return kDefaultScrollSpeed;
    // At 100 bpm or below the speed is 2 + 4.5 * (0 - 0.44) = 0.02 per frame, at 144 bpm it is
    // 2.0, and at 200 bpm or above it is 2 + 4.5 * 0.56 = 4.52.
    return 2.0 + 4.5 * (Clamp01((info->second.bpm - 100.0) / 100.0) - 0.44);
}

// Into (0, kTileSize].
double wrapScroll(double v) {
    while (v > kTileSize) v -= kTileSize;
    while (v <= 0.0) v += kTileSize;
    return v;
}

void drawVersionText(DrawField* field, int alpha) {
    FontControl& fonts = FontControl::GetInstance();
    const StringCode font = StrCode("system-text-smaller-edge");
    const char* version = AppInfo::GetInstance().GetVersionText();
    // Measured first so the text ends at x 1260.
    const int width = fonts.getTextWidth(font, "%s", version);
    fonts.beginQueuedText();
    const int slot = fonts.printText(font, kVersionRight - width, 20, 0x330000, kWhite, "%s", version);
    // Text the font control did not queue adds no job; the batch begun above is still ended.
    if (slot != FontControl::kNotQueued)
        field->queueTextJob({.slot = slot, .priority = kVersionPriority, .blendParam = alpha});
    fonts.endQueuedText();
}
}  // namespace

int drawTitleBackdrop(ProcessEntryData* entry, DrawField* field, MenuPage page) {
    MenuScreens& m = menuScreens();
    // b climbs from 0 to 1 over the calling page's first 32 calls. The alpha d follows it to 255,
    // and emblemY eases from 1080 up to 360; b = 0.5 gives 1080 - 720 * 0.75 = 540.
    const double b = Clamp01(entry->callCount / 32.0);
    const int d = static_cast<int>(255 * b);
    const double emblemY = 1080 - 720 * (2 - b) * b;
    // The large emblem draws behind the small one at a third of its alpha.
    field->queueSprite({.family = kEmblemFamily, .priority = 1, .x = 640, .y = emblemY, .originX = 0.5,
                        .originY = 0.5, .blendParam = d / 3});
    field->queueSprite({.family = kEmblemFamily, .priority = 2, .x = 640, .y = emblemY, .scaleX = 0.4,
                        .scaleY = 0.4, .originX = 0.5, .originY = 0.5, .blendParam = d});
    const int v = titlePageAlpha(entry, page, d);

    m.scrollY = wrapScroll(m.scrollY + titleScrollSpeed());
    // scrollX is only kept in range here and never advanced.
    m.scrollX = wrapScroll(m.scrollX);
    for (double w : kTileRows) {
        for (double u : kTileColumns) {
            field->queueSprite({.family = kTileFamily, .priority = 1, .x = u + m.scrollX, .y = w + m.scrollY,
                                .blendMode = kBlendMultiply, .blendParam = kTileBlendValue});
        }
    }
    field->queueSprite({.family = kSubtitleFamily, .priority = 3, .x = 640, .y = emblemY + 60, .scaleX = 0.4,
                        .scaleY = 0.4, .originX = 0.5, .originY = 0.5, .blendParam = v});
    double logoY = emblemY - 240;
    // The counter runs to 20 but the ease completes at 12, so the logo falls 360 over 12 frames
    // and rests at emblemY - 240, the same place used once the counter is done.
    if (m.logoDropCounter < kLogoDropFrames) {
        ++m.logoDropCounter;
        logoY = emblemY - 240 - 360 + 360 * EaseOutQuad(Clamp01(m.logoDropCounter / 12.0));
    }
    field->queueSprite({.family = kTitleLogoFamily, .id = kLanguageSpriteId, .priority = 3, .x = 640,
                        .y = logoY, .scaleX = 0.4, .scaleY = 0.4, .originX = 0.5, .originY = 0.5,
                        .blendParam = v});
    field->queueSprite({.family = kBottomLineFamily, .id = kLanguageSpriteId, .priority = 3, .x = 640,
                        .y = 708, .scaleX = 0.75, .scaleY = 0.75, .originX = 0.5, .originY = 1.0,
                        .blendParam = v, .color = 0x000000});
    drawVersionText(field, v);
    return 0;
}
