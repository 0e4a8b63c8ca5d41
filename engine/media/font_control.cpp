/*
 * Loads fonts, draws text and lays out formatted text for the field. createFont picks an HD file
 * when asked or when the window is magnified, and takes its metrics at once or, under the kit's
 * async loading, later through FinishFont, which every lookup calls first. Plain text is drawn at
 * once or parked in a fixed set of text job slots that drawTextJob draws and frees. Formatted text
 * is laid out into a fixed pool of compiled rows, reused while their key (frame, argument hash,
 * fonts, spacing) matches, queued into a DrawField and later drawn by drawCompiledRow. A row
 * cycles through used=1 when written or requeued, used=0 and age=0 when drawn, and aging by
 * AgeCompiledRows, which ChooseRow and FindRow read.
 */
#include "engine/media/font_control.h"

#include "engine/media/media_parts.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <type_traits>
#include <variant>

#include "engine/base/log.h"
#include "engine/base/text_helpers.h"
#include "engine/media/app_class.h"
#include "engine/media/draw_field.h"
#include "engine/media/graph_control.h"
#include "kit/files.h"
#include "kit/font.h"
#include "kit/graphics.h"

namespace {

// Turns the degree angle stored in a compiled row into the radians DrawRotaString takes.
constexpr double kRadiansPerDegree = 0.0174532925;
// An automatic font is HD above this window magnification.
constexpr double kHdMagnification = 1.1;

// Families whose id is a kit image handle.
constexpr uint64_t kGraphFamilies[] = {0x001AE52DD334E5AFULL, 0x726AB479584F2F7EULL, 0x726A162529DB2FF2ULL};

// Linear search of the three graph families, which InlineImageSize uses to choose between a kit
// image and a registered sprite.
bool IsGraphFamily(uint64_t family) {
    return std::find(std::begin(kGraphFamilies), std::end(kGraphFamilies), family) != std::end(kGraphFamilies);
}

// The size of an inline image in logical pixels: a kit image for the graph
// families, else a registered sprite (its own record, or its first variant's
// when it only has variants). False for an unknown one.
bool InlineImageSize(uint64_t family, uint64_t id, int* width, int* height) {
    // The id is taken as a kit image handle here, and the kit returning 0 counts as found.
    if (IsGraphFamily(family)) return kit::GetImageSize(static_cast<int>(id), width, height) == 0;
    GraphControl& graphs = GraphControl::GetInstance();
    const SpriteEntry* entry = graphs.FindSprite(family, id);
    if (entry == nullptr) return false;
    int32_t index = entry->index;
    // A sprite registered only through variants has no usable index of its own (0 or below), so
    // the first variant stands in for it.
    if (index <= 0 && !entry->variants.empty()) index = entry->variants.front().index;
    const SpriteInfo* info = graphs.GetSpriteInfo(index);
    // The size is the cell scaled by the sprite's scale, and a scale of zero or below counts as 1.
    // For example, cellWidth 32 with scaleX 1.5 gives 48, and with scaleX 0 it gives 32.
    if (info == nullptr) return false;
    *width = static_cast<int>(info->cellWidth * (info->scaleX > 0.0 ? info->scaleX : 1.0));
    *height = static_cast<int>(info->cellHeight * (info->scaleY > 0.0 ? info->scaleY : 1.0));
    return true;
}

// A null format and a formatting error (vsnprintf returning 0 or less) both give an empty string.
std::string FormatToString(const char* format, va_list args) {
    if (format == nullptr) return {};
    va_list copy;
    // The first vsnprintf only measures, and it consumes its va_list, so it runs on a copy and the
    // second call still has the untouched args.
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n <= 0) return {};
    // One extra byte holds the terminator vsnprintf writes; the resize then drops it, so the
    // string's size equals the measured length.
    std::string out(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), format, args);
    out.resize(static_cast<size_t>(n));
    return out;
}

// The hash of the arguments a frame consumes, by value: texts count by their
// characters, so a reused buffer holding a new text is a new key.
uint64_t HashArguments(const tt::textframe& frame, std::span<const tt::FormatArg> args) {
    // Counts the parameters the frame actually refers to (paramType not -1 up to highestIndex), so
    // trailing arguments the text never uses don't change the key.
    size_t used = 0;
    for (int i = 0; i <= frame.highestIndex(); ++i)
        if (frame.paramType(i) != -1) ++used;
    std::string bytes;
    auto put = [&bytes](const auto& value) {
        bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
    };
    auto putText = [&bytes](const char* text) {
        // The '\1' or '\0' prefix keeps a null text apart from any real one, and the trailing '\0'
        // ends each text so two neighbouring texts can't run together into the same bytes.
        bytes.push_back(text ? '\1' : '\0');
        if (text) bytes.append(text).push_back('\0');
    };
    for (size_t i = 0; i < used && i < args.size(); ++i) {
        // Each argument starts with its variant index, so an int32 and a double holding the same
        // bytes still hash differently.
        bytes.push_back(static_cast<char>(args[i].index()));
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, int32_t> || std::is_same_v<T, double>) {
                    put(v);
                } else if constexpr (std::is_same_v<T, const char*>) {
                    putText(v);
                } else if constexpr (std::is_same_v<T, const std::string*>) {
                    putText(v ? v->c_str() : nullptr);
                } else if constexpr (std::is_same_v<T, tt::TextColourArg>) {
                    put(v.colour);
                    put(v.edgeColour);
                } else if constexpr (std::is_same_v<T, tt::TextImageArg>) {
                    put(v.family);
                    put(v.id);
                    put(v.value1);
                    put(v.value2);
                } else if constexpr (std::is_same_v<T, tt::NestedTextArg>) {
                    put(v.row);
                    put(v.value1);
                    put(v.value2);
                }
            },
            args[i]);
    }
    // Hashes the packed bytes; Compile uses this as argumentHash in a row's key.
    return StrCodeN(bytes.data(), bytes.size());
}

}  // namespace

