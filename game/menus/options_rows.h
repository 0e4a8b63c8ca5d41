#pragma once
// The options page's row table as its page handler uses it.

// The button prompts of a row besides up and down.
enum class OptionsPrompts {
    kNone,      // a heading
    kChange,    // left and right change
    kChangeOk,  // left, right and ok change
    kOkChange,  // ok changes (opens the page that does)
    kAdjust,    // left and right adjust, ok held adjusts fast
    kEnter,     // ok enters
    kSave,      // ok saves and leaves
};

// What ok did on a row.
enum class OptionsOk { kNone, kChanged, kOpenDisplay, kOpenInput, kOpenCalibration, kBack };

// The table's entries with their fixed texts; the cursor on the first row.
void buildOptionsEntries();
bool isOptionsHeading(int entry);
OptionsPrompts optionsPrompts(int entry);
// The ok action of the row, a toggle carried out with its live effect.
OptionsOk optionsOk(int entry);
