#pragma once
// The debug cheat menu: a tree of named toggles and one-shot commands under
// the root "root". Any code asks whether an entry is active by its
// StringCode, so debug behaviour sits next to the code it changes. The menu
// stays disabled, and every query false, until the cheat table registers the
// open input at start-up.
//
// The menu is modal: while open it runs its own loop, pumps window messages,
// reads the keyboard and pad 1 directly, draws straight to the back buffer
// and holds the music. A command chosen in it is delivered once, to the first
// query of its code in a frame where the menu has just closed or some toggle
// is ON.
#include <cstdint>
#include <string>
#include <vector>

#include <tsl/robin_map.h>

#include "engine/base/string_code.h"

struct CheatEntry {
    std::string label;        // listed in the menu
    std::string description;  // shown for the entry under the cursor; lines split by "\n"
    bool state = false;       // a toggle: ON; a command: chosen and not yet delivered
    StringCode code = 0;      // StrCode of the key
    StringCode parentCode = 0;  // 0 for the root
    int position = 0;         // 1-based place in the parent's list (0 when the parent was missing)
    std::vector<StringCode> children;  // in order of addition; an entry with children is a submenu
    bool toggleable = false;
};

class CheatMenu {
public:
    // The game input that opens the menu.
    static constexpr StringCode kOpenInputCode = StrCode("corelibcheat-open-menu");
    static constexpr StringCode kRootCode = StrCode("root");

    // Cursor rows: 0-9 the page's children, 10 never used, 11 previous page,
    // 12 next page.
    static constexpr int kCursorRows = 13;
    static constexpr int kRowsPerPage = 10;
    static constexpr int kPreviousPageRow = 11;
    static constexpr int kNextPageRow = 12;
    // How far the cursor moves on past rows that cannot be selected.
    static constexpr int kCursorSearchSteps = 99;
    // A held key repeats once its frame counter is above this, every
    // kRepeatPeriod frames (at counter mod kRepeatPeriod = kRepeatPhase).
    static constexpr int kRepeatDelay = 20;
    static constexpr int kRepeatPeriod = 6;
    static constexpr int kRepeatPhase = 3;
    // Menu frames are paced to the display rate: the flip does not wait.
    static constexpr int64_t kMenuFrameUs = 16667;

    // Built on first use with the root entry.
    static CheatMenu& GetInstance();
    CheatMenu();

    // Adds (or replaces) the entry of StrCode(key) below the parent key (null
    // for none). A replaced entry loses its children; its old parent keeps
    // the earlier link.
    void AddEntry(const char* key, const char* parentKey, const char* label, const char* description);
    // AddEntry, then the entry is toggleable.
    void AddToggle(const char* key, const char* parentKey, const char* label, const char* description);
    // Whether the entry of `code` is active: false while disabled, when
    // neither delivered nor any toggle on is set, and for unknown codes; a
    // toggle answers its state; a chosen command answers true once and is
    // cleared.
    static bool IsActive(StringCode code);
    // Enables the menu and adds `inputId` as a default binding of the open
    // input, whose activity is logged.
    void RegisterOpenInput(int32_t inputId);
    // Start of every frame: clears delivered, and opens the menu while the
    // open input is down. Nothing while disabled.
    void CheckMenuKey();
    // The modal menu; returns when Escape is pressed or the message pump
    // fails. Nothing while disabled.
    void OpenCheatMenu();

    // The entry of a code; null when there is none.
    const CheatEntry* FindEntry(StringCode code) const;

    bool enabled = false;
    bool delivered = false;
    bool anyToggleOn = false;
    // Whether the developer's table of entries was added (once per run).
    bool tableBuilt = false;
    // The BGM that plays instead of a section's own while not 0: the code of
    // the last music toggle ON in table order, recomputed every frame.
    StringCode overrideBgmId = 0;
    tsl::robin_map<StringCode, CheatEntry> entries;

private:
    CheatMenu(const CheatMenu&) = delete;
    CheatMenu& operator=(const CheatMenu&) = delete;

    void AddRoot();

    // Frames each kit key (or its pad equivalent) has been down; 0 when up.
    // Kept across visits, so a key still held when the menu reopens does not
    // count as pressed again.
    int keyFrames_[256] = {};
};