// ---- scales ----

FontControl& FontControl::GetInstance() { return *CurrentMediaParts().fonts; }

// Releases every font made.
FontControl::~FontControl() {
    // Handles of -1 belong to fonts still awaiting a reload and have nothing to delete.
    for (auto& [code, font] : fonts)
        if (font.handle != -1) kit::DeleteFont(font.handle);
}

// textScale is always baseScale times screenScale, recomputed by whichever setter changes a
// factor. For example, base 1.5 and screen 2 give a textScale of 3, which every draw multiplies
// into position and size.
void FontControl::SetTextScale(double scale, double x, double y) {
    baseScale = scale;
    textScale = baseScale * screenScale;
    centerX = x;
    centerY = y;
    scaledWidth = baseWidth * scale;
    scaledHeight = baseHeight * scale;
}

void FontControl::SetScreenScale(double scale) {
    screenScale = scale;
    textScale = baseScale * screenScale;
    scaledWidth = baseWidth * scale;
    scaledHeight = baseHeight * scale;
}

// Unlike the two scale setters, this one scales the base size by the combined textScale.
void FontControl::SetBaseSize(double width, double height) {
    baseWidth = width;
    baseHeight = height;
    scaledWidth = width * textScale;
    scaledHeight = height * textScale;
}

// ---- fonts ----

int FontControl::createFont(StringCode code, const char* path, int edgeSize, int characterSpacing, int lineSpacing,
                            int hdMode) {
    // A null path makes no font and only drops every cached layout.
    if (path == nullptr) {
        clearCompiledCache();
        return -1;
    }
    // Settles any async parse still pending for this code before the entry is replaced, so that
    // parse can't later write metrics over the new font.
    FinishFont(code);
    std::string hdPath = path;
    // The HD candidate sits next to the ordinary file, with "_HD" before the .dft extension.
    ReplaceAll(hdPath, ".dft", "_HD.dft");

    FontInfo& font = fonts[code];
    if (font.handle != -1) kit::DeleteFont(font.handle);  // made again: the old face goes
    font.path = path;
    font.edgeSize = edgeSize;
    font.characterSpacing = characterSpacing;
    font.lineSpacing = lineSpacing;
    font.hdMode = hdMode;
    font.handle = -1;

    // kHdAlways forces the HD file. kHdAutomatic wants it only when the window magnification
    // exceeds kHdMagnification. Any other mode always loads the ordinary file.
    const bool wantHd =
        hdMode == kHdAlways || (hdMode == kHdAutomatic && AppClass::GetInstance().GetMagnification() > kHdMagnification);
    int handle = -1;
    double factor = 1.0;
    int spacing = 0;  // the ordinary file's line spacing
    bool isFolder = false;
    // Falls back to the ordinary file when the HD file is missing, is a folder or fails to load.
    if (wantHd && kit::FindEntry(hdPath, &isFolder) && !isFolder) {
        // The HD face is drawn at half scale, so its edge is loaded at twice the size to look the
        // same on screen.
        handle = kit::LoadFontData(hdPath.c_str(), edgeSize * 2);
        if (handle != -1) {
            factor = 2.0;
            const int hdSpacing = kit::GetFontLineSpacing(handle);
            Log::Info("createFont", "HDフォント %s を読み込み %llu として格納しました: 行間 %dpx", hdPath.c_str(),
                      static_cast<unsigned long long>(code), hdSpacing);
            // The layout keeps the ordinary font's line pitch, doubled.
            const int ordinary = kit::LoadFontData(path, 0);
            // The ordinary face is loaded only to read its line spacing and is deleted again. If
            // it can't load, half the HD spacing stands in; TakeMetrics then doubles it through
            // factor 2.
            spacing = ordinary != -1 ? kit::GetFontLineSpacing(ordinary) : hdSpacing / 2;
            if (ordinary != -1) kit::DeleteFont(ordinary);
            Log::Info("createFont", "SDフォント %s の行間 %dpx x 2 = %dpx を使用します", path, spacing, spacing * 2);
        }
    }
    if (handle == -1) {
        handle = kit::LoadFontData(path, edgeSize);
        if (handle == -1) {
            Log::Error("createFont", "フォント %s が読み込めませんでした。", path);
            // On failure the entry is removed entirely, so lookups for this code return null
            // rather than a font with handle -1.
            fonts.erase(code);
            return -1;
        }
        font.handle = handle;
        if (kit::GetAsyncLoad()) {
            // The kit parses the file on its worker; measured when finished.
            parsingFonts.push_back(ParsingFont{code, handle});
            return 0;
        }
        return TakeOrdinaryFont(code, font);
    }
    // The HD path always takes metrics at once, even under async loading.
    TakeMetrics(font, handle, factor, spacing);
    return 0;
}

