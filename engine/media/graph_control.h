#pragma once
// The sprite and screen manager. Sprites are known by a key of two 64-bit
// codes (family, id) and described by one SpriteInfo each; they come only from
// the sprite dictionary and are cut out of their image files when an asset
// group holding them is loaded. The manager also owns the named screens that
// draw fields are flushed into, the stack of screens selected during a flush,
// the scratch work sprites and work screens, and the circular-sprite caches.
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <tsl/robin_map.h>

#include "engine/base/asset_group_set.h"
#include "engine/base/file_handler.h"
#include "engine/media/circular_cache.h"

namespace GraphCtrl {
// Reserved families: refused by RegisterSprite.
inline constexpr uint64_t family_TextJob = 0x726b0eee1cb75edfULL;
inline constexpr uint64_t family_CompiledRow = 0x1ca71529f7db0a42ULL;
inline constexpr uint64_t family_CompiledJob = 0x88d02bb61bfebf30ULL;
inline constexpr uint64_t family_Primitive = 0xbf86fd47cabcb2a4ULL;
inline constexpr uint64_t family_Serial = 0x8ce149528536818fULL;  // id = a serial of serialSprites
// Families with a meaning of their own.
inline constexpr uint64_t family_SlicePart = 0x001ae55a6e226c11ULL;
inline constexpr uint64_t family_AlternateImage = 0xbe8de14cd91469ebULL;
inline constexpr uint64_t family_GraphHandle = 0x001ae52dd334e5afULL;  // id = a kit graph handle
inline constexpr uint64_t family_PlainBox = 0x000000000b87633aULL;     // a white 2 x 2 square, id 0
// An id resolved at draw time to the current language's variant.
inline constexpr uint64_t id_CurrentLanguage = 0x7268e1d413440f37ULL;
}  // namespace GraphCtrl

enum class UsingGraphicAssetFiles : int32_t { Raw = 0, Compressed = 1 };

// Sprite flag bits set by the dictionary.
inline constexpr uint64_t kSpriteFlagDot = 1ULL << 0;
inline constexpr uint64_t kSpriteFlagSliced = 1ULL << 2;
inline constexpr uint64_t kSpriteFlagPma = 1ULL << 7;

// The `serial` argument of RegisterSprite that asks for the next free serial.
inline constexpr int32_t kAutomaticSerial = -52149;

struct SpriteInfo;

// One image file of the dictionary.
struct SpriteFile {
    AssetGroupSet groups;  // groups of the first sprite registered for it
    std::string path;
    int32_t graphHandle = -1;  // the whole file; -1 while not loaded
    std::vector<int32_t> spriteInfos;  // every sprite cut from it, in registration order
    bool premultiplied = false;  // stored premultiplied ("pma"): no conversion on load
};

// Part sprites that make up a cut sprite.
struct SliceList {
    struct Part {
        uint64_t id;
        int32_t index;
    };
    std::vector<uint64_t> ids;  // in the order of the '@' rows
    std::vector<Part> parts;
};

struct SpriteInfo {
    int32_t graphHandle = -1;  // the sprite's own image; -1 until derived
    int32_t alternateHandle = -1;
    int32_t alternateId = -1;  // id in GraphCtrl::family_AlternateImage, or -1
    int32_t cellWidth = 0;     // width + left + right margin
    int32_t cellHeight = 0;    // height + top + bottom margin
    int32_t leftMargin = 0;
    int32_t topMargin = 0;
    int32_t rightMargin = 0;
    int32_t bottomMargin = 0;
    int32_t width = 0;  // the image part in the file
    int32_t height = 0;
    SliceList* sliceList = nullptr;
    double scaleX = 0.0;
    double scaleY = 0.0;
    int32_t dotFlag = 0;
    SpriteFile* file = nullptr;
    int32_t x = 0;
    int32_t y = 0;
    AssetGroupSet groups;
};

struct SpriteEntry {
    struct Variant {
        double mipmapFactor;
        int32_t index;
    };
    int32_t index = -1;  // -1 while the key only has mipmap variants
    int32_t serial = -1;
    bool hasVariants = false;
    std::vector<Variant> variants;  // in registration order
    uint64_t family = 0;
    uint64_t id = 0;
};

