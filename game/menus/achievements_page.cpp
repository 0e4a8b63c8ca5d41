/*
 * Runs the achievements menu page. Each frame it rebuilds two list sections, the achievements in
 * display order and the unlocks in the unlock registry's order, into one vertical strip of pages:
 * the achievement pages, then the unlock pages, then a single records page. A page, row and column
 * cursor moves through the grids, crossing onto the neighbouring page or section when it leaves a
 * row and keeping its relative position across the row. On the records page, left and right change
 * the shown difficulty instead. Input is read only while the page is shown and no unlock notice is
 * up. Drawing queues the headings, both icon grids, the records page, the selected entry's text
 * and the page strip, all scrolled toward the current page and faded by counters held in the
 * shared page state.
 */
#include "game/menus/achievements_page.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/base/compiled_text.h"
#include "engine/base/look_basics.h"
#include "engine/base/save_file_handler.h"
#include "engine/base/text_draw_param.h"
#include "engine/media/achievement_registry.h"
#include "engine/media/button_prompt.h"
#include "engine/media/draw_field.h"
#include "engine/media/font_control.h"
#include "engine/media/primitive.h"
#include "engine/media/text_bundle.h"
#include "game/menus/lerp_towards.h"
#include "game/menus/menu_codes.h"
#include "game/menus/menu_page.h"
#include "game/menus/menu_state.h"
#include "game/menus/menu_widgets.h"
#include "game/world/progress/boss_section.h"
#include "game/world/progress/stage_records.h"
#include "game/world/progress/unlock_registry.h"
#include "kit/graphics.h"

// The order in which achievements fill the grid, five to a row and ten to a page. Each name
// becomes its id through StrCode when the sections are rebuilt.
const char* const kAchievementDisplayOrder[kListedAchievements] = {
    "tutorial-complete",
    "sc1-clear1",
    "sc1-clear2",
    "sc1-clear3",
    "stage-fullcombo",
    "sc1-power-30",
    "sc1-power-10-clear",
    "sc1-graze-100",
    "sc1-attack-combo-8",
    "sc1-charge-attack",
    "sc2-clear1",
    "sc2-clear2",
    "sc2-clear3",
    "sc2-flower-microskill",
    "sc2-flower-inv",
    "sc2-supercharge-flower",
    "sc2-power-10-clear",
    "sc2-wideattack",
    "sc2-spearattack",
    "sc2-multiattack",
    "practice-mode",
    "practice-mode-gold",
    "practice-mode-20",
    "practice-mode-40",
    "practice-mode-flawless-streak",
};

