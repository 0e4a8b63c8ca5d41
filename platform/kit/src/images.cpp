// Images, views and screens: loading (synchronous or on the loader thread),
// derivation, deletion, draw targets and read-back.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

#include "kit/files.h"
#include "kit/graphics.h"
#include "kit/time.h"
#include "kit/log.h"
#include "raster_frames.h"
#include "render_core.h"

namespace kit::detail {
namespace {

// Records indexed by handle minus kHandleBase. A root owns its surface, and a view reuses its
// root's surface through its x, y offset. Records are only ever appended, and a deleted one stays
// behind with alive false, so a handle is never reused. Appending can move the vector, which
// invalidates references taken before a NewRecord call.
std::vector<ImageRecord> g_images;
// Read when each load starts: a queued job carries its own copy, so changing this later does not
// change a load already in flight.
bool g_premultipliedLoad = true;
// When set, LoadImage queues a job for the loader thread and returns a handle at once instead of
// decoding.
bool g_asyncLoad = false;

// Straight RGBA to premultiplied, truncating as the conversion always has.
void Premultiply(uint8_t* p, size_t pixels) {
    // Alpha is left unchanged. For example (200, 100, 50, 128) becomes (100, 50, 25, 128), since
    // 200 * 128 / 255 = 100.4 truncates to 100.
    for (size_t i = 0; i < pixels; ++i, p += 4) {
        unsigned a = p[3];
        p[0] = static_cast<uint8_t>(p[0] * a / 255);
        p[1] = static_cast<uint8_t>(p[1] * a / 255);
        p[2] = static_cast<uint8_t>(p[2] * a / 255);
    }
}

// Only the characters of s are lowered, so the suffix must be given in lower case to match.
bool EndsWithNoCase(const std::string& s, const char* suffix) {
    size_t n = std::strlen(suffix);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; ++i) {
        if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != suffix[i]) return false;
    }
    return true;
}

// Frees the converted surface whose pixels a decoded image hands on.
struct SurfaceFree {
    // Lets Decoded own the surface through a unique_ptr, so every early return frees it.
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};

// The result of one decode. It is built on the loader thread, passed through Loader::results and
// consumed by Upload on the main thread. ok with no rgba means only the size was read.
struct Decoded {
    int index = -1;
    PixelSpans spans;
    bool ok = false;
    int w = 0, h = 0;
    // Tightly packed RGBA rows (a 32-bit surface's pitch is its width times
    // four), or none when only the size was asked for.
    std::unique_ptr<SDL_Surface, SurfaceFree> rgba;
    std::string path;
    std::string error;
    // Returns null for a size-only decode, so MakeSurface then receives no pixels.
    const uint8_t* pixels() const { return rgba ? static_cast<const uint8_t*>(rgba->pixels) : nullptr; }
};

// Example: bytes 00 00 00 0D give 13, the length an IHDR chunk must have.
uint32_t BigEndian32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// What a size-only read of a file found.
enum class PngCheck { NotPng, Sound, Damaged };

// Reads a PNG's size from its header and checks the file's chunk structure
// and every chunk's checksum without inflating the pixels: a file cut inside
// a chunk or altered is refused as a full decode would refuse it.
PngCheck CheckPng(const std::string& path, int* w, int* h) {
    static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    constexpr size_t kChunkOverhead = 12;  // length, type and checksum
    constexpr uint32_t kHeaderLength = 13;
    std::ifstream in(path, std::ios::binary);
    if (!in) return PngCheck::NotPng;
    // The whole file is read into memory. Decode has already refused files over
    // kMaxImageFileBytes, which bounds this read.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < sizeof kSignature || std::memcmp(bytes.data(), kSignature, sizeof kSignature) != 0)
        return PngCheck::NotPng;
    size_t at = sizeof kSignature;
    bool sawHeader = false, sawData = false;
    // A chunk needs at least its 12 fixed bytes. Fewer trailing bytes end the loop and are judged
    // by the final return.
    while (at + kChunkOverhead <= bytes.size()) {
        const uint32_t length = BigEndian32(&bytes[at]);
        // Written as a subtraction so that a huge length cannot overflow at + length. The loop
        // condition keeps the right-hand side non-negative.
        if (length > bytes.size() - at - kChunkOverhead) return PngCheck::Damaged;
        const uint8_t* type = &bytes[at + 4];
        const uint8_t* data = type + 4;
        // As the PNG format defines it, the checksum covers the type and data (length + 4 bytes)
        // but not the length field.
        const uint32_t crc = SDL_crc32(0, type, length + 4);
        if (crc != BigEndian32(data + length)) return PngCheck::Damaged;
        // Advancing first is harmless: type and data still point into bytes, which is not
        // modified.
        at += kChunkOverhead + length;
        // The first chunk must be a 13-byte IHDR, or the file counts as damaged.
        if (!sawHeader) {
            if (std::memcmp(type, "IHDR", 4) != 0 || length != kHeaderLength) return PngCheck::Damaged;
            const uint32_t width = BigEndian32(data), height = BigEndian32(data + 4);
            // A zero size or one above INT_MAX cannot be stored in the int outputs.
            if (width == 0 || height == 0 || width > 0x7fffffffu || height > 0x7fffffffu) return PngCheck::Damaged;
            *w = static_cast<int>(width);
            *h = static_cast<int>(height);
            sawHeader = true;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            sawData = true;
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            // An end chunk before any data chunk is damaged, not sound.
            return sawData ? PngCheck::Sound : PngCheck::Damaged;
        }
    }
    // Decoding stops once the pixels are read, so a file that ends after
    // whole data chunks loads without its end chunk.
    return sawData ? PngCheck::Sound : PngCheck::Damaged;
}

