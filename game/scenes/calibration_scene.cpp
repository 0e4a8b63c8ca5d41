/*
 * Runs the timing calibration scene as a state machine driven once per frame. The board fades in;
 * the player then presses in time with visible markers, whose presses become video samples. Next
 * they press by ear with the board hidden, and those presses become audio samples. The blended
 * offsets are then shown over a test track and either saved or dropped for the stored ones.
 * calibrationScene counts each state's frames and covers the screen, then lets runState advance
 * the state; calibrationDraw then queues the grid, the beat dots and the timing markers.
 * calibrationUpdate turns the song's position and direction presses into judged beats on the
 * field's BeatClock, and collectSample reads these into sums and sample lists. The shared state
 * lives in calibrationField(), calibrationProgress() and Applied(); a call with no field or a
 * negative priority resets it.
 */
#include "game/scenes/calibration_scene.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "engine/base/compiled_text.h"
#include "engine/base/look_basics.h"
#include "engine/base/random_generators.h"
#include "engine/base/save_file_handler.h"
#include "engine/base/text_draw_param.h"
#include "engine/base/text_helpers.h"
#include "engine/media/draw_field.h"
#include "engine/media/font_control.h"
#include "engine/media/graph_control.h"
#include "engine/media/input_control.h"
#include "engine/media/primitive.h"
#include "engine/media/sound_control.h"
#include "engine/media/text_bundle.h"
#include "engine/shell/settings.h"
#include "game/world/rhythm/song_position.h"
#include "kit/graphics.h"

