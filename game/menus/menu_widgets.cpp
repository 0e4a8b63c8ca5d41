/*
 * Draws the menu's animated pieces: text entries, sprite icon entries, a triangle marker, sliding
 * cards and scenario cards. Each entry keeps a state and a counter, and its draw call advances the
 * counter once a frame, so the draw must run every frame for the animation to move. The
 * MenuEntryState helpers only change the state and reset the counter; the next draw picks up from
 * there. Blend values are scaled by the caller's alpha and truncated to ints. A slide card moves
 * only when its draw finds a new requested target, which retarget or a caller sets.
 */
#include "game/menus/menu_widgets.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/base/easing.h"
#include "engine/base/look_basics.h"
#include "engine/base/random_generators.h"
#include "engine/base/text_draw_param.h"
#include "engine/media/draw_field.h"
#include "engine/media/font_control.h"
#include "engine/media/graph_control.h"
#include "engine/media/primitive.h"
#include "engine/media/text_bundle.h"
#include "game/menus/menu_codes.h"
#include "kit/graphics.h"

namespace {
// Pixels a text entry travels while sliding in from the left or leaving. kOpenShift is how far
// right the open entry sits.
constexpr double kSlideDistance = 75.0;
constexpr double kOpenShift = 16.0;
// The counter value that ends a slide-in. Text entries and scenario cards step the counter twice a
// frame, so they reach it on their 8th frame. Icon entries step once a frame and reach it on their
// 15th.
constexpr int kSlideInEndFrame = 15;
constexpr double kDescriptionY = 645.0;
constexpr double kScreenCentreX = 640.0;
// A card sent off by retarget ends 100 pixels above the top edge, and the move takes 20 frames.
constexpr double kCardOffTop = -100.0;
constexpr int kCardMoveFrames = 20;
constexpr int kCardPriority = 10;
// The blend value a locked card's back layer uses at full strength, in place of 255.
constexpr double kLockedBackLayerValue = 100.0;

// Truncates toward zero: half of 255 is 127.5, which gives 127.
int blend(double v) { return static_cast<int>(v); }

// A line of glyph-font menu text, centred on (x, y) and alpha-blended.
struct MenuGlyphs {
    const char* text = nullptr;
    int priority = 0;
    double x = 0.0, y = 0.0;
    double scale = 1.0;
    // By default the glyphs are drawn opaque and white, at priority 0 and scale 1.
    int blendParam = kOpaque;
    int color = kWhite;
};

void queueGlyphs(DrawField* field, const MenuGlyphs& g) {
    field->queueString({.family = kSpriteGlyphFont, .text = g.text, .priority = g.priority, .x = g.x, .y = g.y,
                        .scaleX = g.scale, .scaleY = g.scale, .originX = 0.5, .originY = 0.5,
                        .blendMode = kBlendAlpha, .blendParam = g.blendParam, .color = g.color});
}

// The open entry's description line at the bottom of the screen.
void drawDescription(const MenuEntry& entry, int blendValue, DrawField* field) {
    auto* text = static_cast<tt::textframe*>(SystemTextHolder::GetInstance().GetText(entry.description));
    // A description code that has no text draws nothing.
    if (text == nullptr) return;
    // The global blend mode is set for the font call and reset to full alpha afterwards, so later
    // draws are not left half transparent.
    kit::SetDrawBlendMode(kBlendAlpha, blendValue);
    TextDrawParam param;
    // The text is centred at half the draw area's width. Entries marked smallDescription use the
    // small bitmap text.
    param.Init(StrCode(entry.smallDescription ? "system-text-bitsmall" : "system-text"),
               GraphControl::GetInstance().drawGlobals.drawAreaWidth * 0.5, kDescriptionY);
    param.SetCompiledText(text);
    param.SetAnchor(0.5, 0.5);
    param.SetColor(kBlack, kWhite);
    param.SetBlend(kBlendAlpha, blendValue);
    param.SetSpacing(0, -4);
    // The description uses the entry's own priority, so it layers with the entry's text.
    FontControl::GetInstance().drawString(param, field, entry.priority);
    kit::SetDrawBlendMode(kBlendAlpha, 255);
}

// Advances a sliding-in record twice a frame and ends the slide once it has
// lasted its 8 frames: the entry to open becomes open, the other shown.
void endSlideIn(int32_t& state, int32_t& counter) {
    if (counter < kSlideInEndFrame) return;
    counter = 0;
    state = state == kEntrySlidingIn ? kEntryShown : kEntryOpen;
}
}  // namespace

