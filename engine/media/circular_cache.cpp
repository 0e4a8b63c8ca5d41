/*
 * Keeps pre-drawn circular gauge images of a sprite in cells of a shared cache screen, so a gauge
 * already drawn at a given fill and angle is reused instead of redrawn.
 * PrepareCircularSpriteCaches registers one cache per sprite family under a key found by
 * FindCircularCache. AgeCircularCaches raises every cell's staleness. CircularCache::Retrieve
 * returns the cell rectangle for a fill and angle, drawing the gauge into the stalest cell on a
 * miss. A cache forgets all its cells when the screen handle or the sprite's graph handle changes.
 */
#include "engine/media/circular_cache.h"

#include <cmath>

#include "engine/base/log.h"
#include "engine/base/string_code.h"
#include "engine/media/draw_job_execution.h"
#include "engine/media/graph_control.h"
#include "kit/graphics.h"
#include "kit/shapes.h"

namespace {

constexpr const char* kPrepareSource = "PrepareCircularSpriteCaches";
constexpr const char* kCacheScreenName = "circular_cache";

}  // namespace

bool GraphControl::FindCircularCache(uint64_t family, uint64_t* key) const {
    uint64_t k = family;
    // Keys are probed upwards from the family while taken, and a key holding another family's
    // cache moves the search on. On a miss, key gets the first free key of that run, where
    // PrepareCircularSpriteCaches stores the new cache: with family F and key F taken by another
    // family, key is F + 1.
    for (auto it = circularCaches.find(k); it != circularCaches.end(); it = circularCaches.find(++k)) {
        if (it->second.family == family && it->second.id == 0) {
            if (key) *key = k;
            return true;
        }
    }
    if (key) *key = k;
    return false;
}

CircularCache* GraphControl::GetCircularCache(uint64_t key) {
    const auto it = circularCaches.find(key);
    // Null for an unknown key; otherwise a pointer to the cache stored in the map.
    return it == circularCaches.end() ? nullptr : &it.value();
}

uint64_t GraphControl::PrepareCircularSpriteCaches(uint64_t family, uint64_t /*id*/, int cellsAcross, int cellsDown,
                                                   int originY) {
    uint64_t key = 0;
    // A family already prepared gets its existing cache's screen code; the id argument is ignored,
    // and caches are always made for sprite id 0.
    if (FindCircularCache(family, &key)) return circularCaches.at(key).screenCode;
    Log::Info(kPrepareSource, "place_circular() 用のキャッシュを新規に用意します: %llu, %llu",
              static_cast<unsigned long long>(family), 0ULL);
    const SpriteEntry* entry = FindSprite(family, 0);
    // A missing or unindexed sprite registers nothing and returns kNoCache.
    if (entry == nullptr || entry->index < 0) return kNoCache;
    const SpriteInfo& sprite = spriteInfoTable[entry->index];

    CircularCache cache;
    cache.family = family;
    cache.id = 0;
    // Every cache names the same screen, so all of them share one cache screen and are told apart
    // by originY and their cell grid.
    cache.screenCode = StrCode(kCacheScreenName);
    cache.lastScreenHandle = 0;
    cache.originX = 0;
    cache.originY = originY;
    cache.rotateLater = true;
    cache.cellWidth = sprite.cellWidth;
    cache.cellHeight = sprite.cellHeight;
    cache.spriteHandle = sprite.graphHandle;
    cache.cellsAcross = cellsAcross;
    cache.cellsDown = cellsDown;
    // The cell count is across times down, or 0 when either is not positive; a cache with no cells
    // is registered, but Retrieve never returns a cell from it.
    const int cellCount = cellsAcross > 0 && cellsDown > 0 ? cellsAcross * cellsDown : 0;
    cache.cells.resize(cellCount);

    Log::Info("Initialize", "Initializing");
    // The shared screen is cleared with the caller's draw target restored afterwards; when the
    // screen does not exist yet nothing is cleared.
    if (const ScreenInfo* screen = FindScreen(cache.screenCode)) {
        const int previous = kit::GetDrawScreen();
        kit::SetDrawScreen(screen->graphHandle);
        kit::ClearDrawScreen();
        kit::SetDrawScreen(previous);
    }
    // Cells start invalid, so Retrieve never reports a hit on one before it is drawn.
    for (CircularCache::Cell& cell : cache.cells) cell.staleness = CircularCache::kInvalid;

    const int right = cellsAcross * cache.cellWidth;
    const int bottom = originY + cellsDown * cache.cellHeight;
    // An area outside the screen is only logged, and the cache is still registered with that
    // layout; 4 cells of 64 pixels across give right 256.
    if (right > CircularCache::kScreenWidth || bottom > CircularCache::kScreenHeight || originY < 0) {
        Log::Error(kPrepareSource, "キャッシュ領域 [%d,%d]-[%d,%d] が %d x %d のキャッシュ画面からはみ出しています", 0,
                   originY, right, bottom, CircularCache::kScreenWidth, CircularCache::kScreenHeight);
    }
    Log::Info(kPrepareSource, "スプライト<%llu,%llu> 円形描画スプライト キャッシュ画面 %s, [%d,%d]-[%d,%d] を使用",
              static_cast<unsigned long long>(family), 0ULL, kCacheScreenName, 0, originY, right, bottom);
    // The code is read before the cache is moved into the map.
    const uint64_t screenCode = cache.screenCode;
    circularCaches.emplace(key, std::move(cache));
    return screenCode;
}