namespace {
// Passed to the process manager while the page is activating or deactivating.
constexpr int kTransitionFrames = 16;
constexpr int kFadeFrames = 16;
constexpr int kDetailFrames = 10;
constexpr int kArrowLimit = 100;
constexpr int kLoopLimit = 100;  // every cursor search gives up after this many rounds
// Each page takes 400 px of the scrolling strip, and the scroll target is 400 times the current
// page. For example, two achievement rows 200 px apart fill one page.
constexpr double kPageHeight = 400.0;
constexpr int kSilhouetteFlag = 0x1000000;  // the sprite renderer's fill-with-colour bit

// Heading positions of the three kinds of page.
constexpr int kHeadingAchievements = 0;
// The heading position moves one step per frame toward the key of the current kind of page, so
// going from the achievements to the records slides the headings over 14 frames.
constexpr int kHeadingUnlocks = 7;
constexpr int kHeadingRecords = 14;

// The two grids.
constexpr int kAchievementColumns = 5;
// Ten achievements fit on a page and 24 unlocks fit on a page; rebuildSection derives the page
// counts from these.
constexpr int kAchievementRows = 2;
constexpr int kUnlockColumns = 8;
constexpr int kUnlockRows = 3;

// Texts.
constexpr StringCode kPlaceholderName = 0x3FEC75335F6B8F86ull;
constexpr StringCode kNameFormat = 0xE759B0F715D41BD5ull;
constexpr StringCode kPrerequisiteHeading = 0x4FC3A035FBEC70C6ull;
constexpr StringCode kPromptMoveLabel = 0x155B6EC03ECFF62Dull;
constexpr StringCode kPromptDetailsLabel = 0x82CD6EBE52DBC00Aull;
constexpr StringCode kPromptDifficultyLabel = 0x4CBCE2E461869B3Dull;
constexpr StringCode kPromptBackLabel = 0x34D29E13C102F837ull;
// The fourth tag slot of an achievement record; no achievement fills it.
constexpr StringCode kTag4Text = StrCode("txt4");
constexpr StringCode kTag4Colour = StrCode("txt4colour");
constexpr StringCode kTag4Index = StrCode("txt4index");

// Sprites.
constexpr uint64_t kAchievementsHeading = 0xD3C3CCF837E21CA9ull;
constexpr uint64_t kUnlocksHeading = 0x537DF5EFF61F2C34ull;
constexpr uint64_t kRecordsHeading = 0x472EAD3E0FBDEB4Aull;
constexpr uint64_t kLockedIconId = 0x000000017C6B9FD1ull;  // in the unlock icon family
constexpr uint64_t kTagIconFamily = 0xBFDD2E44B2217B7Bull;
constexpr uint64_t kMedalFamily = 0x037783FAC9FD0F85ull;
// Indexed by recordsDifficulty, which moveFromRecords keeps within 0..kRecordsDifficulties-1.
constexpr uint64_t kDifficultyImages[kRecordsDifficulties] = {0x3AAA9ED7AE2E336Cull, 0x078EC546EDBA22B0ull,
                                                              0xA0131A5A1D6E4A7Full, 0xB98DA2BF9C81A869ull};

// Medal colours on the records page.
constexpr int kMedalOwnedHere = 0xFFFFFF;
constexpr int kMedalMissing = 0x333333;
constexpr int kMedalElsewhere[3] = {0xAA9900, 0x88CCCC, 0xAA8833};  // gold, silver, bronze
constexpr int kBossRushMedalElsewhere = 0x888888;
// The silhouette copy of a medal owned elsewhere is drawn at 60% of the medal's own alpha.
constexpr double kMedalCopyAlpha = 0.6;

// A sections value of 0 marks a boss-rush cell. Any other value gives one medal column per section
// plus one for the whole fight.
struct RecordCell {
    uint64_t portraitFamily;
    uint64_t portraitId;
    double x, y;  // y below the records page's top
    int scenario, stage, sections;
};

// The boss portraits of the records page: the bosses' own sprite families.
const RecordCell kRecordCells[] = {
    {0x72666AF71DB3EE00ull, 96, 150, 320, 1, 1, 2},                // Tovia, won
    {0xBEF43344EA3016C3ull, 19, 400, 320, 1, 2, 2},                // Nadele
    {0xA3508F3434AA0DEEull, 17, 150, 420, 1, 3, 4},                // Hollin
    {0xDE360DC1701A9144ull, 0, 400, 420, 1, 4, 6},                 // Gaepel
    {0x000000310A22A207ull, 642, 270, 520, 1, kBossRushStage, 0},  // boss rush 1
    {0x7265F7A2AE8F369Full, 6, 650, 320, 2, 1, 2},                 // Dorena
    {0xAC45C40AC97D6E25ull, 0, 900, 320, 2, 2, 5},                 // the fairies
    {0xD8B30D025D247B85ull, 0, 650, 420, 2, 3, 5},                 // Quin
    {0x726464F1532137A4ull, 5, 900, 420, 2, 4, 8},                 // Ebril
    {0x000000310A2440EDull, 9, 770, 520, 2, kBossRushStage, 0},    // boss rush 2
};

// All page state lives in the menu screens' shared state, so the cursor, counters and scroll carry
// over between frames and between visits.
AchievementsPageState& pageState() {
    return menuScreens().achievements;
}

// The page count rounds up: 25 entries at ten per page give (25 + 9) / 10 = 3 pages. An empty
// section gets 0 pages, and sectionOf then never returns it.
void rebuildSection(ListSection& section, int columns, int rows, int firstPage) {
    section.count = static_cast<int>(section.entries.size());
    section.columns = columns;
    section.rowsPerPage = rows;
    section.entriesPerPage = columns * rows;
    section.pages = (section.count + section.entriesPerPage - 1) / section.entriesPerPage;
    section.firstPage = firstPage;
}

// A page belongs to the first section whose page range holds it. The records page, or any page
// outside both ranges, gives nullptr, and callers read that as the records page.
const ListSection* sectionOf(const AchievementsPageState& s, int page) {
    for (const ListSection* section : {&s.achievements, &s.unlocks}) {
        if (page >= section->firstPage && page < section->firstPage + section->pages) return section;
    }
    return nullptr;
}

// The records page is the one after the last unlock page.
bool isRecordsPage(const AchievementsPageState& s, int page) {
    return page == s.pageCount - 1;
}

// The column's place across its row, from 0 at the left to 1 at the right. A one-column row counts
// as the middle.
double fractionOf(int column, int columns) {
    return columns > 1 ? static_cast<double>(column) / (columns - 1) : 0.5;
}

// Arriving in `section` from another: the column at the kept fraction of its width.
void mapColumnInto(AchievementsPageState& s, const ListSection& section) {
    // For example, column 4 of a 5-column row (fraction 1.0) maps into the 8 unlock columns as
    // round(7 × 1.0) = 7. Column 2 (fraction 0.5) gives round(3.5) = 4, because lround rounds
    // halves away from zero.
    s.column = static_cast<int>(std::lround((section.columns - 1) * s.columnFraction));
    // The fraction is recomputed from the column actually reached (4/7 in the example above), so
    // it matches the cursor.
    s.columnFraction = fractionOf(s.column, section.columns);
}

// A cell is empty when it is outside the grid, past the section's last entry or holds a zero id,
// so the cursor skips it.
bool cellExists(const ListSection& section, int page, int row, int column) {
    const ListSectionEntry* e = section.cell(page, row, column);
    return e != nullptr && e->id != 0;
}

int wrapPage(const AchievementsPageState& s, int page) {
    // The double modulo keeps negative pages in range: page -1 with 5 pages gives ((-1 % 5) + 5) %
    // 5 = 4. The page count is at least 1 because of the records page.
    return ((page % s.pageCount) + s.pageCount) % s.pageCount;
}

// Moves by dx, wrapping around the row and stepping past empty cells. For example, at column 2 of
// a bottom row that holds entries only in columns 0..2, moving right tries 3 and 4, wraps to 0 and
// stops there. The round limit ends the search on a row with no entries at all.
void moveAcrossRow(AchievementsPageState& s, const ListSection& section, int dx) {
    s.column += dx;
    for (int round = 0; round < kLoopLimit; ++round) {
        if (s.column < 0) {
            s.column += section.columns;
        } else if (s.column >= section.columns) {
            s.column -= section.columns;
        }
        if (cellExists(section, s.page, s.row, s.column)) break;
        s.column += dx;
    }
    // Keeping the fraction lets a later crossing into the other section start from this column.
    s.columnFraction = fractionOf(s.column, section.columns);
}

// Onto the next or previous page of the strip while moving vertically in a
// list: the column follows into the other section; false on the records page.
bool stepPage(AchievementsPageState& s, const ListSection* from, int dy) {
    // The column is mapped before the page wraps. A step off either end of the strip gives a page
    // with no section there, so the column is kept as it is.
    s.page += dy;
    const ListSection* to = sectionOf(s, s.page);
    if (to != nullptr && to != from) mapColumnInto(s, *to);
    s.page = wrapPage(s, s.page);
    if (isRecordsPage(s, s.page)) return false;
    const ListSection* now = sectionOf(s, s.page);
    if (now == nullptr) return false;
    // Moving up enters a page at its bottom row and moving down at its top row. The caller's loop
    // then skips empty cells from there.
    s.row = dy < 0 ? now->rowsPerPage - 1 : 0;
    return true;
}

// The row moves by dy, then each round does one of three things: an out-of-range row steps onto
// the neighbouring page, a missing cell under the column moves one row further, and a filled cell
// stops the loop. For example, on a last achievement page whose five entries fill only row 0,
// moving down from column 3 finds row 1 empty and row 2 out of range, so the cursor steps onto the
// first unlock page at row 0 with the column mapped. Reaching the records page also stops the
// loop.
void moveAcrossRows(AchievementsPageState& s, int dy) {
    s.row += dy;
    for (int round = 0; round < kLoopLimit; ++round) {
        const ListSection* section = sectionOf(s, s.page);
        if (section == nullptr) break;
        if (s.row < 0 || s.row >= section->rowsPerPage) {
            if (!stepPage(s, section, dy)) break;
            continue;
        }
        if (cellExists(*section, s.page, s.row, s.column)) break;
        s.row += dy;
    }
    s.page = wrapPage(s, s.page);
}

// The lowest row of the page with an entry under the column; 0 when none.
int lowestFilledRow(const AchievementsPageState& s, const ListSection& section) {
    for (int row = section.rowsPerPage - 1; row >= 0; --row) {
        if (cellExists(section, s.page, row, s.column)) return row;
    }
    return 0;
}

// With four difficulties, left from 0 wraps to 3 and right from 3 wraps to 0. A horizontal move
// never leaves the page.
void moveFromRecords(AchievementsPageState& s, int dx, int dy) {
    if (dx != 0) {
        s.recordsDifficulty =
            ((s.recordsDifficulty + dx) % kRecordsDifficulties + kRecordsDifficulties) % kRecordsDifficulties;
        return;
    }
    // Moving up reaches the last list page and moving down wraps to page 0.
    s.page = wrapPage(s, s.page + dy);
    const ListSection* section = sectionOf(s, s.page);
    if (section == nullptr) return;
    mapColumnInto(s, *section);
    // Page 0 can be reached only by moving down, so it starts at the top row. Any other page is
    // reached by moving up, so the cursor starts at its lowest filled row under the mapped column,
    // next to the records page.
    s.row = s.page != 0 ? lowestFilledRow(s, *section) : 0;
}
}  // namespace

