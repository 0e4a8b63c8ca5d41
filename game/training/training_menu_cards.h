#pragma once
// The training menu's records: the settings a training run starts with, the
// cards that show each row's value and each list entry, the music list built
// from the sound manager's tracks, the hint line, the slides that move the
// page in and out and the portraits. The main menu's state holds one
// TrainingMenuScreen for the whole process.
#include <array>
#include <cstdint>
#include <unordered_map>

#include "engine/base/easing.h"
#include "engine/base/string_code.h"
#include "engine/shell/process_manager.h"
#include "game/menus/menu_widgets.h"

class DrawField;
struct SoundInfo;

// What the training run starts with; kept between visits and runs.
struct TrainingSettings {
    int32_t scenario = 1;      // 1 or 2
    int32_t stage = 1;         // 1..4, or 99: the scenario's boss rush
    int32_t difficulty = 1;    // 0..3; the hardest difficulty is not offered
    int32_t section = 1;       // 1.., or 99: the whole boss fight
    int32_t bgmChoice = 0;     // 0: the section's own music; n: entry n of the music list
    int32_t bpm = 0;           // the shown music's tempo; -1 in the boss rush
    uint8_t noTempo = 0;       // row 8's tempo-off toggle
    int32_t trainingMode = 1;  // 0..3
    int32_t statsMode = 0;     // a TrainingStatsMode
};

enum TrainingStatsMode : int32_t {
    kStatsRecommended = 0,
    kStatsSecondPreset = 1,
    kStatsCheckpoint = 2,
    kStatsEdited = 3,
};

// The page's modes; List is 10 + the row whose list is open.
enum TrainingMenuMode : int32_t {
    kTrainingGrid = 0,
    kTrainingList = 10,
    kTrainingListLast = 18,  // accepted like the lists of rows 0..6
    kTrainingStatsGrid = 50,
    kTrainingStatEdit = 60,  // + the stat row, 0..11
    kTrainingStatEditLast = 71,
    kTrainingConfirmPrompt = 100,
    kTrainingConfirmed = 111,
};

// The nine grid rows in cursor order.
enum TrainingMenuRow : int32_t {
    kRowDifficulty = 0,
    kRowScenario = 1,
    kRowStage = 2,
    kRowSection = 3,
    kRowTrainingMode = 4,
    kRowStats = 5,
    kRowBgm = 6,
    kRowConfirm = 7,
    kRowTempo = 8,
};

inline constexpr int kTrainingRowCount = 9;
inline constexpr int kTrainingListRows = 7;          // rows 0..6 open a list
inline constexpr int kBgmChoiceSlots = 666;          // track numbers 1..665
inline constexpr int kLastBgmTrackNumber = 665;
// The longest list is the music list: its own-music entry and every track.
inline constexpr int kTrainingListCards = kBgmChoiceSlots;
inline constexpr int kTrainingCardTextSize = 96;
inline constexpr int kRowCardPriority = 10;
inline constexpr int kListCardPriority = 21;
inline constexpr int kPortraitCount = 13;
inline constexpr int kPortraitOffScreenY = -100;

struct TrainingMenuCard {
    int32_t state = kEntrySlidingIn;  // a MenuEntryStateCode
    int32_t counter = 0;              // frames since the state last changed
    int32_t colour = 0xFFFFFF;        // 0xAAAAAA when locked
    StringCode hintCode = 0;          // the hint line's text while open; 0 = none
    uint8_t enabled = 0;
    int32_t value = -1;               // -1: cannot be chosen
    StringCode captionCode = 0;       // 0: the card's own text
    int32_t priority = kRowCardPriority;
    StringCode fontCode = 0;
    char ownText[kTrainingCardTextSize] = {};

    // Advances the card a frame and draws it at its priority; open cards
    // request the hint line.
    void draw(DrawField* field, double alpha, double x, double y);
    // The own text, cut to fit.
    void setOwnText(const char* text);
    // The highlight: 1 open, falling while closing, 0 otherwise.
    double highlight() const;
};

