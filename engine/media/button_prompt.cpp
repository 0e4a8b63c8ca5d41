/*
 * Collects the prompts asked for during a frame and draws them once as a row of icons and labels
 * ending at a right edge. Request adds or refreshes a prompt in the shared list; DrawAll groups
 * prompts by label, measures them, eases the background strip's slide and queues the strip, icons
 * and labels on a draw field, then empties the list. Setup fills in the fonts and text holder used
 * for labels and builds the strip screen once.
 */
#include "engine/media/button_prompt.h"

#include "engine/base/look_basics.h"
#include "engine/media/media_parts.h"

#include <algorithm>

#include "engine/base/easing.h"
#include "engine/base/text_draw_param.h"
#include "engine/media/app_class.h"
#include "engine/media/draw_field.h"
#include "engine/media/font_control.h"
#include "engine/media/graph_control.h"
#include "engine/media/input_control.h"
#include "engine/media/primitive.h"
#include "engine/media/text_bundle.h"
#include "kit/graphics.h"

namespace {

// The strip eases towards the width of the fresh prompts (plus a margin)
// while there are any, and away below its hiding point otherwise.
constexpr double kShowMargin = 5.0;
constexpr double kShowRate = 0.3;
constexpr double kHiddenTarget = -21.0;
constexpr double kHideRate = 0.444;
constexpr double kHiddenBelow = -20.0;
constexpr double kSlideEpsilon = 0.5;
constexpr double kStripLead = 10.0;  // the strip reaches this far past the prompts
// Per label group, the room beyond icons and label text; it equals kLabelGap plus kLabelSpace, the
// space DrawAll leaves around each label.
constexpr double kGroupPadding = 16.0;

// The prompts sharing one label, in list order.
struct LabelGroup {
    uint64_t labelCode;
    std::vector<const ButtonPrompt*> nodes;
    int freshNodes = 0;
    int32_t maxLife = 0;
    double width = 0.0;  // the label text's
};

// Alpha from a prompt's life clamped to 0..1: a life of 1 or more gives 255, 0 or less gives 0.
int Alpha(int32_t life) { return static_cast<int>(255.0 * Clamp01(static_cast<double>(life))); }

// Label text in the list's font, with its edge font only when one is set; a label the holder
// lacks, or a list with no holder, is drawn as empty text.
TextDrawParam LabelText(const ButtonPromptList& list, uint64_t labelCode) {
    TextDrawParam text;
    text.Init(list.font, 0.0, 0.0);
    if (list.edgeFont != 0) text.edgeFont = list.edgeFont;
    void* found = list.texts ? list.texts->GetText(labelCode) : nullptr;
    if (found) {
        text.SetCompiledText(static_cast<tt::textframe*>(found));
    } else {
        text.SetText("");  // an unknown label shows as an empty one
    }
    return text;
}

// The label's compiled width in logical pixels; 0 when it cannot be laid out.
double LabelWidth(const TextDrawParam& text, DrawField* field, int priority) {
    // Compiles the text for the field and priority, then returns the line height the font control
    // gives for the compiled string's font slot.
    FontControl& fonts = FontControl::GetInstance();
    return fonts.getLineHeight(fonts.getFontSlot(fonts.compileString(text, field, priority)));
}

}  // namespace

// The instance belongs to the current media parts, so it changes when they do.
ButtonPromptList& ButtonPromptList::GetInstance() { return *CurrentMediaParts().buttonPrompts; }

void ButtonPromptList::Setup() {
    font = StrCode("system-text-small");
    edgeFont = StrCode("system-text-small-edge");
    labelOffsetY = 2;
    slide = 0.0;
    texts = &SystemTextHolder::GetInstance();
    // Fonts and slide are reset on every call, but the strip is built only once; while its sprites
    // are missing or the screen cannot be made, stripScreen stays 0 and a later Setup tries again.
    if (stripScreen != 0) return;

    GraphControl& graphs = GraphControl::GetInstance();
    SpriteEntry* body = graphs.FindSprite(kStripBodyFamily, 0);
    SpriteEntry* cap = graphs.FindSprite(kStripCapFamily, 0);
    if (!body || !cap) return;
    const int width = AppClass::GetInstance().GetScreenWidth();
    const int screen = kit::MakeScreen(width, kStripHeight, true);
    if (screen == -1) return;
    stripScreen = screen;

    const SpriteInfo* bodyInfo = graphs.GetSpriteInfo(body->index);
    const SpriteInfo* capInfo = graphs.GetSpriteInfo(cap->index);
    // The caller's draw state is kept around the strip drawing.
    PushDrawState();
    kit::SetDrawScreen(stripScreen);
    kit::ClearDrawScreen();
    kit::SetDrawBlendMode(kBlendPremultAlpha, 255);
    kit::SetDrawMode(kit::kDrawModeBilinear);
    kit::SetDrawBright(255, 255, 255);
    // The cap is drawn at half width on the left with bilinear filtering, then the body sprite is
    // tiled every 2 pixels from x 20 without filtering, width / 2 + 1 times, so a 640-wide screen
    // gets columns at x 20 to 660.
    if (capInfo) kit::DrawRotaImage3F(0.0f, 1.0f, 0.0f, 0.0f, 0.5, 1.0, 0.0, capInfo->graphHandle, true);
    kit::SetDrawMode(kit::kDrawModeNearest);
    if (bodyInfo) {
        for (int i = 0; i <= width / 2; ++i) kit::DrawImage(20 + 2 * i, 1, bodyInfo->graphHandle, true);
    }
    PopDrawState();
}

