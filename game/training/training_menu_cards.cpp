/*
 * Builds and animates the text cards of the training menu: one card per grid row showing the
 * current setting, and a list of cards for whichever row is opened. buildCaptions fills the row
 * cards from TrainingSettings and also writes back into it (music choice, tempo). buildList fills
 * the list for one row from progress records, and enter and closeRowCards start the row cards'
 * slide animations. Each card's draw advances its own frame counter and, while open, bids for the
 * shared hint line; DescriptionLine keeps the highest bid and draws it, so cards are drawn before
 * the hint line in a frame. BgmChoiceList holds the 1-based music list that the music row and its
 * list read.
 */
#include "game/training/training_menu_cards.h"

#include <algorithm>
#include <cstdio>

#include "engine/base/log.h"
#include "engine/base/look_basics.h"
#include "engine/media/draw_field.h"
#include "engine/media/font_control.h"
#include "engine/media/graph_control.h"
#include "engine/media/sound_control.h"
#include "engine/media/text_bundle.h"
#include "game/menus/menu_state.h"
#include "game/menus/music_room_page.h"
#include "game/training/practice_checkpoint.h"
#include "game/training/practice_mode.h"
#include "game/world/progress/boss_section.h"
#include "game/world/progress/item_type_availability.h"
#include "game/world/progress/stage_records.h"

