#pragma once
// The offset calibration scene: measures how late the player presses after
// what they see (video phase: a silent track, markers meeting on the board's
// centre column) and after what they hear (audio phase: the same track
// audible, nothing moving), turns the two typical delays into the video and
// audio offsets in milliseconds, and lets the player try them out on a test
// track before confirming ("ok") or cancelling ("pause").
//
// The beat keeping is a reduced beat step on a clock of the scene's own, on
// BGM layer 5: one window of 0.6 beat on both sides, the four directions
// only, no grading by distance and no penalties.
#include <cstdint>
#include <vector>

#include "engine/base/string_code.h"
#include "game/world/rhythm/beat_clock.h"

class DrawField;

// The measuring track (silent in the video phase, audible in the audio one)
// and the test track, both on layer 5; the sound of a confirmed result.
inline constexpr StringCode kCalibrationTrack = 0xbf1feb8a740a4cefull;
inline constexpr StringCode kCalibrationTestTrack = 0x0a3618de05b91f23ull;
inline constexpr StringCode kCalibrationConfirmSound = 0xbedba2b8eb19f6f2ull;
inline constexpr int kCalibrationLayer = 5;
// Presses are accepted up to this many beats before or after a beat.
inline constexpr double kCalibrationWindowBeats = 0.6;
// The first accepted beats of each measuring phase that are not recorded.
inline constexpr int kCalibrationWarmUp = 4;

struct CalibrationField {
    BeatClock clock;
    double markerBrightness;  // 0..2, multiplies the alpha of the beat markers
    double gridProgress;      // 0..0.5: grid growth, dots, marker alpha
    double originX, originY;  // screen position of the board's centre cell
    int32_t cellSize;
    int32_t boundsLeft, boundsRight, boundsTop, boundsBottom;
    int64_t playbackPosition;  // samples of the song on layer 5, loops included
    int64_t prevRawPosition;
    int64_t loopCount;
    int32_t turnFrames;  // frames since the last accepted press or missed beat
};

// The scene's progress (one scene at a time).
struct CalibrationProgress {
    int64_t videoSum;
    int32_t videoCount;    // starts at -kCalibrationWarmUp
    int32_t frameCounter;  // frames spent in the current state
    int32_t state;         // 0 fade-in .. 6 test phase
    int64_t audioSum;
    int32_t audioCount;
    int32_t lastSeenBeat;
};

enum CalibrationState : int32_t {
    kCalibrationFadeIn = 0,
    kCalibrationVideoPhase = 1,
    kCalibrationInterlude = 2,
    kCalibrationAudioPhase = 3,
    kCalibrationResult = 4,
    kCalibrationTestIntro = 5,
    kCalibrationTestPhase = 6,
};

// The whole scene's state, held by the game's owner.
struct CalibrationSceneState {
    CalibrationField field{};
    CalibrationProgress progress{};
    std::vector<double> videoSamples;
    std::vector<double> audioSamples;
};

CalibrationField& calibrationField();
CalibrationProgress& calibrationProgress();
// The accepted presses' offsets in samples (positive when after the beat).
std::vector<double>& calibrationVideoSamples();
std::vector<double>& calibrationAudioSamples();

// With a null field or a negative priority: resets the scene (offsets 0,
// state 0) and returns 0. Otherwise one frame of the scene queued on the
// field at the priority: 1 on the frame it ends (confirmed or cancelled),
// else 0. The caller then applies the settings and closes its page.
int calibrationScene(DrawField* field, int priority);

// The median of the list (0 for an empty one; the mean of the two middle
// values for an even count); the list is not changed.
double medianOffset(const std::vector<double>& offsets);

// The board's geometry and the song position back to their start; the
// clock, the turn frames and the draw values are left alone.
void calibrationInit(CalibrationField& field);
// One beat step on the field's clock against the song on layer 5.
void calibrationUpdate(CalibrationField& field);
// The board and the beat markers, through the primitive queues onto their
// bound field at the pushed priority (`drawField` and `priority` are not
// used). `measuring` is false in the test phase, which shows where each
// press landed.
void calibrationDraw(CalibrationField& field, DrawField* drawField, int priority, bool measuring);
