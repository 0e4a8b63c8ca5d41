#pragma once
// Internal to the kit: with KIT_RECORD_INPUT=FILE set, the keys the message
// pump received are kept with the drawn frame they came in, and written to
// FILE as an input script ("FRAME CODE down|up") when the kit ends, so a run
// played in a real window can be replayed as a test.

namespace kit::detail {

// Writes the recording when KIT_RECORD_INPUT names a file; logs where it went
// or why it could not be written. The recording is kept (a later call writes
// it again with what came since).
void WriteInputRecord();

}  // namespace kit::detail