// Copies at most the buffer size less one character, truncating longer labels. A null label leaves
// the text empty.
void MenuEntry::setText(const char* label) { std::snprintf(text, sizeof text, "%s", label ? label : ""); }

namespace MenuEntryState {
// Asking to open during a slide-in only marks the entry, and endSlideIn opens it when the slide
// ends. An entry that is already open keeps its counter, so asking again does not replay the
// opening. Any other state opens at counter 0.
void requestOpen(int32_t& state, int32_t& counter) {
    if (state == kEntrySlidingIn || state == kEntrySlidingInToOpen) {
        state = kEntrySlidingInToOpen;
    } else if (state != kEntryOpen) {
        state = kEntryOpen;
        counter = 0;
    }
}

// During a slide-in this drops a pending open. An open entry starts closing at counter 0. Shown,
// closing and leaving entries are left as they are.
void requestClose(int32_t& state, int32_t& counter) {
    if (state == kEntrySlidingIn || state == kEntrySlidingInToOpen) {
        state = kEntrySlidingIn;
    } else if (state == kEntryOpen) {
        state = kEntryClosing;
        counter = 0;
    }
}

// Replays the slide-in from its first frame, whatever the current state.
void reset(int32_t& state, int32_t& counter) {
    state = kEntrySlidingIn;
    counter = 0;
}
}  // namespace MenuEntryState

void drawMenuFrame(MenuEntry& e, double alpha, DrawField* field, double yOffset) {
    // The counter goes up once here in every state, so c counts the frames since the state was
    // entered and is 1 on the first frame drawn.
    const int c = ++e.counter;
    const double y = e.y + yOffset;
    switch (e.state) {
    // Slide-ins step the counter a second time, so u runs 2/16, 4/16 and on to 16/16. Over 8
    // frames the text moves from 75 pixels left of x to x, at half the alpha.
    case kEntrySlidingIn:
    case kEntrySlidingInToOpen: {
        const double u = Clamp01(++e.counter / 16.0);
        const int dx = static_cast<int>(-kSlideDistance + kSlideDistance * EaseOutQuad(u));
        queueGlyphs(field, {.text = e.text, .priority = e.priority, .x = static_cast<double>(e.x + dx), .y = y,
                            .scale = e.scale, .blendParam = blend(0.5 * alpha * 255), .color = e.colour});
        endSlideIn(e.state, e.counter);
        break;
    }
    case kEntryOpen: {
        // The open text moves 16 pixels right and brightens from half to full over 5 frames. For
        // the first 7 frames the field is offset by up to half a pixel times the scale each way,
        // which shakes the text. The offset is cleared right after the text, so the description
        // and later draws stay still. Only the open entry draws a description.
        const double t = Clamp01(c / 5.0);
        const int dx = static_cast<int>(kOpenShift * EaseOutQuad(t));
        const int value = blend((0.5 + 0.5 * t) * alpha * 255);
        if (c < 8) {
            RNG_dxlib& rng = RNG_dxlib::GetInstance();
            const double jx = rng.FloatRange(-0.5f, 0.5f) * e.scale;
            const double jy = rng.FloatRange(-0.5f, 0.5f) * e.scale;
            field->setOffset(jx, jy);
        }
        queueGlyphs(field, {.text = e.text, .priority = e.priority, .x = static_cast<double>(e.x + dx), .y = y,
                            .scale = e.scale, .blendParam = value, .color = e.colour});
        field->setOffset(0.0, 0.0);
        drawDescription(e, value, field);
        break;
    }
    case kEntryShown:
        queueGlyphs(field, {.text = e.text, .priority = e.priority, .x = static_cast<double>(e.x), .y = y,
                            .scale = e.scale, .blendParam = blend(0.5 * alpha * 255), .color = e.colour});
        break;
    // A closing entry fades from full to half over 16 frames, in place; nothing here moves it on
    // from closing.
    case kEntryClosing:
        queueGlyphs(field, {.text = e.text, .priority = e.priority, .x = static_cast<double>(e.x), .y = y,
                            .scale = e.scale, .blendParam = blend((1.0 - 0.5 * Clamp01(c / 16.0)) * alpha * 255),
                            .color = e.colour});
        break;
    // The entry slides 75 pixels left while fading from half to zero over 16 frames.
    case kEntryLeaving: {
        const double o = Clamp01(c / 16.0);
        const int x = e.x + static_cast<int>(-kSlideDistance * EaseOutQuad(o));
        queueGlyphs(field, {.text = e.text, .priority = e.priority, .x = static_cast<double>(x), .y = y,
                            .scale = e.scale, .blendParam = blend((0.5 - 0.5 * o) * alpha * 255), .color = e.colour});
        break;
    }
    // The chosen entry starts from the open entry's 16-pixel shift, slides a further 75 pixels
    // right and fades from full to zero over 16 frames.
    case kEntryLeavingChosen: {
        const double o = Clamp01(c / 16.0);
        const int x = e.x + static_cast<int>(kOpenShift + kSlideDistance * EaseOutQuad(o));
        queueGlyphs(field, {.text = e.text, .priority = e.priority, .x = static_cast<double>(x), .y = y,
                            .scale = e.scale, .blendParam = blend((1.0 - o) * alpha * 255), .color = e.colour});
        break;
    }
    default:
        break;
    }
}

