#pragma once
// The placeholder asset tree the build generates, loaded the way start-up
// loads it: the sprite dictionary with every sprite group, the start-up
// fonts and the system texts. The working directory is the tree's parent
// while the object lives. Needs the kit window (FreshGraphControl) first.
//
// SaveShot keeps a picture of a test's drawing for a person to look at: it
// writes NAME.png into the folder named by CM_TEST_SHOTS, and nothing when
// that variable is unset.
#include <cstdint>
#include <filesystem>
#include <string>

#include "tests/support/kit_window.h"

class DrawField;

namespace test_support {

class GeneratedAssets {
public:
    explicit GeneratedAssets(const std::filesystem::path& treeParent);
    ~GeneratedAssets();
    GeneratedAssets(const GeneratedAssets&) = delete;
    GeneratedAssets& operator=(const GeneratedAssets&) = delete;

    bool loaded() const { return loaded_; }

private:
    std::filesystem::path previous_;
    bool loaded_ = false;
};

void SaveShot(int handle, const std::string& name);

// The field's priorities 0..32 shot onto a fresh 1280 x 720 screen filled
// with (r, g, b), read back (and kept by SaveShot as `name`).
Pixels ShootOnBackdrop(DrawField& field, uint8_t r, uint8_t g, uint8_t b, const std::string& name);

}  // namespace test_support