// Thread-safe: touches no kit state. With sizeOnly (a backend that takes no
// pixels) a PNG is only checked and measured; other files are decoded whole
// (so a damaged one fails as under GL), without a converted copy.
Decoded Decode(const std::string& path, bool premultiply, bool sizeOnly) {
    Decoded d;
    d.path = path;
    // Refuses oversized files before any bytes are read, on both the size-only and the full path.
    if (GetFileSize(path) > static_cast<int64_t>(kMaxImageFileBytes)) {
        d.error = "image file larger than " + std::to_string(kMaxImageFileBytes) + " bytes";
        return d;
    }
    // Only a PNG can be measured without decoding. NotPng falls through to a full IMG_Load.
    if (sizeOnly) {
        switch (CheckPng(path, &d.w, &d.h)) {
        case PngCheck::Sound:
            d.ok = true;
            return d;
        case PngCheck::Damaged:
            d.error = "damaged PNG file";
            return d;
        case PngCheck::NotPng:
            break;
        }
    }
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) {
        d.error = IMG_GetError();
        return d;
    }
    d.w = loaded->w;
    d.h = loaded->h;
    // A non-PNG read for its size only is decoded whole and then discarded, so a broken file still
    // fails here.
    if (sizeOnly) {
        SDL_FreeSurface(loaded);
        d.ok = true;
        return d;
    }
    // A file decoded straight to packed RGBA is used as it is: converting it
    // would hold a second copy of the whole picture for nothing.
    if (loaded->format->format == SDL_PIXELFORMAT_ABGR8888 && loaded->pitch == loaded->w * 4 &&
        !SDL_MUSTLOCK(loaded) && !SDL_HasColorKey(loaded)) {
        // The surface is adopted as it is. It is not freed here because d.rgba now owns it.
        d.rgba.reset(loaded);
    } else {
        // The original is freed whether or not conversion worked. A failed conversion leaves rgba
        // null, which the next check catches.
        d.rgba.reset(SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0));
        SDL_FreeSurface(loaded);
    }
    // Callers index rows as y * w * 4 and copy w * h * 4 bytes, so padded rows or a surface that
    // needs locking are refused.
    if (!d.rgba || d.rgba->pitch != d.w * 4 || SDL_MUSTLOCK(d.rgba.get())) {
        d.error = d.rgba ? "unexpected row layout" : SDL_GetError();
        d.rgba.reset();
        return d;
    }
    // Spans depend only on alpha, which premultiplying leaves unchanged, so the order of these two
    // steps does not affect the spans.
    if (premultiply) Premultiply(static_cast<uint8_t*>(d.rgba->pixels), static_cast<size_t>(d.w) * d.h);
    // Computed here so this per-pixel scan also runs off the main thread for async loads.
    d.spans = FindPixelSpans(d.pixels(), d.w, d.h);
    d.ok = true;
    return d;
}

// The loader thread: decodes files in request order; the main thread uploads.
struct Loader {
    // Guards jobs, results, busy and stop. wake tells the thread a job or stop has arrived, and
    // done tells the main thread a result is ready.
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable done;
    struct Job {
        int index;
        std::string path;
        bool premultiply;
        bool sizeOnly;
    };
    std::deque<Job> jobs;
    std::deque<Decoded> results;
    // Without busy, a waiter could see an empty queue and no results while a decode is still
    // running, and stop waiting too early.
    int busy = 0;  // jobs taken but not finished
    bool stop = false;
    std::thread thread;

