/*
 * Registers sound files met during a folder walk, loads and unloads them by asset group through
 * the kit, and plays background music on layers and effects from queued requests. ProcessFile
 * turns each .ogg into a song and each .wav into an effect or a pitch variation of one, storing a
 * file record (path, owner code, variation slot, groups) in maps whose insertion order lives in
 * separate key vectors. LoadAssetGroups issues kit loads and remembers the issued keys, and
 * FinishLoading later copies the handles into the info tables and makes duplicate effect handles.
 * Most entry points call FinishLoading first, so an async batch is published before any handle is
 * read. PlaySE only queues; Update advances ducks and layer fades, sets kit volumes, plays the
 * queue and moves due delayed requests into it.
 */
#include "engine/media/sound_control.h"

#include "engine/media/media_parts.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/base/easing.h"
#include "engine/base/log.h"
#include "engine/base/text_helpers.h"
#include "engine/media/on_screen_dbg.h"
#include "kit/files.h"
#include "kit/graphics.h"
#include "kit/sound.h"
#include "kit/time.h"

namespace {

constexpr int kMaxQualifiedRewrite = 2048;  // '/' becomes '.' only this far into a qualified name
constexpr int kMaxPitchMark = 400;
constexpr int kPitchMarkNone = 100;         // (x100) is the plain sound, not a variation
// Equals 1,000,000 / 44,100, so Update's position estimate assumes every song runs at 44.1 kHz.
constexpr double kUsPerSampleAt44100 = 22.675736961451246;

constexpr int kColourCheckSound = 0x990000;
constexpr int kColourPosition = 0x0000ff;
constexpr int kColourSoundError = 0xff0000;

// True as soon as one word has a bit set in both sets, that is, when the sets share at least one
// group.
bool Intersects(const AssetGroupSet& a, const AssetGroupSet& b) {
    for (int i = 0; i < AssetGroupSet::kWords; ++i)
        if (a.words[i] & b.words[i]) return true;
    return false;
}

// The groups as "3,17,200", for the second loading line.
std::string GroupList(const AssetGroupSet& groups) {
    std::string out;
    for (int g = 0; g < AssetGroupSet::kGroupCount; ++g) {
        if (!groups.Has(g)) continue;
        char number[16];
        // The first number goes in without a comma because out is still empty; groups {3, 17} give
        // "3,17", and an empty set gives "".
        std::snprintf(number, sizeof number, out.empty() ? "%d" : ",%d", g);
        out += number;
    }
    return out;
}

// The name with its markers ("[..]", "#..#", "(..)") and spaces removed.
std::string StripMarkers(std::string name) {
    EraseEnclosed(name, "[]");
    EraseEnclosed(name, "##");
    EraseEnclosed(name, "()");
    EraseAll(name, " ");
    return name;
}

// The rate of the first pitch mark "(x001)" .. "(x400)" in the name, in
// mark order; 0 when there is none. "(x100)" is no mark.
double PitchMarkRate(const std::string& name) {
    // Marks are tried in ascending number, not by where they sit in the name: "a(x200)(x050)"
    // yields 0.5. "(x100)" is skipped, so a name carrying only that mark counts as a plain sound.
    for (int i = 1; i <= kMaxPitchMark; ++i) {
        if (i == kPitchMarkNone) continue;
        char mark[16];
        std::snprintf(mark, sizeof mark, "(x%03d)", i);
        if (name.find(mark) != std::string::npos) return i * 0.01;
    }
    return 0.0;
}

// A sound's description (or information file) names its sound by sharing
// its base name, and is read with that sound: the walk passes over it in
// silence. When the sound itself is gone, the walk is the one place that can
// still name the missing file: the song is never registered, so playing it
// later does nothing and says nothing.
void PassOverDescription(const std::string& folder, const std::string& file) {
    // The base is everything before the last dot, so "bgm/title.txt" is checked as "bgm/title.ogg"
    // and then "bgm/title.wav".
    const std::string base = folder + "/" + file.substr(0, file.rfind('.'));
    // A .wav sibling also ends the check, so the warning fires only when neither sound file
    // exists.
    for (const char* soundExtension : {".ogg", ".wav"}) {
        bool isFolder = false;
        if (kit::FindEntry(base + soundExtension, &isFolder) && !isFolder) return;
    }
    Log::Warning("SoundControl::ProcessFile",
                 "song file missing: %s.ogg is described by %s but is not there; it plays nothing",
                 base.c_str(), file.c_str());
}

}  // namespace

