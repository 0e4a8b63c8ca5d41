/*
 * Reads a BGM's description text into a SoundInfo and answers its texts by locale.
 * ReadMusicDescriptionFile reads the text line by line. Numeric keys fill the entry's fields
 * through LeadingInt and LeadingReal, and 'transpose' fills the transposition slots. A
 * '[[[locale=...]]]' line switches the locale for every later text. Any other key goes through
 * SetTextProperty, once per line or once per closed '{{{ }}}' block. GetTextProperty later picks
 * one locale's text out of what was stored.
 */
#include "engine/media/sound_info.h"

#include <climits>
#include <cstdlib>

#include "engine/base/log.h"
#include "engine/base/text_helpers.h"
#include "engine/media/app_class.h"

const char* const kMusicalKeyNames[kMusicalKeyCount] = {
    "Chromatic", "C-major",  "C#-major", "D-major",  "D#-major", "E-major",  "F-major",
    "F#-major",  "G-major",  "G#-major", "A-major",  "A#-major", "B-major",  "C-minor",
    "C#-minor",  "D-minor",  "D#-minor", "E-minor",  "F-minor",  "F#-minor", "G-minor",
    "G#-minor",  "A-minor",  "A#-minor", "B-minor",
};

// A linear search over kMusicalKeyNames. The match is exact, so 'd-major' or 'D-major ' (with a
// trailing space) gives -1.
int MusicalKeyIndex(const std::string& name) {
    for (int i = 0; i < kMusicalKeyCount; ++i)
        if (name == kMusicalKeyNames[i]) return i;
    return -1;
}

const std::string& SoundInfo::GetTextProperty(StringCode property) const {
    // Static, so the returned reference stays valid after the call returns.
    static const std::string kEmpty;
    const auto found = textProperties.find(property);
    if (found == textProperties.end()) return kEmpty;
    const auto& byLocale = found->second;
    // The first locale present wins: with the language english and texts stored for universal and
    // japanese, the universal text is returned.
    for (const StringCode locale : {AppClass::GetInstance().GetLanguage(), StrCode("universal"), StrCode("japanese")}) {
        const auto text = byLocale.find(locale);
        if (text != byLocale.end()) return text->second;
    }
    return kEmpty;
}

void SoundInfo::SetTextProperty(StringCode property, StringCode locale, const std::string& text) {
    // Appends rather than replaces, so a key written twice for one locale concatenates: 'title:A'
    // then 'title:B' stores 'AB'. operator[] creates the missing property and locale entries.
    textProperties[property][locale] += text;
}

