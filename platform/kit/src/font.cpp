#include "kit/font.h"

#include <SDL_ttf.h>

#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "font_data.h"
#include "kit/files.h"
#include "kit/log.h"

namespace kit {
namespace {

// The default font's start: the packaged face at the kit's usual 16 pixels.
constexpr int kDefaultSize = 16;

struct Glyph {
    int advance = 0;
};

struct Font {
    detail::FontData data;
    int edge = 0;
    int spacing = 0;
    TTF_Font* face = nullptr;
    std::unordered_map<uint32_t, Glyph> glyphs;

    ~Font() {
        if (face) TTF_CloseFont(face);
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
    if (data.thickness >= 6) TTF_SetFontStyle(font->face, TTF_STYLE_BOLD);
    TTF_SetFontHinting(font->face, data.antialias ? TTF_HINTING_LIGHT : TTF_HINTING_MONO);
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

}  // namespace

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