int FontControl::TakeOrdinaryFont(StringCode code, FontInfo& font) {
    const int spacing = kit::GetFontLineSpacing(font.handle);
    // A kit line spacing of -1 means the parse failed; the entry is erased, the same as a load
    // failure.
    if (spacing == -1) {  // a file the kit could not use after all (logged by the kit)
        Log::Error("createFont", "フォント %s が読み込めませんでした。", font.path.c_str());
        fonts.erase(code);
        return -1;
    }
    Log::Info("createFont", "フォント %s を読み込み %llu として格納しました: 行間 %dpx", font.path.c_str(),
              static_cast<unsigned long long>(code), spacing);
    TakeMetrics(font, font.handle, 1.0, spacing);
    return 0;
}

void FontControl::TakeMetrics(FontInfo& font, int handle, double factor, int spacing) {
    font.handle = handle;
    font.resolutionFactor = factor;
    font.drawScale = 1.0 / factor;
    // Metrics are kept in kit pixels of the loaded face. For example, spacing 20, lineSpacing 4
    // and factor 2 give a lineHeight of 2 × (20 + 4 + 5) = 58, and a drawScale of 0.5 brings that
    // back to screen size when drawn.
    font.lineHeight = factor * (spacing + font.lineSpacing + 5);
    // The kit reads every text as UTF-8.
    kit::SetFontSpacing(handle, static_cast<int>(font.characterSpacing * factor));
}

// Finishes the pending parse for code, if any. At most one entry is removed per call.
void FontControl::FinishFont(StringCode code) {
    for (size_t i = 0; i < parsingFonts.size(); ++i) {
        if (parsingFonts[i].code != code) continue;
        const ParsingFont parsing = parsingFonts[i];
        parsingFonts.erase(parsingFonts.begin() + static_cast<std::ptrdiff_t>(i));
        const auto it = fonts.find(code);
        // Metrics are taken only if the entry still holds the handle that was being parsed; a font
        // made again or erased meanwhile is left alone.
        if (it != fonts.end() && it->second.handle == parsing.handle) TakeOrdinaryFont(code, it->second);
        return;
    }
}

int FontControl::FinishLoading() {
    // In the order they were asked for, so the log reads as a loading in turn.
    while (!parsingFonts.empty()) FinishFont(parsingFonts.front().code);
    return 0;
}

// Reloads fonts whose handle is -1 and automatic fonts whose loaded resolution no longer matches
// the magnification, then drops every compiled layout because their metrics may have changed.
int FontControl::recreateFonts() {
    // Pending parses are settled first so resolutionFactor is final for the check below.
    FinishLoading();
    const double m = AppClass::GetInstance().GetMagnification();
    std::vector<StringCode> reload;  // in code order, so the log reads the same every run
    for (const auto& [code, font] : fonts) {
        // resolutionFactor is 1.0 or 2.0, and the 1.9 and 1.1 thresholds separate the two. For
        // example, magnification 1.5 with a factor 1.0 font reloads as HD, and magnification 1.0
        // with a factor 2.0 font reloads as ordinary.
        const bool hdMisfit = font.hdMode == kHdAutomatic && ((m > kHdMagnification && font.resolutionFactor < 1.9) ||
                                                   (m <= kHdMagnification && font.resolutionFactor >= 1.1));
        // Codes are collected first because createFont may erase entries, which must not happen
        // while this loop walks the map.
        if (font.handle == -1 || hdMisfit) reload.push_back(code);
    }
    for (StringCode code : reload) {
        FontInfo& font = fonts[code];
        if (font.handle != -1) kit::DeleteFont(font.handle);
        font.handle = -1;
        // createFont assigns font.path from the path it is given and may erase the entry, so it
        // works from a copy instead of pointers into the entry.
        const FontInfo recorded = font;
        createFont(code, recorded.path.c_str(), recorded.edgeSize, recorded.characterSpacing, recorded.lineSpacing,
                   recorded.hdMode);
    }
    clearCompiledCache();
    return 0;
}

int FontControl::getFontHandle(const char* name) const {
    // Returns -1 both for an unknown name and for a font whose load has not produced a handle.
    const FontInfo* font = GetFontInfo(StrCode(name));
    return font ? font->handle : -1;
}

