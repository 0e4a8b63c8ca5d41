#include "tests/support/save_stores.h"

#include "engine/core/save_file_handler.h"

FreshSaveStores::FreshSaveStores() {
    SettingsStore().ResetForTesting();
    GameStore().ResetForTesting();
}

FreshSaveStores::~FreshSaveStores() {
    SettingsStore().ResetForTesting();
    GameStore().ResetForTesting();
}