// Rises steeply at first and flattens near the top; inputs are clamped to 0..255. For example 128
// gives t = 0.502, and 255 × 0.502 × 1.498 ≈ 191.7, which truncates to 191.
int LoudnessCurve(int linearVolume) {
    const double t = std::clamp(linearVolume / 255.0, 0.0, 1.0);
    return static_cast<int>(255.0 * t * (2.0 - t));
}

// -1 marks an empty handle slot; the destructor, FinishLoading, UnloadAssetGroups and PlayRequest
// all treat -1 as nothing loaded.
SfxInfo::Variation::Variation() { std::fill(std::begin(handles), std::end(handles), -1); }

SfxInfo::SfxInfo() { std::fill(std::begin(handles), std::end(handles), -1); }

SoundControl& SoundControl::GetInstance() { return *CurrentMediaParts().sound; }

SoundControl::SoundControl() { Initialize(); }

// Deletes every loaded sound.
SoundControl::~SoundControl() {
    // Song handles are deleted only through the file records; bgmInfo holds copies of the same
    // handles, so they are not deleted a second time.
    for (auto& [code, record] : bgmFiles)
        if (record.handle != -1) kit::DeleteSound(record.handle);
    // Effects are deleted through sfxInfo, which also holds the duplicates made by FinishLoading
    // and the variation handles.
    for (auto& [code, sfx] : sfxInfo) {
        for (int h : sfx.handles)
            if (h != -1) kit::DeleteSound(h);
        for (const SfxInfo::Variation& variation : sfx.variations)
            for (int h : variation.handles)
                if (h != -1) kit::DeleteSound(h);
    }
}

void SoundControl::Initialize() {
    // A second call only warns and then resets the settings again; registered sounds and loaded
    // handles are left as they are.
    if (initialized) Log::Warning("Initialize", "SoundControl::Initialize() が複数回呼ばれています。");
    initialized = 1;
    flagNames = nullptr;
    simulationMute = false;
    // With every master at 1.0, LayerKitVolume is 255 × layer volume before ducking and the
    // loudness curve.
    std::fill(std::begin(masterVolumes), std::end(masterVolumes), 1.0);
    for (BGMLayer& layer : bgmLayers) layer = BGMLayer{};
    for (DuckEntry& duck : duckEntries) duck = DuckEntry{};
    nearestPitch = false;
    // Together these allow PlaySE handlesPerEffect × bufferCount = 9 unplayed requests per effect
    // before it starts dropping them.
    handlesPerEffect = 3;
    bufferCount = 3;
}

// ---- registration -------------------------------------------------------

int SoundControl::ProcessFile(const char* folderPath, const char* rootPath, const char* fileName, uint64_t,
                              AssetGroupSet groups) {
    constexpr const char* kSource = "SoundControl::ProcessFile";
    // Null arguments become empty strings, so a null folder or root also turns off the qualified
    // name below.
    const std::string file = fileName ? fileName : "";
    const std::string folder = folderPath ? folderPath : "";
    const std::string root = rootPath ? rootPath : "";
    // The name runs up to the first dot, the extension starts after the last one: "jump.v2.wav"
    // has name "jump" and extension "wav", and its description is looked up as "jump.v2.txt".
    const size_t firstDot = file.find('.');
    const size_t lastDot = file.rfind('.');
    std::string name = file.substr(0, firstDot);
    const std::string extension = lastDot == std::string::npos ? std::string() : file.substr(lastDot + 1);
    // The comparisons are case-sensitive, so "WAV" or "OGG" fall through to the unreadable-file
    // warning.
    const bool isBgm = extension == "ogg";
    if (extension == "txt") {
        PassOverDescription(folder, file);
        return 0;
    }
    if (!isBgm && extension != "wav") {
        Log::Warning(kSource, "%s は読み込み可能なファイルではありません。", file.c_str());
        return 0;
    }

    const std::string descriptionPath = folder + "/" + file.substr(0, lastDot) + ".txt";
    bool isFolder = false;
    const bool hasDescription = kit::FindEntry(descriptionPath, &isFolder) && !isFolder;
    if (hasDescription) {
        Log::Info(kSource, "ファイル %s: 名前 %s, 拡張子 %s, 情報ファイルあり", file.c_str(), name.c_str(),
                  extension.c_str());
    } else {
        Log::Info(kSource, "ファイル %s: 名前 %s, 拡張子 %s", file.c_str(), name.c_str(), extension.c_str());
        Log::Warning(kSource, "情報ファイルがありません。デフォルトの値をセットして読み込みます。");
    }

    const std::string path = folder + "/" + file;
    std::string qualified = name;
    // Example: folder "data/se/ui", root "data", name "click" gives "data/se/ui/click", then the
    // first "data/" anywhere in it is erased, giving "se/ui/click" and finally "se.ui.click".
    if (!folder.empty() && !root.empty()) {
        qualified = folder + "/" + name;
        const std::string rootPrefix = root + "/";
        const size_t at = qualified.find(rootPrefix);
        if (at != std::string::npos) qualified.erase(at, rootPrefix.size());
        const size_t limit = std::min<size_t>(qualified.size(), kMaxQualifiedRewrite);
        std::replace(qualified.begin(), qualified.begin() + static_cast<std::ptrdiff_t>(limit), '/', '.');
        Log::Info(kSource, "StrTemp = %s", qualified.c_str());
    }
    // The rate is read before StripMarkers removes the "(x..)" marks, so a variation ends up under
    // the same name as its plain sound. Reading it from the qualified name means a mark in a
    // folder name counts too.
    const double rate = PitchMarkRate(qualified);
    name = StripMarkers(name);
    qualified = StripMarkers(qualified);

    // Songs are always registered under the short name; only effects can take the qualified one.
    if (isBgm) {
        SoundInfo info;
        if (hasDescription) {
            std::string text;
            // A failed read leaves info at its defaults, just as when there is no description at
            // all.
            if (kit::ReadWholeFile(descriptionPath, &text)) ReadMusicDescriptionFile(info, &text, name.c_str());
        }
        registerBGM(name, path, info, groups);
        Log::Info(kSource, "おんがく %s を登録しました", name.c_str());
        return 1;
    }
    // A name that is a code written out stays that code in any folder.
    const std::string& effectName = qualifiedNames && !IsLiteralCodeName(name) ? qualified : name;
    // A rate of 0 means no pitch mark, so the file becomes the effect's own sound; any other rate
    // fills a variation slot of that effect.
    if (rate == 0.0) {
        registerSFX(effectName, path, groups);
        Log::Info(kSource, "効果音 %s を登録しました", effectName.c_str());
        return 1;
    }
    // A full set of variation slots drops the file and makes ProcessFile return 0.
    if (!registerSfxVariation(effectName, path, groups, rate)) return 0;
    Log::Info(kSource, "効果音 %s のピッチバリエーション %.2f を登録しました", effectName.c_str(), rate);
    return 1;
}