namespace {
// Colour of a disabled card; setCard uses it whenever enabled is false.
constexpr int kCardLocked = 0xAAAAAA;
// A sliding-in card fades in over 8 frames and switches to its settled state at frame 15. Its
// counter then jumps to 16, past every fade counted in this file.
constexpr int kCardFadeInFrames = 8;
constexpr int kCardSlideInEnd = 15;
constexpr int kCardOpenCounter = 16;
// Leaving cards lose alpha, and a closing card loses its highlight, over these 16 frames.
constexpr int kCardFadeOutFrames = 16;
// The hint line sits centred at y 550 and fades in over 8 frames whenever its text changes.
constexpr int kHintY = 550;
constexpr int kHintPriority = 17;
constexpr int kHintFadeFrames = 8;
constexpr StringCode kRowCardFont = StrCode("system-text-bitsmall");
constexpr StringCode kListCardFont = StrCode("system-text-small-edge");
constexpr StringCode kSongTitleProperty = StrCode("name");

constexpr StringCode kDifficultyTexts[4] = {StrCode("TRAINING_DIFFICULTY_0"), StrCode("TRAINING_DIFFICULTY_1"),
                                            StrCode("TRAINING_DIFFICULTY_2"), StrCode("TRAINING_DIFFICULTY_3")};
constexpr StringCode kScenarioTexts[2] = {StrCode("TRAINING_SCENARIO_1"), StrCode("TRAINING_SCENARIO_2")};
constexpr StringCode kStageTexts[4] = {StrCode("TRAINING_STAGE_1"), StrCode("TRAINING_STAGE_2"),
                                       StrCode("TRAINING_STAGE_3"), StrCode("TRAINING_STAGE_4")};
constexpr StringCode kBossRushText = StrCode("TRAINING_BOSS_RUSH");
constexpr StringCode kSectionTexts[8] = {StrCode("TRAINING_SECTION_1"), StrCode("TRAINING_SECTION_2"),
                                         StrCode("TRAINING_SECTION_3"), StrCode("TRAINING_SECTION_4"),
                                         StrCode("TRAINING_SECTION_5"), StrCode("TRAINING_SECTION_6"),
                                         StrCode("TRAINING_SECTION_7"), StrCode("TRAINING_SECTION_8")};
// Scenario 2 stage 2 names its sections 2..4 after the trio's forms.
constexpr StringCode kTrioSectionTexts[3] = {StrCode("TRAINING_SC2ST2_SECTION_2"),
                                             StrCode("TRAINING_SC2ST2_SECTION_3"),
                                             StrCode("TRAINING_SC2ST2_SECTION_4")};
constexpr StringCode kWholeFightText = StrCode("TRAINING_WHOLE_FIGHT");
constexpr StringCode kNotAvailableText = StrCode("TRAINING_NOT_AVAILABLE");
constexpr StringCode kModeTexts[4] = {StrCode("TRAINING_MODE_0"), StrCode("TRAINING_MODE_1"),
                                      StrCode("TRAINING_MODE_2"), StrCode("TRAINING_MODE_3")};
constexpr StringCode kModeHints[4] = {StrCode("TRAINING_HINT_MODE_0"), StrCode("TRAINING_HINT_MODE_1"),
                                      StrCode("TRAINING_HINT_MODE_2"), StrCode("TRAINING_HINT_MODE_3")};
constexpr StringCode kModeRushLockedHint = StrCode("TRAINING_HINT_MODE_0_RUSH");
constexpr StringCode kStatsTexts[4] = {StrCode("TRAINING_STATS_0"), StrCode("TRAINING_STATS_1"),
                                       StrCode("TRAINING_STATS_2"), StrCode("TRAINING_STATS_3")};
constexpr StringCode kStatsHints[4] = {StrCode("TRAINING_HINT_STATS_0"), StrCode("TRAINING_HINT_STATS_1"),
                                       StrCode("TRAINING_HINT_STATS_2"), StrCode("TRAINING_HINT_STATS_3")};
constexpr StringCode kNoCheckpointHint = StrCode("TRAINING_HINT_STATS_2_MISSING");
constexpr StringCode kOwnMusicText = StrCode("TRAINING_OWN_MUSIC");
constexpr StringCode kOwnMusicHint = StrCode("TRAINING_HINT_OWN_MUSIC");
constexpr StringCode kTrackHint = StrCode("TRAINING_HINT_TRACK");
constexpr StringCode kHiddenText = StrCode("TRAINING_HIDDEN");
constexpr StringCode kConfirmText = StrCode("TRAINING_CONFIRM");
constexpr StringCode kScenario2LockedHint = StrCode("TRAINING_HINT_SCENARIO_2_LOCKED");
constexpr StringCode kStageHint = StrCode("TRAINING_HINT_STAGE_ENTRY");
constexpr StringCode kStageLockedHint = StrCode("TRAINING_HINT_STAGE_LOCKED");
constexpr StringCode kRushHint = StrCode("TRAINING_HINT_RUSH_ENTRY");
constexpr StringCode kRushLockedHint = StrCode("TRAINING_HINT_RUSH_LOCKED");
constexpr StringCode kTempoOnHint = StrCode("TRAINING_HINT_TEMPO_ON");
constexpr StringCode kTempoOffHint = StrCode("TRAINING_HINT_TEMPO_OFF");

// Each row card's own hint, and the hint of rows 3, 5 and 6 in the boss rush.
struct RowHints {
    StringCode usual;
    StringCode rush;
};
// Indexed by TrainingMenuRow. buildCaptions picks the rush column when the stage is the boss rush,
// and overwrites the tempo row's zero entry afterwards.
constexpr RowHints kRowHints[kTrainingRowCount] = {
    {StrCode("TRAINING_HINT_DIFFICULTY"), StrCode("TRAINING_HINT_DIFFICULTY")},
    {StrCode("TRAINING_HINT_SCENARIO"), StrCode("TRAINING_HINT_SCENARIO")},
    {StrCode("TRAINING_HINT_STAGE"), StrCode("TRAINING_HINT_STAGE")},
    {StrCode("TRAINING_HINT_SECTION"), StrCode("TRAINING_HINT_SECTION_RUSH")},
    {StrCode("TRAINING_HINT_MODE"), StrCode("TRAINING_HINT_MODE")},
    {StrCode("TRAINING_HINT_STATS"), StrCode("TRAINING_HINT_STATS_RUSH")},
    {StrCode("TRAINING_HINT_BGM"), StrCode("TRAINING_HINT_BGM_RUSH")},
    {StrCode("TRAINING_HINT_CONFIRM"), StrCode("TRAINING_HINT_CONFIRM")},
    {0, 0},  // the tempo row's hint follows the toggle
};

// The boss music of each stage, the section's own music.
constexpr const char* kStageBossMusic[2][4] = {
    {"boss1-tovia", "boss2-nadele", "boss3-holchan", "boss4-gaepel"},
    {"sc2-boss1-dorena", "sc2-boss2-0-fairies", "sc2-boss3-quin", "sc2-boss4-ebril"},
};

// Sections of stages 1..4 (the whole fight, 99, is always listed after them).
constexpr int kSectionCounts[2][4] = {
    {2, 2, 4, 6},
    {2, 5, 5, 8},
};

// The one stage whose sections 2..4 and 5 take the special texts in sectionText.
constexpr int kTrioScenario = 2;
constexpr int kTrioStage = 2;
constexpr int kTrioFifthSection = 5;

bool inBossRush(const TrainingSettings& s) { return s.stage == kBossRushStage; }

// Keeps table lookups in range: a stored 5 with count 4 reads entry 3, and -1 reads entry 0.
int clampIndex(int v, int count) { return std::clamp(v, 0, count - 1); }

// Section 99 gives the whole-fight text. In scenario 2 stage 2, sections 2..4 take the trio texts
// and section 5 uses the third general text. Otherwise section n reads entry n-1, clamped to the
// eight texts.
StringCode sectionText(const TrainingSettings& s) {
    if (s.section == kWholeFightSection) return kWholeFightText;
    if (s.scenario == kTrioScenario && s.stage == kTrioStage) {
        if (s.section >= 2 && s.section <= 4) return kTrioSectionTexts[s.section - 2];
        if (s.section == kTrioFifthSection) return kSectionTexts[2];
    }
    return kSectionTexts[clampIndex(s.section - 1, 8)];
}

const std::string& songTitle(const SoundInfo& info) { return info.GetTextProperty(kSongTitleProperty); }

// A disabled card gets value -1, so it matches no real setting in indexOfValue, and the grey
// colour. Clearing ownText means a card with caption 0 draws nothing until setOwnText is called.
void setCard(TrainingMenuCard& card, StringCode caption, StringCode hint, int value, bool enabled) {
    card.captionCode = caption;
    card.hintCode = hint;
    card.value = enabled ? value : -1;
    card.enabled = enabled ? 1 : 0;
    card.colour = enabled ? kWhite : kCardLocked;
    card.ownText[0] = '\0';
}

// The music row: "♪ title" of the chosen or the stage's own music, and its
// tempo; in the boss rush the not-available text.
void buildBgmCaption(TrainingMenuCard& card, TrainingSettings& s) {
    // In the boss rush the music row is inert: the choice falls back to the section's own music
    // and bpm becomes -1.
    if (inBossRush(s)) {
        card.captionCode = kNotAvailableText;
        s.bgmChoice = 0;
        s.bpm = -1;
        return;
    }
    SoundControl& sound = SoundControl::GetInstance();
    // A choice beyond the built list, or a slot with no sound entry, falls back to the stage's own
    // boss music.
    const BgmChoiceSlot* chosen = s.bgmChoice > 0 ? trainingMenu().bgm.entry(s.bgmChoice) : nullptr;
    const SoundInfo* info = chosen != nullptr ? chosen->entry : nullptr;
    if (info == nullptr) {
        // Clamped to the table, so scenario 2 stage 3 reads kStageBossMusic[1][2].
        const int scenario = std::clamp(s.scenario, 1, 2) - 1;
        const int stage = std::clamp(s.stage, 1, 4) - 1;
        info = &sound.GetEntry(StrCode(kStageBossMusic[scenario][stage]));
    }
    char text[kTrainingCardTextSize];
    // snprintf cuts the title to fit the card's 96-byte text.
    std::snprintf(text, sizeof text, "\u266A %s", songTitle(*info).c_str());
    // captionCode 0 makes draw use ownText.
    card.captionCode = 0;
    card.setOwnText(text);
    // The settings' bpm follows whatever music the row shows.
    s.bpm = static_cast<int32_t>(info->bpm);
}

void fillDifficultyList(TrainingMenuCards& cards) {
    for (int d = 0; d < 4; ++d) setCard(cards.list[d], kDifficultyTexts[d], 0, d, true);
    cards.listLength = 4;
}

void fillScenarioList(TrainingMenuCards& cards) {
    setCard(cards.list[0], kScenarioTexts[0], StrCode("TRAINING_HINT_SCENARIO_ENTRY"), 1, true);
    // Scenario 2 is listed only once its item type is available, and can be chosen only after its
    // stage 1 has been reached at least once. Otherwise its entry is a disabled hidden-text card.
    if (isItemTypeAvailable(2)) {
        const bool reached = getStageReachCount(2, 1) >= 1;
        setCard(cards.list[1], kScenarioTexts[1],
                reached ? StrCode("TRAINING_HINT_SCENARIO_ENTRY") : kScenario2LockedHint, 2, reached);
    } else {
        setCard(cards.list[1], kHiddenText, 0, 2, false);
    }
    cards.listLength = 2;
}

void fillStageList(TrainingMenuCards& cards, const TrainingSettings& s) {
    // A cleared scenario opens every stage; otherwise a stage opens once it has been reached. The
    // boss rush entry needs a clear.
    const bool cleared = getScenarioClearCount(s.scenario) > 0;
    for (int stage = 1; stage <= 4; ++stage) {
        const bool open = cleared || getStageReachCount(s.scenario, stage) > 0;
        setCard(cards.list[stage - 1], kStageTexts[stage - 1], open ? kStageHint : kStageLockedHint, stage, open);
    }
    const bool rushOpen = getScenarioClearCount(s.scenario) >= 1;
    setCard(cards.list[4], kBossRushText, rushOpen ? kRushHint : kRushLockedHint, kBossRushStage, rushOpen);
    cards.listLength = 5;
}

void fillSectionList(TrainingMenuCards& cards, const TrainingSettings& s) {
    int count = 0;
    // An out-of-range scenario or stage, as in the boss rush (stage 99), gives no numbered
    // sections, leaving only the whole-fight entry. For example, scenario 1 stage 4 lists sections
    // 1..6 and then 99, for a length of 7.
    if (s.scenario >= 1 && s.scenario <= 2 && s.stage >= 1 && s.stage <= 4)
        count = kSectionCounts[s.scenario - 1][s.stage - 1];
    // sectionText reads the section from the settings, so a copy carries each listed number.
    TrainingSettings probe = s;
    for (int i = 0; i < count; ++i) {
        probe.section = i + 1;
        setCard(cards.list[i], sectionText(probe), 0, i + 1, true);
    }
    setCard(cards.list[count], kWholeFightText, 0, kWholeFightSection, true);
    cards.listLength = count + 1;
}

void fillModeList(TrainingMenuCards& cards, const TrainingSettings& s) {
    for (int m = 0; m < 4; ++m) setCard(cards.list[m], kModeTexts[m], kModeHints[m], m, true);
    // In the boss rush, the kTrainingModeRefill entry becomes a disabled card with the first
    // mode's text and the rush hint.
    if (inBossRush(s)) setCard(cards.list[kTrainingModeRefill], kModeTexts[0], kModeRushLockedHint, 0, false);
    cards.listLength = 4;
}

void fillStatsList(TrainingMenuCards& cards, const TrainingSettings& s) {
    for (int m = 0; m < 4; ++m) setCard(cards.list[m], kStatsTexts[m], kStatsHints[m], m, true);
    // The checkpoint entry is disabled when no practice checkpoint is stored for this section's
    // key at the chosen difficulty. A section row outside the boss table yields key 0.
    const StringCode key = trainingCheckpointKey(TrainingMenu::currentSectionRow(s));
    if (!hasPracticeCheckpoint(key, s.difficulty))
        setCard(cards.list[kStatsCheckpoint], kStatsTexts[kStatsCheckpoint], kNoCheckpointHint, 2, false);
    cards.listLength = 4;
}

void fillBgmList(TrainingMenuCards& cards) {
    const BgmChoiceList& bgm = trainingMenu().bgm;
    // Entry 0 stands for bgmChoice 0, the section's own music. Entry n carries value n, matching
    // bgmChoice n and BgmChoiceList::entry(n).
    setCard(cards.list[0], kOwnMusicText, kOwnMusicHint, 0, true);
    int length = 1;
    // length grows in the loop's increment, so a hidden track still takes its slot and values stay
    // equal to list positions. The cap of kTrainingListCards stops the loop at the end of the card
    // array.
    for (int i = 1; i <= bgm.length && length < kTrainingListCards; ++i, ++length) {
        const BgmChoiceSlot& slot = *bgm.entry(i);
        TrainingMenuCard& card = cards.list[length];
        // Tracks whose save value is 0 show as hidden and cannot be chosen.
        if (getSaveValueByCode(slot.bgmId) == 0) {
            setCard(card, kHiddenText, 0, i, false);
            continue;
        }
        setCard(card, 0, kTrackHint, i, true);
        char text[kTrainingCardTextSize];
        std::snprintf(text, sizeof text, "#%02d %s", slot.trackNumber, songTitle(*slot.entry).c_str());
        card.setOwnText(text);
    }
    cards.listLength = length;
}

// Maps 0..1 to 0..255, truncating: 0.5 gives 127.
int scaledAlpha(double alpha) { return static_cast<int>(std::clamp(alpha, 0.0, 1.0) * 255.0); }

// The caption colour: the card colour with its blue quartered, brightening
// to the full colour with the highlight.
int captionColour(int colour, double highlight) {
    // Example: white 0xFFFFFF has blue 255, dimmed to 63. Highlight 0 gives 0xFFFF3F, highlight
    // 0.5 gives 63 + 192·0.5 = 159 (0xFFFF9F), and highlight 1 restores 0xFFFFFF.
    const int r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
    const int dimB = b / 4;
    const int blue = static_cast<int>(dimB + (b - dimB) * std::clamp(highlight, 0.0, 1.0));
    return (r << 16) | (g << 8) | blue;
}
}  // namespace

