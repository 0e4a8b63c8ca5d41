#include "kit/font.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fstream>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "font_data.h"
#include "kit/files.h"
#include "kit/graphics.h"
#include "kit/window.h"
#include "kit/log.h"
#include "render_core.h"

namespace kit {
namespace {

// The default font's start: the packaged face at the kit's usual 16 pixels.
constexpr int kDefaultSize = 16;
// The fewest rows a glyph page's image holds.
constexpr int kMinPageHeight = 16;

// Where a glyph's picture sits on one of its font's atlas pages; page -1
// for a glyph that draws nothing (a space).
struct GlyphPicture {
    int page = -1;
    int x = 0, y = 0, w = 0, h = 0;
};

struct Glyph {
    int advance = 0;
    bool rendered = false;  // pictures placed on the pages
    GlyphPicture picture;
    GlyphPicture edgePicture;
};

// An atlas page: glyph pictures as coverage, packed in shelves with a
// transparent gutter so bilinear draws do not bleed. All the glyphs of a
// string (edge and characters) usually sit on one page, so the renderer
// draws the string in one batch. The page image is a coverage image, one
// byte a texel, that draws as white premultiplied (the coverage in all four
// channels) tinted by the draw colour. The coverage stays here too, so that
// the page image can be made again after new glyphs or a renderer restart.
// Shelves are packed within a side x side square, but the image holds only
// the rows in use so far, its height the power of two above them (at least
// one transparent row under the last shelf): a font that shows a few words
// keeps a strip, not the whole square. Glyph positions never move as it grows.
struct AtlasPage {
    int side = 0;
    int height = 0;  // rows of `coverage` and of the image
    std::vector<uint8_t> coverage;
    int image = -1;
    bool dirty = true;
    int penX = 1, penY = 1, shelfHeight = 0;
};

// One opened face file (path and face index), shared by every font that
// uses it: a CJK face costs megabytes once parsed, and the sizes, edges and
// twins of a game's fonts mostly use the same one. The face keeps the size,
// style, outline and hinting last asked of it; each font puts its own back
// before it asks the face anything (glyph metrics and pictures are taken once
// per glyph and cached by the font, so the switches are rare).
struct FaceSettings {
    int size = 0;
    int style = TTF_STYLE_NORMAL;
    int outline = 0;
    int hinting = TTF_HINTING_NORMAL;
    bool operator==(const FaceSettings&) const = default;
};

struct SharedFace {
    std::string path;
    int index = 0;
    TTF_Font* font = nullptr;
    FaceSettings applied;

    ~SharedFace();
};

// What a worker makes of a font-data file: its descriptor and the face it
// names (found among the opened faces, or opened there), or the log lines of
// a failure for the thread that uses the font to write.
struct ParsedFont {
    detail::FontData data;
    std::shared_ptr<SharedFace> face;
    std::vector<std::string> errors;
};

struct Font {
    detail::FontData data;
    int edge = 0;
    int spacing = 0;
    int lineSkip = 0;
    int height = 0;      // of the characters
    int edgeHeight = 0;  // of the outlined characters (0 without an edge)
    std::shared_ptr<SharedFace> face;
    std::unordered_map<uint32_t, Glyph> glyphs;
    std::vector<AtlasPage> pages;
    // While `pending` the file is still read and parsed on the font worker
    // (asynchronous loading): the first call that uses the handle waits for
    // it and measures the font, or drops the handle with the failure's lines.
    bool pending = false;
    std::future<ParsedFont> parsing;

    ~Font() {
        for (AtlasPage& page : pages)
            if (page.image != -1) DeleteImage(page.image);
    }
};

// Reads and parses the font-data files of asynchronous loads on one worker
// thread, started at the first such load, while the main thread goes on
// (drawing a loading screen). Faces are only opened or closed under the
// faces' lock, which the worker and the main thread share; everything else a
// face does (sizes, glyphs) stays on the main thread.
class FontWorker {
public:
    ~FontWorker() { Stop(); }

    std::future<ParsedFont> Submit(std::string path);

