/*
 * Runs the music room page each frame. On first use it builds a table of the sound manager's
 * tracks that carry a music-room number. While the page is shown it reads the cursor and play
 * inputs, and while it is shown or leaving it draws the list, the now-playing texts, the tempo and
 * the key signature. All per-page state lives in the shared MusicRoomState record, whose frame
 * counters drive every ease-in and are reset once the page is fully deactivated. The panel reads
 * what layer 0 is playing rather than the cursor, so it follows any listed track however it was
 * started.
 */
#include "game/menus/music_room_page.h"

#include <algorithm>
#include <string>

#include "engine/base/compiled_text.h"
#include "engine/base/log.h"
#include "engine/base/look_basics.h"
#include "engine/media/button_prompt.h"
#include "engine/media/draw_field.h"
#include "engine/media/font_control.h"
#include "engine/media/primitive.h"
#include "engine/media/sound_control.h"
#include "engine/media/text_bundle.h"
#include "game/menus/lerp_towards.h"
#include "game/menus/menu_codes.h"
#include "game/menus/menu_page.h"
#include "game/menus/menu_state.h"
#include "game/menus/menu_widgets.h"
#include "game/world/progress/stage_records.h"
#include "kit/graphics.h"

namespace {
constexpr int kTransitionFrames = 16;
constexpr int kFadeFrames = 16;
constexpr int kKeyChangeFrames = 8;
// The highest number a track can be listed under; numbers below 1 are skipped, so slot 0 is never
// filled by number.
constexpr int kLastRoomNumber = kMusicRoomSlots - 1;

// Text properties of a track's music info.
constexpr StringCode kTitleProperty = 0x000000017C6B88C2ull;
constexpr StringCode kHiddenTitleProperty = 0x9A75592F39D0A6F5ull;
constexpr StringCode kDescriptionProperty = 0x0000D09F7845D716ull;
constexpr StringCode kInfoLineProperties[4] = {0x725D1AEF1380A9BFull, 0x725C9C4FFF2019DCull,
                                               0x725CCB53EBE259FDull, 0x725C4D4C654ACA1Aull};

// System texts.
constexpr StringCode kMaskedDescription = 0x8B4566527B457217ull;
constexpr StringCode kMaskedInfoLine = 0x1B825D42873FA275ull;
constexpr StringCode kPromptMoveLabel = 0x155B6EC03ECFF62Dull;
constexpr StringCode kPromptPlayLabel = 0x4D60260A6E3EDBBDull;
constexpr StringCode kPromptBackLabel = 0x34D29E13C102F837ull;

// Sprites.
constexpr uint64_t kHeadingFamily = 0xBA6FE7C7807C2003ull;
constexpr uint64_t kMusicIconFamily = 0x00803697BFA39933ull;
constexpr uint64_t kTitleBarFamily = 0x9C09D6EFD57A20B9ull;
constexpr uint64_t kTempoLabelFamily = 0xC2D5C8C35E1465DDull;
constexpr uint64_t kSharpFamily = 0x91E0DF158D06120Dull;
constexpr uint64_t kFlatFamily = 0x434BE97056A6AF6Aull;

// The state is the single record inside menuScreens(), so cursor, scroll and table survive between
// visits.
MusicRoomState& roomState() {
    return menuScreens().musicRoom;
}

// Keys by their signature; any other (Chromatic, or none) has no accidentals.
struct KeySignature {
    const char* major;
    const char* minor;
    int accidentals;  // above 0 sharps, below 0 flats
};
// clang-format off
const KeySignature kKeySignatures[] = {
    {"C-major",  "A-minor",   0},
    {"G-major",  "E-minor",   1},
    {"D-major",  "B-minor",   2},
    {"A-major",  "F#-minor",  3},
    {"E-major",  "C#-minor",  4},
    {"B-major",  "G#-minor",  5},
    {"F#-major", "D#-minor",  6},
    {"F-major",  "D-minor",  -1},
    {"A#-major", "G-minor",  -2},
    {"D#-major", "C-minor",  -3},
    {"G#-major", "F-minor",  -4},
    {"C#-major", "A#-minor", -5},
};

// The places of the accidentals in a signature, in the order they are added.
struct Offset {
    double x, y;
};
// Offsets from the signature's base point, one per accidental; drawKeySignature uses the first n
// of them, at most seven.
const Offset kSharpPlaces[] = {
    {0, -21}, {9, -5.25}, {18, -26.25}, {27, -10.5}, {36, 5.25}, {45, -15.75}, {54, 0},
};
const Offset kFlatPlaces[] = {
    {0, 0}, {9, -15.75}, {18, 5.25}, {27, -10.5}, {36, 10.5}, {45, -5.25}, {54, 15.75},
};
// clang-format on
constexpr int kMostAccidentals = 7;
constexpr int kSignatureCopies = 10;  // queued on top of each other to thicken the symbol
// Counts beyond ten either way draw nothing, which also keeps the kNoKeySignature placeholder off
// screen.
constexpr int kSignatureLimit = 10;

// The tempo colour's stops: over each range of beats per minute the colour
// moves on to the stop's colour.
struct TempoStop {
    double from, to;
    int colour;
};
// The starting colour, before any stop has moved it.
constexpr int kSlowTempoColour = 0x004499;
// clang-format off
const TempoStop kTempoStops[] = {
    {120, 140, 0x006622},
    {140, 150, 0x336600},
    {150, 160, 0x666600},
    {160, 170, 0xCC4400},
    {170, 180, 0xAA0000},
    {180, 190, 0xCC00CC},
};
// clang-format on
constexpr double kTempoDarkening = 0.3;
}  // namespace

