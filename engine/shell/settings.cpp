/*
 * Loads the general settings file into the settings store, fills in defaults, writes the result
 * back, and hands the stored values to the graphics, language, sound and engine objects.
 * WriteBackSettings writes only the image that ReadSettingsFile builds, and ApplySettings reads
 * whatever the load left in the store.
 */
#include "engine/shell/settings.h"

#include "engine/base/save_file_handler.h"
#include "engine/base/user_notice.h"
#include "engine/media/app_class.h"
#include "engine/media/graph_control.h"
#include "engine/media/sound_control.h"
#include "engine/shell/engine.h"

AppliedSettings& Applied() { return Engine::Current().appliedSettings; }

// Returns a reference, so callers can write the setting as well as read it.
int32_t& SettingInt(const char* name) { return SettingsStore().GetInt(StrCode(name), 0); }

namespace {

// String-code keys are stored as codes and the rest as ints, so the language's int64 reset value
// goes back to a code.
void StoreValue(SaveFileHandler& store, const SettingsKey& key, int64_t value) {
    if (key.isCode) {
        store.GetCode(StrCode(key.name), 0) = static_cast<StringCode>(value);
    } else {
        store.GetInt(StrCode(key.name), 0) = static_cast<int32_t>(value);
    }
}

// Only the record of the key's own kind counts.
bool Holds(const SaveFileHandler& store, const SettingsKey& key) {
    return key.isCode ? store.HasCode(StrCode(key.name), 0) : store.HasInt(StrCode(key.name), 0);
}

}  // namespace

void ReadSettingsFile(bool reset) {
    SaveFileHandler& store = SettingsStore();
    const bool loaded = store.LoadFromFile(kSettingsFileName);
    if (!loaded && store.FoundUnreadableFile())
        TellUser("%s could not be read; the settings were reset to their defaults", kSettingsFileName);
    if (reset || !loaded) {
        store.Clear();
        for (const SettingsKey& key : kSettingsKeys) StoreValue(store, key, key.resetValue);
    } else {
        StoreValue(store, kSettingsKeys[0], 1);  // the marker, in every case
        // Only absent keys with hasMissing set are filled: a file lacking bgm-volume gets 70 where
        // a fresh start gets 60, and hpbar-style and hpbar-color stay absent.
        for (const SettingsKey& key : kSettingsKeys) {
            if (key.hasMissing && !Holds(store, key)) StoreValue(store, key, key.missingValue);
        }
    }
    // The image of what was read and completed, written by WriteBackSettings.
    // Version 0 unless the file held records only version 1 carries (the
    // icon modifiers' strings), which must not be dropped from the disk.
    store.SerializeKeepingEveryRecord();
}

void WriteBackSettings() {
    SaveFileHandler& store = SettingsStore();
    // With no image, nothing is written and the file is left as it is.
    if (store.GetImage() != nullptr) store.WriteToFile(kSettingsFileName);
}

void LoadSettings(bool reset) {
    ReadSettingsFile(reset);
    WriteBackSettings();
}

void ApplySettings() {
    SaveFileHandler& store = SettingsStore();
    GraphControl& graph = GraphControl::GetInstance();
    // Any value other than 1 turns advanced drawing off.
    const bool advanced = SettingInt("advanced-drawing") == 1;
    graph.workSpriteCount = advanced ? 7 : -1;
    graph.advancedDrawing = advanced ? 1 : 0;
    AppClass& app = AppClass::GetInstance();
    const StringCode language = store.GetCode(StrCode("language"), 0);
    if (language == kAutomaticLanguage) {
        app.SetCurrentLanguageAutomatically();
    } else {
        app.SetLanguage(language);
    }
    SoundControl& sound = SoundControl::GetInstance();
    // The settings are stored as percentages, so 70 becomes 0.7; a negative value leaves that
    // master volume as it was.
    const double music = SettingInt("bgm-volume") * 0.01;
    const double effects = SettingInt("se-volume") * 0.01;
    if (music >= 0.0) sound.masterVolumes[SoundControl::kBgmMasterVolume] = music;
    if (effects >= 0.0) sound.masterVolumes[SoundControl::kSeMasterVolume] = effects;
    AppliedSettings& applied = Applied();
    applied.audioOffsetMs = SettingInt("audio-offset");
    applied.videoOffsetMs = SettingInt("video-offset");
    applied.waitMode = SettingInt("wait-mode");
    applied.beatDisplay = SettingInt("beat-display");
}
