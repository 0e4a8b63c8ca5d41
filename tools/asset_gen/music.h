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

// Writes FOLDER/NAME.ogg and FOLDER/NAME.txt below `soundRoot`.
bool WriteSong(const std::string& soundRoot, const SongSpec& song, std::string& error);

// The key-name table of the music description format.
const std::vector<std::string>& KeyNames();

}  // namespace asset_gen