    void Run() {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(mutex);
                // The predicate re-checks after spurious wakeups. stop wins even over queued jobs.
                wake.wait(lock, [this] { return stop || !jobs.empty(); });
                if (stop) return;
                job = std::move(jobs.front());
                jobs.pop_front();
                ++busy;
            }
            // Decoding runs unlocked, so the main thread can queue jobs and take results
            // meanwhile.
            Decoded d = Decode(job.path, job.premultiply, job.sizeOnly);
            // Decode does not know which record it serves, so the index is attached here.
            d.index = job.index;
            {
                std::lock_guard lock(mutex);
                results.push_back(std::move(d));
                // The push and the decrement happen under one lock, so a waiter sees the result
                // and the idle state together.
                --busy;
            }
            done.notify_all();
        }
    }
} g_loader;

// Per record: a screen with alpha that holds nothing since it was made or
// cleared. Kept beside the records, as only screens use it.
std::vector<bool> g_blank;

// The back buffer's last clear, while nothing has been drawn into it since:
// its colour (0xRRGGBB) and the buffer's size then.
struct BackBufferClear {
    // Cleared by NoteDrawInto on the back buffer and by ShutdownImages, and set only by
    // ClearDrawScreen.
    bool valid = false;
    // Example: a background of (1, 0.5, 0) is stored as 0xFF8000, since 0.5 * 255 + 0.5 = 128.
    unsigned colour = 0;
    int w = 0, h = 0;
} g_backBufferClear;

// Images with pixel spans by the GL name of their surface, for the batch
// (which knows its texture, not its image).
std::unordered_map<GLuint, int> g_spansOfTexture;

// g_blank grows in step with g_images so the two share indices. The returned index is the handle
// minus kHandleBase.
int NewRecord() {
    g_images.emplace_back();
    g_blank.push_back(false);
    return static_cast<int>(g_images.size()) - 1;
}

// Checks only the range. Whether the record is alive is left to the caller.
int IndexOf(int handle) {
    int i = handle - kHandleBase;
    if (i < 0 || i >= static_cast<int>(g_images.size())) return -1;
    return i;
}

// Main thread only, since it creates the surface. It is fed by FinishAsyncLoads with decodes in
// the order the loader finished them.
void Upload(Decoded& d) {
    ImageRecord& rec = g_images[d.index];
    // DeleteImage has marked the record dead; the decoded pixels are simply dropped with d.
    if (!rec.alive) return;  // deleted while loading
    rec.pending = false;
    // A size-only decode passes null pixels, so the surface is made at the right size with no
    // contents.
    if (!d.ok || !MakeSurface(rec.surface, d.w, d.h, d.pixels(), false)) {
        // The handle given out becomes invalid, as a failed load leaves it.
        LogMessage(LogLevel::Error, "kit::LoadImage", "image could not be loaded: %s (%s)", d.path.c_str(),
                   d.error.c_str());
        rec.alive = false;
        return;
    }
    rec.w = d.w;
    rec.h = d.h;
    rec.spans = std::move(d.spans);
    // Size-only decodes have empty spans and are not registered, so SpansOfTexture returns null
    // for them.
    if (!rec.spans.empty()) g_spansOfTexture[rec.surface.tex] = d.index;
}

// After ShutdownImages has joined the thread it is no longer joinable, so a later async load
// starts a fresh one with stop reset.
void StartLoader() {
    if (!g_loader.thread.joinable()) {
        g_loader.stop = false;
        g_loader.thread = std::thread([] { g_loader.Run(); });
    }
}

// Fills a fresh record as its own root. On failure the record stays as a dead slot and -1 is
// returned.
int FinishRoot(int index, int w, int h, const uint8_t* pixels, bool premultiplied, bool screen, bool alpha,
               TexelFormat format = TexelFormat::Rgba8) {
    ImageRecord& rec = g_images[index];
    rec.alive = true;
    rec.isScreen = screen;
    rec.root = index;
    rec.x = rec.y = 0;
    rec.w = w;
    rec.h = h;
    rec.surface.format = format;
    if (!MakeSurface(rec.surface, w, h, pixels, screen)) {
        rec.alive = false;
        LogMessage(LogLevel::Error, "kit::MakeImage", "could not create a %d x %d surface", w, h);
        return -1;
    }
    rec.surface.premultiplied = premultiplied;
    rec.surface.hasAlpha = alpha;
    rec.spans = {};
    // Spans are kept only for RGBA images given pixels. Screens and coverage images get none, so
    // TrimTransparentEdges never applies to them.
    if (pixels != nullptr && !screen && format == TexelFormat::Rgba8) {
        rec.spans = FindPixelSpans(pixels, w, h);
        g_spansOfTexture[rec.surface.tex] = index;
    }
    // A screen with alpha starts transparent black, one without starts opaque black. Only the
    // former counts as blank.
    if (screen) ClearSurface(rec.surface, 0, 0, 0, alpha ? 0.0f : 1.0f);
    g_blank[index] = screen && alpha;
    return HandleOf(index);
}

}  // namespace