void SoundControl::registerBGM(const std::string& name, const std::string& path, const SoundInfo& info,
                               AssetGroupSet groups) {
    const StringCode code = CodeOfAssetName(name);
    // A duplicate name keeps the first SoundInfo, yet the new file is still recorded with the same
    // owner, so FinishLoading lets whichever of those files it handles last set the song's handle.
    if (bgmInfo.count(code)) {
        Log::Warning("registerBGM", "既にBGMが登録されています: %s。", name.c_str());
    } else {
        bgmInfo.emplace(code, info);
    }
    const StringCode pathCode = StrCode(path);
    // The order vector gets each path once, on first registration; registering the same path again
    // replaces its record, resetting the handle to -1.
    if (!bgmFiles.count(pathCode)) bgmFileOrder.push_back(pathCode);
    // Fields are path, handle (-1 until loaded), owning name code, variation slot (-1 for the
    // sound's own handles) and the groups.
    bgmFiles[pathCode] = SoundFileRecord{path, -1, code, -1, groups};
}

void SoundControl::registerSFX(const std::string& name, const std::string& path, AssetGroupSet groups) {
    const StringCode code = CodeOfAssetName(name);
    if (sfxInfo.count(code)) {
        Log::Warning("registerSFX", "既に効果音が登録されています: %s。", name.c_str());
    } else {
        sfxInfo.emplace(code, SfxInfo{});
    }
    const StringCode pathCode = StrCode(path);
    if (!sfxFiles.count(pathCode)) sfxFileOrder.push_back(pathCode);
    sfxFiles[pathCode] = SoundFileRecord{path, -1, code, -1, groups};
}

bool SoundControl::registerSfxVariation(const std::string& name, const std::string& path, AssetGroupSet groups,
                                        double rate) {
    const StringCode code = CodeOfAssetName(name);
    // operator[] creates an empty SfxInfo when the plain sound is not registered yet, so a
    // variation can exist without it.
    SfxInfo& sfx = sfxInfo[code];
    int slot = 0;
    while (slot < SfxInfo::kVariationCount && sfx.variations[slot].rate > 0.0) ++slot;
    if (slot == SfxInfo::kVariationCount) {
        Log::Warning("registerSfxVariation", "%s: every pitch-variation slot is taken; %s is left out", name.c_str(),
                     path.c_str());
        return false;
    }
    sfx.variations[slot].rate = rate;
    const StringCode pathCode = StrCode(path);
    if (!sfxFiles.count(pathCode)) sfxFileOrder.push_back(pathCode);
    // Keeping the slot index in the record lets FinishLoading and UnloadAssetGroups find the
    // variation's handle array.
    sfxFiles[pathCode] = SoundFileRecord{path, -1, code, slot, groups};
    return true;
}