namespace {
// The alpha, brightness factor and priority of an icon entry in one state.
struct IconLook {
    double alpha;
    double colourFactor;
    int priority;
};

// t8 and t16 run from 0 to 1 over 8 and 16 frames. A shown icon has alpha 0.8 and the dimmed
// brightness. Opening raises both to full over 8 frames and adds one to the priority, so the open
// icon draws over its neighbours. Closing takes both back down over 16 frames.
IconLook iconLook(int state, int c, double dimmed, int p) {
    const double t8 = Clamp01(c / 8.0);
    const double t16 = Clamp01(c / 16.0);
    switch (state) {
    case kEntrySlidingIn: return {0.8 * t8, dimmed, p};
    case kEntrySlidingInToOpen: return {t8, 1.0, p};
    case kEntryOpen: return {0.8 + 0.2 * t8, dimmed + (1.0 - dimmed) * t8, p + 1};
    case kEntryShown: return {0.8, dimmed, p};
    case kEntryClosing: return {1.0 - 0.2 * t16, 1.0 + (dimmed - 1.0) * t16, p};
    case kEntryLeaving: return {0.8 - 0.8 * t16, dimmed, p};
    case kEntryLeavingChosen: return {1.0 - t16, 1.0, p + 1};
    default: return {1.0, 1.0, p};
    }
}
}  // namespace

void drawMenuIconEntry(DrawField* field, double x, double y, double scale, int colour, double alpha, double dim,
                       int priority, MenuIconEntry& icon) {
    MenuEntry& e = icon.entry;
    const int c = ++e.counter;
    // The dimmed brightness is a quarter of dim: with dim 1, a shown icon is drawn at 0.25 of its
    // colour.
    const IconLook look = iconLook(e.state, c, 0.25 * dim, priority);
    // The look was taken before these switches, so the frame on which a slide-in ends still draws
    // as sliding in.
    if (e.state == kEntrySlidingIn && c >= kSlideInEndFrame) {
        e.counter = 0;
        e.state = kEntryShown;
    } else if (e.state == kEntrySlidingInToOpen && c >= kSlideInEndFrame) {
        e.counter = 16;  // opens at full brightness
        e.state = kEntryOpen;
    }
    // The RGB part is blended from black toward the colour by the brightness factor. The colour's
    // top byte is carried over unchanged.
    const int rgb = LerpColor(kBlack, colour & 0xffffff, look.colourFactor, 0.0, 1.0);
    const int tinted = static_cast<int>((static_cast<uint32_t>(colour) & 0xff000000u) | static_cast<uint32_t>(rgb));
    field->queueSprite({.family = icon.spriteFamily, .id = icon.spriteId, .priority = look.priority, .x = x,
                        .y = y, .scaleX = scale, .scaleY = scale, .originX = 0.5, .originY = 0.5,
                        .blendMode = kBlendAlpha, .blendParam = blend(look.alpha * alpha * 255),
                        .color = tinted});
}

