#include "engine/shell/load_sequence.h"

#include "engine/base/log.h"
#include "engine/base/save_file_handler.h"
#include "engine/base/time_keeper.h"
#include "engine/base/user_notice.h"
#include "engine/media/achievement_registry.h"
#include "engine/media/button_prompt.h"
#include "engine/media/font_control.h"
#include "engine/media/game_input.h"
#include "engine/media/graph_control.h"
#include "engine/media/input_control.h"
#include "engine/media/primitive.h"
#include "engine/media/sound_control.h"
#include "engine/media/text_bundle.h"
#include "engine/shell/load_animator.h"
#include "engine/shell/main_loop.h"
#include "engine/shell/settings.h"
#include "kit/files.h"
#include "kit/graphics.h"
#include "kit/time.h"
#include "kit/window.h"

namespace {

void SetLoadingText(StringCode text) { LoadAnimator_Init::GetInstance().statusText = text; }

// One frame of the loading screen: drawn on the back buffer, flipped, paced.
// True in the closing frame in which the pictures have slid out.
bool DrawLoadingFrame(bool closingStep = false) {
    kit::SetDrawScreen(kit::kBackBuffer);
    LoadAnimator_Init& startup = LoadAnimator_Init::GetInstance();
    startup.draw(-1, -1);
    const bool closed = closingStep && startup.StepClosing();
    kit::ScreenFlip();
    TimeKeeper::GetInstance().CHRONO_Frame();
    return closed;
}

// The sound folders, registered in this order.
constexpr const char* kSoundFolders[] = {
    "asset/sound/music-set1", "asset/sound/music-set2",      "asset/sound/music-set3",
    "asset/sound/music-set4", "asset/sound/music-calibrate", "asset/sound/sfx",
};

// The sprite dictionary, when there is one; a missing file is not reported.
void ImportSpriteDictionary() {
    std::string text;
    if (!kit::ReadWholeFile("asset/sprites/spdict.txt", &text, kit::kMaxDictionaryFileBytes)) return;
    GraphControl::GetInstance().ImportDicData(text.data());
}

// The system texts, one file for each language the game is played in. The
// folder is read as it stands, so a file that is gone would otherwise leave
// that language's menus without their texts and no word of why.
constexpr const char* kSystemTextFiles[] = {
    "asset/text/misc/system.english.txt",
    "asset/text/misc/system.japanese.txt",
};

void WarnOfMissingSystemTexts() {
    for (const char* path : kSystemTextFiles) {
        if (!kit::FindEntry(path)) Log::Warning("LoadSequence", "テキストファイル %s がありません", path);
    }
}

// The game store's mark of a finished first tutorial; read without storing.
bool TutorialDone() {
    SaveFileHandler& game = GameStore();
    const StringCode category = StrCode("tutorial_done");
    return game.HasInt(category, 0) && game.GetInt(category, 0) != 0;
}

void LoadSceneBundle(FileHandler* handler, const char* path) {
    if (handler != nullptr) handler->LoadRootDirectory(path);
}

// What the kit holds in pixels once everything behind the loading screen is in.
void LogImageMemory(const char* source) {
    constexpr double kMiB = 1024.0 * 1024.0;
    const kit::ImageMemory memory = kit::GetImageMemory();
    Log::Info(source, "画像 %d 枚 %.1f MB、スクリーン %d 枚 %.1f MB、計 %.1f MB を保持しています", memory.images,
              memory.imageBytes / kMiB, memory.screens, memory.screenBytes / kMiB,
              (memory.imageBytes + memory.screenBytes) / kMiB);
}

}  // namespace

StringCode CurrentLoadingText() { return LoadAnimator_Init::GetInstance().statusText; }

int LoadStartupSpriteGroups() {
    GraphControl& graph = GraphControl::GetInstance();
    if (SettingInt("asset-loading") != 0) {
        if (graph.LoadAllGroups() == -1) {
            Log::Fatal("LoadSequence", "GraphControl loading failure (LoadAllAssetGroups func)");
            return -1;
        }
        return 0;
    }
    for (int group : kResidentGroups) graph.requestedGroups.Set(group);
    for (int group : kStartupOneShotGroups) graph.oneShotGroups.Set(group);
    if (!TutorialDone()) {
        for (int group : kFirstTutorialGroups) graph.oneShotGroups.Set(group);
    }
    if (graph.ProcessPendingRequests(true, true) == -1) {
        Log::Fatal("LoadSequence", "GraphControl loading failure (LoadRequiredAssetGroupsRightNow func)");
        return -1;
    }
    return 0;
}

