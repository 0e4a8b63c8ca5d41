/*
 * Keeps the menu pages' entries and calls them once a frame. Register gives each handler address a
 * boxed entry and appends it to the run order. Enable, Resolve, SwitchTo, Back and Close only
 * start transitions: they set a state and zero its counter. UpdateTransitions completes a
 * transition once its counter passes the length it is given. Run first advances the counters of
 * entries not waiting for a predecessor, then calls each page that is neither disabled nor
 * resolved; a Reset during that walk parks entries in retired until the outermost Run ends.
 */
#include "engine/shell/process_manager.h"

#include "engine/shell/engine.h"

// The instance belongs to the current Engine, so each engine owner has its own pages and
// blackboards.
ProcessManager& ProcessManager::GetInstance() { return Engine::Current().processes; }

ProcessEntry* ProcessManager::Find(MenuPage page) const {
    // Callers pass unset return pages and predecessors straight in; a null page finds nothing.
    if (page == nullptr) return nullptr;
    auto it = entries.find(page);
    return it == entries.end() ? nullptr : it->second.get();
}

void ProcessManager::Register(MenuPage page) {
    // A repeated registration is ignored, so the entry keeps its state and its place in the run
    // order.
    if (page == nullptr || Find(page) != nullptr) return;
    auto entry = std::make_unique<ProcessEntry>();
    entry->handler = page;
    entries.emplace(page, std::move(entry));
    order.push_back(page);
}

void ProcessManager::Reset() {
    if (runDepth > 0) {
        // A handler may still hold its own entry: keep every entry alive
        // until the walk is over.
        for (auto it = entries.begin(); it != entries.end(); ++it) retired.push_back(std::move(it.value()));
    }
    // The title page and the pair blackboard survive a Reset.
    entries.clear();
    order.clear();
    values.clear();
    drawField = nullptr;
}

ProcessEntryData* ProcessManager::GetEntry(MenuPage page) {
    ProcessEntry* entry = Find(page);
    return entry ? &entry->data : nullptr;
}

namespace {

// Every state change restarts its counter, so a counter always measures frames spent in the
// current state.
void SetAvailability(ProcessEntryData& d, int32_t state) {
    d.availability = state;
    d.availabilityCounter = 0;
}

void SetUsability(ProcessEntryData& d, int32_t state) {
    d.usability = state;
    d.usabilityCounter = 0;
}

void StartDeactivating(ProcessEntryData& d) {
    // An already deactivating or deactivated page is left alone, so a running fade-out is not
    // restarted.
    if (d.usability == kPageActivated || d.usability == kPageActivating) SetUsability(d, kPageDeactivating);
}

void StartActivating(ProcessEntryData& d) {
    if (d.usability == kPageDeactivated || d.usability == kPageDeactivating) SetUsability(d, kPageActivating);
}

}  // namespace

void ProcessManager::Enable(MenuPage page) {
    ProcessEntry* entry = Find(page);
    if (entry == nullptr) return;
    ProcessEntryData& d = entry->data;
    // An enabled, enabling, resolving or resolved page stays as it is.
    if (d.availability == kPageDisabled || d.availability == kPageDisabling) SetAvailability(d, kPageEnabling);
}

void ProcessManager::Resolve(MenuPage page) {
    ProcessEntry* entry = Find(page);
    if (entry == nullptr) return;
    ProcessEntryData& d = entry->data;
    // Resolving twice does not restart the counter.
    if (d.availability != kPageResolving && d.availability != kPageResolved) SetAvailability(d, kPageResolving);
}

// Nothing happens unless both pages are registered. With recordPredecessor, Run holds the new
// page's counters until the old page is fully deactivated, so its entry waits for the exit to
// finish.
void ProcessManager::SwitchTo(MenuPage from, MenuPage to, bool recordPredecessor) {
    ProcessEntry* a = Find(from);
    ProcessEntry* b = Find(to);
    if (a == nullptr || b == nullptr) return;
    StartDeactivating(a->data);
    Enable(to);
    StartActivating(b->data);
    if (recordPredecessor) b->data.predecessor = from;
}

void ProcessManager::Back(MenuPage page, bool recordPredecessor) {
    ProcessEntry* a = Find(page);
    if (a == nullptr) return;
    MenuPage target = a->data.returnPage;
    // Without a return page, Back resolves the page itself instead of switching.
    if (target == nullptr) {
        Resolve(page);
        return;
    }
    StartDeactivating(a->data);
    ProcessEntry* r = Find(target);
    // An unregistered return page leaves the page deactivating with nothing taking the focus.
    if (r == nullptr) return;
    Enable(target);
    StartActivating(r->data);
    // The page re-entered through Back starts again from a zero data word.
    r->data.dataWord = 0;
    if (recordPredecessor) r->data.predecessor = page;
}

void ProcessManager::Close(MenuPage page) {
    ProcessEntry* entry = Find(page);
    if (entry == nullptr) return;
    StartDeactivating(entry->data);
    Resolve(page);
}