// Returns nullptr for a row or column outside the grid, or for an index outside 0..count-1. For
// example, for unlocks with firstPage 3, page 4, row 1 and column 2 give index 1 × 24 + 8 × 1 + 2
// = 34.
const ListSectionEntry* ListSection::cell(int page, int row, int column) const {
    if (row < 0 || row >= rowsPerPage || column < 0 || column >= columns) return nullptr;
    const int index = (page - firstPage) * entriesPerPage + columns * row + column;
    if (index < 0 || index >= count) return nullptr;
    return &entries[index];
}

// Called every frame by achievementsPage, so the unlock states and the page counts follow the
// registries as they change. Achievement entries are always marked available, while unlock entries
// carry whether their prerequisites are met.
void rebuildAchievementSections(AchievementsPageState& s) {
    AchievementRegistry& registry = AchievementRegistry::GetInstance();
    s.achievements.entries.clear();
    for (const char* name : kAchievementDisplayOrder) {
        const StringCode id = StrCode(name);
        s.achievements.entries.push_back({id, registry.IsUnlocked(id), true});
    }
    rebuildSection(s.achievements, kAchievementColumns, kAchievementRows, 0);
    s.unlocks.entries.clear();
    for (uint64_t id : UnlockRegistry::GetInstance().order) {
        s.unlocks.entries.push_back({id, isContentUnlocked(id), contentPrerequisitesMet(id)});
    }
    // The unlock pages follow the achievement pages, so the unlocks' firstPage is the number of
    // achievement pages.
    rebuildSection(s.unlocks, kUnlockColumns, kUnlockRows, s.achievements.pages);
    // The extra page is the records page, so the count is always at least 1.
    s.pageCount = s.achievements.pages + s.unlocks.pages + 1;
}

const ListSection* sectionOfPage() {
    return sectionOf(pageState(), pageState().page);
}

// Only a purely horizontal or purely vertical step is accepted. A step with both parts zero, or
// both non-zero, leaves the cursor unchanged.
void moveAchievementCursor(int dx, int dy) {
    if ((dx != 0) == (dy != 0)) return;
    AchievementsPageState& s = pageState();
    const ListSection* section = sectionOf(s, s.page);
    if (section == nullptr) {
        moveFromRecords(s, dx, dy);
    } else if (dx != 0) {
        moveAcrossRow(s, *section, dx);
    } else {
        moveAcrossRows(s, dy);
    }
}

