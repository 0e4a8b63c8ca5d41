#include "tools/asset_gen/music.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <set>

#include "tools/asset_gen/audio_files.h"

namespace asset_gen {

const std::vector<std::string>& KeyNames() {
    static const std::vector<std::string> kNames = {
        "Chromatic", "C-major",  "C#-major", "D-major",  "D#-major", "E-major",  "F-major",
        "F#-major",  "G-major",  "G#-major", "A-major",  "A#-major", "B-major",  "C-minor",
        "C#-minor",  "D-minor",  "D#-minor", "E-minor",  "F-minor",  "F#-minor", "G-minor",
        "G#-minor",  "A-minor",  "A#-minor", "B-minor"};
    return kNames;
}

bool ParseSongManifest(const Manifest& m, std::vector<SongSpec>& songs, std::string& error) {
    std::set<StringCode> seen;
    for (const auto& l : m.lines) {
        const auto& f = l.fields;
        if (f.size() != 9) {
            error = LineError(m, l, "expected: FOLDER NAME BPM FIRST BEATS LOOP KEY \"ENGLISH\" \"JAPANESE\"");
            return false;
        }
        SongSpec s;
        s.folder = f[0];
        s.name = f[1];
        const auto bpm = ParseReal(f[2]);
        const auto first = ParseInt(f[3]), beats = ParseInt(f[4]), loop = ParseInt(f[5]);
        if (!bpm || *bpm < 20 || *bpm > 400) {
            error = LineError(m, l, "bad tempo " + f[2]);
            return false;
        }
        if (!first || !beats || !loop || *first < 0 || *first > 16 || *beats < 4 || *beats > 512 || *loop < 0 ||
            *loop >= *beats || (*beats - *loop) % 4 != 0) {
            error = LineError(m, l, "bad beats: FIRST 0..16, BEATS 4..512, LOOP below BEATS, BEATS - LOOP a multiple of 4");
            return false;
        }
        if (std::find(KeyNames().begin(), KeyNames().end(), f[6]) == KeyNames().end()) {
            error = LineError(m, l, "unknown key " + f[6]);
            return false;
        }
        if (s.folder.empty() || s.folder.find("..") != std::string::npos || s.name.find('/') != std::string::npos ||
            s.name.find('.') != std::string::npos) {
            error = LineError(m, l, "bad folder or name");
            return false;
        }
        if (!seen.insert(ParseCode(s.name)).second) {
            error = LineError(m, l, "song " + s.name + " is listed twice");
            return false;
        }
        s.bpm = *bpm;
        s.firstBeat = static_cast<int>(*first);
        s.beats = static_cast<int>(*beats);
        s.loopBeat = static_cast<int>(*loop);
        s.key = f[6];
        s.titleEnglish = f[7];
        s.titleJapanese = f[8];
        songs.push_back(std::move(s));
    }
    return true;
}

long long BeatSample(double bpm, long long m) {
    return static_cast<long long>(std::floor(kSampleRate * 60.0 / bpm * static_cast<double>(m)));
}

SongTiming TimingOf(const SongSpec& song) {
    return {BeatSample(song.bpm, song.beats + song.firstBeat), BeatSample(song.bpm, song.loopBeat + song.firstBeat)};
}

namespace {

double NoteHz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// Adds one decaying voice starting exactly at `start` with cosine phase 0, so
// the onset sample is the loudest of the note.
void AddVoice(std::vector<float>& out, long long start, long long duration, double hz, double amplitude, double tau) {
    const double w = 2.0 * std::numbers::pi * hz / kSampleRate;
    const long long fade = std::min<long long>(256, duration);
    for (long long t = 0; t < duration && start + t < static_cast<long long>(out.size()); ++t) {
        double env = amplitude * std::exp(-static_cast<double>(t) / (tau * kSampleRate));
        if (t > duration - fade) env *= static_cast<double>(duration - t) / fade;
        out[start + t] += static_cast<float>(env * std::cos(w * t));
    }
}

}  // namespace

std::vector<float> SynthesizeSong(const SongSpec& song) {
    const SongTiming timing = TimingOf(song);
    std::vector<float> out(static_cast<std::size_t>(timing.length), 0.0f);
    const int keyIndex = static_cast<int>(std::find(KeyNames().begin(), KeyNames().end(), song.key) - KeyNames().begin());
    const bool minor = keyIndex >= 13;
    const int tonic = 60 + (keyIndex == 0 ? 0 : (keyIndex - 1) % 12);
    // A I - IV - V - I progression, one chord per four beats.
    const int progression[4] = {0, 5, 7, 0};
    const double samplesPerBeat = kSampleRate * 60.0 / song.bpm;
    const long long duration = static_cast<long long>(std::min(samplesPerBeat * 0.9, kSampleRate * 0.35));
    for (long long m = 0; m < song.firstBeat + song.beats; ++m) {
        const long long at = BeatSample(song.bpm, m);
        if (m < song.firstBeat) {  // count-in before the first beat: a soft tick
            AddVoice(out, at, duration, 1200.0, 0.25, 0.004);
            continue;
        }
        const long long n = m - song.firstBeat;
        const bool accent = n % 4 == 0;
        const int root = tonic + progression[(n / 4) % 4];
        const int third = root + (minor && progression[(n / 4) % 4] != 7 ? 3 : 4);
        const double level = accent ? 0.17 : 0.11;
        AddVoice(out, at, duration, NoteHz(root - 12), level, 0.08);
        AddVoice(out, at, duration, NoteHz(root), level, 0.06);
        AddVoice(out, at, duration, NoteHz(third), level, 0.06);
        AddVoice(out, at, duration, NoteHz(root + 7), level, 0.06);
        AddVoice(out, at, duration, accent ? 2000.0 : 1500.0, accent ? 0.2 : 0.1, 0.004);
    }
    return out;
}

std::string MusicDescription(const SongSpec& song) {
    const SongTiming timing = TimingOf(song);
    char bpm[64];
    std::snprintf(bpm, sizeof bpm, "%.15g", song.bpm);
    std::string s = "# " + song.name + ": placeholder track written by the asset generator\n";
    s += "samplingrate:" + std::to_string(kSampleRate) + "\n";
    s += "looppoint:" + std::to_string(timing.loopPoint) + "\n";
    s += "length:" + std::to_string(timing.length) + "\n";
    s += std::string("bpm:") + bpm + "\n";
    s += "mainkey:" + song.key + "\n";
    s += "[[[locale=english]]]\nname:" + song.titleEnglish + "\n";
    s += "[[[locale=japanese]]]\nname:" + song.titleJapanese + "\n";
    return s;
}

bool WriteSong(const std::string& soundRoot, const SongSpec& song, std::string& error) {
    const std::filesystem::path dir = std::filesystem::path(soundRoot) / song.folder;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const std::string base = (dir / song.name).string();
    const int serial = static_cast<int>(ParseCode(song.name) & 0x7fffffff);
    if (!WriteOgg(base + ".ogg", SynthesizeSong(song), kSampleRate, serial, 0.0f)) {
        error = base + ".ogg: cannot be written";
        return false;
    }
    std::ofstream d(base + ".txt", std::ios::binary);
    d << MusicDescription(song);
    if (!d) {
        error = base + ".txt: cannot be written";
        return false;
    }
    return true;
}

}  // namespace asset_gen
