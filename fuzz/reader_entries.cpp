#include "fuzz/reader_entries.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/compiled_text.h"
#include "engine/base/file_handler.h"
#include "engine/base/log.h"
#include "engine/base/save_file_handler.h"
#include "engine/media/app_class.h"
#include "engine/media/game_input.h"
#include "engine/media/graph_control.h"
#include "engine/media/input_control.h"
#include "engine/media/sound_info.h"
#include "engine/media/text_bundle.h"
#include "engine/shell/engine.h"
#include "game/scenes/cutscene_data.h"
#include "game/scenes/scene_bundles.h"
#include "game/training/practice_checkpoint.h"
#include "kit/log.h"
#include "platform/kit/src/input_script.h"

namespace {

// A promise of a reader that failed: reported and aborted, so the fuzzer
// keeps the input as a finding.
#define READER_CHECK(condition)                                                              \
    do {                                                                                     \
        if (!(condition)) {                                                                  \
            std::fprintf(stderr, "%s:%d: reader check failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                    \
        }                                                                                    \
    } while (0)

std::string Text(std::span<const uint8_t> bytes) {
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// The text up to its first zero byte, as a reader of zero-terminated text
// sees it.
std::string CText(std::span<const uint8_t> bytes) {
    std::string text = Text(bytes);
    text.resize(std::strlen(text.c_str()));
    return text;
}

// Counts the log lines above Info while it lives: the readers report a
// malformed file that way.
class ProblemCount {
public:
    ProblemCount() {
        Log::SetCapture([this](const std::string& line) {
            if (!line.starts_with("[0/")) ++count_;
        });
    }
    ~ProblemCount() { Log::SetCapture(nullptr); }
    ProblemCount(const ProblemCount&) = delete;
    ProblemCount& operator=(const ProblemCount&) = delete;
    int count() const { return count_; }

private:
    int count_ = 0;
};

// The same for the kit's own messages.
int g_kitProblems = 0;
class KitProblemCount {
public:
    KitProblemCount() {
        g_kitProblems = 0;
        kit::SetLogSink([](kit::LogLevel level, const char*, const char*) {
            if (level != kit::LogLevel::Info) ++g_kitProblems;
        });
    }
    ~KitProblemCount() { kit::SetLogSink(nullptr); }
    KitProblemCount(const KitProblemCount&) = delete;
    KitProblemCount& operator=(const KitProblemCount&) = delete;
    int count() const { return g_kitProblems; }
};

std::string ImageOf(SaveFileHandler& store) {
    READER_CHECK(store.Serialize() >= 0);
    return std::string(reinterpret_cast<const char*>(store.GetImage()), store.GetImageSize());
}

// ---- launch options ------------------------------------------------------

bool ReadLaunchOptions(std::span<const uint8_t> bytes) {
    const std::string line = CText(bytes);
    AppClass& app = AppClass::GetInstance();
    const std::vector<std::string> tokens = app.SetupLaunchOptions(line.c_str());
    bool allOptions = !tokens.empty();
    for (const std::string& token : tokens) {
        if (!token.starts_with('-')) {
            allOptions = false;
            continue;
        }
        READER_CHECK(app.HasLaunchOption(token.substr(token.starts_with("--") ? 2 : 1)));
    }
    return allOptions;
}

// ---- asset folder markers ------------------------------------------------

bool ReadFolderMarkers(std::span<const uint8_t> bytes) {
    static const char* const kFlagNames[] = {"dot", "slc", "pma", nullptr};
    const std::string name = Text(bytes);
    uint64_t ownFlags = 0, inheritedFlags = 0;
    AssetGroupSet ownGroups, inheritedGroups;
    ApplyNameMarkers(name, kFlagNames, ownFlags, inheritedFlags, ownGroups, inheritedGroups, true);
    // Only named flags are ever set, and what reaches the subfolders reaches
    // the folder's own files too.
    READER_CHECK(((ownFlags | inheritedFlags) >> 3) == 0);
    READER_CHECK((inheritedFlags & ~ownFlags) == 0);
    AssetGroupSet below = inheritedGroups;
    below.Subtract(ownGroups);
    READER_CHECK(below.ToString().empty());
    return !HasNonAsciiByte(name);
}

// ---- text resource files -------------------------------------------------

// The first line is the file's name in "asset/text/misc", the rest its
// contents.
bool ReadTextFile(std::span<const uint8_t> bytes) {
    const std::string all = Text(bytes);
    const size_t newline = all.find('\n');
    const std::string name = all.substr(0, newline);
    const std::string contents = newline == std::string::npos ? std::string() : all.substr(newline + 1);
    ProblemCount problems;
    BasicTextBundle bundle;
    READER_CHECK(bundle.InterpretFile("asset/text/misc", "asset/text/misc", name.c_str(), contents) == 0);
    READER_CHECK(bundle.fileLanguage == 0);
    for (const auto& [language, entries] : bundle.resources) {
        for (const auto& [code, entry] : entries) {
            auto* frame = static_cast<tt::textframe*>(entry.data);
            READER_CHECK(frame != nullptr);
            frame->format({});
        }
    }
    return problems.count() == 0;
}

// ---- cut-scene scripts ---------------------------------------------------

// The whole input is one English script; every stored event keeps at most
// three lines.
bool ReadCutsceneScript(std::span<const uint8_t> bytes) {
    ProblemCount problems;
    CutsceneData::Bundle bundle;
    bundle.fileLanguage = StrCode("english");
    bundle.data_interpreter("fuzz-scene", Text(bytes));
    const auto* scene =
        static_cast<const CutsceneData::Cutscene*>(bundle.resources[StrCode("english")][StrCode("fuzz-scene")].data);
    READER_CHECK(scene != nullptr);
    for (const auto& event : scene->events) READER_CHECK(event.lineCount >= 0 && event.lineCount <= 3);
    return problems.count() == 0;
}

// ---- opening and ending scripts ------------------------------------------

// The whole input is one English opening script; it is stored even when no
// line could be read.
bool ReadOpeningScript(std::span<const uint8_t> bytes) {
    ProblemCount problems;
    OpeningScenes::Bundle bundle;
    bundle.fileLanguage = StrCode("english");
    bundle.data_interpreter("fuzz-opening", Text(bytes));
    const auto* scene = static_cast<const OpeningScenes::OpeningScene*>(
        bundle.resources[StrCode("english")][StrCode("fuzz-opening")].data);
    READER_CHECK(scene != nullptr);
    for (const auto& event : scene->events) READER_CHECK(event.type != SceneScripts::kDefine);
    return problems.count() == 0;
}

// The whole input is one English ending script.
bool ReadEndingScript(std::span<const uint8_t> bytes) {
    ProblemCount problems;
    EndingScenes::Bundle bundle;
    bundle.fileLanguage = StrCode("english");
    bundle.data_interpreter("fuzz-ending", Text(bytes));
    const auto* scene = static_cast<const EndingScenes::EndingScene*>(
        bundle.resources[StrCode("english")][StrCode("fuzz-ending")].data);
    READER_CHECK(scene != nullptr);
    for (const auto& event : scene->events) READER_CHECK(event.type != SceneScripts::kDefine);
    return problems.count() == 0;
}

// ---- compiled-text sources -----------------------------------------------

bool ReadCompiledText(std::span<const uint8_t> bytes) {
    ProblemCount problems;
    tt::textframe frame;
    frame.set_source(StrCode("english"), Text(bytes));
    // One argument of the right type per used parameter, as callers pass them.
    static const std::string kString = "str";
    std::vector<tt::FormatArg> args;
    for (int i = 0; i <= frame.highestIndex(); ++i) {
        switch (frame.paramType(i)) {
            case -1: break;
            case 1: args.emplace_back(int32_t{-12345}); break;
            case 2: args.emplace_back(1.25); break;
            case 3: args.emplace_back(static_cast<const char*>("chars")); break;
            case 7: args.emplace_back(&kString); break;
            case 4: args.emplace_back(tt::TextColourArg{0xFF0000, -1}); break;
            case 5: args.emplace_back(tt::TextImageArg{1, 2, 3, 4}); break;
            case 8: args.emplace_back(tt::NestedTextArg{1, 2, 3}); break;
            default: READER_CHECK(!"unknown parameter type");
        }
    }
    frame.format(args);
    READER_CHECK(frame.highestIndex() >= 0 && frame.highestIndex() < tt::textframe::kMaxParams);
    READER_CHECK(frame.plain().find(tt::kInlineMark) == std::string::npos);
    READER_CHECK(std::strlen(frame.paramLetters()) == static_cast<size_t>(frame.highestIndex()) + 1);
    return problems.count() == 0;
}

// ---- save-file images ----------------------------------------------------

bool ReadSaveImage(std::span<const uint8_t> bytes) {
    // An exact-size copy, so a read past the end is seen by the sanitizer.
    std::vector<uint8_t> exact(bytes.begin(), bytes.end());
    SaveFileHandler store;
    if (!store.LoadFromPointer(exact.data(), exact.size())) {
        // A refused image merges nothing.
        READER_CHECK(ImageOf(store).size() == static_cast<size_t>(SaveFileHandler::kHeaderSize +
                                                                    SaveFileHandler::kTailSize));
        return false;
    }
    // What was read writes back to an image that reads the same.
    const std::string image = ImageOf(store);
    SaveFileHandler again;
    READER_CHECK(again.LoadFromPointer(image.data(), image.size()));
    READER_CHECK(ImageOf(again) == image);
    return true;
}

// ---- practice checkpoints ------------------------------------------------

bool ReadPracticeCheckpoint(std::span<const uint8_t> bytes) {
    PracticeCheckpoint values;
    if (!decodePracticeCheckpoint(Text(bytes), values)) {
        READER_CHECK(values == PracticeCheckpoint{});
        return false;
    }
    const std::string blob = encodePracticeCheckpoint(values);
    READER_CHECK(blob.size() == kPracticeCheckpointSize);
    PracticeCheckpoint again;
    READER_CHECK(decodePracticeCheckpoint(blob, again) && again == values);
    return bytes.size() == kPracticeCheckpointSize;
}

// ---- sprite dictionary ---------------------------------------------------

bool ReadSpriteDictionary(std::span<const uint8_t> bytes) {
    // A fresh engine for every input, dropped with everything it loaded.
    const auto owner = std::make_unique<Engine>();
    GraphControl& graphs = GraphControl::GetInstance();
    // Record 0 stands for no sprite, as after the manager's set-up.
    graphs.spriteInfoTable.push_back(SpriteInfo{});
    std::string text = Text(bytes);  // zero-terminated by the string
    ProblemCount problems;
    READER_CHECK(graphs.ImportDicData(text.data()) == 0);

    const auto valid = [&](int32_t index) {
        return index > 0 && static_cast<size_t>(index) < graphs.spriteInfoTable.size();
    };
    for (const auto& [family, ids] : graphs.spriteFamilies) {
        for (const auto& [id, entry] : ids) {
            READER_CHECK(entry->index == -1 || valid(entry->index));
            for (const SpriteEntry::Variant& variant : entry->variants) READER_CHECK(valid(variant.index));
        }
    }
    for (const auto& [key, list] : graphs.sliceLists)
        for (const SliceList::Part& part : list->parts) READER_CHECK(valid(part.index));
    for (const auto& [serial, entry] : graphs.serialSprites) READER_CHECK(entry && valid(entry->index));
    for (size_t i = 1; i < graphs.spriteInfoTable.size(); ++i) READER_CHECK(graphs.spriteInfoTable[i].file != nullptr);
    return problems.count() == 0;
}

// ---- music description files ---------------------------------------------

bool ReadMusicDescription(std::span<const uint8_t> bytes) {
    const std::string text = Text(bytes);
    ProblemCount problems;
    SoundInfo info;
    READER_CHECK(ReadMusicDescriptionFile(info, &text, "fuzz") == 0);
    READER_CHECK(info.mainKey >= 0 && info.mainKey < kMusicalKeyCount);
    for (const SoundInfo::Transposition& t : info.transpositions) READER_CHECK(t.key >= -1 && t.key < kMusicalKeyCount);
    for (const auto& [property, locales] : info.textProperties) info.GetTextProperty(property);
    return problems.count() == 0;
}

// ---- bindings and icon modifiers of the settings store -------------------

// The current engine's input manager, given the default game inputs on
// first use.
InputControl& DefaultInputs() {
    InputControl& control = InputControl::GetInstance();
    if (control.gameInputOrder.empty()) registerDefaultInputs();
    return control;
}

// Points the manager and every game input at `store` (null: none).
void UseStore(InputControl& inputs, SaveFileHandler* store) {
    inputs.store = store;
    for (GameInput* input : inputs.gameInputOrder) input->store = store;
}

// Every game input's icon in every prompt style, and the names of its ids.
void ShowEveryBinding(InputControl& inputs) {
    for (int32_t style = InputControl::kPromptKeyboard; style <= InputControl::kPromptNone; ++style) {
        inputs.promptStyle = style;
        for (GameInput* input : inputs.gameInputOrder) {
            uint64_t family = 0, sprite = 0;
            inputs.GetGameInputIcon(input->code, family, sprite);
        }
    }
    inputs.promptStyle = InputControl::kPromptNone;
    for (GameInput* input : inputs.gameInputOrder) {
        for (const int32_t id : input->current.keyIds) inputs.GetInputName(id);
        for (const int32_t id : input->current.padIds) inputs.GetInputName(id);
    }
}

// A settings-store image whose bindings are read into the default inputs.
bool ReadBindings(std::span<const uint8_t> bytes) {
    InputControl& inputs = DefaultInputs();
    SaveFileHandler store;
    const bool loaded = store.LoadFromPointer(bytes.data(), bytes.size());
    UseStore(inputs, &store);
    for (GameInput* input : inputs.gameInputOrder) input->LoadBindings();
    inputs.LoadIconModifiers();
    inputs.UpdateInputs(1.0, "fuzz");
    ShowEveryBinding(inputs);
    // Bindings written back read the same.
    for (GameInput* input : inputs.gameInputOrder) input->SaveBindings();
    const std::string image = ImageOf(store);
    for (GameInput* input : inputs.gameInputOrder) input->LoadBindings();
    READER_CHECK(ImageOf(store) == image);

    UseStore(inputs, nullptr);
    for (GameInput* input : inputs.gameInputOrder) input->LoadBindings();
    inputs.iconModifierSets.clear();
    inputs.ApplyIconModifiers();
    return loaded;
}

// The stored string of icon modifiers itself.
bool ReadIconModifiers(std::span<const uint8_t> bytes) {
    InputControl& inputs = DefaultInputs();
    SaveFileHandler store;
    READER_CHECK(store.SetString(InputControl::kIconModifierCategory, 0, Text(bytes)) ==
                 (bytes.size() <= SaveFileHandler::kMaxStringSize));
    UseStore(inputs, &store);
    inputs.LoadIconModifiers();
    ShowEveryBinding(inputs);
    // Saving what was read, and reading that again, is stable.
    inputs.SaveIconModifiers();
    const std::string saved = store.GetString(InputControl::kIconModifierCategory, 0);
    READER_CHECK(saved.size() % InputControl::kIconModifierRecord == 0);
    inputs.LoadIconModifiers();
    inputs.SaveIconModifiers();
    READER_CHECK(store.GetString(InputControl::kIconModifierCategory, 0) == saved);

    UseStore(inputs, nullptr);
    inputs.iconModifierSets.clear();
    inputs.ApplyIconModifiers();
    return !bytes.empty() && bytes.size() % InputControl::kIconModifierRecord == 0;
}

// ---- the kit's input script ------------------------------------------------

bool ReadInputScript(std::span<const uint8_t> bytes) {
    KitProblemCount problems;
    const std::vector<kit::detail::ScriptedKey> keys = kit::detail::ParseInputScript(Text(bytes), "fuzz");
    for (size_t i = 0; i < keys.size(); ++i) {
        READER_CHECK(keys[i].frame >= 1);
        READER_CHECK(keys[i].code >= 0 && keys[i].code < 256);
        READER_CHECK(i == 0 || keys[i - 1].frame <= keys[i].frame);
    }
    return problems.count() == 0;
}

constexpr ReaderEntry kEntries[] = {
    {"launch_options", ReadLaunchOptions},
    {"folder_markers", ReadFolderMarkers},
    {"text_file", ReadTextFile},
    {"cutscene_script", ReadCutsceneScript},
    {"opening_script", ReadOpeningScript},
    {"ending_script", ReadEndingScript},
    {"compiled_text", ReadCompiledText},
    {"save_image", ReadSaveImage},
    {"practice_checkpoint", ReadPracticeCheckpoint},
    {"sprite_dictionary", ReadSpriteDictionary},
    {"music_description", ReadMusicDescription},
    {"bindings", ReadBindings},
    {"icon_modifiers", ReadIconModifiers},
    {"input_script", ReadInputScript},
};

}  // namespace

std::span<const ReaderEntry> ReaderEntries() { return kEntries; }

const ReaderEntry* FindReaderEntry(std::string_view name) {
    for (const ReaderEntry& entry : kEntries)
        if (name == entry.name) return &entry;
    return nullptr;
}