namespace {
// Medal colours: the owned-here colour, else the owned-elsewhere colour (and
// whether the silhouette copy goes on top), else the missing colour.
struct MedalLook {
    int colour;
    bool elsewhereCopy;
};

// A medal owned at the shown difficulty is white. Otherwise, a medal found by the second lookup
// takes the grade's colour (grey for a boss rush) and the silhouette copy; anything else is dark.
// The grade must be 1..3 because it indexes kMedalElsewhere with grade - 1.
MedalLook medalLook(int scenario, int stage, int section, int difficulty, int grade, bool bossRush) {
    SaveFileHandler& store = GameStore();
    const bool here =
        store.GetInt(kMedalCategory, medalCode(scenario, stage, section, difficulty, grade)) > 0;
    const bool anywhere = store.GetInt(kMedalCategory, medalCode(scenario, stage, section, 9999, grade)) > 0;
    if (here) return {kMedalOwnedHere, false};
    if (anywhere) return {bossRush ? kBossRushMedalElsewhere : kMedalElsewhere[grade - 1], true};
    return {kMedalMissing, false};
}

// A boss-rush cell shows in scenario 1, and in any other scenario only once scenario 2 is
// unlocked. A stage cell shows once the stage has been reached at least once.
bool recordCellShown(int scenario, int stage) {
    if (stage == kBossRushStage) return scenario == 1 || isContentUnlocked(UnlockScenario2);
    return getStageReachCount(scenario, stage) != 0;
}

// One medal of a records cell, centred on (x, y); grade picks its sprite.
struct MedalDraw {
    int grade = kMedalGold;
    int priority = 0;
    double x = 0.0, y = 0.0;
    double scale = 1.0;
    double alpha = 255.0;  // 0..255
    MedalLook look = {};
};

// The grade minus 1 picks the medal sprite. The copy uses the same place and priority with the
// grade's colour and the silhouette bit, so the medal's shape is filled with that colour over the
// first layer.
void queueMedal(DrawField* field, const MedalDraw& m) {
    field->queueSprite({.family = kMedalFamily, .id = static_cast<uint64_t>(m.grade - 1), .priority = m.priority,
                        .x = m.x, .y = m.y, .scaleX = m.scale, .scaleY = m.scale, .originX = 0.5, .originY = 0.5,
                        .blendParam = static_cast<int>(m.alpha), .color = m.look.colour});
    if (m.look.elsewhereCopy) {
        field->queueSprite({.family = kMedalFamily, .id = static_cast<uint64_t>(m.grade - 1),
                            .priority = m.priority, .x = m.x, .y = m.y, .scaleX = m.scale, .scaleY = m.scale,
                            .originX = 0.5, .originY = 0.5,
                            .blendParam = static_cast<int>(m.alpha * kMedalCopyAlpha),
                            .color = kMedalElsewhere[m.grade - 1] | kSilhouetteFlag});
    }
}
}  // namespace

void drawRecordCell(DrawField* field, const RecordCellDraw& cell) {
    const auto& [portraitFamily, portraitId, x, y, alpha, scenario, stage, sections, difficulty] = cell;
    const AchievementsPageState& s = pageState();
    // The cell's alpha is scaled by the fade fraction and clamped. For example, alpha 255 at fade
    // 8 of 16 gives 127.5.
    const double shownAlpha = std::clamp(alpha * s.fade.Get() / kFadeFrames, 0.0, 255.0);
    const bool shown = recordCellShown(scenario, stage);
    // A cell that is not shown draws the locked icon from the unlock icon family instead of the
    // boss portrait.
    field->queueSprite({.family = shown ? portraitFamily : UnlockIconFamily,
                        .id = shown ? portraitId : kLockedIconId, .priority = 16, .x = x, .y = y,
                        .originX = 0.5, .originY = 0.5, .blendParam = static_cast<int>(shownAlpha)});
    const bool bossRush = sections == 0;
    // There are sections + 1 medal columns, and the last one is the whole fight. A boss rush has
    // sections 0, so it gets only the whole-fight column.
    for (int u = 1; u <= sections + 1; ++u) {
        const int section = u == sections + 1 ? kWholeFightSection : u;
        for (int grade = kMedalGold; grade <= kMedalBronze; ++grade) {
            const MedalLook look = medalLook(scenario, stage, section, difficulty, grade, bossRush);
            const int priority = 17 - grade;  // gold 16, silver 15, bronze 14
            if (bossRush) {
                // Three medals at scale 2 in a row: gold at x + 90, silver at x + 140 and bronze
                // at x + 190.
                queueMedal(field, {.grade = grade, .priority = priority, .x = x + 40.0 + 50.0 * grade, .y = y,
                                   .scale = 2.0, .alpha = shownAlpha, .look = look});
            } else {
                // Section columns are 20 px apart, and each grade adds 1 px. Gold, silver and
                // bronze sit at y - 25, y and y + 25. For example, section 1 gold is at (x + 70, y
                // - 25).
                queueMedal(field, {.grade = grade, .priority = priority, .x = x + 20.0 * u + 49.0 + grade,
                                   .y = y - 50.0 + 25.0 * grade, .alpha = shownAlpha, .look = look});
            }
        }
    }
}

