#pragma once
// Writes the whole placeholder asset tree from the manifests folder.
#include <string>
#include <vector>

namespace asset_gen {

// The manifest files read from the manifests folder, one per area.
inline constexpr const char* kManifestFiles[] = {"sprites.txt", "songs.txt", "sound_effects.txt", "texts.txt",
                                                 "fonts.txt",   "pictures.txt", "cutscenes.txt"};

// Folders the game walks at start-up; each exists in every tree, and one
// left without entries holds a "[]dontload" marker so the walk skips it
// quietly.
const std::vector<std::string>& WalkedFolders();

// Marks a folder as this generator's (written first, so a tree left half
// written by a failed run is still replaced by the next one).
inline constexpr const char* kTreeMarker = ".asset-gen";
// Written last: its presence says the tree is complete (the build's stamp).
inline constexpr const char* kTreeStamp = ".asset-gen-done";

// Replaces `outDir` (which must be absent, empty or an earlier tree of this
// generator) with a fresh tree. `threads` 0 picks from the machine. False
// with `error` set on any fault.
bool GenerateAssetTree(const std::string& manifestDir, const std::string& outDir, int threads, std::string& error);

}  // namespace asset_gen
