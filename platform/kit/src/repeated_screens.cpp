#include "repeated_screens.h"

#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "raster_frames.h"

namespace kit::detail {
namespace {

// One batch drawn into a screen, as it was handed to the backend before
// the covered parts of its quads were left out.
struct Step {
    BatchKey key;
    Surface source;
    Surface target;
    uint64_t sourceVersion = 0;
    std::vector<Vertex> vertices;
};

struct ScreenRecord {
    Surface surface;
    // `steps` holds every batch drawn into the screen since its last
    // transparent clear, and nothing else wrote into it since.
    bool complete = false;
    // A transparent clear of the screen is not drawn yet.
    bool held = false;
    // ... and the screen keeps the picture of all of `steps` meanwhile,
    // while what was drawn since the clear is the first `matched` of them.
    bool keepsPicture = false;
    size_t matched = 0;
    std::vector<Step> steps;
};

struct Repeats {
    std::unordered_map<GLuint, ScreenRecord> screens;
    // The version of each texture's picture; 0 for one never written since
    // it was made from pixels.
    std::unordered_map<GLuint, uint64_t> versions;
    uint64_t nextVersion = 1;
    std::vector<Vertex> scratch;
};

Repeats g_repeats;

bool Applies() {
    return Backend().takesPixels && !RasterSkipsFrames();
}

uint64_t VersionOf(GLuint tex) {
    const auto found = g_repeats.versions.find(tex);
    return found == g_repeats.versions.end() ? 0 : found->second;
}

ScreenRecord* Find(GLuint tex) {
    const auto found = g_repeats.screens.find(tex);
    return found == g_repeats.screens.end() ? nullptr : &found->second;
}

void Release(ScreenRecord& rec, const Step* next);

// The picture of `tex` is about to change: a held screen whose matched
// batches sampled it draws them now, while they would still read what they
// read when they were matched.
void ReleaseReadersOf(GLuint tex) {
    for (auto& [other, rec] : g_repeats.screens) {
        if (!rec.held || other == tex) continue;
        for (size_t i = 0; i < rec.matched; ++i) {
            if (rec.steps[i].source.tex == tex) {
                Release(rec, nullptr);
                break;
            }
        }
    }
}

void NewVersion(GLuint tex) {
    ReleaseReadersOf(tex);
    g_repeats.versions[tex] = g_repeats.nextVersion++;
}

void Draw(const Step& step) {
    std::vector<Vertex>& v = g_repeats.scratch;
    v.assign(step.vertices.begin(), step.vertices.end());
    DrawBatchNow(step.key, step.source, step.target, v);
}

bool PaintsWhole(const Step& step) {
    return PaintsWholeTarget(step.key, step.source, step.target, step.vertices.data(), step.vertices.size());
}

// Gives a held screen the pixels of what was drawn into it since its
// clear: none to draw when that is every step of the picture it kept. The
// clear itself is left out when the first step, or else the batch about
// to be drawn (`next`), paints the whole screen whatever it holds.
void Release(ScreenRecord& rec, const Step* next) {
    if (!rec.held) return;
    rec.held = false;
    if (rec.keepsPicture) {
        if (rec.matched == rec.steps.size()) return;
        NewVersion(rec.surface.tex);
        rec.steps.resize(rec.matched);
    }
    const Step* first = rec.steps.empty() ? next : &rec.steps.front();
    if (first == nullptr || !PaintsWhole(*first)) Backend().clear(rec.surface, 0, 0, 0, 0);
    for (const Step& step : rec.steps) {
        BeforeScreenRead(step.source);
        Draw(step);
    }
}

bool SameDraw(const Step& step, const BatchKey& key, const Surface& source, const Vertex* v, size_t count) {
    return step.key == key && step.source.tex == source.tex && step.sourceVersion == VersionOf(source.tex) &&
           step.vertices.size() == count && std::memcmp(step.vertices.data(), v, count * sizeof(Vertex)) == 0;
}

}  // namespace

bool HoldsClearOf(const Surface& s) {
    if (!Applies() || s.fbo == 0) return false;
    ReleaseReadersOf(s.tex);
    ScreenRecord& rec = g_repeats.screens[s.tex];
    rec.surface = s;
    if (rec.held) {
        // Cleared again before anything read it: it still holds what it
        // held at the first of those clears, of which nothing is drawn now.
        rec.matched = 0;
        if (!rec.keepsPicture) rec.steps.clear();
        return true;
    }
    rec.held = true;
    rec.matched = 0;
    rec.keepsPicture = rec.complete && !rec.steps.empty();
    if (!rec.keepsPicture) {
        // Drawn when anything needs it, unless a pass writes all of the
        // screen first.
        NewVersion(s.tex);
        rec.complete = true;
        rec.steps.clear();
    }
    return true;
}

bool RepeatsBatch(const Surface& target, const Surface& source, const BatchKey& key, const Vertex* v,
                  size_t count) {
    if (!Applies()) return false;
    BeforeScreenRead(source);
    ScreenRecord* rec = Find(target.tex);
    if (rec == nullptr) {
        NewVersion(target.tex);
        return false;
    }
    if (rec->held && rec->matched < rec->steps.size() &&
        SameDraw(rec->steps[rec->matched], key, source, v, count)) {
        ++rec->matched;
        return true;
    }
    Step step;
    step.key = key;
    step.source = source;
    step.target = target;
    step.vertices.assign(v, v + count);
    Release(*rec, &step);
    NewVersion(target.tex);
    if (rec->complete) {
        rec->surface = target;
        step.sourceVersion = VersionOf(source.tex);
        rec->steps.push_back(std::move(step));
    }
    return false;
}

void BeforeScreenRead(const Surface& s) {
    if (ScreenRecord* rec = Find(s.tex)) Release(*rec, nullptr);
}

void BeforeScreenWrite(const Surface& s) {
    ScreenRecord* rec = Find(s.tex);
    if (rec != nullptr) {
        Release(*rec, nullptr);
        rec->complete = false;
        rec->steps.clear();
    }
    if (Applies()) NewVersion(s.tex);
}

void BeforeScreenOverwrite(const Surface& s) {
    ScreenRecord* rec = Find(s.tex);
    if (rec == nullptr || !rec->held) return;
    NewVersion(s.tex);
    // Every pixel is written anew: neither the clear nor a kept picture
    // needs drawing.
    rec->held = false;
    rec->complete = false;
    rec->steps.clear();
}

void ForgetScreenRepeats(GLuint tex) {
    // GL gives the name out again: a batch that sampled the old picture must
    // not match one that samples the new.
    NewVersion(tex);
    g_repeats.screens.erase(tex);
}

void ResetScreenRepeats() {
    g_repeats = Repeats{};
}

}  // namespace kit::detail
