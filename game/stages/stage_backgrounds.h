#pragma once
// The stage backgrounds drawn behind the field: layers of wide sprites that
// drift left at their own speeds, each stage's own effects, and a finishing
// pass that lays a drifting haze and a panning pattern over them. The draw
// pass calls exactly one background a drawn frame, chosen by scenario and
// stage (drawStageBackground).
//
// Every background takes the main field, `yOffset` (pixels the layers are
// lifted while the background level rises), `opacity` (display level 1) and
// `advance` (false while the field is held still: then nothing moves).
// A background found with the HUD's `backgroundResetFlag` raised
// clears it and starts over: its two counters, and what its own reset says.
#include <cstdint>

class DrawField;

// The backgrounds that keep counters of their own.
enum class StageBackground : int {
    kSc1Stage1,
    kSc1Stage2,
    kSc1Stage3,
    kSc1Stage4,
    kSc2Stage1,
    kSc2Stage2,
    kSc2Stage3,
    kSc2Stage4,
    kSideStage2,
    kPractice,
    kCount,
};

// A background's clocks: the advance counter (frames with `advance` true)
// moves its layers, the frame counter (every frame it is drawn) runs its
// finishing pass. They keep their values while other backgrounds run.
struct BackgroundCounters {
    int32_t advance{};
    int32_t frame{};
};

// How the door scene draws its doors; "toggle-door-lite" steps it.
enum DoorDrawMode : int32_t {
    kDoorLinesAA = 0,      // anti-aliased Primitive lines
    kDoorLineSprites = 1,  // one-pixel line sprites
    kDoorHidden = 2,       // no doors (their glows still show)
    kDoorDrawModes = 3,
};

// The backgrounds' shared work words, all 0 at start. Only one background
// runs at a time; each lays its own records over the two arrays from fixed
// places and re-initialises them on its own reset. The stage scripts cue the
// background through i32 word 0 (`backgroundCue`); backgrounds that read no
// cue use it as a work word.
struct StageBackgroundWork {
    static constexpr int kIntWords = 446;
    static constexpr int kRealWords = 445;
    int32_t i32[kIntWords]{};
    double f64[kRealWords]{};
    BackgroundCounters counters[static_cast<int>(StageBackground::kCount)]{};
    int32_t doorDrawMode{};
};
inline constexpr int kBackgroundCueWord = 0;

// The practice background's frames-since-turn once its turn effects have settled.
inline constexpr int32_t kBackgroundStyleSettled = 30;

// What the backgrounds keep between frames: the work words, and the practice
// background's frames since the last turn (its tiles' saturation and its
// sparks follow it). The game's owner holds one for the whole process.
struct StageBackgroundState {
    StageBackgroundWork work{};
    int32_t practiceStyle{};
};
StageBackgroundState& stageBackgroundState();

// The cue word of the backgrounds' work.
int32_t& backgroundCue();
// The backgrounds' work.
StageBackgroundWork& backgroundWork();
// The practice background as it stands a while after a turn (the training
// menu's preview).
void settlePracticeBackground();

// ---- the ten backgrounds ----
void drawSc1Stage1Background(DrawField* field, int32_t yOffset, double opacity, bool advance);
void drawSc1Stage2Background(DrawField* field, int32_t yOffset, double opacity, bool advance);
void drawSc1Stage3Background(DrawField* field, int32_t yOffset, double opacity, bool advance);
// Its finishing pass pans the pattern over `patternPeriod` frames and the
// haze over `hazePeriod`: (90, 270) on its stage, (320, 1080) on the staff roll.
void drawSc1Stage4Background(DrawField* field, int32_t yOffset, double opacity, bool advance,
                             int32_t patternPeriod, int32_t hazePeriod);
void drawSc2Stage1Background(DrawField* field, int32_t yOffset, double opacity, bool advance);
void drawSc2Stage2Background(DrawField* field, int32_t yOffset, double opacity, bool advance);
void drawSc2Stage3Background(DrawField* field, int32_t yOffset, double opacity, bool advance);
void drawSc2Stage4Background(DrawField* field, int32_t yOffset, double opacity, bool advance);
void drawSideStage2Background(DrawField* field, int32_t yOffset, double opacity, bool advance);
void drawPracticeBackground(DrawField* field, int32_t yOffset, double opacity, bool advance);

// The finishing pass every background runs once a frame after its layers:
// the haze and the pattern (moving from tile (x0, y0) to (x1, y1) over
// `patternPeriod` frames) graph-blended over the layers at `strength`, and
// the composed background shown at priority 5.
void drawScrollingLayer(DrawField* field, double x0, double x1, double y0, double y1, int32_t patternPeriod,
                        int32_t hazePeriod, int32_t frame, double strength);

// The dispatch: calls the background of the scenario and stage (stage 99
// under training the practice background); false, drawing nothing, for a
// pair no background serves.
bool drawStageBackground(DrawField* field, int32_t scenario, int32_t stage, bool training, int32_t yOffset,
                         double opacity, bool advance);