// ---- loading by group ---------------------------------------------------

int SoundControl::CountFilesInGroups(AssetGroupSet groups) {
    int count = 0;
    // A file counts once if it shares any group with the request, however many groups it has.
    for (const auto& [code, record] : bgmFiles) count += Intersects(record.groups, groups) ? 1 : 0;
    for (const auto& [code, record] : sfxFiles) count += Intersects(record.groups, groups) ? 1 : 0;
    return count;
}

bool SoundControl::StartGroupWork(const AssetGroupSet& groups, const char* source, const char* verb) {
    // When either check fails the caller returns 0 at once, before touching the kit or
    // loadedGroups.
    if (allLoaded) {
        Log::Info(source, "Already loaded every asset");
        return false;
    }
    if (CountFilesInGroups(groups) == 0) {
        Log::Info(source, "No asset exists in groups: [ %s ]", groups.ToString().c_str());
        return false;
    }
    Log::Info(source, "%s assetgroup(s): [ %s ]", verb, groups.ToString().c_str());
    Log::Info(source, "%s assetgroup(s): [ %s ]", verb, GroupList(groups).c_str());
    return true;
}

int SoundControl::LoadAssetGroups(AssetGroupSet groups, bool async) {
    constexpr const char* kSource = "SoundControl::LoadAssetGroups";
    // Publishes any batch still pending from an earlier async load before a new one is issued.
    FinishLoading();
    if (!StartGroupWork(groups, kSource, "Loading")) return 0;

    kit::SetAsyncLoad(async);
    // BGM streams from its file; effects are decoded whole. The records keep
    // the groups they were registered with, so unloading one group later
    // never releases a file that belongs to others only.
    auto issue = [&](const std::vector<StringCode>& order, tsl::robin_map<StringCode, SoundFileRecord>& files,
                     kit::SoundDataType type, std::vector<StringCode>& issued) {
        for (const StringCode key : order) {
            SoundFileRecord& record = files[key];
            // Files outside the groups, and files already holding a handle, are skipped, so
            // loading overlapping groups twice never loads a file twice.
            if (!Intersects(record.groups, groups) || record.handle != -1) continue;
            Log::Info(kSource, "loading %s ...", record.path.c_str());
            // With async loading on, the handle may still be decoding; the key goes into the
            // issued list so FinishLoading can finish it later.
            record.handle = kit::LoadSound(record.path.c_str(), type);
            issued.push_back(key);
        }
    };
    issue(bgmFileOrder, bgmFiles, kit::SoundDataType::Stream, issuedBgm);
    issue(sfxFileOrder, sfxFiles, kit::SoundDataType::Memory, issuedSfx);
    // callAnimator receives the number of files issued by this call and earlier unfinished ones,
    // and its result is what this method returns.
    const int waited = callAnimator(static_cast<int>(issuedBgm.size() + issuedSfx.size()));
    kit::SetAsyncLoad(false);
    // Decoded on the kit's workers, the files of StartLoadingAllGroups are
    // finished later, when the caller asks or a sound is first wanted, so the
    // decoding overlaps the caller's next steps.
    if (!async || !finishLater) FinishLoading();
    // The groups count as loaded even while their files wait for FinishLoading.
    loadedGroups.Merge(groups);
    return waited;
}

int SoundControl::StartLoadingAllGroups() {
    // The flag lives only for the length of LoadAllGroups and is cleared before returning, so
    // later loads finish at once again.
    finishLater = true;
    const int result = LoadAllGroups();
    finishLater = false;
    return result;
}

int SoundControl::FinishLoading() {
    // The early exit keeps the call cheap at the top of PlayBGM, GetEntry and every Update.
    if (issuedBgm.empty() && issuedSfx.empty()) return 0;
    std::vector<StringCode> songs, effects;
    // The lists are emptied by swapping before any work, so a nested call finds nothing pending.
    songs.swap(issuedBgm);
    effects.swap(issuedSfx);
    for (const StringCode key : songs) {
        const SoundFileRecord& record = bgmFiles[key];
        SoundInfo& info = bgmInfo[record.owner];
        // A failed load (-1) is copied too, leaving the song unplayable; the loop start comes from
        // the description's loopPoint.
        info.handle = record.handle;
        if (record.handle != -1) kit::SetSoundLoopStart(record.handle, info.loopPoint);
    }
    // handlesPerEffect is clamped to 1..kHandleSlots; with 3, slot 0 holds the loaded sound and
    // slots 1 and 2 its duplicates, so three copies can overlap.
    const int slots = std::clamp(handlesPerEffect, 1, SfxInfo::kHandleSlots);
    for (const StringCode key : effects) {
        const SoundFileRecord* record = &sfxFiles[key];
        SfxInfo& sfx = sfxInfo[record->owner];
        const bool own = record->variationIndex == -1;
        int32_t* handles = own ? sfx.handles : sfx.variations[record->variationIndex].handles;
        const int frequency = kit::GetSoundFrequency(record->handle);
        if (own)
            sfx.baseFrequency = frequency;
        else
            sfx.variations[record->variationIndex].frequency = frequency;
        handles[0] = record->handle;
        // Duplicates are made only from a successful load; otherwise every slot stays -1.
        for (int i = 1; i < slots; ++i) handles[i] = record->handle == -1 ? -1 : kit::DuplicateSound(record->handle);
    }
    return 0;
}

