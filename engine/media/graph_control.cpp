/*
 * Keeps the sprite registry, the named screens and the scratch work sprites of the graphics
 * manager. RegisterSprite appends records to spriteInfoTable and links each (family, id) entry and
 * each image file to the indices of its records; FindSprite, GetSpriteInfo and ResolveSliceList
 * read those links back. Initialize must run after the kit is up: it adds the placeholder record
 * 0, sizes the work sprites, and makes and selects "MainScreen" over the back buffer. The
 * destructor frees the images held by files, by screens with their own graph, by work sprites and
 * by work screens.
 */
#include "engine/media/graph_control.h"

#include "engine/media/media_parts.h"

#include "engine/base/log.h"
#include "engine/base/string_code.h"
#include "engine/media/app_class.h"
#include "kit/graphics.h"
#include "kit/window.h"

namespace {

// Flag names of the dictionary's sprite flags; index i is flag bit i.
const char* const kSpriteFlagNames[] = {"dot",   "__flag1", "__sliced", "__flag3", "__flag4",
                                        "__flag5", "__flag6", "pma",      nullptr};

// True for exactly the five families that RegisterSprite refuses with -4.
bool IsReservedFamily(uint64_t family) {
    return family == GraphCtrl::family_TextJob || family == GraphCtrl::family_CompiledRow ||
           family == GraphCtrl::family_CompiledJob || family == GraphCtrl::family_Primitive ||
           family == GraphCtrl::family_Serial;
}

}  // namespace

// Dereferences the graph part of the current media parts unchecked, so those parts must already
// hold one.
GraphControl& GraphControl::GetInstance() { return *CurrentMediaParts().graph; }

GraphControl::GraphControl() { ClearState(); }

// Releases every image and screen graph the manager made, while the kit that
// holds them is still up.
GraphControl::~GraphControl() {
    // Without the kit no image can be deleted, so every handle is left alone.
    if (!kit::IsInitialized()) return;
    for (const uint64_t key : spriteFileOrder) {
        const SpriteFile& file = *spriteFiles.at(key);
        if (file.graphHandle != -1) kit::DeleteImage(file.graphHandle);
    }
    // A borrowed graph, such as the back buffer under "MainScreen", is not the screen's own and is
    // never deleted here.
    for (const auto& [code, screen] : screens) {
        if (!screen.borrowedGraph && screen.graphHandle != -1) kit::DeleteImage(screen.graphHandle);
    }
    for (const SpriteInfo& sprite : workSprites) {
        if (sprite.graphHandle != -1) kit::DeleteImage(sprite.graphHandle);
    }
    for (const auto& [key, work] : workScreens) {
        for (const int screen : work.screens) {
            if (screen != -1) kit::DeleteImage(screen);
        }
    }
    // Ends with the kit drawing to the back buffer and loading synchronously.
    kit::SetDrawScreen(kit::kBackBuffer);
    kit::SetAsyncLoad(false);
}

// Resets every field to its start value without deleting any kit image, so handles still held are
// forgotten rather than freed.
void GraphControl::ClearState() {
    flagNames = nullptr;
    initialized = 0;
    allLoaded = 0;
    defaultGroup = 0;
    loadAnimator = DefaultLoadAnimator();
    assetGroups.Clear();
    requestedGroups.Clear();
    oneShotGroups.Clear();
    loadedGroups.Clear();
    requestPending = unloadOthers = loadAsync = 0;

    spriteInfoTable.clear();
    spriteFamilies.clear();
    spriteFiles.clear();
    spriteFileOrder.clear();
    sliceLists.clear();
    serialSprites.clear();
    // Automatic serials count from 1 again.
    nextSerial = 1;
    usingAssetFileType = UsingGraphicAssetFiles::Raw;
    advancedDrawing = 1;
    workSpriteCount = 6;

    screens.clear();
    screenStack.clear();
    currentScreen = nullptr;
    for (SpriteInfo& sprite : workSprites) sprite = SpriteInfo{};
    workScreens.clear();
    circularCaches.clear();
    defaultScreen = 0;
    hasDefaultScreen = false;
    drawGlobals = DrawGlobals{};
}

