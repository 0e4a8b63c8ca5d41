#pragma once
// The frame profiler: named sections of the frame timed with the kit's
// microsecond counter. Off in a normal run; its calls then return at once.
// Stand-in: always off; still lacks the section records, the timing and the overlay.

class Profiler {
public:
    static void BeginSection(const char* name);
    static void EndSection(const char* name);
};