int SoundControl::UnloadAssetGroups(AssetGroupSet groups) {
    constexpr const char* kSource = "SoundControl::UnloadAssetGroups";
    FinishLoading();
    if (!StartGroupWork(groups, kSource, "Unloading")) return 0;

    // A file is released when it shares any group with the request, even if it also belongs to
    // groups that stay loaded.
    for (const StringCode key : bgmFileOrder) {
        SoundFileRecord& record = bgmFiles[key];
        if (!Intersects(record.groups, groups) || record.handle == -1) continue;
        Log::Info(kSource, "unloading %s (handle %d) ...", record.path.c_str(), record.handle);
        kit::DeleteSound(record.handle);
        record.handle = -1;
        // Clearing the song's handle makes LoadedHandle return -1, so layer calls on it turn into
        // no-ops.
        const auto info = bgmInfo.find(record.owner);
        if (info != bgmInfo.end()) info->second.handle = -1;
    }
    const int slots = std::clamp(handlesPerEffect, 1, SfxInfo::kHandleSlots);
    for (const StringCode key : sfxFileOrder) {
        SoundFileRecord& record = sfxFiles[key];
        if (!Intersects(record.groups, groups) || record.handle == -1) continue;
        SfxInfo& sfx = sfxInfo[record.owner];
        const bool own = record.variationIndex == -1;
        int32_t* handles = own ? sfx.handles : sfx.variations[record.variationIndex].handles;
        Log::Info(kSource, "unloading %s (handle %d) ...", record.path.c_str(), record.handle);
        kit::DeleteSound(record.handle);
        record.handle = -1;
        // Slot 0 is the record's own handle, already deleted above, so it is only cleared here.
        handles[0] = -1;
        // Duplicates are found by the current handlesPerEffect, the same clamp FinishLoading used
        // to make them.
        for (int i = 1; i < slots; ++i) {
            if (handles[i] == -1) continue;
            if (own)
                Log::Info(kSource, "unloading %s (handle %d) ...", record.path.c_str(), handles[i]);
            else
                Log::Info(kSource, "unloading Duplicate (handle %d) ...", handles[i]);
            kit::DeleteSound(handles[i]);
            handles[i] = -1;
        }
    }
    loadedGroups.Subtract(groups);
    return 0;
}

// ---- BGM layers ---------------------------------------------------------

bool SoundControl::ValidLayer(int layer, const char* source) const {
    if (layer >= 0 && layer < kLayerCount) return true;
    Log::Error(source, "レイヤーID %d は無効です。", layer);
    return false;
}

// Returns -1 both for an unknown key and for a song that is registered but not loaded.
int SoundControl::LoadedHandle(StringCode key) const {
    const auto info = bgmInfo.find(key);
    return info == bgmInfo.end() ? -1 : info->second.handle;
}

int SoundControl::LayerKitVolume(int layer) const {
    // Example: masters 1.0 and 0.5, layer 0.8 give 102; one duck with factor 0.5 on this layer
    // gives 51; LoudnessCurve(51) has t = 0.2 and yields 91.
    double v = masterVolumes[kMasterVolume] * 255.0 * masterVolumes[kBgmMasterVolume] * bgmLayers[layer].volume;
    for (const DuckEntry& duck : duckEntries)
        if (duck.appliesTo[layer]) v *= duck.factor;
    return LoudnessCurve(static_cast<int>(v));
}

