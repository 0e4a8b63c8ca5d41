// The start-up steps of the main loop that stand on their own; the loop
// itself runs whole in tests/e2e.
#include "engine/shell/main_loop.h"

#include <gtest/gtest.h>

#include "engine/base/save_file_handler.h"
#include "tests/support/kit_log_capture.h"
#include "tests/support/save_stores.h"

namespace {

// The kit hears only its four output modes; an unknown value is stored back
// as 0 and an absent key stays absent.
TEST(ApplyAudioOutputModeTest, OnlyKnownModesReachTheKit) {
    struct Case {
        int stored;  // -1: not in the store
        const char* kitLine;  // null: the kit is told nothing
        int storedAfter;  // -1: still absent
    };
    const Case cases[] = {
        {-1, nullptr, -1},
        {0, nullptr, 0},
        {1, "audio output mode 1 (DirectSound)", 1},
        {3, "audio output mode 3 (WASAPI exclusive)", 3},
        {4, "audio output mode 4 (WASAPI shared)", 4},
        {5, nullptr, 0},
        {7, nullptr, 0},
        {-2, nullptr, 0},
    };
    const StringCode key = StrCode("audio-mode");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        FreshSaveStores stores;
        SaveFileHandler& settings = SettingsStore();
        if (c.stored != -1) settings.GetInt(key, 0) = c.stored;
        KitLogCapture kitLog;

        ApplyAudioOutputMode();

        EXPECT_EQ(kitLog.Contains("audio output mode"), c.kitLine != nullptr);
        if (c.kitLine != nullptr) {
            EXPECT_TRUE(kitLog.Contains(c.kitLine));
        }
        EXPECT_EQ(settings.HasInt(key, 0), c.storedAfter != -1);
        if (c.storedAfter != -1) {
            EXPECT_EQ(settings.GetInt(key, 0), c.storedAfter);
        }
    }
}

}  // namespace
