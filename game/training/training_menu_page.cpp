/*
 * Runs the training menu page once per frame. It sets up the shared TrainingMenuScreen on first
 * use, reads input according to the current mode, draws the page and refreshes the button prompts.
 * The modes are the row grid, a row's option list, the stats editor and the confirm prompt. They
 * pass control between themselves only by assigning menu.mode. A list choice sets applyPending, so
 * the chosen settings are applied to the live player on the next drawn frame, and a status panel
 * preview shows the result. Confirming writes the run's parameters into the ProcessManager and
 * GameControl, then closes the page.
 */
#include "game/training/training_menu_page.h"

#include <algorithm>
#include <cstring>

#include "engine/base/log.h"
#include "engine/media/button_prompt.h"
#include "game/hud/hud_state.h"
#include "game/hud/status_panel_layout.h"
#include "game/menus/menu_codes.h"
#include "game/menus/menu_page.h"
#include "game/stages/stage_backgrounds.h"
#include "game/training/player_checkpoint.h"
#include "game/training/practice_checkpoint.h"
#include "game/training/practice_mode.h"
#include "game/training/training_medal_panel.h"
#include "game/training/training_stats_editor.h"
#include "game/world/entities/game_control.h"
#include "game/world/progress/boss_section.h"
#include "game/world/progress/stage_records.h"

