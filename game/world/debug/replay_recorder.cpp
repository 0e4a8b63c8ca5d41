/*
 * Records and replays a section's per-turn inputs. RegisterInput stores each event as a score of
 * where it fell in its judgement window. feedInput turns that score back into a song position
 * inside the current run's window and hands the input over once the song reaches it. The mode,
 * currentKey and lastFedPosition fields are shared by every call, and RegisterInput, feedInput and
 * awaitsTurn do nothing until a start call sets the mode. drawDebugInfo lists the rows and also
 * advances each replayed row's fade count.
 */
#include "game/world/debug/replay_recorder.h"

#include "engine/base/look_basics.h"
#include <algorithm>
#include <cmath>
#include <ctime>

#include "engine/base/log.h"
#include "engine/base/text_helpers.h"
#include "engine/media/draw_field.h"
#include "engine/media/graph_control.h"
#include "engine/shell/cheat_menu.h"
#include "game/world/entities/game_control.h"

namespace {

constexpr uint64_t kGlyphFamily = 0xba81375a6ac99798ull;  // the debug overlay's ASCII glyphs
constexpr int kPriority = 18;
constexpr int kGlyphSpacing = -2;
constexpr double kTextScale = 2.0;

constexpr int kRowX = 800;
constexpr int kFirstRowY = 100;
constexpr int kRowStep = 18;
constexpr int kLastRowY = 730;
constexpr size_t kRecordingRows = 30;
// Replayed rows fade out over this many frames and are then left out.
constexpr int kFadeFrames = 25;

// Row colours: one for a turn with both an early press and an input, one for input only, one for
// no input.
constexpr int kEarlyAndInputColour = 0xffcc90;
constexpr int kInputColour = 0xffff90;
constexpr int kNoInputColour = 0xcc0000;
constexpr int kRngColour = 0x00ffff;
constexpr int kNextFromColour = 0xffff00;
constexpr int kNextToColour = 0xff6600;
constexpr int kMarkerAlpha = 200;

// An early score this close to the centre is not worth replaying.
constexpr double kEarlyScoreDeadZone = 0.1;

void queueText(DrawField& field, double x, double y, int alpha, int colour, const char* text) {
    field.queueString({.family = kGlyphFamily, .text = text, .glyphSpacing = kGlyphSpacing,
                       .priority = kPriority, .x = x, .y = y, .scaleX = kTextScale, .scaleY = kTextScale,
                       .originX = 0.5, .originY = 0.5, .blendParam = alpha, .color = colour});
}

void queueRow(DrawField& field, int y, int32_t turn, const ReplayTurn& t) {
    // A recorded miss has both score and bits at 0, so it gets the no-input colour.
    const bool hasInput = t.inputScore != 0.0 || t.inputBits != 0;
    const int colour = !hasInput ? kNoInputColour : t.earlyScore != 0.0 ? kEarlyAndInputColour : kInputColour;
    // Opacity falls with the fade count: played 0 gives 255, 5 gives 204, and 25 or more gives 0.
    const int alpha = 255 - static_cast<int>(255.0 * std::clamp(t.played / static_cast<double>(kFadeFrames), 0.0, 1.0));
    const int bits = hasInput ? t.inputBits : 0;
    char text[512];
    if (t.earlyScore != 0.0) {
        FormatBuffer512(text, "TURN %3d :: I:%02x, S:%5.2f :: [%2d,%2d] > [%2d,%2d] // BS:%5.2f", turn, bits,
                        t.inputScore, t.fromX, t.fromY, t.toX, t.toY, t.earlyScore);
    } else {
        FormatBuffer512(text, "TURN %3d :: I:%02x, S:%5.2f :: [%2d,%2d] > [%2d,%2d]", turn, bits, t.inputScore,
                        t.fromX, t.fromY, t.toX, t.toY);
    }
    queueText(field, kRowX, y, alpha, colour, text);
}

void queueMarker(DrawField& field, double x, double y, double size, double angle, int colour) {
    // The plain box sprite is scaled by half the size on both axes and centred on the point.
    field.queueSprite({.family = GraphCtrl::family_PlainBox, .priority = kPriority, .x = x, .y = y,
                       .scaleX = size / 2.0, .scaleY = size / 2.0, .angle = angle, .originX = 0.5,
                       .originY = 0.5, .blendParam = kMarkerAlpha, .color = colour});
}

}  // namespace

// Example: window 1000..3000 with position 2500 gives fraction 0.75 and score 0.5; position 500
// gives -1.5. A near-zero width takes fraction 0.5, which avoids a division by zero.
double replayScore(int64_t position, int64_t earlyEdge, int64_t lateEdge) {
    const double width = static_cast<double>(lateEdge - earlyEdge);
    const double fraction =
        std::fabs(width) < 1e-7 ? 0.5 : static_cast<double>(position - earlyEdge) / width;
    return 2.0 * fraction - 1.0;
}

ReplayTrack* ReplayRecorder::trackOf(uint64_t key) {
    auto it = tracks.find(key);
    return it == tracks.end() ? nullptr : &it.value();
}

