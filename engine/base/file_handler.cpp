/*
 * Walks an asset folder tree depth-first, deriving each folder's and file's flags and asset groups
 * from markers in their names and handing each file to ProcessFile. Flags and groups marked with
 * '#' pass down to subfolders, while bracket markers apply only at their own level. It also turns
 * group requests into load and unload calls, and runs loading frames with a progress animator
 * while the kit reports pending loads. The group entry points here return 0 without loading
 * anything.
 */
#include "engine/base/file_handler.h"

#include <cstdio>

#include "engine/base/base_parts.h"
#include "engine/base/log.h"
#include "engine/base/save_access_animator.h"
#include "engine/base/time_keeper.h"
#include "kit/files.h"
#include "kit/graphics.h"
#include "kit/window.h"

namespace {

constexpr const char* kWalkSource = "LoadDirectory";

bool Contains(const std::string& name, const char* pattern) { return name.find(pattern) != std::string::npos; }

void SetBit(uint64_t& flags, int bit, bool on) {
    if (on)
        flags |= uint64_t{1} << bit;
    else
        flags &= ~(uint64_t{1} << bit);
}

}  // namespace

// Example with flag "hd" at index 2: "[hd]" sets bit 2 for this entry only, while "#hd#" also sets
// it in the inherited flags passed to subfolders. The clearing forms are tested after the setting
// forms, so a name holding both "[hd]" and "[!hd]" ends with the bit cleared.
void ApplyNameMarkers(const std::string& name, const char* const* flagNames, uint64_t& ownFlags,
                      uint64_t& inheritedFlags, AssetGroupSet& ownGroups, AssetGroupSet& inheritedGroups,
                      bool logGroups) {
    char pattern[160];
    // The loop stops at the first null name, or at once when there is no list.
    for (int i = 0; flagNames && flagNames[i] && i < FileHandler::kMaxFlags; ++i) {
        const char* flag = flagNames[i];
        std::snprintf(pattern, sizeof pattern, "[%s]", flag);
        if (Contains(name, pattern)) SetBit(ownFlags, i, true);
        std::snprintf(pattern, sizeof pattern, "[!%s]", flag);
        if (Contains(name, pattern)) SetBit(ownFlags, i, false);
        std::snprintf(pattern, sizeof pattern, "#%s#", flag);
        if (Contains(name, pattern)) {
            SetBit(ownFlags, i, true);
            SetBit(inheritedFlags, i, true);
        }
        std::snprintf(pattern, sizeof pattern, "#!%s#", flag);
        if (Contains(name, pattern)) {
            SetBit(ownFlags, i, false);
            SetBit(inheritedFlags, i, false);
        }
    }
    // The group loop only runs when a name holds a group marker.
    if (!Contains(name, "[g") && !Contains(name, "#g")) return;
    for (int g = 0; g < AssetGroupSet::kGroupCount; ++g) {
        char two[16], three[16], twoHash[16], threeHash[16];
        // Group 5 is matched by "[g05]" as well as "[g005]". Unlike flags, groups are only ever
        // added here, never removed.
        std::snprintf(two, sizeof two, "[g%02d]", g);
        std::snprintf(three, sizeof three, "[g%03d]", g);
        std::snprintf(twoHash, sizeof twoHash, "#g%02d#", g);
        std::snprintf(threeHash, sizeof threeHash, "#g%03d#", g);
        const bool own = Contains(name, two) || Contains(name, three);
        const bool below = Contains(name, twoHash) || Contains(name, threeHash);
        if (own || below) {
            ownGroups.Set(g);
            if (logGroups) Log::Info(kWalkSource, "グループコード指定: %d。", g);
        }
        if (below) inheritedGroups.Set(g);
    }
}

bool HasNonAsciiByte(const std::string& name) {
    // Control characters count too, and only the first 260 bytes are checked.
    for (size_t i = 0; i < name.size() && i < 260; ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c >= 0x7F) return true;
    }
    return false;
}

int coreLib_DummyLoadAnimator::draw(int, int) {
    kit::SetDrawScreen(kit::kBackBuffer);
    return 0;
}

