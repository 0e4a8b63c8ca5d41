#include "raster_frames.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <unordered_map>

#include "kit/log.h"

namespace kit::detail {
namespace {

struct SurfaceMark {
    int64_t clearedInFrame = -1;  // the frame of its last whole clear
    int64_t clearedBefore = -1;   // the frame of the clear before, in an earlier frame
    bool stale = false;           // drawing into it was skipped since
    bool warned = false;
};

struct RasterFrames {
    bool onlyScreenshots = false;
    int64_t frame = 0;
    bool photographed = true;
    std::unordered_map<GLuint, SurfaceMark> marks;
};

RasterFrames g_raster;

bool Skipping() { return g_raster.onlyScreenshots && !g_raster.photographed; }

// A surface cleared in this frame and in the one before is redrawn every
// frame: its drawing can be skipped. A cache is cleared once and then read
// for many frames, so its drawing never is.
bool RedrawnEachFrame(const SurfaceMark& mark) {
    return mark.clearedInFrame == g_raster.frame && mark.clearedBefore == g_raster.frame - 1;
}

}  // namespace

bool ChooseRasterMode() {
    const char* env = std::getenv("KIT_RASTER");
    const std::string want = env ? env : "";
    g_raster = RasterFrames{};
    if (want.empty() || want == "all") return true;
    if (want == "screenshots") {
        g_raster.onlyScreenshots = true;
        LogMessage(LogLevel::Info, "kit::Init", "KIT_RASTER=screenshots: only photographed frames are rasterised");
        return true;
    }
    LogMessage(LogLevel::Fatal, "kit::Init", "KIT_RASTER=%s is not a raster mode (all or screenshots)", want.c_str());
    return false;
}

void BeginRasterFrame(bool photographed) {
    ++g_raster.frame;
    g_raster.photographed = photographed;
}

bool PresentsThisFrame() { return !Skipping(); }

bool SkipsClearOf(GLuint tex) {
    // A clear before the first frame makes the surface; it says nothing of
    // how often the surface is redrawn.
    if (!g_raster.onlyScreenshots || g_raster.frame == 0) return false;
    SurfaceMark& mark = g_raster.marks[tex];
    if (mark.clearedInFrame != g_raster.frame) {
        mark.clearedBefore = mark.clearedInFrame;
        mark.clearedInFrame = g_raster.frame;
    }
    mark.stale = Skipping() && RedrawnEachFrame(mark);
    return mark.stale;
}

bool SkipsDrawInto(GLuint tex) {
    if (!Skipping()) return false;
    const auto found = g_raster.marks.find(tex);
    if (found == g_raster.marks.end() || !RedrawnEachFrame(found->second)) return false;
    found->second.stale = true;
    return true;
}

void NoteRasterDraw(GLuint target, GLuint source) {
    if (!g_raster.onlyScreenshots) return;
    const auto found = g_raster.marks.find(source);
    if (found != g_raster.marks.end() && found->second.stale) g_raster.marks[target].stale = true;
}

void NoteReadBack(GLuint tex) {
    if (!g_raster.onlyScreenshots) return;
    const auto found = g_raster.marks.find(tex);
    if (found == g_raster.marks.end() || !found->second.stale || found->second.warned) return;
    found->second.warned = true;
    LogMessage(LogLevel::Warning, "kit::ReadBackRgba",
               "KIT_RASTER=screenshots: surface %u read back after its drawing was skipped (frame %lld); "
               "its picture may be wrong",
               static_cast<unsigned>(tex), static_cast<long long>(g_raster.frame));
}

void ForgetRasterSurface(GLuint tex) { g_raster.marks.erase(tex); }

}  // namespace kit::detail