namespace {

// System texts, by code.
constexpr StringCode kVideoInstruction = 0xe61ea6a40eebfed9ull;
constexpr StringCode kAudioInstruction = 0xfa3dfd76e1a069fbull;
constexpr StringCode kCancelFooter = 0xe192cb7ce29c4a03ull;
constexpr StringCode kResultHeading = 0x652da272e1342c83ull;
constexpr StringCode kConfirmPrompt = 0x83da48515497eee0ull;
constexpr uint64_t kGlyphFamily = 0xba81375a6ac99798ull;  // the debug overlay's ASCII glyphs

// Blend of the dark cover over the scene below; in the fade-in state it ramps up to this over 20
// frames.
constexpr int kCoverAlpha = 230;
constexpr int kOffsetLineColour = 0xffff90;
constexpr int kGridColour = 0x00cc00;
constexpr int kGridBlend = 48;
constexpr int kDotBlend = 72;

// The first beat (in beats) of the clock in each phase.
constexpr int kVideoFirstBeat = 3;
constexpr int kAudioFirstBeat = 1;
constexpr int kTestFirstBeat = 2;
// A phase ends once the clock has reached this beat with this many samples.
constexpr int kVideoLastBeat = 24;
constexpr int kVideoSamples = 16;
constexpr int kAudioLastBeat = 31;
constexpr int kAudioSamples = 25;

// Bounds how many passed beats calibrationUpdate marks missed in one frame, so a large jump in the
// song's position costs a limited amount of work.
constexpr int kMaxMissesPerStep = 500;
// Cancelling in the test phase takes a hold, so a tap does not throw away
// the result.
constexpr int kCancelHoldFrames = 30;
// A marker stands two cells out this many samples (0.6 s) before its beat.
constexpr double kMarkerLeadSamples = 26460.0;
// Samples per millisecond at which offsets are converted, whatever the
// track's rate.
constexpr double kSamplesPerMs = 44.1;

// The four direction inputs: any one pressed counts as a hit in calibrationUpdate, and their icons
// are passed to the instruction texts as image arguments in this order.
const char* const kDirections[] = {"ingame-left", "ingame-right", "ingame-up", "ingame-down"};

// True only on the first frame of a press, so holding a direction judges one beat, not one beat
// per frame.
bool pressed(const char* input) { return InputControl::GetInstance().GetDownFrames(StrCode(input)) == 1; }

// Draws a system text centred on (x, y), with each input name in icons turned into an image
// argument showing that input's icon, in the order given; a code with no text draws nothing.
void drawSystemText(DrawField* field, int priority, StringCode code, double x, double y,
                    std::initializer_list<const char*> icons) {
    auto* text = static_cast<tt::textframe*>(SystemTextHolder::GetInstance().GetText(code));
    if (text == nullptr) return;
    TextDrawParam param;
    param.Init(StrCode("system-text-bitsmall"), x, y);
    param.SetCompiledText(text);
    param.SetAnchor(0.5, 0.5);
    param.SetColor(0xffffff, 0);
    param.SetBlend(kBlendPremultAlpha, 255);
    std::vector<tt::FormatArg> args;
    for (const char* input : icons) {
        uint64_t family = 0;
        uint64_t id = 0;
        InputControl::GetInstance().GetGameInputIcon(StrCode(input), family, id);
        args.emplace_back(tt::TextImageArg{family, id, 0, 1});
    }
    FontControl::GetInstance().drawString(param, field, priority, args);
}

// Formats one value into a line of the debug glyph font, tripled in size and centred on column 527
// at row y; the cast matches the %lld in the format.
void drawOffsetLine(DrawField* field, int priority, double y, const char* format, int64_t value) {
    char text[512];
    FormatBuffer512(text, format, static_cast<long long>(value));
    field->queueString({.family = kGlyphFamily, .text = text, .glyphSpacing = -2, .priority = priority,
                        .x = 527.0, .y = y, .scaleX = 3.0, .scaleY = 3.0, .originX = 0.5, .originY = 0.5,
                        .color = kOffsetLineColour});
}

// Halves away from zero: -2.5 is -3.
int64_t roundedMs(double ms) { return static_cast<int64_t>(std::round(ms)); }

int64_t offsetFromSamples(int64_t sum, int32_t count, const std::vector<double>& samples) {
    // A count of 0 or below gives a mean of 0 instead of a division by zero.
    const double mean = count > 0 ? static_cast<double>(sum) * 1000.0 / 44100.0 / count : 0.0;
    const double median = medianOffset(samples) * 1000.0 / 44100.0;
    return roundedMs(0.75 * median + 0.25 * mean);
}

// Records beat L of the phase once the clock has moved past it; a missed
// beat neither records nor counts.
void collectSample(int64_t& sum, int32_t& count, std::vector<double>& samples) {
    const BeatClock& clock = calibrationField().clock;
    int32_t& last = calibrationProgress().lastSeenBeat;
    // Nothing happens until the clock moves on; from then on, last names the beat just left
    // behind.
    if (clock.beat == last) return;
    // Only an accepted beat counts; a beat that has left the window (the
    // clock jumped by more than the window in one frame) was missed too.
    if (clock.judgementAt(last) == kGradeLate) {
        // count starts at -kCalibrationWarmUp (see resetScene), so the first accepted beats only
        // raise it and are not recorded. With a warm-up of 2, count goes -1, then 0, then 1, and
        // only the third beat's offset is kept.
        ++count;
        if (count > 0) {
            const int64_t offset = clock.inputOffsetAt(last);
            sum += offset;
            samples.push_back(static_cast<double>(offset));
        }
    }
    // Moves on even after a missed beat, so each beat is looked at once.
    last = clock.beat;
}

// Each state counts its frames from 0; calibrationScene adds one before runState, so a state's
// first frame sees 1.
void enterState(int32_t state) {
    calibrationProgress().state = state;
    calibrationProgress().frameCounter = 0;
}

// Resets the board and the song position tracking, then starts the clock on the track with its
// first beat at firstBeat.
void restartClock(StringCode track, int firstBeat) {
    calibrationInit(calibrationField());
    calibrationField().clock.start(track, firstBeat);
}

// Starts a fresh run. It clears both sample lists and zeroes the applied offsets, so the video
// phase's markers are drawn without an old video offset. It then restarts the clock for the video
// phase.
void resetScene() {
    calibrationVideoSamples().clear();
    calibrationAudioSamples().clear();
    Applied().audioOffsetMs = 0;
    Applied().videoOffsetMs = 0;
    calibrationProgress() = CalibrationProgress{};
    calibrationProgress().videoCount = -kCalibrationWarmUp;
    calibrationProgress().audioCount = -kCalibrationWarmUp;
    restartClock(kCalibrationTrack, kVideoFirstBeat);
}

// The stored value under that name, or 0 when the settings hold none.
int32_t storedSetting(const char* name) {
    const StringCode category = StrCode(name);
    return SettingsStore().HasInt(category, 0) ? SettingsStore().GetInt(category, 0) : 0;
}

// Puts back the stored offsets, undoing what the result state applied, and stops the track.
void cancel() {
    Applied().audioOffsetMs = storedSetting("audio-offset");
    Applied().videoOffsetMs = storedSetting("video-offset");
    SoundControl::GetInstance().StopBGM(kCalibrationLayer);
}

// Writes the applied offsets into the settings before applying them and writing the save files, so
// the saved files hold the new offsets.
void confirm() {
    SoundControl::GetInstance().PlaySE(kCalibrationConfirmSound, 1.0, 1.0, -1, 0);
    SettingInt("audio-offset") = static_cast<int32_t>(Applied().audioOffsetMs);
    SettingInt("video-offset") = static_cast<int32_t>(Applied().videoOffsetMs);
    ApplySettings();
    WriteSaveFiles();
    SoundControl::GetInstance().StopBGM(kCalibrationLayer);
}

// The end check of the measuring states.
bool cancelOnPause(bool pausePressed) {
    // A single press ends these states at once, unlike the test phase, which needs a hold.
    if (pausePressed) cancel();
    return pausePressed;
}

// The state's work for this frame; true when the scene ends.
bool runState(DrawField* field, int priority) {
    CalibrationField& f = calibrationField();
    CalibrationProgress& s = calibrationProgress();
    SoundControl& sound = SoundControl::GetInstance();
    const int frame = s.frameCounter;
    // Read once, so every branch sees the same press this frame.
    const bool pausePressed = pressed("pause");

    switch (s.state) {
        case kCalibrationFadeIn: {
            // The board fades in between frames 10 and 60: at frame 35, t is 0.5, gridProgress
            // 0.25 and markerBrightness 1.0.
            const double t = Clamp01((frame - 10) / 50.0);
            f.gridProgress = 0.5 * t;
            f.markerBrightness = 2.0 * t;
            if (frame > 60) {
                // The track and the video phase start at frame 61, once the fade-in is complete.
                sound.PlayBGM(kCalibrationTrack, kCalibrationLayer, 0.0, 0.0);
                enterState(kCalibrationVideoPhase);
            }
            return cancelOnPause(pausePressed);
        }
        case kCalibrationVideoPhase:
            // The board and markers are fully shown, so the player presses to what they see; these
            // presses are stored as video samples.
            calibrationUpdate(f);
            f.gridProgress = 0.5;
            f.markerBrightness = 2.0;
            drawSystemText(field, priority, kVideoInstruction, 640, 120,
                           {kDirections[0], kDirections[1], kDirections[2], kDirections[3]});
            drawSystemText(field, priority, kCancelFooter, 640, 600, {"pause"});
            collectSample(s.videoSum, s.videoCount, calibrationVideoSamples());
            // Both conditions must hold: a phase that reaches beat 24 with fewer than 16 kept
            // samples runs on until enough presses are accepted.
            if (s.lastSeenBeat >= kVideoLastBeat && s.videoCount >= kVideoSamples) enterState(kCalibrationInterlude);
            return cancelOnPause(pausePressed);
        case kCalibrationInterlude: {
            calibrationUpdate(f);
            // Over 60 frames the board and markers fade out; the track stops at frame 60 and plays
            // again on a new clock at 61.
            const double t = Clamp01(frame / 60.0);
            f.gridProgress = 0.5 - 0.5 * t;
            f.markerBrightness = 2.0 - 2.0 * t;
            drawSystemText(field, priority, kCancelFooter, 640, 600, {"pause"});
            if (frame == 60) sound.StopBGM(kCalibrationLayer);
            if (frame >= 61) {
                sound.PlayBGM(kCalibrationTrack, kCalibrationLayer, 1.0, 0.0);
                restartClock(kCalibrationTrack, kAudioFirstBeat);
                enterState(kCalibrationAudioPhase);
                // enterState leaves lastSeenBeat as it was, so it is cleared here to match the
                // restarted clock.
                s.lastSeenBeat = 0;
            }
            return cancelOnPause(pausePressed);
        }
        case kCalibrationAudioPhase:
            calibrationUpdate(f);
            // With the board and markers hidden, only the track guides the presses, and they are
            // stored as audio samples.
            f.gridProgress = 0.0;
            f.markerBrightness = 0.0;
            drawSystemText(field, priority, kAudioInstruction, 640, 120,
                           {kDirections[0], kDirections[1], kDirections[2], kDirections[3]});
            drawSystemText(field, priority, kCancelFooter, 640, 600, {"pause"});
            collectSample(s.audioSum, s.audioCount, calibrationAudioSamples());
            if (s.lastSeenBeat >= kAudioLastBeat && s.audioCount >= kAudioSamples) enterState(kCalibrationResult);
            return cancelOnPause(pausePressed);
        case kCalibrationResult:
            calibrationUpdate(f);
            drawSystemText(field, priority, kCancelFooter, 640, 600, {"pause"});
            // Fades the track out over 30 frames; at frame 31 the track stops and the collected
            // samples become the applied offsets.
            if (frame == 1) sound.ChangeBGMVolume(kCalibrationLayer, 0.0, 30.0);
            if (frame == 31) {
                sound.StopBGM(kCalibrationLayer);
                // Applying the offsets before the test track means its markers are drawn with the
                // new video offset.
                Applied().audioOffsetMs = offsetFromSamples(s.audioSum, s.audioCount, calibrationAudioSamples());
                Applied().videoOffsetMs = offsetFromSamples(s.videoSum, s.videoCount, calibrationVideoSamples());
                restartClock(kCalibrationTestTrack, kTestFirstBeat);
                enterState(kCalibrationTestIntro);
                s.lastSeenBeat = 0;
            }
            return cancelOnPause(pausePressed);
        // There is no pause check here: the intro always runs its 60 frames into the test phase.
        case kCalibrationTestIntro: {
            const double t = Clamp01(frame / 60.0);
            f.gridProgress = 0.5 * t;
            f.markerBrightness = 2.0 * t;
            if (frame > 60) {
                sound.PlayBGM(kCalibrationTestTrack, kCalibrationLayer, 1.0, 0.0);
                restartClock(kCalibrationTestTrack, kTestFirstBeat);
                enterState(kCalibrationTestPhase);
            }
            return false;
        }
        case kCalibrationTestPhase:
        // A state value outside the known ones also runs as the test phase.
        default: {
            calibrationUpdate(f);
            f.gridProgress = 0.5;
            f.markerBrightness = 2.0;
            drawSystemText(field, priority, kResultHeading, 640, 100, {});
            drawOffsetLine(field, priority, 130, "Audio Offset: %3lld ms", Applied().audioOffsetMs);
            drawOffsetLine(field, priority, 160, "Video Offset: %3lld ms", Applied().videoOffsetMs);
            drawSystemText(field, priority, kConfirmPrompt, 640, 600, {"ok", "pause"});
            // No samples are collected in this phase, so the last seen beat just follows the
            // clock.
            s.lastSeenBeat = f.clock.beat;
            // ok saves with a single press; cancelling takes pause held for more than
            // kCancelHoldFrames frames.
            if (pressed("ok")) {
                confirm();
                return true;
            }
            if (InputControl::GetInstance().GetDownFrames(StrCode("pause")) > kCancelHoldFrames) {
                cancel();
                return true;
            }
            return false;
        }
    }
}

}  // namespace