void GraphControl::Initialize() {
    if (!kit::IsInitialized()) {
        // Nothing is made without the kit: the caller's start-up order is wrong.
        Log::Fatal("Initialize",
                   "GraphControl::Initialize() has been called before DxLib gets initialized first; I can't do that.");
        return;
    }
    // A repeated call only warns. It rebuilds the work sprites and keeps the existing sprites and
    // screens.
    if (initialized) Log::Warning("Initialize", "GraphControl::Initialize() が複数回呼ばれています。");
    initialized = 1;
    flagNames = kSpriteFlagNames;
    nextSerial = 1;
    // Record 0 is the placeholder: GetSpriteInfo refuses index 0, so real sprites get indices from
    // 1.
    if (spriteInfoTable.empty()) spriteInfoTable.push_back(SpriteInfo{});
    MakeWorkSprites();
    const uint64_t mainCode = StrCode("MainScreen");
    // Only made when missing, so a repeated call keeps the existing record.
    if (!screens.contains(mainCode)) {
        const AppClass& app = AppClass::GetInstance();
        ScreenInfo main;
        main.name = "MainScreen";
        // The back buffer is borrowed, so the destructor never deletes it. The logical size is the
        // app's screen size; the graph size is the back buffer's real size.
        main.graphHandle = kit::kBackBuffer;
        main.logicalWidth = app.GetScreenWidth();
        main.logicalHeight = app.GetScreenHeight();
        kit::GetImageSize(kit::kBackBuffer, &main.graphWidth, &main.graphHeight);
        main.scale = 1.0;
        main.borrowedGraph = true;
        main.keepsWorkScreens = false;
        main.followsInternalScale = false;
        screens.emplace(mainCode, std::move(main));
    }
    SelectScreen(mainCode);
    usingAssetFileType = UsingGraphicAssetFiles::Raw;
}

void GraphControl::MakeWorkSprites() {
    // Every one of the kWorkSpriteSlots (8) slots is emptied, but only the first workSpriteCount
    // (6 by default) get a size. Slots 6 and 7 keep size 0, which UseWorkSprite treats as absent.
    for (int i = 0; i < kWorkSpriteSlots; ++i) {
        SpriteInfo& sprite = workSprites[i];
        // A repeated set-up replaces the screens made before.
        if (sprite.graphHandle != -1) kit::DeleteImage(sprite.graphHandle);
        sprite = SpriteInfo{};
        if (i >= workSpriteCount) continue;
        // Sized now, made when a filtered draw first needs it.
        const int side = 32 << i;
        sprite.cellWidth = sprite.cellHeight = side;
        sprite.scaleX = sprite.scaleY = 1.0;
        sprite.dotFlag = 1;
    }
}

SpriteInfo* GraphControl::UseWorkSprite(int level) {
    if (level < 0 || level >= kWorkSpriteSlots) return nullptr;
    SpriteInfo& sprite = workSprites[level];
    if (sprite.cellWidth == 0) return nullptr;
    // Made once and kept. If the kit fails (-1), null is returned and the next call tries again.
    if (sprite.graphHandle == -1) sprite.graphHandle = kit::MakeScreen(sprite.cellWidth, sprite.cellHeight, true);
    return sprite.graphHandle == -1 ? nullptr : &sprite;
}

void GraphControl::SetUsingAssetFileType(UsingGraphicAssetFiles type) {
    usingAssetFileType = type;
    Log::Info("GraphControl::SetUsingAssetFileType", "usingAssetFileType has been set to: %s",
              type == UsingGraphicAssetFiles::Compressed ? "UsingGraphicAssetFiles::Compressed"
                                                         : "UsingGraphicAssetFiles::Raw");
}

