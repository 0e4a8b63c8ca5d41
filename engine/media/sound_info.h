#pragma once
// One BGM's description: sample rate, loop, tempo, musical key, music-room
// number and its texts per language, read from the description file beside
// the Ogg file. The description stays while the sound itself is unloaded;
// only the handle changes.
#include <cstdint>
#include <string>

#include <tsl/robin_map.h>

#include "engine/base/string_code.h"

// Names of the musical keys; a key is stored as its index here.
inline constexpr int kMusicalKeyCount = 25;
extern const char* const kMusicalKeyNames[kMusicalKeyCount];
// The index of a key name, -1 when it is not one.
int MusicalKeyIndex(const std::string& name);

struct SoundInfo {
    static constexpr int kTranspositionCount = 8;

    // From this sample position on, the song is in key `key`.
    struct Transposition {
        int32_t position = -1;
        int32_t key = -1;
    };

    int32_t handle = -1;          // the kit's sound while loaded
    int32_t samplingRate = 44100;
    int32_t length = 44100;       // samples: the end of the loop
    bool flag = true;             // never changed by the description
    int32_t loopPoint = 0;        // samples: where the loop restarts
    int32_t mainKey = 0;          // index into kMusicalKeyNames
    double bpm = 120.0;
    double bpmAlt = 120.0;
    int32_t musicRoomId = -1;
    // Property code -> (locale code -> text).
    tsl::robin_map<StringCode, tsl::robin_map<StringCode, std::string>> textProperties;
    Transposition transpositions[kTranspositionCount];

    // The property's text in the application's language, else in
    // "universal", else in "japanese", else the empty text.
    const std::string& GetTextProperty(StringCode property) const;
    // Appends to the property's text for that locale.
    void SetTextProperty(StringCode property, StringCode locale, const std::string& text);
};

// Parses a description file's text into `info`, logging what it lacks under
// the sound's name. -1 when there is no text, else 0.
//
//   # comment                      (empty lines are skipped as well)
//   samplingrate:44100             looppoint:0     length:352800
//   bpm:150                        (sets bpm_alt too)       bpm_alt:75
//   mainkey:D-major                musicroom-id:3
//   transpose:88200:D-major,176400:E-minor;
//   [[[locale=english]]]           (texts below belong to that locale;
//                                   "universal" at the start)
//   title:One line                 (any other key is a text property;
//                                   "0x" + 16 hex digits names that code)
//   title:{{{First                 (a text over several lines)
//   Second}}}
int ReadMusicDescriptionFile(SoundInfo& info, const std::string* text, const char* soundName);