LoadAnimatorBase* DefaultLoadAnimator() { return CurrentBaseParts().dummyLoadAnimator; }

FileHandler::FileHandler() : loadAnimator(DefaultLoadAnimator()) {}

int FileHandler::ImportDicData(void*) { return 0; }
int FileHandler::LoadAssetGroups(AssetGroupSet, bool) { return 0; }

// A single group is wrapped into a one-member set and passed on.
int FileHandler::LoadAssetGroup(int group, bool async) {
    AssetGroupSet one;
    one.Set(group);
    return LoadAssetGroups(one, async);
}

int FileHandler::UnloadAssetGroups(AssetGroupSet) { return 0; }

int FileHandler::UnloadAssetGroup(int group) {
    AssetGroupSet one;
    one.Set(group);
    return UnloadAssetGroups(one);
}

int FileHandler::CountAssetsInGroups(AssetGroupSet) { return 0; }

std::string FileHandler::FlagDigits(uint64_t flags) const {
    std::string digits;
    // Bit 0 comes first, with one digit per flag name: flags 0b101 with three names give "101".
    for (int i = 0; flagNames && flagNames[i] && i < kMaxFlags; ++i) digits += (flags >> i & 1) ? '1' : '0';
    return digits;
}

int FileHandler::LoadRootDirectory(const char* path) {
    // Initialization runs on the first walk.
    if (!initialized) Initialize();
    WalkState state;
    state.folderPath = path;
    state.rootPath = path;
    state.flagNames = flagNames;
    return LoadDirectory(state);
}

int FileHandler::LoadDirectory(WalkState s) {
    const kit::FolderSearch search = kit::SearchFolder(s.folderPath);
    if (!search.found) {
        Log::Error(kWalkSource, "読み込み失敗: %s は存在しないか、ディレクトリではありません。", s.folderPath.c_str());
        return -1;
    }
    // A marker file (not a folder) skips the whole folder, loading nothing and counting 0, which
    // is not an error.
    for (const char* marker : {"..dontload", "[]dontload"}) {
        bool isFolder = false;
        if (kit::FindEntry(s.folderPath + "/" + marker, &isFolder) && !isFolder) {
            Log::Info(kWalkSource, "ファイル %s を発見しました。パス %s を無視します...", marker, s.folderPath.c_str());
            return 0;
        }
    }
    Log::Info(kWalkSource, "フォルダ %s の読み込みを開始します。グループコード: [%s]", s.folderPath.c_str(),
              s.ownGroups.ToString().c_str());

    int count = 0;
    for (const kit::FolderEntry& entry : search.entries) {
        // A nonzero message result aborts the walk with -1, like a load error.
        if (kit::ProcessMessage() != 0) return -1;
        const std::string& name = entry.name;
        if (entry.isFolder) {
            if (name == "." || name == "..") continue;
            if (name == "[]dontload" || name == "..dontload") {
                Log::Info(kWalkSource, "サブフォルダ %s を無視します...", name.c_str());
                continue;
            }
            Log::Info(kWalkSource, "サブフォルダ %s を見つけました。", name.c_str());
            WalkState sub;
            sub.rootPath = s.rootPath;
            sub.flagNames = s.flagNames;
            // A subfolder starts from the parent's inherited flags and groups, not its own, so
            // bracket markers on a folder reach only the files directly inside it.
            sub.inheritedFlags = sub.ownFlags = s.inheritedFlags;
            sub.inheritedGroups = sub.ownGroups = s.inheritedGroups;
            ApplyNameMarkers(name, s.flagNames, sub.ownFlags, sub.inheritedFlags, sub.ownGroups, sub.inheritedGroups,
                             true);
            sub.folderPath = s.folderPath + "/" + name;
            Log::Info(kWalkSource, "サブフォルダ %s - フラグ: %s", s.folderPath.c_str(), FlagDigits(sub.ownFlags).c_str());
            // A -1 from any depth aborts the whole walk; other results are summed into the count.
            const int result = LoadDirectory(sub);
            if (result == -1) {
                Log::Error(kWalkSource, "サブフォルダ内 %s でエラーが起きたため読込処理を中断しています。",
                           s.folderPath.c_str());
                return -1;
            }
            count += result;
            continue;
        }
        if (HasNonAsciiByte(name)) {
            Log::Warning(kWalkSource, "ファイル %s はファイル名に非ASCII文字が含まれているため無視します", name.c_str());
            continue;
        }
        uint64_t flags = s.ownFlags;
        // The inherited copies are thrown away because a file has no children to pass them to.
        uint64_t unusedFlags = s.ownFlags;
        AssetGroupSet groups = s.ownGroups;
        AssetGroupSet unusedGroups = s.ownGroups;
        ApplyNameMarkers(name, s.flagNames, flags, unusedFlags, groups, unusedGroups, false);
        // A file left with no group is put in defaultGroup.
        if (groups.IsEmpty()) groups.Set(defaultGroup);
        const int result = ProcessFile(s.folderPath.c_str(), s.rootPath.c_str(), name.c_str(), flags, groups);
        Log::Info(kWalkSource, "ファイル %s/%s : 適用フラグ - %s, result %d", s.folderPath.c_str(), name.c_str(),
                  FlagDigits(flags).c_str(), result);
        if (result == -1) {
            Log::Error(kWalkSource, "ファイル %s/%s を読み込み中にエラーが起きたため読込処理を中断しています。",
                       s.folderPath.c_str(), name.c_str());
            return -1;
        }
        // assetGroups collects every group that some loaded file belongs to.
        assetGroups.Merge(groups);
        count += result;
    }
    Log::Info(kWalkSource, "フォルダ %s の探査を終わります。読み込んだ数: %d", s.folderPath.c_str(), count);
    return count;
}