void ReplayRecorder::startRecording(uint64_t key) {
    // An existing track for the key is reused: its header is overwritten and its turns cleared, so
    // recording a section again replaces the old recording.
    mode = ReplayMode::Recording;
    lastFedPosition = 0;
    currentKey = key;
    ReplayTrack& track = tracks[key];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    track.year = local.tm_year + 1900;
    track.month = local.tm_mon + 1;
    track.day = local.tm_mday;
    track.hour = local.tm_hour;
    track.minute = local.tm_min;
    track.second = local.tm_sec;
    track.key = key;
    GameControl& game = GameControl::GetInstance();
    // The player record and the four generator words are what startPlayback writes back, so
    // playback starts from this state.
    track.player = game.activeWorld().player;
    track.rngX = game.rng.x;
    track.rngY = game.rng.y;
    track.rngZ = game.rng.z;
    track.rngW = game.rng.w;
    track.turns.clear();
}

void ReplayRecorder::startPlayback(uint64_t key) {
    // The mode is set before the lookup and goes back to Off when the key has no track. currentKey
    // still keeps the missing key.
    mode = ReplayMode::PlayingBack;
    currentKey = key;
    ReplayTrack* track = trackOf(key);
    if (track == nullptr) {
        mode = ReplayMode::Off;
        return;
    }
    // Each turn starts unplayed, so awaitsTurn and the overlay see a fresh run.
    for (ReplayTurn& turn : track->turns) turn.played = 0;
    GameControl& game = GameControl::GetInstance();
    game.activeWorld().player = track->player;
    game.rng.x = track->rngX;
    game.rng.y = track->rngY;
    game.rng.z = track->rngZ;
    game.rng.w = track->rngW;
}

void ReplayRecorder::RegisterInput(int32_t turn, int64_t position, int64_t earlyEdge, int64_t lateEdge,
                                   int32_t inputBits, const Entity* player) {
    if (mode != ReplayMode::Recording) return;
    // The width and the raw offset are computed only for this log line.
    const int64_t width = lateEdge - earlyEdge;
    const double score = replayScore(position, earlyEdge, lateEdge);
    Log::Info("RegisterInput",
              "curpos %20lld, eAllow %20lld, lAllow %20lld, vInt %20lld, curposFix %20lld, score = %.2f",
              static_cast<long long>(position), static_cast<long long>(earlyEdge), static_cast<long long>(lateEdge),
              static_cast<long long>(width), static_cast<long long>(position - earlyEdge), score);
    // A negative turn is logged but never stored.
    if (turn < 0) return;
    if (turn >= kMaxTurns) {
        Log::Warning("RegisterInput", "turn %d is past the last recordable turn %d; not recorded", turn,
                     kMaxTurns - 1);
        return;
    }

    ReplayTrack& track = tracks[currentKey];
    std::vector<ReplayTurn>& turns = track.turns;
    // Example: turns 0..2 are stored and turn 5 arrives. wanted is 6 and lastOld is 2. Each
    // unrecorded turn from 2 to 5 then copies the previous turn's end cell, so skipped turns show
    // the player standing still. The loop starts at 1 or later because turn 0 has no turn before
    // it.
    const size_t wanted = static_cast<size_t>(turn) + 1;
    if (turns.size() < wanted) {
        const size_t lastOld = std::max<size_t>(turns.empty() ? 0 : turns.size() - 1, 1);
        turns.resize(wanted);
        // Turns the game skipped keep the player on its last known cell.
        for (size_t i = lastOld; i < wanted; ++i) {
            ReplayTurn& t = turns[i];
            if (t.recorded != 0) continue;
            t.fromX = t.toX = turns[i - 1].toX;
            t.fromY = t.toY = turns[i - 1].toY;
            t.recorded = 1;
        }
    }

    ReplayTurn& t = turns[static_cast<size_t>(turn)];
    // Only the first early press sets earlyScore. Its bits are never stored, so it cannot replace
    // the turn's input.
    if (inputBits == kReplayEarlyPress) {
        if (t.earlyScore == 0.0) t.earlyScore = score;
        return;
    }
    // The first input's score is kept, but each later input overwrites the bits. A score of
    // exactly 0.0 counts as unset, so a later event can still fill it.
    if (t.inputScore == 0.0) t.inputScore = score;
    t.inputBits = inputBits;
    if (player != nullptr) {
        t.fromX = player->prevX;
        t.fromY = player->prevY;
        t.toX = player->x;
        t.toY = player->y;
        t.recorded = 1;
    }
}