namespace {
// Passed to UpdateTransitions on every frame the page is not yet fully activated.
constexpr int kTrainingTransitionFrames = 16;
constexpr int kTrainingSlideTop = 16;
constexpr int kTrainingHp = 1000;  // thousandths per whole HP
constexpr int kTrainingEntryApplyFrame = 2;  // the entry slide's value on the first active frame
// The maximum of the entry slide, and the divisor that turns it into the HUD level; for example, a
// slide value of 12.5 gives a level of 0.5.
constexpr double kTrainingEntrySlideTop = 25.0;
// The status panel preview: the beat index it bounces on and its scale.
constexpr int kTrainingPreviewBeat = 1;
constexpr double kTrainingPreviewScale = 0.9;
// Returned for rows without a single setting, such as Confirm and the tempo toggle; the list
// cursor is then placed wherever indexOfValue puts this value.
constexpr int kTrainingAnyList = -1;

// The limits of a boss-table row, per difficulty: recommended HP and attack
// level, then the second preset's.
enum TrainingPresetLimit : int {
    kPresetRecommendedHp = 0,
    kPresetRecommendedAttack = 1,
    kPresetSecondHp = 2,
    kPresetSecondAttack = 3,
};

// The grid's cursor moves: the row each direction leads to, by row.
struct TrainingGridMoves {
    int up, down, left, right;
};
// Looked up by row number, so each entry's position in the table is its row. For example, up from
// row 0 wraps to row 8 and down goes to row 3. trainingGridMove overrides some of these moves in
// boss rush.
constexpr TrainingGridMoves kTrainingGridMoves[kTrainingRowCount] = {
    {8, 3, 2, 1},  // Difficulty Rank
    {6, 4, 0, 2},  // Scenario
    {7, 5, 1, 0},  // Stage(s)
    {0, 6, 5, 4},  // Training Menu
    {1, 6, 3, 5},  // Training Mode
    {2, 7, 4, 3},  // Player Stats
    {3, 8, 7, 7},  // BGM
    {5, 2, 6, 6},  // Confirm
    {6, 0, 7, 7},  // the tempo toggle
};

// The button-prompt labels, system texts of the training menu.
constexpr StringCode kTrainingPromptLabels[9] = {
    0,
    StrCode("TRAINING_PROMPT_MOVE"),
    StrCode("TRAINING_PROMPT_CHOOSE"),
    StrCode("TRAINING_PROMPT_DECIDE"),
    StrCode("TRAINING_PROMPT_TEMPO_OFF"),
    StrCode("TRAINING_PROMPT_TEMPO_ON"),
    StrCode("TRAINING_PROMPT_ADJUST"),
    StrCode("TRAINING_PROMPT_BACK"),
    StrCode("TRAINING_PROMPT_START"),
};

// Boss rush is represented as a special stage value rather than as a separate setting.
bool trainingInRush(const TrainingSettings& s) { return s.stage == kBossRushStage; }

bool isListMode(int mode) { return mode >= kTrainingList && mode <= kTrainingListLast; }
bool isStatsMode(int mode) { return mode == kTrainingStatsGrid || (mode >= kTrainingStatEdit && mode <= kTrainingStatEditLast); }

// Lets input run while the page is still activating, but not on its very first activating frame.
bool comingInPastFirst(const ProcessEntryData* entry) {
    return entry->usability == kPageActivating && entry->usabilityCounter > 0;
}

// Pressing ok and cancel together counts as neither, and both are ignored while the unlock notice
// is showing.
bool okPressed() {
    if (unlockNoticeShowing()) return false;
    return menuPressed("ok") && !menuPressed("cancel");
}

bool cancelPressed() {
    if (unlockNoticeShowing()) return false;
    return menuPressed("cancel") && !menuPressed("ok");
}

void prompt(int label, const char* input) { ButtonPrompt::Request(kTrainingPromptLabels[label], StrCode(input)); }

// Returns nullptr when the section row index is negative or past the end of the table, so every
// caller must check for null.
const BossSection* trainingRowOf(const TrainingSettings& s) {
    const std::vector<BossSection>& table = getBossSectionTable();
    const int index = TrainingMenu::currentSectionRow(s);
    if (index < 0 || static_cast<size_t>(index) >= table.size()) return nullptr;
    return &table[static_cast<size_t>(index)];
}

// ---- grid mode --------------------------------------------------------------------

void moveGridCursor(TrainingMenuScreen& menu) {
    const bool rush = trainingInRush(menu.settings);
    const int before = menu.cursor;
    // Each held direction is applied in this order and each plays the cursor sound. Two directions
    // repeating in the same frame therefore chain, each starting from the previous result.
    for (const char* direction : {"menu-up", "menu-down", "menu-left", "menu-right"}) {
        if (!menuRepeats(direction)) continue;
        playMenuSound(kMenuCursorSE);
        menu.cursor = trainingGridMove(menu.cursor, direction, rush);
    }
    // If the moves end where they started, the captions and card animations are left alone.
    if (menu.cursor == before) return;
    menu.pulse = 0;
    menu.cards.buildCaptions(menu.settings);
    MenuEntryState::requestClose(menu.cards.rows[before].state, menu.cards.rows[before].counter);
    MenuEntryState::requestOpen(menu.cards.rows[menu.cursor].state, menu.cards.rows[menu.cursor].counter);
}

// OK on these rows does nothing in boss rush: no sound is played and no ok prompt is shown.
bool rowRefusesInRush(int row) {
    return row == kRowSection || row == kRowStats || row == kRowBgm || row == kRowTempo;
}

// Gives the current setting of a row so that an opened list starts with its cursor on that value.
int currentValueOfRow(const TrainingSettings& s, int row) {
    switch (row) {
    case kRowDifficulty: return s.difficulty;
    case kRowScenario: return s.scenario;
    case kRowStage: return s.stage;
    case kRowSection: return s.section;
    case kRowTrainingMode: return s.trainingMode;
    case kRowStats: return s.statsMode;
    case kRowBgm: return s.bgmChoice;
    default: return kTrainingAnyList;
    }
}

void openRowList(TrainingMenuScreen& menu, int row) {
    menu.cards.buildCaptions(menu.settings);
    menu.cards.buildList(menu.settings, row);
    menu.mode = kTrainingList + row;
    menu.listRow = row;
    // The result of indexOfValue indexes the list directly, with no range check here.
    menu.listCursor = menu.cards.indexOfValue(currentValueOfRow(menu.settings, row));
    menu.listHighlight = 0;
    TrainingMenuCard& card = menu.cards.list[menu.listCursor];
    MenuEntryState::requestOpen(card.state, card.counter);
}

void chooseGridRow(TrainingMenuScreen& menu) {
    const int row = menu.cursor;
    if (trainingInRush(menu.settings) && rowRefusesInRush(row)) return;
    playMenuSound(kMenuDecideSE);
    if (row == kRowTempo) {
        // Flips between 0 and 1.
        menu.settings.noTempo = menu.settings.noTempo ? 0 : 1;
        menu.cards.buildCaptions(menu.settings);
    } else if (row == kRowConfirm) {
        // The Confirm card closes while the prompt is up, and runConfirmPrompt reopens it on
        // cancel.
        menu.mode = kTrainingConfirmPrompt;
        MenuEntryState::requestClose(menu.cards.rows[kRowConfirm].state, menu.cards.rows[kRowConfirm].counter);
    } else {
        openRowList(menu, row);
    }
}

void runGridMode(TrainingMenuScreen& menu, MenuPage page) {
    moveGridCursor(menu);
    if (okPressed()) {
        chooseGridRow(menu);
    } else if (cancelPressed()) {
        menu.cards.buildCaptions(menu.settings);
        menu.cards.closeRowCards();
        playMenuSound(kMenuCancelSE);
        // Captions are rebuilt and the row cards closed before leaving, so the page goes out in a
        // settled state.
        ProcessManager::GetInstance().Back(page, true);
    }
}

// ---- list mode --------------------------------------------------------------------

void moveListCursor(TrainingMenuScreen& menu) {
    // The length is at least 1, so an empty list keeps the cursor at 0. With length 5, up from 0
    // wraps to 4 and down from 4 wraps to 0.
    const int length = std::max(menu.cards.listLength, 1);
    const int before = menu.listCursor;
    if (menuRepeats("menu-up")) {
        playMenuSound(kMenuCursorSE);
        menu.listCursor = menu.listCursor - 1 < 0 ? length - 1 : menu.listCursor - 1;
    }
    if (menuRepeats("menu-down")) {
        playMenuSound(kMenuCursorSE);
        menu.listCursor = menu.listCursor + 1 >= length ? 0 : menu.listCursor + 1;
    }
    // Up and down pressed in the same frame cancel out and reach this early return.
    if (menu.listCursor == before) return;
    menu.listHighlight = 0;
    MenuEntryState::requestClose(menu.cards.list[before].state, menu.cards.list[before].counter);
    MenuEntryState::requestOpen(menu.cards.list[menu.listCursor].state, menu.cards.list[menu.listCursor].counter);
}

// Changing the scenario drops edited stats back to recommended. The stage falls back to 1 when the
// new scenario has not reached it, or, for boss rush, has no clear.
void chooseScenario(TrainingSettings& s, int scenario) {
    if (scenario != s.scenario && s.statsMode == kStatsEdited) s.statsMode = kStatsRecommended;
    s.scenario = scenario;
    if (s.stage != kBossRushStage && getStageReachCount(scenario, s.stage) < 1) s.stage = 1;
    if (s.stage == kBossRushStage && getScenarioClearCount(scenario) < 1) s.stage = 1;
}

// This compares against the old s.stage before overwriting it. Entering boss rush forces the
// whole-fight section and turns refill mode into plain mode; leaving boss rush resets the section
// to 1.
void chooseStage(TrainingSettings& s, int stage) {
    if (stage == kBossRushStage) {
        s.section = kWholeFightSection;
        if (s.trainingMode == kTrainingModeRefill) s.trainingMode = kTrainingModePlain;
    } else if (s.stage == kBossRushStage) {
        s.section = 1;
    }
    s.stage = stage;
}

// After a scenario or stage change: the section list of the new stage, the
// section moved onto it, and the changed row's list rebuilt.
void refitSection(TrainingMenuScreen& menu, int row) {
    TrainingSettings& s = menu.settings;
    menu.cards.buildList(s, kRowSection);
    // The section list is built first so the section can be snapped onto a valid entry of the new
    // stage. The changed row's list is built second because both share cards.list, and that row's
    // list is the one still open.
    s.section = menu.cards.list[menu.cards.indexOfValue(s.section)].value;
    menu.cards.buildList(s, row);
    menu.cards.buildCaptions(s);
}

// Scenario and stage are left to chooseScenario and chooseStage, which adjust the settings that
// depend on them.
void setRowValue(TrainingSettings& s, int row, int value) {
    switch (row) {
    case kRowDifficulty: s.difficulty = value; break;
    case kRowSection: s.section = value; break;
    case kRowTrainingMode: s.trainingMode = value; break;
    case kRowStats: s.statsMode = value; break;
    case kRowBgm: s.bgmChoice = value; break;
    default: break;
    }
}

void runListMode(TrainingMenuScreen& menu) {
    // The open row is recovered from the mode, which is kTrainingList plus the row.
    const int row = menu.mode - kTrainingList;
    moveListCursor(menu);
    if (okPressed()) {
        chooseTrainingListEntry(menu, row, menu.listCursor);
    } else if (cancelPressed()) {
        playMenuSound(kMenuCancelSE);
        // Cancel returns to the grid and leaves the settings untouched.
        menu.mode = kTrainingGrid;
    }
}

// ---- the confirmation -------------------------------------------------------------

void confirmTraining(TrainingMenuScreen& menu, MenuPage page) {
    ProcessManager& pages = ProcessManager::GetInstance();
    GameControl& game = GameControl::GetInstance();
    const TrainingSettings& s = menu.settings;
    // The page result and the run's location are handed over through page-manager values; the
    // per-run options go directly onto GameControl.
    pages.SetValue(kMenuRequestTraining, kMenuResultKey);
    pages.SetValue(s.scenario, kScenarioKey);
    pages.SetValue(s.stage, kStageKey);
    pages.SetValue(s.section, kTrainingSectionKey);
    game.trainingMode = s.trainingMode;
    // bgmChoice 0 means no override. A nonzero choice with no matching entry still sets the
    // override flag, with BGM id 0.
    const BgmChoiceSlot* bgm = s.bgmChoice != 0 ? menu.bgm.entry(s.bgmChoice) : nullptr;
    game.trainingBgmOverride = s.bgmChoice != 0 ? 1 : 0;
    game.trainingBgmId = bgm != nullptr ? bgm->bgmId : 0;
    game.trainingNoTempo = s.noTempo;
    game.medalsQualified = trainingMedalsQualified(menu) ? 1 : 0;
    pages.Close(page);
    playMenuSound(kMenuDecideSE);
    menu.mode = kTrainingConfirmed;
    // The stage-start and boss-start player snapshots are saved from the player as the menu has
    // already set it up.
    game.saveStageStartPlayer();
    game.saveBossStartPlayer();
    Log::Info("trainingMenuPage", "training run: scenario %d stage %d section %d difficulty %d mode %d", s.scenario,
              s.stage, s.section, s.difficulty, s.trainingMode);
}

void runConfirmPrompt(TrainingMenuScreen& menu, MenuPage page) {
    if (okPressed()) {
        confirmTraining(menu, page);
    } else if (cancelPressed()) {
        playMenuSound(kMenuCancelSE);
        menu.mode = kTrainingGrid;
        MenuEntryState::requestOpen(menu.cards.rows[kRowConfirm].state, menu.cards.rows[kRowConfirm].counter);
    }
}

// kTrainingConfirmed matches no branch, so the page takes no more input after confirming.
void runTrainingInput(TrainingMenuScreen& menu, MenuPage page) {
    if (menu.mode == kTrainingGrid) {
        runGridMode(menu, page);
    } else if (isListMode(menu.mode)) {
        runListMode(menu);
    } else if (isStatsMode(menu.mode)) {
        runTrainingStatsEditor(menu);
    } else if (menu.mode == kTrainingConfirmPrompt) {
        runConfirmPrompt(menu, page);
    }
}

// ---- button prompts ---------------------------------------------------------------

void requestGridOkPrompt(const TrainingMenuScreen& menu) {
    const int row = menu.cursor;
    if (row == kRowConfirm) {
        prompt(3, "ok");
    } else if (trainingInRush(menu.settings)) {
        if (!rowRefusesInRush(row)) prompt(2, "ok");
    } else if (row == kRowTempo) {
        prompt(menu.settings.noTempo ? 5 : 4, "ok");
    } else {
        prompt(2, "ok");
    }
}

// The cancel prompt is added in every mode except confirmed.
void requestTrainingPrompts(const TrainingMenuScreen& menu) {
    if (menu.mode == kTrainingConfirmed) return;
    if (menu.mode == kTrainingGrid) {
        for (const char* d : {"menu-up", "menu-down", "menu-left", "menu-right"}) prompt(1, d);
        requestGridOkPrompt(menu);
    } else if (isListMode(menu.mode)) {
        prompt(1, "menu-up");
        prompt(1, "menu-down");
        prompt(3, "ok");
    } else if (menu.mode == kTrainingStatsGrid) {
        for (const char* d : {"menu-up", "menu-down", "menu-left", "menu-right"}) prompt(1, d);
        prompt(3, "ok");
    } else if (isStatsMode(menu.mode)) {
        prompt(6, "menu-left");
        prompt(6, "menu-right");
        prompt(7, "ok");
    } else if (menu.mode == kTrainingConfirmPrompt) {
        prompt(8, "ok");
    }
    prompt(7, "cancel");
}

// ---- applying the settings --------------------------------------------------------

void applyPresetStats(Entity& player, int hp, int attack) {
    player.hp = hp * kTrainingHp;
    player.maxHp = hp * kTrainingHp;
    player.attackLevel = attack;
    player.power = 0;
    player.grazePoints = 0;
}

// The stats of the chosen stats mode; a missing checkpoint falls back to
// the recommended stats.
void applyStatsMode(TrainingMenuScreen& menu, Entity& player, const BossSection* row) {
    TrainingSettings& s = menu.settings;
    const int d = std::clamp(s.difficulty, 0, kBossSectionDifficulties - 1);
    if (s.statsMode == kStatsCheckpoint) {
        const StringCode key = trainingCheckpointKey(TrainingMenu::currentSectionRow(s));
        if (hasPracticeCheckpoint(key, d)) {
            loadPracticeCheckpoint(key, d);
        } else {
            s.statsMode = kStatsRecommended;
            menu.cards.buildCaptions(s);
        }
    }
    if (row == nullptr) return;
    if (s.statsMode == kStatsRecommended)
        applyPresetStats(player, row->limits[d][kPresetRecommendedHp], row->limits[d][kPresetRecommendedAttack]);
    if (s.statsMode == kStatsSecondPreset)
        applyPresetStats(player, row->limits[d][kPresetSecondHp], row->limits[d][kPresetSecondAttack]);
}

// No-miss mode sets hp to 1 and maxHp to 0. Power is held below the next level's cost, so with a
// cost of 100, power 150 becomes 99, and anything below 1 becomes 0. Outside no-miss, a player
// with maxHp 0 is refilled to the recommended HP. The attack multiplier is always reset to 1.0.
void fixHpAndPower(Entity& player, const TrainingSettings& s, const BossSection* row) {
    if (s.trainingMode == kTrainingModeNoMiss) {
        player.hp = 1;
        player.maxHp = 0;
    }
    const int cost = player.nextLevelCost();
    if (player.power >= cost) player.power = cost - 1;
    if (player.power < 1) player.power = 0;
    if (s.trainingMode != kTrainingModeNoMiss && player.maxHp == 0 && row != nullptr) {
        const int d = std::clamp(s.difficulty, 0, kBossSectionDifficulties - 1);
        player.hp = row->limits[d][kPresetRecommendedHp] * kTrainingHp;
        player.maxHp = player.hp;
    }
    player.attackMultiplier = 1.0;
}

// Scenario 2 selects the flower character and every other scenario selects the first. Only the two
// preset stats modes reset the loadout, so checkpoint and edited stats keep theirs.
void applyCharacter(const TrainingSettings& s, Entity& player) {
    GameControl& game = GameControl::GetInstance();
    const bool preset = s.statsMode == kStatsRecommended || s.statsMode == kStatsSecondPreset;
    if (s.scenario == 2) {
        game.setScenario(2, true);
        game.setCharacterType(kCharacterFlower);
        if (preset) {
            player.power = 0;
            player.chargeCounter = 0;
            player.icePoints = 0;
            player.chargeType = 3;
            player.wideLevel = 1;
            player.spearLevel = 1;
            player.multiLevel = 1;
            player.heldItem.code = StrCode("flowerNormal");
        }
        return;
    }
    game.setScenario(1, true);
    game.setCharacterType(kCharacterFirst);
    if (preset) {
        player.power = 0;
        player.chargeCounter = 0;
        player.chargeType = 0;
        player.heldItem.set(0);
    }
}
}  // namespace