struct ScreenInfo {
    std::string name;  // at most 255 characters
    int graphHandle = -1;
    int logicalWidth = 0;
    int logicalHeight = 0;
    int graphWidth = 0;
    int graphHeight = 0;
    double scale = 1.0;
    bool borrowedGraph = false;  // not the screen's own graph; never recreated
    bool keepsWorkScreens = false;
    bool followsInternalScale = true;
    // The graph is made when the screen is first selected as a draw target,
    // so a screen nothing draws into costs no memory.
    bool graphOnFirstUse = false;
};

// Three scratch screens of one size, made when a blend first needs them.
struct WorkScreens {
    int width = 0;
    int height = 0;
    int screens[3] = {-1, -1, -1};
};

// The current draw target as the drawing code sees it; set by
// GraphControl::SelectScreen and by the end of a flush.
struct DrawGlobals {
    int drawAreaWidth = 1280;
    int drawAreaHeight = 720;
    double drawScale = 1.0;
    double inverseDrawScale = 1.0;
    int drawnJobs = 0;
    int culledJobs = 0;
};

class GraphControl : public FileHandler {
public:
    static constexpr int kWorkSpriteSlots = 8;
    static constexpr int kLogicalScreenHeight = 720;
    static constexpr uint64_t kNoCache = ~0ULL;  // PrepareCircularSpriteCaches: no such sprite

    static GraphControl& GetInstance();
    GraphControl();
    ~GraphControl() override;

    // ---- sprite registry ----
    // Fatal (and nothing done) before the kit is initialised. Makes the
    // placeholder record 0, the work sprites and "MainScreen", and selects it.
    void Initialize() override;
    void SetUsingAssetFileType(UsingGraphicAssetFiles type);
    // Reads the sprite dictionary: a NUL-terminated text. 0.
    int ImportDicData(void* data) override;
    // 1 registered, -1 the key already has a sprite, -4 reserved family.
    int RegisterSprite(uint64_t family, uint64_t id, const char* path, int32_t x, int32_t y, int32_t cellWidth,
                       int32_t cellHeight, int32_t leftMargin, int32_t topMargin, int32_t rightMargin,
                       int32_t bottomMargin, double scaleX, double scaleY, uint64_t flags, AssetGroupSet groups,
                       int32_t hasMipmapFactor, double mipmapFactor, int32_t serial, int32_t alternateId);
    // Null for codes 0, 0 or an unknown key.
    SpriteEntry* FindSprite(uint64_t family, uint64_t id);
    // The sprite record of an entry's own index; null when it has none.
    SpriteInfo* GetSpriteInfo(int32_t index);
    // Image files sharing a group with `groups` whose path is longer than 2.
    int CountAssetsInGroups(AssetGroupSet groups) override;
    void ResolveSliceList(uint64_t listKey);
    // The dictionary names its images itself; no folder walk is run.
    int ProcessFile(const char* folderPath, const char* rootPath, const char* fileName, uint64_t flags,
                    AssetGroupSet groups) override;

    // ---- image files ----
    int LoadAssetGroups(AssetGroupSet groups, bool async) override;
    int UnloadAssetGroups(AssetGroupSet groups) override;