// The key's name may match either the major or the minor name, so relative keys share a signature:
// "E-minor" gives 1 sharp, like "G-major". An index out of range, or a name not in the table,
// gives 0.
int keySignatureOf(int musicalKey) {
    if (musicalKey < 0 || musicalKey >= kMusicalKeyCount) return 0;
    const std::string name = kMusicalKeyNames[musicalKey];
    for (const KeySignature& k : kKeySignatures) {
        if (name == k.major || name == k.minor) return k.accidentals;
    }
    return 0;
}

// Passes the colour through every stop in order, each one lerping from the result so far toward
// its own colour by where bpm sits in that stop's range. At 145 bpm the first stop is passed and
// the second is halfway, a mix of its two greens. The last call darkens the result by 30% toward
// black.
int tempoColour(double bpm) {
    int colour = kSlowTempoColour;
    for (const TempoStop& stop : kTempoStops)
        colour = LerpColor(colour, stop.colour, bpm, stop.from, stop.to);
    return LerpColor(colour, kBlack, kTempoDarkening, 0.0, 1.0);
}

int musicRoomTracksByNumber(MusicRoomTracks& tracks, const char* source) {
    // Cleared first so that slots whose number no track claims stay empty for the compaction
    // below.
    tracks.fill(MusicRoomTrack{});
    SoundControl& sound = SoundControl::GetInstance();
    // Walked in registration order, so a later track with the same number overwrites the earlier
    // one's slot.
    for (StringCode pathCode : sound.bgmFileOrder) {
        const auto file = sound.bgmFiles.find(pathCode);
        // Order entries with no file, or with no BGM info for their owner, are skipped.
        if (file == sound.bgmFiles.end()) continue;
        const auto info = sound.bgmInfo.find(file->second.owner);
        if (info == sound.bgmInfo.end()) continue;
        const int number = info->second.musicRoomId;
        // Tracks without a music-room number (0 or below) are not listed.
        if (number < 1) continue;
        if (number > kLastRoomNumber) {
            Log::Warning(source, "musicroom-id %d of %s is above %d: not listed.", number,
                         file->second.path.c_str(), kLastRoomNumber);
            continue;
        }
        tracks[number] = {&info->second, file->second.owner, number};
    }
    // Closes the gaps in place. Each filled slot moves down to the next free index, which is never
    // past its own, so numbers 3, 7 and 12 end up at indices 0, 1 and 2, still in number order.
    int count = 0;
    for (const MusicRoomTrack& track : tracks) {
        if (track.info != nullptr) tracks[count++] = track;
    }
    // Clears the tail so that stale copies left behind by the move are not read as tracks.
    for (int i = count; i < kMusicRoomSlots; ++i)
        tracks[i] = MusicRoomTrack{};
    return count;
}

