#pragma once
// Shared check of the manifest readers: a bad manifest is refused with an
// error that names the file and the line.
#include <gtest/gtest.h>

#include <string>

#include "tools/asset_gen/manifest.h"

namespace asset_gen {

// Reads `text` as the manifest `file` and hands it to `parse` (a callable
// (const Manifest&, std::string& error) -> bool); expects a refusal whose
// error holds "file:" and `message`.
template <typename Parse>
void ExpectManifestFault(const std::string& file, const std::string& text, Parse parse, const std::string& message) {
    Manifest m;
    std::string error;
    const bool accepted = ParseManifestText(file, text, m, error) && parse(m, error);
    EXPECT_FALSE(accepted) << text;
    EXPECT_NE(error.find(file + ":"), std::string::npos) << text << " -> " << error;
    EXPECT_NE(error.find(message), std::string::npos) << text << " -> " << error;
}

}  // namespace asset_gen
