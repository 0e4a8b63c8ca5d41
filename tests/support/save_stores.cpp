/*
 * Renews the settings and game stores on construction and again on destruction, so each test
 * starts and leaves them fresh.
 */
#include "tests/support/save_stores.h"

#include "engine/base/save_file_handler.h"
#include "tests/support/renew.h"

FreshSaveStores::FreshSaveStores() {
    test_support::Renew(SettingsStore());
    test_support::Renew(GameStore());
}

FreshSaveStores::~FreshSaveStores() {
    test_support::Renew(SettingsStore());
    test_support::Renew(GameStore());
}