void buildMusicRoomTable(MusicRoomState& room) {
    room.trackCount = musicRoomTracksByNumber(room.tracks, "buildMusicRoomTable");
    // Makes musicRoomPage build the table only on its first call.
    room.tableBuilt = true;
}

void drawKeySignature(DrawField* field, double a, double b, int accidentals, double panelAlpha) {
    // Counts out of range, including the kNoKeySignature placeholder, draw nothing.
    if (accidentals < -kSignatureLimit || accidentals > kSignatureLimit) return;
    a = std::clamp(a, 0.0, 1.0);
    b = std::clamp(b, 0.0, 1.0);
    // a fades the signature in and b fades it out: with a = 1, b = 0.5 and full panel alpha the
    // symbols are drawn at alpha 127.
    const int alpha = static_cast<int>(a * panelAlpha * (1.0 - b) * 255.0);
    const double baseX = 80.0 + 35.0;
    // Sits at y 440 when fully in (a = 1, b = 0). An appearing signature starts 16 pixels higher
    // (a = 0), and a leaving one sinks 16 pixels lower as b reaches 1.
    const double baseY =
        440.0 + 16.0 * EaseOut(b, 0, 1, 0, 1, true, true) + 16.0 * EaseOut(a, 0, 1, 0, 1, true, true) - 16.0;
    const bool sharps = accidentals > 0;
    // Capped at the seven places the offset tables hold.
    const int count = std::min(sharps ? accidentals : -accidentals, kMostAccidentals);
    for (int i = 0; i < count; ++i) {
        const Offset& at = sharps ? kSharpPlaces[i] : kFlatPlaces[i];
        for (int copy = 0; copy < kSignatureCopies; ++copy) {
            field->queueSprite({.family = sharps ? kSharpFamily : kFlatFamily, .priority = 26,
                                .x = baseX + at.x, .y = baseY + at.y, .originX = 0.5, .originY = 0.5,
                                .blendMode = kBlendAlpha, .blendParam = alpha, .color = kBlack});
        }
    }
}