void SoundControl::PlayBGM(StringCode key, int layer, double volume, double fadeDuration, int) {
    // Publishes pending loads first, so a song from an async batch already has its handle.
    FinishLoading();
    if (simulationMute || !ValidLayer(layer, "PlayBGM")) return;
    BGMLayer& l = bgmLayers[layer];
    // The same song on the same layer only clears paused; it does not restart, and the volume and
    // fade arguments are ignored.
    if (l.key == key) {
        l.paused = false;
        return;
    }
    const int handle = LoadedHandle(key);
    if (handle == -1) return;
    // One track cannot play on two layers; checked before asking the kit, so
    // that the refusal is the only thing it reports.
    for (int other = 0; other < kLayerCount; ++other) {
        if (other == layer || bgmLayers[other].key != key) continue;
        Log::Warning("PlayBGM",
                     "レイヤー %d で再生しようとしたBGM %lld はすでにレイヤー %d で再生されています。"
                     "複数のレイヤーで同じBGMを再生することはできません。",
                     layer, static_cast<long long>(key), other);
        return;
    }
    // Both results only print a debug line; playback goes ahead.
    const int playing = kit::IsSoundPlaying(handle);
    if (playing == -1) OnScreenDbg::Print(kColourCheckSound, 999, "CheckSoundMem Error");
    if (playing == 1) OnScreenDbg::Print(kColourCheckSound, 999, "CheckSoundMem: Already playing");
    // The layer's previous song is stopped and its fade state reset before the new one takes over.
    if (l.key != 0) StopBGM(layer);

    l.key = key;
    kit::SetSoundPosition(handle, 0);
    l.playing = true;
    l.startTime = kit::NowUs();
    l.timeOffset = 0;
    l.paused = false;
    l.pauseAtFadeEnd = l.stopAtFadeEnd = false;
    l.fadeElapsed = 0.0;
    l.fadeDuration = fadeDuration;
    l.fadeFrom = 0.0;
    l.fadeTo = volume;
    // A positive duration starts at volume 0 and leaves the rise to fadeTo to Update.
    if (fadeDuration <= 0.0) {
        l.volume = volume;
        l.fading = false;
        kit::SetSoundVolume(handle, LayerKitVolume(layer));
    } else {
        l.volume = 0.0;
        l.fading = true;
        kit::SetSoundVolume(handle, 0);
    }
    kit::PlaySound(handle, kit::PlayType::Loop, false);
}

void SoundControl::StopBGM(int layer) {
    if (simulationMute || !ValidLayer(layer, "StopBGM")) return;
    BGMLayer& l = bgmLayers[layer];
    const int handle = LoadedHandle(l.key);
    if (l.key != 0 && handle != -1) kit::StopSound(handle);
    // Key 0 marks an empty layer: Update skips it and PlayBGM stops nothing for it.
    l.playing = l.fading = l.pauseAtFadeEnd = l.stopAtFadeEnd = l.paused = false;
    l.fadeElapsed = 0.0;
    l.fadeDuration = 1.0;
    l.fadeFrom = 0.0;
    l.fadeTo = 0.0;
    l.key = 0;
    l.position = 0;
    l.volume = 0.0;
}

void SoundControl::PauseBGM(int layer) {
    if (simulationMute || !ValidLayer(layer, "PauseBGM")) return;
    BGMLayer& l = bgmLayers[layer];
    const int handle = LoadedHandle(l.key);
    if (l.key == 0 || handle == -1) return;
    kit::StopSound(handle);
    l.playing = false;
    // The kit position is saved, and the play time so far is added to timeOffset, measured to
    // lastUpdateTime rather than to now.
    l.position = static_cast<int32_t>(kit::GetSoundPosition(handle));
    l.timeOffset += lastUpdateTime - l.startTime;
    l.paused = true;
}

void SoundControl::ResumeBGM(int layer) {
    if (simulationMute || !ValidLayer(layer, "ResumeBGM")) return;
    BGMLayer& l = bgmLayers[layer];
    const int handle = LoadedHandle(l.key);
    if (l.key == 0 || handle == -1) return;
    // The volume is recomputed from the layer's current state, and startTime restarts so the
    // elapsed-time estimate continues from timeOffset.
    kit::SetSoundVolume(handle, LayerKitVolume(layer));
    kit::PlaySound(handle, kit::PlayType::Loop, false);
    l.playing = true;
    l.startTime = kit::NowUs();
    l.paused = false;
}

void SoundControl::ResumeBGMFadeIn(int, double volume, double fadeDuration) {
    if (simulationMute) return;
    // The layer argument is ignored: layer 0 is always used, as in SeekBGM and
    // GetCurrentMusicalKey.
    BGMLayer& l = bgmLayers[0];
    const int handle = LoadedHandle(l.key);
    if (l.key == 0 || handle == -1) return;
    l.playing = true;
    l.paused = false;
    // A fade here always starts from 0, whatever the layer's volume was before.
    if (fadeDuration <= 0.0) {
        l.volume = volume;
        kit::SetSoundVolume(handle, LayerKitVolume(0));
        l.fading = false;
        l.fadeTo = volume;
    } else {
        kit::SetSoundVolume(handle, 0);
        l.volume = 0.0;
        l.fading = true;
        l.pauseAtFadeEnd = l.stopAtFadeEnd = false;
        l.fadeFrom = 0.0;
        l.fadeTo = volume;
    }
    kit::PlaySound(handle, kit::PlayType::Loop, false);
    l.fadeElapsed = 0.0;
    l.fadeDuration = fadeDuration;
    l.startTime = kit::NowUs();
}

