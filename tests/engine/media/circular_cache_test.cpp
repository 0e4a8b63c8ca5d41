/*
 * Checks the cache that keeps gauge ("circular") drawings of a sprite in cells of a shared screen.
 * PrepareCircularSpriteCaches lays out a grid of cells on the "circular_cache" screen for a
 * family's id-0 sprite, once per family. Retrieve then hands back a cell for a (percentage, start
 * angle) pair: on a hit nothing is drawn, and on a miss it clears the chosen cell and draws one
 * gauge into it. The tests cover how preparation is refused or repeated, overruns of the screen,
 * hits within a tolerance, replacement of the stalest cell after ageing, restoring of the draw
 * state, and invalidation when screens or images change.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/string_code.h"
#include "engine/media/circular_cache.h"
#include "engine/media/draw_job_execution.h"
#include "engine/media/graph_control.h"
#include "kit/graphics.h"
#include "tests/support/fresh_graph_control.h"
#include "tests/support/kit_window.h"
#include "tests/support/log_capture.h"

namespace {

// The current draw target of the test's own engine.
DrawGlobals& DrawGlobalsNow() { return GraphControl::GetInstance().drawGlobals; }

// Family the cache is prepared for; kRing + 1 and kRing + 2 serve as the next keys when a cache
// key is taken.
constexpr uint64_t kRing = 700;

class CircularCacheTest : public FreshGraphControl {
protected:
    void SetUp() override {
        FreshGraphControl::SetUp();
        AssetGroupSet groups;
        // Group 1 set in the AssetGroupSet the sprites are registered with.
        groups.Set(1);
        // A 16 x 12 cell: 10 x 8 image with margins 2 + 4 and 1 + 3.
        graphs().RegisterSprite(kRing, 0, "img/ring.png", 0, 0, 16, 12, 2, 1, 4, 3, 1, 1, 0, groups, 0, 0, -1, -1);
        // kRing + 1 is registered only under id 3, so it has no id-0 sprite and cannot get a
        // cache.
        graphs().RegisterSprite(kRing + 1, 3, "img/ring.png", 0, 0, 16, 12, 0, 0, 0, 0, 1, 1, 0, groups, 0, 0, -1,
                                -1);
        // The screen every cache draws into. Its width of 960 limits how many cells fit on a row.
        graphs().RegisterScreen("circular_cache", StrCode("circular_cache"), 960, false, false, 1.0);
    }

    // Looks the cache up by family and returns it; the test fails if the family has none.
    CircularCache& Cache(uint64_t family) {
        uint64_t key = 0;
        EXPECT_TRUE(graphs().FindCircularCache(family, &key));
        return *graphs().GetCircularCache(key);
    }
    // Handle of the cache screen, which every retrieved cell refers to.
    int CacheGraph() { return graphs().FindScreen(StrCode("circular_cache"))->graphHandle; }
};

TEST_F(CircularCacheTest, PrepareNeedsAnIdZeroSpriteAndHappensOnce) {
    // No id-0 sprite gives kNoCache, and an unregistered family gives ~0; in both cases no cache
    // is created.
    EXPECT_EQ(graphs().PrepareCircularSpriteCaches(kRing + 1, 3, 4, 2, 0), GraphControl::kNoCache);
    EXPECT_EQ(graphs().PrepareCircularSpriteCaches(999, 0, 4, 2, 0), ~0ULL);
    EXPECT_TRUE(graphs().circularCaches.empty());

    LogCapture log;
    // Four columns by two rows of 16 x 12 cells from y 100, logged as the region [0,100]-[64,124].
    // The first preparation also initialises the screen, which logs once.
    const uint64_t code = graphs().PrepareCircularSpriteCaches(kRing, 5, 4, 2, 100);
    EXPECT_EQ(code, StrCode("circular_cache"));
    EXPECT_EQ(log.MessagesFrom("PrepareCircularSpriteCaches"),
              (std::vector<std::string>{
                  "place_circular() 用のキャッシュを新規に用意します: 700, 0",
                  "スプライト<700,0> 円形描画スプライト キャッシュ画面 circular_cache, [0,100]-[64,124] を使用"}));
    EXPECT_EQ(log.MessagesFrom("Initialize"), std::vector<std::string>{"Initializing"});
    const CircularCache& cache = Cache(kRing);
    // 4 x 2 cells, all kInvalid, so the first Retrieve of any value misses.
    EXPECT_EQ(cache.cells.size(), 8u);
    EXPECT_EQ(cache.cellWidth, 16);
    EXPECT_EQ(cache.cellHeight, 12);
    EXPECT_EQ(cache.originY, 100);
    for (const CircularCache::Cell& cell : cache.cells) EXPECT_EQ(cell.staleness, CircularCache::kInvalid);

    log.Clear();
    // A second preparation for the same family returns the same code, logs nothing and ignores its
    // new sizes.
    EXPECT_EQ(graphs().PrepareCircularSpriteCaches(kRing, 0, 9, 9, 0), code);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(graphs().circularCaches.size(), 1u);

    // A cache whose key is taken by another family's cache moves to the next key.
    uint64_t key = 0;
    // Even on failure the lookup writes the key a cache of this family would use: here the family
    // itself.
    EXPECT_FALSE(graphs().FindCircularCache(kRing + 1, &key));
    EXPECT_EQ(key, kRing + 1);
    CircularCache squatter;
    squatter.family = kRing;
    squatter.id = 1;
    // Key kRing + 1 is now held by a cache of family kRing, so preparing kRing + 1 must move on to
    // kRing + 2.
    graphs().circularCaches.emplace(kRing + 1, squatter);
    graphs().RegisterSprite(kRing + 1, 0, "img/ring.png", 0, 0, 8, 8, 0, 0, 0, 0, 1, 1, 0, AssetGroupSet{}, 0, 0, -1,
                            -1);
    graphs().PrepareCircularSpriteCaches(kRing + 1, 0, 1, 1, 0);
    EXPECT_TRUE(graphs().FindCircularCache(kRing + 1, &key));
    EXPECT_EQ(key, kRing + 2);
}

TEST_F(CircularCacheTest, OverrunningBlocksAreReported) {
    LogCapture log;
    // 61 cells of 16 make 976, wider than the 960 screen, so exactly one ERROR naming the region
    // is logged.
    graphs().PrepareCircularSpriteCaches(kRing, 0, 61, 1, 0);  // 976 wide
    ASSERT_EQ(log.Count("ERROR"), 1);
    EXPECT_TRUE(log.Contains("[0,0]-[976,12]"));
}

TEST_F(CircularCacheTest, RetrieveHitsMissesAndReplacesTheStalestCell) {
    // Two by two cells from y 24. In index order they are at (0,24), (16,24), (0,36) and (16,36),
    // as the retrieves below confirm.
    graphs().PrepareCircularSpriteCaches(kRing, 0, 2, 2, 24);
    CircularCache& cache = Cache(kRing);
    const int screen = CacheGraph();

    LogCapture log;
    // A miss draws one gauge at the cell's centre, (8,30), onto the cache screen. That cell's
    // staleness becomes 0, and the caller's rotation is passed through unchanged.
    CircularCache::Retrieved r = cache.Retrieve(50.0, 30.0);
    EXPECT_EQ(r.graphHandle, screen);
    EXPECT_EQ(r.rotation, 30.0);
    EXPECT_EQ((std::vector<int>{r.x1, r.y1, r.x2, r.y2}), (std::vector<int>{0, 24, 16, 36}));
    EXPECT_EQ(log.MessagesFrom("Retrieve"),
              (std::vector<std::string>{
                  "CACHE NO HIT FOR [50.00, 0.00]",
                  "the cache index = 0 (staleness 10000000). Trying to write circular sprite to: [0,24]"}));
    ASSERT_EQ(RecordedDraws().size(), 1u);
    const ExecutedDraw& gauge = RecordedDraws()[0];
    EXPECT_EQ(gauge.kind, ExecutedDraw::Kind::Gauge);
    EXPECT_EQ(gauge.drawTarget, screen);
    EXPECT_EQ(gauge.percentage, 50.0);
    EXPECT_EQ(gauge.startAngle, 0.0);
    EXPECT_EQ(gauge.x, 8.0);
    EXPECT_EQ(gauge.y, 30.0);
    EXPECT_EQ(cache.cells[0].staleness, 0);

    // Within 1e-5 on both values (the start angle is rotated by the caller).
    log.Clear();
    // 9e-6 is within the tolerance, so cell 0 is reused with nothing drawn and nothing logged.
    r = cache.Retrieve(50.0 + 9e-6, 123.0);
    EXPECT_EQ((std::vector<int>{r.x1, r.y1}), (std::vector<int>{0, 24}));
    EXPECT_EQ(r.rotation, 123.0);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(cache.cells[0].staleness, 1);
    EXPECT_EQ(RecordedDraws().size(), 1u);

    // Further than 1e-5 misses; the other three cells are invalid and equally stale,
    // so the lowest index of them is taken.
    r = cache.Retrieve(50.0 + 1.1e-5, 0.0);
    EXPECT_EQ((std::vector<int>{r.x1, r.y1}), (std::vector<int>{16, 24}));
    EXPECT_TRUE(log.Contains("  - closest perc: index 0 [50.00] v [50.00], delta 0.00001100"));
    EXPECT_TRUE(log.Contains("  - closest sAng: index 0 [0.00] v [0.00], delta 0.00000000"));
    // The next two misses fill cells 2 and 3, still in index order.
    r = cache.Retrieve(10.0, 0.0);
    EXPECT_EQ((std::vector<int>{r.x1, r.y1}), (std::vector<int>{0, 36}));
    r = cache.Retrieve(20.0, 0.0);
    EXPECT_EQ((std::vector<int>{r.x1, r.y1}), (std::vector<int>{16, 36}));

    // Ageing: the cell least recently used goes first.
    for (int i = 0; i < 3; ++i) graphs().AgeCircularCaches();
    cache.Retrieve(10.0, 0.0);  // cell 2 hit: staleness 1
    cache.Retrieve(50.0, 0.0);  // cell 0 hit
    cache.Retrieve(20.0, 0.0);  // cell 3 hit
    r = cache.Retrieve(77.0, 0.0);
    EXPECT_EQ((std::vector<int>{r.x1, r.y1}), (std::vector<int>{16, 24}));  // cell 1, staleness 3
    r = cache.Retrieve(88.0, 0.0);  // all at 1 or 0 now: the lowest index of staleness 1
    EXPECT_EQ((std::vector<int>{r.x1, r.y1}), (std::vector<int>{0, 24}));
}

// The cache screen is filled opaque first. A miss must clear only its own cell to transparent: the
// pixel right of the cell stays opaque and the one below keeps its colour. Blend mode, brightness,
// draw mode, draw target and drawScale must all come back to what they were before the gauge was
// drawn.
TEST_F(CircularCacheTest, MissClearsOnlyTheCellAndRestoresTheDrawState) {
    graphs().PrepareCircularSpriteCaches(kRing, 0, 2, 1, 0);
    test_support::FillScreen(CacheGraph(), 10, 20, 30, 255);
    kit::SetDrawBlendMode(2, 99);
    kit::SetDrawBright(1, 2, 3);
    kit::SetDrawMode(kit::kDrawModeBilinear);
    DrawGlobalsNow().drawScale = 0.25;
    const CircularCache::Retrieved r = Cache(kRing).Retrieve(40.0, 0.0);
    const test_support::Pixels px = test_support::ReadBack(CacheGraph());
    EXPECT_EQ(px.at(r.x1 + 1, r.y1 + 1)[3], 0);
    EXPECT_EQ(px.at(r.x2 - 1, r.y2 - 1)[3], 0);
    EXPECT_EQ(px.at(r.x2, r.y1)[3], 255);
    EXPECT_EQ(px.at(r.x1, r.y2)[0], 10);
    int mode = 0, param = 0, red = 0, green = 0, blue = 0;
    kit::GetDrawBlendMode(&mode, &param);
    kit::GetDrawBright(&red, &green, &blue);
    EXPECT_EQ((std::vector<int>{mode, param, red, green, blue}), (std::vector<int>{2, 99, 1, 2, 3}));
    EXPECT_EQ(kit::GetDrawMode(), kit::kDrawModeBilinear);
    EXPECT_EQ(kit::GetDrawScreen(), kit::kBackBuffer);
    EXPECT_EQ(DrawGlobalsNow().drawScale, 0.25);
}

// After RecreateScreens the cached contents are gone. The next retrieve misses, refers to the new
// screen handle, and leaves the other cell marked kForgotten.
TEST_F(CircularCacheTest, NewScreenOrNewSpriteImageInvalidatesEveryCell) {
    graphs().PrepareCircularSpriteCaches(kRing, 0, 2, 1, 0);
    CircularCache& cache = Cache(kRing);
    cache.Retrieve(40.0, 0.0);
    cache.Retrieve(60.0, 0.0);
    RecordedDraws().clear();
    graphs().RecreateScreens();
    LogCapture log;
    const CircularCache::Retrieved r = cache.Retrieve(40.0, 0.0);
    EXPECT_EQ(r.graphHandle, CacheGraph());
    EXPECT_TRUE(log.Contains("CACHE NO HIT FOR [40.00, 0.00]"));
    EXPECT_EQ(cache.cells[1].staleness, CircularCache::kForgotten);

    // The sprite's image is taken at drawing time, not at preparation.
    SpriteInfo& sprite = graphs().spriteInfoTable[graphs().FindSprite(kRing, 0)->index];
    // Replacing the sprite's image makes the next retrieve miss again and draw from the new image.
    // Afterwards the image is deleted and the handle reset, so the fixture does not keep a dead
    // handle.
    sprite.graphHandle = test_support::SolidImage(16, 12, 255, 255, 255, 255);
    log.Clear();
    RecordedDraws().clear();
    cache.Retrieve(40.0, 0.0);
    EXPECT_TRUE(log.Contains("CACHE NO HIT FOR [40.00, 0.00]"));
    ASSERT_EQ(RecordedDraws().size(), 1u);
    EXPECT_EQ(RecordedDraws()[0].image, sprite.graphHandle);
    kit::DeleteImage(sprite.graphHandle);
    sprite.graphHandle = -1;
}

}  // namespace
