#include "game/world/rhythm/beat_step.h"

#include <algorithm>
#include <cstdlib>

#include "engine/base/look_basics.h"
#include "engine/base/save_file_handler.h"
#include "engine/media/input_control.h"
#include "engine/media/on_screen_dbg.h"
#include "game/world/debug/replay_recorder.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/entities/game_control.h"
#include "game/world/entities/held_item.h"
#include "game/world/rhythm/song_position.h"

namespace {

// More than this many missed beats in one frame wait for the next frames.
constexpr int kMaxMissesPerFrame = 500;
// Windows of a song without a clock: every press is in time.
constexpr int64_t kNoClockWindow = 999999;
// With "MORE WINDOW", a single direction waits this many frames longer for
// its partner while the diagonal button is held.
constexpr int kDiagonalExtraFrames = 15;

enum DiagonalMode : int { kDiagonalNothing = 0, kDiagonalMoreWindow = 1, kDiagonalRotateCcw = 2, kDiagonalRotateCw = 3 };

struct TurnInput {
    const char* name;
    int32_t bits;
    int32_t rotatedCcw;  // with the diagonal button held, mode 2 (0: unchanged)
    int32_t rotatedCw;   // mode 3
    const char* label;
};

constexpr TurnInput kTurnInputs[] = {
    {"ingame-left", 1, 9, 5, "左"},
    {"ingame-right", 2, 6, 10, "右"},
    {"ingame-up", 4, 5, 6, "上"},
    {"ingame-down", 8, 10, 9, "下"},
    {"up-left", 5, 0, 0, "左上"},
    {"up-right", 6, 0, 0, "右上"},
    {"down-right", 10, 0, 0, "右下"},
    {"down-left", 9, 0, 0, "左下"},
    {"charge", 3, 0, 0, "チャージ"},
    {"item", 12, 0, 0, "アイテム使用"},
};

int setting(const char* key) { return SettingsStore().GetInt(StrCode(key), 0); }

int downFrames(const char* input) { return InputControl::GetInstance().GetDownFrames(StrCode(input)); }

bool holdsAny(const Entity& player, StringCode a, StringCode b) {
    return player.heldItem.code == a || player.heldItem.code == b;
}

bool isSingleDirection(int32_t bits) {
    return bits == kInputLeft || bits == kInputRight || bits == kInputUp || bits == kInputDown;
}

// A missed beat with a newbie item may strike the player lightly instead of
// passing silently.
bool missAssistApplies(const GameControl& g, const Entity& player) {
    return holdsAny(player, kCharmItemCode, StrCode("flowerNewbie")) && player.hp > 0 && g.sectionState <= 4 &&
           g.scenario != 0 && g.currentTurn > 5 && g.currentTurn <= g.turnLimit && g.stage < 100;
}

}  // namespace

JudgementWindowFactors judgementWindowFactors(int waitMode, bool holdingCharm) {
    switch (waitMode) {
        case kWaitLenient: return holdingCharm ? JudgementWindowFactors{0.9, 0.5} : JudgementWindowFactors{0.8, 0.8};
        case kWaitStrict: return holdingCharm ? JudgementWindowFactors{0.5, 0.5} : JudgementWindowFactors{0.6, 0.4};
        default:
            // No menu offers these modes; they keep the wide mode's windows.
            return JudgementWindowFactors{1.0, 0.8};
    }
}

JudgementWindows judgementWindows(int waitMode, bool holdingCharm, int64_t sampleRate, double bpm) {
    const JudgementWindowFactors f = judgementWindowFactors(waitMode, holdingCharm);
    const double samplesPerBeat = static_cast<double>(sampleRate) * 60.0 / bpm;
    return JudgementWindows{static_cast<int64_t>(samplesPerBeat * f.early),
                            static_cast<int64_t>(samplesPerBeat * f.late)};
}

int32_t gradeOfDistance(int64_t distance) {
    const int64_t d = std::llabs(distance);
    if (d < 2250) return 1;
    if (d < 4500) return 2;
    if (d < 6750) return 3;
    return kGradeLate;
}

int64_t GameControl::seekToBeat(int32_t n) {
    beatClock.beat = n;
    beatClock.lastGrade = kGradeNone;
    for (int i = 0; i < BeatClock::kWindowSlots; ++i) {
        beatClock.window[i].grade = (i == 6 || i == 7) ? kGradeNone : kGradeOutOfReach;
    }
    const int64_t position = beatClock.beatPosition(n);
    seekLayer0(position);
    playbackPosition = position;
    prevRawPosition = position;
    loopCount = 0;
    return position;
}