// ---- one card -------------------------------------------------------------------

void TrainingMenuCard::setOwnText(const char* text) {
    // A null text writes an empty string; longer texts are cut to the 96-byte buffer with a
    // terminator.
    std::snprintf(ownText, sizeof ownText, "%s", text != nullptr ? text : "");
}

double TrainingMenuCard::highlight() const {
    // Settled open states and the chosen card's exit stay fully highlighted. A closing card dims
    // over 16 frames, so counter 4 gives 0.75.
    switch (state) {
    case kEntrySlidingInToOpen:
    case kEntryOpen:
    case kEntryLeavingChosen: return 1.0;
    case kEntryClosing: return 1.0 - std::clamp(counter / static_cast<double>(kCardFadeOutFrames), 0.0, 1.0);
    default: return 0.0;
    }
}

void TrainingMenuCard::draw(DrawField* field, double alpha, double x, double y) {
    // The counter advances on every call, even when nothing is drawn. drawListPanel relies on
    // this, calling draw with a null field to keep off-window cards in step.
    ++counter;
    double shown = 1.0;
    if (state == kEntrySlidingIn || state == kEntrySlidingInToOpen) {
        shown = std::clamp(counter / static_cast<double>(kCardFadeInFrames), 0.0, 1.0);
        // Sliding in ends at frame 15 although the fade completes at 8. The card then settles as
        // shown, or as open if it was asked to open while sliding.
        if (counter >= kCardSlideInEnd) {
            state = state == kEntrySlidingIn ? kEntryShown : kEntryOpen;
            counter = kCardOpenCounter;
        }
    } else if (state == kEntryLeaving || state == kEntryLeavingChosen) {
        shown = 1.0 - std::clamp(counter / static_cast<double>(kCardFadeOutFrames), 0.0, 1.0);
    }
    const double a = alpha * shown;
    // The hint bid comes before the null-field and alpha checks, so an open card bids even when
    // invisible, at 255·a. Its priority (10 for rows, 21 for list entries) lets an open list entry
    // outbid the open row.
    if ((state == kEntrySlidingInToOpen || state == kEntryOpen) && hintCode != 0)
        trainingMenu().hint.request(hintCode, 255.0 * a, priority);
    if (field == nullptr || a <= 0.0) return;
    // The open or chosen card draws one level above its neighbours.
    const int drawPriority = state == kEntryOpen || state == kEntryLeavingChosen ? priority + 1 : priority;
    TextDrawParam param;
    param.Init(fontCode, x, y);
    tt::textframe* text = captionCode != 0
                              ? static_cast<tt::textframe*>(SystemTextHolder::GetInstance().GetText(captionCode))
                              : nullptr;
    // A caption code whose text is not found draws nothing; own text is used only when the caption
    // code is 0.
    if (text != nullptr) {
        param.SetCompiledText(text);
    } else if (captionCode == 0 && ownText[0] != '\0') {
        param.SetText(ownText);
    } else {
        return;
    }
    // Left-anchored and vertically centred on y.
    param.SetAnchor(0.0, 0.5);
    param.SetColor(captionColour(colour, highlight()), 0x000000);
    param.SetBlend(kBlendAlpha, scaledAlpha(a));
    FontControl::GetInstance().drawString(param, field, drawPriority);
}

