#include "game/hud/stage_hud.h"

#include <string>

#include "engine/base/easing.h"
#include "engine/base/look_basics.h"
#include "engine/media/draw_field.h"
#include "engine/media/font_control.h"
#include "engine/media/sound_control.h"
#include "engine/media/sound_info.h"
#include "engine/shell/cheat_menu.h"
#include "game/world/entities/entity.h"

namespace {

// The banner's frame counter: the calling entity's animation word 16, held
// at kBannerCounterEnd. Nothing shows in the first kBannerDelay frames.
constexpr int kBannerCounterWord = 16;
constexpr int kBannerCounterEnd = 1000;
constexpr int kBannerDelay = 45;
// A song whose layer-0 position is below this has (re)started; a banner that
// has run longer than kBannerRestartAfter frames starts over.
constexpr int32_t kBannerRestartPosition = 8820;
constexpr int kBannerRestartAfter = 60;
// The title stops showing from this banner time on.
constexpr double kBannerTitleEnd = 750.0;

constexpr StringCode kBannerNote = StrCode("banner-note");
constexpr StringCode kBannerBar = StrCode("banner-bar");
constexpr StringCode kBannerSharp = StrCode("banner-sharp");
constexpr StringCode kBannerFlat = StrCode("banner-flat");
constexpr StringCode kBannerFont = StrCode("system-text");
constexpr StringCode kSongNameProperty = StrCode("name");

constexpr int kBannerBlendFlat = 12;
constexpr int kBarPriority = 25;
constexpr int kAccidentalPriority = 26;
constexpr int kNotePriority = 27;
constexpr int kTitlePriority = 28;
constexpr int kAccidentalWidth = 9;

// The key signature of each musical key index (the music description's
// order): sharps above 0, flats below 0.
// clang-format off
constexpr int kBannerSignatures[kMusicalKeyCount] = {
     0,  // Chromatic
     0,  // C-major
    -5,  // C#-major
     2,  // D-major
    -3,  // D#-major
     4,  // E-major
    -1,  // F-major
     6,  // F#-major
     1,  // G-major
    -4,  // G#-major
     3,  // A-major
    -2,  // A#-major
     5,  // B-major
    -3,  // C-minor
     4,  // C#-minor
    -1,  // D-minor
     6,  // D#-minor
     1,  // E-minor
    -4,  // F-minor
     3,  // F#-minor
    -2,  // G-minor
     5,  // G#-minor
     0,  // A-minor
    -5,  // A#-minor
     2,  // B-minor
};

// Where each accidental of a signature stands, in the order they are added
// (half a staff space is 5.25 px).
struct AccidentalPlace {
    double x, y;
};
constexpr AccidentalPlace kBannerSharpPlaces[] = {
    {0, -21}, {9, -5.25}, {18, -26.25}, {27, -10.5}, {36, 5.25}, {45, -15.75}, {54, 0},
};
constexpr AccidentalPlace kBannerFlatPlaces[] = {
    {0, 0}, {9, -15.75}, {18, 5.25}, {27, -10.5}, {36, 10.5}, {45, -5.25}, {54, 15.75},
};
// clang-format on

double lin(double a, double b, double x, double from, double to) { return EaseLinear(x, a, b, from, to, true, true); }
double out(double a, double b, double x, double from, double to) { return EaseOut(x, a, b, from, to, true, true); }
double smooth(double a, double b, double x, double from, double to) {
    return EaseSmoothstep(x, a, b, from, to, true, true);
}

// Nine black copies around the spot, then the white one on top.
struct OutlinedBannerSprite {
    StringCode family = 0;
    int priority = 0;
    double x = 0.0, y = 0.0;
    double angle = 0.0;
    int blendMode = kBlendAlpha;
    int blendParam = kOpaque;
};

void queueOutlined(DrawField* field, const OutlinedBannerSprite& s) {
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            field->queueSprite({.family = s.family, .priority = s.priority, .x = s.x + dx, .y = s.y + dy,
                                .angle = s.angle, .originX = 0.5, .originY = 0.5, .blendMode = s.blendMode,
                                .blendParam = s.blendParam, .color = kBlack});
    field->queueSprite({.family = s.family, .priority = s.priority, .x = s.x, .y = s.y, .angle = s.angle,
                        .originX = 0.5, .originY = 0.5, .blendMode = s.blendMode, .blendParam = s.blendParam});
}

// The signature of a musical key index; an index outside the table (a
// damaged entry) has none.
int signatureOf(int mainKey) {
    if (mainKey < 0 || mainKey >= kMusicalKeyCount) return 0;
    return kBannerSignatures[mainKey];
}

// The accidentals drop in one after another, three frames apart.
void drawAccidentals(DrawField* field, int signature, double xB, double yB, double T) {
    const bool sharps = signature > 0;
    const int count = sharps ? signature : -signature;
    for (int i = 0; i < count; ++i) {
        const AccidentalPlace& at = sharps ? kBannerSharpPlaces[i] : kBannerFlatPlaces[i];
        const double e = out(25 + 3 * i, 55 + 3 * i, T, 0.0, 1.0);
        const int alpha = static_cast<int>(255.0 * e);
        const double drop = lin(0.0, 1.0, e, -32.0, 0.0);
        queueOutlined(field, {.family = sharps ? kBannerSharp : kBannerFlat, .priority = kAccidentalPriority,
                              .x = xB + 35.0 + at.x, .y = yB + at.y + drop,
                              .blendMode = sharps ? kBlendAlpha : kBannerBlendFlat, .blendParam = alpha});
    }
}

}  // namespace

