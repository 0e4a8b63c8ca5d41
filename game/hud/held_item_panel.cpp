/*
 * Draws the held-item panel by queuing every sprite and text for the live player's held item on
 * the given draw field. drawHeldItemPanel places the panel by the player's character kind, then
 * queues the glow, the cooldown rings, the icon, the use marks, the class marks and, for the
 * contract item, its line. The only state kept between calls is the icon's bounce: the shown item
 * code and a frame count in the HUD state. Each call steps that count by one, and a change of item
 * restarts it.
 */
#include "game/hud/held_item_panel.h"

#include <cmath>
#include <numbers>

#include "engine/base/look_basics.h"
#include "engine/base/text_helpers.h"
#include "engine/media/draw_field.h"
#include "engine/media/graph_control.h"
#include "game/hud/hud_state.h"
#include "game/world/entities/entity.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/entities/game_control.h"
#include "game/world/entities/held_item.h"

namespace {

// The icon's tint while the item can't be used.
constexpr int kGrey = 0x999999;
constexpr int kPanelPriority = 8;
constexpr int kTagPriority = 9;

constexpr StringCode kDisc = StrCode("hud-disc");
constexpr StringCode kMarks = StrCode("hud-marks");
constexpr uint64_t kUseLeftMark = 13;
constexpr uint64_t kUseSpentMark = 15;

// The shown item is the code modulo this; no item counts as long settled.
constexpr uint64_t kShownItemModulus = 1000000000ULL;
// Any count from 32 up gives the settled size; 160 is simply well past the bounce.
constexpr int kSettledFrames = 160;
constexpr double kBounceFrames = 32.0;

constexpr StringCode kContractItem = StrCode("thepact");
constexpr StringCode kContractRunKey = StrCode("mpItem_thepact_exec");
// The running contract's pattern word that is 0 or more while it can still
// be extended.
constexpr int kContractExtendWord = 5;
constexpr int kContractBaseLength = 20;

constexpr StringCode kPassiveItems[] = {StrCode("1up"), StrCode("glove"), StrCode("magnet"), kCharmItemCode};
constexpr StringCode kActiveItems[] = {
    StrCode("belt"),    StrCode("belt0"),   StrCode("belt1"),  StrCode("belt2"),   StrCode("belt3"),
    StrCode("meat"),    StrCode("bomb"),    StrCode("pudding"), StrCode("mallet"), StrCode("parasol"),
    kContractItem,      StrCode("orsoline"),  // the doll
};

// Where the panel stands: the flower character's sits 50 px left and 10 px
// lower, without the label.
struct ItemPlace {
    double itemX, labelX;
    int itemY, iconY;
    bool flower;
};

// In both places the label stands 35 px left of the item and the icon 75 px below the item row,
// which follows the layout's slide.
ItemPlace placeOf(const StatusPanelLayout& layout, const Entity& player) {
    ItemPlace p{};
    p.flower = player.characterKind == kCharacterFlower;
    p.itemX = p.flower ? 680.0 : 730.0;
    p.labelX = p.flower ? 645.0 : 695.0;
    p.itemY = static_cast<int>(layout.barY - 10 + layout.slide(0.425)) + (p.flower ? 10 : 0);
    p.iconY = p.itemY + 75;
    return p;
}

// A light and a dark spot circling the icon once every 360 frames.
void drawGlow(DrawField* field, const StatusPanelLayout& layout, const ItemPlace& p, int gameFrame) {
    // gameFrame is taken as degrees, so the pair turns once every 360 frames; only the y radius is
    // scaled by layout.s, so at other scales the path is an ellipse.
    const double a = (gameFrame % 360) * std::numbers::pi / 180.0;
    field->queueSprite({.family = kDisc, .priority = kPanelPriority, .x = p.itemX + 8.0 * std::cos(a),
                        .y = p.iconY + 8.0 * layout.s * std::sin(a), .scaleX = layout.s, .scaleY = layout.s,
                        .originX = 0.5, .originY = 0.5, .blendMode = kBlendAdd, .blendParam = 64,
                        .color = 0xcccccc});
    // Half a turn on, so the dark spot always sits opposite the light one.
    const double b = a + std::numbers::pi;
    field->queueSprite({.family = kDisc, .priority = kPanelPriority, .x = p.itemX + 8.0 * std::cos(b),
                        .y = p.iconY + 8.0 * layout.s * std::sin(b), .scaleX = layout.s, .scaleY = layout.s,
                        .originX = 0.5, .originY = 0.5, .blendMode = kBlendSubtract, .blendParam = 64,
                        .color = 0x2020ff});
}

// A text with a black one-pixel outline: the nine black copies first.
void queueOutlinedTexts(DrawField* field, const char* word, double wordX, double wordY, int wordColour,
                        const char* number, double numberX, double numberY, int numberColour) {
    // Offsets -1..1 on both axes give nine copies, the centre one included, of the word at scale 1
    // and of the number at scale 3.
    for (int i = -1; i <= 1; ++i)
        for (int j = -1; j <= 1; ++j) queueHudWord(field, word, kPanelPriority, wordX + i, wordY + j, 1.0, kBlack);
    for (int i = -1; i <= 1; ++i)
        for (int j = -1; j <= 1; ++j)
            queueHudWord(field, number, kPanelPriority, numberX + i, numberY + j, 3.0, kBlack);
    queueHudWord(field, word, kPanelPriority, wordX, wordY, 1.0, wordColour);
    queueHudWord(field, number, kPanelPriority, numberX, numberY, 3.0, numberColour);
}

// The share of the cooldown already run out, in percent.
double cooldownPercent(int counter, int length) {
    // A zero length shows half the ring instead of dividing by zero; a counter of 3 in a length of
    // 12 gives 100 - 25 = 75.
    const double ratio = length == 0 ? 0.5 : Clamp01(static_cast<double>(counter) / length);
    return 100.0 - 100.0 * ratio;
}

void drawCooldown(DrawField* field, const StatusPanelLayout& layout, const ItemPlace& p, const HeldItem& item) {
    // Queued twice: first a full, dimmer ring at three quarters size as a subtractive backdrop,
    // then the progress ring at full size over it.
    CircularJob ring{};
    ring.family = kDisc;
    ring.priority = kPanelPriority;
    ring.x = p.itemX;
    ring.y = p.iconY;
    ring.originX = ring.originY = 0.5;
    ring.color = 0x666666;
    ring.percentage = 100.0;
    ring.scaleX = ring.scaleY = 0.75 * layout.s;
    ring.blendMode = kBlendPremultSubtract;
    ring.blendParam = 120;
    field->place_circular(ring);
    // The ring glides to the turn's value over 20 frames.
    const double p0 = cooldownPercent(item.useCount, item.cooldownLength);
    const double p1 = cooldownPercent(item.cooldown, item.cooldownLength);
    // The ring moves from the share given by useCount at frame 0 to the share given by cooldown at
    // frame 20.
    ring.percentage = p0 + (p1 - p0) * EaseOutQuad01(layout.frames / 20.0);
    ring.scaleX = ring.scaleY = layout.s;
    ring.blendMode = kBlendPremultAdd;
    ring.blendParam = 160;
    field->place_circular(ring);
    char count[512];
    // %3d pads to three characters, so a cooldown of 7 reads "  7".
    FormatBuffer512(count, "%3d", item.cooldown);
    queueOutlinedTexts(field, "Cooldown", p.labelX, p.iconY + 45, kWhite, count, p.itemX + 10, p.iconY + 40,
                       0xcccccc);
}

void drawUses(DrawField* field, const ItemPlace& p, const HeldItem& item) {
    // One mark per possible use, stacked upward 15 px apart from 30 px below the icon's centre;
    // with 3 uses and 1 left, the lit mark is at iconY + 30 and the spent ones at +15 and +0.
    for (int i = 0; i < item.maxUses; ++i)
        field->queueSprite({.family = kMarks, .id = i < item.usesLeft ? kUseLeftMark : kUseSpentMark,
                            .priority = kPanelPriority, .x = p.itemX + 50.0, .y = p.iconY + 30.0 - 15.0 * i,
                            .originX = 0.5, .originY = 0.5, .blendMode = kBlendAlpha});
}

// The ready mark hops 3 px up and back within the first 5 frames of a turn.
double readyBob(int c) {
    // Up over the first 2.5 frames, then back along a square curve: at c = 4, v = 0.6 and the
    // offset is -3 + 3 x 0.36 = -1.92.
    if (c < 2.5) return -3.0 * EaseOutQuad01(c / 2.5);
    const double v = Clamp01((c - 2.5) / 2.5);
    return -3.0 + 3.0 * v * v;
}

void drawClassMarks(DrawField* field, const StatusPanelLayout& layout, const ItemPlace& p, const HeldItem& item,
                    bool usable) {
    switch (heldItemClassOf(item.code)) {
        case HeldItemClass::kPassive:
            field->queueSprite({.family = StrCode("hud-passive-tag"), .priority = kTagPriority, .x = p.itemX,
                                .y = static_cast<double>(p.iconY + 45), .originX = 0.5, .originY = 0.5,
                                .blendMode = kBlendAlpha});
            return;
        case HeldItemClass::kActive:
            // A spent item also gets the wait mark below this, since usable needs usesLeft other
            // than 0.
            if (item.usesLeft == 0)
                field->queueSprite({.family = StrCode("hud-spent-tag"), .priority = kTagPriority,
                                    .x = p.itemX, .y = static_cast<double>(p.iconY + 50), .scaleX = 0.9,
                                    .scaleY = 0.9, .originX = 0.5, .originY = 0.5, .blendMode = kBlendAlpha});
            if (usable) {
                field->queueSprite({.family = StrCode("hud-ready-mark"), .priority = kTagPriority,
                                    .x = p.itemX, .y = p.iconY - 45 + readyBob(layout.frames), .originX = 0.5,
                                    .originY = 0.5, .blendMode = kBlendAlpha});
            } else {
                field->queueSprite({.family = StrCode("hud-wait-mark"), .priority = kTagPriority,
                                    .x = p.itemX, .y = static_cast<double>(p.iconY - 45), .originX = 0.5,
                                    .originY = 0.5, .blendMode = kBlendAlpha});
            }
            return;
        case HeldItemClass::kOther: return;
    }
}

// What using the contract item would do now: extend the running contract,
// or sign a new one of 20 turns plus the item's extra length.
void drawContractLine(DrawField* field, const ItemPlace& p, const HeldItem& item) {
    // A running contract is the particle found by the contract's run key; with none found, or with
    // its extend word below 0, the line offers a new contract.
    const Entity* running = findParticleByMovement(kContractRunKey);
    char number[512];
    if (running != nullptr && running->moveWork[kContractExtendWord] >= 0) {
        queueHudWord(field, "Time Extend:", kPanelPriority, p.labelX, p.iconY + 45, 1.0, 0xcc0000);
        queueHudWord(field, "+15", kPanelPriority, p.itemX + 10, p.iconY + 40, 3.0, 0xcc0000);
        return;
    }
    // With a tally of 5 this reads " 25".
    FormatBuffer512(number, "%3d", kContractBaseLength + item.tally);
    queueHudWord(field, "Contract:", kPanelPriority, p.labelX, p.iconY + 45, 1.0, 0x990000);
    queueHudWord(field, number, kPanelPriority, p.itemX + 10, p.iconY + 40, 3.0, 0x990000);
}

}  // namespace