struct TrainingMenuCards {
    TrainingMenuCard rows[kTrainingRowCount];
    TrainingMenuCard list[kTrainingListCards];
    int32_t listLength = 0;

    TrainingMenuCards();
    void buildCaptions(TrainingSettings& settings);
    void buildList(const TrainingSettings& settings, int row);
    int indexOfValue(int value) const;
    void enter(TrainingSettings& settings, int gridCursor);
    void closeRowCards();
};

// The music list: the tracks of the sound manager that carry a track
// number, in track-number order, without gaps.
struct BgmChoiceSlot {
    const SoundInfo* entry = nullptr;
    StringCode bgmId = 0;
    int32_t trackNumber = 0;
};

struct BgmChoiceList {
    std::array<BgmChoiceSlot, kBgmChoiceSlots> slots{};
    int32_t length = 0;
    bool built = false;

    void build();
    // Entry i (1..length) of the list; null otherwise.
    const BgmChoiceSlot* entry(int i) const;
};

// The one-line hint at the bottom of the screen.
struct DescriptionLine {
    StringCode code = 0;
    StringCode previousCode = 0;
    int32_t priority = -1;
    double alpha = 0.0;
    int32_t frames = 0;

    void clear();
    void request(StringCode text, double requestAlpha, int requestPriority);
    void draw(DrawField* field);
};

struct TrainingMenuSlides {
    BoundedInt header{0};     // 0..16
    BoundedInt grid{0};       // 0..32
    BoundedInt listPanel{0};  // 0..16
    BoundedInt statsEditor{0};// 0..16
    BoundedInt entry{0};      // 0..25
    BoundedInt reasons{0};    // 0..16
};

// Owned medal counts by key difficulty x 1000000 + scenario x 1000 + stage,
// 0 standing for "any" scenario or stage; only keys with sections are kept.
struct MedalCountCache {
    std::unordered_map<int32_t, int32_t> sections, gold, silver, bronze;
};

// The medal qualification's reasons, by index (0 and 6..9 unused).
enum TrainingMedalReason : int32_t {
    kReasonStats = 1,
    kReasonScenario1Item = 2,
    kReasonMusicTempo = 3,
    kReasonNoTempo = 4,
    kReasonScenario2Flower = 5,
};
inline constexpr int kTrainingReasonSlots = 10;

// Everything the page keeps for the whole process.
struct TrainingMenuScreen {
    bool initialised = false;
    TrainingSettings settings;
    int32_t mode = kTrainingGrid;
    int32_t cursor = 0;         // grid row, or stat row in the stats editor
    int32_t listCursor = 0;
    int32_t listRow = 0;        // the row whose list was opened last
    int32_t pulse = 0;          // frames since the last cursor move
    uint8_t applyPending = 0;
    int32_t listHighlight = 0;  // frames since the list cursor moved
    int32_t frame = 0;          // frames drawn, for the question's bounce
    TrainingMenuSlides slides;
    TrainingMenuCards cards;
    BgmChoiceList bgm;
    DescriptionLine hint;
    // The cursor frame: its eased position and the two frames' corners.
    double cursorX = 0.0, cursorY = 0.0;
    double frameCorners[2][4][2] = {};
    SlideCard portraits[kPortraitCount];
    bool portraitsCreated = false;
    // The qualification's medal-count cache (filled on every visit).
    MedalCountCache medalCounts;
    // The frame's medal qualification and the reasons it failed for.
    uint8_t qualified = 1;
    uint8_t reasons[kTrainingReasonSlots] = {};
    BoundedInt tempoFade{0};  // 0..10: the required tempo's fade
};

// The game object's training menu state.
TrainingMenuScreen& trainingMenu();

namespace TrainingMenu {
// The boss-table row of the chosen (scenario, stage, section).
int currentSectionRow(const TrainingSettings& settings);
void placePortraits(TrainingMenuScreen& menu, double dxPlayer, double dxBoss);
}  // namespace TrainingMenu

// The key a section's practice checkpoint is stored under: the leader's
// phase key, else the first present member's.
StringCode trainingCheckpointKey(int sectionRow);
