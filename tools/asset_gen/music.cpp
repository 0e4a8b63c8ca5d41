/*
 * Reads the song manifest into SongSpec records, synthesizes each song as placeholder audio and
 * writes it as an Ogg file with a text description beside it. Song lines come first; a room line
 * then attaches music-room fields to a song already listed. TimingOf turns beats into sample
 * offsets through BeatSample, and both SynthesizeSong, for the buffer length, and
 * MusicDescription, for looppoint and length, use it, so the audio and its description agree.
 * WriteSong ties these together for one song.
 */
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
    // Index 0 is Chromatic, 1 to 12 the major keys from C and 13 to 24 the minor keys from C;
    // SynthesizeSong derives the tonic and mode from this order.
    static const std::vector<std::string> kNames = {
        "Chromatic", "C-major",  "C#-major", "D-major",  "D#-major", "E-major",  "F-major",
        "F#-major",  "G-major",  "G#-major", "A-major",  "A#-major", "B-major",  "C-minor",
        "C#-minor",  "D-minor",  "D#-minor", "E-minor",  "F-minor",  "F#-minor", "G-minor",
        "G#-minor",  "A-minor",  "A#-minor", "B-minor"};
    return kNames;
}

namespace {

constexpr int kLastRoomNumber = 665;
constexpr int kMostKeyChanges = 8;

bool IsKeyName(const std::string& name) {
    return std::find(KeyNames().begin(), KeyNames().end(), name) != KeyNames().end();
}

// "BEAT:KEY,BEAT:KEY...": false on a malformed item or an unknown key.
bool ParseKeyChanges(const std::string& value, std::vector<SongSpec::KeyChange>& out) {
    std::size_t at = 0;
    // The loop runs while at is at most value.size(), so the item after the final comma is read
    // too; an empty value or a trailing comma yields an empty item with no colon, which fails.
    while (at <= value.size()) {
        const std::size_t comma = std::min(value.find(',', at), value.size());
        const std::string item = value.substr(at, comma - at);
        const std::size_t colon = item.find(':');
        if (colon == std::string::npos) return false;
        const auto beat = ParseInt(item.substr(0, colon));
        // Beats count from 1 and the key must be one of KeyNames, as in "5:G-major".
        if (!beat || *beat < 1 || !IsKeyName(item.substr(colon + 1))) return false;
        out.push_back({static_cast<int>(*beat), item.substr(colon + 1)});
        at = comma + 1;
    }
    // One to kMostKeyChanges items are accepted.
    return !out.empty() && out.size() <= kMostKeyChanges;
}

// One NAME=VALUE field of a music-room track; false with `error` set.
bool ParseRoomField(const std::string& field, SongSpec& s, std::string& error) {
    const std::size_t eq = field.find('=');
    const std::string name = field.substr(0, eq);
    const std::string value = eq == std::string::npos ? std::string() : field.substr(eq + 1);
    if (eq == std::string::npos) {
        error = "expected NAME=VALUE after the room number, got " + field;
    } else if (name == "hidden" || name == "desc") {
        (name == "hidden" ? s.hiddenTitle : s.description) = value;
        return true;
    } else if (name.size() == 5 && name.rfind("info", 0) == 0 && name[4] >= '1' && name[4] <= '4') {
        s.infoLines[name[4] - '1'] = value;
        return true;
    } else if (name == "transpose") {
        if (ParseKeyChanges(value, s.keyChanges)) return true;
        error = "bad transpose " + value + ": BEAT:KEY items (beats from 1, at most 8), comma-separated";
    } else {
        error = "unknown field " + name;
    }
    return false;
}

// "room NAME NUMBER [FIELD=VALUE ...]": the music-room part of a song listed
// above; false with `error` set.
bool ParseRoomLine(const std::vector<std::string>& f, std::vector<SongSpec>& songs, std::string& error) {
    if (f.size() < 3) {
        error = "expected: room NAME NUMBER [FIELD=VALUE ...]";
        return false;
    }
    SongSpec* song = nullptr;
    // The song is looked up by name among all songs in the vector so far.
    for (SongSpec& s : songs) {
        if (s.name == f[1]) song = &s;
    }
    if (song == nullptr) {
        error = "room: song " + f[1] + " is not listed above";
        return false;
    }
    const auto n = ParseInt(f[2]);
    if (!n || *n < 1 || *n > kLastRoomNumber) {
        error = "room number " + f[2] + " is not 1.." + std::to_string(kLastRoomNumber);
        return false;
    }
    // Each song takes one room line; roomId 0 means none yet, which is why room numbers start at
    // 1.
    if (song->roomId != 0) {
        error = "room: song " + f[1] + " has a room line already";
        return false;
    }
    song->roomId = static_cast<int>(*n);
    for (std::size_t i = 3; i < f.size(); ++i) {
        if (!ParseRoomField(f[i], *song, error)) return false;
    }
    return true;
}

}  // namespace