void drawNowPlayingBanner(Entity* spawner, DrawField* field, double yOffset) {
    SoundControl& sound = SoundControl::GetInstance();
    const BGMLayer& layer = sound.bgmLayers[0];
    if (spawner == nullptr || field == nullptr || layer.key == 0) return;
    if (CheatMenu::GetInstance().overrideBgmId != 0) return;
    const bool registered = sound.bgmInfo.count(layer.key) != 0;
    int32_t& counter = spawner->animWork[kBannerCounterWord];
    if ((!registered || layer.position < kBannerRestartPosition) && counter > kBannerRestartAfter) counter = 0;
    ++counter;
    if (counter > kBannerCounterEnd) {
        counter = kBannerCounterEnd;
        return;
    }
    const double T = counter - kBannerDelay;

    const SoundInfo noSong{};
    const SoundInfo& info = registered ? sound.GetCurrentBGMKey(0) : noSong;
    const std::string title = "\u266A " + info.GetTextProperty(kSongNameProperty);
    FontControl& fonts = FontControl::GetInstance();
    int width = fonts.getTextWidth(kBannerFont, "%s", title.c_str());
    const double yB = static_cast<int>(yOffset + 150.0);
    const double fadeOut = smooth(690.0, 750.0, T, 1.0, 0.0);

    const int signature = signatureOf(info.mainKey);
    const int accidentalsWidth = kAccidentalWidth * (signature > 0 ? signature : -signature);
    width += accidentalsWidth;
    const double xB = static_cast<int>(lin(0.0, 1.0, fadeOut, 1315.0, 1200.0 - width));
    drawAccidentals(field, signature, xB, yB, T);

    const int alpha = static_cast<int>(lin(0.0, 20.0, T, 0.0, 255.0));
    queueOutlined(field, {.family = kBannerNote, .priority = kNotePriority, .x = xB, .y = yB,
                          .angle = out(0.0, 60.0, T, 90.0, 360.0), .blendMode = kBlendAlpha, .blendParam = alpha});
    const double barScale = out(0.0, 60.0, T, 0.0, (width + 80) / 5.0);
    for (int copy = 0; copy < 3; ++copy)
        field->queueSprite({.family = kBannerBar, .priority = kBarPriority, .x = xB, .y = yB,
                            .scaleX = barScale, .originY = 0.5, .blendMode = kBlendAlpha,
                            .blendParam = alpha});

    if (T >= kBannerTitleEnd) return;
    fonts.beginQueuedText();
    const int x = static_cast<int>(lin(0.0, 1.0, smooth(20.0, 60.0, T, 0.0, 1.0), 1280.0, xB + 50 + accidentalsWidth));
    const int slot = fonts.drawText(kBannerFont, x, static_cast<int>(yB - 14), kWhite, 0, title.c_str());
    if (slot != FontControl::kNotQueued) field->queueTextJob({.slot = slot, .priority = kTitlePriority});
    fonts.endQueuedText();
}
