/*
 * Checks the page manager, a singleton that keeps one entry per page function. Each entry has an
 * availability state (disabled, enabling, enabled, disabling, resolving, resolved) and a usability
 * state (deactivated, activating, activated, deactivating), each with its own frame counter. Run
 * calls the pages that are running in registration order and advances every counter. Pages call
 * UpdateTransitions with a length to finish timed states. SwitchTo, Back, Close, Enable and
 * Resolve start the transitions. Value and pair blackboards sit alongside. Each page records its
 * number in g_calls and forwards to g_behaviour.
 */
#include "engine/shell/process_manager.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Pages are plain functions; each forwards to a behaviour the test sets.
std::function<void(int page, ProcessEntryData*)> g_behaviour;
// Holds page numbers in call order; SetUp clears it for each test.
std::vector<int> g_calls;

// Each instantiation is a separate function with its own address, which gives the manager a
// separate key per page.
template <int N>
int Page(ProcessEntryData* entry, DrawField*) {
    g_calls.push_back(N);
    if (g_behaviour) g_behaviour(N, entry);
    return 0;
}

// A to D are pages 0 to 3, so g_calls reads 0 for A, 1 for B and so on.
constexpr MenuPage A = &Page<0>;
constexpr MenuPage B = &Page<1>;
constexpr MenuPage C = &Page<2>;
constexpr MenuPage D = &Page<3>;

// Pages that pass their transition length every frame, as the menus do.
constexpr int kLength = 16;
// Maps a page number back to its function, so UpdateOwnTransitions can name the page being called.
const MenuPage kPages[] = {A, B, C, D};
void UpdateOwnTransitions(int page, ProcessEntryData*) {
    // With length 16, a timed state completes once its counter reaches 17. Since Run adds one per
    // frame, a transition takes 17 frames.
    ProcessManager::GetInstance().UpdateTransitions(kPages[page], kLength);
}

// The fold expression registers pages 100 to 100 + N - 1, each one a new function and so a new
// entry.
template <size_t... I>
void RegisterMany(std::index_sequence<I...>) {
    (ProcessManager::GetInstance().Register(&Page<100 + static_cast<int>(I)>), ...);
}

class ProcessManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The manager is shared across tests, so its entries, values and title page are reset
        // here. Pairs outlive Reset, as BlackboardsAndReset shows.
        pm.Reset();
        pm.SetTitlePage(nullptr);
        g_behaviour = nullptr;
        g_calls.clear();
    }
    void TearDown() override {
        g_behaviour = nullptr;
        pm.Reset();
    }
    // Registers the page and settles it as enabled and activated.
    void Settle(MenuPage page) {
        // The states are set directly, so the page starts settled without going through any
        // transition.
        pm.Register(page);
        ProcessEntryData* d = pm.GetEntry(page);
        d->availability = kPageEnabled;
        d->usability = kPageActivated;
    }
    ProcessManager& pm = ProcessManager::GetInstance();
};

// The first Register fills the entry with these defaults. A second Register keeps the same entry
// and any edits made to it.
TEST_F(ProcessManagerTest, RegisterFillsTheEntryOnceAndKeepsTheFirst) {
    EXPECT_EQ(pm.GetEntry(A), nullptr);
    pm.Register(A);
    ProcessEntryData* d = pm.GetEntry(A);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->dataWord, 0);
    EXPECT_EQ(d->returnPage, nullptr);
    EXPECT_EQ(d->predecessor, nullptr);
    EXPECT_EQ(d->availability, kPageDisabled);
    EXPECT_EQ(d->usability, kPageDeactivated);
    EXPECT_EQ(d->spare[0], -1);
    EXPECT_EQ(d->spare[1], -1);
    EXPECT_EQ(d->callCount, 0);
    EXPECT_EQ(d->usabilityCounter, 0);
    EXPECT_EQ(d->availabilityCounter, 0);

    d->dataWord = 7;
    d->availability = kPageEnabled;
    d->returnPage = B;
    pm.Register(A);
    EXPECT_EQ(pm.GetEntry(A), d);
    EXPECT_EQ(d->dataWord, 7);
    EXPECT_EQ(d->availability, kPageEnabled);
    EXPECT_EQ(d->returnPage, B);
}

