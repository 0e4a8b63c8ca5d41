#pragma once
// Gives a test fresh, in-memory settings and game stores and leaves them
// fresh for the next test. Nothing touches the disk unless the test writes
// the save files itself (run it in a TempDir then).
class FreshSaveStores {
public:
    FreshSaveStores();
    ~FreshSaveStores();
    FreshSaveStores(const FreshSaveStores&) = delete;
    FreshSaveStores& operator=(const FreshSaveStores&) = delete;
};
