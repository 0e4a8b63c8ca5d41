/*
 * Loads and unloads the image files of asset groups for GraphControl. Both operations first narrow
 * the request to groups the dictionary registered, and loadedGroups records what is loaded. A load
 * walks spriteFileOrder twice: first it starts a kit load for each file of the request not yet
 * loaded, then it cuts each still-unset sprite of those files out of its file image. Finally it
 * links alternate images across the whole table. An unload frees the files whose groups are all
 * being unloaded, together with their sprites, and clears alternate links that pointed at the
 * released images.
 */
#include "engine/media/graphics_loading.h"

#include <unordered_set>

#include "engine/base/log.h"
#include "engine/media/graph_control.h"
#include "kit/graphics.h"

namespace {

constexpr const char* kLoadSource = "GraphControl::LoadAssetGroups";
constexpr const char* kUnloadSource = "GraphControl::UnloadAssetGroups";

// The common refusals of both group operations; true when nothing is to be done.
bool NothingToDo(const GraphControl& graphs, const AssetGroupSet& groups, const char* source) {
    // Once allLoaded is set, both operations only log and return 0.
    if (graphs.allLoaded) {
        Log::Info(source, "Already loaded every asset");
        return true;
    }
    if (!groups.Intersects(graphs.assetGroups)) {
        Log::Info(source, "No asset exists in groups: [ %s ]", groups.ToString().c_str());
        return true;
    }
    return false;
}

// Word-wise AND of the group bits; `a` is a copy, so the caller's set is unchanged.
AssetGroupSet Intersect(AssetGroupSet a, const AssetGroupSet& b) {
    for (int w = 0; w < AssetGroupSet::kWords; ++w) a.words[w] &= b.words[w];
    return a;
}

}  // namespace

int GraphControl::LoadAssetGroups(AssetGroupSet groups, bool async) {
    if (NothingToDo(*this, groups, kLoadSource)) return 0;
    const AssetGroupSet request = Intersect(groups, assetGroups);
    Log::Info(kLoadSource, "Loading assetgroup(s): [ %s ]", request.ToString().c_str());
    if (loadAnimator != nullptr) {
        AssetGroupSet all;
        all.SetAll();
        // Counts the files of every group, not only those of this request.
        loadAnimator->totalCount = CountAssetsInGroups(all);
    }

    // The premultiplied-load setting is changed per file below and restored afterwards.
    const bool previousPremultiplied = kit::GetPremultipliedLoad();
    kit::SetAsyncLoad(async);
    int started = 0;
    for (const uint64_t key : spriteFileOrder) {
        SpriteFile& file = *spriteFiles.at(key);
        // Already loaded files are skipped, so repeating a load starts nothing twice.
        if (!file.groups.Intersects(request) || file.graphHandle != -1) continue;
        // The first sprite index serves only the logs; `reachable` guards the table reads.
        const int first = file.spriteInfos.empty() ? -1 : file.spriteInfos[0];
        const bool reachable = first >= 0 && static_cast<size_t>(first) < spriteInfoTable.size();
        // A path of 2 characters or fewer is skipped and keeps handle -1, so the derive pass logs
        // it again.
        if (file.path.size() <= 2) {
            Log::Error(kLoadSource, "Invalid file detected : `%s`. This file is ignored.", file.path.c_str());
            Log::Error(kLoadSource, "it->first : %llu", static_cast<unsigned long long>(key));
            Log::Error(kLoadSource, "it->second.spriteInfos[0]: %d", first);
            if (reachable) {
                const SpriteInfo& s = spriteInfoTable[first];
                Log::Error(kLoadSource, "spriteInfoTable[ %d ] ::: (%d x %d) [%d x %d]", first, s.cellWidth,
                           s.cellHeight, s.width, s.height);
            } else {
                Log::Error(kLoadSource, "spriteInfoTable[ %d ] ::: Unreachable", first);
            }
            continue;
        }
        ++started;
        Log::Info(kLoadSource, "Loading :: %s", file.path.c_str());
        if (reachable) {
            const SpriteInfo& s = spriteInfoTable[first];
            Log::Info(kLoadSource, "        :: [ %d ] :: (%d x %d) [%d x %d]", first, s.cellWidth, s.cellHeight,
                      s.width, s.height);
        }
        // A file stored premultiplied is loaded without conversion; the others are converted on
        // load.
        kit::SetPremultipliedLoad(!file.premultiplied);
        file.graphHandle = kit::LoadImage(file.path.c_str());
    }
    kit::SetPremultipliedLoad(previousPremultiplied);
    callAnimator(started);
    kit::SetAsyncLoad(false);

    // Covers every file of the request, including those loaded earlier. Sprites registered since
    // then are derived now, and derived ones keep their handle.
    for (const uint64_t key : spriteFileOrder) {
        SpriteFile& file = *spriteFiles.at(key);
        if (!file.groups.Intersects(request)) continue;
        // A file still without an image only has each of its sprite indices logged; none is
        // derived.
        if (file.graphHandle == -1) {
            Log::Error(kLoadSource, "Derivation Failure - sourceFile isn't loaded. [ %llu ], filename: `%s`.",
                       static_cast<unsigned long long>(key), file.path.c_str());
            Log::Error(kLoadSource, "GroupCodes: `%s`.", file.groups.ToString().c_str());
            Log::Error(kLoadSource, "spriteInfos: size=%d.", static_cast<int>(file.spriteInfos.size()));
            const int tableSize = static_cast<int>(spriteInfoTable.size());
            for (size_t i = 0; i < file.spriteInfos.size(); ++i) {
                const int index = file.spriteInfos[i];
                Log::Error(kLoadSource, "source->second.spriteInfos[%d]: [ %d ]", static_cast<int>(i), index);
                if (index >= 0 && index < tableSize) {
                    const SpriteInfo& s = spriteInfoTable[index];
                    Log::Error(kLoadSource, "spriteInfoTable[%d]: Reachable (spriteInfoTable size = %d)", index,
                               tableSize);
                    Log::Error(kLoadSource, " (%d x %d)[%d x %d], groupcode = %s", s.cellWidth, s.cellHeight, s.width,
                               s.height, s.groups.ToString().c_str());
                } else {
                    Log::Error(kLoadSource, "spriteInfoTable[%d]: Unreachable (spriteInfoTable size = %d)", index,
                               tableSize);
                }
            }
            continue;
        }
        for (const int index : file.spriteInfos) {
            SpriteInfo& sprite = spriteInfoTable[index];
            if (sprite.graphHandle != -1) continue;
            // Cuts only the image part, margins excluded: x 10 with width 30 takes columns 10 to
            // 39, as logged.
            sprite.graphHandle = kit::DeriveImage(sprite.x, sprite.y, sprite.width, sprite.height, file.graphHandle);
            Log::Info(kLoadSource, "Derivating (%d,%d)-(%d,%d) from : 0x%08x  ===> 0x%08x , assetGrp %s", sprite.x,
                      sprite.y, sprite.x + sprite.width - 1, sprite.y + sprite.height - 1,
                      static_cast<unsigned>(file.graphHandle), static_cast<unsigned>(sprite.graphHandle),
                      sprite.groups.ToString().c_str());
        }
    }

    // Alternate images of every sprite still without one, not only of the
    // files just loaded: an unload may have cleared them anywhere.
    for (size_t i = 1; i < spriteInfoTable.size(); ++i) {
        SpriteInfo& sprite = spriteInfoTable[i];
        if (sprite.alternateId < 0 || sprite.alternateHandle != -1) continue;
        const SpriteEntry* alternate =
            FindSprite(GraphCtrl::family_AlternateImage, static_cast<uint64_t>(sprite.alternateId));
        // Requiring index > 0 ignores the placeholder and variant-only entries (-1). The copied
        // handle is -1 while the alternate's file is not loaded, and a later load tries again.
        if (alternate != nullptr && alternate->index > 0) {
            sprite.alternateHandle = spriteInfoTable[alternate->index].graphHandle;
        }
    }
    loadedGroups.Merge(request);
    return 0;
}