// ---- the card set ---------------------------------------------------------------

TrainingMenuCards::TrainingMenuCards() {
    // Row and list cards differ only in priority and font. A default card has no caption and draws
    // nothing until a build call fills it.
    for (TrainingMenuCard& card : rows) {
        card = TrainingMenuCard{};
        card.priority = kRowCardPriority;
        card.fontCode = kRowCardFont;
    }
    for (TrainingMenuCard& card : list) {
        card = TrainingMenuCard{};
        card.priority = kListCardPriority;
        card.fontCode = kListCardFont;
    }
}

void TrainingMenuCards::buildCaptions(TrainingSettings& s) {
    // Every row is reset to white and enabled first, so no earlier build's lock or own text
    // lingers on the row cards.
    const bool rush = inBossRush(s);
    for (int r = 0; r < kTrainingRowCount; ++r) {
        rows[r].hintCode = rush ? kRowHints[r].rush : kRowHints[r].usual;
        rows[r].ownText[0] = '\0';
        rows[r].colour = kWhite;
        rows[r].enabled = 1;
    }
    rows[kRowDifficulty].captionCode = kDifficultyTexts[clampIndex(s.difficulty, 4)];
    rows[kRowScenario].captionCode = kScenarioTexts[clampIndex(s.scenario - 1, 2)];
    rows[kRowStage].captionCode = rush ? kBossRushText : kStageTexts[clampIndex(s.stage - 1, 4)];
    rows[kRowSection].captionCode = rush ? kNotAvailableText : sectionText(s);
    rows[kRowTrainingMode].captionCode = kModeTexts[clampIndex(s.trainingMode, 4)];
    // In the boss rush the stats row is inert and the tempo toggle is forced off.
    if (rush) {
        rows[kRowStats].captionCode = kNotAvailableText;
        s.bpm = -1;
        s.noTempo = 0;
    } else {
        rows[kRowStats].captionCode = kStatsTexts[clampIndex(s.statsMode, 4)];
    }
    // Runs after the rush branch and writes s.bpm for the shown music, so the settings' tempo is
    // current after every caption build.
    buildBgmCaption(rows[kRowBgm], s);
    rows[kRowConfirm].captionCode = kConfirmText;
    rows[kRowTempo].captionCode = 0;
    // The tempo row has no caption; its hint alone reflects the toggle.
    rows[kRowTempo].hintCode = s.noTempo ? kTempoOffHint : kTempoOnHint;
}