int LoadSequence() {
    const int start = kit::NowMs();
    const char* source = "LoadSequence";

    LoadAnimator_Init& startup = LoadAnimator_Init::GetInstance();
    startup.Init();
    LoadAnimator_Ingame::GetInstance().Setup();

    SoundControl& sound = SoundControl::GetInstance();
    GraphControl& graph = GraphControl::GetInstance();
    graph.Initialize();  // the sound loader initialises itself when first used
    for (FileHandler* handler : {static_cast<FileHandler*>(&sound), static_cast<FileHandler*>(&graph)}) {
        handler->loadAnimator = &startup;
    }
    startup.doneCount = 0;
    startup.totalCount = 0;

    SaveFileHandler& game = GameStore();
    if (!game.LoadFromFile(kGameSaveFileName) && game.FoundUnreadableFile())
        TellUser("%s could not be read; the game goes on with an empty save and keeps the file aside at its next save",
                 kGameSaveFileName);
    registerDefaultInputs();
    InputControl::GetInstance().Initialize();
    ApplySettings();
    ApplyFrameRateSettings();
    graph.SetUsingAssetFileType(SettingInt("image-quality") == 0 ? UsingGraphicAssetFiles::Raw
                                                                  : UsingGraphicAssetFiles::Compressed);

    ImportSpriteDictionary();
    for (const char* folder : kSoundFolders) sound.LoadRootDirectory(folder);

    SetLoadingText(kLoadingTextGraphics);
    if (LoadStartupSpriteGroups() == -1) return -1;
    SetLoadingText(kLoadingTextSounds);
    if (sound.StartLoadingAllGroups() == -1) {
        Log::Fatal(source, "SoundControl loading failure");
        return -1;
    }
    if (kit::ProcessMessage() == -1) {
        Log::Fatal(source, "ProcessMessage failure, what the fuck");
        return -1;
    }
    SetLoadingText(kLoadingTextFontsAndTexts);
    DrawLoadingFrame();
    Primitive::GetInstance().PrepareCircleImages();
    // The font files are read and parsed on the kit's worker while the
    // texts load here; each font is measured at its first use, or below.
    FontControl& fonts = FontControl::GetInstance();
    kit::SetAsyncLoad(true);
    for (const FontRow& font : kStartupFonts) {
        Log::Info("createFont", "フォント %s を作成します", font.name);
        fonts.createFont(StrCode(font.name), font.file, font.edgeSize, font.spacing, 0, 0);
    }
    kit::SetAsyncLoad(false);

    SystemTextHolder::GetInstance().LoadRootDirectory("asset/text/misc");
    WarnOfMissingSystemTexts();
    SceneEntries& entries = GetSceneEntries();
    LoadSceneBundle(entries.cutsceneBundle(), "asset/text/cutscenes");
    LoadSceneBundle(entries.openingSceneBundle(), "asset/text/opening-scenes");
    LoadSceneBundle(entries.endingSceneBundle(), "asset/text/ending-scenes");
    fonts.FinishLoading();

    SetLoadingText(kLoadingTextFontsAndTexts);
    while (kit::NowMs() - start < kMinimumLoadingMs) {
        if (kit::ProcessMessage() == -1) return -1;
        DrawLoadingFrame();
    }
    if (kit::ProcessMessage() == -1) return -1;
    // The sounds have decoded on the kit's workers through the steps above.
    sound.FinishLoading();

    for (;;) {
        SetLoadingText(kLoadingTextClosing);
        if (DrawLoadingFrame(true)) break;
        if (kit::ProcessMessage() == -1) return -1;
    }

    registerAchievements();
    InputControl::GetInstance().ReloadInputDevices();
    ButtonPromptList::GetInstance().Setup();

    graph.loadAnimator = &LoadAnimator_Ingame::GetInstance();
    graph.loadAnimator->doneCount = 0;
    graph.loadAnimator->totalCount = 0;
    startup.ReleasePictures();
    LogImageMemory(source);
    return 0;
}