namespace {

// True when nothing times the beats: no song, no tempo, or a clock whose
// first beats all sit at position 0.
bool beatClockMissing(const GameControl& game, bool hasSong, const SongTiming& song) {
    if (!hasSong || game.noTempo != 0 || !(song.bpm > 0.0) || song.sampleRate <= 0) return true;
    for (int b = 0; b <= 4; ++b) {
        if (game.beatClock.beatPosition(b) != 0) return false;
    }
    return true;
}

// The beat a press would be judged against this frame and its window.
struct BeatWindow {
    int32_t n;
    int64_t earlyEdge;
    int64_t lateEdge;
    int64_t distance;  // from the beat to the playback position; 0 without a clock
    bool tooEarly;     // the position lies before the window opens
};

BeatWindow beatWindowOf(const GameControl& game, int32_t n, const JudgementWindows& windows, bool noClock) {
    const int64_t beatAt = game.beatClock.beatPosition(n);
    BeatWindow w{n, beatAt - windows.early, beatAt + windows.late, 0, false};
    if (!noClock) {
        w.distance = game.playbackPosition - beatAt;
        w.tooEarly = game.playbackPosition < w.earlyEdge;
    }
    return w;
}

// A beat whose window closed without a press: graded as missed, penalised
// and resolved as a turn without input.
void missBeat(GameControl& game, int32_t n, int64_t beatAt, const JudgementWindows& windows) {
    Entity& player = game.liveWorld->player;
    BeatClock& clock = game.beatClock;
    ReplayRecorder::GetInstance().RegisterInput(n, game.playbackPosition, beatAt - windows.early,
                                                beatAt + windows.late, 0, &player);
    clock.lastGrade = kGradeMissed;
    clock.window[BeatClock::kCurrentSlot] = BeatJudgement{kGradeMissed, 0};
    clock.advance();
    OnScreenDbg::Print(kWhite, 60, "ビートミス: タイミングのがした");
    game.beatMissPenalty(false);
    player.inputBits = 0;
    bool assist = false;
    if (missAssistApplies(game, player)) {
        Entity* particle = createParticle(StrCode("ap_move_noob_particle"));
        particle->x = player.x;
        particle->y = player.y;
        particle->prevX = player.x;
        particle->prevY = player.y;
        assist = true;
    }
    game.resolveTurn(n, -1, assist);
}

// Misses every beat whose window the song has left behind; the beat to judge next.
int32_t missPassedBeats(GameControl& game, int32_t n, const JudgementWindows& windows) {
    ReplayRecorder& recorder = ReplayRecorder::GetInstance();
    for (int misses = 0; misses < kMaxMissesPerFrame; ++misses) {
        const int64_t beatAt = game.beatClock.beatPosition(n);
        if (game.playbackPosition - beatAt <= windows.late) break;
        // A replayed turn waits for its recorded input.
        if (recorder.mode == ReplayMode::PlayingBack && recorder.awaitsTurn(n)) break;
        missBeat(game, n, beatAt, windows);
        ++n;
    }
    return n;
}

// The first press of a beat is judged against it.
void judgeFirstPress(GameControl& game, const BeatWindow& w) {
    BeatClock& clock = game.beatClock;
    BeatJudgement& slot = clock.window[BeatClock::kCurrentSlot];
    if (slot.grade == kGradeMissed) {
        clock.lastGrade = kGradeMissed;
        return;
    }
    const int32_t grade = slot.grade == kGradeEarly ? kGradeAfterEarly : gradeOfDistance(w.distance);
    clock.lastGrade = grade;
    slot = BeatJudgement{grade, w.distance};
}

void pressTooEarly(GameControl& game, const BeatWindow& w) {
    Entity& player = game.liveWorld->player;
    OnScreenDbg::Print(kWhite, 60, "ビートミス: タイミングはやい");
    player.inputGrade = kGradeEarly;
    game.beatClock.window[BeatClock::kCurrentSlot] = BeatJudgement{kGradeEarly, 0};
    game.beatMissPenalty(false);
    ReplayRecorder::GetInstance().RegisterInput(w.n, game.playbackPosition, w.earlyEdge, w.lateEdge,
                                                kReplayEarlyPress, &player);
    ++game.framesSinceTurn;
}

// Resolves the beat's turn with `bits` and moves the clock on.
void resolvePressedTurn(GameControl& game, const BeatWindow& w, int32_t bits) {
    Entity& player = game.liveWorld->player;
    player.inputBits = static_cast<uint32_t>(bits);
    player.inputGrade = game.beatClock.judgementAt(w.n);
    game.resolveTurn(w.n, player.inputGrade, false);
}

// While a track plays back, its recorded input stands for the keys.
void playBackRecordedInput(GameControl& game, const BeatWindow& w) {
    const int32_t fed =
        ReplayRecorder::GetInstance().feedInput(w.n, game.playbackPosition, w.earlyEdge, w.lateEdge);
    if (fed == kReplayEarlyPress) {
        pressTooEarly(game, w);
        return;
    }
    if (fed == 0) {
        ++game.framesSinceTurn;
        return;
    }
    judgeFirstPress(game, w);
    resolvePressedTurn(game, w, fed);
    game.beatClock.advance();
    game.pendingInputBits = 0;
    game.pendingInputFrames = 0;
}

// Keys pressed within the input window of each other make one turn; the
// turn is committed once the window has passed.
bool pendingInputIsDue(const GameControl& game, int inputWindow, int diagonalMode, bool diagonalHeld) {
    const bool waitsForPartner =
        diagonalMode == kDiagonalMoreWindow && diagonalHeld && isSingleDirection(game.pendingInputBits);
    return waitsForPartner ? game.pendingInputFrames > inputWindow + kDiagonalExtraFrames
                           : game.pendingInputFrames >= inputWindow;
}

void commitPendingInput(GameControl& game, const BeatWindow& w) {
    resolvePressedTurn(game, w, game.pendingInputBits);
    ReplayRecorder::GetInstance().RegisterInput(w.n, game.playbackPosition, w.earlyEdge, w.lateEdge,
                                                game.pendingInputBits, &game.liveWorld->player);
    game.pendingInputFrames = 0;
    game.pendingInputBits = 0;
    game.beatClock.advance();
}

// Without a song the beat display still eases from beat to beat.
void easeBeatDisplayWithoutSong(GameControl& game, int32_t n) {
    const double t = std::clamp(game.framesSinceTurn / 12.0, 0.0, 1.0);
    const int64_t from = game.beatClock.beatPosition(n - 1);
    const int64_t to = game.beatClock.beatPosition(n);
    game.playbackPosition = from + static_cast<int64_t>((3.0 - 2.0 * t) * t * t * static_cast<double>(to - from));
}

bool anyTurnKeyPressed() {
    for (const TurnInput& input : kTurnInputs) {
        if (downFrames(input.name) == 1) return true;
    }
    return false;
}

// Keys of one beat combine: left then up is up-left, left twice is left.
void addPressedKeys(GameControl& game, int diagonalMode, bool diagonalHeld) {
    for (const TurnInput& input : kTurnInputs) {
        if (downFrames(input.name) != 1) continue;
        int32_t bits = input.bits;
        if (diagonalHeld && diagonalMode == kDiagonalRotateCcw && input.rotatedCcw != 0) bits = input.rotatedCcw;
        if (diagonalHeld && diagonalMode == kDiagonalRotateCw && input.rotatedCw != 0) bits = input.rotatedCw;
        game.pendingInputBits |= bits;
        OnScreenDbg::Print(kWhite, 40, "キーが押された - %s", input.label);
    }
}

}  // namespace

