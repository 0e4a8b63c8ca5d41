// asset-gen MANIFEST_DIR OUT_DIR [THREADS]
// Writes the placeholder asset tree; run by the build into build/asset.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/asset_gen/asset_tree.h"

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: %s MANIFEST_DIR OUT_DIR [THREADS]\n", argv[0]);
        return 2;
    }
    const int threads = argc == 4 ? std::atoi(argv[3]) : 0;
    std::string error;
    if (!asset_gen::GenerateAssetTree(argv[1], argv[2], threads, error)) {
        std::fprintf(stderr, "asset-gen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
