#include "kit/font.h"

#include <SDL_ttf.h>

#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "font_data.h"
#include "kit/files.h"
#include "kit/graphics.h"
#include "kit/window.h"
#include "kit/log.h"

namespace kit {
namespace {

// The default font's start: the packaged face at the kit's usual 16 pixels.
constexpr int kDefaultSize = 16;

// A glyph's images are white coverage, premultiplied, made on first draw;
// -1 until then, and for glyphs that draw nothing (spaces).
struct Glyph {
    int advance = 0;
    bool rendered = false;
    int image = -1;
    int edgeImage = -1;
};

struct Font {
    detail::FontData data;
    int edge = 0;
    int spacing = 0;
    TTF_Font* face = nullptr;
    TTF_Font* edgeFace = nullptr;  // the same face with the outline on, when there is an edge
    std::unordered_map<uint32_t, Glyph> glyphs;

    ~Font() {
        for (auto& [cp, g] : glyphs) {
            if (g.image != -1) DeleteImage(g.image);
            if (g.edgeImage != -1) DeleteImage(g.edgeImage);
        }
        if (face) TTF_CloseFont(face);
        if (edgeFace) TTF_CloseFont(edgeFace);
    }
};

struct Fonts {
    std::vector<std::unique_ptr<Font>> fonts;  // index = handle; slot 0 unused
    std::unique_ptr<Font> defaultFont;
    bool ttfReady = false;
};

Fonts& F() {
    static Fonts fonts;
    return fonts;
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

std::unique_ptr<Font> OpenFont(const detail::FontData& data, int edge, const char* source) {
    if (!EnsureTtf()) return nullptr;
    if (GetFileSize(data.face) < 0) {
        LogMessage(LogLevel::Error, source, "font face %s does not exist", data.face.c_str());
        return nullptr;
    }
    auto font = std::make_unique<Font>();
    font->data = data;
    font->edge = edge > 0 ? edge : 0;
    font->face = TTF_OpenFontIndex(data.face.c_str(), data.size, data.index);
    if (font->face == nullptr) {
        LogMessage(LogLevel::Error, source, "cannot open font face %s (index %d): %s", data.face.c_str(), data.index,
                   TTF_GetError());
        return nullptr;
    }
    if (font->edge > 0) {
        font->edgeFace = TTF_OpenFontIndex(data.face.c_str(), data.size, data.index);
        if (font->edgeFace == nullptr) {
            LogMessage(LogLevel::Error, source, "cannot open font face %s (index %d): %s", data.face.c_str(),
                       data.index, TTF_GetError());
            return nullptr;
        }
        TTF_SetFontOutline(font->edgeFace, font->edge);
    }
    for (TTF_Font* f : {font->face, font->edgeFace}) {
        if (f == nullptr) continue;
        if (data.thickness >= 6) TTF_SetFontStyle(f, TTF_STYLE_BOLD);
        TTF_SetFontHinting(f, data.antialias ? TTF_HINTING_LIGHT : TTF_HINTING_MONO);
    }
    return font;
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
    return fonts[handle].get();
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
    if (TTF_GlyphMetrics32(font.face, cp, &minx, &maxx, &miny, &maxy, &advance) == 0) g.advance = advance;
    return font.glyphs.emplace(cp, g).first->second;
}

// White coverage of one glyph as a premultiplied image; -1 when the glyph
// draws nothing.
int RenderGlyphImage(TTF_Font* face, uint32_t cp, bool antialias) {
    const SDL_Color white = {255, 255, 255, 255};
    SDL_Surface* rendered =
        antialias ? TTF_RenderGlyph32_Blended(face, cp, white) : TTF_RenderGlyph32_Solid(face, cp, white);
    if (rendered == nullptr) return -1;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(rendered);
    if (rgba == nullptr) return -1;
    std::vector<uint8_t> pixels(static_cast<size_t>(rgba->w) * rgba->h * 4);
    bool any = false;
    for (int y = 0; y < rgba->h; ++y) {
        const uint8_t* row = static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch;
        for (int x = 0; x < rgba->w; ++x) {
            const uint8_t a = row[x * 4 + 3];
            uint8_t* out = &pixels[(static_cast<size_t>(y) * rgba->w + x) * 4];
            out[0] = out[1] = out[2] = out[3] = a;
            any = any || a != 0;
        }
    }
    const int w = rgba->w, h = rgba->h;
    SDL_FreeSurface(rgba);
    return any ? MakeImageFromRgba(w, h, pixels.data(), true) : -1;
}

// The glyph with its images ready (made again when the renderer was
// restarted and they died).
const Glyph& DrawableGlyph(Font& font, uint32_t cp) {
    Glyph& g = const_cast<Glyph&>(GlyphOf(font, cp));
    const bool dead = (g.image != -1 && !IsImageAlive(g.image)) || (g.edgeImage != -1 && !IsImageAlive(g.edgeImage));
    if (!g.rendered || dead) {
        g.image = RenderGlyphImage(font.face, cp, font.data.antialias);
        g.edgeImage = font.edgeFace ? RenderGlyphImage(font.edgeFace, cp, font.data.antialias) : -1;
        g.rendered = true;
    }
    return g;
}

// The string's glyphs, each at its pen position, in one pass of the edge or
// of the characters; (x, y) receives the string's point (cx, cy).
void DrawPass(Font& font, const std::vector<uint32_t>& text, bool edge, float x, float y, double sx, double sy,
              double cx, double cy, double angle) {
    int pen = 0;
    for (uint32_t cp : text) {
        const Glyph& g = DrawableGlyph(font, cp);
        const int image = edge ? g.edgeImage : g.image;
        // The outline glyph is larger by the edge on every side.
        const double left = pen - (edge ? font.edge : 0);
        const double top = edge ? -font.edge : 0;
        if (image != -1)
            DrawRotaImage3F(x, y, static_cast<float>(cx - left), static_cast<float>(cy - top), sx, sy, angle, image,
                            true);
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
    int br, bg, bb;
    GetDrawBright(&br, &bg, &bb);
    if (f->edgeFace) {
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
    auto& fonts = F().fonts;
    if (fonts.empty()) fonts.emplace_back();
    fonts.push_back(std::move(font));
    return static_cast<int>(fonts.size() - 1);
}

int DeleteFont(int handle) {
    if (handle == -1 || !Find(handle)) return -1;
    F().fonts[handle].reset();
    return 0;
}

int SetDefaultFont(const char* name, int size, int thickness) {
    detail::FontData data;
    Font* current = DefaultFont();
    if (current) data.thickness = current->data.thickness;
    if (thickness >= 0) data.thickness = thickness > 9 ? 9 : thickness;
    data.size = size > 0 ? size : kDefaultSize;
    if (name != nullptr && GetFileSize(name) >= 0) {
        data.face = name;
    } else {
        LogMessage(LogLevel::Info, "SetDefaultFont", "font %s is not a face file here; using %s",
                   name ? name : "(null)", detail::kPackagedFace);
    }
    std::unique_ptr<Font> font = OpenFont(data, 0, "SetDefaultFont");
    if (!font && data.face != detail::kPackagedFace) {
        data.face = detail::kPackagedFace;
        font = OpenFont(data, 0, "SetDefaultFont");
    }
    if (!font) return -1;
    if (current) font->spacing = current->spacing;
    F().defaultFont = std::move(font);
    return 0;
}

int GetFontLineSpacing(int handle) {
    Font* f = Find(handle);
    return f ? TTF_FontLineSkip(f->face) : -1;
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