TEST_F(ProcessManagerTest, SwitchWithPredecessorHoldsTheNewPageUntilTheOldOneHasLeft) {
    Settle(A);
    pm.Register(B);
    g_behaviour = UpdateOwnTransitions;
    // SwitchTo with a predecessor starts A deactivating and B enabling and activating. B records A
    // so that it can wait for it.
    pm.SwitchTo(A, B, true);
    ProcessEntryData* a = pm.GetEntry(A);
    ProcessEntryData* b = pm.GetEntry(B);
    EXPECT_EQ(a->usability, kPageDeactivating);
    EXPECT_EQ(b->availability, kPageEnabling);
    EXPECT_EQ(b->usability, kPageActivating);
    EXPECT_EQ(b->predecessor, A);

    // A finishes deactivating on the 17th Run. Over those frames B is called but its counters stay
    // at 0.
    for (int frame = 1; frame <= 17; ++frame) {
        SCOPED_TRACE(frame);
        pm.Run();
        EXPECT_EQ(b->usabilityCounter, 0);
        EXPECT_EQ(b->availabilityCounter, 0);
        EXPECT_EQ(a->usability, frame < 17 ? kPageDeactivating : kPageDeactivated);
    }
    // B is called while it waits, but its time starts only now.
    EXPECT_EQ(b->callCount, 17);
    // The Run after A has finished clears B's predecessor, and B's counter starts at 1.
    pm.Run();
    EXPECT_EQ(b->predecessor, nullptr);
    EXPECT_EQ(b->usabilityCounter, 1);
    EXPECT_EQ(b->usability, kPageActivating);
    // Another 16 Runs bring B's counter to 17, which completes both of B's states.
    for (int frame = 2; frame <= 17; ++frame) pm.Run();
    EXPECT_EQ(b->usability, kPageActivated);
    EXPECT_EQ(b->availability, kPageEnabled);
}

TEST_F(ProcessManagerTest, SwitchWithoutPredecessorStartsAtOnceAndNeedsBothPages) {
    Settle(A);
    pm.SwitchTo(A, B, false);  // B unknown: nothing happens to A either
    EXPECT_EQ(pm.GetEntry(A)->usability, kPageActivated);

    pm.Register(B);
    // Without a predecessor, B's counter starts on the very first Run.
    pm.SwitchTo(A, B, false);
    pm.Run();
    EXPECT_EQ(pm.GetEntry(B)->usabilityCounter, 1);
    EXPECT_EQ(pm.GetEntry(B)->predecessor, nullptr);
}

TEST_F(ProcessManagerTest, BackReentersTheReturnPageWithDataWordZero) {
    Settle(A);
    pm.Register(B);
    ProcessEntryData* a = pm.GetEntry(A);
    ProcessEntryData* r = pm.GetEntry(B);
    a->returnPage = B;
    r->dataWord = 5;
    // B is placed mid-deactivation with counter 9, to show that Back restarts the return page from
    // whatever state it is in.
    r->usability = kPageDeactivating;
    r->usabilityCounter = 9;

    pm.Back(A, true);
    EXPECT_EQ(a->usability, kPageDeactivating);
    EXPECT_EQ(r->dataWord, 0);
    EXPECT_EQ(r->availability, kPageEnabling);
    EXPECT_EQ(r->usability, kPageActivating);
    EXPECT_EQ(r->usabilityCounter, 0);
    EXPECT_EQ(r->predecessor, A);
    EXPECT_EQ(a->availability, kPageEnabled);
}

// With no return page, Back sends A to resolving while it stays activated. After 17 Runs, A is
// resolved and deactivated, and AnyResolved turns true.
TEST_F(ProcessManagerTest, BackWithoutReturnPageResolvesThePage) {
    Settle(A);
    g_behaviour = UpdateOwnTransitions;
    pm.Back(A, true);
    ProcessEntryData* a = pm.GetEntry(A);
    EXPECT_EQ(a->availability, kPageResolving);
    EXPECT_EQ(a->usability, kPageActivated);
    EXPECT_FALSE(pm.AnyResolved());
    for (int frame = 0; frame < 17; ++frame) pm.Run();
    EXPECT_EQ(a->availability, kPageResolved);
    EXPECT_EQ(a->usability, kPageDeactivated);
    EXPECT_TRUE(pm.AnyResolved());
    // A resolved page is no longer called.
    const int calls = a->callCount;
    pm.Run();
    EXPECT_EQ(a->callCount, calls);
}

