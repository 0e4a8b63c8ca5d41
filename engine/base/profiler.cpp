/*
 * Times named sections of each frame with the kit's microsecond clock and draws their figures as a
 * text table. A name takes the first free record of 64 on first sight and is found again through a
 * map keyed by its StrCode; the order list keeps sections in first-seen order with their nesting
 * depth, and the position cursor, rewound each frame, places a new section right after the last
 * one begun. BeginFrame clears the per-frame totals, Begin and End pairs add to them, and
 * DrawOverlay samples each finished total into the record's ring and draws one line per shown
 * section.
 */
#include "engine/base/profiler.h"

#include "engine/base/base_parts.h"
#include "engine/base/look_basics.h"

#include <algorithm>
#include <cstdio>

#include "kit/font.h"
#include "kit/graphics.h"
#include "kit/shapes.h"
#include "kit/time.h"

namespace {

constexpr int kBoxLeft = 800;
constexpr int kBoxTop = 15;
constexpr int kBoxRight = 1799;
constexpr int kBoxBottom = 1014;
// A section line's x is (depth + 51) * 16, so a depth-1 section sits at 832, one 16-pixel column
// right of the frame line at 816.
constexpr int kFrameLineX = 816;
constexpr int kColumnWidth = 16;
constexpr int kFirstColumn = 51;
constexpr unsigned kGrey = 0x808080;
constexpr int kMinimumStart = 999999999;

template <size_t N>
void CopyText(char (&buffer)[N], const char* text) {
    std::snprintf(buffer, N, "%s", text ? text : "");
}

}  // namespace

// -1 marks a sample slot not yet filled; Line leaves such slots out of the average.
ProfilerSection::ProfilerSection() { std::fill(std::begin(samples), std::end(samples), -1); }

Profiler& Profiler::GetInstance() { return *CurrentBaseParts().profiler; }

Profiler::Profiler() {
    enabled = false;
    frame = ProfilerSection();
    for (ProfilerSection& s : sections) s = ProfilerSection();
    index.clear();
    order.clear();
    position = order.begin();
    depth = 0;
    sectionsBegun = 0;
    title[0] = '\0';
    maxDepth = 0;
    fontMode = kFontUnset;
    fontHandle = -1;
    lineHeight = 12;
    fontName[0] = '\0';
    fontSize = 0;
    fontType = 0;
    namedFontApplied = false;
}

void Profiler::SetEnabled(bool on) { GetInstance().enabled = on; }

bool Profiler::IsEnabled() { return GetInstance().enabled; }

void Profiler::SwitchOn() {
    Profiler& self = GetInstance();
    self.enabled = true;
    if (self.fontMode == kFontUnset) SetNamedFont("", 10, kit::kFontTypeEdge);
    // At the constructor's 0 ComposeOverlay hides every section, since the shallowest depth Begin
    // records is 1; 99 shows depths up to 98.
    self.maxDepth = 99;
}

void Profiler::SetTitle(const char* text) { CopyText(GetInstance().title, text); }

void Profiler::SetFontHandle(int handle, int height) {
    Profiler& self = GetInstance();
    self.fontMode = kFontHandle;
    self.fontHandle = handle;
    self.lineHeight = height;
}

void Profiler::SetNamedFont(const char* name, int size, int type) {
    Profiler& self = GetInstance();
    self.fontMode = kFontNamed;
    CopyText(self.fontName, name);
    self.fontSize = size;
    self.fontType = type;
    self.namedFontApplied = false;
}

int Profiler::FindSection(const char* name) const {
    auto it = index.find(StrCode(name));
    return it == index.end() ? 0 : it->second;
}

void Profiler::BeginFrame() {
    Profiler& self = GetInstance();
    if (!self.enabled) return;
    self.frame.count = 0;
    self.frame.start = 0;
    self.frame.total = 0;
    self.frame.start = kit::NowUs();
    self.frame.active = true;
    // Records never taken still hold start -1 and are skipped; per-frame totals and counts restart
    // while the sample rings keep their history.
    for (ProfilerSection& s : self.sections) {
        if (s.start == -1) continue;
        s.start = 0;
        s.total = 0;
        s.count = 0;
    }
    // Rewinding the cursor lets sections begun in the same order as before be stepped past one by
    // one.
    self.position = self.order.begin();
    self.depth = 0;
    self.sectionsBegun = 0;
}

void Profiler::EndFrame() {
    Profiler& self = GetInstance();
    if (!self.enabled) return;
    self.frame.active = false;
    self.frame.total += kit::NowUs() - self.frame.start;
    ++self.frame.count;
}

void Profiler::BeginSection(const char* name) { GetInstance().Begin(name); }

void Profiler::EndSection(const char* name) { GetInstance().End(name); }