int FileHandler::LoadAllGroups() {
    AssetGroupSet all;
    all.SetAll();
    if (loadAnimator) {
        loadAnimator->doneCount = 0;
        loadAnimator->totalCount = 0;
        // The total is counted before loading so the animator can show progress; both counters are
        // reset afterwards, and allLoaded is set whatever the result.
        loadAnimator->totalCount = CountAssetsInGroups(all);
    }
    const int result = LoadAssetGroups(all, true);
    if (loadAnimator) {
        loadAnimator->doneCount = 0;
        loadAnimator->totalCount = 0;
    }
    allLoaded = 1;
    return result;
}

int FileHandler::ProcessPendingRequests(bool unloadOthersNow, bool async) {
    requestPending = 0;
    // Persistent requests and one-shot groups are merged; the one-shot set is cleared after the
    // load, so those groups are asked for only once.
    AssetGroupSet wanted = requestedGroups;
    wanted.Merge(oneShotGroups);
    if (unloadOthersNow) {
        AssetGroupSet others;
        others.SetAll();
        others.Subtract(wanted);
        UnloadAssetGroups(others);
    }
    AssetGroupSet toLoad = wanted;
    // Only groups not yet loaded are loaded.
    toLoad.Subtract(loadedGroups);
    const int result = LoadAssetGroups(toLoad, async);
    oneShotGroups.Clear();
    return result;
}

int FileHandler::callAnimator(int n) {
    // Each frame draws progress as doneCount + n - pending: with doneCount 10, n 5 and 3 still
    // pending it shows 12.
    for (int pending = kit::CountPendingLoads(); pending > 0; pending = kit::CountPendingLoads()) {
        if (kit::ProcessMessage() != 0) {
            // The frame-limit seam ends a run like a quit: nothing failed.
            if (!kit::FrameLimitReached()) Log::Fatal("FileHandler::callAnimator", "ProcessMessage failure.");
            return -1;
        }
        if (int (*const frameBegin)() = CurrentBaseParts().frameBeginStep) frameBegin();
        if (loadAnimator) loadAnimator->draw(loadAnimator->doneCount + n - pending, loadAnimator->totalCount);
        TestSaveAccessAnimator::GetInstance().draw();
        kit::ScreenFlip();
        // Paced like every other frame: the flip does not wait for the
        // display, so an unpaced wait would spin a core on loading frames.
        TimeKeeper::GetInstance().CHRONO_Frame();
    }
    // After the loop every one of the n loads counts as done.
    if (loadAnimator) loadAnimator->doneCount += n;
    return 0;
}