// The vertices sit 120 degrees apart on a circle of the given radius around (x, y). The middle
// one, i = 1, points along angle, which is given in degrees. The triangle is filled black and
// queued on the primitive queue, with no field or priority.
void drawTriangleMarker(double angle, double x, double y, double radius) {
    double px[3], py[3];
    for (int i = 0; i < 3; ++i) {
        const double a = (angle + 120.0 * (i - 1)) * M_PI / 180.0;
        px[i] = x + radius * std::cos(a);
        py[i] = y + radius * std::sin(a);
    }
    Primitive::GetInstance().QueueTriangleAA(px[0], py[0], px[1], py[1], px[2], py[2], kBlack, true, 1.0);
}

// Only a card on screen is sent off: up to 100 pixels above the top over 20 frames, along an arc
// of arcHeight, and sideways to the offset on the side of the centre it is on now. The move starts
// at the card's next draw.
void SlideCard::retarget(SlideCard& card, double arcHeight) {
    if (card.state != kOnScreen) return;
    card.requestedY = kCardOffTop;
    card.requestedArc = arcHeight;
    card.requestedLength = kCardMoveFrames;
    card.requestedX = card.x < kScreenCentreX ? kScreenCentreX - card.sideOffset : kScreenCentreX + card.sideOffset;
}

namespace {
// Accepts a new requested target: brings the card in from its side on the
// first move, else starts from where it is.
void startCardMove(SlideCard& card) {
    card.targetX = card.requestedX;
    card.targetY = card.requestedY;
    // A card not yet on screen is first placed at its side's offset and at entryY, so its first
    // move comes in from the side its target is on. A card already on screen continues from where
    // it was last drawn, even in the middle of a move.
    if (card.state < SlideCard::kOnScreen) {
        card.startX = card.targetX < kScreenCentreX ? kScreenCentreX - card.sideOffset
                                                    : kScreenCentreX + card.sideOffset;
        card.startY = card.entryY;
        card.x = card.startX;
        card.y = card.startY;
        card.state = SlideCard::kOnScreen;
    } else {
        card.startX = card.x;
        card.startY = card.y;
    }
    card.length = card.requestedLength;
    card.arc = card.requestedArc;
    // frame restarts at 0 so that the new move runs its full length.
    card.frame = 0;
}

// The vertical lift added to the straight path. In the first half the card rises to h above with
// an ease-out; in the second half it falls back as v squared. With length 20 and h 50, n 0 gives
// 0, n 10 gives -50 and n 20 gives 0. The zero-span check avoids dividing by zero.
double cardArc(int n, int length, double h) {
    const double half = length / 2.0;
    if (n < half) return -h * EaseOutQuad(Clamp01(n / half));
    const double span = length - half;
    const double v = span == 0.0 ? 0.5 : Clamp01((n - half) / span);
    return -h + h * v * v;
}
}  // namespace

void SlideCard::draw(SlideCard& card, DrawField* field, double yOffset) {
    // Any change to the requested target restarts the move. Until the first request the card is
    // not on screen and draws nothing.
    if (card.requestedX != card.targetX || card.requestedY != card.targetY) startCardMove(card);
    if (card.state < kOnScreen) return;
    const int n = card.frame;
    const int len = card.length;
    // l runs linearly from 0 to 1 over length frames; the zero-length check avoids the division.
    const double l = len == 0 ? 0.5 : Clamp01(static_cast<double>(n) / len);
    card.x = card.startX + (card.targetX - card.startX) * l;
    card.y = card.startY + (card.targetY - card.startY) * l + cardArc(n, len, card.arc);
    uint64_t id = card.arrivedId;
    // While the card moves it shows movingId and the frame advances. Once the frame passes length
    // it stops at length + 1, and the card rests at the target showing arrivedId: l is 1 there and
    // the arc is back at 0.
    if (n <= len) {
        id = card.movingId;
        ++card.frame;
    }
    // yOffset shifts only what is drawn, not the stored y.
    field->queueSprite({.family = card.spriteFamily, .id = id, .priority = kCardPriority, .x = card.x,
                        .y = card.y + yOffset, .originX = 0.5, .originY = 0.5});
}

