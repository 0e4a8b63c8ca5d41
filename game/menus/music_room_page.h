#pragma once
// The music room: every track with a music-room number, listed by number;
// the chosen one plays on layer 0, and a panel shows the texts, tempo and
// key signature of whatever listed track layer 0 is playing. Tracks never
// heard in the game keep their texts masked.
#include <array>
#include <cstdint>

#include "engine/base/easing.h"
#include "engine/base/string_code.h"
#include "engine/shell/process_manager.h"

class DrawField;
struct SoundInfo;

inline constexpr int kMusicRoomSlots = 666;    // music-room numbers 1..665
inline constexpr int kNoKeySignature = 52149;  // the shown key before any is shown

struct MusicRoomTrack {
    const SoundInfo* info = nullptr;  // the sound manager's entry; lives as long as the process
    StringCode key = 0;               // its BGM key
    int32_t number = 0;               // its music-room number
};
using MusicRoomTracks = std::array<MusicRoomTrack, kMusicRoomSlots>;

struct MusicRoomState {
    bool tableBuilt = false;
    MusicRoomTracks tracks{};
    int trackCount = 0;

    int cursor = 1;
    double scroll = 0.0;
    BoundedInt fade{0};  // 0..16
    int framesShown = 0;
    int cursorCounter = 0;           // frames since the cursor last moved
    int playCounter = 0;             // frames since a track was last started
    int shownKey = kNoKeySignature;  // accidentals of the signature on display
    int keyChangeCounter = 0;        // 0..8
};

// The page handler. Always 0.
int musicRoomPage(ProcessEntryData* entry, DrawField* field);

// Fills the track table from the sound manager's BGM, in registration order.
void buildMusicRoomTable(MusicRoomState& room);
// The sound manager's tracks with a music-room number into `tracks`, by
// number with the gaps closed up; the count. Of two tracks with one number
// the later registered wins, on every run; a number above the last slot is
// logged under `source` and left out.
int musicRoomTracksByNumber(MusicRoomTracks& tracks, const char* source);
// Sharps (above 0) or flats (below 0) of a musical key index; 0 for none.
int keySignatureOf(int musicalKey);
// The colour the tempo is drawn in.
int tempoColour(double bpm);
// The key signature of n accidentals, faded in by a and out by b, below the
// music icon; the panel alpha scales it.
void drawKeySignature(DrawField* field, double a, double b, int accidentals, double panelAlpha);
