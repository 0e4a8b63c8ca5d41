#pragma once
// The base of every asset loader (sprites, sounds, text bundles). It walks an
// asset folder tree once, reading instructions from the folder and file names
// (markers that set the loader's flags, put assets into numbered groups or
// leave whole folders out), and hands each file to the loader's ProcessFile.
// Assets are then loaded and unloaded by group; a request made during a frame
// is carried out at the end of it.
//
// Name markers, for a flag "dot" and group 12:
//   [dot] / [!dot]  set / clear the flag for this folder's files (or this file)
//   #dot# / #!dot#  set / clear it for this folder and everything below
//   [g12] / [g012]  this folder's files (or this file) join group 12
//   #g12# / #g012#  this folder and everything below join group 12
// A folder holding a file "..dontload" or "[]dontload" is left out, and so is
// a subfolder of either name.
#include <cstdint>
#include <string>

#include "engine/base/asset_group_set.h"
#include "engine/base/load_animator_base.h"

// Draws nothing; only makes the back buffer the drawing target.
class coreLib_DummyLoadAnimator : public LoadAnimatorBase {
public:
    int draw(int done, int total) override;
};

// The animator every loader starts with, shared by all of them: it draws nothing.
LoadAnimatorBase* DefaultLoadAnimator();

// What the walk of one folder carries: "own" values apply to the folder's
// files, "inherited" ones are handed to its subfolders.
struct WalkState {
    std::string folderPath;
    std::string rootPath;
    uint64_t inheritedFlags = 0;
    uint64_t ownFlags = 0;
    const char* const* flagNames = nullptr;
    AssetGroupSet inheritedGroups;
    AssetGroupSet ownGroups;
};

// Applies the markers of an entry's name to its flags and groups (flag i is
// the i-th of the null-terminated `flagNames`, at most 64). Later rules win:
// [x], [!x], #x#, #!x#; group markers only add. With `logGroups` every group
// marker found is logged.
void ApplyNameMarkers(const std::string& name, const char* const* flagNames, uint64_t& ownFlags,
                      uint64_t& inheritedFlags, AssetGroupSet& ownGroups, AssetGroupSet& inheritedGroups,
                      bool logGroups);
// A control byte or a byte from 0x7F up within the first 260 bytes: the walk
// passes such a file over.
bool HasNonAsciiByte(const std::string& name);

class FileHandler {
public:
    static constexpr int kMaxFlags = 64;

    FileHandler();
    virtual ~FileHandler() = default;
    FileHandler(const FileHandler&) = delete;
    FileHandler& operator=(const FileHandler&) = delete;

    // What a loader may override.
    virtual int ImportDicData(void* data);
    virtual int LoadAssetGroups(AssetGroupSet groups, bool async);
    // A one-group set (empty for a group outside 0..511), then LoadAssetGroups.
    virtual int LoadAssetGroup(int group, bool async);
    virtual int UnloadAssetGroups(AssetGroupSet groups);
    virtual int UnloadAssetGroup(int group);
    virtual int CountAssetsInGroups(AssetGroupSet groups);
    // Registers one file of the walk: the number of assets registered (0 to
    // skip the file), or -1 to stop the walk.
    virtual int ProcessFile(const char* folderPath, const char* rootPath, const char* fileName, uint64_t flags,
                            AssetGroupSet groups) = 0;
    // One-time set-up; must set `initialized` and `flagNames`.
    virtual void Initialize() = 0;

    // Initializes when needed, then walks `path`: the number of assets
    // registered, or -1.
    int LoadRootDirectory(const char* path);
    int LoadDirectory(WalkState state);
    // Loads every group, with the animator counting the assets.
    int LoadAllGroups();
    // Carries out the pending request: unloads every group not wanted (when
    // asked), loads the wanted groups not yet loaded, forgets the one-shot
    // groups. The result of the load.
    int ProcessPendingRequests(bool unloadOthers, bool async);
    // Called after issuing `n` asynchronous loads: keeps the window alive and
    // the animator drawn until the kit has none pending. 0, or -1 when the
    // window is closing.
    int callAnimator(int n);

    // Null-terminated flag names; index i is flag bit i. Null: no flags.
    const char* const* flagNames = nullptr;
    uint8_t initialized = 0;
    uint8_t allLoaded = 0;
    int defaultGroup = 0;  // group of files without a group marker
    LoadAnimatorBase* loadAnimator;
    AssetGroupSet assetGroups;      // groups holding at least one asset
    AssetGroupSet requestedGroups;  // groups the game wants resident
    AssetGroupSet oneShotGroups;    // groups wanted for the next request only
    AssetGroupSet loadedGroups;     // kept by the loaders
    uint8_t requestPending = 0;
    uint8_t unloadOthers = 0;
    uint8_t loadAsync = 0;

private:
    std::string FlagDigits(uint64_t flags) const;
};
