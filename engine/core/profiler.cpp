/*
 * Both section markers accept a name and return without doing anything.
 */
#include "engine/core/profiler.h"

void Profiler::BeginSection(const char*) {}
void Profiler::EndSection(const char*) {}
