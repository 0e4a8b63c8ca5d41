#pragma once
// The per-frame system steps of the main loop.
// Stand-in: FrameBeginStep still lacks the Steam callbacks, cheat-menu key and primitive counters.

// Start of a frame; also run by the asset loaders once per waiting frame. 0.
int FrameBeginStep();
