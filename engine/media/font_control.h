#pragma once
// The font manager: the game's fonts by the code of their name (".dft" font
// data loaded through the kit, with sharper "_HD.dft" twins for large
// windows), plain text drawn at once or queued as text jobs, and compiled
// texts laid out into a cache of 256 rows that draw fields queue and draw.
// A compiled text drawn again with the same arguments is redrawn from its
// row without a new layout.
//
// Text coordinates are logical (the internal screen); every position and
// size is multiplied by the text scale = base scale (the internal scale, set
// by the application) x screen scale (set when a screen is selected).
#include <array>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "engine/base/compiled_text.h"
#include "engine/base/string_code.h"
#include "engine/base/text_draw_param.h"

class DrawField;

// Whether a font loads its "_HD.dft" twin.
enum FontHdMode : int { kHdAutomatic = 0, kHdNever = 1, kHdAlways = 2 };

struct FontInfo {
    std::string path;
    int edgeSize = 0;
    int characterSpacing = 0;
    int lineSpacing = 0;
    int hdMode = kHdAutomatic;  // a FontHdMode
    int handle = -1;  // the kit's font; -1 when not loaded
    double lineHeight = 0.0;        // font pixels
    double resolutionFactor = 1.0;  // 2.0 for an HD font
    double drawScale = 1.0;         // 0.5 for an HD font
};

class FontControl {
public:
    static constexpr int kTextJobs = 2048;
    static constexpr int kCompiledRows = 256;
    // What the queued draws answer when nothing was queued.
    static constexpr int kNotQueued = 9999;
    // A row not drawn for this many frames is no longer found.
    static constexpr int kRowLifetime = 20;

    // A queued plain text; a font handle of -1 marks a free slot.
    struct TextJob {
        int fontHandle = -1;
        std::string text;
        int colour = 0;
        int edgeColour = 0;
        bool multiline = false;
        int lineAdvance = 0;
        int x = 0;
        int y = 0;
        double scale = 1.0;  // the font's draw scale
    };

    // The identity of a compiled row; a cleared key matches no request.
    struct CompiledRowKey {
        uint64_t serialId = 0;
        uint64_t argumentHash = 0;
        StringCode fontCode = 0;
        StringCode edgeFontCode = 0;
        int characterSpacing = 0;
    };
    // A stretch of one line drawn in one go: text[start, start + length).
    struct GlyphRun {
        size_t start = 0;
        size_t length = 0;
        double x = 0.0;  // within its line, font pixels
        double width = 0.0;
        int colour = -1;  // -1: the row's
        int edgeColour = -1;
        int line = 0;
    };
    struct InlineImage {
        uint64_t family = 0;
        uint64_t id = 0;
        double x = 0.0;
        int line = 0;
        int width = 0;  // logical pixels
        int height = 0;
    };
    struct NestedRow {
        int row = -1;
        double x = 0.0;
        int line = 0;
    };
    struct CompiledRow {
        int used = 0;  // queued or compiled this frame
        int age = 0xFFFF;
        CompiledRowKey key;
        std::string text;  // the expanded text
        // The fonts the layout was made with (the edge font may have taken
        // the font's place); 0 for none.
        StringCode fontCode = 0;
        StringCode edgeFontCode = 0;
        double widest = 0.0;
        double height = 0.0;
        std::vector<double> lineWidths;
        std::vector<GlyphRun> runs;
        std::vector<InlineImage> images;
        std::vector<NestedRow> nested;
        double x = 0.0;
        double y = 0.0;
        double scaleX = 1.0;
        double scaleY = 1.0;
        double angle = 0.0;
        int lineSpacing = 0;
        int colour = 0xFFFFFF;
        int edgeColour = 0;
        int blendMode = 17;
        int blendValue = 255;
        double anchorX = 0.0;
        double anchorY = 0.0;
    };

    static FontControl& GetInstance();
    FontControl() = default;
    ~FontControl();
    FontControl(const FontControl&) = delete;
    FontControl& operator=(const FontControl&) = delete;