    // Finishes the queued files first, so no handle waits for ever.
    void Stop() {
        {
            std::lock_guard<std::mutex> guard(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
        stopping_ = false;
    }

private:
    struct Job {
        std::string path;
        std::promise<ParsedFont> done;
    };
    void Work();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    std::thread thread_;
    bool stopping_ = false;
};

struct Fonts {
    // Guards `faces` and covers opening and closing a face (the font
    // renderer's library is shared); recursive, as dropping the last hold on
    // a face inside a search closes it there. First, so that it outlives the
    // faces closing at exit.
    std::recursive_mutex facesLock;
    std::vector<std::unique_ptr<Font>> fonts;  // index = handle; slot 0 unused
    std::unique_ptr<Font> defaultFont;
    // Opened faces by path and index; a face closes with its last font.
    std::vector<std::weak_ptr<SharedFace>> faces;
    bool ttfReady = false;
    // Last, so that it stops before the fonts and faces go.
    FontWorker worker;
};

Fonts& F() {
    static Fonts fonts;
    return fonts;
}

SharedFace::~SharedFace() {
    std::lock_guard<std::recursive_mutex> guard(F().facesLock);
    if (font) TTF_CloseFont(font);
}

bool EnsureTtf() {
    Fonts& f = F();
    if (!f.ttfReady) {
        if (TTF_Init() != 0) {
            LogMessage(LogLevel::Error, "LoadFontData", "cannot start the font renderer: %s", TTF_GetError());
            return false;
        }
        f.ttfReady = true;
    }
    return true;
}

// The settings a font's characters (or, with `edge`, its outline) are drawn
// and measured with.
FaceSettings SettingsOf(const detail::FontData& data, int edge, bool forEdge) {
    FaceSettings s;
    s.size = data.size;
    s.style = data.thickness >= 6 ? TTF_STYLE_BOLD : TTF_STYLE_NORMAL;
    s.outline = forEdge ? edge : 0;
    s.hinting = data.antialias ? TTF_HINTING_LIGHT : TTF_HINTING_MONO;
    return s;
}

// Puts the settings on the shared face when another font changed them. The
// size goes first, as it resets the face's metrics the others build on.
TTF_Font* Apply(SharedFace& face, const FaceSettings& s) {
    if (face.applied == s) return face.font;
    if (face.applied.size != s.size) TTF_SetFontSize(face.font, s.size);
    if (face.applied.style != s.style) TTF_SetFontStyle(face.font, s.style);
    if (face.applied.outline != s.outline) TTF_SetFontOutline(face.font, s.outline);
    if (face.applied.hinting != s.hinting) TTF_SetFontHinting(face.font, s.hinting);
    face.applied = s;
    return face.font;
}

TTF_Font* CharacterFace(Font& font) { return Apply(*font.face, SettingsOf(font.data, font.edge, false)); }
TTF_Font* EdgeFace(Font& font) { return Apply(*font.face, SettingsOf(font.data, font.edge, true)); }

// The opened face of the file and index, opening it on first use. A
// failure is logged, or added to `errors` when given (on the worker).
std::shared_ptr<SharedFace> FaceFor(const detail::FontData& data, const char* source,
                                    std::vector<std::string>* errors = nullptr) {
    Fonts& f = F();
    std::lock_guard<std::recursive_mutex> guard(f.facesLock);
    auto& faces = f.faces;
    std::erase_if(faces, [](const std::weak_ptr<SharedFace>& w) { return w.expired(); });
    for (const auto& weak : faces) {
        std::shared_ptr<SharedFace> face = weak.lock();
        if (face && face->path == data.face && face->index == data.index) return face;
    }
    auto face = std::make_shared<SharedFace>();
    face->path = data.face;
    face->index = data.index;
    face->font = TTF_OpenFontIndex(data.face.c_str(), data.size, data.index);
    if (face->font == nullptr) {
        char text[1024];
        std::snprintf(text, sizeof text, "cannot open font face %s (index %d): %s", data.face.c_str(), data.index,
                      TTF_GetError());
        if (errors != nullptr)
            errors->push_back(text);
        else
            LogMessage(LogLevel::Error, source, "%s", text);
        return nullptr;
    }
    face->applied.size = data.size;
    face->applied.style = TTF_GetFontStyle(face->font);
    face->applied.outline = TTF_GetFontOutline(face->font);
    face->applied.hinting = TTF_GetFontHinting(face->font);
    faces.push_back(face);
    return face;
}

// The font's line metrics, taken from its face at its own settings.
void Measure(Font& font) {
    TTF_Font* characters = CharacterFace(font);
    font.lineSkip = TTF_FontLineSkip(characters);
    font.height = TTF_FontHeight(characters);
    if (font.edge > 0) font.edgeHeight = TTF_FontHeight(EdgeFace(font));
}

std::unique_ptr<Font> OpenFont(const detail::FontData& data, int edge, const char* source) {
    if (!EnsureTtf()) return nullptr;
    if (GetFileSize(data.face) < 0) {
        LogMessage(LogLevel::Error, source, "font face %s does not exist", data.face.c_str());
        return nullptr;
    }
    auto font = std::make_unique<Font>();
    font->data = data;
    font->edge = edge > 0 ? edge : 0;
    font->face = FaceFor(data, source);
    if (!font->face) return nullptr;
    Measure(*font);
    return font;
}

// The worker's part of a load: the file read and parsed, the face found or
// opened. Touches no kit state but the faces (under their lock).
ParsedFont ParseFontFile(const std::string& path) {
    ParsedFont parsed;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        parsed.errors.push_back("font data " + path + " cannot be read");
        return parsed;
    }
    if (GetFileSize(path) > static_cast<int64_t>(kMaxTextFileBytes)) {
        parsed.errors.push_back("font data " + path + " is larger than " + std::to_string(kMaxTextFileBytes) +
                                " bytes");
        return parsed;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    if (!detail::ParseFontData(text, path, &parsed.data, &error)) {
        parsed.errors.push_back(error);
        return parsed;
    }
    if (GetFileSize(parsed.data.face) < 0)
        parsed.errors.push_back("font face " + parsed.data.face + " does not exist");
    else
        parsed.face = FaceFor(parsed.data, "LoadFontData", &parsed.errors);
    if (!parsed.face)
        parsed.errors.push_back("font data " + path + " names a face that cannot be used: " + parsed.data.face);
    return parsed;
}

std::future<ParsedFont> FontWorker::Submit(std::string path) {
    Job job{std::move(path), {}};
    std::future<ParsedFont> result = job.done.get_future();
    {
        std::lock_guard<std::mutex> guard(mutex_);
        if (!thread_.joinable()) thread_ = std::thread([this] { Work(); });
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
    return result;
}

void FontWorker::Work() {
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> guard(mutex_);
            wake_.wait(guard, [this] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty()) return;  // stopping, with nothing left
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job.done.set_value(ParseFontFile(job.path));
    }
}

// Waits for a font the worker parses and measures it; false (the failure's
// lines logged) when the file or its face could not be used.
bool FinishParsing(Font& font) {
    font.pending = false;
    ParsedFont parsed = font.parsing.get();
    for (const std::string& line : parsed.errors) LogMessage(LogLevel::Error, "LoadFontData", "%s", line.c_str());
    if (!parsed.face) return false;
    font.data = std::move(parsed.data);
    font.face = std::move(parsed.face);
    Measure(font);
    return true;
}

Font* DefaultFont() {
    Fonts& f = F();
    if (!f.defaultFont) {
        detail::FontData data;
        data.size = kDefaultSize;
        f.defaultFont = OpenFont(data, 0, "SetDefaultFont");
    }
    return f.defaultFont.get();
}

Font* Find(int handle) {
    if (handle == -1) return DefaultFont();
    auto& fonts = F().fonts;
    if (handle <= 0 || static_cast<size_t>(handle) >= fonts.size()) return nullptr;
    Font* font = fonts[handle].get();
    if (font && font->pending && !FinishParsing(*font)) {
        fonts[handle].reset();
        return nullptr;
    }
    return font;
}

int AddFont(std::unique_ptr<Font> font) {
    auto& fonts = F().fonts;
    if (fonts.empty()) fonts.emplace_back();
    fonts.push_back(std::move(font));
    return static_cast<int>(fonts.size() - 1);
}

// Decodes one UTF-8 character at `*p` (before `end`); malformed bytes give
// U+FFFD and advance by one.
uint32_t NextCodepoint(const unsigned char*& p, const unsigned char* end) {
    const unsigned char c = *p++;
    if (c < 0x80) return c;
    const int more = c >= 0xF8 ? -1 : c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 ? 1 : -1;
    if (more < 0 || end - p < more) return 0xFFFD;
    uint32_t cp = c & (0x3F >> more);
    for (int i = 0; i < more; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    p += more;
    return cp;
}

const Glyph& GlyphOf(Font& font, uint32_t cp) {
    auto it = font.glyphs.find(cp);
    if (it != font.glyphs.end()) return it->second;
    Glyph g;
    int minx, maxx, miny, maxy, advance = 0;
    if (TTF_GlyphMetrics32(CharacterFace(font), cp, &minx, &maxx, &miny, &maxy, &advance) == 0) g.advance = advance;
    return font.glyphs.emplace(cp, g).first->second;
}

// Moves the last page's pen to a new shelf when the w x h picture does not
// fit on the current one; true when it does not fit on the page at all.
bool PageFull(AtlasPage& p, int w, int h) {
    if (p.penX + w + 1 > p.side) {
        p.penX = 1;
        p.penY += p.shelfHeight + 1;
        p.shelfHeight = 0;
    }
    return p.penY + h + 1 > p.side;
}

// Room for a w x h picture on the font's pages (a new page when the last
// one is full); the page's index, -1 for a picture larger than a page.
int Reserve(Font& font, int w, int h, int* x, int* y) {
    if (font.pages.empty() || PageFull(font.pages.back(), w, h)) {
        // Pages hold at least 64 of the font's largest pictures.
        const int cell = (font.edge > 0 ? font.edgeHeight : font.height) + 2;
        AtlasPage page;
        page.side = 512;
        while (page.side < 4096 && (page.side / cell) * (page.side / cell) < 64) page.side *= 2;
        font.pages.push_back(std::move(page));
    }
    AtlasPage& p = font.pages.back();
    if (w + 2 > p.side || h + 2 > p.side) return -1;
    *x = p.penX;
    *y = p.penY;
    p.penX += w + 1;
    if (h > p.shelfHeight) p.shelfHeight = h;
    // Rows down to the transparent one under this picture, in a power of two
    // (texture coordinates stay exact binary fractions, as on the square).
    const int rows = p.penY + h + 1;
    int height = std::max(p.height, kMinPageHeight);
    while (height < rows) height *= 2;
    if (height != p.height) {
        p.height = std::min(height, p.side);
        p.coverage.resize(static_cast<size_t>(p.side) * p.height, 0);
    }
    p.dirty = true;
    return static_cast<int>(font.pages.size() - 1);
}

// Renders one glyph of `face` in white and places its coverage on a page.
GlyphPicture PlaceGlyph(Font& font, bool edge, uint32_t cp) {
    TTF_Font* face = edge ? EdgeFace(font) : CharacterFace(font);
    GlyphPicture picture;
    const SDL_Color white = {255, 255, 255, 255};
    SDL_Surface* rendered =
        font.data.antialias ? TTF_RenderGlyph32_Blended(face, cp, white) : TTF_RenderGlyph32_Solid(face, cp, white);
    if (rendered == nullptr) return picture;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(rendered);
    if (rgba == nullptr) return picture;
    bool any = false;
    for (int y = 0; y < rgba->h && !any; ++y) {
        const uint8_t* row = static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch;
        for (int x = 0; x < rgba->w && !any; ++x) any = row[x * 4 + 3] != 0;
    }
    if (any) {
        picture.page = Reserve(font, rgba->w, rgba->h, &picture.x, &picture.y);
        picture.w = rgba->w;
        picture.h = rgba->h;
    }
    if (picture.page != -1) {
        AtlasPage& page = font.pages[picture.page];
        for (int y = 0; y < rgba->h; ++y) {
            const uint8_t* row = static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch;
            uint8_t* out = &page.coverage[static_cast<size_t>(picture.y + y) * page.side + picture.x];
            for (int x = 0; x < rgba->w; ++x) out[x] = row[x * 4 + 3];
        }
    }
    SDL_FreeSurface(rgba);
    return picture;
}

// Every glyph of the text placed, and the page images current (made again
// after new glyphs, or when a renderer restart released them).
void Prepare(Font& font, const std::vector<uint32_t>& text) {
    for (uint32_t cp : text) {
        Glyph& g = const_cast<Glyph&>(GlyphOf(font, cp));
        if (g.rendered) continue;
        g.picture = PlaceGlyph(font, false, cp);
        if (font.edge > 0) g.edgePicture = PlaceGlyph(font, true, cp);
        g.rendered = true;
    }
    for (AtlasPage& page : font.pages) {
        if (page.height == 0) continue;  // nothing could be placed on it
        if (!page.dirty && IsImageAlive(page.image)) continue;
        if (page.image != -1) DeleteImage(page.image);
        page.image = detail::MakeCoverageImage(page.side, page.height, page.coverage.data());
        page.dirty = false;
    }
}

// The string's glyphs, each at its pen position, in one pass of the edge or
// of the characters; (x, y) receives the string's point (cx, cy).
void DrawPass(Font& font, const std::vector<uint32_t>& text, bool edge, float x, float y, double sx, double sy,
              double cx, double cy, double angle) {
    int pen = 0;
    for (uint32_t cp : text) {
        const Glyph& g = font.glyphs.find(cp)->second;
        const GlyphPicture& p = edge ? g.edgePicture : g.picture;
        // The outline picture is larger by the edge on every side.
        const double left = pen - (edge ? font.edge : 0);
        const double top = edge ? -font.edge : 0;
        if (p.page != -1)
            DrawRectRotaImage3F(x, y, p.x, p.y, p.w, p.h, static_cast<float>(cx - left), static_cast<float>(cy - top),
                                sx, sy, angle, font.pages[p.page].image, true);
        pen += g.advance + font.spacing;
    }
}

int DrawText(float x, float y, double sx, double sy, double cx, double cy, double angle, unsigned color, int handle,
             unsigned edgeColor, const char* text) {
    Font* f = Find(handle);
    if (!f || !IsInitialized()) return -1;
    if (text == nullptr) return 0;
    std::vector<uint32_t> cps;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* end = p + std::strlen(text);
    while (p < end) cps.push_back(NextCodepoint(p, end));
    Prepare(*f, cps);
    int br, bg, bb;
    GetDrawBright(&br, &bg, &bb);
    if (f->edge > 0) {
        SetDrawBright((edgeColor >> 16) & 0xff, (edgeColor >> 8) & 0xff, edgeColor & 0xff);
        DrawPass(*f, cps, true, x, y, sx, sy, cx, cy, angle);
    }
    SetDrawBright((color >> 16) & 0xff, (color >> 8) & 0xff, color & 0xff);
    DrawPass(*f, cps, false, x, y, sx, sy, cx, cy, angle);
    SetDrawBright(br, bg, bb);
    return 0;
}

}  // namespace

int DrawString(int x, int y, const char* text, unsigned color, int handle, unsigned edgeColor) {
    return DrawText(static_cast<float>(x), static_cast<float>(y), 1.0, 1.0, 0.0, 0.0, 0.0, color, handle, edgeColor,
                    text);
}

int DrawExtendString(float x, float y, double scaleX, double scaleY, const char* text, unsigned color, int handle,
                     unsigned edgeColor) {
    return DrawText(x, y, scaleX, scaleY, 0.0, 0.0, 0.0, color, handle, edgeColor, text);
}

int DrawRotaString(float x, float y, double scaleX, double scaleY, double centerX, double centerY, double angle,
                   unsigned color, int handle, unsigned edgeColor, const char* text) {
    return DrawText(x, y, scaleX, scaleY, centerX, centerY, angle, color, handle, edgeColor, text);
}

int LoadFontData(const char* path, int edgeSize) {
    if (path == nullptr) return -1;
    if (GetAsyncLoad()) {
        // A missing file is told at once, as a plain load tells it; only
        // what reading and parsing find waits for the first use.
        if (GetFileSize(path) < 0) {
            LogMessage(LogLevel::Error, "LoadFontData", "font data %s cannot be read", path);
            return -1;
        }
        if (!EnsureTtf()) return -1;
        auto font = std::make_unique<Font>();
        font->edge = edgeSize > 0 ? edgeSize : 0;
        font->pending = true;
        font->parsing = F().worker.Submit(path);
        return AddFont(std::move(font));
    }
    std::string text;
    if (!ReadWholeFile(path, &text)) {
        LogMessage(LogLevel::Error, "LoadFontData", "font data %s cannot be read", path);
        return -1;
    }
    detail::FontData data;
    if (!detail::ParseFontData(text, path, &data)) return -1;
    std::unique_ptr<Font> font = OpenFont(data, edgeSize, "LoadFontData");
    if (!font) {
        LogMessage(LogLevel::Error, "LoadFontData", "font data %s names a face that cannot be used: %s", path,
                   data.face.c_str());
        return -1;
    }
    return AddFont(std::move(font));
}

int DeleteFont(int handle) {
    auto& fonts = F().fonts;
    // A font still parsing goes without waiting for it to be measured.
    if (handle > 0 && static_cast<size_t>(handle) < fonts.size() && fonts[handle] && fonts[handle]->pending) {
        fonts[handle]->parsing.wait();
        fonts[handle].reset();
        return 0;
    }
    if (handle == -1 || !Find(handle)) return -1;
    F().fonts[handle].reset();
    return 0;
}

int SetDefaultFont(const char* name, int size, int thickness, int type) {
    detail::FontData data;
    Font* current = DefaultFont();
    int edge = 0;
    if (current) {
        data.thickness = current->data.thickness;
        data.antialias = current->data.antialias;
        edge = current->edge;
    }
    if (thickness >= 0) data.thickness = thickness > 9 ? 9 : thickness;
    if (type >= 0) {
        data.antialias = (type & kFontTypeAntialias) != 0;
        edge = (type & kFontTypeEdge) != 0 ? 1 : 0;
    }
    data.size = size > 0 ? size : kDefaultSize;
    if (name != nullptr && GetFileSize(name) >= 0) {
        data.face = name;
    } else {
        LogMessage(LogLevel::Info, "SetDefaultFont", "font %s is not a face file here; using %s",
                   name ? name : "(null)", detail::kPackagedFace);
    }
    std::unique_ptr<Font> font = OpenFont(data, edge, "SetDefaultFont");
    if (!font && data.face != detail::kPackagedFace) {
        data.face = detail::kPackagedFace;
        font = OpenFont(data, edge, "SetDefaultFont");
    }
    if (!font) return -1;
    if (current) font->spacing = current->spacing;
    F().defaultFont = std::move(font);
    return 0;
}

namespace detail {

int OpenedFaceCount() {
    std::lock_guard<std::recursive_mutex> guard(F().facesLock);
    auto& faces = F().faces;
    std::erase_if(faces, [](const std::weak_ptr<SharedFace>& w) { return w.expired(); });
    return static_cast<int>(faces.size());
}

}  // namespace detail

int GetFontLineSpacing(int handle) {
    Font* f = Find(handle);
    return f ? f->lineSkip : -1;
}

int GetFontSize(int handle) {
    Font* f = Find(handle);
    return f ? f->data.size : -1;
}

int GetFontEdgeSize(int handle) {
    Font* f = Find(handle);
    return f ? f->edge : -1;
}

int SetFontSpacing(int handle, int spacing) {
    Font* f = Find(handle);
    if (!f) return -1;
    f->spacing = spacing;
    return 0;
}

int GetFontSpacing(int handle) {
    Font* f = Find(handle);
    return f ? f->spacing : -1;
}

int GetStringWidth(const char* text, int handle, int length) {
    Font* f = Find(handle);
    if (!f) return -1;
    if (text == nullptr) return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* end = p + (length >= 0 ? static_cast<size_t>(length) : std::strlen(text));
    int width = 0;
    while (p < end) width += GlyphOf(*f, NextCodepoint(p, end)).advance + f->spacing;
    return width;
}

}  // namespace kit
