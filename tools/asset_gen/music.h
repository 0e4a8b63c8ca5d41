#pragma once
// Placeholder songs: a chord on every beat, an accent on every fourth, each
// onset exactly on the sample where the beat clock puts that beat, with the
// music description file beside the Ogg.
//
// Manifest line (songs.txt):
//   FOLDER NAME BPM FIRST BEATS LOOP KEY "ENGLISH TITLE" "JAPANESE TITLE"
// FOLDER is below sound/ (music-set1 ...); NAME is the file name without
// extension (the BGM name; "0x" + 16 hex digits for a song known only by its
// code); FIRST is the first-beat offset the game starts the song with; BEATS
// the number of beats from the first beat to the end; LOOP the beat (counted
// from the first beat) where playback restarts, with BEATS - LOOP a multiple
// of 4; KEY a name of the key table (C-major ...).
//
// A music-room track gets a line of its own below its song's line:
//   room NAME NUMBER [FIELD=VALUE ...]
// NUMBER is its music-room number (1..665); the fields (quote the whole
// field when the value holds blanks) are hidden=TEXT (the title listed
// before it was heard), desc=TEXT (its description; \n breaks the line),
// info1=TEXT .. info4=TEXT (its info lines) and
// transpose=BEAT:KEY[,BEAT:KEY...] (key changes, at beats counted from the
// first beat). These texts are the same in every language.
#include <string>
#include <vector>

#include "tools/asset_gen/manifest.h"

namespace asset_gen {

struct SongSpec {
    std::string folder;
    std::string name;
    double bpm = 120;
    int firstBeat = 0;
    int beats = 16;
    int loopBeat = 0;
    std::string key = "C-major";
    std::string titleEnglish;
    std::string titleJapanese;
    // Music room.
    int roomId = 0;  // 0: not listed
    std::string hiddenTitle;
    std::string description;
    std::string infoLines[4];
    struct KeyChange {
        int beat;
        std::string key;
    };
    std::vector<KeyChange> keyChanges;
};

struct SongTiming {
    long long length = 0;     // samples: the end of the song and of the loop
    long long loopPoint = 0;  // samples
};

bool ParseSongManifest(const Manifest& m, std::vector<SongSpec>& songs, std::string& error);

// Sample position of beat m counted from the start of the audio, the way the
// beat clock computes it (m = n + first beat, no audio offset).
long long BeatSample(double bpm, long long m);
SongTiming TimingOf(const SongSpec& song);
std::vector<float> SynthesizeSong(const SongSpec& song);
std::string MusicDescription(const SongSpec& song);
// The music-room part of the description (empty for a song not listed).
std::string MusicRoomDescription(const SongSpec& song);

// Writes FOLDER/NAME.ogg and FOLDER/NAME.txt below `soundRoot`.
bool WriteSong(const std::string& soundRoot, const SongSpec& song, std::string& error);

// The key-name table of the music description format.
const std::vector<std::string>& KeyNames();

}  // namespace asset_gen
