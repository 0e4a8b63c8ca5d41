#pragma once
// The per-frame system steps of the main loop, also run by the asset loaders
// once per waiting frame.
// Stand-in: still lacks the primitive counters (frame begin) and the pending
// asset-group requests and circular-cache ageing (frame end).

// Start of a frame: Steam callbacks, compiled-text cache ageing, the cheat
// menu's key. Always 0.
int FrameBeginStep();

// End of a frame: pending asset-group requests, frame pacing, the frame
// counter. 0, or -1 when a pending request failed (the rest is then skipped).
int FrameEndStep();