// Per row, colour holds the first and last column with any alpha ({w, -1} when the row has none).
// opaqueRuns holds the row's maximal runs of alpha 255, from opaqueStart[y] up to opaqueStart[y +
// 1]. colourBlocks holds one bit per kClearBlock columns that contain colour, packed into
// blockWords 64-bit words per row.
PixelSpans FindPixelSpans(const uint8_t* rgba, int w, int h) {
    PixelSpans out;
    if (rgba == nullptr) return out;
    out.colour.assign(static_cast<size_t>(h), RowSpan{w, -1});
    out.opaqueStart.reserve(static_cast<size_t>(h) + 1);
    // Blocks are the width divided by kClearBlock, rounded up; words are that divided by 64,
    // rounded up.
    const int blocks = (w + PixelSpans::kClearBlock - 1) / PixelSpans::kClearBlock;
    out.blockWords = (blocks + 63) / 64;
    out.colourBlocks.assign(static_cast<size_t>(out.blockWords) * h, 0);
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = rgba + static_cast<size_t>(y) * w * 4;
        out.opaqueStart.push_back(static_cast<uint32_t>(out.opaqueRuns.size()));
        RowSpan& span = out.colour[static_cast<size_t>(y)];
        int runFirst = -1;
        for (int x = 0; x < w; ++x) {
            const uint8_t alpha = row[x * 4 + 3];
            if (alpha != 0) {
                span.first = std::min(span.first, x);
                span.last = x;
                const int block = x / PixelSpans::kClearBlock;
                out.colourBlocks[static_cast<size_t>(y) * out.blockWords + block / 64] |= uint64_t{1} << (block % 64);
            }
            // Example: alphas 255, 255, 0, 255 give the runs {0, 1} and {3, 3}. The last run is
            // closed after the loop.
            if (alpha == 255 && runFirst < 0) runFirst = x;
            if (alpha != 255 && runFirst >= 0) {
                out.opaqueRuns.push_back({runFirst, x - 1});
                runFirst = -1;
            }
        }
        if (runFirst >= 0) out.opaqueRuns.push_back({runFirst, w - 1});
    }
    // The final entry bounds the last row's runs, so RowOpaque can always read y + 1.
    out.opaqueStart.push_back(static_cast<uint32_t>(out.opaqueRuns.size()));
    out.opaqueRuns.shrink_to_fit();
    return out;
}

// True only when a single run covers all of [x0, x1]. Rows outside the image, or an image with no
// spans, give false.
bool PixelSpans::RowOpaque(int y, int x0, int x1) const {
    if (y < 0 || static_cast<size_t>(y) + 1 >= opaqueStart.size()) return false;
    for (uint32_t i = opaqueStart[static_cast<size_t>(y)]; i < opaqueStart[static_cast<size_t>(y) + 1]; ++i) {
        if (opaqueRuns[i].first <= x0 && opaqueRuns[i].last >= x1) return true;
    }
    return false;
}

// Works at block granularity, so colour anywhere in a touched block counts even if it lies outside
// [x0, x1]. The answer can be false when the range is clear, but true only when it is. Rows
// outside the image are not clear.
bool PixelSpans::RowClear(int y, int x0, int x1) const {
    if (y < 0 || static_cast<size_t>(y) >= colour.size()) return false;
    const RowSpan& span = colour[static_cast<size_t>(y)];
    // A row with no colour, or a range wholly beside its coloured span, needs no look at the
    // blocks.
    if (span.first > span.last || x1 < span.first || x0 > span.last) return true;
    const uint64_t* row = colourBlocks.data() + static_cast<size_t>(y) * blockWords;
    for (int block = std::max(x0, 0) / kClearBlock; block <= x1 / kClearBlock && block < blockWords * 64; ++block) {
        if (row[block / 64] & (uint64_t{1} << (block % 64))) return false;
    }
    return true;
}

// The map may hold a texture name that has since been freed or reused, so the record must still be
// alive and hold that same texture.
const PixelSpans* SpansOfTexture(GLuint tex) {
    const auto found = g_spansOfTexture.find(tex);
    if (found == g_spansOfTexture.end()) return nullptr;
    const ImageRecord& rec = g_images[static_cast<size_t>(found->second)];
    if (!rec.alive || rec.surface.tex != tex || rec.spans.empty()) return nullptr;
    return &rec.spans;
}