const FontInfo* FontControl::GetFontInfo(StringCode code) const {
    // Finishing a font already asked for only completes what the caller sees.
    const_cast<FontControl*>(this)->FinishFont(code);
    const auto it = fonts.find(code);
    return it == fonts.end() ? nullptr : &it->second;
}

const std::map<StringCode, FontInfo>& FontControl::GetFonts() const {
    const_cast<FontControl*>(this)->FinishLoading();
    return fonts;
}

FontInfo* FontControl::LoadedFont(StringCode code) {
    FinishFont(code);
    const auto it = fonts.find(code);
    // Null for an unknown font and for one without a handle, so callers can use the handle without
    // checking.
    return it == fonts.end() || it->second.handle == -1 ? nullptr : &it->second;
}

// ---- plain text ----

int FontControl::QueueTextJob(const FontInfo& font, int x, int y, int colour, int edgeColour,
                              const std::string& text, bool multiline, int lineAdvance) {
    // Takes the first free slot, marked by fontHandle -1. Returns -1 when all kTextJobs slots are
    // busy, and the callers then draw at once instead.
    for (int slot = 0; slot < kTextJobs; ++slot) {
        TextJob& job = textJobs[slot];
        if (job.fontHandle != -1) continue;
        job.fontHandle = font.handle;
        job.text = text;
        job.colour = colour;
        job.edgeColour = edgeColour;
        job.multiline = multiline;
        job.lineAdvance = lineAdvance;
        job.x = x;
        job.y = y;
        // The font's drawScale is stored with the job so drawTextJob needs no font lookup.
        job.scale = font.drawScale;
        return slot;
    }
    return -1;
}

int FontControl::DrawPlainNow(const FontInfo* font, double x, double y, int colour, int edgeColour,
                              const char* text) {
    // Position and size are both multiplied by textScale, with drawScale shrinking HD faces. A
    // null font draws with kit handle -1.
    const double scale = (font ? font->drawScale : 1.0) * textScale;
    return kit::DrawExtendString(static_cast<float>(x * textScale), static_cast<float>(y * textScale), scale, scale,
                                 text, static_cast<unsigned>(colour), font ? font->handle : -1,
                                 static_cast<unsigned>(edgeColour));
}

