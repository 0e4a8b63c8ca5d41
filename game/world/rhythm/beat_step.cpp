#include "game/world/rhythm/beat_step.h"

#include <algorithm>
#include <cstdlib>

#include "engine/core/on_screen_dbg.h"
#include "engine/core/save_file_handler.h"
#include "engine/media/input_control.h"
#include "game/world/debug/replay_recorder.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/entities/game_control.h"
#include "game/world/entities/held_item.h"
#include "game/world/rhythm/song_position.h"

namespace {

constexpr int kWhite = 0xFFFFFF;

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

JudgementWindows judgementWindows(int waitMode, bool holdingCharm, int64_t sampleRate, double bpm) {
    double early;
    double late;
    switch (waitMode) {
        case 0:
            early = holdingCharm ? 0.9 : 0.8;
            late = holdingCharm ? 0.5 : 0.8;
            break;
        case 1:
            early = holdingCharm ? 0.5 : 0.6;
            late = holdingCharm ? 0.5 : 0.4;
            break;
        default:
            // No menu offers these modes; they keep the wide mode's windows.
            early = 1.0;
            late = 0.8;
            break;
    }
    const double samplesPerBeat = static_cast<double>(sampleRate) * 60.0 / bpm;
    return JudgementWindows{static_cast<int64_t>(samplesPerBeat * early), static_cast<int64_t>(samplesPerBeat * late)};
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

void GameControl::runPacemaker() {
    const int inputWindow = setting("input-window");
    Entity& player = liveWorld.player;
    BeatClock& clock = beatClock;
    ReplayRecorder& recorder = ReplayRecorder::GetInstance();

    SongTiming song{};
    int64_t raw = -1;
    const bool hasSong = layer0Song(&song, &raw);
    bool noClock = !hasSong || noTempo != 0 || !(song.bpm > 0.0) || song.sampleRate <= 0;
    if (!noClock) {
        noClock = true;
        for (int b = 0; b <= 4; ++b) {
            if (clock.beatPosition(b) != 0) noClock = false;
        }
    }

    int32_t n = clock.beat;
    JudgementWindows windows{kNoClockWindow, kNoClockWindow};
    bool tooEarly = false;
    if (noClock) {
        if (player.isDying()) {
            ++framesSinceTurn;
            if (player.flags & kEntityKnockedOut) return;
        }
    } else {
        playbackPosition = loopedPosition(raw, song, &prevRawPosition, &loopCount);

        windows = judgementWindows(setting("wait-mode"), player.heldItem.code == kCharmItemCode, song.sampleRate,
                                   song.bpm);

        for (int misses = 0; misses < kMaxMissesPerFrame; ++misses) {
            const int64_t beatAt = clock.beatPosition(n);
            if (playbackPosition - beatAt <= windows.late) break;
            // A replayed turn waits for its recorded input.
            if (recorder.mode == 2 && recorder.awaitsTurn(n)) break;
            recorder.RegisterInput(n, playbackPosition, beatAt - windows.early, beatAt + windows.late, 0, &player);
            clock.lastGrade = kGradeMissed;
            clock.window[BeatClock::kCurrentSlot] = BeatJudgement{kGradeMissed, 0};
            clock.advance();
            OnScreenDbg::Print(kWhite, 60, "ビートミス: タイミングのがした");
            beatMissPenalty(false);
            player.inputBits = 0;
            bool assist = false;
            if (missAssistApplies(*this, player)) {
                Entity* particle = createParticle(StrCode("ap_move_noob_particle"));
                particle->x = player.x;
                particle->y = player.y;
                particle->prevX = player.x;
                particle->prevY = player.y;
                assist = true;
            }
            resolveTurn(n, -1, assist);
            ++n;
        }
        tooEarly = playbackPosition < clock.beatPosition(n) - windows.early;
    }

    const int64_t beatAt = clock.beatPosition(n);
    const int64_t earlyEdge = beatAt - windows.early;
    const int64_t lateEdge = beatAt + windows.late;
    const int64_t distance = noClock ? 0 : playbackPosition - beatAt;

    // The first press of a beat is judged against it.
    auto judgeFirstPress = [&]() {
        BeatJudgement& slot = clock.window[BeatClock::kCurrentSlot];
        if (slot.grade == kGradeMissed) {
            clock.lastGrade = kGradeMissed;
            return;
        }
        const int32_t grade = slot.grade == kGradeEarly ? kGradeAfterEarly : gradeOfDistance(distance);
        clock.lastGrade = grade;
        slot = BeatJudgement{grade, distance};
    };
    auto earlyPress = [&]() {
        OnScreenDbg::Print(kWhite, 60, "ビートミス: タイミングはやい");
        player.inputGrade = kGradeEarly;
        clock.window[BeatClock::kCurrentSlot] = BeatJudgement{kGradeEarly, 0};
        beatMissPenalty(false);
        recorder.RegisterInput(n, playbackPosition, earlyEdge, lateEdge, kReplayEarlyPress, &player);
        ++framesSinceTurn;
    };

    if (recorder.mode == 2) {
        const int32_t fed = recorder.feedInput(n, playbackPosition, earlyEdge, lateEdge);
        if (fed == kReplayEarlyPress) {
            earlyPress();
            return;
        }
        if (fed != 0) {
            judgeFirstPress();
            player.inputBits = static_cast<uint32_t>(fed);
            player.inputGrade = clock.judgementAt(n);
            resolveTurn(n, player.inputGrade, false);
            clock.advance();
            pendingInputBits = 0;
            pendingInputFrames = 0;
            return;
        }
        ++framesSinceTurn;
        return;
    }

    const int diagonalMode = setting("diagonal-button");
    const bool diagonalHeld = downFrames("diagonal1") != 0;
    if (pendingInputBits != 0) {
        ++pendingInputFrames;
        const bool waitsForPartner =
            diagonalMode == kDiagonalMoreWindow && diagonalHeld && isSingleDirection(pendingInputBits);
        const bool commit =
            waitsForPartner ? pendingInputFrames > inputWindow + kDiagonalExtraFrames : pendingInputFrames >= inputWindow;
        if (commit) {
            player.inputBits = static_cast<uint32_t>(pendingInputBits);
            player.inputGrade = clock.judgementAt(n);
            resolveTurn(n, player.inputGrade, false);
            recorder.RegisterInput(n, playbackPosition, earlyEdge, lateEdge, pendingInputBits, &player);
            pendingInputFrames = 0;
            pendingInputBits = 0;
            clock.advance();
            return;
        }
    } else {
        pendingInputFrames = 0;
        if (noClock) {
            // Without a song the beat display still eases from beat to beat.
            const double t = std::clamp(framesSinceTurn / 12.0, 0.0, 1.0);
            const int64_t from = clock.beatPosition(n - 1);
            const int64_t to = clock.beatPosition(n);
            playbackPosition = from + static_cast<int64_t>((3.0 - 2.0 * t) * t * t * static_cast<double>(to - from));
        }
    }

    bool anyPressed = false;
    for (const TurnInput& input : kTurnInputs) {
        if (downFrames(input.name) == 1) anyPressed = true;
    }
    if (!anyPressed) {
        ++framesSinceTurn;
        return;
    }
    if (tooEarly) {
        earlyPress();
        return;
    }

    const bool firstPress = pendingInputBits == 0;
    for (const TurnInput& input : kTurnInputs) {
        if (downFrames(input.name) != 1) continue;
        int32_t bits = input.bits;
        if (diagonalHeld && diagonalMode == kDiagonalRotateCcw && input.rotatedCcw != 0) bits = input.rotatedCcw;
        if (diagonalHeld && diagonalMode == kDiagonalRotateCw && input.rotatedCw != 0) bits = input.rotatedCw;
        // Keys of one beat combine: left then up is up-left, left twice is left.
        pendingInputBits |= bits;
        OnScreenDbg::Print(kWhite, 40, "キーが押された - %s", input.label);
    }
    if (firstPress) {
        judgeFirstPress();
        recorder.RegisterInput(n, playbackPosition, earlyEdge, lateEdge, pendingInputBits, &player);
    }
    ++framesSinceTurn;
}