// An out-of-range row returns 0, and an unrecognised direction leaves the row unchanged. In boss
// rush, up from Difficulty or Scenario jumps to BGM, and down from BGM returns to Difficulty.
int trainingGridMove(int row, const char* direction, bool bossRush) {
    if (row < 0 || row >= kTrainingRowCount) return 0;
    const TrainingGridMoves& m = kTrainingGridMoves[row];
    if (std::strcmp(direction, "menu-up") == 0) {
        if (bossRush && (row == kRowDifficulty || row == kRowScenario)) return kRowBgm;
        return m.up;
    }
    if (std::strcmp(direction, "menu-down") == 0) {
        if (bossRush && row == kRowBgm) return kRowDifficulty;
        return m.down;
    }
    if (std::strcmp(direction, "menu-left") == 0) return m.left;
    if (std::strcmp(direction, "menu-right") == 0) return m.right;
    return row;
}

// Returns false, with no sound and no mode change, when the index is out of range or the card has
// value -1 or is disabled. Choosing edited stats opens the stats editor instead of returning to
// the grid. Every accepted choice sets applyPending so the player is updated on the next drawn
// frame.
bool chooseTrainingListEntry(TrainingMenuScreen& menu, int row, int index) {
    if (index < 0 || index >= menu.cards.listLength) return false;
    const TrainingMenuCard& card = menu.cards.list[index];
    if (card.value == -1 || !card.enabled) return false;
    const int value = card.value;
    TrainingSettings& s = menu.settings;
    playMenuSound(kMenuDecideSE);
    if (row == kRowScenario || row == kRowStage) {
        if (row == kRowScenario) chooseScenario(s, value);
        if (row == kRowStage) chooseStage(s, value);
        refitSection(menu, row);
    } else {
        setRowValue(s, row, value);
        menu.cards.buildCaptions(s);
    }
    if (row == kRowStats && s.statsMode == kStatsEdited) {
        enterTrainingStatsEditor(menu);
    } else {
        menu.mode = kTrainingGrid;
    }
    menu.applyPending = 1;
    return true;
}