void GraphControl::AgeCircularCaches() {
    for (auto it = circularCaches.begin(); it != circularCaches.end(); ++it) {
        for (CircularCache::Cell& cell : it.value().cells) {
            // Staleness rises by one per call and stops at kForgotten.
            if (cell.staleness < CircularCache::kForgotten) ++cell.staleness;
        }
    }
}

CircularCache::Retrieved CircularCache::Retrieve(double percentage, double startAngle) {
    constexpr const char* kSource = "Retrieve";
    Retrieved out;
    // With rotateLater the angle is left to the caller as out.rotation, and cells are looked up
    // and drawn at angle 0, so one cell serves every angle of a fill.
    if (rotateLater) {
        out.rotation = startAngle;
        startAngle = 0.0;
    }
    GraphControl& graphs = GraphControl::GetInstance();
    const ScreenInfo* screen = screenCode != 0 ? graphs.FindScreen(screenCode) : nullptr;
    // A cache with no screen code, or one whose screen is not found, uses the current screen.
    if (screen == nullptr) screen = graphs.currentScreen;
    // Without a screen or cells, out keeps its defaults apart from any rotation set above.
    if (screen == nullptr || cells.empty()) return out;
    out.graphHandle = screen->graphHandle;

    // The sprite's image of now: a reload gives it a new handle, and cells
    // drawn from the old one (or from none) no longer hold it.
    const SpriteEntry* entry = graphs.FindSprite(family, 0);
    const SpriteInfo* sprite = entry ? graphs.GetSpriteInfo(entry->index) : nullptr;
    const int currentSprite = sprite ? sprite->graphHandle : -1;
    // Every cell is set to kForgotten, so all of them are redrawn before any cell aged below that.
    if (screen->graphHandle != lastScreenHandle || currentSprite != spriteHandle) {
        for (Cell& cell : cells) cell.staleness = kForgotten;
        lastScreenHandle = screen->graphHandle;
        spriteHandle = currentSprite;
    }

    int closestPerc = -1, closestAngle = -1;
    double bestPerc = 0.0, bestAngle = 0.0;
    const int count = static_cast<int>(cells.size());
    for (int i = 0; i < count; ++i) {
        Cell& cell = cells[i];
        // Cells at kInvalid staleness or above never count as hits.
        if (cell.staleness >= kInvalid) continue;
        const double dp = std::fabs(cell.percentage - percentage);
        const double da = std::fabs(cell.startAngle - startAngle);
        // The nearest fill and angle are tracked only for the miss log below.
        if (closestPerc < 0 || dp < bestPerc) {
            closestPerc = i;
            bestPerc = dp;
        }
        if (closestAngle < 0 || da < bestAngle) {
            closestAngle = i;
            bestAngle = da;
        }
        // A hit needs both fill and angle within 1e-5; it resets staleness to 1 and returns that
        // cell's rectangle.
        if (dp < 1e-5 && da < 1e-5) {
            cell.staleness = 1;
            out.x1 = CellX(i);
            out.y1 = CellY(i);
            out.x2 = out.x1 + cellWidth;
            out.y2 = out.y1 + cellHeight;
            return out;
        }
    }

    Log::Info(kSource, "CACHE NO HIT FOR [%.2f, %.2f]", percentage, startAngle);
    if (closestPerc >= 0) {
        Log::Info(kSource, "  - closest perc: index %d [%.2f] v [%.2f], delta %.8f", closestPerc,
                  cells[closestPerc].percentage, percentage, bestPerc);
        Log::Info(kSource, "  - closest sAng: index %d [%.2f] v [%.2f], delta %.8f", closestAngle,
                  cells[closestAngle].startAngle, startAngle, bestAngle);
    }
    // The victim is the first cell with the greatest staleness; when every cell is at 0, cell 0 is
    // reused.
    int victim = 0;
    int32_t greatest = 0;
    for (int i = 0; i < count; ++i) {
        if (cells[i].staleness > greatest) {
            greatest = cells[i].staleness;
            victim = i;
        }
    }
    // The new cell starts at staleness 0 with the requested fill and angle.
    cells[victim] = Cell{0, percentage, startAngle};
    out.x1 = CellX(victim);
    out.y1 = CellY(victim);
    out.x2 = out.x1 + cellWidth;
    out.y2 = out.y1 + cellHeight;

    // Target, blend, brightness, filter and the global draw scale are saved so the gauge is drawn
    // under fixed settings and the caller's are restored afterwards.
    const int savedTarget = kit::GetDrawScreen();
    int savedMode = 0, savedParam = 0, savedRed = 0, savedGreen = 0, savedBlue = 0;
    kit::GetDrawBlendMode(&savedMode, &savedParam);
    kit::GetDrawBright(&savedRed, &savedGreen, &savedBlue);
    const int savedDrawMode = kit::GetDrawMode();
    DrawGlobals& drawGlobals = GraphControl::GetInstance().drawGlobals;
    const double savedDrawScale = drawGlobals.drawScale;

    kit::SetDrawScreen(out.graphHandle);
    kit::SetDrawMode(kit::kDrawModeNearest);
    kit::SetDrawBlendMode(14, 0);
    // The cell's rectangle is cleared before the gauge is drawn into it.
    kit::DrawBox(out.x1, out.y1, out.x2, out.y2, 0, true);
    kit::SetDrawBlendMode(17, 255);
    kit::SetDrawBright(255, 255, 255);
    kit::SetDrawMode(kit::kDrawModeBilinear);
    // A draw scale of 1 keeps the gauge at the cell's own pixel size whatever the global scale is.
    drawGlobals.drawScale = 1.0;
    Log::Info(kSource, "the cache index = %d (staleness %d). Trying to write circular sprite to: [%d,%d]", victim,
              greatest, out.x1, out.y1);
    // The cell's centre with a centred origin, in the cache screen's own pixels.
    drawCircularGauge(out.x1 + cellWidth * 0.5, out.y1 + cellHeight * 0.5, 0.5, 0.5, cellWidth, cellHeight, 1.0, 1.0,
                      spriteHandle, percentage, startAngle, true);

    kit::SetDrawScreen(savedTarget);
    kit::SetDrawBlendMode(savedMode, savedParam);
    kit::SetDrawBright(savedRed, savedGreen, savedBlue);
    kit::SetDrawMode(savedDrawMode);
    drawGlobals.drawScale = savedDrawScale;
    return out;
}