namespace {

constexpr const char* kSource = "ReadMusicDescriptionFile";

// The leading integer of a text, 0 when there is none.
int32_t LeadingInt(const std::string& text) {
    const long value = std::strtol(text.c_str(), nullptr, 10);
    // strtol yields a long, which can be wider than int32_t; where long is 64-bit, '99999999999'
    // clamps to INT_MAX. Text without a leading number gives 0.
    return static_cast<int32_t>(value < INT_MIN ? INT_MIN : value > INT_MAX ? INT_MAX : value);
}

double LeadingReal(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

// "88200:D-major,176400:E-minor;": the slots in order. An item without ':'
// sets only its position and ends the list; items beyond the last slot are
// left out.
void ReadTranspositions(SoundInfo& info, const std::string& value) {
    const std::string list = value.substr(0, value.find(';'));
    // A list starting with -1 leaves every slot as it was.
    if (LeadingInt(list) == -1) return;
    size_t at = 0;
    // '88200:D-major,176400:E-minor' fills slot 0 with position 88200 and key 3, then slot 1 with
    // 176400 and key 17, and returns at the missing comma. Later slots keep their earlier values,
    // and an unknown key name stores -1.
    for (int slot = 0; slot < SoundInfo::kTranspositionCount; ++slot) {
        const size_t comma = list.find(',', at);
        const std::string item = list.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        SoundInfo::Transposition& t = info.transpositions[slot];
        const size_t colon = item.find(':');
        t.position = LeadingInt(item);
        if (colon == std::string::npos) return;
        t.key = MusicalKeyIndex(item.substr(colon + 1));
        if (comma == std::string::npos) return;
        at = comma + 1;
    }
}

}  // namespace

int ReadMusicDescriptionFile(SoundInfo& info, const std::string* text, const char* soundName) {
    if (text == nullptr) return -1;
    const char* name = soundName ? soundName : "";
    StringCode locale = StrCode("universal");
    bool sawRate = false, sawLoop = false, sawBpm = false, sawKey = false;
    // A text property running over several lines, until a line with "}}}".
    bool open = false;
    std::string openKey, openText;

    size_t at = 0;
    // The '<=' lets a last line without '\n' be read. After a final '\n', the extra pass sees an
    // empty line and skips it.
    while (at <= text->size()) {
        size_t end = text->find('\n', at);
        if (end == std::string::npos) end = text->size();
        std::string line = text->substr(at, end - at);
        at = end + 1;
        EraseAll(line, "\r");
        // This check comes before the open-text handling, so empty lines and '#' lines are dropped
        // from a multi-line text too.
        if (line.empty() || line[0] == '#') continue;

        if (open) {
            // Text on the closing line before and after '}}}' is kept, and each line joins the
            // text after a '\n'.
            const bool closes = line.find("}}}") != std::string::npos;
            EraseAll(line, "}}}");
            openText += "\n" + line;
            if (closes) {
                info.SetTextProperty(CodeOfAssetName(openKey), locale, openText);
                open = false;
            }
            continue;
        }
        const size_t localeAt = line.find("[[[locale=");
        if (localeAt != std::string::npos) {
            // 10 is the length of '[[[locale='. The code runs to the next ']', so
            // '[[[locale=english]]]' gives 'english', and that locale holds for the rest of the
            // file.
            const size_t from = localeAt + 10;
            locale = StrCode(line.substr(from, line.find(']', from) - from));
            continue;
        }
        const size_t colon = line.find(':');
        // Without ':' the whole line becomes the key and the value is empty, which ends in the
        // text-property branch.
        const std::string key = line.substr(0, colon);
        std::string value = colon == std::string::npos ? std::string() : line.substr(colon + 1);
        if (key == "samplingrate") {
            info.samplingRate = LeadingInt(value);
            sawRate = true;
        } else if (key == "looppoint") {
            info.loopPoint = LeadingInt(value);
            sawLoop = true;
        } else if (key == "length") {
            info.length = LeadingInt(value);
        } else if (key == "bpm") {
            // A 'bpm' line overwrites bpmAlt, so a 'bpm_alt' value survives only when it comes
            // after 'bpm'.
            info.bpm = info.bpmAlt = LeadingReal(value);
            sawBpm = true;
        } else if (key == "bpm_alt") {
            info.bpmAlt = LeadingReal(value);
        } else if (key == "mainkey") {
            const int index = MusicalKeyIndex(value);
            // An unknown key name keeps the previous mainKey yet still counts as given, so no
            // warning is logged for it.
            if (index != -1) info.mainKey = index;
            sawKey = true;
        } else if (key == "transpose") {
            ReadTranspositions(info, value);
        } else if (key == "bpmchange") {
            (void)LeadingInt(value);  // read, and not used by the game
        } else if (key == "musicroom-id") {
            info.musicRoomId = LeadingInt(value);
        } else if (value.find("{{{") == std::string::npos) {
            info.SetTextProperty(CodeOfAssetName(key), locale, value);
        } else {
            // Opened and closed on one line: a one-line text.
            const bool closes = value.find("}}}") != std::string::npos;
            EraseAll(value, "{{{");
            EraseAll(value, "}}}");
            if (closes) {
                info.SetTextProperty(CodeOfAssetName(key), locale, value);
            } else {
                open = true;
                openKey = key;
                openText = value;
            }
        }
    }

    // An unclosed text is never stored; only the warning tells of it.
    if (open) {
        Log::Warning(kSource, "%s.ogg - テキストプロパティ %s を読み込んでいる間にEOFに到達しました。", name,
                     openKey.c_str());
        Log::Warning(kSource, "正しくデータが格納されていない可能性があります。{{{ }}} で囲まれていることを確認してください。");
    }
    if (!sawRate)
        Log::Warning(kSource,
                     "%s.ogg - サンプリングレート ('samplingrate') が指定されていません。デフォルト設定(44100 Hz)を使用します。",
                     name);
    if (!sawLoop)
        Log::Warning(kSource,
                     "%s.ogg - ループポイント ('looppoint') が指定されていません。デフォルト設定(ループあり,頭からループ)を使用します。",
                     name);
    if (!sawBpm)
        Log::Warning(kSource, "%s.ogg - BPM ('bpm') が指定されていません。デフォルト設定(4分=120)を使用します。", name);
    if (!sawKey)
        Log::Warning(kSource, "%s.ogg - 調性 ('mainkey') が指定されていません。デフォルト設定(無調)を使用します。", name);
    // Missing keys only log: the SoundInfo defaults stay and the result is still 0.
    return 0;
}
