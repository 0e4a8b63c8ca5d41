#pragma once
// The general settings: the table of keys kept in the settings store with the
// values a fresh start and an older file get, loading them from
// "settings.dat", and handing them to the engine.
//
// Every general setting is an int under category StrCode(key name), key 0;
// the language is a string code there.
#include <cstdint>

#include "engine/base/string_code.h"

// The language value meaning "ask the Steam client".
inline constexpr StringCode kAutomaticLanguage = 0x000000017c7348caull;

struct SettingsKey {
    const char* name;
    bool isCode;          // the value is a string code (the language)
    int64_t resetValue;   // stored on a fresh start or a reset
    bool hasMissing;      // a read file lacking the key gets `missingValue`
    int64_t missingValue;
};

// The keys LoadSettings writes, in table order ("settings-marker" first).
inline constexpr SettingsKey kSettingsKeys[] = {
    {"settings-marker", false, 1, true, 1},
    {"advanced-drawing", false, 1, true, 1},
    {"fps-limit", false, 1, true, 1},
    {"frame-rate", false, 0, true, 0},
    {"bgm-volume", false, 60, true, 70},
    {"se-volume", false, 70, true, 100},
    {"input-window", false, 4, true, 4},
    {"graze-support", false, 1, true, 1},
    {"language", true, static_cast<int64_t>(kAutomaticLanguage), true, static_cast<int64_t>(StrCode("japanese"))},
    {"wait-mode", false, 0, true, 0},
    {"diagonal-button", false, 0, true, 0},
    {"damage-number", false, 3, true, 3},
    {"image-quality", false, 0, true, 0},
    {"asset-loading", false, 0, true, 0},
    {"hpbar-style", false, 0, false, 0},
    {"hpbar-color", false, 0, false, 0},
};

// Engine-wide values set by ApplySettings, read by the beat clock and the
// game. The calibration scene sets the offsets too.
struct AppliedSettings {
    // Milliseconds by which every beat of the song is moved (the calibrated
    // latency of the player's audio output).
    int64_t audioOffsetMs = 0;
    int64_t videoOffsetMs = 0;  // every drawing of the beat moves by this many ms
    int waitMode = 0;           // 0 lenient, 1 strict judgement
    int beatDisplay = 0;        // 0 off, 1..4 beat display types
};
// The current engine's applied values.
AppliedSettings& Applied();

// The int setting stored under StrCode(name), key 0 (0 when absent; the
// lookup stores the 0).
int32_t& SettingInt(const char* name);

// Reads "settings.dat" into the settings store and stores the defaults: all
// reset values when `reset` is true or the file cannot be read, else the
// missing values of the keys the file lacks. The store is then written back
// at once: ReadSettingsFile, then WriteBackSettings.
void LoadSettings(bool reset);
// The reading half: the store completed and its image built, as a version-0
// image unless the store holds records only version 1 carries (then version
// 1, so that no record read is dropped from the disk). A file that exists
// but cannot be read is also said on standard error.
void ReadSettingsFile(bool reset);
// The writing half: the image ReadSettingsFile built, to "settings.dat". Start-up
// calls it only once the kit has started, so a start that fails leaves the
// folder as it found it.
void WriteBackSettings();

// Hands the stored settings to the engine: drawing options, language, master
// volumes, offsets, wait mode and beat display.
void ApplySettings();