namespace {
// The entry under the cursor of a list page, clamped into its section; -1 on
// the records page.
int selectedIndex(const AchievementsPageState& s) {
    const ListSection* section = sectionOf(s, s.page);
    if (section == nullptr || section->count == 0) return -1;
    int index = 0;
    if (section == &s.achievements) {
        // The achievements start at page 0, so the page is used directly: page 1, row 1, column 3
        // gives 5 + 10 + 3 = 18. The clamp turns a cursor over an empty cell of a short page into
        // the section's last entry.
        index = kAchievementColumns * s.row + s.achievements.entriesPerPage * s.page + s.column;
    } else {
        index = kUnlockColumns * s.row + s.column + s.unlocks.entriesPerPage * (s.page - s.unlocks.firstPage);
    }
    return std::clamp(index, 0, section->count - 1);
}

// Up and down are always labelled as moves. Left and right are labelled as moves in a list and as
// the difficulty change on the records page.
void requestMovePrompts(bool horizontal) {
    ButtonPrompt::Request(kPromptMoveLabel, StrCode("menu-up"));
    ButtonPrompt::Request(kPromptMoveLabel, StrCode("menu-down"));
    const StringCode sideways = horizontal ? kPromptMoveLabel : kPromptDifficultyLabel;
    ButtonPrompt::Request(sideways, StrCode("menu-left"));
    ButtonPrompt::Request(sideways, StrCode("menu-right"));
}

struct Direction {
    const char* input;
    int dx, dy;
};
const Direction kDirections[] = {
    {"menu-up", 0, -1},
    {"menu-down", 0, 1},
    {"menu-left", -1, 0},
    {"menu-right", 1, 0},
};

// The four directions, in order; each that fires plays the cursor sound and
// moves the cursor.
void readCursorInputs(AchievementsPageState& s) {
    // Resetting pulse restarts the selected icon's wave and the text block's slide-in on every
    // move, including moves that do not change the page.
    const int pageBefore = s.page;
    bool upFired = false;
    bool downFired = false;
    for (const Direction& d : kDirections) {
        if (!menuRepeats(d.input)) continue;
        playMenuSound(kMenuCursorSE);
        moveAchievementCursor(d.dx, d.dy);
        s.pulse = 0;
        upFired = upFired || d.dy < 0;
        downFired = downFired || d.dy > 0;
    }
    // The page counter and the arrow bounces restart only when the page actually changed.
    if (s.page == pageBefore) return;
    s.pageCounter = 0;
    if (upFired) s.upArrow.Set(0);
    if (downFired) s.downArrow.Set(0);
}

// Ok alone opens the details of an unlocked achievement or queues the notice of an unlocked unlock
// item. Cancel alone plays the cancel sound and goes back. Pressing both does neither.
void readListInputs(AchievementsPageState& s) {
    readCursorInputs(s);
    const bool ok = menuPressed("ok");
    const bool cancel = menuPressed("cancel");
    const ListSection* section = sectionOf(s, s.page);
    requestMovePrompts(section != nullptr);
    const int index = selectedIndex(s);
    // The details prompt and the ok action need an unlocked entry under the cursor, so a locked
    // entry ignores ok.
    if (section != nullptr && index >= 0 && section->entries[index].unlocked) {
        ButtonPrompt::Request(kPromptDetailsLabel, StrCode("ok"));
        if (ok && !cancel) {
            if (section == &s.achievements) {
                playMenuSound(kMenuDecideSE);
                s.detailOpen = true;
            } else {
                queueUnlockNotice(section->entries[index].id);
            }
        }
    }
    if (!ok && cancel) {
        playMenuSound(kMenuCancelSE);
        ProcessManager::GetInstance().Back(achievementsPage, true);
    }
}

void readDetailInputs(AchievementsPageState& s) {
    ButtonPrompt::Request(kPromptBackLabel, StrCode("ok"));
    ButtonPrompt::Request(kPromptBackLabel, StrCode("cancel"));
    // Exactly one of the two buttons closes the details; pressing both keeps them open.
    if (menuPressed("ok") != menuPressed("cancel")) {
        playMenuSound(kMenuCancelSE);
        s.detailOpen = false;
    }
}

// Gives the fade, detail and arrow counters their minimum and maximum, once for the lifetime of
// the page state.
void initialiseOnce(AchievementsPageState& s) {
    if (s.initialised) return;
    s.fade.minimum = 0;
    s.fade.maximum = kFadeFrames;
    s.detailOpen = false;
    s.detail.minimum = 0;
    s.detail.maximum = kDetailFrames;
    for (BoundedInt* arrow : {&s.upArrow, &s.downArrow}) {
        arrow->minimum = 0;
        arrow->maximum = kArrowLimit;
    }
    s.initialised = true;
}

// The page counts as shown once it is fully active, or while it is activating after its first
// transition step.
bool isShown(const ProcessEntryData* entry) {
    return entry->usability == kPageActivated ||
           (entry->usability == kPageActivating && entry->usabilityCounter >= 1);
}

void drawAchievementsPage(AchievementsPageState& s, DrawField* field);
}  // namespace

// The per-frame entry, always returning 0. The order matters: sections are rebuilt before any
// cursor use, and input moves the cursor before the counters advance and the page draws. The fade
// is pushed up by 2 while the page is shown, against the pull toward 0 on every frame.
int achievementsPage(ProcessEntryData* entry, DrawField* field) {
    AchievementsPageState& s = pageState();
    rebuildAchievementSections(s);
    initialiseOnce(s);
    if (entry->usability != kPageActivated)
        ProcessManager::GetInstance().UpdateTransitions(achievementsPage, kTransitionFrames);
    s.fade.StepToward(0);
    s.detail.StepToward(s.detailOpen ? kDetailFrames : 0);
    if (isShown(entry)) {
        s.fade.Set(s.fade.Get() + 2);
        if (!unlockNoticeShowing()) {
            if (s.detailOpen) {
                readDetailInputs(s);
            } else {
                readListInputs(s);
            }
        }
    }
    ++s.pulse;
    ++s.pageCounter;
    s.upArrow.Set(s.upArrow.Get() + 1);
    s.downArrow.Set(s.downArrow.Get() + 1);
    // Drawing continues while the page is deactivating, so it can fade out; otherwise a hidden
    // page draws nothing.
    if (!isShown(entry) && entry->usability != kPageDeactivating) return 0;
    drawAchievementsPage(s, field);
    return 0;
}

