#pragma once
// Internal to the kit: screens a frame draws again batch for batch.
//
// The engine clears its screens at the start of every frame and draws them
// anew, and a menu page's screen is drawn with the very same batches frame
// after frame. The batches drawn into a screen since its last transparent
// clear are written down while nothing else writes into it. At its next
// transparent clear the screen keeps its pixels instead, and each batch
// drawn into it is compared with the next one written down: while they
// match, nothing is drawn. The first batch that differs, and anything else
// that reads or writes the screen before every written-down batch was
// matched, finds the clear and the matched batches drawn for real first; so
// whatever reads a screen sees the pixels plain drawing would have left.
// A transparent clear with nothing written down waits the same way, and a
// pass that then writes the whole screen without reading it leaves it out.
//
// A batch matches when it is the same draw (batch key, target, source,
// vertices) of a source whose picture has not changed since: every write
// into a surface gives it a new version, except a screen drawn again to the
// same picture. Off under a backend that takes no pixels and while
// KIT_RASTER=screenshots skips frames (which writes down drawing its own way).
#include <cstddef>

#include "render_core.h"

namespace kit::detail {

// A transparent clear of the screen `s` (never the back buffer): true when
// it is held, so not drawn now. A held clear is drawn when anything needs
// the screen's pixels, unless a pass writes all of them first.
bool HoldsClearOf(const Surface& s);
// A batch of `count` vertices from `source` into the screen or back buffer
// `target`: true when it repeats the next batch written down for a held
// screen, so nothing is drawn. Otherwise the target and source hold their
// true pixels when it returns, and the caller draws the batch.
bool RepeatsBatch(const Surface& target, const Surface& source, const BatchKey& key, const Vertex* v,
                  size_t count);
// `s` is about to be read (sampled, composed, read back): its true pixels
// are drawn if it is held.
void BeforeScreenRead(const Surface& s);
// `s` is about to be written other than by a batch or a transparent clear
// (a coloured clear, a graph blend or filter, a copy): its true pixels are
// drawn first, and nothing is written down for it until its next
// transparent clear.
void BeforeScreenWrite(const Surface& s);
// A pass is about to write every pixel of `s` without reading it: a held
// clear of it, and a picture it keeps, need never be drawn.
void BeforeScreenOverwrite(const Surface& s);
// The texture's picture is gone or moved to another texture (freed, or
// traded with a pass's scratch): nothing written down of it or of batches
// that sampled it holds any more.
void ForgetScreenRepeats(GLuint tex);
// Forgets everything (the renderer shuts down).
void ResetScreenRepeats();

}  // namespace kit::detail