int GraphControl::UnloadAssetGroups(AssetGroupSet groups) {
    if (NothingToDo(*this, groups, kUnloadSource)) return 0;
    // Only groups that are both registered and loaded are unloaded.
    const AssetGroupSet request = Intersect(Intersect(groups, assetGroups), loadedGroups);
    Log::Info(kUnloadSource, "Unloading assetgroup(s): [ %s ]", request.ToString().c_str());
    // A file shared with a group that stays loaded stays with it.
    AssetGroupSet staying = loadedGroups;
    // With a file in groups A and B, both loaded, unloading A leaves B staying, so the file is
    // kept.
    staying.Subtract(request);
    std::unordered_set<int> released;
    for (const uint64_t key : spriteFileOrder) {
        SpriteFile& file = *spriteFiles.at(key);
        if (!file.groups.Intersects(request) || file.groups.Intersects(staying)) continue;
        // Sub-images die with their file's image.
        for (const int index : file.spriteInfos) {
            SpriteInfo& sprite = spriteInfoTable[index];
            if (sprite.graphHandle != -1) released.insert(sprite.graphHandle);
            sprite.graphHandle = -1;
            sprite.alternateHandle = -1;
        }
        // The file image is deleted after its sprites' handles are reset; the next load loads and
        // derives them again.
        if (file.graphHandle != -1) kit::DeleteImage(file.graphHandle);
        file.graphHandle = -1;
    }
    // Sprites of other files whose alternate image was among the released
    // ones would point into freed images; the next load resolves them again.
    if (!released.empty()) {
        for (SpriteInfo& sprite : spriteInfoTable) {
            if (sprite.alternateHandle != -1 && released.contains(sprite.alternateHandle)) sprite.alternateHandle = -1;
        }
    }
    // Only the requested groups leave loadedGroups; any other loaded group stays recorded.
    loadedGroups.Subtract(request);
    return 0;
}
