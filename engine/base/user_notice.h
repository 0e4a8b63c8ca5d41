#pragma once
// Failures the player must hear of even with the log off: a save that could
// not be written, a damaged file kept aside, settings reset to their
// defaults. Each is one plain English line on standard error, naming the
// file and what happened; the log keeps its own lines besides.

void TellUser(const char* format, ...) __attribute__((format(printf, 1, 2)));
