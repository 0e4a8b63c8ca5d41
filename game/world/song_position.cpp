#include "game/world/song_position.h"

// Stand-in: no song plays and seeking does nothing; still lacks the sound manager's BGM layers.

SongTiming songTimingOf(StringCode) { return SongTiming{44100, 120.0, 44100, 0}; }
bool layer0Song(SongTiming*, int64_t*) { return false; }
void seekLayer0(int64_t) {}