std::vector<ImageRecord>& Images() { return g_images; }

int MakeCoverageImage(int width, int height, const uint8_t* coverage) {
    if (!RendererReady() || width < 1 || height < 1 || !coverage) return -1;
    // Coverage data is treated as premultiplied with alpha, and it gets no spans because its
    // format is not Rgba8.
    return FinishRoot(NewRecord(), width, height, coverage, true, false, true, TexelFormat::Coverage8);
}

// Returns dead and out-of-range handles as null, and does not wait for a pending load.
ImageRecord* Record(int handle) {
    int i = IndexOf(handle);
    if (i < 0 || !g_images[i].alive) return nullptr;
    return &g_images[i];
}

// Waiting, each image is uploaded (and its decoded copy freed) as soon as it
// is decoded, not once all are: the decoded copies of a whole group would
// otherwise all be held at once beside their uploads.
void FinishAsyncLoads(bool wait) {
    for (;;) {
        std::deque<Decoded> ready;
        bool idle = false;
        {
            std::unique_lock lock(g_loader.mutex);
            // The loader is idle when nothing is queued and nothing is being decoded, so no more
            // results can arrive.
            const auto loaderIdle = [] { return g_loader.jobs.empty() && g_loader.busy == 0; };
            if (wait) g_loader.done.wait(lock, [&] { return !g_loader.results.empty() || loaderIdle(); });
            // All finished results are taken under the lock and uploaded outside it, so the loader
            // keeps decoding during uploads.
            ready.swap(g_loader.results);
            idle = loaderIdle();
        }
        for (Decoded& d : ready) Upload(d);
        // Without waiting, one pass collects what is already done and returns.
        if (!wait || idle) return;
    }
}

// A pending root makes it wait for the whole loader queue, not just this image. The record is then
// fetched again because a failed upload may have made it dead.
ImageRecord* ReadyRecord(int handle) {
    ImageRecord* rec = Record(handle);
    if (!rec) return nullptr;
    ImageRecord* root = &g_images[rec->root];
    if (root->pending) {
        FinishAsyncLoads(true);
        rec = Record(handle);
        if (!rec) return nullptr;
    }
    return rec;
}

void NoteDrawInto(int handle) {
    if (handle == kBackBuffer) g_backBufferClear.valid = false;
    // The flag is kept on the root, which a view shares, so drawing into a view also unmarks its
    // root.
    if (const ImageRecord* rec = Record(handle)) g_blank[rec->root] = false;
}

Surface& RootSurface(const ImageRecord& rec) { return g_images[rec.root].surface; }

// For a view it returns the root's surface and the view's rectangle within it, after waiting for a
// pending load.
Surface* SurfaceOf(int handle, int* x, int* y, int* w, int* h) {
    if (handle == kBackBuffer) {
        Surface& b = BackBuffer();
        *x = *y = 0;
        *w = b.w;
        *h = b.h;
        return &b;
    }
    ImageRecord* rec = ReadyRecord(handle);
    if (!rec) return nullptr;
    *x = rec->x;
    *y = rec->y;
    *w = rec->w;
    *h = rec->h;
    return &RootSurface(*rec);
}

// The loader is stopped before the records are touched: stop and the cleared queue are set under
// the lock, then the join ensures no decode is still writing results, which are then cleared
// without the lock. Only roots free surfaces, since views share them. Records stay in place but
// dead, so old handles keep failing.
void ShutdownImages() {
    g_backBufferClear = {};
    {
        std::lock_guard lock(g_loader.mutex);
        g_loader.stop = true;
        g_loader.jobs.clear();
    }
    g_loader.wake.notify_all();
    if (g_loader.thread.joinable()) g_loader.thread.join();
    g_loader.results.clear();
    g_loader.busy = 0;
    for (ImageRecord& rec : g_images) {
        if (rec.alive && rec.root == static_cast<int>(&rec - g_images.data())) FreeSurface(rec.surface);
        rec.alive = false;
        rec.views.clear();
    }
}

}  // namespace kit::detail