void SoundControl::ChangeBGMVolume(int layer, double volume, double fadeDuration) {
    if (simulationMute || !ValidLayer(layer, "ChangeBGMVolume")) return;
    BGMLayer& l = bgmLayers[layer];
    // With a fade, the kit volume is not touched now; Update eases from the current volume to the
    // new one.
    if (fadeDuration > 0.0) {
        l.fadeFrom = l.volume;
        l.fadeTo = volume;
        l.fadeElapsed = 0.0;
        l.fadeDuration = fadeDuration;
        l.fading = true;
        l.pauseAtFadeEnd = l.stopAtFadeEnd = false;
        return;
    }
    l.volume = volume;
    const int handle = LoadedHandle(l.key);
    if (l.key != 0 && handle != -1) kit::SetSoundVolume(handle, LayerKitVolume(layer));
}

void SoundControl::SeekBGM(int, int sample) {
    if (simulationMute) return;
    BGMLayer& l = bgmLayers[0];
    const int handle = LoadedHandle(l.key);
    if (l.key == 0 || handle == -1) return;
    kit::StopSound(handle);
    // The sound is stopped, moved and restarted, and the layer's position is set to the sample at
    // once instead of waiting for the next Update.
    kit::SetSoundPosition(handle, sample);
    kit::PlaySound(handle, kit::PlayType::Loop, false);
    l.position = sample;
}

SoundInfo& SoundControl::GetCurrentBGMKey(int layer) {
    // An invalid layer, or an empty one whose key is 0, returns the entry for key 0, which
    // operator[] creates if it is missing.
    if (!ValidLayer(layer, "GetCurrentBGMKey")) return bgmInfo[0];
    return bgmInfo[bgmLayers[layer].key];
}

SoundInfo& SoundControl::GetEntry(StringCode key) {
    FinishLoading();
    // operator[] creates a default SoundInfo for an unknown key.
    return bgmInfo[key];
}

int SoundControl::GetCurrentMusicalKey(int) {
    const BGMLayer& l = bgmLayers[0];
    const auto found = bgmInfo.find(l.key);
    if (l.key == 0 || found == bgmInfo.end()) return -1;
    const SoundInfo& info = found->second;
    int key = info.mainKey;
    // Transpositions are read in order and the last one already passed wins; a position of 0 or
    // less or a key of -1 ends the list. Example: mainKey 5, entries (1000, 7), (5000, 2),
    // position 3000 give 7.
    for (const SoundInfo::Transposition& t : info.transpositions) {
        if (t.position <= 0 || t.key == -1) break;
        if (l.position > t.position) key = t.key;
    }
    return key;
}

// ---- effects and the frame update ---------------------------------------

void SoundControl::PlaySE(StringCode key, double volume, double playRate, int perFrameLimit, int delay) {
    if (simulationMute) return;
    int& count = requestCounts[key];
    ++count;
    // The count drops back to 0 only when a request for this key is played, so beyond 9 unplayed
    // requests (at the defaults) further ones are dropped.
    if (count > handlesPerEffect * bufferCount) return;
    const SoundRequest request{key, volume, playRate, perFrameLimit, delay};
    // A delay counts Updates; a request with a non-zero delay waits in the delayed queue.
    if (delay != 0)
        delayedQueue.push_back(request);
    else
        requestQueue.push_back(request);
}