// Median of the offsets, or 0 for none. The copy is sorted, so the caller's order is untouched. An
// even count averages the two middle values: 1, 3, 5, 9 gives 4.
double medianOffset(const std::vector<double>& offsets) {
    if (offsets.empty()) return 0.0;
    if (offsets.size() == 1) return offsets[0];
    std::vector<double> sorted = offsets;
    std::sort(sorted.begin(), sorted.end());
    const size_t count = sorted.size();
    if (count % 2 == 1) return sorted[(count - 1) / 2];
    return (sorted[count / 2 - 1] + sorted[count / 2]) / 2.0;
}

// Sets up a 5×5 board of 64-pixel cells centred on (640, 360), two cells out from the centre on
// every side, and clears the position tracking that loopedPosition keeps.
void calibrationInit(CalibrationField& field) {
    field.originX = 640.0;
    field.originY = 360.0;
    field.cellSize = 64;
    field.boundsLeft = field.boundsRight = field.boundsTop = field.boundsBottom = 2;
    field.playbackPosition = 0;
    field.prevRawPosition = 0;
    field.loopCount = 0;
}

// Judges one frame against the clock. It first marks as missed every beat whose window has passed.
// On a direction press it then records the current beat as accepted, with its offset in samples,
// and moves on. turnFrames counts the frames since the last judgement, and the markers' fade reads
// it.
void calibrationUpdate(CalibrationField& field) {
    BeatClock& clock = field.clock;
    SongTiming song{};
    int64_t raw = -1;
    // A track without a tempo or a rate has no beats: it counts as no song,
    // so the window stays finite.
    const bool hasSong = layerSong(kCalibrationLayer, &song, &raw) && song.bpm > 0.0 && song.sampleRate > 0;
    if (!hasSong) {
        song = SongTiming{};
        raw = -1;
    }
    field.playbackPosition = loopedPosition(raw, song, &field.prevRawPosition, &field.loopCount);
    // How far from a beat, in samples, a press still counts. One beat is sampleRate × 60 / bpm
    // samples (22050 at 44100 Hz and 120 bpm), scaled here by kCalibrationWindowBeats.
    const int64_t window = hasSong ? static_cast<int64_t>(static_cast<double>(song.sampleRate) * 60.0 / song.bpm *
                                                          kCalibrationWindowBeats)
                                   : 0;

    int32_t n = clock.beat;
    int64_t d = field.playbackPosition - clock.beatPosition(n);
    bool passed = false;
    // Each beat that the position has passed by more than a window is marked missed and the clock
    // advanced, so after a long frame the clock lands on the beat now being played.
    for (int misses = 0; misses < kMaxMissesPerStep && d > window; ++misses) {
        clock.window[BeatClock::kCurrentSlot] = BeatJudgement{kGradeMissed, 0};
        clock.advance();
        field.turnFrames = 0;
        ++n;
        d = field.playbackPosition - clock.beatPosition(n);
        passed = true;
    }
    // A press more than a window before the beat is ignored rather than judged; on a frame that
    // caught up past beats, the press is judged whatever its distance.
    const bool tooEarly = !passed && -d > window;

    bool anyPressed = false;
    for (const char* input : kDirections) anyPressed = anyPressed || pressed(input);
    if (!anyPressed || tooEarly) {
        ++field.turnFrames;
        return;
    }
    // A beat already marked missed cannot be hit; the press only sets lastGrade.
    if (clock.judgementAt(n) == kGradeMissed) {
        clock.lastGrade = kGradeMissed;
        ++field.turnFrames;
        return;
    }
    // d is signed: positive for a press after the beat and negative for one before it;
    // collectSample stores it as the sample.
    clock.window[BeatClock::kCurrentSlot] = BeatJudgement{kGradeLate, d};
    clock.advance();
    field.turnFrames = 1;
}