TEST_F(ProcessManagerTest, CloseDeactivatesAndResolves) {
    Settle(A);
    pm.Close(A);
    EXPECT_EQ(pm.GetEntry(A)->usability, kPageDeactivating);
    EXPECT_EQ(pm.GetEntry(A)->availability, kPageResolving);
    // Resolving and Resolved stay as they are.
    pm.GetEntry(A)->availabilityCounter = 3;
    // Close already put A in resolving, so Resolve leaves it and its counter of 3 untouched.
    pm.Resolve(A);
    EXPECT_EQ(pm.GetEntry(A)->availabilityCounter, 3);
}

// Only Disabled and Disabling move to Enabling, and the counter is reset to 0 when they do. Every
// other state keeps both its value and its counter of 4.
TEST_F(ProcessManagerTest, EnableOnlyFromDisabledOrDisabling) {
    struct Case {
        int32_t from;
        int32_t expected;
    };
    const Case cases[] = {
        {kPageDisabled, kPageEnabling},   {kPageDisabling, kPageEnabling}, {kPageEnabling, kPageEnabling},
        {kPageEnabled, kPageEnabled},     {kPageResolving, kPageResolving}, {kPageResolved, kPageResolved},
    };
    pm.Register(A);
    for (const Case& c : cases) {
        ProcessEntryData* d = pm.GetEntry(A);
        d->availability = c.from;
        d->availabilityCounter = 4;
        pm.Enable(A);
        EXPECT_EQ(d->availability, c.expected) << c.from;
        EXPECT_EQ(d->availabilityCounter, c.from == c.expected ? 4 : 0) << c.from;
    }
}

// Counter 16 changes nothing and counter 17 completes the state. Completing disabling or resolving
// also deactivates the page, and enabling completes together with activating. Settled states
// ignore the counter, even at 100.
TEST_F(ProcessManagerTest, UpdateTransitionsCompletesEachTimedStateAfterTheLength) {
    struct Case {
        int32_t availability, usability, counter;
        int32_t availabilityAfter, usabilityAfter;
    };
    const Case cases[] = {
        {kPageDisabling, kPageActivated, 16, kPageDisabling, kPageActivated},
        {kPageDisabling, kPageActivated, 17, kPageDisabled, kPageDeactivated},
        {kPageResolving, kPageActivated, 17, kPageResolved, kPageDeactivated},
        {kPageEnabling, kPageActivating, 16, kPageEnabling, kPageActivating},
        {kPageEnabling, kPageActivating, 17, kPageEnabled, kPageActivated},
        {kPageEnabled, kPageDeactivating, 17, kPageEnabled, kPageDeactivated},
        {kPageEnabled, kPageActivated, 100, kPageEnabled, kPageActivated},
    };
    pm.Register(A);
    for (const Case& c : cases) {
        ProcessEntryData* d = pm.GetEntry(A);
        d->availability = c.availability;
        d->usability = c.usability;
        // Both counters get the same value, so whichever transition is running can complete.
        d->availabilityCounter = d->usabilityCounter = c.counter;
        pm.UpdateTransitions(A, kLength);
        SCOPED_TRACE(testing::Message() << c.availability << "/" << c.usability << " at " << c.counter);
        EXPECT_EQ(d->availability, c.availabilityAfter);
        EXPECT_EQ(d->usability, c.usabilityAfter);
        if (c.availability != c.availabilityAfter) {
            EXPECT_EQ(d->availabilityCounter, 0);
        }
        if (c.usability != c.usabilityAfter) {
            EXPECT_EQ(d->usabilityCounter, 0);
        }
    }
}