void ButtonPrompt::Request(uint64_t labelCode, uint64_t inputCode) {
    for (ButtonPrompt& node : ButtonPromptList::GetInstance().prompts) {
        // One node per label and input pair: asking again in the same frame only refreshes it.
        if (node.labelCode == labelCode && node.inputCode == inputCode) {
            node.life = 2;
            node.fresh = 1;
            return;
        }
    }
    // A new node starts with life 2 and fresh 1.
    ButtonPromptList::GetInstance().prompts.push_back({labelCode, inputCode, 2, 1});
}

void ButtonPrompt::DrawAll(DrawField* field, int32_t priority, double rightX, double y) {
    ButtonPromptList& list = ButtonPromptList::GetInstance();
    std::vector<ButtonPrompt>& nodes = list.prompts;
    // Ageing comes first: a node requested this frame goes from 2 to 1 and stays, and any node at
    // 0 or below is dropped.
    for (ButtonPrompt& node : nodes) --node.life;
    std::erase_if(nodes, [](const ButtonPrompt& node) { return node.life <= 0; });

    std::vector<LabelGroup> groups;
    // Groups follow the order in which their label first appears; a group's nodes keep list order.
    for (const ButtonPrompt& node : nodes) {
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const LabelGroup& g) { return g.labelCode == node.labelCode; });
        if (group == groups.end()) group = groups.insert(groups.end(), LabelGroup{node.labelCode, {}, 0, 0, 0.0});
        group->nodes.push_back(&node);
        if (node.fresh) ++group->freshNodes;
        group->maxLife = std::max(group->maxLife, node.life);
    }

    if (field) {
        double totalWidth = 0.0;
        double freshWidth = 0.0;
        for (LabelGroup& group : groups) {
            group.width = LabelWidth(LabelText(list, group.labelCode), field, priority);
            // Each group takes 25 per icon plus its label width plus 16; only fresh nodes count
            // towards the width the strip slides to. Two fresh icons with a 40-pixel label give 50
            // + 40 + 16 = 106, so the slide eases towards 111.
            totalWidth += ButtonPromptList::kIconAdvance * static_cast<double>(group.nodes.size()) + group.width + kGroupPadding;
            if (group.freshNodes > 0) freshWidth += ButtonPromptList::kIconAdvance * group.freshNodes + group.width + kGroupPadding;
        }

        list.slide = freshWidth > 0.0 ? ApproachByRate(list.slide, freshWidth + kShowMargin, kShowRate, kSlideEpsilon)
                                      : ApproachByRate(list.slide, kHiddenTarget, kHideRate, kSlideEpsilon);
        // The strip is queued only while the slide is above its hiding point; its left end sits
        // kStripLead beyond the visible width.
        if (list.slide > kHiddenBelow) {
            field->queueSprite({.family = GraphCtrl::family_GraphHandle,
                                .id = static_cast<uint64_t>(list.stripScreen), .priority = priority,
                                .x = rightX - list.slide - kStripLead, .y = y, .originY = 0.5});
        }

        // The row starts totalWidth left of rightX, and each group advances by the same amounts
        // summed above, so the last label ends at rightX.
        double x = rightX - totalWidth;
        InputControl& inputs = InputControl::GetInstance();
        for (const LabelGroup& group : groups) {
            for (const ButtonPrompt* node : group.nodes) {
                uint64_t family = 0, id = 0;
                inputs.GetGameInputIcon(node->inputCode, family, id);
                // An input with no icon still takes its 25 pixels, keeping the row equal to the
                // measured width.
                if (family != 0) {
                    field->queueSprite({.family = family, .id = id, .priority = priority, .x = x, .y = y,
                                        .originY = 0.5, .blendParam = Alpha(node->life)});
                }
                x += ButtonPromptList::kIconAdvance;
            }
            TextDrawParam text = LabelText(list, group.labelCode);
            text.SetPosition(x + ButtonPromptList::kLabelGap, y + list.labelOffsetY);
            text.SetAnchor(0.0, 0.5);
            text.SetColor(kWhite, 0);
            // A label fades with the longest-lived prompt of its group.
            text.SetBlend(kBlendPremultAlpha, Alpha(group.maxLife));
            FontControl::GetInstance().drawString(text, field, priority);
            x = x + ButtonPromptList::kLabelGap + group.width + ButtonPromptList::kLabelSpace;
        }
    }

    // The list is emptied on every call, so callers must Request their prompts again each frame to
    // keep them shown.
    for (ButtonPrompt& node : nodes) node.fresh = 0;
    nodes.clear();
}