HeldItemClass heldItemClassOf(StringCode item) {
    // A linear search, passive list first; a code in neither list is kOther.
    for (StringCode code : kPassiveItems)
        if (code == item) return HeldItemClass::kPassive;
    for (StringCode code : kActiveItems)
        if (code == item) return HeldItemClass::kActive;
    return HeldItemClass::kOther;
}

void drawHeldItemPanel(GameControl& game, DrawField* field, const StatusPanelLayout& layout) {
    // With no field nothing is drawn and the bounce isn't stepped.
    if (field == nullptr) return;
    const Entity& player = game.liveWorld->player;
    const HeldItem& item = player.heldItem;
    const ItemPlace p = placeOf(layout, player);
    // Only the non-flower panel gets the label, placed at the item's x.
    if (!p.flower)
        queueHudLabel(field, {.whiteFamily = StrCode("hud-item-label"), .tintFamily = StrCode("hud-item-label-tint"),
                              .priority = 10, .x = 730.0, .y = static_cast<double>(p.itemY), .scale = layout.s,
                              .originX = 0.5});
    drawGlow(field, layout, p, game.ingameFrame);

    // A new item restarts the bounce: twice the size, wobbling back over 32
    // frames.
    const int shown = static_cast<int>(item.code % kShownItemModulus);
    HudState& hud = hudState();
    // A new shown code restarts the count at 0; the increment below makes the first bounce frame
    // 1.
    if (shown != hud.heldItemShown) hud.heldItemShownFrames = 0;
    // An empty hand is pinned past the bounce on every call, so it always draws at the settled
    // size.
    if (item.code == 0) hud.heldItemShownFrames = kSettledFrames;
    const int n = ++hud.heldItemShownFrames;
    hud.heldItemShown = shown;
    const double t = Clamp01(n / kBounceFrames);
    // The angle grows as 900t + 900t^2 degrees while (1 - t) shrinks the swing: at n = 16, t =
    // 0.5, the angle is 675 degrees with a cosine of about 0.71, so the scale is 2 x s x 1.35.
    // From n = 32 on it stays 2 x s.
    const double wobble = std::cos((900.0 * t + 900.0 * t * t) * std::numbers::pi / 180.0);
    const double iconScale = 2.0 * layout.s * (1.0 + (1.0 - t) * wobble);

    if (item.cooldown > 0 || item.useCount > 0) drawCooldown(field, layout, p, item);
    // usesLeft only has to differ from 0 here.
    const bool usable = item.cooldown <= 0 && item.usesLeft != 0;
    field->queueSprite({.family = hud::kItemIcons, .id = item.code, .priority = kPanelPriority, .x = p.itemX,
                        .y = static_cast<double>(p.iconY), .scaleX = iconScale, .scaleY = iconScale,
                        .originX = 0.5, .originY = 0.5, .blendMode = kBlendAlpha,
                        .color = usable ? kWhite : kGrey});
    drawUses(field, p, item);
    // The flower panel drops the class marks as well as the label.
    if (!p.flower) drawClassMarks(field, layout, p, item, usable);
    // Shown only while cooldown and useCount are both 0 or below, the case where drawCooldown was
    // skipped, so the two never share the text spot below the icon.
    if (item.code == kContractItem && item.cooldown <= 0 && item.useCount <= 0) drawContractLine(field, p, item);
}