void TrainingMenuCards::buildList(const TrainingSettings& s, int row) {
    switch (row) {
    case kRowDifficulty: fillDifficultyList(*this); break;
    case kRowScenario: fillScenarioList(*this); break;
    case kRowStage: fillStageList(*this, s); break;
    case kRowSection: fillSectionList(*this, s); break;
    case kRowTrainingMode: fillModeList(*this, s); break;
    case kRowStats: fillStatsList(*this, s); break;
    case kRowBgm: fillBgmList(*this); break;
    // Rows 7 and 8 open no list, so the list is emptied.
    default: listLength = 0; break;
    }
    // Only the newly built entries are passed to MenuEntryState::reset. Cards past listLength keep
    // earlier data, but drawListPanel only walks up to listLength.
    for (int i = 0; i < listLength; ++i) MenuEntryState::reset(list[i].state, list[i].counter);
}

int TrainingMenuCards::indexOfValue(int value) const {
    // Finds a setting's position for the list cursor. An absent value, such as a current choice
    // whose card is locked and holds -1, falls back to entry 0.
    for (int i = 0; i < listLength; ++i) {
        if (list[i].value == value) return i;
    }
    return 0;
}

void TrainingMenuCards::enter(TrainingSettings& s, int gridCursor) {
    // Emptying the list stops drawListPanel from walking the previous list on re-entry.
    listLength = 0;
    for (TrainingMenuCard& card : rows) {
        card.state = kEntrySlidingIn;
        card.counter = 0;
    }
    buildCaptions(s);
    // Only the grid cursor's row is asked to open; clamping keeps an out-of-range cursor on a
    // valid row.
    MenuEntryState::requestOpen(rows[clampIndex(gridCursor, kTrainingRowCount)].state,
                                rows[clampIndex(gridCursor, kTrainingRowCount)].counter);
}