bool ParseSongManifest(const Manifest& m, std::vector<SongSpec>& songs, std::string& error) {
    std::set<StringCode> seen;
    for (const auto& l : m.lines) {
        const auto& f = l.fields;
        if (!f.empty() && f[0] == "room") {
            std::string roomError;
            if (ParseRoomLine(f, songs, roomError)) continue;
            error = LineError(m, l, roomError);
            return false;
        }
        // Any line other than a room line must be a full song line of nine fields.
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
        // FIRST is the count-in beats, LOOP the beat the song loops back to, and BEATS - LOOP must
        // be whole groups of four beats: BEATS 16 with LOOP 4 passes, with LOOP 2 it fails.
        if (!first || !beats || !loop || *first < 0 || *first > 16 || *beats < 4 || *beats > 512 || *loop < 0 ||
            *loop >= *beats || (*beats - *loop) % 4 != 0) {
            error = LineError(m, l, "bad beats: FIRST 0..16, BEATS 4..512, LOOP below BEATS, BEATS - LOOP a multiple of 4");
            return false;
        }
        if (!IsKeyName(f[6])) {
            error = LineError(m, l, "unknown key " + f[6]);
            return false;
        }
        // The name becomes the file names NAME.ogg and NAME.txt below FOLDER, so it may not hold
        // '/' or '.'.
        if (s.folder.empty() || s.folder.find("..") != std::string::npos || s.name.find('/') != std::string::npos ||
            s.name.find('.') != std::string::npos) {
            error = LineError(m, l, "bad folder or name");
            return false;
        }
        // Duplicates are compared by ParseCode, so two spellings with the same code clash.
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
    // Sample offset of beat m from the start of the file: at 120 bpm a beat is half a second, so
    // beat 4 starts at 2 x kSampleRate samples, rounded down.
    return static_cast<long long>(std::floor(kSampleRate * 60.0 / bpm * static_cast<double>(m)));
}

SongTiming TimingOf(const SongSpec& song) {
    // The count-in beats come first, so both points are shifted by firstBeat: firstBeat 2, beats
    // 16 and loopBeat 4 put the length at beat 18 and the loop point at beat 6.
    return {BeatSample(song.bpm, song.beats + song.firstBeat), BeatSample(song.bpm, song.loopBeat + song.firstBeat)};
}

namespace {

// MIDI note 69 is 440 Hz and each semitone is a factor of 2^(1/12); note 60 is middle C.
double NoteHz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// Adds one decaying voice starting exactly at `start` with cosine phase 0, so
// the onset sample is the loudest of the note.
void AddVoice(std::vector<float>& out, long long start, long long duration, double hz, double amplitude, double tau) {
    const double w = 2.0 * std::numbers::pi * hz / kSampleRate;
    // The last 256 samples, or the whole note if it is shorter, ramp linearly down so the note
    // does not end abruptly.
    const long long fade = std::min<long long>(256, duration);
    // Samples past the end of the buffer are dropped, so a note near the end is cut short.
    for (long long t = 0; t < duration && start + t < static_cast<long long>(out.size()); ++t) {
        // tau is the decay time in seconds: after tau seconds the level has fallen to about 37% of
        // its start.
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
    // (keyIndex - 1) % 12 maps both C-major (1) and C-minor (13) to note 60 and B-minor (24) to
    // 71; Chromatic is played as C major.
    const int tonic = 60 + (keyIndex == 0 ? 0 : (keyIndex - 1) % 12);
    // A I - IV - V - I progression, one chord per four beats.
    const int progression[4] = {0, 5, 7, 0};
    const double samplesPerBeat = kSampleRate * 60.0 / song.bpm;
    // A note lasts 0.9 of a beat but no more than 0.35 s: at 120 bpm the 0.45 s is cut to 0.35 s,
    // at 240 bpm it stays 0.225 s.
    const long long duration = static_cast<long long>(std::min(samplesPerBeat * 0.9, kSampleRate * 0.35));
    // Levels leave headroom for the effects: an accented chord peaks at
    // 4 x 0.095 + 0.11 = 0.49 of full scale, so at the default volumes two
    // effects can land on it without the mix clipping.
    constexpr double kCountInTick = 0.14;
    constexpr double kAccentNote = 0.095, kPlainNote = 0.06;
    constexpr double kAccentClick = 0.11, kPlainClick = 0.055;
    for (long long m = 0; m < song.firstBeat + song.beats; ++m) {
        const long long at = BeatSample(song.bpm, m);
        if (m < song.firstBeat) {  // count-in before the first beat: a soft tick
            AddVoice(out, at, duration, 1200.0, kCountInTick, 0.004);
            continue;
        }
        // n counts song beats from 0 after the count-in, so every fourth beat is accented and
        // starts the next chord of the progression.
        const long long n = m - song.firstBeat;
        const bool accent = n % 4 == 0;
        const int root = tonic + progression[(n / 4) % 4];
        // In a minor key the third is minor except on the V chord, which keeps its major third.
        const int third = root + (minor && progression[(n / 4) % 4] != 7 ? 3 : 4);
        const double level = accent ? kAccentNote : kPlainNote;
        // Each beat plays the root an octave down, the root, the third and the fifth, then a click
        // on top.
        AddVoice(out, at, duration, NoteHz(root - 12), level, 0.08);
        AddVoice(out, at, duration, NoteHz(root), level, 0.06);
        AddVoice(out, at, duration, NoteHz(third), level, 0.06);
        AddVoice(out, at, duration, NoteHz(root + 7), level, 0.06);
        AddVoice(out, at, duration, accent ? 2000.0 : 1500.0, accent ? kAccentClick : kPlainClick, 0.004);
    }
    return out;
}

namespace {

// Property keys of the music room's texts that the game knows only by code.
const char* const kInfoLineKeys[4] = {"0x725d1aef1380a9bf", "0x725c9c4fff2019dc", "0x725ccb53ebe259fd",
                                      "0x725c4d4c654aca1a"};

// "a\nb" as the description file's text over several lines.
std::string TextBlock(const std::string& text) {
    std::string out;
    for (std::size_t at = 0; at < text.size(); ++at) {
        // The two characters backslash and n become a line end; text holding one is wrapped in {{{
        // }}}, so "a\nb" is written as "{{{a", a line end and "b}}}", while one-line text is left
        // as is.
        if (text.compare(at, 2, "\\n") == 0) {
            out += '\n';
            ++at;
        } else {
            out += text[at];
        }
    }
    return out.find('\n') == std::string::npos ? out : "{{{" + out + "}}}";
}

}  // namespace

// The music-room lines of a description, written before any locale so that
// every language reads them.
std::string MusicRoomDescription(const SongSpec& song) {
    std::string s;
    if (song.roomId > 0) s += "musicroom-id:" + std::to_string(song.roomId) + "\n";
    if (!song.keyChanges.empty()) {
        s += "transpose:";
        for (std::size_t i = 0; i < song.keyChanges.size(); ++i) {
            const auto& change = song.keyChanges[i];
            // Key-change beats are written as sample offsets that include the count-in: with
            // firstBeat 2 a change at beat 5 is written as BeatSample(bpm, 7).
            s += (i ? "," : "") + std::to_string(BeatSample(song.bpm, change.beat + song.firstBeat)) + ":" + change.key;
        }
        s += ";\n";
    }
    if (!song.hiddenTitle.empty()) s += "unknown_name:" + song.hiddenTitle + "\n";
    if (!song.description.empty()) s += "comment:" + TextBlock(song.description) + "\n";
    for (int i = 0; i < 4; ++i) {
        if (!song.infoLines[i].empty()) s += std::string(kInfoLineKeys[i]) + ":" + song.infoLines[i] + "\n";
    }
    return s;
}

std::string MusicDescription(const SongSpec& song) {
    const SongTiming timing = TimingOf(song);
    char bpm[64];
    // %.15g writes 120 as "120" and keeps a fractional tempo to 15 significant digits.
    std::snprintf(bpm, sizeof bpm, "%.15g", song.bpm);
    std::string s = "# " + song.name + ": placeholder track written by the asset generator\n";
    s += "samplingrate:" + std::to_string(kSampleRate) + "\n";
    s += "looppoint:" + std::to_string(timing.loopPoint) + "\n";
    s += "length:" + std::to_string(timing.length) + "\n";
    s += std::string("bpm:") + bpm + "\n";
    s += "mainkey:" + song.key + "\n";
    // Room lines come before the first locale section.
    s += MusicRoomDescription(song);
    s += "[[[locale=english]]]\nname:" + song.titleEnglish + "\n";
    s += "[[[locale=japanese]]]\nname:" + song.titleJapanese + "\n";
    return s;
}

bool WriteSong(const std::string& soundRoot, const SongSpec& song, std::string& error) {
    const std::filesystem::path dir = std::filesystem::path(soundRoot) / song.folder;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const std::string base = (dir / song.name).string();
    // The stream serial comes from the song's code masked to 31 bits, which keeps it a
    // non-negative int; a given name always gets the same serial.
    const int serial = static_cast<int>(ParseCode(song.name) & 0x7fffffff);
    if (!WriteOgg(base + ".ogg", SynthesizeSong(song), kSampleRate, serial, 0.0f)) {
        error = base + ".ogg: cannot be written";
        return false;
    }
    std::ofstream d(base + ".txt", std::ios::binary);
    d << MusicDescription(song);
    // The stream state is checked after writing, so a file that could not be opened and a write
    // that failed are both reported.
    if (!d) {
        error = base + ".txt: cannot be written";
        return false;
    }
    return true;
}

}  // namespace asset_gen