namespace {
constexpr int kHeadingPriority = 16;
constexpr int kIconPriority = 16;
constexpr int kSelectedIconPriority = 17;
constexpr int kTextPriority = 12;
constexpr int kStripPriority = 16;
constexpr double kPageFadeFrames = 7.0;
constexpr double kListIconAlpha = 180.0;

// The icons and the records page start 25 px above their places at fade 0 and settle as the fade
// reaches 16.
double fadeDrop(const AchievementsPageState& s) {
    return EaseSmoothstep(s.fade.Get(), 0, kFadeFrames, -25.0, 0.0, true, true);
}

// The heading's x along the three kinds of page.
double headingX(int position, double atAchievements, double atUnlocks, double atRecords) {
    TimelineEval t;
    t.Begin(position);
    t.AddKey(kHeadingAchievements, atAchievements);
    if (t.mode != TimelineEval::kResolved) t.mode = TimelineEval::kLinear;
    t.AddKey(kHeadingUnlocks, atUnlocks);
    if (t.mode != TimelineEval::kResolved) t.mode = TimelineEval::kLinear;
    t.AddKey(kHeadingRecords, atRecords);
    return t.GetValue();
}

void drawHeadings(const AchievementsPageState& s, DrawField* field) {
    // The headings move from -80 to 80 as the page fades in, and rise by 160 as the details open,
    // so they leave the screen while details are shown.
    const double y = EaseSmoothstep(s.fade.Get(), 0, kFadeFrames, -80.0, 80.0, true, true) +
                     EaseSmoothstep(s.detail.Get(), 0, kDetailFrames, 0.0, -160.0, true, true);
    const struct {
        uint64_t family;
        double x0, x7, x14;
    } headings[] = {
        {kAchievementsHeading, 640, -640, -640},
        {kUnlocksHeading, 1920, 640, -640},
        {kRecordsHeading, 1920, 1920, 640},
    };
    for (const auto& h : headings) {
        field->queueSprite({.family = h.family, .id = kLanguageSpriteId, .priority = kHeadingPriority,
                            .x = headingX(s.headingPosition, h.x0, h.x7, h.x14), .y = y, .scaleX = 0.5,
                            .scaleY = 0.5, .originX = 0.5, .originY = 0.5});
    }
}

// After a page change, icons on the current page fade in to 180 over 7 frames and icons on other
// pages fade out.
double baseIconAlpha(const AchievementsPageState& s, bool onCurrentPage) {
    return onCurrentPage ? EaseLinear(s.pageCounter, 0, kPageFadeFrames, 0.0, kListIconAlpha, true, true)
                         : EaseLinear(s.pageCounter, 0, kPageFadeFrames, kListIconAlpha, 0.0, true, true);
}

void drawAchievementIcons(const AchievementsPageState& s, DrawField* field, int selected) {
    const ListSection& section = s.achievements;
    const double detail = s.detail.Get();
    for (int i = 0; i < section.count; ++i) {
        const ListSectionEntry& e = section.entries[i];
        double x = 240.0 + 200.0 * (i % kAchievementColumns);
        // For example, i = 13 lands in column 3 and row 2, at x 840 and y 650 - scroll. With page
        // 1's scroll target of 400, that is 250, the same line as row 0 of page 0.
        double y = 250.0 + 200.0 * (i / kAchievementColumns) - s.scroll + fadeDrop(s);
        double alpha = baseIconAlpha(s, i / section.entriesPerPage == s.page) *
                       EaseLinear(detail, 0, kDetailFrames, 1.0, 0.0, true, true);
        int priority = kIconPriority;
        double scale = 0.3333;
        // As the details open, the selected icon goes from its pulse wave to full size and moves
        // to (640, 300), while the other icons fade out with the details.
        if (i == selected) {
            alpha = 255.0;
            priority = kSelectedIconPriority;
            scale = EaseSmoothstep(detail, 0, kDetailFrames, EaseDampedWave(s.pulse, 0, 10, 0.4, 0.05, 2),
                                   1.0, true, true);
            x = EaseSmoothstep(detail, 0, kDetailFrames, x, 640.0, true, true);
            y = EaseSmoothstep(detail, 0, kDetailFrames, y, 300.0, true, true);
        }
        // Locked achievements draw from the "locked." branch of the icon families.
        const uint64_t family =
            PrependStrCode(e.unlocked ? "achievement-icons." : "achievement-icons.locked.", e.id);
        field->queueSprite({.family = family, .id = kLanguageSpriteId, .priority = priority, .x = x, .y = y,
                            .scaleX = scale, .scaleY = scale, .originX = 0.5, .originY = 0.5,
                            .blendParam =
                                static_cast<int>(EaseLinear(s.fade.Get(), 0, kFadeFrames, 0, alpha, true, true))});
    }
}

void drawUnlockIcons(const AchievementsPageState& s, DrawField* field, int selected) {
    const ListSection& section = s.unlocks;
    for (int j = 0; j < section.count; ++j) {
        const ListSectionEntry& e = section.entries[j];
        // Eight columns span 800 px, from x 240 to 1040. Rows are 133 px apart, three to a 400 px
        // page, starting at the unlocks' first page.
        const double x = 240.0 + 800.0 * (j % kUnlockColumns) / 7.0;
        const double y =
            kPageHeight * section.firstPage + 133.0 * (j / kUnlockColumns) + 200.0 - s.scroll + fadeDrop(s);
        const int page = section.firstPage + j / section.entriesPerPage;
        double alpha = baseIconAlpha(s, page == s.page) *
                       EaseLinear(s.detail.Get(), 0, kDetailFrames, 1.0, 0.0, true, true);
        int priority = kIconPriority;
        double scale = 1.5;
        if (j == selected) {
            alpha = 255.0;
            priority = kSelectedIconPriority;
            scale = EaseDampedWave(s.pulse, 0, 10, 3.0, 0.5, 2);
        }
        uint64_t id = e.id;
        int colour = kWhite;
        // There are three looks. An unlocked entry shows its icon in white. A locked entry whose
        // prerequisites are met shows a dark silhouette of its own icon. Any other entry shows the
        // locked icon in grey.
        if (!e.unlocked && e.available) {
            colour = 0x111111 | kSilhouetteFlag;
        } else if (!e.unlocked) {
            id = kLockedIconId;
            colour = 0x666666;
        }
        field->queueSprite({.family = UnlockIconFamily, .id = id, .priority = priority, .x = x, .y = y,
                            .scaleX = scale, .scaleY = scale, .originX = 0.5, .originY = 0.5,
                            .blendParam =
                                static_cast<int>(EaseLinear(s.fade.Get(), 0, kFadeFrames, 0, alpha, true, true)),
                            .color = colour});
    }
}

void drawRecordsPage(const AchievementsPageState& s, DrawField* field) {
    // The records page's top in the strip, after all list pages. It scrolls and drops with the
    // other pages.
    const double top = kPageHeight * (s.achievements.pages + s.unlocks.pages) - s.scroll + fadeDrop(s);
    const bool current = isRecordsPage(s, s.page);
    const double a = current ? EaseLinear(s.pageCounter, 0, kPageFadeFrames, 0.0, 255.0, true, true)
                             : EaseLinear(s.pageCounter, 0, kPageFadeFrames, 255.0, 0.0, true, true);
    const double fade = static_cast<double>(s.fade.Get()) / kFadeFrames;
    Primitive& primitives = Primitive::GetInstance();
    primitives.PushPriority(kStripPriority);
    // The primitives' blend is set for the two markers and then restored to 255, so later
    // primitive drawing is not dimmed.
    kit::SetDrawBlendMode(kBlendPremultAlpha, static_cast<int>(0.7 * a * fade));
    drawTriangleMarker(180.0, 470.0, top + 200.0, 15.0);
    drawTriangleMarker(0.0, 810.0, top + 200.0, 15.0);
    kit::SetDrawBlendMode(kBlendPremultAlpha, 255);
    primitives.PopPriority();
    field->queueSprite({.family = kDifficultyImages[s.recordsDifficulty], .id = kLanguageSpriteId,
                        .priority = 13, .x = 640.0, .y = top + 200.0, .scaleX = 0.2, .scaleY = 0.2,
                        .originX = 0.5, .originY = 0.5,
                        .blendParam =
                            static_cast<int>(EaseLinear(s.fade.Get(), 0, kFadeFrames, 0.0, 0.8 * a, true, true))});
    for (const RecordCell& c : kRecordCells) {
        drawRecordCell(field, {.portraitFamily = c.portraitFamily, .portraitId = c.portraitId, .x = c.x, .y = top + c.y,
                               .alpha = a, .scenario = c.scenario, .stage = c.stage, .sections = c.sections,
                               .difficulty = s.recordsDifficulty});
    }
}

void drawPageStrip(const AchievementsPageState& s) {
    // One dot per page at x 1200, 40 px apart and centred on y 350. For example, 5 pages give dots
    // from 290 to 450. The current page's dot shrinks from a wave at 12.5 to 5 after a page
    // change.
    const int pages = s.pageCount;
    Primitive& primitives = Primitive::GetInstance();
    primitives.PushPriority(kStripPriority);
    const double level = EaseLinear(s.fade.Get(), 0, kFadeFrames, 0.0, 1.0, true, true) *
                         EaseLinear(s.detail.Get(), 0, kDetailFrames, 180.0, 0.0, true, true);
    kit::SetDrawBlendMode(kBlendPremultAlpha, static_cast<int>(level));
    for (int p = 0; p < pages; ++p) {
        const double y = 370.0 - 20.0 * pages + 40.0 * p;
        const double radius = p == s.page ? EaseDampedWave(s.pageCounter, 0, 16, 12.5, 5.0, 3.0) : 5.0;
        primitives.QueueCircleAA(1200.0, y, radius, 50, kBlack, true, 1.0);
    }
    // The arrows sit above the first dot and below the last one, and each bounces after a page
    // change in its direction.
    drawTriangleMarker(-90.0, 1200.0, 330.0 - 20.0 * pages,
                       EaseDampedWave(s.upArrow.Get(), 0, 8, 10.0, 5.0, 1.0));
    drawTriangleMarker(90.0, 1200.0, 370.0 + 20.0 * pages,
                       EaseDampedWave(s.downArrow.Get(), 0, 8, 10.0, 5.0, 1.0));
    kit::SetDrawBlendMode(kBlendPremultAlpha, 255);
    primitives.PopPriority();
}

void drawTextBlock(const AchievementsPageState& s, DrawField* field, int selected);

void drawAchievementsPage(AchievementsPageState& s, DrawField* field) {
    const ListSection* section = sectionOf(s, s.page);
    const int target = section == &s.achievements ? kHeadingAchievements
                       : section == &s.unlocks    ? kHeadingUnlocks
                                                  : kHeadingRecords;
    // The heading position moves one step per frame, so the headings slide rather than jump.
    if (s.headingPosition < target) ++s.headingPosition;
    if (s.headingPosition > target) --s.headingPosition;
    drawHeadings(s, field);
    s.scroll = lerpTowards(s.scroll, kPageHeight * s.page, 0.4, 0.5);
    const int selected = selectedIndex(s);
    // Only the section holding the current page gets the selection, so the other grid draws no
    // highlighted icon.
    drawAchievementIcons(s, field, section == &s.achievements ? selected : -1);
    drawUnlockIcons(s, field, section == &s.unlocks ? selected : -1);
    drawRecordsPage(s, field);
    if (section != nullptr && selected >= 0) drawTextBlock(s, field, selected);
    drawPageStrip(s);
}
}  // namespace