void SoundControl::PlayRequest(const SoundRequest& r, tsl::robin_map<StringCode, int>& plays) {
    // The count is reset even when the key turns out to be unknown.
    requestCounts[r.key] = 0;
    const auto found = sfxInfo.find(r.key);
    if (found == sfxInfo.end()) {
        OnScreenDbg::Print(kColourSoundError, 40, "音声再生エラー。サウンドコード: %llu は存在しません",
                           static_cast<unsigned long long>(r.key));
        return;
    }
    const SfxInfo& sfx = found->second;
    int& played = plays[r.key];
    int v = static_cast<int>(r.volume * 255.0 * masterVolumes[kSeMasterVolume]);
    // plays is local to one Update, so perFrameLimit caps how often a key plays within one frame;
    // 0 or less means no cap.
    if (r.perFrameLimit > 0 && played >= r.perFrameLimit) return;
    // The kLimitBgmMaster value switches the scaling from the effect master to the BGM master
    // volume.
    if (r.perFrameLimit == kLimitBgmMaster) v = static_cast<int>(r.volume * 255.0 * masterVolumes[kBgmMasterVolume]);

    // Example: base 44100 Hz at playRate 1.5 gives 66150. Only the sound's own handles are used
    // here, never a variation's.
    const int frequency = static_cast<int>(sfx.baseFrequency * r.playRate);
    const int slots = std::clamp(handlesPerEffect, 1, SfxInfo::kHandleSlots);
    int handle = sfx.handles[0];
    // Takes the first handle the kit reports as idle; when all are busy, handles[0] is reused and
    // restarted.
    for (int i = 0; i < slots; ++i) {
        if (kit::IsSoundPlaying(sfx.handles[i]) == 0) {
            handle = sfx.handles[i];
            break;
        }
    }
    kit::SetSoundVolume(handle, LoudnessCurve(v));
    kit::SetSoundFrequency(handle, frequency);
    if (kit::PlaySound(handle, kit::PlayType::Once, true) == -1) {
        OnScreenDbg::Print(kColourSoundError, 45,
                           "音声再生エラー。サウンドコード: %llu (handle %d) をなぜか再生できませんでした",
                           static_cast<unsigned long long>(r.key), handle);
    }
    // The play counts toward the frame limit even when the kit refused it.
    ++played;
}

void SoundControl::Update(double frameStep) {
    FinishLoading();
    // While muted or menu-paused nothing advances: fades, ducks and both queues keep their state.
    if (simulationMute || menuPauseTime != 0) return;
    const int64_t now = kit::NowUs();
    // PauseBGM measures play time up to this moment.
    lastUpdateTime = now;

    for (DuckEntry& duck : duckEntries) {
        if (!duck.active) continue;
        duck.elapsed += frameStep;
        // After the duck ends, its factor stays at the last eased value, and LayerKitVolume keeps
        // applying it because it checks only appliesTo.
        duck.factor = EaseLinear(duck.elapsed, 0.0, duck.duration, duck.from, duck.to, true, true);
        if (duck.elapsed > duck.duration) duck.active = false;
    }

    for (int i = 0; i < kLayerCount; ++i) {
        BGMLayer& l = bgmLayers[i];
        if (l.key == 0) continue;
        const int handle = LoadedHandle(l.key);
        if (l.fading && !l.paused) {
            l.fadeElapsed += frameStep;
            // At the end the volume keeps the last eased value; only a stop or pause at fade end
            // forces it to 0 and stops the kit sound.
            if (l.fadeElapsed > l.fadeDuration) {
                if (l.stopAtFadeEnd || l.pauseAtFadeEnd) {
                    l.volume = 0.0;
                    if (handle != -1) kit::StopSound(handle);
                }
                l.fading = false;
            } else {
                l.volume = EaseLinear(l.fadeElapsed, 0.0, l.fadeDuration, l.fadeFrom, l.fadeTo, true, true);
            }
        }
        // A layer whose song is not loaded still advances its fade but makes no kit calls.
        if (handle == -1) continue;
        kit::SetSoundVolume(handle, LayerKitVolume(i));
        l.position = static_cast<int32_t>(kit::GetSoundPosition(handle));
        const int64_t elapsedUs = now - l.startTime + l.timeOffset;
        // Elapsed play time converted to samples at 44.1 kHz, for the debug line comparing it with
        // the kit's position.
        const int computed = static_cast<int>(static_cast<double>(elapsedUs) / kUsPerSampleAt44100);
        OnScreenDbg::Print(kColourPosition, 10,
                           "BGM位置 : (GetCurrent) %-8d sample / (From Calculation) %-11lld us, %-8d sample / "
                           "DIFFERENCE %-8d sample.",
                           l.position, static_cast<long long>(elapsedUs), computed, std::abs(l.position - computed));
    }

    tsl::robin_map<StringCode, int> plays;
    // Requests queued since the last Update play now, in the order they were made.
    for (const SoundRequest& r : requestQueue) PlayRequest(r, plays);
    requestQueue.clear();

    // A request leaves the delayed queue when it comes due, and plays at the
    // next update.
    std::vector<SoundRequest> waiting;
    // Example: delay 3 counts down to 2 and then 1, reaches the request queue at the third Update
    // and plays at the fourth. A negative delay moves over at the first Update.
    for (SoundRequest r : delayedQueue) {
        if (r.delay > 0) --r.delay;
        if (r.delay > 0)
            waiting.push_back(r);
        else
            requestQueue.push_back(r);
    }
    delayedQueue.swap(waiting);
}