int FontControl::DrawMultilineNow(const FontInfo* font, double x, double y, int lineAdvance, int colour,
                                  int edgeColour, const std::string& text) {
    std::string lines = text;
    // Carriage returns are removed so "\r\n" breaks lines the same as "\n".
    EraseAll(lines, "\r");
    int result = 0;
    size_t start = 0;
    for (int n = 0;; ++n) {
        const size_t end = lines.find('\n', start);
        const std::string line = lines.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Line n is drawn at y + n × lineAdvance; for example, "a\nb" with an advance of 20 draws
        // at y and y + 20. A trailing newline adds an empty last line, and the result returned is
        // the last line's.
        result = DrawPlainNow(font, x, y + static_cast<double>(n) * lineAdvance, colour, edgeColour, line.c_str());
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return result;
}

int FontControl::drawText(StringCode font, int x, int y, int colour, int edgeColour, const char* text) {
    // A null text draws nothing: in queued mode it reports kNotQueued, otherwise 0.
    if (text == nullptr) return queuedText ? kNotQueued : 0;
    const FontInfo* info = GetFontInfo(font);
    if (queuedText) {
        // Queueing needs a loaded font. A missing one is reported as kNotQueued rather than drawn.
        if (info == nullptr || info->handle == -1) return kNotQueued;
        const int slot = QueueTextJob(*info, x, y, colour, edgeColour, text, false, 0);
        // When every slot is full, the text is drawn at once instead of being queued.
        if (slot != -1) return slot;
    }
    return DrawPlainNow(info, x, y, colour, edgeColour, text);
}

int FontControl::drawTextByName(const char* fontName, int x, int y, int colour, const char* text) {
    return drawText(StrCode(fontName), x, y, colour, 0, text);
}

int FontControl::printText(StringCode font, int x, int y, int colour, int edgeColour, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = FormatToString(format, args);
    va_end(args);
    return drawText(font, x, y, colour, edgeColour, text.c_str());
}

int FontControl::drawMultilineText(StringCode font, int x, int y, int lineAdvance, int colour, int edgeColour,
                                   const char* text) {
    if (text == nullptr) return queuedText ? kNotQueued : 0;
    const FontInfo* info = GetFontInfo(font);
    if (queuedText) {
        if (info == nullptr || info->handle == -1) return kNotQueued;
        const int slot = QueueTextJob(*info, x, y, colour, edgeColour, text, true, lineAdvance);
        if (slot != -1) return slot;
    }
    return DrawMultilineNow(info, x, y, lineAdvance, colour, edgeColour, text);
}

int FontControl::printMultilineText(StringCode font, int x, int y, int lineAdvance, int colour, int edgeColour,
                                    const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = FormatToString(format, args);
    va_end(args);
    return drawMultilineText(font, x, y, lineAdvance, colour, edgeColour, text.c_str());
}

int FontControl::getTextWidth(StringCode font, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = FormatToString(format, args);
    va_end(args);
    const FontInfo* info = GetFontInfo(font);
    // The kit measures in the loaded face's pixels, and drawScale converts that to screen width.
    // For example, 200 px from an HD face becomes 100.
    const int width = kit::GetStringWidth(text.c_str(), info ? info->handle : -1);
    return static_cast<int>(width * (info ? info->drawScale : 1.0));
}

int FontControl::drawTextJob(double offsetX, double offsetY, int job) {
    // Rejects out-of-range and free slots with -1.
    if (job < 0 || job >= kTextJobs || textJobs[job].fontHandle == -1) return -1;
    TextJob& j = textJobs[job];
    // The offset is added into the job itself, truncated to whole pixels.
    j.x = static_cast<int>(j.x + offsetX);
    j.y = static_cast<int>(j.y + offsetY);
    const int savedMode = kit::GetDrawMode();
    // Bilinear filtering is used only when the text ends up shrunk; the caller's draw mode is put
    // back afterwards.
    if (j.scale * textScale < 1.0) kit::SetDrawMode(kit::kDrawModeBilinear);
    FontInfo font;
    font.handle = j.fontHandle;
    font.drawScale = j.scale;
    const int result = j.multiline
                           ? DrawMultilineNow(&font, j.x, j.y, j.lineAdvance, j.colour, j.edgeColour, j.text)
                           : DrawPlainNow(&font, j.x, j.y, j.colour, j.edgeColour, j.text.c_str());
    // Each job is drawn once; its slot is freed for the next queue.
    FreeTextJob(job);
    kit::SetDrawMode(savedMode);
    return result;
}

void FontControl::FreeTextJob(int slot) {
    if (slot < 0 || slot >= kTextJobs) return;
    textJobs[slot].fontHandle = -1;
    textJobs[slot].text.clear();
}

// ---- compiled text ----

int FontControl::drawString(const TextDrawParam& param, DrawField* field, int priority,
                            std::span<const tt::FormatArg> args) {
    return Compile(param, field, priority, args, false);
}

int FontControl::compileString(const TextDrawParam& param, DrawField* field, int priority,
                               std::span<const tt::FormatArg> args) {
    return Compile(param, field, priority, args, true);
}

int FontControl::Compile(const TextDrawParam& param, DrawField* field, int priority,
                         std::span<const tt::FormatArg> args, bool onlyCompile) {
    // A compiled frame is looked up by its serial id, the hash of the arguments it uses, both
    // fonts and the spacing. A hit skips layout entirely.
    if (param.compiledText != nullptr) {
        tt::textframe& frame = *param.compiledText;
        const CompiledRowKey key{frame.serialId(), HashArguments(frame, args), param.font, param.edgeFont,
                                 param.characterSpacing};
        const int found = FindRow(key);
        // On a hit, compile-only returns the row as is; a draw only updates its place, scale and
        // colours and queues it again.
        if (found != -1) return onlyCompile ? found : redo_cache(found, param, field, priority);
        const int row = ChooseRow();
        if (row == -1) return -1;
        // The frame is formatted only on a miss, just before its layout.
        frame.format(args);
        return write_compiled_string(row, param, frame, key, field, priority, onlyCompile);
    }
    // Plain text: a frame of its own, never found again.
    const int row = ChooseRow();
    if (row == -1) return -1;
    tt::textframe frame;
    // param.text is used when set, otherwise inlineText.
    frame.set_source(AppClass::GetInstance().GetLanguage(), std::string(param.text ? param.text : param.inlineText));
    frame.format(args);
    const CompiledRowKey key{frame.serialId(), 0, param.font, param.edgeFont, param.characterSpacing};
    return write_compiled_string(row, param, frame, key, field, priority, onlyCompile);
}

int FontControl::FindRow(const CompiledRowKey& key) const {
    for (int i = 0; i < kCompiledRows; ++i) {
        const CompiledRow& r = rows[i];
        // Only rows not already queued since the last AgeCompiledRows (used == 0) and younger than
        // kRowLifetime can match, so one row is never queued twice with different draw states.
        if (r.used == 0 && r.age < kRowLifetime && r.key.serialId == key.serialId &&
            r.key.argumentHash == key.argumentHash && r.key.fontCode == key.fontCode &&
            r.key.edgeFontCode == key.edgeFontCode && r.key.characterSpacing == key.characterSpacing)
            return i;
    }
    return -1;
}

int FontControl::ChooseRow() const {
    // Long unused rows first, then rows not drawn in the last frame, then any.
    for (const int minimumAge : {kRowLifetime, 2, 0})
        for (int i = 0; i < kCompiledRows; ++i)
            if (rows[i].used == 0 && rows[i].age >= minimumAge) return i;
    return -1;
}

int FontControl::write_compiled_string(int rowIndex, const TextDrawParam& param, const tt::textframe& frame,
                                       const CompiledRowKey& key, DrawField* field, int priority, bool onlyCompile) {
    StringCode fontCode = param.font;
    StringCode edgeCode = param.edgeFont;
    FontInfo* font = LoadedFont(fontCode);
    FontInfo* edge = edgeCode != 0 ? LoadedFont(edgeCode) : nullptr;
    // With no loaded main font, the edge font draws alone as the main face. With neither font
    // loaded, nothing is laid out and -1 is returned.
    if (font == nullptr) {
        if (edge == nullptr) return -1;
        font = edge;
        fontCode = edgeCode;
        edge = nullptr;
    }
    // An edge font code that did not load is recorded as 0, so drawCompiledRow makes no edge pass.
    if (edge == nullptr) edgeCode = 0;

    ++layoutCount;
    CompiledRow& row = rows[rowIndex];
    row.used = 1;
    row.key = key;
    row.fontCode = fontCode;
    row.edgeFontCode = edgeCode;
    row.text = frame.expanded();
    row.lineWidths.clear();
    row.runs.clear();
    row.images.clear();
    row.nested.clear();

    const double factor = font->resolutionFactor;
    const int ownSpacing = kit::GetFontSpacing(font->handle);
    // The requested extra spacing (scaled to the face's pixels) is added for measuring only; the
    // font's own spacing is restored after layout.
    kit::SetFontSpacing(font->handle, ownSpacing + static_cast<int>(param.characterSpacing * factor));

    const std::string& text = row.text;
    const std::vector<tt::InlineObject>& objects = frame.inlineObjects();
    int colour = -1;
    int edgeColour = -1;
    double pen = 0.0;
    int line = 0;
    size_t objectIndex = 0;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != '\n' && text[i] != tt::kInlineMark) continue;
        if (i > start) {
            const double width =
                kit::GetStringWidth(text.data() + start, font->handle, static_cast<int>(i - start));
            row.runs.push_back({start, i - start, pen, width, colour, edgeColour, line});
            pen += width;
        }
        start = i + 1;
        if (i == text.size()) break;
        if (text[i] == '\n') {
            row.lineWidths.push_back(pen);
            ++line;
            pen = 0.0;
            continue;
        }
        // Inline objects are consumed in order, one per mark; a mark with no object left is
        // skipped without moving the pen.
        if (objectIndex >= objects.size()) continue;
        const tt::InlineObject& object = objects[objectIndex++];
        // A colour object sets the colour of the runs that follow; -1 means the row's own colour.
        if (const auto* c = std::get_if<tt::TextColourArg>(&object.data); c && object.kind == tt::kInlineColour) {
            colour = c->colour;
            edgeColour = c->edgeColour;
        } else if (const auto* img = std::get_if<tt::TextImageArg>(&object.data);
                   img && object.kind == tt::kInlineImage) {
            int w = 0, h = 0;
            if (InlineImageSize(img->family, img->id, &w, &h)) {
                row.images.push_back({img->family, img->id, pen, line, w, h});
                // The image size is in logical pixels while the pen is in face pixels, so it
                // advances by w × factor. An image of unknown size takes no space and is not
                // placed.
                pen += w * factor;
            }
        } else if (const auto* blank = std::get_if<int32_t>(&object.data); blank && object.kind == tt::kInlineBlank) {
            // A blank advances the pen by its raw value.
            pen += *blank;
        } else if (const auto* nested = std::get_if<tt::NestedTextArg>(&object.data);
                   nested && object.kind == tt::kInlineText) {
            if (nested->row >= 0 && nested->row < kCompiledRows) {
                row.nested.push_back({nested->row, pen, line});
                // A nested row takes up the widest line of that row as it currently stands in the
                // pool.
                pen += rows[nested->row].widest;
            }
        }
    }
    // The last line's width is always pushed, so lineWidths is never empty and max_element is
    // safe.
    row.lineWidths.push_back(pen);
    row.widest = *std::max_element(row.lineWidths.begin(), row.lineWidths.end());
    kit::SetFontSpacing(font->handle, ownSpacing);

    TakeDrawState(row, param);
    if (!onlyCompile) QueueRow(rowIndex, field, priority, "write_compiled_string");
    return rowIndex;
}