namespace {
constexpr double kNameX = 230.0;
constexpr double kLineX = 270.0;
constexpr int kNameColour = 0x440000;
constexpr int kUnlockedLineColour = 0x004444;
constexpr int kLockedLineColour = 0x333333;
constexpr int kTagSlots = 4;

// A missing text gives nullptr, and each line drawer then draws nothing.
tt::textframe* systemText(StringCode code) {
    return static_cast<tt::textframe*>(SystemTextHolder::GetInstance().GetText(code));
}

// A name line in "system-text"; `argument`, when given, fills the name format.
void drawNameLine(DrawField* field, StringCode text, double y, double alpha, const std::string* argument) {
    tt::textframe* frame = systemText(text);
    if (frame == nullptr) return;
    TextDrawParam param;
    param.Init(StrCode("system-text"), kNameX, y);
    param.SetCompiledText(frame);
    param.SetColor(kNameColour, kWhite);
    param.SetBlend(kBlendPremultAlpha, static_cast<int>(alpha));
    if (argument != nullptr) {
        FontControl::GetInstance().drawString(param, field, kTextPriority, {argument});
    } else {
        FontControl::GetInstance().drawString(param, field, kTextPriority);
    }
}

// A body line in "tutorial" over "tutorial-edge".
void drawBodyLine(DrawField* field, StringCode text, double y, int colour, double alpha) {
    tt::textframe* frame = systemText(text);
    if (frame == nullptr) return;
    TextDrawParam param;
    param.InitWithFonts(StrCode("tutorial"), StrCode("tutorial-edge"));
    param.SetPosition(kLineX, y);
    param.SetCompiledText(frame);
    param.SetColor(colour, kWhite);
    param.SetSpacing(-4, 0);
    param.SetBlend(kBlendPremultAlpha, static_cast<int>(alpha));
    FontControl::GetInstance().drawString(param, field, kTextPriority);
}

// The name format filled with the text of `name`.
void drawFormattedName(DrawField* field, StringCode name, double y, double alpha) {
    const tt::textframe* nameFrame = systemText(name);
    const std::string empty;
    // A missing name fills the format with an empty string, so the format line still draws.
    drawNameLine(field, kNameFormat, y, alpha, nameFrame != nullptr ? &nameFrame->source() : &empty);
}

struct TagSlot {
    StringCode text, colour, index;
};
const TagSlot kTagSlotKeys[kTagSlots] = {
    {AchievementKey::Line1Text, AchievementKey::Line1Colour, AchievementKey::Line1Index},
    {AchievementKey::Line2Text, AchievementKey::Line2Colour, AchievementKey::Line2Index},
    {AchievementKey::Line3Text, AchievementKey::Line3Colour, AchievementKey::Line3Index},
    {kTag4Text, kTag4Colour, kTag4Index},
};

// A missing integer property reads as 0.
int intProperty(const AchievementRecord& record, StringCode key) {
    const auto found = record.intProperties.find(key);
    return found == record.intProperties.end() ? 0 : found->second;
}

// Slots with no text or a zero text are skipped. Each drawn slot keeps its fixed line at y0 + 40 +
// 25k, so a skipped slot leaves a gap. The icon ends at kLineX (origin 1) where the text begins.
void drawAchievementTags(DrawField* field, const AchievementRecord& record, double y0, double alpha) {
    for (int k = 0; k < kTagSlots; ++k) {
        const auto text = record.codeProperties.find(kTagSlotKeys[k].text);
        if (text == record.codeProperties.end() || text->second == 0) continue;
        const double y = y0 + 40.0 + 25.0 * k;
        field->queueSprite({.family = kTagIconFamily,
                            .id = static_cast<uint64_t>(intProperty(record, kTagSlotKeys[k].index)),
                            .priority = kTextPriority, .x = kLineX, .y = y, .originX = 1.0,
                            .blendParam = static_cast<int>(alpha)});
        drawBodyLine(field, text->second, y, intProperty(record, kTagSlotKeys[k].colour), alpha);
    }
}

// A locked achievement shows the placeholder name and its description in grey. An unlocked one
// shows its title through the name format and cross-fades its description into its tags as the
// details open: at detail fraction d, the description gets t(1 - d) and the tags get td.
void drawAchievementText(const AchievementsPageState& s, DrawField* field, const ListSectionEntry& e,
                         double y0, double t) {
    AchievementRegistry& registry = AchievementRegistry::GetInstance();
    const StringCode description = registry.GetCodeProperty(e.id, AchievementKey::Description);
    if (!e.unlocked) {
        drawNameLine(field, kPlaceholderName, y0, t, nullptr);
        drawBodyLine(field, description, y0 + 40.0, kLockedLineColour, t);
        return;
    }
    const double detail = s.detail.Get() / static_cast<double>(kDetailFrames);
    drawFormattedName(field, registry.GetCodeProperty(e.id, AchievementKey::Title), y0, t);
    drawBodyLine(field, description, y0 + 40.0, kUnlockedLineColour, t * (1.0 - detail));
    const auto record = registry.records.find(e.id);
    if (record != registry.records.end()) drawAchievementTags(field, record->second, y0, t * detail);
}

// There are three states. An unlocked entry shows its name and condition. A locked entry with its
// prerequisites met shows its condition under the placeholder. Any other entry shows the
// prerequisite heading and the prerequisite text.
void drawUnlockText(DrawField* field, const ListSectionEntry& e, double y0, double t) {
    if (e.unlocked) {
        drawFormattedName(field, PrependStrCode("ULNAME--", e.id), y0, t);
        drawBodyLine(field, PrependStrCode("ULCOND--", e.id), y0 + 40.0, kUnlockedLineColour, t);
    } else if (e.available) {
        drawNameLine(field, kPlaceholderName, y0, t, nullptr);
        drawBodyLine(field, PrependStrCode("ULCOND--", e.id), y0 + 40.0, kLockedLineColour, t);
    } else {
        drawNameLine(field, kPlaceholderName, y0, t, nullptr);
        drawBodyLine(field, kPrerequisiteHeading, y0 + 40.0, kLockedLineColour, t);
        drawBodyLine(field, PrependStrCode("ULPREREQ--", e.id), y0 + 68.0, kLockedLineColour, t);
    }
}

void drawTextBlock(const AchievementsPageState& s, DrawField* field, int selected) {
    // After each cursor move, the block slides 25 px down and fades in over 8 frames, scaled by
    // the page fade.
    const double y0 = 550.0 + EaseOut(s.pulse, 0, 8, 0.0, 25.0, true, true);
    const double t = 255.0 * EaseLinear(s.pulse, 0, 8, 0.0, 1.0, true, true) *
                     EaseLinear(s.fade.Get(), 0, kFadeFrames, 0.0, 1.0, true, true);
    const ListSection* section = sectionOf(s, s.page);
    // Any section other than the achievements is treated as the unlocks. The caller passes only
    // list pages with a valid selection.
    if (section == &s.achievements) {
        drawAchievementText(s, field, section->entries[selected], y0, t);
    } else {
        drawUnlockText(field, section->entries[selected], y0, t);
    }
}
}  // namespace