void ScenarioCard::init(ScenarioCard& card, const char* title, uint64_t pictureFamily, uint64_t backFamily,
                        uint64_t bannerFamily, double pictureX, double pictureY, double pictureScale, int y) {
    // The title is copied up to the buffer size, and a null title leaves it empty. A locked banner
    // family of 0 draws no banner until one is set. Every card starts at x 40, sliding in, at
    // priority 16.
    std::snprintf(card.title, sizeof card.title, "%s", title ? title : "");
    card.pictureFamily = pictureFamily;
    card.backFamily = backFamily;
    card.bannerFamily = bannerFamily;
    card.lockedBannerFamily = 0;
    card.pictureX = pictureX;
    card.pictureY = pictureY;
    card.pictureScale = pictureScale;
    card.x = 40;
    card.y = y;
    card.state = kEntrySlidingIn;
    card.counter = 0;
    card.colour = 0;
    card.priority = 16;
}

namespace {
// Binds a card and a field so that the back layer, the picture and a banner can be queued at the
// card's picture position and scale.
struct CardPictures {
    const ScenarioCard& card;
    DrawField* field;

    void back(double dx, double dy, int priority, int value, int colour) const {
        field->queueSprite({.family = card.backFamily, .priority = priority, .x = card.pictureX + dx,
                            .y = card.pictureY + dy, .scaleX = card.pictureScale, .scaleY = card.pictureScale,
                            .originX = 0.5, .originY = 0.5, .blendParam = value, .color = colour});
    }
    void picture(int priority, int value, int colour) const {
        field->queueSprite({.family = card.pictureFamily, .priority = priority, .x = card.pictureX,
                            .y = card.pictureY, .scaleX = card.pictureScale, .scaleY = card.pictureScale,
                            .originX = 0.5, .originY = 0.5, .blendParam = value, .color = colour});
    }
    void banner(uint64_t family, double y, int value) const {
        // A banner family of 0 draws nothing.
        if (family == 0) return;
        field->queueSprite({.family = family, .id = kLanguageSpriteId, .priority = card.priority, .y = y,
                            .blendParam = value});
    }
};

// The open card: the back layer slides out, the pictures flash white and
// fade; an unlocked card drops its banner in, a locked one is a silhouette.
void drawOpenCardPictures(const CardPictures& pics, int c, double l, bool unlocked) {
    // slide moves the back layer 48 pixels right and 32 down over 15 frames. A white copy of both
    // layers is laid over them and fades over 10 frames as a flash. The unlocked banner drops from
    // 40 pixels above into place over 6 frames while fading in.
    const double slide = EaseOutQuad(Clamp01(c / 15.0));
    const double flash = 1.0 - Clamp01(c / 10.0);
    const int p = pics.card.priority;
    if (unlocked) {
        pics.back(48 * slide, 32 * slide, p, blend(l * 255), kWhite);
        pics.picture(p, blend(l * 255), kWhite);
        pics.back(48 * slide, 32 * slide, p, blend(l * 255 * flash), kSilhouetteWhite);
        pics.picture(p, blend(l * 255 * flash), kSilhouetteWhite);
        pics.banner(pics.card.bannerFamily, 40 * EaseOutQuad(Clamp01(c / 6.0)) - 40,
                    blend(Clamp01(c / 6.0) * l * 255));
    } else {
        // A locked card draws both layers in black, with the back layer only up to 100 of 255,
        // under the same white flash.
        pics.back(48 * slide, 32 * slide, p, blend(l * kLockedBackLayerValue), kBlack);
        pics.picture(p, blend(l * 255), kBlack);
        pics.back(48 * slide, 32 * slide, p, blend(l * kLockedBackLayerValue * flash), kSilhouetteWhite);
        pics.picture(p, blend(l * 255 * flash), kSilhouetteWhite);
        pics.banner(pics.card.lockedBannerFamily, 40 * EaseOutQuad(Clamp01(c / 6.0)) - 40, 0);
    }
}
}  // namespace

