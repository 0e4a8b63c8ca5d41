/*
 * Loads the generated asset tree into the engine's singletons for as long as a GeneratedAssets
 * object lives, and undoes this on destruction. The constructor changes the working directory
 * first, because every asset path is relative to the tree's parent. Each stage that fails returns
 * early with loaded_ still false, so loaded() is true only when all stages succeeded.
 */
#include "tests/support/generated_assets.h"

#include <cstdlib>
#include <string>

#include "engine/media/draw_field.h"
#include "engine/media/font_control.h"
#include "engine/media/graph_control.h"
#include "engine/media/text_bundle.h"
#include "engine/shell/load_sequence.h"
#include "kit/files.h"
#include "kit/graphics.h"
#include "tests/support/renew.h"

namespace test_support {

GeneratedAssets::GeneratedAssets(const std::filesystem::path& treeParent) {
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(treeParent);
    std::string dictionary;
    if (!kit::ReadWholeFile("asset/sprites/spdict.txt", &dictionary)) return;
    GraphControl& graphs = GraphControl::GetInstance();
    graphs.ImportDicData(dictionary.data());
    AssetGroupSet all;
    all.SetAll();
    if (graphs.LoadAssetGroups(all, false) != 0) return;
    FontControl& fonts = FontControl::GetInstance();
    for (const FontRow& font : kStartupFonts) {
        if (fonts.createFont(StrCode(font.name), font.file, font.edgeSize, font.spacing, 0, 0) != 0) return;
    }
    loaded_ = SystemTextHolder::GetInstance().LoadRootDirectory("asset/text/misc") == 0;
}

GeneratedAssets::~GeneratedAssets() {
    SystemTextHolder::GetInstance().ClearResources();
    test_support::Renew(FontControl::GetInstance());
    std::error_code ec;
    // The error_code overload keeps a failure to return to the old directory from throwing out of
    // the destructor.
    std::filesystem::current_path(previous_, ec);
}

void SaveShot(int handle, const std::string& name) {
    const char* folder = std::getenv("CM_TEST_SHOTS");
    // An empty value counts the same as an unset one.
    if (folder == nullptr || *folder == '\0') return;
    kit::SaveImagePng(handle, (std::filesystem::path(folder) / (name + ".png")).c_str(), true);
}

Pixels ShootOnBackdrop(DrawField& field, uint8_t r, uint8_t g, uint8_t b, const std::string& name) {
    const int screen = kit::MakeScreen(1280, 720, true);
    FillScreen(screen, r, g, b, 255);
    kit::SetDrawScreen(screen);
    // The shot goes to the current draw screen, which is why the backdrop screen is selected just
    // before it.
    field.shoot(0, 0, 32, 0, 0, 1);
    Pixels px = ReadBack(screen);
    SaveShot(screen, name);
    kit::SetDrawScreen(kit::kBackBuffer);
    kit::DeleteImage(screen);
    return px;
}

}  // namespace test_support