namespace {

// Samples from the beat nearest to the song to the song's position, for the
// dots' pulse; 99999 while no beat lies after the start.
int64_t offsetFromNearestBeat(const CalibrationField& field) {
    const BeatClock& clock = field.clock;
    const int64_t position = field.playbackPosition;
    int64_t nearest = -1;
    int64_t nearestDistance = 9999999;
    // Only the five beats around the clock's current beat are compared.
    for (int32_t b = clock.beat - 2; b <= clock.beat + 2; ++b) {
        const int64_t at = clock.beatPosition(b);
        const int64_t distance = std::llabs(at - position);
        if (distance < nearestDistance) {
            nearestDistance = distance;
            nearest = at;
        }
    }
    // A nearest beat at or before position 0 gives 99999. That is far past every dot's pulse,
    // which leaves the dots at their resting radius of 6.
    return nearest <= 0 ? 99999 : position - nearest;
}

// A grid line; the board's outer lines are drawn double.
void queueGridLine(Primitive& primitive, double x1, double y1, double x2, double y2, bool outer, bool across) {
    if (!outer) {
        primitive.QueueLineAA(x1, y1, x2, y2, kGridColour, 1.0);
        return;
    }
    const double dx = across ? 0.0 : 1.0;
    const double dy = across ? 1.0 : 0.0;
    primitive.QueueLineAA(x1 - dx, y1 - dy, x2 - dx, y2 - dy, kGridColour, 1.0);
    primitive.QueueLineAA(x1 + dx, y1 + dy, x2 + dx, y2 + dy, kGridColour, 1.0);
}

// The rows grow from the left, then the columns from the middle. Lines of
// no length would draw nothing: they are not queued, so a phase without a
// board queues no shape at all.
void drawGrid(const CalibrationField& field, Primitive& primitive) {
    const double D = field.gridProgress;
    const double ox = field.originX;
    const double oy = field.originY;
    const double c = field.cellSize;
    kit::SetDrawBlendMode(kBlendPremultAlpha, kGridBlend);
    // Rows grow as D goes from 0 to 0.3 and columns as it goes from 0.15 to 0.45, so at the
    // phases' D of 0.5 both are full, and at 0 no line is queued.
    const double rows = EaseOutQuad(Clamp01(D / 0.3));
    for (int i = -field.boundsTop; i <= field.boundsBottom && rows > 0.0; ++i) {
        const double y = oy + c * i;
        queueGridLine(primitive, 0.0, y, 1280.0 * rows, y, i == -field.boundsTop || i == field.boundsBottom, true);
    }
    const double columns = EaseOutQuad(Clamp01((D - 0.15) / 0.3));
    // Columns reach two cells above and below the origin, matching the bounds of 2 set by
    // calibrationInit.
    const double top = oy - 2 * c * columns;
    const double bottom = oy + 2 * c * columns;
    for (int j = -field.boundsLeft; j <= field.boundsRight && columns > 0.0; ++j) {
        const double x = ox + c * j;
        queueGridLine(primitive, x, top, x, bottom, j == -field.boundsLeft || j == field.boundsRight, false);
    }
}

// Every dot swells towards its beat, jumps on it and shrinks back; the beat
// reaches each dot 500 samples later per step from the centre.
void drawBeatDots(const CalibrationField& field, Primitive& primitive, int64_t sinceBeat) {
    const double D = field.gridProgress;
    kit::SetDrawBlendMode(kBlendPremultAlpha, kDotBlend);
    for (int k = -field.boundsLeft; k <= field.boundsRight; ++k) {
        for (int l = -field.boundsTop; l <= field.boundsBottom; ++l) {
            // Each dot grows in over 0.05 of D from a start staggered by 0.025 per step of k + l.
            // The corner at (-2, -2) starts at 0.1 and the one at (2, 2) at 0.3, so all are full
            // by D 0.5.
            const double start = 0.2 + 0.025 * (k + l);
            const double h = EaseOutQuad(Clamp01((D - start) / 0.05));
            if (h <= 0.01) continue;
            // Samples since the beat reached this dot, arriving 500 later for each step of k and l
            // away from the centre.
            const double G = static_cast<double>(sinceBeat) - 500.0 * (std::abs(k) + std::abs(l));
            double r;
            // The radius is 6 until 3000 samples before the beat and grows to 8 by the beat. It
            // then jumps to 16 and eases back to 6 over 6000 samples.
            if (G < -3000.0) {
                r = 6.0;
            } else if (G < 0.0) {
                const double v = Clamp01((G + 3000.0) / 3000.0);
                r = 6.0 + 2.0 * v * v;
            } else {
                r = 16.0 - 10.0 * EaseOutQuad(Clamp01(G / 6000.0));
            }
            primitive.QueueCircleSprite(field.originX + field.cellSize * k, field.originY + field.cellSize * l, h * r);
        }
    }
}

// How one beat's marker on one side looks: where it stands, its three
// colours from the edge in, and how bright it is drawn.
struct MarkerLook {
    // Screen column of the marker's middle line.
    int x;
    // Cyan by default; a missed or early beat turns all three red.
    int outer = 0x008888, middle = 0x00ffff, core = 0x88ffff;
    // Multiplies the side's blend in drawTimingMarkers; 0 hides the marker.
    double gain = 1.0;
};

// A marker travels towards the centre as its beat nears; a missed or early
// beat shakes in red, and a judged press stays where it landed.
MarkerLook markerLookOf(const CalibrationField& field, int i, int side, bool measuring) {
    const BeatClock& clock = field.clock;
    const int32_t b = clock.beat + i;
    // The applied video offset converted to samples: 10 ms is 441.
    const double V = static_cast<double>(Applied().videoOffsetMs) * kSamplesPerMs;
    const double c = field.cellSize;
    MarkerLook look;
    // The distance to beat b in samples, less the video offset, is scaled so that
    // kMarkerLeadSamples spans two cells. With 64-pixel cells and no offset, a beat 26460 samples
    // ahead stands at 768 on the right side and 512 on the left.
    look.x = static_cast<int>((static_cast<double>(clock.beatPosition(b) - field.playbackPosition) - V) /
                                  kMarkerLeadSamples * 2 * c * side +
                              field.originX);
    const int32_t grade = clock.judgementAt(b);
    // A beat not yet judged shows ahead of the clock and is hidden once it is the beat just
    // passed.
    if (grade == kGradeOutOfReach) {
        look.gain = i >= 0 ? 1.0 : 0.0;
    } else if (grade == kGradeMissed || grade == kGradeEarly) {
        look.gain = 2.0;
        look.outer = 0x880000;
        look.middle = 0xff0000;
        look.core = 0xff8888;
        // Red markers also shift sideways by a random amount from Range(-1, 1) every frame.
        look.x += RNG_dxlib::GetInstance().Range(-1, 1);
    } else if (grade >= 1 && grade <= kGradeAfterEarly && !measuring) {
        // Where the press landed.
        look.x = static_cast<int>((static_cast<double>(clock.inputOffsetAt(b)) + V) / kMarkerLeadSamples * 2 * c *
                                      side +
                                  field.originX);
        // Judged presses are white, or red for kGradeAfterEarly, and are moved to where they
        // landed only outside the measuring states.
        look.outer = look.middle = look.core = grade == kGradeAfterEarly ? 0xff0000 : 0xffffff;
        look.gain = 1.6;
    }
    // The beat just passed fades out over the turn.
    if (i == -1) look.gain *= 1.0 - Clamp01(field.turnFrames / 12.0);
    return look;
}

// The markers of the previous beat and the next 32, on both sides of the
// centre, each five lines wide.
void drawTimingMarkers(const CalibrationField& field, Primitive& primitive, bool measuring) {
    // q brings the markers in as D goes from 0.1 to 0.3. The left side is drawn at 45 against the
    // right side's 100, so with brightness 2 and gain 1 the right side's blend is 200 and the
    // left's 90.
    const double q = Clamp01((field.gridProgress - 0.1) / 0.2);
    const double c = field.cellSize;
    const double oy = field.originY;
    for (int i = -1; i <= 32; ++i) {
        for (int side = -1; side <= 1; side += 2) {
            const double alpha = (side < 0 ? 45.0 : 100.0) * q;
            const MarkerLook look = markerLookOf(field, i, side, measuring);
            const int blend = static_cast<int>(alpha * field.markerBrightness * look.gain);
            // A blend of 0 or below, as for a hidden marker or in the audio phase with brightness
            // 0, queues nothing.
            if (blend <= 0) continue;
            kit::SetDrawBlendMode(kBlendPremultAlpha, blend);
            // Five one-pixel lines, from dark edge to bright core and back, make each marker five
            // pixels wide and four cells tall.
            const int colours[5] = {look.outer, look.middle, look.core, look.middle, look.outer};
            for (int dx = -2; dx <= 2; ++dx) {
                primitive.QueueLineAA(look.x + dx, oy - 2 * c, look.x + dx, oy + 2 * c, colours[dx + 2], 1.0);
            }
        }
    }
}

}  // namespace