// Registration order is D, B, A, C. Only D (enabling) and A (disabling) are called, and g_calls
// shows that registration order wins over page number.
TEST_F(ProcessManagerTest, RunCallsRunningPagesInRegistrationOrder) {
    const MenuPage pages[] = {D, B, A, C};
    const int32_t availability[] = {kPageEnabling, kPageResolved, kPageDisabling, kPageDisabled};
    for (int i = 0; i < 4; ++i) {
        pm.Register(pages[i]);
        pm.GetEntry(pages[i])->availability = availability[i];
    }
    pm.Run();
    EXPECT_EQ(g_calls, (std::vector<int>{3, 0}));
    EXPECT_EQ(pm.GetEntry(D)->callCount, 1);
    EXPECT_EQ(pm.GetEntry(C)->callCount, 0);
    // Every entry's counters advance, called or not.
    EXPECT_EQ(pm.GetEntry(C)->usabilityCounter, 1);
    EXPECT_EQ(pm.GetEntry(C)->availabilityCounter, 1);
}

TEST_F(ProcessManagerTest, RunHandsTheDrawFieldToEveryPage) {
    // The static lets a captureless lambda, which converts to a function pointer, report what it
    // saw.
    static DrawField* s_seen = nullptr;
    const MenuPage page = [](ProcessEntryData*, DrawField* field) {
        s_seen = field;
        return 0;
    };
    // The pointer is made up; the test checks only that Run passes it through unchanged and that
    // Reset clears it.
    auto* field = reinterpret_cast<DrawField*>(0x1000);
    pm.SetDrawField(field);
    pm.Register(page);
    // Enable puts the page into enabling, which is one of the states Run calls.
    pm.Enable(page);
    pm.Run();
    EXPECT_EQ(s_seen, field);
    pm.Reset();
    EXPECT_EQ(pm.GetDrawField(), nullptr);
}

TEST_F(ProcessManagerTest, HandlersMayRegisterSwitchAndResetDuringRun) {
    Settle(A);
    Settle(B);
    pm.Register(C);
    // A registers many pages (the map grows and rehashes), switches to C and
    // then keeps writing its own entry; the change reaches C by the next frame.
    g_behaviour = [this](int page, ProcessEntryData* entry) {
        // The dataWord check makes A act only on its first call.
        if (page == 0 && entry->dataWord == 0) {
            // The 64 new pages make the map grow during the walk. A's entry is still written after
            // that, and the spare value of 42 survives.
            RegisterMany(std::make_index_sequence<64>{});
            pm.SwitchTo(A, C, false);
            entry->dataWord = 1;
            entry->spare[0] = 42;
        }
    };
    pm.Run();
    // C comes after A in the walk, so it already runs in this frame; the
    // pages registered during the walk do not.
    EXPECT_EQ(g_calls, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(pm.GetEntry(A)->spare[0], 42);
    EXPECT_EQ(pm.GetEntry(C)->callCount, 1);

    // B resets the manager from inside the walk and keeps using its entry;
    // the pages after it are dropped and not called.
    g_calls.clear();
    g_behaviour = [this](int page, ProcessEntryData* entry) {
        if (page == 1) {
            // Reset runs during the walk, and B still writes its entry afterwards. C, which comes
            // after B, is not called, and D, registered during the walk, runs only on the next
            // Run.
            pm.Reset();
            entry->dataWord = 99;
            pm.Register(D);
            pm.Enable(D);
        }
    };
    pm.Run();
    EXPECT_EQ(g_calls, (std::vector<int>{0, 1}));
    EXPECT_EQ(pm.GetEntry(A), nullptr);
    g_calls.clear();
    g_behaviour = nullptr;
    pm.Run();
    EXPECT_EQ(g_calls, (std::vector<int>{3}));
}

// Missing keys read as 0. GetPair then returns false and zeroes both outputs, which start at 1
// here. SetValue takes the value first, and the last write wins.
TEST_F(ProcessManagerTest, BlackboardsAndReset) {
    constexpr StringCode kResult = StrCode("menu_result");
    constexpr StringCode kLoadout = StrCode("loadout");
    EXPECT_EQ(pm.GetValue(kResult), 0);
    int low = 1, high = 1;
    EXPECT_FALSE(pm.GetPair(kLoadout, &low, &high));
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 0);

    pm.SetValue(3, kResult);
    pm.SetValue(-1, kResult);
    pm.SetPair(kLoadout, 0x12345678, -2);
    EXPECT_EQ(pm.GetValue(kResult), -1);
    pm.Register(A);

    // Reset clears the values and the entries but keeps the pair.
    pm.Reset();
    EXPECT_EQ(pm.GetValue(kResult), 0);
    EXPECT_EQ(pm.GetEntry(A), nullptr);
    EXPECT_TRUE(pm.GetPair(kLoadout, &low, &high));
    EXPECT_EQ(low, 0x12345678);
    EXPECT_EQ(high, -2);
}