int FontControl::redo_cache(int rowIndex, const TextDrawParam& param, DrawField* field, int priority) {
    // Marks the row as queued again without laying it out a second time.
    rows[rowIndex].used = 1;
    TakeDrawState(rows[rowIndex], param);
    QueueRow(rowIndex, field, priority, "redo_cache");
    return rowIndex;
}

void FontControl::TakeDrawState(CompiledRow& row, const TextDrawParam& param) {
    row.x = param.x;
    row.y = param.y;
    row.scaleX = param.scaleX;
    row.scaleY = param.scaleY;
    row.angle = param.angle;
    row.lineSpacing = param.lineSpacing;
    row.colour = param.color;
    row.edgeColour = param.edgeColor;
    row.blendMode = param.blendMode;
    row.blendValue = param.blendValue;
    row.anchorX = param.anchorX;
    row.anchorY = param.anchorY;
    // Height spans every line plus the extra spacing between them. For example, 2 lines with a
    // lineHeight of 58, lineSpacing 4 and factor 2 give 2 × 58 + 4 × 1 × 2 = 124. A font that is
    // not found leaves height unchanged.
    if (const FontInfo* font = GetFontInfo(row.fontCode)) {
        const double lines = static_cast<double>(row.lineWidths.size());
        row.height = lines * font->lineHeight + row.lineSpacing * (lines - 1) * font->resolutionFactor;
    }
}