namespace kit {

using namespace detail;

// Affects later LoadImage and MakeImageFromRgba calls, not images already made or already queued.
int SetPremultipliedLoad(bool on) {
    g_premultipliedLoad = on;
    return 0;
}

bool GetPremultipliedLoad() { return g_premultipliedLoad; }

int SetAsyncLoad(bool on) {
    g_asyncLoad = on;
    return 0;
}

bool GetAsyncLoad() { return g_asyncLoad; }

// Under virtual time a load must not race the clock: the frame on which it
// is seen finished would then depend on the machine's speed. Asking waits
// for the loader instead, so runs stay frame-for-frame repeatable.
int CountPendingLoads() {
    // Before initialisation there are no loads to count.
    if (!RendererReady()) return 0;
    // Under real time this only collects loads that have already finished.
    FinishAsyncLoads(IsVirtualTime());
    int n = 0;
    for (const ImageRecord& rec : g_images) n += (rec.alive && rec.pending) ? 1 : 0;
    return n;
}

// A view reports its root's state, since only the root is loaded.
int CheckLoadPending(int handle) {
    FinishAsyncLoads(IsVirtualTime());
    ImageRecord* rec = Record(handle);
    if (!rec) return -1;
    return g_images[rec->root].pending ? 1 : 0;
}

// Needs no renderer and creates no record. It always fully decodes and returns straight (not
// premultiplied) RGBA.
int ReadImageFile(const char* path, int* width, int* height, std::vector<uint8_t>* rgba) {
    if (!path || !*path || !rgba) return -1;
    const Decoded d = Decode(path, false, false);
    if (!d.ok || !d.rgba) return -1;
    const auto* first = static_cast<const uint8_t*>(d.rgba->pixels);
    rgba->assign(first, first + static_cast<size_t>(d.w) * d.h * 4);
    if (width) *width = d.w;
    if (height) *height = d.h;
    return 0;
}

int LoadImage(const char* path) {
    if (!RendererReady()) {
        LogMessage(LogLevel::Error, "kit::LoadImage", "the kit is not initialised: %s", path ? path : "(null)");
        return -1;
    }
    if (!path || !*path) {
        LogMessage(LogLevel::Error, "kit::LoadImage", "empty image path");
        return -1;
    }
    std::string p(path);
    // Refused by extension alone, before the file is opened.
    if (EndsWithNoCase(p, ".dds")) {
        LogMessage(LogLevel::Error, "kit::LoadImage", "DDS images are not supported: %s", path);
        return -1;
    }
    if (g_asyncLoad) {
        // Opening the file now lets a missing file fail with -1 at once. Other failures only
        // appear later in Upload, which makes the handle dead.
        SDL_RWops* probe = SDL_RWFromFile(path, "rb");
        if (!probe) {
            LogMessage(LogLevel::Error, "kit::LoadImage", "image file not found: %s", path);
            return -1;
        }
        SDL_RWclose(probe);
        int index = NewRecord();
        ImageRecord& rec = g_images[index];
        rec.alive = true;
        rec.pending = true;
        rec.root = index;
        // Set now so the record reflects the mode that was current when the load was asked for.
        rec.surface.premultiplied = g_premultipliedLoad;
        StartLoader();
        {
            std::lock_guard lock(g_loader.mutex);
            // A backend that takes no pixels only needs the size.
            g_loader.jobs.push_back({index, p, g_premultipliedLoad, !Backend().takesPixels});
        }
        g_loader.wake.notify_one();
        return HandleOf(index);
    }
    Decoded d = Decode(p, g_premultipliedLoad, !Backend().takesPixels);
    if (!d.ok) {
        LogMessage(LogLevel::Error, "kit::LoadImage", "image could not be loaded: %s (%s)", path, d.error.c_str());
        return -1;
    }
    // Files are always marked as having alpha, whatever their format.
    return FinishRoot(NewRecord(), d.w, d.h, d.pixels(), g_premultipliedLoad, false, true);
}

// Pixels already premultiplied are used as given. Straight pixels are premultiplied into a copy
// when premultiplied loading is on, so the caller's buffer is never changed. Otherwise they stay
// straight.
int MakeImageFromRgba(int width, int height, const uint8_t* rgba, bool alreadyPremultiplied) {
    if (!RendererReady() || width < 1 || height < 1 || !rgba) return -1;
    bool premultiplied = alreadyPremultiplied || g_premultipliedLoad;
    if (!alreadyPremultiplied && g_premultipliedLoad) {
        std::vector<uint8_t> copy(rgba, rgba + static_cast<size_t>(width) * height * 4);
        Premultiply(copy.data(), static_cast<size_t>(width) * height);
        return FinishRoot(NewRecord(), width, height, copy.data(), true, false, true);
    }
    return FinishRoot(NewRecord(), width, height, rgba, premultiplied, false, true);
}

// Views of views are flattened onto the root by adding offsets. For example, a view at (10, 20)
// derived at (5, 5) becomes a view at (15, 25) of the root.
int DeriveImage(int x, int y, int width, int height, int source) {
    ImageRecord* src = Record(source);
    if (!src || width < 1 || height < 1) return -1;
    ImageRecord* root = &g_images[src->root];
    if (root->pending) {
        FinishAsyncLoads(true);
        src = Record(source);
        if (!src) return -1;
    }
    // Bounds are checked against the source view's own size, not the root's.
    if (x < 0 || y < 0 || x + width > src->w || y + height > src->h) {
        LogMessage(LogLevel::Error, "kit::DeriveImage", "(%d, %d, %d x %d) lies outside the %d x %d source", x, y,
                   width, height, src->w, src->h);
        return -1;
    }
    // Copied before NewRecord because src may point into memory that the append moves.
    int srcRoot = src->root;
    int sx = src->x, sy = src->y;
    int index = NewRecord();  // may move the records
    ImageRecord& rec = g_images[index];
    rec.alive = true;
    rec.root = srcRoot;
    rec.x = sx + x;
    rec.y = sy + y;
    rec.w = width;
    rec.h = height;
    // Registering with the root lets DeleteImage on the root kill this view too.
    g_images[srcRoot].views.push_back(index);
    return HandleOf(index);
}

int DeleteImage(int handle) {
    ImageRecord* rec = Record(handle);
    if (!rec) return -1;
    // Batched draws that still use this texture must be drawn before it is freed.
    Flush();
    int index = handle - kHandleBase;
    // Deleting a root kills every view of it, and a view that was the draw target falls back to
    // the back buffer. Deleting a view only marks that view dead.
    if (rec->root == index) {
        for (int v : rec->views) {
            g_images[v].alive = false;
            if (State().target == HandleOf(v)) State().target = kBackBuffer;
        }
        rec->views.clear();
        rec->views.shrink_to_fit();
        rec->spans = {};
        g_spansOfTexture.erase(rec->surface.tex);
        FreeSurface(rec->surface);
    }
    rec->alive = false;
    if (State().target == handle) State().target = kBackBuffer;
    return 0;
}

// Reports the view's rectangle size, and waits for a pending load first.
int GetImageSize(int handle, int* width, int* height) {
    int x, y, w, h;
    if (!SurfaceOf(handle, &x, &y, &w, &h)) return -1;
    if (width) *width = w;
    if (height) *height = h;
    return 0;
}

bool IsImageAlive(int handle) { return Record(handle) != nullptr; }

bool IsScreenBlank(int handle) {
    const ImageRecord* rec = Record(handle);
    return rec != nullptr && rec->isScreen && g_blank[rec->root];
}

// Compares only the low 24 bits of colour. A back buffer resized since the clear no longer
// matches.
bool IsBackBufferClearedTo(unsigned colour) {
    int w = 0, h = 0;
    if (!g_backBufferClear.valid || GetImageSize(kBackBuffer, &w, &h) != 0) return false;
    return g_backBufferClear.colour == (colour & 0xFFFFFF) && g_backBufferClear.w == w && g_backBufferClear.h == h;
}

// Only roots count, since views share their root's texels. The back buffer is counted as a screen
// at four bytes per texel.
ImageMemory GetImageMemory() {
    ImageMemory memory;
    for (size_t i = 0; i < g_images.size(); ++i) {
        const ImageRecord& rec = g_images[i];
        if (!rec.alive || rec.root != static_cast<int>(i)) continue;
        const int64_t bytes = int64_t{rec.w} * rec.h * BytesPerTexel(rec.surface.format);
        if (rec.isScreen) {
            ++memory.screens;
            memory.screenBytes += bytes;
        } else {
            ++memory.images;
            memory.imageBytes += bytes;
        }
    }
    int w = 0, h = 0;
    if (RendererReady() && GetImageSize(kBackBuffer, &w, &h) == 0) {
        ++memory.screens;
        memory.screenBytes += int64_t{w} * h * 4;
    }
    return memory;
}

int MakeScreen(int width, int height, bool withAlpha) {
    if (!RendererReady() || width < 1 || height < 1) return -1;
    // A new screen holds no pixels and is marked premultiplied.
    return FinishRoot(NewRecord(), width, height, nullptr, true, true, withAlpha);
}

int SetDrawScreen(int handle) {
    if (handle != kBackBuffer) {
        ImageRecord* rec = Record(handle);
        // Only a root screen can be a target. A view or a loaded image is refused.
        if (!rec || !rec->isScreen || rec->root != handle - kHandleBase) return -1;
    }
    State().target = handle;
    return 0;
}

int GetDrawScreen() { return State().target; }

int ClearDrawScreen() {
    if (!RendererReady()) return -1;
    int x, y, w, h;
    Surface* s = SurfaceOf(State().target, &x, &y, &w, &h);
    if (!s) return -1;
    // Screens with alpha clear to transparent and become blank. The back buffer and screens
    // without alpha clear to the opaque background colour.
    if (s->hasAlpha && s != &BackBuffer()) {
        ClearSurface(*s, 0, 0, 0, 0);
        if (const ImageRecord* rec = Record(State().target)) g_blank[rec->root] = true;
    } else {
        float r, g, b;
        BackgroundColour(&r, &g, &b);
        ClearSurface(*s, r, g, b, 1);
        // Only the back buffer remembers its clear colour, for IsBackBufferClearedTo.
        if (State().target == kBackBuffer) {
            auto byte = [](float v) { return static_cast<unsigned>(v * 255.0f + 0.5f); };
            g_backBufferClear = {true, (byte(r) << 16) | (byte(g) << 8) | byte(b), s->w, s->h};
        }
    }
    return 0;
}

int ReadBackRgba(int handle, std::vector<uint8_t>* rgba, int* width, int* height) {
    if (!RendererReady() || !rgba) return -1;
    int x, y, w, h;
    Surface* s = SurfaceOf(handle, &x, &y, &w, &h);
    if (!s) return -1;
    // The order matters: pending batched draws are flushed, a back buffer is resolved, and held
    // copies touching the surface are drawn before the read, so the pixels include every draw made
    // so far.
    Flush();
    if (s == &BackBuffer()) ResolveBackBuffer();
    DrawHeldCopiesTouching(*s);
    NoteReadBack(*s);
    // Reads only the view's rectangle within the root surface.
    rgba->assign(static_cast<size_t>(w) * h * 4, 0);
    // On failure the vector is left empty and the sizes are not written.
    if (!Backend().readPixels(*s, x, y, w, h, rgba->data())) {
        rgba->clear();
        LogMessage(LogLevel::Warning, "kit::ReadBackRgba", "no pixels to read under the %s renderer",
                   Backend().name);
        return -1;
    }
    if (width) *width = w;
    if (height) *height = h;
    return 0;
}

namespace {

// A write-only stream that collects what it is given, so a PNG can be encoded
// in memory and then written whole through the safe writer.
SDL_RWops* OpenGrowingBuffer(std::string* bytes) {
    // The string must outlive the stream. Seeking fails and reading returns nothing, so only
    // writers that write straight through can use it. Closing frees the stream but not the string.
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return nullptr;
    rw->hidden.unknown.data1 = bytes;
    rw->size = [](SDL_RWops* ctx) -> Sint64 {
        return static_cast<Sint64>(static_cast<std::string*>(ctx->hidden.unknown.data1)->size());
    };
    rw->seek = [](SDL_RWops*, Sint64, int) -> Sint64 { return -1; };
    rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    // Each write appends everything it is given and reports every item as written.
    rw->write = [](SDL_RWops* ctx, const void* data, size_t size, size_t count) -> size_t {
        static_cast<std::string*>(ctx->hidden.unknown.data1)->append(static_cast<const char*>(data), size * count);
        return count;
    };
    rw->close = [](SDL_RWops* ctx) -> int {
        SDL_FreeRW(ctx);
        return 0;
    };
    return rw;
}

}  // namespace

int SaveImagePng(int handle, const char* path, bool withAlpha) {
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    if (!path || ReadBackRgba(handle, &px, &w, &h) != 0) return -1;
    // surf wraps px without copying, so px must outlive it, which it does until the function
    // returns.
    SDL_Surface* surf = SDL_CreateRGBSurfaceWithFormatFrom(px.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_ABGR8888);
    if (!surf) return -1;
    // Without alpha the pixels are converted to RGB24, which drops the alpha channel.
    SDL_Surface* out = withAlpha ? surf : SDL_ConvertSurfaceFormat(surf, SDL_PIXELFORMAT_RGB24, 0);
    std::string png;
    SDL_RWops* buffer = out ? OpenGrowingBuffer(&png) : nullptr;
    // The last argument hands the stream to the encoder to close, and its close frees it.
    int rc = buffer ? IMG_SavePNG_RW(out, buffer, 1) : -1;
    if (out && out != surf) SDL_FreeSurface(out);
    SDL_FreeSurface(surf);
    if (rc != 0) {
        LogMessage(LogLevel::Error, "kit::SaveImagePng", "could not write %s: %s", path, IMG_GetError());
        return -1;
    }
    // The file is written only once encoding has fully succeeded, so a failed encode leaves no
    // partial file.
    return WriteWholeFile(path, png.data(), png.size()) ? 0 : -1;
}

}  // namespace kit
