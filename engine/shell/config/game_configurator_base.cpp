/*
 * Runs the shared life cycle of configurator menus. Open resets the state and then calls OnOpen.
 * Each Update lets the subclass draw and read input through DisplayCurrentMenu, eases the
 * highlight, and then moves to the next menu or closes once a leaving fade has finished. The frame
 * counter and transition state drive both MenuOpacity and that switch. The helpers draw the panel,
 * highlight and texts relative to the screen centre, and read menu inputs, play sounds and request
 * prompts through the engine singletons.
 */
#include "engine/shell/config/game_configurator_base.h"

#include <algorithm>
#include <cmath>

#include "engine/base/look_basics.h"
#include "engine/base/text_draw_param.h"
#include "engine/media/app_class.h"
#include "engine/media/button_prompt.h"
#include "engine/media/draw_field.h"
#include "engine/media/font_control.h"
#include "engine/media/graph_control.h"
#include "engine/media/input_control.h"
#include "engine/media/sound_control.h"
#include "engine/media/text_bundle.h"

namespace {

// Panel and highlight are eased this much of the way each frame, and snap
// once this close.
constexpr double kHighlightEase = 0.45;
constexpr double kHighlightSnap = 0.25;
// The panel is drawn at this share of the menu's opacity.
constexpr double kPanelOpacity = 0.8;

}  // namespace

GameConfiguratorBase::GameConfiguratorBase()
    : sounds{{kMenuCursorSE, 1.0, 1.0},
             {kMenuDecideSE, 1.0, 1.0},
             {kMenuCancelSE, 1.0, 1.0},
             {kPauseSE, 1.0, 1.0}} {}

void GameConfiguratorBase::SetMenuInputs(StringCode up, StringCode down, StringCode left, StringCode right,
                                         StringCode ok, StringCode cancel) {
    // Bindings change only while closed, so an open menu keeps the inputs it started with.
    if (open) return;
    menuInputs[kInputUp] = up;
    menuInputs[kInputDown] = down;
    menuInputs[kInputLeft] = left;
    menuInputs[kInputRight] = right;
    menuInputs[kInputOk] = ok;
    menuInputs[kInputCancel] = cancel;
}

void GameConfiguratorBase::Open() {
    if (open) return;
    open = true;
    transitionState = kEntering;
    menuIndex = 0;
    frameCounter = 0;
    // Every open clears each menu's stored values, such as cursor rows, before OnOpen sees them.
    std::fill(std::begin(menuRecords), std::end(menuRecords), MenuRecord{});
    // The width is computed only while it is -1 and then kept for later opens; a screen width of
    // 1040 gives t = 0.5 and a width of 1000.
    if (panelWidth == -1) {
        // 800 pixels on a small internal screen, growing to 1200 at 1280.
        const double t = std::clamp((AppClass::GetInstance().GetScreenWidth() - 800) / 480.0, 0.0, 1.0);
        panelWidth = static_cast<int32_t>(800.0 + 400.0 * t);
    }
    // OnOpen runs after the base reset, so the subclass can set up on cleared records.
    OnOpen();
}

int GameConfiguratorBase::Update(DrawField* field) {
    // 1 tells the caller the configurator is closed; 0 means it is still running.
    if (!open) return 1;
    ++frameCounter;
    // The subclass sets highlight targets here, and EaseHighlight then moves toward them in the
    // same frame.
    DisplayCurrentMenu(menuIndex, field, kMenuPriority);
    EaseHighlight();
    // The switch waits until the leaving fade has passed transitionLength frames and a next menu
    // is set; kCloseConfigurator closes instead of switching and reports 1 in that frame.
    if (transitionState == kLeaving && frameCounter > transitionLength && nextMenuIndex != kNoNextMenu) {
        if (nextMenuIndex == kCloseConfigurator) {
            open = false;
            OnClose();
            return 1;
        }
        transitionState = kEntering;
        menuIndex = nextMenuIndex;
        frameCounter = 0;
    }
    return 0;
}

double GameConfiguratorBase::EaseHighlightValue(double current, double target) {
    // The value snaps within 0.25 and otherwise covers 45% of the gap, so a gap of 10 shrinks to
    // 5.5, 3.03, 1.66, 0.92, 0.50, 0.28 and 0.15, then snaps.
    if (std::abs(current - target) <= kHighlightSnap) return target;
    return current + (target - current) * kHighlightEase;
}

void GameConfiguratorBase::EaseHighlight() {
    highlight.left = EaseHighlightValue(highlight.left, highlightTarget.left);
    highlight.top = EaseHighlightValue(highlight.top, highlightTarget.top);
    highlight.right = EaseHighlightValue(highlight.right, highlightTarget.right);
    highlight.bottom = EaseHighlightValue(highlight.bottom, highlightTarget.bottom);
}

