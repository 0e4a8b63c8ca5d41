// The whole placeholder asset tree from the checked-in manifests, on one and
// two threads (CI machines have two cores; the goal is under 10 s).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "tools/asset_gen/asset_tree.h"

static void BM_GenerateAssetTree(benchmark::State& state) {
    const std::string out = (std::filesystem::temp_directory_path() / "cm_asset_tree_bench").string();
    for (auto _ : state) {
        std::string error;
        if (!asset_gen::GenerateAssetTree(CM_MANIFEST_DIR, out, static_cast<int>(state.range(0)), error))
            state.SkipWithError(error.c_str());
    }
    std::filesystem::remove_all(out);
}
BENCHMARK(BM_GenerateAssetTree)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(2);
