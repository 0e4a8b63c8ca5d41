#pragma once
// The frame profiler: named sections of the frame timed with the kit's
// microsecond clock, and an overlay table of the current, average, maximum
// and minimum time of each over its last 120 samples. It is off in a normal
// run; while off every call returns at once.
#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include <tsl/robin_map.h>

#include "engine/base/string_code.h"

struct ProfilerSection {
    static constexpr int kSamples = 120;
    static constexpr int kNameSize = 68;

    int64_t start = -1;  // counter at the section's start; -1: record unused
    int64_t total = 0;   // microseconds this frame
    int32_t samples[kSamples];
    int32_t samplePosition = 0;
    bool active = false;  // inside the section
    int32_t count = 0;    // times ended this frame
    char name[kNameSize] = "*****";

    ProfilerSection();
};

// One line of the overlay table.
struct ProfilerLine {
    std::string text;
    int x = 0;
    int y = 0;
    unsigned colour = 0;
};

class Profiler {
public:
    static constexpr int kSections = 64;
    static constexpr int kTitleSize = 68;
    static constexpr int kFontNameSize = 2048;

    // Font modes of the overlay.
    static constexpr int kFontUnset = -1;
    static constexpr int kFontHandle = 0;
    static constexpr int kFontNamed = 1;

    static Profiler& GetInstance();
    Profiler();

    static void BeginSection(const char* name);
    static void EndSection(const char* name);
    // Draws the table on the back buffer, its text scaled by `scale`.
    static void DrawOverlay(double scale);

    // Start and end of the frame measurement, by the main loop.
    static void BeginFrame();
    static void EndFrame();

    static void SetEnabled(bool on);
    static bool IsEnabled();
    // The debug switch: on, with the default font at size 10 when no font
    // was set, and every depth of section shown.
    static void SwitchOn();

    static void SetTitle(const char* title);
    // The overlay draws with a kit font handle...
    static void SetFontHandle(int handle, int lineHeight);
    // ...or with a named font made the kit's default font (an empty name
    // takes the packaged face).
    static void SetNamedFont(const char* name, int size, int type);

    // The overlay's lines as DrawOverlay would draw them now, sampling the
    // records as it does (so each call stores the finished totals).
    std::vector<ProfilerLine> ComposeOverlay();

    const ProfilerSection& GetFrameRecord() const { return frame; }
    // Section number 1..64 of the name; 0 when unknown.
    int FindSection(const char* name) const;
    const ProfilerSection& GetSection(int number) const { return sections[number - 1]; }

private:
    // A section in the order it was first seen, at the depth it was begun.
    struct Node {
        int section;  // 1..64
        int depth;
    };

    Profiler(const Profiler&) = delete;
    Profiler& operator=(const Profiler&) = delete;

    void Begin(const char* name);
    void End(const char* name);
    // Stores a finished total into the ring; the current value to show.
    static int Sample(ProfilerSection& record);
    static ProfilerLine Line(const ProfilerSection& record, const char* name, int current, int x, int y,
                             unsigned colour);

    bool enabled = false;
    ProfilerSection frame;
    ProfilerSection sections[kSections];
    tsl::robin_map<StringCode, int> index;
    std::list<Node> order;
    std::list<Node>::iterator position;
    int depth = 0;
    int sectionsBegun = 0;

    char title[kTitleSize] = {};
    int maxDepth = 0;
    int fontMode = kFontUnset;
    int fontHandle = -1;
    int lineHeight = 12;
    char fontName[kFontNameSize] = {};
    int fontSize = 0;
    int fontType = 0;
    bool namedFontApplied = false;
};

// A profiler section open for the life of the object: begun when built,
// ended when dropped, so every way out of a block closes it.
class ProfilerScope {
public:
    explicit ProfilerScope(const char* name) : name_(name) { Profiler::BeginSection(name_); }
    ~ProfilerScope() { Profiler::EndSection(name_); }
    ProfilerScope(const ProfilerScope&) = delete;
    ProfilerScope& operator=(const ProfilerScope&) = delete;

private:
    const char* name_;
};