// IsUnderTitle follows returnPage links up to the title page; the title itself counts even when it
// is not registered.
TEST_F(ProcessManagerTest, IsUnderTitleFollowsTheReturnChain) {
    pm.SetTitlePage(A);
    pm.Register(B);
    pm.Register(C);
    pm.Register(D);
    EXPECT_TRUE(pm.IsUnderTitle(A));  // the title itself, registered or not
    EXPECT_FALSE(pm.IsUnderTitle(B));  // no return page
    pm.GetEntry(C)->returnPage = B;
    pm.GetEntry(B)->returnPage = A;
    EXPECT_TRUE(pm.IsUnderTitle(C));
    EXPECT_TRUE(pm.IsUnderTitle(B));
    EXPECT_FALSE(pm.IsUnderTitle(D));
    // A loop of return pages that never reaches the title ends.
    pm.GetEntry(B)->returnPage = D;
    pm.GetEntry(D)->returnPage = C;
    EXPECT_FALSE(pm.IsUnderTitle(C));
}

// Every transitional availability and a deactivating usability count as in transition. Activating
// counts as in transition only from counter 1 on. The first-frame form of IsActivating accepts
// counter 0 as well.
TEST_F(ProcessManagerTest, TransitionQueries) {
    struct Case {
        int32_t availability, usability, usabilityCounter;
        bool inTransition, activating, activatingFirstFrame;
    };
    const Case cases[] = {
        {kPageEnabled, kPageActivated, 5, false, false, false},
        {kPageDisabled, kPageDeactivated, 5, false, false, false},
        {kPageEnabling, kPageActivated, 5, true, false, false},
        {kPageDisabling, kPageActivated, 5, true, false, false},
        {kPageResolving, kPageDeactivated, 0, true, false, false},
        {kPageEnabled, kPageDeactivating, 0, true, false, false},
        {kPageEnabled, kPageActivating, 0, false, false, true},
        {kPageEnabled, kPageActivating, 1, true, true, true},
        {kPageResolved, kPageDeactivated, 3, false, false, false},
    };
    pm.Register(A);
    for (const Case& c : cases) {
        ProcessEntryData* d = pm.GetEntry(A);
        d->availability = c.availability;
        d->usability = c.usability;
        d->usabilityCounter = c.usabilityCounter;
        SCOPED_TRACE(testing::Message() << c.availability << "/" << c.usability << "/" << c.usabilityCounter);
        EXPECT_EQ(pm.IsInTransition(A), c.inTransition);
        EXPECT_EQ(pm.IsActivating(A, false), c.activating);
        EXPECT_EQ(pm.IsActivating(A, true), c.activatingFirstFrame);
        EXPECT_EQ(pm.IsDeactivating(A), c.usability == kPageDeactivating);
        EXPECT_EQ(pm.IsActivated(A), c.usability == kPageActivated);
    }
}

// Calls on a page that was never registered do nothing and create no entry, and every query
// answers false.
TEST_F(ProcessManagerTest, UnregisteredPagesAreIgnored) {
    pm.Enable(A);
    pm.Resolve(A);
    pm.Close(A);
    pm.Back(A, true);
    pm.UpdateTransitions(A, 0);
    EXPECT_EQ(pm.GetEntry(A), nullptr);
    EXPECT_FALSE(pm.IsActivated(A));
    EXPECT_FALSE(pm.IsInTransition(A));
    EXPECT_FALSE(pm.IsActivating(A, true));
    EXPECT_FALSE(pm.AnyResolved());
}

}  // namespace
