#pragma once
// The per-frame system steps of the main loop, also run by the asset loaders
// once per waiting frame.
#include <array>

class FileHandler;

// Start of a frame: Steam callbacks, compiled-text cache ageing, the cheat
// menu's key, the primitive tables emptied. Always 0.
int FrameBeginStep();

// End of a frame: the pending asset-group requests of the sprite and then the
// sound loader, circular-cache ageing, frame pacing, the frame counter. 0, or
// -1 when a pending request failed (the rest is then skipped for the frame).
int FrameEndStep();

// The loaders whose pending requests the frame end carries out, in this
// order: the sprite loader, then the sound loader. Tests may put others in.
std::array<FileHandler*, 2>& FrameEndLoaders();