double FontControl::LineAdvance(const CompiledRow& row, const FontInfo& font) const {
    // The pitch between line tops: the font's lineHeight plus the row's extra spacing in face
    // pixels.
    return row.lineSpacing * font.resolutionFactor + font.lineHeight;
}

void FontControl::PlaceInRow(const CompiledRow& row, double fontScale, double x, int line, double down,
                             double* outX, double* outY) const {
    const FontInfo* font = GetFontInfo(row.fontCode);
    const double advance = font ? LineAdvance(row, *font) : 0.0;
    const double lineWidth = line < static_cast<int>(row.lineWidths.size()) ? row.lineWidths[line] : 0.0;
    // Places x against the anchor. Each line is shifted by its spare width times anchorX, so
    // anchorX 0.5 centres every line within the widest one. This matches drawCompiledRow's run
    // placement.
    const double ox = -std::floor(row.anchorX * row.widest) + std::floor((row.widest - lineWidth) * row.anchorX) + x;
    const double oy = -std::floor(row.anchorY * row.height) + line * advance + down;
    // The offset is scaled to screen and turned by row.angle through RotateVector, so embedded
    // items follow a rotated row.
    RotateVector(ox * fontScale * row.scaleX, oy * fontScale * row.scaleY, row.angle, *outX, *outY);
}

void FontControl::QueueRow(int rowIndex, DrawField* field, int priority, const char* source) {
    // A null field queues nothing; the row stays laid out.
    if (field == nullptr) return;
    const CompiledRow& row = rows[rowIndex];
    field->queueCompiledRow(
        {.row = rowIndex, .priority = priority, .blendMode = row.blendMode, .blendParam = row.blendValue});
    const FontInfo* font = GetFontInfo(row.fontCode);
    const double fontScale = font ? font->drawScale : 1.0;
    for (const NestedRow& nested : row.nested) {
        // A row nested in itself is logged and skipped rather than queued.
        if (nested.row == rowIndex) {
            Log::Warning(source, "A fucking idiot tried to insert itself into itself: jobnumber #%d", rowIndex);
            continue;
        }
        double x = 0.0, y = 0.0;
        PlaceInRow(row, fontScale, nested.x, nested.line, 0.0, &x, &y);
        // Nested rows go in as compiled jobs at their place within this row, with this row's scale
        // and blend.
        field->queueCompiledJob({.job = nested.row, .priority = priority, .x = row.x + x, .y = row.y + y,
                                 .real1 = row.scaleX, .real2 = 0.0, .real3 = 0.0, .blendMode = row.blendMode,
                                 .blendParam = row.blendValue});
    }
    // Images sit on the middle of their line, turned with the row.
    const double middle = font ? font->lineHeight * 0.5 : 0.0;
    for (const InlineImage& image : row.images) {
        double x = 0.0, y = 0.0;
        PlaceInRow(row, fontScale, image.x, image.line, middle, &x, &y);
        field->queueSprite({.family = image.family, .id = image.id, .priority = priority, .x = row.x + x,
                            .y = row.y + y, .scaleX = row.scaleX, .scaleY = row.scaleY, .angle = row.angle,
                            .originY = 0.5, .blendMode = row.blendMode, .blendParam = row.blendValue});
    }
}

FontControl::CompiledRow* FontControl::getFontSlot(int row) {
    // Null for an index outside the pool.
    return row >= 0 && row < kCompiledRows ? &rows[row] : nullptr;
}

double FontControl::getLineHeight(const CompiledRow* row) const {
    // Returns the row's widest line converted to screen units by drawScale; 0 for a null row.
    if (row == nullptr) return 0.0;
    const FontInfo* font = GetFontInfo(row->fontCode);
    return row->widest * (font ? font->drawScale : 1.0);
}

void FontControl::clearCompiledCache() {
    for (CompiledRow& row : rows) {
        // Every row keeps its layout but gets age 0xFFFF and all-ones key ids. An ordinary key no
        // longer matches it, and ChooseRow's first pass can take it.
        row.age = 0xFFFF;
        row.key.serialId = ~0ULL;
        row.key.argumentHash = ~0ULL;
    }
}