int GraphControl::RegisterSprite(uint64_t family, uint64_t id, const char* path, int32_t x, int32_t y,
                                 int32_t cellWidth, int32_t cellHeight, int32_t leftMargin, int32_t topMargin,
                                 int32_t rightMargin, int32_t bottomMargin, double scaleX, double scaleY,
                                 uint64_t flags, AssetGroupSet groups, int32_t hasMipmapFactor, double mipmapFactor,
                                 int32_t serial, int32_t alternateId) {
    // Refused before any state changes, so a reserved family leaves no group, entry or file
    // behind.
    if (IsReservedFamily(family)) return -4;
    // The known groups grow even when the call later returns -1.
    assetGroups.Merge(groups);

    // operator[] creates the family map and the entry on first sight of the key.
    std::unique_ptr<SpriteEntry>& slot = spriteFamilies[family][id];
    if (!slot) {
        slot = std::make_unique<SpriteEntry>();
        slot->family = family;
        slot->id = id;
    }
    SpriteEntry& entry = *slot;

    // A null path counts as empty. Files are keyed by the StrCode of the path, so sprites with one
    // path share one SpriteFile, whose groups and "pma" flag come from the first of them.
    const std::string filePath = path ? path : "";
    const uint64_t fileKey = StrCode(filePath.c_str());
    std::unique_ptr<SpriteFile>& fileSlot = spriteFiles[fileKey];
    if (!fileSlot) {
        fileSlot = std::make_unique<SpriteFile>();
        fileSlot->groups = groups;
        fileSlot->path = filePath;
        fileSlot->premultiplied = (flags & kSpriteFlagPma) != 0;
        // The load order is the order in which paths were first seen.
        spriteFileOrder.push_back(fileKey);
    }
    SpriteFile& file = *fileSlot;

    SpriteInfo info;
    info.alternateId = alternateId >= 0 ? alternateId : -1;
    info.cellWidth = cellWidth;
    info.cellHeight = cellHeight;
    info.leftMargin = leftMargin;
    info.topMargin = topMargin;
    info.rightMargin = rightMargin;
    info.bottomMargin = bottomMargin;
    // The image part is the cell minus its margins: a cell 40 wide with margins 4 and 6 gives
    // width 30.
    info.width = cellWidth - leftMargin - rightMargin;
    info.height = cellHeight - topMargin - bottomMargin;
    info.scaleX = scaleX;
    info.scaleY = scaleY;
    info.dotFlag = (flags & kSpriteFlagDot) ? 1 : 0;
    info.file = &file;
    info.x = x;
    info.y = y;
    info.groups = groups;

    // A mipmap variant is always appended, even for a known key. It leaves `index` and `serial`
    // untouched, so a key with only variants keeps index -1.
    if (hasMipmapFactor) {
        const auto index = static_cast<int32_t>(spriteInfoTable.size());
        spriteInfoTable.push_back(info);
        entry.hasVariants = true;
        entry.variants.push_back({mipmapFactor, index});
        file.spriteInfos.push_back(index);
        return 1;
    }
    // A second plain registration of a key adds no record. The groups merged above, and any file
    // record made, stay.
    if (entry.index != -1) return -1;
    const auto index = static_cast<int32_t>(spriteInfoTable.size());
    spriteInfoTable.push_back(info);
    entry.index = index;
    file.spriteInfos.push_back(index);
    // kAutomaticSerial takes nextSerial and advances it (first 1, then 2). -1 gives no serial. Any
    // other value is used as given and replaces whichever entry held it in serialSprites.
    if (serial == kAutomaticSerial) {
        entry.serial = nextSerial;
        serialSprites[nextSerial] = &entry;
        ++nextSerial;
    } else if (serial != -1) {
        entry.serial = serial;
        serialSprites[serial] = &entry;
    }
    return 1;
}

SpriteEntry* GraphControl::FindSprite(uint64_t family, uint64_t id) {
    // Uses find at both levels, so unlike RegisterSprite it never creates a family or entry.
    if (family == 0 && id == 0) return nullptr;
    const auto f = spriteFamilies.find(family);
    if (f == spriteFamilies.end()) return nullptr;
    const auto e = f->second.find(id);
    return e == f->second.end() ? nullptr : e->second.get();
}

SpriteInfo* GraphControl::GetSpriteInfo(int32_t index) {
    // The returned pointer is into the vector and is invalidated when a later registration grows
    // it.
    if (index <= 0 || static_cast<size_t>(index) >= spriteInfoTable.size()) return nullptr;
    return &spriteInfoTable[index];
}

int GraphControl::CountAssetsInGroups(AssetGroupSet groups) {
    int count = 0;
    // Counts files, not sprites. The path-length test matches the one loading uses to skip invalid
    // files.
    for (const uint64_t key : spriteFileOrder) {
        const SpriteFile& file = *spriteFiles.at(key);
        if (file.groups.Intersects(groups) && file.path.size() > 2) ++count;
    }
    return count;
}

void GraphControl::ResolveSliceList(uint64_t listKey) {
    std::unique_ptr<SliceList>& slot = sliceLists[listKey];
    // Creates the list when the key has none, then rebuilds `parts` from `ids` in order. It keeps
    // only ids registered in family_SlicePart with an own index, so it can be run again after more
    // parts arrive.
    if (!slot) slot = std::make_unique<SliceList>();
    SliceList& list = *slot;
    list.parts.clear();
    for (const uint64_t id : list.ids) {
        const SpriteEntry* part = FindSprite(GraphCtrl::family_SlicePart, id);
        if (part != nullptr && part->index != -1) list.parts.push_back({id, part->index});
    }
    // The whole sprite is (listKey, 0). It gets the list only when it has an own index.
    const SpriteEntry* whole = FindSprite(listKey, 0);
    if (whole != nullptr && whole->index != -1) spriteInfoTable[whole->index].sliceList = &list;
}

int GraphControl::ProcessFile(const char*, const char*, const char*, uint64_t, AssetGroupSet) { return 0; }