void TrainingMenuCards::closeRowCards() {
    for (TrainingMenuCard& card : rows) {
        // The open card becomes the chosen one, keeping full highlight and the raised draw
        // priority while it fades out with the rest.
        card.state = card.state == kEntryOpen ? kEntryLeavingChosen : kEntryLeaving;
        card.counter = 0;
    }
}

// ---- the music list -------------------------------------------------------------

void BgmChoiceList::build() {
    // Checks at compile time that every music-room number fits in the slots and that the last
    // track number is one below the slot count.
    static_assert(kBgmChoiceSlots >= kMusicRoomSlots && kLastBgmTrackNumber == kMusicRoomSlots - 1,
                  "the music list holds every music-room number");
    MusicRoomTracks tracks;
    // length is the count musicRoomTracksByNumber reports; slots past it stay empty.
    length = musicRoomTracksByNumber(tracks, "BgmChoiceList");
    // Clearing first leaves no slot from an earlier build past the new length.
    slots.fill(BgmChoiceSlot{});
    for (int i = 0; i < length; ++i) {
        const MusicRoomTrack& track = tracks[static_cast<size_t>(i)];
        slots[static_cast<size_t>(i)] = {track.info, track.key, track.number};
    }
    built = true;
}

const BgmChoiceSlot* BgmChoiceList::entry(int i) const {
    // 1-based: entry(1) is slots[0]. Zero, negatives and anything past length give null, which
    // buildBgmCaption treats as the stage's own music.
    if (i < 1 || i > length) return nullptr;
    return &slots[static_cast<size_t>(i - 1)];
}