void FontControl::AgeCompiledRows() {
    // Clears used on every row and counts age up to kRowLifetime + 1. drawCompiledRow resets age
    // to 0, so age counts agings since the row was last drawn.
    for (CompiledRow& row : rows) {
        row.used = 0;
        if (row.age <= kRowLifetime) ++row.age;
    }
}

void FontControl::InvalidateCompiledRows() {
    // Drops every key so nothing is found again, but keeps each row's age, unlike
    // clearCompiledCache.
    for (CompiledRow& row : rows) row.key = CompiledRowKey{};
}

void FontControl::InvalidateCompiledRow(int index) {
    if (index >= 0 && index < kCompiledRows) rows[index].key = CompiledRowKey{};
}

// ---- drawing rows ----

int FontControl::drawCompiledJob(int rowIndex, double x, double y, double scale, double anchorX, double anchorY) {
    if (rowIndex < 0 || rowIndex >= kCompiledRows) return -1;
    CompiledRow& row = rows[rowIndex];
    // Only place, scale and anchor are restored afterwards; the used and age changes
    // drawCompiledRow makes stay on the row.
    const CompiledRow saved = row;
    row.x = x;
    row.y = y;
    row.scaleX = row.scaleY = scale;
    row.anchorX = anchorX;
    row.anchorY = anchorY;
    const int result = drawCompiledRow(0.0, 0.0, rowIndex);
    row.x = saved.x;
    row.y = saved.y;
    row.scaleX = saved.scaleX;
    row.scaleY = saved.scaleY;
    row.anchorX = saved.anchorX;
    row.anchorY = saved.anchorY;
    return result;
}

int FontControl::drawCompiledRow(double offsetX, double offsetY, int rowIndex) {
    if (rowIndex < 0 || rowIndex >= kCompiledRows) return -1;
    CompiledRow& row = rows[rowIndex];
    FontInfo* font = LoadedFont(row.fontCode);
    // A row whose font is gone or never loaded draws nothing and returns -1.
    if (font == nullptr) return -1;
    FontInfo* edge = row.edgeFontCode != 0 ? LoadedFont(row.edgeFontCode) : nullptr;

    const int savedMode = kit::GetDrawMode();
    // Compiled text is always drawn bilinear, since it is usually scaled or rotated; the caller's
    // mode is restored at the end.
    kit::SetDrawMode(kit::kDrawModeBilinear);
    const double factor = font->resolutionFactor;
    const float px = static_cast<float>((row.x + offsetX) * textScale);
    const float py = static_cast<float>((row.y + offsetY) * textScale);
    // drawScale brings HD faces to screen size, the row's scale is applied on top, and textScale
    // scales everything.
    const double sx = font->drawScale * row.scaleX * textScale;
    const double sy = font->drawScale * row.scaleY * textScale;
    const double angle = row.angle * kRadiansPerDegree;
    const double advance = LineAdvance(row, *font);
    const double left = -std::floor(row.anchorX * row.widest);
    const double top = -std::floor(row.anchorY * row.height);
    const int ownSpacing = kit::GetFontSpacing(font->handle);
    // The same extra spacing as at layout time, taken from the key, so the runs land on their
    // measured places.
    const int spacing = ownSpacing + static_cast<int>(row.key.characterSpacing * factor);

    auto pass = [&](int handle, bool edgePass) {
        for (const GlyphRun& run : row.runs) {
            const double lineWidth = row.lineWidths[run.line];
            // Passed negated as the rotation origin, so the kit turns every run about the row's
            // anchor point at (px, py).
            const double ox = left + std::floor((row.widest - lineWidth) * row.anchorX) + run.x;
            const double oy = top + run.line * advance;
            const int edgeColour = run.edgeColour != -1 ? run.edgeColour : row.edgeColour;
            // The edge pass draws in the edge colour; the main pass uses the run's colour, or the
            // row's when the run's is -1.
            const int colour = edgePass ? edgeColour : run.colour != -1 ? run.colour : row.colour;
            scratch.assign(row.text, run.start, run.length);
            kit::DrawRotaString(px, py, sx, sy, -ox, -oy, angle, static_cast<unsigned>(colour), handle,
                                static_cast<unsigned>(edgeColour), scratch.c_str());
        }
    };
    // The kit centres each outline on its glyph and keeps the face's own
    // advances, so the edge pass runs at the main pass's places and spacing.
    if (edge != nullptr) {
        // The edge face borrows the main face's spacing for this pass and gets its own back after
        // it. It is drawn first, so the main face covers the inner part of the outline.
        const int edgeOwnSpacing = kit::GetFontSpacing(edge->handle);
        kit::SetFontSpacing(edge->handle, spacing);
        pass(edge->handle, true);
        kit::SetFontSpacing(edge->handle, edgeOwnSpacing);
    }
    kit::SetFontSpacing(font->handle, spacing);
    pass(font->handle, false);
    kit::SetFontSpacing(font->handle, ownSpacing);

    // Marks the row as drawn: it may be queued again, and aging restarts from 0.
    row.used = 0;
    row.age = 0;
    kit::SetDrawMode(savedMode);
    return 0;
}