int32_t ReplayRecorder::feedInput(int32_t turn, int64_t position, int64_t earlyEdge, int64_t lateEdge) {
    if (mode != ReplayMode::PlayingBack) return 0;
    ReplayTrack* track = trackOf(currentKey);
    if (track == nullptr || turn < 0 || static_cast<size_t>(turn) >= track->turns.size()) return 0;
    ReplayTurn& t = track->turns[static_cast<size_t>(turn)];
    const double width = static_cast<double>(lateEdge - earlyEdge);

    // The recorded scores mapped into the current window, which may differ
    // from the recorded one (another wait mode, another audio offset).
    int64_t earlyAt = 0;
    if (t.earlyScore < -kEarlyScoreDeadZone || t.earlyScore > kEarlyScoreDeadZone) {
        // This is the inverse of replayScore: in window 1000..3000, score -0.5 maps to 1000 + 2000
        // × 0.25 = 1500. Early scores within ±0.1, including the unset 0, give no early press.
        earlyAt = earlyEdge + static_cast<int64_t>(width * (t.earlyScore + 1.0) * 0.5);
    }
    int64_t inputAt = 0;
    if (t.inputBits != 0) {
        double q = t.inputScore;
        // Halving pulls the press toward the window centre: -0.5 becomes -0.25, which is position
        // 1750.
        if (CheatMenu::IsActive(StrCode("replay-cheataccuracy"))) q *= 0.5;
        inputAt = earlyEdge + static_cast<int64_t>(width * (q + 1.0) * 0.5);
    } else if (t.played == 0) {
        // A recorded miss: the beat clock's own missed-beat handling plays it.
        t.played = 1;
    }

    // An event fires on the first call that reaches it while the previous call's position was
    // still before it; a position of 0 means no event. The early press is checked first, so when
    // one step passes both, the input comes on the next call.
    if (earlyAt != 0 && lastFedPosition < earlyAt && earlyAt <= position) {
        lastFedPosition = earlyAt;
        return kReplayEarlyPress;
    }
    if (inputAt != 0 && lastFedPosition < inputAt && inputAt <= position) {
        lastFedPosition = inputAt;
        if (t.played == 0) t.played = 1;
        return t.inputBits == kReplayEarlyPress ? 0 : t.inputBits;
    }
    lastFedPosition = position;
    return 0;
}

bool ReplayRecorder::awaitsTurn(int32_t turn) const {
    if (mode != ReplayMode::PlayingBack || turn < 0) return false;
    auto it = tracks.find(currentKey);
    if (it == tracks.end() || static_cast<size_t>(turn) >= it->second.turns.size()) return false;
    // A recorded miss stops being awaited once feedInput has seen its turn, because feedInput
    // marks it played.
    return it->second.turns[static_cast<size_t>(turn)].played == 0;
}

void ReplayRecorder::drawDebugInfo(DrawField* field) {
    if (field == nullptr || !CheatMenu::IsActive(StrCode("replay-debuginfo"))) return;
    GameControl& game = GameControl::GetInstance();
    ReplayTrack* track = trackOf(currentKey);
    char text[512];

    if (track != nullptr) {
        std::vector<ReplayTurn>& turns = track->turns;
        size_t first = 0;
        // While recording, only the last 30 turns are listed. Playback starts at turn 0 and skips
        // rows that have faded out, without taking up a y slot for them.
        if (mode == ReplayMode::Recording && turns.size() > kRecordingRows) first = turns.size() - kRecordingRows;
        int y = kFirstRowY;
        // Rows run from y 100 to 730 in steps of 18, so at most 36 are drawn.
        for (size_t i = first; i < turns.size() && y <= kLastRowY; ++i) {
            ReplayTurn& t = turns[i];
            if (mode == ReplayMode::PlayingBack && t.played > kFadeFrames) continue;
            queueRow(*field, y, static_cast<int32_t>(i), t);
            // Drawing advances the fade: each draw adds one to a replayed row's count until it
            // passes 25.
            if (mode == ReplayMode::PlayingBack && t.played >= 1) ++t.played;
            y += kRowStep;
        }
        FormatBuffer512(text, "RNG initial state: %08x %08x %08x %08x", track->rngX, track->rngY, track->rngZ,
                        track->rngW);
        queueText(*field, 600, 64, 255, kRngColour, text);
    }
    FormatBuffer512(text, "RNG current state: %08x %08x %08x %08x", game.rng.x, game.rng.y, game.rng.z, game.rng.w);
    queueText(*field, 600, 84, 255, kRngColour, text);

    if (mode != ReplayMode::PlayingBack) return;
    // The next turn to replay: where the player starts it and where it ends.
    double fromX = 0.0, fromY = 0.0, toX = 0.0, toY = 0.0;
    if (track != nullptr) {
        for (const ReplayTurn& t : track->turns) {
            // The first unplayed turn places the markers. With no such turn, or no track, they
            // stay at 0,0.
            if (t.played != 0) continue;
            const double cell = game.cellSize;
            fromX = game.fieldOriginX + t.fromX * cell;
            fromY = game.fieldOriginY + t.fromY * cell;
            toX = game.fieldOriginX + t.toX * cell;
            toY = game.fieldOriginY + t.toY * cell;
            break;
        }
    }
    queueMarker(*field, fromX, fromY, 10.0, 45.0, kNextFromColour);
    queueMarker(*field, toX, toY, 7.0, 0.0, kNextToColour);
}
