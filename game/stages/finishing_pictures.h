#pragma once
// The finishing pass drawn from pictures kept between frames. The haze and
// the pattern only slide: each is drawn once, its tiles from the origin, into
// a screen that reaches one tile past the window, and every frame reads a
// window-sized view of it at the frame's offset, which holds the bytes the
// tiles drawn at that offset would. The layers are drawn into a picture of
// their own, again only when their jobs differ from the ones it holds (a held
// field draws the same layers frame after frame), and the two graph blends
// read these pictures straight into the composed screen.
#include <cstdint>

class DrawField;

namespace stage_bg {

// Where the finishing pass puts its tiles this frame: the haze's left edge
// and the pattern's top left tile, in window pixels.
struct FinishingPlacement {
    int hazeX = 0;
    int patternX = 0;
    int patternY = 0;
};

// Composes the layers queued at the layer priority with the haze and the
// pattern at `at`, as the tile-drawing pass would into the composed screen,
// and queues the result at the composed picture's priority, drawn as that
// screen's sprite would be (the composed screen is left as it is).
// False, with nothing drawn and nothing taken off the field, when this frame
// needs the tile-drawing pass: blends switched off, a shaking or offset
// field, other jobs on the finishing priorities, an internal scale other
// than 1, a placement the pictures do not reach, or a tile sprite that is not
// loaded.
bool composeFromPictures(DrawField* field, const FinishingPlacement& at, double strength);

// Gives back the kept pictures' screens; the next frame draws them again.
void releaseFinishingPictures();

// How many times each picture was drawn since the last release, for tests
// that check what is drawn once.
struct FinishingPictureDraws {
    int haze = 0;
    int pattern = 0;
    int layers = 0;
};
FinishingPictureDraws finishingPictureDraws();

}  // namespace stage_bg