double GameConfiguratorBase::MenuOpacity() {
    // At frame 5 of a 20-frame transition the ratio is 0.25, so an entering menu is at 0.25 and a
    // leaving one at 0.75.
    const double ratio = std::clamp(static_cast<double>(frameCounter) / transitionLength, 0.0, 1.0);
    if (transitionState == kEntering) {
        // Entering becomes shown here once the counter passes the length, and the counter restarts
        // from zero.
        if (frameCounter > transitionLength) {
            transitionState = kShown;
            frameCounter = 0;
        }
        return ratio;
    }
    if (transitionState == kLeaving) return 1.0 - ratio;
    return 1.0;
}

void GameConfiguratorBase::LeaveTo(int32_t next) {
    // Resetting the counter starts the fade-out from full opacity; Update performs the switch
    // after it ends.
    nextMenuIndex = next;
    transitionState = kLeaving;
    frameCounter = 0;
}

int GameConfiguratorBase::HeldFrames(MenuInput input) const {
    return InputControl::GetInstance().GetDownFrames(menuInputs[input]);
}

void GameConfiguratorBase::PlaySound(SoundSlot slot) const {
    const SoundSlotRecord& s = sounds[slot];
    SoundControl::GetInstance().PlaySE(s.code, s.volume, s.playRate, 1, 0);
}

void GameConfiguratorBase::RequestPrompt(StringCode label, MenuInput input) const {
    // Prompts are requested only while the prompts flag is set.
    if (prompts) ButtonPrompt::Request(label, menuInputs[input]);
}

double GameConfiguratorBase::CenterX() const {
    return AppClass::GetInstance().GetScreenWidth() * 0.5;
}
double GameConfiguratorBase::CenterY() const {
    return AppClass::GetInstance().GetScreenHeight() * 0.5;
}

void GameConfiguratorBase::DrawPanel(DrawField* field, int priority, double halfHeight,
                                     double opacity) const {
    if (!field) return;
    // The panel's blend is the opacity times 0.8 on a 0..255 scale, so a fully shown menu draws it
    // at 204.
    field->queueSprite({.family = GraphCtrl::family_PlainBox, .priority = priority, .x = CenterX(),
                        .y = CenterY(), .scaleX = panelWidth / 2.0, .scaleY = halfHeight, .originX = 0.5,
                        .originY = 0.5, .blendParam = static_cast<int>(opacity * kPanelOpacity * 255.0)});
}

void GameConfiguratorBase::DrawHighlight(DrawField* field, int priority, int colour, double opacity) const {
    if (!field) return;
    // The highlight edges are offsets from the screen centre, so the rectangle's position does not
    // depend on the screen size.
    field->queueSprite({.family = GraphCtrl::family_PlainBox, .priority = priority,
                        .x = CenterX() + highlight.left, .y = CenterY() + highlight.top,
                        .scaleX = (highlight.right - highlight.left) / 2.0,
                        .scaleY = (highlight.bottom - highlight.top) / 2.0,
                        .blendParam = static_cast<int>(opacity * 255.0), .color = colour});
}

namespace {

TextDrawParam Placed(StringCode font, StringCode edgeFont, double cx, double cy,
                     const GameConfiguratorBase::TextPlacement& at) {
    TextDrawParam param;
    param.InitWithFonts(font, edgeFont).SetPosition(cx + at.x, cy + at.y).SetScale(at.scale);
    param.SetAnchor(at.anchorX, at.anchorY);
    param.SetColor(at.colour, at.edgeColour);
    // Clamping before the conversion keeps the blend within 0..255 for any opacity.
    param.SetBlend(kBlendPremultAlpha, static_cast<int32_t>(std::clamp(at.opacity, 0.0, 1.0) * 255.0));
    return param;
}

}  // namespace

void GameConfiguratorBase::DrawSystemText(DrawField* field, int priority, StringCode font,
                                          StringCode edgeFont, StringCode id, const TextPlacement& at,
                                          std::initializer_list<tt::FormatArg> args) const {
    // Nothing is drawn without a field, a text bundle, or a text for the id.
    if (!field || !texts) return;
    auto* text = static_cast<tt::textframe*>(texts->GetText(id));
    if (!text) return;
    TextDrawParam param = Placed(font, edgeFont, CenterX(), CenterY(), at);
    param.SetCompiledText(text);
    FontControl::GetInstance().drawString(param, field, priority, args);
}

void GameConfiguratorBase::DrawPlainText(DrawField* field, int priority, StringCode font, StringCode edgeFont,
                                         const char* line, const TextPlacement& at) const {
    if (!field) return;
    TextDrawParam param = Placed(font, edgeFont, CenterX(), CenterY(), at);
    param.SetText(line);
    FontControl::GetInstance().drawString(param, field, priority);
}
