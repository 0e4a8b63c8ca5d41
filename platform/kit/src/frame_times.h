#pragma once
// Internal to the kit: with KIT_FRAME_TIMES=FILE set, every drawn frame's
// wall time and the process's CPU time spent in it (all threads, the
// software rasteriser's included) are kept, and written to FILE when the kit
// ends, one line a frame: "FRAME WALL_MS CPU_MS". Wall time is the real
// clock's, also under virtual time, so a virtual-time run measures what the
// frames cost.

namespace kit::detail {

// The kit is up: the first frame starts now (the window and the GL context
// belong to no frame).
void StartFrameTimes();
// A flip closed a frame: the time since the last flip (or since the kit
// started, for the first frame) is that frame's.
void NoteFrameTimes();
// Writes the frames kept so far when KIT_FRAME_TIMES names a file; logs
// where they went or why they could not be written.
void WriteFrameTimes();

}  // namespace kit::detail