// Boss rush allows only recommended stats. The order matters: stats are loaded or preset first,
// then HP and power are corrected, and then the character is set, which may reset the loadout
// again.
void applyTrainingSettings(TrainingMenuScreen& menu) {
    TrainingSettings& s = menu.settings;
    GameControl& game = GameControl::GetInstance();
    Entity& player = game.activeWorld().player;
    if (trainingInRush(s) && s.statsMode != kStatsRecommended) {
        s.statsMode = kStatsRecommended;
        menu.cards.buildCaptions(s);
    }
    const BossSection* row = trainingRowOf(s);
    applyStatsMode(menu, player, row);
    fixHpAndPower(player, s, row);
    applyCharacter(s, player);
    game.setDifficulty(s.difficulty);
    settlePracticeBackground();
}

// The HUD level is set even when field is null; the drawing itself is skipped in that case.
void drawTrainingStatusPreview(const TrainingMenuScreen& menu, DrawField* field) {
    GameControl& game = GameControl::GetInstance();
    // The panel's entrance follows the HUD level, so the level follows the
    // page's entry slide: the panel comes in and goes out with the page.
    const double e = std::clamp(menu.slides.entry.Get() / kTrainingEntrySlideTop, 0.0, 1.0);
    hudState().setDisplayLevels(1.0, 1.0, 0.0, e, 0);
    if (field == nullptr) return;
    if (menu.settings.scenario == 2) {
        drawStatusUIFlower(game, field, kTrainingPreviewBeat, kTrainingPreviewScale);
    } else {
        drawStatusUIStandard(game, field, kTrainingPreviewBeat, kTrainingPreviewScale);
    }
}