    // ---- scales ----
    // Base scale of the text and the centre of the scaled text space; the
    // scaled size follows the base size.
    void SetTextScale(double scale, double centerX, double centerY);
    // The selected screen's own scale; the scaled size follows the base size.
    void SetScreenScale(double scale);
    double GetTextScale() const { return textScale; }
    double GetBaseScale() const { return baseScale; }
    double GetScreenScale() const { return screenScale; }
    double GetCenterX() const { return centerX; }
    double GetCenterY() const { return centerY; }
    void SetBaseSize(double width, double height);
    double GetScaledWidth() const { return scaledWidth; }
    double GetScaledHeight() const { return scaledHeight; }

    // ---- fonts ----
    // Loads the font into fonts[code] (the "_HD.dft" twin when wanted). 0;
    // -1 for a null path (which only resets the compiled rows) or a font that
    // cannot be loaded (logged and dropped).
    int createFont(StringCode code, const char* path, int edgeSize, int characterSpacing, int lineSpacing,
                   int hdMode);
    // After a window size change: reloads every font without a handle and
    // every automatic font whose HD state no longer fits, then resets the
    // compiled rows. 0.
    int recreateFonts();
    // -1 when the name is not a font.
    int getFontHandle(const char* name) const;
    // Null when the code is not a font.
    const FontInfo* GetFontInfo(StringCode code) const;
    const std::map<StringCode, FontInfo>& GetFonts() const;
    // Measures the fonts created while the kit loaded asynchronously (their
    // files parsed on the kit's worker meanwhile), waiting for any still
    // parsing. A font is also finished on its own first lookup; a file that
    // turns out unusable is logged then and its font is dropped.
    int FinishLoading();

    // ---- plain text ----
    // While set, plain draws become text jobs for a draw field to run.
    void beginQueuedText() { queuedText = 1; }
    void endQueuedText() { queuedText = 0; }
    bool IsQueuedText() const { return queuedText != 0; }

    // Queued: the job's slot, or kNotQueued for an unknown font. Otherwise
    // (or with every slot busy) drawn at once: the kit's result.
    int drawText(StringCode font, int x, int y, int colour, int edgeColour, const char* text);
    // The same with the font given by name and edge colour 0; a null text
    // gives kNotQueued queued, 0 otherwise.
    int drawTextByName(const char* fontName, int x, int y, int colour, const char* text);
    int printText(StringCode font, int x, int y, int colour, int edgeColour, const char* format, ...)
        __attribute__((format(printf, 7, 8)));
    // Carriage returns removed, lines split at line feeds, each line one
    // advance lower. Queued: one multiline job.
    int drawMultilineText(StringCode font, int x, int y, int lineAdvance, int colour, int edgeColour,
                          const char* text);
    int printMultilineText(StringCode font, int x, int y, int lineAdvance, int colour, int edgeColour,
                           const char* format, ...) __attribute__((format(printf, 8, 9)));
    // Width in logical pixels (font width x draw scale, truncated); an unknown
    // font measures with the kit's default font.
    int getTextWidth(StringCode font, const char* format, ...) __attribute__((format(printf, 3, 4)));

    // ---- compiled text ----
    // Lays the request out through the row cache (or finds it there) and
    // queues the row on the field at the priority. The row, or -1 when no row
    // is free this frame or no font of the request is loaded.
    int drawString(const TextDrawParam& param, DrawField* field, int priority,
                   std::span<const tt::FormatArg> args = {});
    int drawString(const TextDrawParam& param, DrawField* field, int priority,
                   std::initializer_list<tt::FormatArg> args) {
        return drawString(param, field, priority, std::span<const tt::FormatArg>(args.begin(), args.size()));
    }
    // The same without queueing; a row found in the cache is returned as it is.
    int compileString(const TextDrawParam& param, DrawField* field, int priority,
                      std::span<const tt::FormatArg> args = {});
    int compileString(const TextDrawParam& param, DrawField* field, int priority,
                      std::initializer_list<tt::FormatArg> args) {
        return compileString(param, field, priority, std::span<const tt::FormatArg>(args.begin(), args.size()));
    }
    // Rows 0..255; null otherwise.
    CompiledRow* getFontSlot(int row);
    // The row's widest line in logical pixels (widest x its font's draw scale).
    double getLineHeight(const CompiledRow* row) const;
    // Every row: age 0xFFFF, serial id and hash all ones.
    void clearCompiledCache();
    // Start of a frame: every row's used flag cleared; ages up to 20 grow by one.
    void AgeCompiledRows();
    // Clears every row's key, so no row is found again.
    void InvalidateCompiledRows();
    // Clears one row's key (rows 0..255; others are ignored).
    void InvalidateCompiledRow(int index);
    // Layouts made so far (cache misses), for tests and profiling.
    uint64_t GetLayoutCount() const { return layoutCount; }
    const CompiledRow& GetCompiledRow(int index) const { return rows[index]; }
    CompiledRow& GetCompiledRow(int index) { return rows[index]; }