void ScenarioCard::draw(ScenarioCard& card, DrawField* field, bool unlocked) {
    // As with text entries, the counter steps once a frame here and a second time during
    // slide-ins.
    const int c = ++card.counter;
    // Locked cards hide their title behind question marks.
    const char* title = unlocked ? card.title : "?????";
    const CardPictures pics{card, field};
    const int p = card.priority;
    // Titles draw one priority above the pictures, at scale 4, offset from the card's x.
    auto queueTitle = [&](double dx, int value) {
        queueGlyphs(field, {.text = title, .priority = p + 1, .x = card.x + dx, .y = static_cast<double>(card.y),
                            .scale = 4.0, .blendParam = value, .color = card.colour});
    };
    // back and backY bring the back layer's offset from 48 and 32 back to 0 over 15 frames; the
    // closing and chosen states use them.
    const double back = 48 - 48 * EaseOutQuad(Clamp01(c / 15.0));
    const double backY = 32 - 32 * EaseOutQuad(Clamp01(c / 15.0));
    switch (card.state) {
    case kEntrySlidingIn:
    case kEntrySlidingInToOpen:
        // The title slides in at half alpha, 127, over 8 frames, as text entries do.
        queueTitle(-kSlideDistance + kSlideDistance * EaseOutQuad(Clamp01(++card.counter / 16.0)), 127);
        endSlideIn(card.state, card.counter);
        break;
    case kEntryOpen: {
        // l brightens from half to full over 5 frames. The shake here is a fixed 3 pixels each
        // way, not scaled, and it is cleared before the pictures are queued so they stay still.
        const double l = 0.5 + 0.5 * Clamp01(c / 5.0);
        if (c < 8) {
            RNG_dxlib& rng = RNG_dxlib::GetInstance();
            const double jx = rng.FloatRange(-3.0f, 3.0f);
            const double jy = rng.FloatRange(-3.0f, 3.0f);
            field->setOffset(jx, jy);
        }
        queueTitle(kOpenShift * EaseOutQuad(Clamp01(c / 5.0)), blend(l * 255));
        field->setOffset(0.0, 0.0);
        drawOpenCardPictures(pics, c, l, unlocked);
        break;
    }
    case kEntryShown:
        queueTitle(0, 127);
        break;
    case kEntryClosing: {
        const int value = blend((1.0 - 0.5 * Clamp01(c / 16.0)) * 255);
        queueTitle(0, value);
        // A closing card shows only the white copy of its layers, one priority below the card. It
        // fades with the title's value and reaches nothing over 10 frames.
        const int fade = blend(value * (1.0 - Clamp01(c / 10.0)));
        pics.back(back, backY, p - 1, fade, kSilhouetteWhite);
        pics.picture(p - 1, fade, kSilhouetteWhite);
        break;
    }
    case kEntryLeaving: {
        const double o = Clamp01(c / 16.0);
        queueTitle(-kSlideDistance * EaseOutQuad(o), blend((0.5 - 0.5 * o) * 255));
        break;
    }
    // The chosen card's title leaves to the right as a text entry does. Its layers fade out over
    // 16 frames, in white when unlocked or black when locked, and an unlocked card's banner fades
    // with them.
    case kEntryLeavingChosen: {
        const double o = Clamp01(c / 16.0);
        queueTitle(kOpenShift + kSlideDistance * EaseOutQuad(o), blend((1.0 - o) * 255));
        const int colour = unlocked ? kWhite : kBlack;
        pics.back(back, backY, p, blend((1.0 - o) * (unlocked ? 255 : kLockedBackLayerValue)), colour);
        pics.picture(p, blend((1.0 - o) * 255), colour);
        if (unlocked) pics.banner(card.bannerFamily, 0.0, blend((1.0 - o) * 255));
        break;
    }
    default:
        break;
    }
}