namespace {
constexpr int kRowPriority = 12;
constexpr int kNowPlayingPriority = 28;
constexpr int kPanelPriority = 27;
constexpr int kTitleBarPriority = 25;
constexpr int kBackdropPriority = 10;
constexpr double kRowsY = 250.0;

// Counts as shown when active, or from the second frame of activation on, so the first activating
// frame neither reads input nor draws.
bool isShown(const ProcessEntryData* entry) {
    return entry->usability == kPageActivated ||
           (entry->usability == kPageActivating && entry->usabilityCounter >= 1);
}

// A track is heard when the save value under its BGM key is nonzero; unheard tracks get the hidden
// title and masked texts.
bool heard(const MusicRoomTrack& track) {
    return getSaveValueByCode(track.key) != 0;
}

// Returned by reference when a system text is missing, so the caller's reference stays valid.
const std::string kNoText;

const std::string& systemTextSource(StringCode code) {
    const auto* frame = static_cast<const tt::textframe*>(SystemTextHolder::GetInstance().GetText(code));
    return frame != nullptr ? frame->source() : kNoText;
}

// Skips the font's not-queued result; the alpha is truncated to an int blend parameter.
void queueText(DrawField* field, int slot, int priority, double alpha) {
    if (slot != FontControl::kNotQueued)
        field->queueTextJob({.slot = slot, .priority = priority, .blendParam = static_cast<int>(alpha)});
}

void readRoomInputs(MusicRoomState& room) {
    const int before = room.cursor;
    // Up and down may both apply in one frame and cancel out.
    if (menuRepeats("menu-up")) {
        playMenuSound(kMenuCursorSE);
        --room.cursor;
    }
    if (menuRepeats("menu-down")) {
        playMenuSound(kMenuCursorSE);
        ++room.cursor;
    }
    // Wraps both ways: with 5 tracks, -1 becomes 4 and 5 becomes 0. An empty list pins the cursor
    // to 0.
    room.cursor =
        room.trackCount > 0 ? ((room.cursor % room.trackCount) + room.trackCount) % room.trackCount : 0;
    // Restarts the selected row's slide to the right, which takes 5 frames.
    if (room.cursor != before) room.cursorCounter = 0;
    const bool ok = menuPressed("ok");
    const bool cancel = menuPressed("cancel");
    // Pressing ok and cancel together does neither.
    if (ok && !cancel && room.trackCount > 0) {
        // Restarts the tempo label's drop-in.
        room.playCounter = 0;
        SoundControl& sound = SoundControl::GetInstance();
        // Every layer is stopped first, then the chosen track plays on layer 0, the layer the
        // panel reads.
        for (int layer = 0; layer < SoundControl::kLayerCount; ++layer)
            sound.StopBGM(layer);
        sound.PlayBGM(room.tracks[room.cursor].key, 0, 1.0, 0.0);
    }
    if (!ok && cancel) {
        playMenuSound(kMenuCancelSE);
        ProcessManager::GetInstance().Back(musicRoomPage, true);
    }
}

// What the panel needs of one frame.
struct PanelFrame {
    double r;           // text alpha factor
    double panelX;      // P
    double leave;       // 1, falling to 0 while the page leaves
    int nowPlayingRow;  // -1 when layer 0's music is not listed
};

// Queues five white boxes, their alpha scaled by r. Each rises from the screen's bottom at 720 to
// 480 minus 5 per box, over 25, 37.5, 50, 62.5 and 75 frames, and their overlaps thicken the white
// toward the bottom.
void drawBackdrop(const MusicRoomState& room, const PanelFrame& f) {
    Primitive& primitives = Primitive::GetInstance();
    primitives.PushPriority(kBackdropPriority);
    kit::SetDrawBlendMode(kBlendPremultAlpha, static_cast<int>(44.0 * f.r));
    for (int k = 0; k < 5; ++k) {
        const double y =
            EaseOut(room.framesShown, 0, (0.5 * k + 1.0) * 25.0, 720.0, 480.0 - 5.0 * k, true, true);
        primitives.QueueBox(0, static_cast<int>(y), 1280, 720, kWhite, true);
    }
    // Restores full alpha and the previous priority so that primitives queued later are not
    // affected.
    kit::SetDrawBlendMode(kBlendPremultAlpha, 255);
    primitives.PopPriority();
}

void drawNowPlayingTexts(DrawField* field, const MusicRoomTrack& track, const PanelFrame& f,
                         const char* title) {
    FontControl& fonts = FontControl::GetInstance();
    const bool known = heard(track);
    // Unheard tracks show the system's masked description in place of their own.
    const std::string& description =
        known ? track.info->GetTextProperty(kDescriptionProperty) : systemTextSource(kMaskedDescription);
    const int px = static_cast<int>(f.panelX);
    // The edge pass is queued first, 2 pixels up and left and at alpha 224, beneath the main pass.
    queueText(field,
              fonts.printMultilineText(StrCode("tutorial-edge"), px - 2, 478, 25, kWhite, kWhite, "%s",
                                       description.c_str()),
              kRowPriority, 224.0 * f.r);
    queueText(field,
              fonts.printMultilineText(StrCode("tutorial"), px, 480, 25, 0x440000, kWhite, "%s",
                                       description.c_str()),
              kRowPriority, 255.0 * f.r);
    // The title line ignores r and keeps full alpha, at the higher now-playing priority.
    queueText(field,
              fonts.printText(StrCode("system-text"), px - 35, 426, kWhite, kBlack, "\xE2\x99\xAA %s", title),
              kNowPlayingPriority, 255.0);
    for (int line = 0; line < 4; ++line) {
        const std::string& text = track.info->GetTextProperty(kInfoLineProperties[line]);
        // Lines the track leaves empty are skipped even when masked, so the mask stands in only
        // for lines the track has.
        if (text.empty()) continue;
        const std::string& shown = known ? text : systemTextSource(kMaskedInfoLine);
        queueText(field,
                  fonts.printMultilineText(StrCode("music-text"), px, 650 + 20 * line, 25, 0x000066, kWhite,
                                           "%s ", shown.c_str()),
                  kRowPriority, 255.0 * f.r);
    }
}

void drawRows(const MusicRoomState& room, DrawField* field, const PanelFrame& f) {
    FontControl& fonts = FontControl::GetInstance();
    for (int i = 0; i < room.trackCount; ++i) {
        const MusicRoomTrack& track = room.tracks[i];
        // Maps the row's distance from scroll, -10..10 rows, onto -300..300, which is 30 pixels a
        // row. rowAlpha then fades rows in over -120..-90 and out over 90..120, so three rows on
        // each side of the scroll point are fully visible.
        const double y = EaseLinear(i - room.scroll, -10, 10, -300, 300, true, true);
        const double rowAlpha =
            EaseLinear(y, -120, -90, 0, 1, true, true) * EaseLinear(y, 90, 120, 1, 0, true, true);
        const double x =
            f.panelX + (i == room.cursor ? EaseOut(room.cursorCounter, 0, 5, 0, 25, true, true) : 0.0);
        const bool playing = i == f.nowPlayingRow;
        const int colour = playing ? 0xFFFF00 : kBlack;
        const int edge = playing ? 0x330000 : kWhite;
        const std::string& title =
            track.info->GetTextProperty(heard(track) ? kTitleProperty : kHiddenTitleProperty);
        // Called before the off-window skip, so the now-playing texts stay even when their row is
        // scrolled out of view.
        if (playing) drawNowPlayingTexts(field, track, f, title.c_str());
        const double alpha = 255.0 * f.r * rowAlpha;
        if (alpha <= 0.0) continue;  // off the list's window
        const int rowY = static_cast<int>(kRowsY + y);
        queueText(field,
                  fonts.printText(StrCode("system-text"), static_cast<int>(x), rowY, colour, edge, "#%02d",
                                  track.info->musicRoomId),
                  kRowPriority, alpha);
        queueText(field,
                  fonts.printText(StrCode("system-text"), static_cast<int>(x) + 100, rowY, colour, edge, "%s",
                                  title.c_str()),
                  kRowPriority, alpha);
    }
}

void drawPanelGraphics(const MusicRoomState& room, DrawField* field, const PanelFrame& f) {
    // Fades in over 40 frames and out with the page's leave factor.
    const double s = EaseLinear(room.framesShown, 0, 40, 0, 1, true, true) * f.leave;
    const int alpha = static_cast<int>(255.0 * s);
    // The icon turns from 90 to 360 degrees over the first 60 frames.
    field->queueSprite({.family = kMusicIconFamily, .priority = kPanelPriority, .x = 80, .y = 440,
                        .angle = EaseOut(room.framesShown, 0, 60, 90, 360, true, true), .originX = 0.5,
                        .originY = 0.5, .blendMode = kBlendAlpha, .blendParam = alpha, .color = kBlack});
    const double barWidth = EaseOut(room.framesShown, 0, 60, 0, 256, true, true);
    // The bar grows to 256 wide over 60 frames; three copies are queued on top of each other to
    // thicken it.
    for (int copy = 0; copy < 3; ++copy) {
        field->queueSprite({.family = kTitleBarFamily, .priority = kTitleBarPriority, .y = 440,
                            .scaleX = barWidth, .originY = 0.5, .blendMode = kBlendAlpha, .blendParam = alpha,
                            .color = kBlack});
    }
}

void drawSignatures(MusicRoomState& room, DrawField* field, const PanelFrame& f, int currentKey) {
    const double panelAlpha = EaseLinear(room.framesShown, 0, 40, 0, 1, true, true) * f.leave;
    // With the key unchanged, the current signature is drawn fully in.
    if (currentKey == room.shownKey) {
        drawKeySignature(field, 1.0, 0.0, currentKey, panelAlpha);
        return;
    }
    // A different key crossfades over 8 frames. At counter 4, t = 0.5 fades the old signature
    // halfway out and down and the new one halfway in; past 8 the new key becomes the shown one.
    if (++room.keyChangeCounter > kKeyChangeFrames) {
        room.shownKey = currentKey;
        room.keyChangeCounter = 0;
        drawKeySignature(field, 1.0, 0.0, currentKey, panelAlpha);
        return;
    }
    const double t = static_cast<double>(room.keyChangeCounter) / kKeyChangeFrames;
    drawKeySignature(field, 1.0, t, room.shownKey, panelAlpha);
    drawKeySignature(field, t, 0.0, currentKey, panelAlpha);
}

void drawTempo(const MusicRoomState& room, DrawField* field, const PanelFrame& f,
               const SoundInfo& nowPlaying) {
    // q fades the tempo in over 8 frames after a track starts, times the 40-frame panel fade and
    // the leave factor. d drops the label and the number 12 pixels into place over the same 8
    // frames.
    const double q = EaseOut(room.playCounter, 0, 8, 0, 1, true, true) *
                     EaseLinear(room.framesShown, 0, 40, 0, 1, true, true) * f.leave;
    const double d = EaseOut(room.playCounter, 0, 8, -12, 0, true, true);
    field->queueSprite({.family = kTempoLabelFamily, .priority = kPanelPriority, .x = 140, .y = 380 + d,
                        .originX = 0.5, .originY = 0.5, .blendMode = kBlendAlpha,
                        .blendParam = static_cast<int>(255.0 * q), .color = kBlack});
    // Shows 0 when layer 0 plays nothing listed.
    const int tempo = f.nowPlayingRow >= 0 ? static_cast<int>(nowPlaying.bpm) : 0;
    FontControl& fonts = FontControl::GetInstance();
    const int y = static_cast<int>(369 + d);
    // Nine white copies around the spot form an outline beneath the coloured number.
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            queueText(field,
                      fonts.printText(StrCode("tutorial"), 160 + dx, y + dy, kWhite, kWhite, "%d", tempo),
                      kPanelPriority, 160.0 * q);
        }
    }
    // The colour comes from the unrounded bpm, while the text shows its truncated int.
    const int colour = tempoColour(f.nowPlayingRow >= 0 ? nowPlaying.bpm : 0.0);
    queueText(field, fonts.printText(StrCode("tutorial"), 160, y, colour, colour, "%d", tempo),
              kPanelPriority, 255.0 * q);
}