    // ---- screens ----
    // A 1280-wide screen that keeps work screens and follows the internal
    // scale. 0, or -1 when the name is taken.
    int CreateScreen(const char* name, double scale);
    // The same screen, its graph made when it is first selected.
    int CreateScreenOnFirstUse(const char* name, double scale);
    // The graph of screen `code`, made now when it waits for its first use;
    // -1 for no such screen.
    int ScreenGraph(uint64_t code);
    // Gives back the graph of a screen made on first use; it is made again
    // when next used. Screens of other kinds keep theirs.
    void ReleaseScreenGraph(uint64_t code);
    // Makes the screen graph and stores the record under `code`, replacing
    // any. 0.
    int RegisterScreen(const char* name, uint64_t code, int logicalWidth, bool keepsWorkScreens,
                       bool followsInternalScale, double scale);
    // New graphs at the current internal scale for every screen of its own;
    // borrowed screens that held an old graph take the new one; work screens
    // of sizes no screen has now are released (their sizes stay known). 0.
    int RecreateScreens();
    // Makes the screen the draw target and `currentScreen`. -1 for a code
    // that is not a screen: the back buffer becomes the target.
    int SelectScreen(uint64_t code);
    // The frame's clearing of a screen: it becomes `currentScreen` with its
    // draw globals, as selected, and is cleared only when something was
    // drawn into it since its last clear. -1 for a code that is not a screen
    // (the back buffer's draw globals are set).
    int ClearScreenIfDrawn(uint64_t code);
    // Pushes and selects the screen; -1 (nothing pushed) for an unknown code.
    int PushScreen(uint64_t code);
    // Pops the screen stack after a flush: selects the new top, or the back
    // buffer (resetting the draw globals) when the stack empties.
    void PopScreen();
    // Pushes the screen for a flush that draws nothing: the draw globals and
    // `currentScreen` follow it, the draw target does not (PopScreen sets it).
    int PushScreenWithoutDrawing(uint64_t code);
    // The work-screen triple of a size that screens keeping work screens
    // have; `create` registers the size. Its screens stay -1 until used.
    WorkScreens* GetWorkScreens(int width, int height, bool create);
    // The triple of a registered size with its first `count` screens made
    // (a graph blend needs one, a screen-space blend all three); null for a
    // size no screen keeps, or when a screen cannot be made.
    WorkScreens* UseWorkScreens(int width, int height, int count = 3);
    // The work sprite of a size level (32 << level pixels square) that a
    // filtered draw goes through, its screen made on first use; null for a
    // level that set-up gave none.
    SpriteInfo* UseWorkSprite(int level);
    ScreenInfo* FindScreen(uint64_t code);
    const ScreenInfo* FindScreen(uint64_t code) const;
    // The screen of `code`, or the default screen (the first screen made
    // with a graph of its own) for 0 or an unknown code; null when none.
    const ScreenInfo* GetScreenOrDefault(uint64_t code) const;

    // ---- circular-sprite caches ----
    // The cache's screen code, or kNoCache when (family, 0) has no sprite.
    uint64_t PrepareCircularSpriteCaches(uint64_t family, uint64_t id, int cellsAcross, int cellsDown, int originY);
    // Found: `key` names the family's cache; else the first free key.
    bool FindCircularCache(uint64_t family, uint64_t* key) const;
    CircularCache* GetCircularCache(uint64_t key);
    // End of frame: every cell below 10,000,000 ages by one.
    void AgeCircularCaches();


    // ---- sprite registry state ----
    std::vector<SpriteInfo> spriteInfoTable;
    tsl::robin_map<uint64_t, tsl::robin_map<uint64_t, std::unique_ptr<SpriteEntry>>> spriteFamilies;
    tsl::robin_map<uint64_t, std::unique_ptr<SpriteFile>> spriteFiles;
    std::vector<uint64_t> spriteFileOrder;  // file keys in registration order: the load order
    tsl::robin_map<uint64_t, std::unique_ptr<SliceList>> sliceLists;
    tsl::robin_map<int64_t, SpriteEntry*> serialSprites;
    int32_t nextSerial = 1;
    UsingGraphicAssetFiles usingAssetFileType = UsingGraphicAssetFiles::Raw;
    int32_t advancedDrawing = 1;
    int32_t workSpriteCount = 6;

    // ---- screen state ----
    std::map<uint64_t, ScreenInfo> screens;  // ordered, so rebuilding runs in a fixed order
    std::deque<uint64_t> screenStack;
    ScreenInfo* currentScreen = nullptr;
    SpriteInfo workSprites[kWorkSpriteSlots];
    tsl::robin_map<int32_t, WorkScreens> workScreens;
    tsl::robin_map<uint64_t, CircularCache> circularCaches;
    DrawGlobals drawGlobals;

private:
    void ClearState();
    void MakeScreenGraph(ScreenInfo& screen);
    int StoreScreen(const char* name, uint64_t code, int logicalWidth, bool keepsWorkScreens,
                    bool followsInternalScale, double scale, bool graphOnFirstUse);
    // The draw globals, font scale and `currentScreen` of a selected screen.
    void TakeScreenState(ScreenInfo& screen);
    void MakeWorkSprites();
    void ReleaseUnkeptWorkScreens();
    // A sprite row of the dictionary, already split.
    void ImportSpriteRow(int line, int version, const std::vector<std::string>& fields,
                         std::vector<uint64_t>& cutFamilies);
    void ImportListRow(const std::string& row);

    uint64_t defaultScreen = 0;
    bool hasDefaultScreen = false;
};