void Profiler::Begin(const char* name) {
    const StringCode code = StrCode(name);
    if (!enabled) return;
    ++sectionsBegun;
    ++depth;
    int number = 0;
    auto it = index.find(code);
    if (it != index.end()) {
        number = it->second;
        // The cursor moves one node per known name, whether or not it points at that name's node.
        if (position != order.end()) ++position;
    } else {
        for (int i = 0; i < kSections; ++i) {
            if (sections[i].start == -1) {
                number = i + 1;
                break;
            }
        }
        // depth and sectionsBegun were already raised, and End for the same name lowers depth
        // again, so nesting stays balanced.
        if (number == 0) return;  // every record is taken: the name is not recorded
        CopyText(sections[number - 1].name, name);
        index[code] = number;
        // Inserting before the cursor places a new name after the last section begun: sections
        // first seen as A, B and later begun as A, C, B give the order A, C, B.
        position = std::next(order.insert(position, Node{number, depth}));
    }
    ProfilerSection& record = sections[number - 1];
    record.active = true;
    record.start = kit::NowUs();
}

void Profiler::End(const char* name) {
    const StringCode code = StrCode(name);
    if (!enabled) return;
    // Lowered before the lookup, so an unrecorded name still undoes the depth its Begin raised.
    --depth;
    auto it = index.find(code);
    if (it == index.end()) return;
    ProfilerSection& record = sections[it->second - 1];
    record.active = false;
    // A section ended several times in one frame adds each span to total and counts each end.
    record.total += kit::NowUs() - record.start;
    ++record.count;
}

int Profiler::Sample(ProfilerSection& record) {
    // A section still open, or one not run this frame, stores nothing and shows 0, which
    // ComposeOverlay draws in grey.
    if (record.active || record.total == 0) return 0;
    const int total = static_cast<int>(record.total);
    record.samples[record.samplePosition] = total;
    record.samplePosition = (record.samplePosition + 1) % ProfilerSection::kSamples;
    return total;
}

ProfilerLine Profiler::Line(const ProfilerSection& record, const char* name, int current, int x, int y,
                            unsigned colour) {
    int64_t sum = 0;
    int used = 0;
    int maximum = 0;
    int minimum = kMinimumStart;
    for (int sample : record.samples) {
        if (sample != -1) {
            sum += sample;
            ++used;
        }
        maximum = std::max(maximum, sample);
        minimum = std::min(minimum, sample);
    }
    // The average covers only filled slots, and is 0.0 when none are filled.
    const double average = used > 0 ? static_cast<double>(sum) / used : 0.0;
    char text[512];
    std::snprintf(text, sizeof text, "%s: %d us (avg. %.1f us, MAX. %d us, min. %d us)", name, current, average,
                  maximum, minimum);
    return ProfilerLine{text, x, y, colour};
}

std::vector<ProfilerLine> Profiler::ComposeOverlay() {
    std::vector<ProfilerLine> lines;
    lines.push_back(Line(frame, title, Sample(frame), kFrameLineX, kBoxTop, kWhite));
    // Rows advance only for shown sections, so hidden depths leave no gaps; each row sits
    // lineHeight below the one before, starting under the frame line at the box top.
    int row = 1;
    for (const Node& node : order) {
        if (node.depth + 1 > maxDepth) continue;
        ProfilerSection& record = sections[node.section - 1];
        const int current = Sample(record);
        lines.push_back(Line(record, record.name, current, (node.depth + kFirstColumn) * kColumnWidth,
                             kBoxTop + row * lineHeight, current != 0 ? kWhite : kGrey));
        ++row;
    }
    return lines;
}

void Profiler::DrawOverlay(double scale) {
    Profiler& self = GetInstance();
    if (!self.enabled) return;
    int savedMode = 0, savedParam = 0;
    // Only the caller's blend mode is saved; it is put back once the table is drawn.
    kit::GetDrawBlendMode(&savedMode, &savedParam);
    kit::SetDrawScreen(kit::kBackBuffer);
    kit::SetDrawBlendMode(0, 255);
    kit::DrawFillBox(kBoxLeft, kBoxTop, kBoxRight, kBoxBottom, 0x000000);

    int handle = self.fontHandle;
    if (self.fontMode == kFontNamed) {
        // Opening a face is costly: only a changed setting is applied again.
        if (!self.namedFontApplied) {
            // An empty name is passed to the kit as null.
            kit::SetDefaultFont(self.fontName[0] != '\0' ? self.fontName : nullptr, self.fontSize, -1,
                                self.fontType);
            self.namedFontApplied = true;
        }
        handle = -1;
    }
    for (const ProfilerLine& line : self.ComposeOverlay()) {
        kit::DrawExtendString(static_cast<float>(line.x), static_cast<float>(line.y), scale, scale,
                              line.text.c_str(), line.colour, handle);
    }
    kit::SetDrawBlendMode(savedMode, savedParam);
}
