#include "game/world/song_position.h"

#include "engine/media/sound_control.h"

// Stand-in: the song comes from the test seam; still lacks the sound manager's BGM layers and their descriptions.
namespace {

SongTiming gTiming{44100, 120.0, 44100, 0};
SongTiming gLayer0{44100, 120.0, 44100, 0};
bool gPlaying = false;
int64_t gRaw = 0;
int64_t gLastSeek = -1;

}  // namespace

SongTiming songTimingOf(StringCode) { return gTiming; }

bool layer0Song(SongTiming* timing, int64_t* rawPosition) {
    if (!gPlaying) return false;
    *timing = gLayer0;
    *rawPosition = gRaw;
    return true;
}

void seekLayer0(int64_t position) {
    if (SoundControl::GetInstance().simulationMute) return;
    gLastSeek = position;
    gRaw = position;
}

void setLayer0SongForTesting(bool playing, SongTiming timing, int64_t rawPosition) {
    gPlaying = playing;
    gLayer0 = timing;
    gRaw = rawPosition;
}

void setSongTimingForTesting(SongTiming timing) { gTiming = timing; }

int64_t lastSeekForTesting() { return gLastSeek; }