PanelFrame panelFrame(const MusicRoomState& room, const ProcessEntryData* entry,
                      const SoundInfo& nowPlaying) {
    PanelFrame f{};
    // leave eases from 1 to 0 over the 16 transition frames while deactivating. The other fades
    // are multiplied by it, so the panel fades out together.
    f.leave = entry->usability == kPageDeactivating
                  ? EaseIn(entry->usabilityCounter, 0, kTransitionFrames, 1, 0, true, true)
                  : 1.0;
    f.r = EaseOut(room.framesShown, 0, kFadeFrames, 0, 1, true, true) * f.leave;
    // The panel slides from x 160 to 260 with the fade-in and back as the page leaves.
    f.panelX = 160.0 + EaseOut(room.framesShown, 0, kFadeFrames, 0, 100, true, true) * f.leave;
    f.nowPlayingRow = -1;
    // Matched by music-room number; a playing track numbered below 1 leaves the row at -1.
    for (int i = 0; i < room.trackCount && nowPlaying.musicRoomId >= 1; ++i) {
        if (room.tracks[i].info->musicRoomId == nowPlaying.musicRoomId) f.nowPlayingRow = i;
    }
    return f;
}

void drawMusicRoom(MusicRoomState& room, const ProcessEntryData* entry, DrawField* field) {
    // Counters advance before drawing, so the first drawn frame uses framesShown 1.
    ++room.framesShown;
    ++room.playCounter;
    field->queueSprite({.family = kHeadingFamily, .id = kLanguageSpriteId, .priority = 16, .x = 640,
                        .y = EaseSmoothstep(room.fade.Get(), 0, kFadeFrames, -80, 80, true, true),
                        .scaleX = 0.5, .scaleY = 0.5, .originX = 0.5, .originY = 0.5});
    SoundControl& sound = SoundControl::GetInstance();
    // The key and the now-playing info are read from the sound manager each frame, not from the
    // cursor.
    const int currentKey = keySignatureOf(sound.GetCurrentMusicalKey());
    const SoundInfo& nowPlaying = sound.GetCurrentBGMKey(0);
    const PanelFrame f = panelFrame(room, entry, nowPlaying);
    drawBackdrop(room, f);
    // Keeps the scroll point between row 3 and the fourth-last row. With 20 tracks, cursor 1
    // scrolls to 3, cursor 10 to 10 and cursor 19 to 16, so the visible window never runs past
    // either end of the list.
    const double target = room.cursor < 3 ? 3.0 : std::min(room.cursor, room.trackCount - 4);
    room.scroll = lerpTowards(room.scroll, target, 0.25, 0.03);
    drawRows(room, field, f);
    drawPanelGraphics(room, field, f);
    drawSignatures(room, field, f, currentKey);
    drawTempo(room, field, f, nowPlaying);
}
}  // namespace