// The comparison is strict: with length 10, a state set at counter 0 completes on the first call
// after the eleventh counted frame. Ending a disabling or resolving state also drops the focus.
void ProcessManager::UpdateTransitions(MenuPage page, int length) {
    ProcessEntry* entry = Find(page);
    if (entry == nullptr) return;
    ProcessEntryData& d = entry->data;
    if (d.availability == kPageDisabling && d.availabilityCounter > length) {
        SetAvailability(d, kPageDisabled);
        SetUsability(d, kPageDeactivated);
    }
    if (d.availability == kPageResolving && d.availabilityCounter > length) {
        SetAvailability(d, kPageResolved);
        SetUsability(d, kPageDeactivated);
    }
    if (d.availability == kPageEnabling && d.availabilityCounter > length) SetAvailability(d, kPageEnabled);
    if (d.usability == kPageActivating && d.usabilityCounter > length) SetUsability(d, kPageActivated);
    if (d.usability == kPageDeactivating && d.usabilityCounter > length) SetUsability(d, kPageDeactivated);
}

void ProcessManager::Run() {
    for (MenuPage page : order) {
        ProcessEntryData& d = Find(page)->data;
        if (d.predecessor != nullptr) {
            ProcessEntry* waitedFor = Find(d.predecessor);
            // The wait ends when the waited-for page is gone or deactivated, and the counters
            // advance in that same frame. Counters advance even for disabled and resolved pages.
            if (waitedFor == nullptr || waitedFor->data.usability == kPageDeactivated) d.predecessor = nullptr;
        }
        if (d.predecessor == nullptr) {
            ++d.availabilityCounter;
            ++d.usabilityCounter;
        }
    }

    // Handlers register, switch and reset pages while this walk runs: walk a
    // snapshot of the handlers and look each one up again, so that a dropped
    // page is skipped and a page added now first runs next frame.
    ++runDepth;
    const std::vector<MenuPage> snapshot = order;
    for (MenuPage page : snapshot) {
        ProcessEntry* entry = Find(page);
        if (entry == nullptr) continue;
        ProcessEntryData& d = entry->data;
        if (d.availability == kPageDisabled || d.availability == kPageResolved) continue;
        ++d.callCount;
        entry->handler(&d, drawField);
    }
    // Only the outermost Run frees the retired entries, so a nested Run cannot free an entry the
    // outer walk still uses.
    if (--runDepth == 0) retired.clear();
}

bool ProcessManager::IsActivating(MenuPage page, bool includeFirstFrame) {
    ProcessEntry* entry = Find(page);
    if (entry == nullptr) return false;
    const ProcessEntryData& d = entry->data;
    // With includeFirstFrame false, the frame of the change itself is excluded (counter still 0).
    return d.usability == kPageActivating && (includeFirstFrame || d.usabilityCounter > 0);
}

bool ProcessManager::IsDeactivating(MenuPage page) {
    ProcessEntry* entry = Find(page);
    return entry != nullptr && entry->data.usability == kPageDeactivating;
}

bool ProcessManager::IsActivated(MenuPage page) {
    ProcessEntry* entry = Find(page);
    return entry != nullptr && entry->data.usability == kPageActivated;
}

bool ProcessManager::IsInTransition(MenuPage page) {
    ProcessEntry* entry = Find(page);
    if (entry == nullptr) return false;
    const ProcessEntryData& d = entry->data;
    const bool leavingOrEntering = d.availability == kPageEnabling || d.availability == kPageDisabling ||
                                   d.availability == kPageResolving;
    // Activating counts only after its first counted frame.
    return leavingOrEntering || d.usability == kPageDeactivating || IsActivating(page, false);
}

bool ProcessManager::AnyResolved() const {
    for (const auto& [page, entry] : entries) {
        if (entry->data.availability == kPageResolved) return true;
    }
    return false;
}

bool ProcessManager::IsUnderTitle(MenuPage page) {
    // A chain of return pages may loop; it cannot be longer than the
    // number of entries without visiting one twice.
    for (size_t steps = 0; page != nullptr && steps <= entries.size(); ++steps) {
        if (titlePage != nullptr && page == titlePage) return true;
        ProcessEntry* entry = Find(page);
        if (entry == nullptr) return false;
        page = entry->data.returnPage;
    }
    return false;
}

int ProcessManager::GetValue(StringCode code) const {
    auto it = values.find(code);
    // An absent code reads as 0; HasValue tells it apart from a stored 0.
    return it == values.end() ? 0 : it->second;
}

// The value comes before the code here, unlike SetPair.
void ProcessManager::SetValue(int value, StringCode code) { values[code] = value; }

void ProcessManager::SetPair(StringCode code, int low, int high) { pairs[code] = {low, high}; }

bool ProcessManager::GetPair(StringCode code, int* low, int* high) const {
    auto it = pairs.find(code);
    const bool found = it != pairs.end();
    // Either output pointer may be null and is then skipped.
    if (low) *low = found ? it->second.first : 0;
    if (high) *high = found ? it->second.second : 0;
    return found;
}