// Queues the board, the dots and the markers in that order, each after setting its own blend; the
// unnamed draw field and priority parameters are not read.
void calibrationDraw(CalibrationField& field, DrawField*, int, bool measuring) {
    Primitive& primitive = Primitive::GetInstance();
    const int64_t sinceBeat = offsetFromNearestBeat(field);
    drawGrid(field, primitive);
    drawBeatDots(field, primitive, sinceBeat);
    drawTimingMarkers(field, primitive, measuring);
}

int calibrationScene(DrawField* field, int priority) {
    // A null field or a negative priority resets the scene and draws nothing; this is the only
    // path here to resetScene.
    if (field == nullptr || priority < 0) {
        resetScene();
        return 0;
    }
    CalibrationProgress& s = calibrationProgress();
    ++s.frameCounter;
    // Each return below pops this priority again, so the primitives queued by runState and
    // calibrationDraw stay at the scene's priority.
    Primitive::GetInstance().PushPriority(priority);

    // The dark cover fades in over the first 20 frames of the fade-in state and is at full
    // strength in every other state.
    const int cover = s.state == kCalibrationFadeIn
                          ? static_cast<int>(kCoverAlpha * Clamp01(s.frameCounter / 20.0))
                          : kCoverAlpha;
    field->queueSprite({.family = GraphCtrl::family_PlainBox, .priority = priority, .x = 640.0, .y = 360.0,
                        .scaleX = 640.0, .scaleY = 360.0, .originX = 0.5, .originY = 0.5, .blendParam = cover,
                        .color = 0});

    // A scene that ends draws no board on its last frame and reports 1; otherwise the call reports
    // 0.
    if (runState(field, priority)) {
        Primitive::GetInstance().PopPriority();
        return 1;
    }
    // measuring is false only in the test phase, which is where judged presses are shown.
    calibrationDraw(calibrationField(), field, priority, s.state != kCalibrationTestPhase);
    Primitive::GetInstance().PopPriority();
    return 0;
}