// ---- the hint line --------------------------------------------------------------

void DescriptionLine::clear() {
    // Priority -1 lets any request with priority 0 or more take the line. request never lowers the
    // priority, so without a clear a lower-priority bid can never replace the current text.
    code = 0;
    priority = -1;
}

void DescriptionLine::request(StringCode text, double requestAlpha, int requestPriority) {
    // A bid needs strictly higher priority than the current one. Repeating the current text
    // changes nothing, not even its alpha.
    if (requestPriority <= priority || text == code) return;
    code = text;
    priority = requestPriority;
    alpha = requestAlpha;
}

void DescriptionLine::draw(DrawField* field) {
    // frames counts how long the current text has lasted; a new code restarts it at 1, which
    // restarts the fade.
    if (code == previousCode) {
        ++frames;
    } else {
        frames = 1;
        previousCode = code;
    }
    // A line with priority 0 or below is not drawn, though its frames still count.
    if (priority <= 0 || field == nullptr) return;
    auto* text = static_cast<tt::textframe*>(SystemTextHolder::GetInstance().GetText(code));
    if (text == nullptr) return;
    // Example: a card bidding at alpha 255 shows at 127 on the 4th frame of a new text (fade 0.5),
    // and at full alpha from the 8th.
    const double fade = std::clamp(frames / static_cast<double>(kHintFadeFrames), 0.0, 1.0);
    TextDrawParam param;
    // Centred horizontally on the draw area at y 550, in the list cards' font.
    param.Init(kListCardFont, GraphControl::GetInstance().drawGlobals.drawAreaWidth * 0.5, kHintY);
    param.SetCompiledText(text);
    param.SetAnchor(0.5, 0.5);
    param.SetColor(kWhite, 0x000000);
    param.SetBlend(kBlendAlpha, static_cast<int>(std::clamp(fade * alpha, 0.0, 255.0)));
    FontControl::GetInstance().drawString(param, field, kHintPriority);
}

// ---- section rows ---------------------------------------------------------------

int TrainingMenu::currentSectionRow(const TrainingSettings& s) {
    // The row index into the boss-section table, as chooseBossBgm gives it for this scenario,
    // stage and section.
    return chooseBossBgm(s.scenario, s.stage, s.section);
}

StringCode trainingCheckpointKey(int sectionRow) {
    const std::vector<BossSection>& table = getBossSectionTable();
    // A row outside the table yields key 0.
    if (sectionRow < 0 || static_cast<size_t>(sectionRow) >= table.size()) return 0;
    const BossSection& row = table[static_cast<size_t>(sectionRow)];
    if (row.leadPhaseKey != 0) return row.leadPhaseKey;
    for (const BossMember& member : row.members) {
        // Members with kind 0 are skipped.
        if (member.kind != 0) return member.phaseKey;
    }
    return 0;
}