int musicRoomPage(ProcessEntryData* entry, DrawField* field) {
    MusicRoomState& room = roomState();
    // Built once; the fade's range is set at the same time.
    if (!room.tableBuilt) {
        buildMusicRoomTable(room);
        room.fade.minimum = 0;
        room.fade.maximum = kFadeFrames;
    }
    // Transitions advance on every frame that is not fully active.
    if (entry->usability != kPageActivated)
        ProcessManager::GetInstance().UpdateTransitions(musicRoomPage, kTransitionFrames);
    // The fade steps toward 0 each frame and is pushed up by 2 while shown; the heading's height
    // follows it.
    room.fade.StepToward(0);
    if (isShown(entry)) {
        room.fade.Set(room.fade.Get() + 2);
        // Inputs wait while an unlock notice is up.
        if (!unlockNoticeShowing()) readRoomInputs(room);
    }
    // Counts every frame, shown or not.
    ++room.cursorCounter;
    // Drawing continues while deactivating so the leave fade can play; the queued-text calls
    // bracket every text job of the frame.
    if (isShown(entry) || entry->usability == kPageDeactivating) {
        FontControl& fonts = FontControl::GetInstance();
        fonts.beginQueuedText();
        drawMusicRoom(room, entry, field);
        fonts.endQueuedText();
    }
    // Once fully gone, the animation counters reset, so the next visit replays every ease-in and
    // the signature fades in from nothing; cursor and scroll are kept.
    if (entry->usability == kPageDeactivated) {
        room.framesShown = 0;
        room.playCounter = 0;
        room.shownKey = kNoKeySignature;
        room.keyChangeCounter = 0;
    }
    // Prompts are requested only while fully active and no unlock notice is up.
    if (entry->usability == kPageActivated && !unlockNoticeShowing()) {
        ButtonPrompt::Request(kPromptMoveLabel, StrCode("menu-up"));
        ButtonPrompt::Request(kPromptMoveLabel, StrCode("menu-down"));
        ButtonPrompt::Request(kPromptPlayLabel, StrCode("ok"));
        ButtonPrompt::Request(kPromptBackLabel, StrCode("cancel"));
    }
    return 0;
}
