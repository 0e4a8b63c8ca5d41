/*
 * Animates the front pop-up of the achievement queue, one age step per Update. A banner line and
 * the achievement title slide in on dark boxes while the small icon rises from the bottom edge.
 * The icon then shakes, loses its locked overlay as a lock sprite flies off, flashes, and drops
 * away. Only the front pop-up is drawn, and it is removed once its age passes kLastAge.
 */
#include "engine/media/achievement_announcer.h"

#include "engine/base/look_basics.h"
#include "engine/media/media_parts.h"

#include <algorithm>

#include "engine/base/random_generators.h"
#include "engine/base/text_draw_param.h"
#include "engine/media/app_class.h"
#include "engine/media/draw_field.h"
#include "engine/media/font_control.h"
#include "engine/media/graph_control.h"
#include "engine/media/text_bundle.h"

namespace {

// The flash draws the locked icon's alternate image, in white.
constexpr int kFlashColour = kDrawFlagAlternateImage | kWhite;
constexpr double kSlide = 120.0;  // how far the pop-up rises and drops
constexpr double kTextTravel = 175.0;
constexpr double kBoxMargin = 140.0;
constexpr double kIconLeft = 120.0;

// One text line of the pop-up; its compiled width, 0 when nothing was drawn.
double DrawLine(DrawField* field, StringCode textCode, int colour, double x, double y, double anchorX) {
    TextDrawParam text;
    text.Init(StrCode("tutorial"), x, y);
    text.edgeFont = StrCode("tutorial-edge");
    if (void* found = SystemTextHolder::GetInstance().GetText(textCode)) {
        text.SetCompiledText(static_cast<tt::textframe*>(found));
    } else {
        text.SetText("");
    }
    text.SetColor(colour, 0);
    text.SetAnchor(anchorX, 0.0);
    FontControl& fonts = FontControl::GetInstance();
    return fonts.getLineHeight(fonts.getFontSlot(fonts.drawString(text, field, GameAchievementAnnouncer::kPopupPriority)));
}

}  // namespace

GameAchievementAnnouncer& GetGameAnnouncer() { return *CurrentMediaParts().gameAnnouncer; }

void GameAchievementAnnouncer::Update(DrawField* field) {
    if (popups.empty()) return;
    const Popup& popup = popups.front();
    // The age increments before drawing, so the first Update draws age 1; with a null field the
    // pop-up still ages and can be retired.
    const double a = ++popups.front().age;

    if (field) {
        const double W = AppClass::GetInstance().GetScreenWidth();
        const double H = AppClass::GetInstance().GetScreenHeight();
        const double drop = kSlide * SmoothStep01((a - 475.0) / 25.0);
        const double baseY = H - kSlide * SmoothStep01(a / 25.0) + drop;
        // The banner starts sliding 6 frames after the title, and each covers 12 frames of age.
        const double t1 = SmoothStep01((a - 6.0) / 12.0);
        const double t2 = SmoothStep01(a / 12.0);

        const double w1 = DrawLine(field, kBannerText, kWhite, W + 40.0 - kTextTravel * t1, H - 85.0 + drop, t1);
        const StringCode title = AchievementRegistry::GetInstance().GetCodeProperty(popup.code, AchievementKey::Title);
        const double w2 = DrawLine(field, title, 0xffff00, W + 40.0 - kTextTravel * t2, H - 55.0 + drop, t2);

        field->queueSprite({.family = GraphCtrl::family_PlainBox, .priority = kBoxPriority, .x = W,
                            .y = H - 80.0 + drop, .scaleX = (w1 + kBoxMargin) * t1 * 0.5 + 5.0, .scaleY = 8.0,
                            .originX = 1.0, .blendParam = 128, .color = 0});
        field->queueSprite({.family = GraphCtrl::family_PlainBox, .priority = kBoxPriority, .x = W,
                            .y = H - 50.0 + drop, .scaleX = (w2 + kBoxMargin) * t2 * 0.5 + 5.0, .scaleY = 8.0,
                            .originX = 1.0, .blendParam = 128, .color = 0});

        // The shake ramps from 0 at age 50 to 1 at age 100, then cuts to 0 by 105. For example,
        // age 75 gives 0.5, so the icon moves by up to 1.5 pixels each way.
        const double j = Clamp01((a - 50.0) / 50.0) * (1.0 - Clamp01((a - 100.0) / 5.0));
        RNG_dxlib& rng = RNG_dxlib::GetInstance();
        const double dx = rng.DoubleRange(-j, j);
        const double dy = rng.DoubleRange(-j, j);
        const double x = W - kIconLeft + 3.0 * dx;
        const double y = baseY + 3.0 * dy;

        const uint64_t unlockedIcon = PrependStrCode("achievement-icons-small.", popup.code);
        const uint64_t lockedIcon = PrependStrCode("achievement-icons-small.locked.", popup.code);
        const uint64_t language = GraphCtrl::id_CurrentLanguage;
        field->queueSprite({.family = unlockedIcon, .id = language, .priority = kPopupPriority, .x = x,
                            .y = y});
        if (a < 100.0) {
            field->queueSprite({.family = lockedIcon, .id = language, .priority = kPopupPriority, .x = x,
                                .y = y, .blendMode = kBlendAlpha});
        } else {
            // At age 110, u is 0.5, g is 1/6 and fall is 0, so the lock sits 66.7 right of and
            // 32.5 below the icon, at angle 36.7.
            const double u = Clamp01((a - 100.0) / 20.0);
            const double g = Clamp01((a - 100.0) / 60.0);
            const double fall = Clamp01((a - 120.0) / 40.0);
            field->queueSprite({.family = kLockFamily, .id = kLockId, .priority = kPopupPriority,
                                .x = x + 50.0 + 100.0 * g,
                                .y = y + 55.0 + 120.0 * fall * fall - 30.0 * (2.0 - u) * u, .scaleX = 2.0,
                                .scaleY = 2.0, .angle = 120.0 * (2.0 - g) * g, .originX = 0.5, .originY = 0.5,
                                .blendMode = kBlendAlpha});
        }
        // The flash rises between ages 75 and 100 and fades out by 125; for example, age 87.5
        // gives blend 127.
        const double flash = Clamp01(Clamp01((a - 75.0) / 25.0) * (1.0 - Clamp01((a - 100.0) / 25.0)));
        field->queueSprite({.family = lockedIcon, .id = language, .priority = kPopupPriority, .x = x, .y = y,
                            .blendMode = kBlendAlpha, .blendParam = static_cast<int>(255.0 * flash),
                            .color = kFlashColour});
    }

    // The check runs after drawing, so the frame at age kLastAge is still drawn.
    if (a > kLastAge) popups.pop_front();
}
