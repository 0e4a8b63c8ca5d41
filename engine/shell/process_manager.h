#pragma once
// The page manager: runs the menu pages once a frame. A page is a plain
// function registered by its address; each has an entry with two small state
// machines (availability: whether the page runs at all; usability: whether it
// has the focus), per-state frame counters that drive timed transitions, a
// return page and a predecessor it waits for. Pages talk to each other and to
// the game through two blackboards keyed by string codes, one of ints and one
// of pairs of ints.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <tsl/robin_map.h>

#include "engine/base/string_code.h"

class DrawField;
struct ProcessEntryData;

// A page handler: called with its own entry (from the data word on) and the
// manager's draw field. The manager ignores the result.
using MenuPage = int (*)(ProcessEntryData* entry, DrawField* field);

enum PageAvailability : int32_t {
    kPageDisabled = 0,
    kPageDisabling = 1,
    kPageEnabling = 2,
    kPageEnabled = 3,
    kPageResolving = 4,
    kPageResolved = 5,
};

enum PageUsability : int32_t {
    kPageDeactivated = 0,
    kPageDeactivating = 1,
    kPageActivating = 2,
    kPageActivated = 3,
};

// The part of an entry a page sees.
struct ProcessEntryData {
    int32_t dataWord = 0;             // the page's own state; 0 when re-entered through Back
    MenuPage returnPage = nullptr;    // where Back goes; set by the pages
    MenuPage predecessor = nullptr;   // the page this one replaced; counters wait for it
    int32_t availability = kPageDisabled;
    int32_t usability = kPageDeactivated;
    int32_t spare[2] = {-1, -1};      // free for the pages
    int32_t callCount = 0;            // times the handler was called
    int32_t usabilityCounter = 0;     // frames since the last usability change
    int32_t availabilityCounter = 0;  // frames since the last availability change
};

struct ProcessEntry {
    MenuPage handler = nullptr;
    ProcessEntryData data;
};

class ProcessManager {
public:
    static ProcessManager& GetInstance();
    ProcessManager() = default;

    // Adds an entry for a page not yet known; a known page keeps its entry.
    void Register(MenuPage page);
    // Drops every entry, empties the int blackboard (the pair blackboard
    // stays) and forgets the draw field. Safe from inside a handler: entries
    // dropped during Run live until Run returns.
    void Reset();
    // The page's entry from its data word; null when not registered.
    ProcessEntryData* GetEntry(MenuPage page);

    void Enable(MenuPage page);
    void Resolve(MenuPage page);
    void SwitchTo(MenuPage from, MenuPage to, bool recordPredecessor);
    void Back(MenuPage page, bool recordPredecessor);
    void Close(MenuPage page);
    // Completes the page's timed transitions that have lasted more than
    // `length` counted frames.
    void UpdateTransitions(MenuPage page, int length);

    // Once a frame: advances the counters of the entries not waiting for a
    // predecessor, then calls every page that runs, in registration order.
    void Run();

    bool IsActivating(MenuPage page, bool includeFirstFrame);
    bool IsDeactivating(MenuPage page);
    bool IsActivated(MenuPage page);
    // True while the page enters or leaves; false for a settled page.
    bool IsInTransition(MenuPage page);
    bool AnyResolved() const;
    // True when the page is the title page or its chain of return pages
    // reaches it.
    bool IsUnderTitle(MenuPage page);

    int GetValue(StringCode code) const;
    // Whether the code was written since the last Reset.
    bool HasValue(StringCode code) const { return values.find(code) != values.end(); }
    void SetValue(int value, StringCode code);
    void SetPair(StringCode code, int low, int high);
    // The pair under the code; false (both 0) when absent.
    bool GetPair(StringCode code, int* low, int* high) const;

    // The draw field handed to every page; set by the page controller.
    void SetDrawField(DrawField* field) { drawField = field; }
    DrawField* GetDrawField() const { return drawField; }

    // The title page of the menus, which IsUnderTitle compares against. The
    // menus live above the engine, so they name it here.
    void SetTitlePage(MenuPage page) { titlePage = page; }
    MenuPage GetTitlePage() const { return titlePage; }

private:
    ProcessManager(const ProcessManager&) = delete;
    ProcessManager& operator=(const ProcessManager&) = delete;

    ProcessEntry* Find(MenuPage page) const;

    // Entries by handler; boxed so that a page's pointer to its own entry
    // survives registrations made while it runs.
    tsl::robin_map<MenuPage, std::unique_ptr<ProcessEntry>> entries;
    // Handlers in registration order: the order Run calls them.
    std::vector<MenuPage> order;
    DrawField* drawField = nullptr;
    tsl::robin_map<StringCode, int> values;
    tsl::robin_map<StringCode, std::pair<int, int>> pairs;
    MenuPage titlePage = nullptr;
    // Entries dropped by a Reset during Run, freed when Run returns.
    std::vector<std::unique_ptr<ProcessEntry>> retired;
    int runDepth = 0;
};