    // ---- executors, run by the draw fields ----
    // Draws the queued text job moved by the offsets and frees its slot; -1
    // for a free or out-of-range slot.
    int drawTextJob(double offsetX, double offsetY, int job);
    // Draws the row at (x, y) with the scale and anchors given, keeping the
    // row's own position, scale and anchors.
    int drawCompiledJob(int row, double x, double y, double scale, double anchorX, double anchorY);
    // Draws the row (edge pass first) moved by the offsets. 0, or -1 for a
    // row outside 0..255 or without a font.
    int drawCompiledRow(double offsetX, double offsetY, int row);

    TextJob& GetTextJob(int slot) { return textJobs[slot]; }
    // Frees a slot (0..2047; others are ignored).
    void FreeTextJob(int slot);


private:

    // A text job in the first free slot; -1 when every slot is busy.
    int QueueTextJob(const FontInfo& font, int x, int y, int colour, int edgeColour, const std::string& text,
                     bool multiline, int lineAdvance);
    int DrawPlainNow(const FontInfo* font, double x, double y, int colour, int edgeColour, const char* text);
    int DrawMultilineNow(const FontInfo* font, double x, double y, int lineAdvance, int colour, int edgeColour,
                         const std::string& text);
    int Compile(const TextDrawParam& param, DrawField* field, int priority, std::span<const tt::FormatArg> args,
                bool onlyCompile);
    int FindRow(const CompiledRowKey& key) const;
    int ChooseRow() const;
    int write_compiled_string(int row, const TextDrawParam& param, const tt::textframe& frame,
                              const CompiledRowKey& key, DrawField* field, int priority, bool onlyCompile);
    int redo_cache(int row, const TextDrawParam& param, DrawField* field, int priority);
    void TakeDrawState(CompiledRow& row, const TextDrawParam& param);
    void QueueRow(int row, DrawField* field, int priority, const char* source);
    // The offset of a point of the row's layout (font pixels from the row's
    // position, line `line`) in logical pixels, turned with the row.
    void PlaceInRow(const CompiledRow& row, double fontScale, double x, int line, double down, double* outX,
                    double* outY) const;
    double LineAdvance(const CompiledRow& row, const FontInfo& font) const;
    FontInfo* LoadedFont(StringCode code);
    // A font of the ordinary (not HD) file measured once the kit has it; -1
    // (logged, the font dropped) when the kit could not use the file.
    int TakeOrdinaryFont(StringCode code, FontInfo& font);
    void TakeMetrics(FontInfo& font, int handle, double factor, int spacing);
    // Finishes the font of `code` if it is still parsing.
    void FinishFont(StringCode code);

    // Fonts whose files the kit still parses, in the order they were made.
    struct ParsingFont {
        StringCode code;
        int handle;
    };
    std::vector<ParsingFont> parsingFonts;

    std::map<StringCode, FontInfo> fonts;
    double baseScale = 1.0;
    double screenScale = 1.0;
    double textScale = 1.0;
    double centerX = 0.0;
    double centerY = 0.0;
    double baseWidth = 0.0;
    double baseHeight = 0.0;
    double scaledWidth = 0.0;
    double scaledHeight = 0.0;
    std::array<TextJob, kTextJobs> textJobs{};
    std::array<CompiledRow, kCompiledRows> rows{};
    uint8_t queuedText = 0;
    uint64_t layoutCount = 0;
    std::string scratch;  // one run's text while drawing
};
