#pragma once
// The achievements page: the achievements and the unlockable content as two
// icon grids, page after page on one vertical strip, and a records page of
// boss portraits and mastery medals at its end. The cursor walks the grids
// across pages and sections; the text block below explains the icon under it.
#include <cstdint>
#include <vector>

#include "engine/base/easing.h"
#include "engine/shell/process_manager.h"

class DrawField;

struct ListSectionEntry {
    uint64_t id = 0;
    bool unlocked = false;
    bool available = false;
};

// One icon grid, rebuilt from its registry every frame.
struct ListSection {
    int count = 0;
    int columns = 1;
    int entriesPerPage = 1;
    int rowsPerPage = 1;
    int pages = 0;
    int firstPage = 0;  // in the page strip
    std::vector<ListSectionEntry> entries;

    // The page's own entry under (row, column), or null when there is none.
    const ListSectionEntry* cell(int page, int row, int column) const;
};

inline constexpr int kRecordsDifficulties = 4;  // EASY .. HARD on the records page

struct AchievementsPageState {
    bool initialised = false;
    ListSection achievements;
    ListSection unlocks;
    int pageCount = 1;  // both sections' pages and the records page

    int page = 0;
    int row = 0;
    int column = 0;
    double columnFraction = 0.0;  // the column across the section's width, kept between sections
    int recordsDifficulty = 0;
    bool detailOpen = false;

    BoundedInt fade{0};       // 0..16
    BoundedInt detail{0};     // 0..10
    int pulse = 0;            // frames since the cursor last moved
    int pageCounter = 0;      // frames since the page last changed
    BoundedInt upArrow{0};    // 0..100
    BoundedInt downArrow{0};  // 0..100
    int headingPosition = 0;  // 0 achievements, 7 unlocks, 14 records
    double scroll = 0.0;
};

// The page handler. Always 0.
int achievementsPage(ProcessEntryData* entry, DrawField* field);

// Rebuilds both sections from the achievement and unlock registries.
void rebuildAchievementSections(AchievementsPageState& s);
// Moves the cursor by one step; exactly one of dx, dy must be non-zero.
void moveAchievementCursor(int dx, int dy);
// The section of the current page; null on the records page.
const ListSection* sectionOfPage();
// One records cell: the boss portrait (or the locked icon) and its medals.
// sections == 0 marks a boss rush cell, whose medals stand in one row.
struct RecordCellDraw {
    uint64_t portraitFamily = 0;
    uint64_t portraitId = 0;
    double x = 0.0, y = 0.0;
    double alpha = 255.0;  // 0..255, before the page fade
    int scenario = 1;
    int stage = 1;
    int sections = 0;
    int difficulty = 0;
};
void drawRecordCell(DrawField* field, const RecordCellDraw& cell);

// The achievement ids in display order.
inline constexpr int kListedAchievements = 25;
extern const char* const kAchievementDisplayOrder[kListedAchievements];
