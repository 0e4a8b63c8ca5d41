#pragma once
// The frame shared by the configuration screens: a panel drawn over the
// current screen, made of numbered menus of which one runs at a time. The
// frame holds what every menu shares (fonts, colours, the six menu inputs,
// the sounds, the panel width, the timed switch between menus, one cursor
// record per menu, timers and an eased highlight); each configurator says
// what happens on opening, on closing, and how its current menu is drawn
// and driven.
#include <cstdint>
#include <initializer_list>
#include <span>

#include "engine/base/compiled_text.h"
#include "engine/base/string_code.h"

class DrawField;
class TBDataBundle;
struct ButtonPromptList;

class GameConfiguratorBase {
public:
    // The menu inputs, in the order SetMenuInputs takes them.
    enum MenuInput : int {
        kInputUp,
        kInputDown,
        kInputLeft,
        kInputRight,
        kInputOk,
        kInputCancel,
        kMenuInputCount
    };
    // The sound slots.
    enum SoundSlot : int { kCursorSound, kDecideSound, kCancelSound, kExtraSound, kSoundSlotCount };
    // Transition states the frame knows; higher values belong to a menu.
    enum TransitionState : int32_t { kEntering = 0, kShown = 1, kLeaving = 2 };

    // Next menu index: none, or close the configurator.
    static constexpr int32_t kNoNextMenu = -1;
    static constexpr int32_t kCloseConfigurator = 9999;
    static constexpr int kMenuCount = 16;
    static constexpr int kTimerCount = 3;
    // The priority at which Update draws the menus.
    static constexpr int kMenuPriority = 20;
    // Default sound effects of the four slots.
    static constexpr StringCode kMenuCursorSE = 0x0377636d4b78c3e9ULL;
    static constexpr StringCode kMenuDecideSE = 0xbedba2b8eb19f6f2ULL;
    static constexpr StringCode kMenuCancelSE = 0xbf022fc330d3939eULL;
    static constexpr StringCode kPauseSE = 0x7267d4a3d52245a0ULL;

    struct SoundSlotRecord {
        StringCode code;
        double volume;
        double playRate;
    };
    // A menu's own cursor state.
    struct MenuRecord {
        int32_t values[3];
    };
    // Where and how a menu text is drawn, relative to the screen centre.
    struct TextPlacement {
        double x, y;
        double anchorX, anchorY;
        double scale;
        int colour, edgeColour;
        double opacity;
    };
    // Pixels relative to the screen centre.
    struct Rect {
        double left, top, right, bottom;
    };

    GameConfiguratorBase();

    // Stored only while closed.
    void SetMenuInputs(StringCode up, StringCode down, StringCode left, StringCode right, StringCode ok,
                       StringCode cancel);
    void Open();
    // 1 when closed (or closed by this call), 0 while it stays open.
    int Update(DrawField* field);

    bool IsOpen() const { return open; }

    // Whether an input held for `heldFrames` acts this frame: once on the
    // press, and when it repeats (from 41 frames, every 4th).
    static bool ActsOnPress(int heldFrames) { return heldFrames == 1; }
    static bool ActsOnRepeat(int heldFrames) {
        return heldFrames == 1 || (heldFrames >= 41 && heldFrames % 4 == 1);
    }
    // One frame of easing of a highlight value towards its target.
    static double EaseHighlightValue(double current, double target);

    // Written by the hosting page.
    TBDataBundle* texts = nullptr;
    ButtonPromptList* prompts = nullptr;
    int32_t transitionLength = 10;
    StringCode rowFont = 0;
    StringCode rowEdgeFont = 0;
    StringCode smallFont = 0;
    StringCode smallEdgeFont = 0;
    // Zero until the hosting page sets them, as every field the constructor
    // does not name.
    int32_t textColor = 0;
    int32_t textEdgeColor = 0;
    int32_t selectedColor = 0;
    int32_t selectedEdgeColor = 0;
    StringCode menuInputs[kMenuInputCount] = {};
    SoundSlotRecord sounds[kSoundSlotCount];
    int32_t panelWidth = -1;

    bool open = false;
    int32_t menuIndex = 0;
    int32_t nextMenuIndex = 0;  // acted on only with the leaving state, which sets it
    int32_t transitionState = kEntering;
    int32_t frameCounter = 0;
    MenuRecord menuRecords[kMenuCount] = {};
    int32_t menuTimers[kTimerCount] = {};
    Rect highlight = {};
    Rect highlightTarget = {};

protected:
    ~GameConfiguratorBase() = default;

    virtual void OnOpen() = 0;
    virtual void OnClose() = 0;
    // Draws the menu and handles its input; an unknown index draws nothing.
    virtual int DisplayCurrentMenu(int menu, DrawField* field, int priority) = 0;

    // The opacity of the running menu by its transition state; ends the
    // fade-in once it is complete.
    double MenuOpacity();
    bool IsLeaving() const { return transitionState == kLeaving; }
    // Starts the fade-out towards another menu or the closing.
    void LeaveTo(int32_t next);

    int HeldFrames(MenuInput input) const;
    bool Pressed(MenuInput input) const { return ActsOnPress(HeldFrames(input)); }
    bool PressedOrRepeated(MenuInput input) const { return ActsOnRepeat(HeldFrames(input)); }
    void PlaySound(SoundSlot slot) const;
    // A prompt of the input with the label, while a prompt list is set.
    void RequestPrompt(StringCode label, MenuInput input) const;

    double CenterX() const;
    double CenterY() const;
    // The panel at the screen centre, half as high as `halfHeight` x 2.
    void DrawPanel(DrawField* field, int priority, double halfHeight, double opacity) const;
    void DrawHighlight(DrawField* field, int priority, int colour, double opacity) const;

    // A text laid out with the font pair at (centre + x, centre + y); a
    // system text by identifier (nothing when absent) or a plain line.
    void DrawSystemText(DrawField* field, int priority, StringCode font, StringCode edgeFont, StringCode id,
                        const TextPlacement& at, std::initializer_list<tt::FormatArg> args = {}) const;
    void DrawPlainText(DrawField* field, int priority, StringCode font, StringCode edgeFont, const char* line,
                       const TextPlacement& at) const;

private:
    void EaseHighlight();
};