void GameControl::runPacemaker() {
    const int inputWindow = setting("input-window");
    Entity& player = liveWorld->player;
    SongTiming song{};
    int64_t raw = -1;
    const bool hasSong = layer0Song(&song, &raw);
    const bool noClock = beatClockMissing(*this, hasSong, song);

    int32_t n = beatClock.beat;
    JudgementWindows windows{kNoClockWindow, kNoClockWindow};
    if (noClock) {
        if (player.isDying()) {
            ++framesSinceTurn;
            if (player.flags & kEntityKnockedOut) return;
        }
    } else {
        playbackPosition = loopedPosition(raw, song, &prevRawPosition, &loopCount);
        windows = judgementWindows(setting("wait-mode"), player.heldItem.code == kCharmItemCode, song.sampleRate,
                                   song.bpm);
        n = missPassedBeats(*this, n, windows);
    }
    const BeatWindow w = beatWindowOf(*this, n, windows, noClock);

    if (ReplayRecorder::GetInstance().mode == ReplayMode::PlayingBack) {
        playBackRecordedInput(*this, w);
        return;
    }

    const int diagonalMode = setting("diagonal-button");
    const bool diagonalHeld = downFrames("diagonal1") != 0;
    if (pendingInputBits != 0) {
        ++pendingInputFrames;
        if (pendingInputIsDue(*this, inputWindow, diagonalMode, diagonalHeld)) {
            commitPendingInput(*this, w);
            return;
        }
    } else {
        pendingInputFrames = 0;
        if (noClock) easeBeatDisplayWithoutSong(*this, n);
    }

    if (!anyTurnKeyPressed()) {
        ++framesSinceTurn;
        return;
    }
    if (w.tooEarly) {
        pressTooEarly(*this, w);
        return;
    }
    const bool firstPress = pendingInputBits == 0;
    addPressedKeys(*this, diagonalMode, diagonalHeld);
    if (firstPress) {
        judgeFirstPress(*this, w);
        ReplayRecorder::GetInstance().RegisterInput(n, playbackPosition, w.earlyEdge, w.lateEdge, pendingInputBits,
                                                    &player);
    }
    ++framesSinceTurn;
}
