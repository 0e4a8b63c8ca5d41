/*
 * Holds the audio offset in milliseconds, starting at zero until set.
 */
#include "engine/core/settings.h"

int64_t audioOffsetMs = 0;
