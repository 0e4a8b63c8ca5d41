/*
 * Draws the training result lines from the attempt statistics. Each frame, drawTrainingResultPanel
 * turns the timer into a slide amount and queues up to six text lines through the font control at
 * one fixed priority. Each line is placed by blending its rest height with a waiting height above
 * the screen. The name lines look up system texts by the boss and section codes, and a line whose
 * text code has no system text is left out without notice. bossSectionAt is the checked row lookup
 * of a boss section table.
 */
#include "game/training/training_result_panel.h"

#include <algorithm>
#include <initializer_list>

#include "engine/base/compiled_text.h"
#include "engine/base/log.h"
#include "engine/base/look_basics.h"
#include "engine/base/text_draw_param.h"
#include "engine/media/font_control.h"
#include "engine/media/text_bundle.h"
#include "game/world/progress/training_stats.h"

namespace {

constexpr StringCode kResultPanelFont = StrCode("tutorial");
constexpr StringCode kResultPanelCountFont = StrCode("system-text-small-edge");
constexpr double kResultPanelX = 640.0;
// Where the lines wait before they slide in, and the slide's frames.
constexpr double kResultPanelAbove = -60.0;
constexpr int kResultPanelSlideFrom = 160;
constexpr double kResultPanelSlideFrames = 30.0;
constexpr int kResultPanelColour = 0xffffff;
constexpr int kResultPanelSpacing = -4;

// Line positions below the top.
constexpr double kResultPanelTurnsLine = 40.0;
constexpr double kResultPanelHitsLine = 70.0;
constexpr double kResultPanelMissesLine = 100.0;
constexpr double kResultPanelWorstLine = 130.0;
constexpr double kResultPanelWorstCountLine = 155.0;

// What every line of one frame shares, so queueResultLine adds only its own text, font and height.
struct ResultPanelPlace {
    DrawField* field;
    double slide;  // 0 above the screen .. 1 resting
    double offset;
};

// The system text of a boss or section code, empty when there is none.
const char* resultPanelName(StringCode code) {
    const auto* text = static_cast<tt::textframe*>(SystemTextHolder::GetInstance().GetText(code));
    // The pointer goes into text held by the system text holder; a missing code gives an empty
    // string so the format still receives a string argument.
    return text != nullptr ? text->source().c_str() : "";
}

void queueResultLine(const ResultPanelPlace& at, StringCode font, StringCode textCode, double lineY,
                     std::initializer_list<tt::FormatArg> args) {
    auto* text = static_cast<tt::textframe*>(SystemTextHolder::GetInstance().GetText(textCode));
    if (text == nullptr) return;
    // Linear blend between the waiting height and the rest height: top 200 with the turns line
    // (240), slide 0.5 and offset 0 gives 0.5 * 300 - 60 = 90.
    const double y = at.slide * (lineY - kResultPanelAbove) + kResultPanelAbove + at.offset;
    TextDrawParam param;
    param.Init(font, kResultPanelX, y);
    param.SetCompiledText(text);
    param.SetAnchor(0.0, 0.5);
    param.SetColor(kResultPanelColour, 0);
    param.SetBlend(kBlendPremultAlpha, kOpaque);
    param.SetSpacing(kResultPanelSpacing, 0);
    FontControl::GetInstance().drawString(param, at.field, kTrainingResultPriority, args);
}

}  // namespace

void drawTrainingResultPanel(DrawField* field, double top, int timer, double offset) {
    if (field == nullptr) return;
    const TrainingStats& stats = TrainingStats::GetInstance();
    // Frames past 160 as a fraction of 30, held to 0..1: timer 175 gives 0.5, timer 150 gives 0,
    // timer 200 gives 1.
    const double t = std::clamp((timer - kResultPanelSlideFrom) / kResultPanelSlideFrames, 0.0, 1.0);
    // Smoothstep of t, so the slide starts and ends slowly: t 0.5 gives (3 - 1) * 0.25 = 0.5, and
    // t 0.25 gives 2.5 * 0.0625 ≈ 0.156.
    const ResultPanelPlace at{field, (3.0 - 2.0 * t) * t * t, offset};
    // Without a recorded section the title line is skipped, but the other lines keep their
    // heights, so its slot stays empty.
    if (stats.lastSection != 0) {
        queueResultLine(at, kResultPanelFont, kTrainingResultSection, top,
                        {resultPanelName(stats.lastBoss), resultPanelName(stats.lastSection)});
    }
    queueResultLine(at, kResultPanelFont, kTrainingResultTurns, top + kResultPanelTurnsLine,
                    {stats.totalTurns});
    queueResultLine(at, kResultPanelFont, kTrainingResultHits, top + kResultPanelHitsLine,
                    {stats.totalHitTurns});
    queueResultLine(at, kResultPanelFont, kTrainingResultMisses, top + kResultPanelMissesLine,
                    {stats.totalMissedBeats});
    // The worst-section pair needs both codes; its count line then sits 25 below it.
    if (stats.worstBoss != 0 && stats.worstSection != 0) {
        queueResultLine(at, kResultPanelFont, kTrainingResultWorst, top + kResultPanelWorstLine,
                        {resultPanelName(stats.worstBoss), resultPanelName(stats.worstSection)});
        queueResultLine(at, kResultPanelCountFont, kTrainingResultWorstCount,
                        top + kResultPanelWorstCountLine, {stats.worstHitTurns});
    }
}

const BossSection* bossSectionAt(const std::vector<BossSection>& table, int index) {
    // Negative indexes are refused before the cast, and an index equal to the size is outside too.
    if (index < 0 || static_cast<size_t>(index) >= table.size()) {
        Log::Error("bossSectionAt", "boss section index %d is outside the table of %zu rows", index,
                   table.size());
        return nullptr;
    }
    // Points into the vector's storage, so it is valid only while the table is neither resized nor
    // destroyed.
    return &table[static_cast<size_t>(index)];
}