// Runs once, guarded by menu.initialised. Each slide gets its range, with the grid's range being
// twice the others'. The boss table's return value is discarded here.
void initialiseTrainingMenu(TrainingMenuScreen& menu) {
    menu.initialised = true;
    menu.settings = TrainingSettings{};
    menu.slides.header.minimum = 0;
    menu.slides.header.maximum = kTrainingSlideTop;
    menu.slides.listPanel.minimum = 0;
    menu.slides.listPanel.maximum = kTrainingSlideTop;
    menu.slides.grid.minimum = 0;
    menu.slides.grid.maximum = 2 * kTrainingSlideTop;
    menu.slides.statsEditor.minimum = 0;
    menu.slides.statsEditor.maximum = kTrainingSlideTop;
    menu.slides.entry.minimum = 0;
    menu.slides.entry.maximum = static_cast<int>(kTrainingEntrySlideTop);
    menu.slides.reasons.minimum = 0;
    menu.slides.reasons.maximum = kTrainingSlideTop;
    menu.tempoFade.minimum = 0;
    menu.tempoFade.maximum = kTrainingTempoFadeFrames;
    getBossSectionTable();
    menu.bgm.build();
    menu.cards.buildCaptions(menu.settings);
}

// Always returns 0. The hint is cleared at the start of every frame.
int trainingMenuPage(ProcessEntryData* entry, DrawField* field) {
    TrainingMenuScreen& menu = trainingMenu();
    menu.hint.clear();
    if (!menu.initialised) initialiseTrainingMenu(menu);
    ProcessManager& pages = ProcessManager::GetInstance();
    // Page transitions are stepped on every frame until the page is fully activated.
    if (entry->usability != kPageActivated) pages.UpdateTransitions(trainingMenuPage, kTrainingTransitionFrames);
    if (isFirstVisitFrame(entry)) {
        menu.cards.enter(menu.settings, menu.cursor);
        menu.mode = kTrainingGrid;
        menu.slides.grid.Set(kTrainingSlideTop);
        // Every visit starts from the settings, however far the entry slide
        // was when the page last left.
        menu.applyPending = 1;
        refillTrainingMedalCounts(menu);
    }
    stepTrainingMenuSlides(menu, entry);
    updateTrainingQualification(menu);
    // A deactivating page is still drawn, so it can slide out, but it takes no input.
    const bool live = comingInPastFirst(entry) || entry->usability == kPageActivated;
    if (live) runTrainingInput(menu, trainingMenuPage);
    if (live || entry->usability == kPageDeactivating) {
        drawTrainingMenu(menu, entry, field);
        if (menu.slides.entry.Get() > 0) {
            // Settings are applied only while the entry slide is above 0: once when the slide sits
            // at kTrainingEntryApplyFrame, and again on any frame where a list choice has left
            // applyPending set.
            if (menu.slides.entry.Get() == kTrainingEntryApplyFrame || menu.applyPending) {
                menu.applyPending = 0;
                applyTrainingSettings(menu);
            }
            drawTrainingStatusPreview(menu, field);
        }
    }
    // The unlock notice hides the prompts, just as it swallows ok and cancel.
    if (live && !unlockNoticeShowing()) requestTrainingPrompts(menu);
    return 0;
}
