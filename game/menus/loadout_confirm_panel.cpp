/*
 * Draws the loadout's confirmation panel and reads its start and back inputs. The line and its two
 * character icons drop in from above as the page's slide reaches this panel, then bob by up to 8
 * units. The title slides in from the right along the same slide counter. While the panel is
 * active, ok answers +1 to the page, which then starts the run, and cancel answers -1.
 */
#include "game/menus/loadout_confirm_panel.h"

#include <cmath>
#include <numbers>

#include "engine/base/look_basics.h"
#include "engine/media/button_prompt.h"
#include "engine/media/draw_field.h"
#include "engine/media/font_control.h"
#include "engine/media/text_bundle.h"
#include "game/menus/loadout_page.h"
#include "game/menus/menu_codes.h"
#include "game/menus/prompt_labels.h"

namespace {
constexpr uint64_t kConfirmTitleFamily = 0x5844c35f168ba0f2ull;
constexpr StringCode kConfirmText = StrCode("LOADOUT_CONFIRM");
constexpr int kPriority = 21;
constexpr int kLineStep = 25;
constexpr int kTextColour = 0x330011;
constexpr double kBounceHeight = 8.0;
constexpr double kBounceDegreesPerFrame = 10.0;

struct SpriteKey {
    uint64_t family;
    uint64_t id;
};

// The icons beside the line, by the run's character.
struct CharacterIcons {
    SpriteKey left, right;
};
constexpr CharacterIcons kCharacterIcons[] = {
    {{0x000000310a22a207ull, 522}, {0xcb6cb0f13634f8e3ull, 0}},
    {{0x000000310a2440edull, 9}, {0x2270b8f56bba7200ull, 0}},
};

// Any character other than 1, unknown ones included, gets the first pair.
const CharacterIcons& iconsFor(int character) { return kCharacterIcons[character == 1 ? 1 : 0]; }

void queueIcon(DrawField* field, const SpriteKey& key, double x, double y) {
    field->queueSprite({.family = key.family, .id = key.id, .priority = kPriority, .x = x, .y = y,
                        .originX = 0.5, .originY = 0.5});
}

// The text is handed to the field only when the font control gave it a slot.
void queueTextLine(DrawField* field, StringCode font, int x, int y, int colour, const char* text) {
    FontControl& fonts = FontControl::GetInstance();
    const int slot = fonts.printMultilineText(font, x, y, kLineStep, colour, kWhite, "%s", text);
    if (slot != FontControl::kNotQueued) field->queueTextJob({.slot = slot, .priority = kPriority});
}

void drawConfirmation(ProcessEntryData* entry, DrawField* field, int index) {
    // A missing confirmation text draws as an empty line.
    auto* frame = static_cast<tt::textframe*>(SystemTextHolder::GetInstance().GetText(kConfirmText));
    const char* text = frame != nullptr ? frame->source().c_str() : "";
    FontControl& fonts = FontControl::GetInstance();
    fonts.beginQueuedText();
    const int w = fonts.getTextWidth(StrCode("talk-text"), "%s", text);
    const LoadoutSlideKeys k = loadoutSlideKeys(index);
    // |sin| at 10 degrees per call repeats every 18 calls; at call 9 it is 1, which lifts the line
    // the full 8 units.
    const double bounce = std::fabs(std::sin(entry->callCount * kBounceDegreesPerFrame * std::numbers::pi / 180.0));
    // Centres the line on x = 640 by its measured width in the main font.
    const double x = 640 - w / 2.0;
    // Sits at -250, above the screen, until the slide reaches this panel's before key, then eases
    // to 160 by its rest key.
    const double y = SlideTimeline(loadoutState().loadoutSlide).Key(k.before, -250).Key(k.rest, 160).Value() -
                     kBounceHeight * bounce;
    const CharacterIcons& icons = iconsFor(ProcessManager::GetInstance().GetValue(kUsingCharacterKey));
    queueIcon(field, icons.left, x - 60, y + 10);
    queueIcon(field, icons.right, 640 + w / 2.0 + 56, y + 10);
    // The white edge copy is queued first, 2 units up and to the left, so the coloured line lands
    // over its outline.
    queueTextLine(field, StrCode("talk-text-edge"), static_cast<int>(x - 2), static_cast<int>(y - 2), kWhite, text);
    queueTextLine(field, StrCode("talk-text"), static_cast<int>(x), static_cast<int>(y), kTextColour, text);
    const double titleX = SlideTimeline(loadoutState().loadoutSlide).Key(k.before, 1600).Key(k.rest, 640).Value();
    drawLoadoutTitle(field, kConfirmTitleFamily, titleX);
    fonts.endQueuedText();
}
}  // namespace

int loadoutConfirmPanel(ProcessEntryData* entry, DrawField* field, MenuPage, int step, int index) {
    // Notices get 0 and change nothing, because this panel has no cards to send away.
    if (isLoadoutNotice(step)) return 0;
    int result = 0;
    if (isLoadoutPanelActive(entry, step, index)) {
        ButtonPrompt::Request(kPromptStartLabel, StrCode("ok"));
        ButtonPrompt::Request(kPromptBackLabel, StrCode("cancel"));
        // Confirmation is never refused here, so ok alone always answers +1 while the panel is
        // active.
        result = loadoutConfirmOrBack(false);
    }
    if (entry->usability != kPageDeactivated) drawConfirmation(entry, field, index);
    return result;
}
