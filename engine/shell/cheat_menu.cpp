/*
 * Runs the debug cheat menu: a tree of entries under "root", built with AddEntry and AddToggle and
 * opened by a registered input. The menu runs in a loop of its own that blocks the game until
 * Escape or pad Start closes it. While it is open, the music layers that were playing are stopped;
 * on closing they resume with their start times shifted. Each frame counts key-down frames, draws
 * the current node's page and applies the keys. Choosing a leaf flips its state: toggles keep that
 * state, while IsActive clears a command's state the first time it reports it.
 */
#include "engine/shell/cheat_menu.h"

#include <algorithm>
#include <cstdio>

#include "engine/base/log.h"
#include "engine/base/look_basics.h"
#include "engine/media/app_class.h"
#include "engine/media/font_control.h"
#include "engine/media/game_input.h"
#include "engine/media/input_control.h"
#include "engine/media/sound_control.h"
#include "engine/shell/engine.h"
#include "kit/font.h"
#include "kit/graphics.h"
#include "kit/input.h"
#include "kit/shapes.h"
#include "kit/sound.h"
#include "kit/time.h"
#include "kit/window.h"

namespace {

// Kit key codes the menu reads.
constexpr int kKeyEscape = 1;
// Digit1 to Digit0 are consecutive codes, so the digit loop maps keys 1 to 9 onto rows 0 to 8 and
// key 0 onto row 9, which is labelled "0.".
constexpr int kKeyDigit1 = 2;   // Digit1..Digit9 are 2..10
constexpr int kKeyDigit0 = 11;
constexpr int kKeyZ = 44;
constexpr int kKeyX = 45;
constexpr int kKeySpace = 57;
constexpr int kKeyUp = 200;
constexpr int kKeyLeft = 203;
constexpr int kKeyRight = 205;
constexpr int kKeyDown = 208;

constexpr unsigned kYellow = 0xffff00;
constexpr unsigned kPanelColour = 0x228866;
constexpr int kBlendFull = 255;
constexpr int kBlendMissingPage = 120;
constexpr double kTextScale = 2.0;
constexpr int kRowHeight = 18;

// Pad 1's buttons and the keys they stand for.
struct PadKey {
    int button;
    int key;
};
// Pad A stands for Z (choose), B for X (back) and Start for Escape (close). A pad button can only
// add to its key's state, never clear it.
constexpr PadKey kPadKeys[] = {
    {kit::kXInputDpadUp, kKeyUp},       {kit::kXInputDpadDown, kKeyDown}, {kit::kXInputDpadLeft, kKeyLeft},
    {kit::kXInputDpadRight, kKeyRight}, {kit::kXInputA, kKeyZ},           {kit::kXInputB, kKeyX},
    {kit::kXInputStart, kKeyEscape},
};

void Text(int x, int y, unsigned colour, int font, const char* text) {
    kit::DrawExtendString(static_cast<float>(x), static_cast<float>(y), kTextScale, kTextScale, text, colour, font);
}

// Where the music stood when the menu opened.
struct HeldMusic {
    int64_t pauseTime = 0;
    // Records which layers this menu stopped, so that only those are resumed.
    bool stopped[SoundControl::kLayerCount] = {};
};

// The kit handle of the BGM on a layer, when the layer holds a known one.
int LayerHandle(const SoundControl& sound, int layer) {
    const StringCode key = sound.bgmLayers[layer].key;
    // Key 0 means the layer holds no BGM, and -1 stands for no handle.
    if (key == 0) return -1;
    const auto info = sound.bgmInfo.find(key);
    return info == sound.bgmInfo.end() ? -1 : info->second.handle;
}

HeldMusic HoldMusic() {
    SoundControl& sound = SoundControl::GetInstance();
    HeldMusic held;
    // 0 means "not paused" to the sound manager, so a menu opened at the
    // clock's very start still counts as a pause.
    held.pauseTime = std::max<int64_t>(kit::NowUs(), 1);
    sound.menuPauseTime = held.pauseTime;
    for (int layer = 0; layer < SoundControl::kLayerCount; ++layer) {
        const int handle = LayerHandle(sound, layer);
        // Layers that were not playing are left untouched and are not restarted when the menu
        // closes.
        if (handle == -1 || kit::IsSoundPlaying(handle) != 1) continue;
        kit::StopSound(handle);
        held.stopped[layer] = true;
    }
    return held;
}

// Plays the held layers on from where they stopped; their start times move
// by the time the menu was open, so the song position runs on without a jump.
void ReleaseMusic(const HeldMusic& held) {
    SoundControl& sound = SoundControl::GetInstance();
    // Example: if the menu opened at 5,000,000 us and closed at 8,000,000 us, each held layer's
    // start time moves 3,000,000 us later.
    const int64_t openFor = kit::NowUs() - held.pauseTime;
    for (int layer = 0; layer < SoundControl::kLayerCount; ++layer) {
        if (!held.stopped[layer]) continue;
        const int handle = LayerHandle(sound, layer);
        if (handle != -1) kit::PlaySound(handle, kit::PlayType::Loop, false);
        sound.bgmLayers[layer].startTime += openFor;
    }
    sound.menuPauseTime = 0;
}

}  // namespace

// Every menu hangs off "root", so root is added before any other entry.
CheatMenu::CheatMenu() { AddRoot(); }

CheatMenu& CheatMenu::GetInstance() { return Engine::Current().cheatMenu; }

void CheatMenu::AddRoot() { AddEntry("root", nullptr, "root", "this should not be seen"); }

void CheatMenu::AddEntry(const char* key, const char* parentKey, const char* label, const char* description) {
    CheatEntry entry;
    entry.code = StrCode(key);
    entry.label = label ? label : "";
    entry.description = description ? description : "";
    // The parent must already exist for the child to be listed. Otherwise the entry keeps the
    // parent code but appears in no menu.
    if (parentKey != nullptr) {
        entry.parentCode = StrCode(parentKey);
        const auto parent = entries.find(entry.parentCode);
        if (parent != entries.end()) {
            std::vector<StringCode>& siblings = parent.value().children;
            siblings.push_back(entry.code);
            // Positions count from 1 among siblings; GoToParent subtracts 1 to put the cursor back
            // on the submenu's row.
            entry.position = static_cast<int>(siblings.size());
        }
    }
    // Adding the same key again lists it a second time under its parent and replaces the stored
    // entry.
    entries[entry.code] = std::move(entry);
}

void CheatMenu::AddToggle(const char* key, const char* parentKey, const char* label, const char* description) {
    AddEntry(key, parentKey, label, description);
    // This lookup cannot miss, because AddEntry has just stored the key.
    entries.find(StrCode(key)).value().toggleable = true;
}

bool CheatMenu::IsActive(StringCode code) {
    CheatMenu& menu = GetInstance();
    // Nothing is active unless the menu is enabled and either it was open this frame or some
    // toggle is on. Outside such frames, a pending command waits.
    if (!menu.enabled || !(menu.delivered || menu.anyToggleOn)) return false;
    const auto found = menu.entries.find(code);
    if (found == menu.entries.end()) return false;
    CheatEntry& entry = found.value();
    // Toggles report their state and keep it. Commands report once and are then cleared, so a
    // second query in the same frame gives false.
    if (entry.toggleable) return entry.state;
    if (!entry.state) return false;
    entry.state = false;
    return true;
}

void CheatMenu::RegisterOpenInput(int32_t inputId) {
    enabled = true;
    GameInput* input = InputControl::GetInstance().RegisterDefault("corelibcheat-open-menu", inputId);
    input->logActivity = 1;
}

void CheatMenu::CheckMenuKey() {
    if (!enabled) return;
    // delivered is reset each frame before the check, so it is true only in the frame in which the
    // menu was open.
    delivered = false;
    if (InputControl::GetInstance().GetDownFrames(kOpenInputCode) > 0) {
        Log::Info("CheckMenuKey", "Opened cheatmenu.");
        OpenCheatMenu();
        Log::Info("CheckMenuKey", "Closed cheatmenu.");
    }
}

const CheatEntry* CheatMenu::FindEntry(StringCode code) const {
    const auto found = entries.find(code);
    return found == entries.end() ? nullptr : &found->second;
}

namespace {

using Entries = tsl::robin_map<StringCode, CheatEntry>;

// Where the menu stands: the listed node, its page and the cursor row.
struct MenuPosition {
    // A fresh position is made on every opening, so the menu always starts at the root's first
    // page and first row.
    StringCode node = CheatMenu::kRootCode;
    int page = 0;
    int cursor = 0;
};

// The page of the listed node shown this frame.
struct ShownPage {
    const CheatEntry* here;
    int page;
    int pages;
    int rowsOnPage;
    bool hasPrevious;
    bool hasNext;
};

// Presses and auto-repeats of the keys, from their down-frame counts.
struct MenuKeys {
    const int* frames;
    bool pressed(int key) const { return frames[key] == 1; }
    bool repeating(int key) const {
        const int n = frames[key];
        // Repeating fires on the first frame down and then, once the key has been held past
        // kRepeatDelay frames, on every frame whose count modulo kRepeatPeriod equals
        // kRepeatPhase.
        return n == 1 || (n > CheatMenu::kRepeatDelay && n % CheatMenu::kRepeatPeriod == CheatMenu::kRepeatPhase);
    }
};

// Counts the frames each key has been down: the keyboard, with pad 1
// standing in for a few of them.
void CountKeyFrames(int* keyFrames) {
    uint8_t keys[kit::kKeyCount] = {};
    kit::GetKeyboardState(keys);
    kit::XInputState pad{};
    if (kit::GetPadXInputState(1, &pad) == 0) {
        for (const PadKey& p : kPadKeys) keys[p.key] |= pad.buttons[p.button];
    }
    // A held key counts up each frame and a released one drops to 0. keyFrames_ is kept between
    // openings.
    for (int key = 0; key < kit::kKeyCount; ++key) keyFrames[key] = keys[key] ? keyFrames[key] + 1 : 0;
}

// The current node's page (the root's when the node went missing), with the
// page number clamped into its pages.
ShownPage PageOf(const Entries& entries, MenuPosition& at) {
    auto current = entries.find(at.node);
    // The constructor adds root, so this fallback lookup finds it.
    if (current == entries.end()) current = entries.find(CheatMenu::kRootCode);
    const CheatEntry& here = current->second;
    const int childCount = static_cast<int>(here.children.size());
    // Pages round up: 23 children at 10 a page give 3 pages. With no children, pages is 0, so the
    // page clamps to 0 with no rows and no arrows.
    const int pages = (childCount + CheatMenu::kRowsPerPage - 1) / CheatMenu::kRowsPerPage;
    at.page = std::max(0, std::min(at.page, pages - 1));
    // Example: page index 2 of those 23 children shows 23 - 20 = 3 rows.
    const int rowsOnPage = std::clamp(childCount - at.page * CheatMenu::kRowsPerPage, 0, CheatMenu::kRowsPerPage);
    return ShownPage{&here, at.page, pages, rowsOnPage, at.page > 0, at.page < pages - 1};
}

void DrawPanelAndTitle(const ShownPage& view, int cursor, int font, int cx, int cy) {
    char line[512];
    kit::ClearDrawScreen();
    kit::SetDrawBlendMode(kBlendPremultAlpha, kBlendFull);
    kit::DrawBox(cx - 300, cy - 220, cx + 300, cy + 100, kPanelColour, true);
    kit::DrawBox(cx - 350, cy + 120, cx + 350, cy + 180, kPanelColour, true);
    Text(cx - 290, cy - 215, kWhite, font, "Debug cheat menu");
    std::snprintf(line, sizeof line, "%s (page %d/%d)", view.here->label.c_str(), view.page + 1, view.pages);
    Text(cx - 290, cy - 195, kWhite, font, line);
    Text(cx - 285, cy + kRowHeight * cursor - 160, kWhite, font, ">");
    // The marker and box follow the cursor row, which may be a page-arrow row below the children.
    kit::DrawBox(cx - 300, cy + kRowHeight * cursor - 151, cx + 300, cy + kRowHeight * cursor - 134, kWhite, false);
}

// One numbered row a child: toggles with their state, submenus with "...".
void DrawChildRows(const Entries& entries, const ShownPage& view, int font, int cx, int cy) {
    char line[512];
    for (int r = 0; r < view.rowsOnPage; ++r) {
        const auto child = entries.find(view.here->children[view.page * CheatMenu::kRowsPerPage + r]);
        if (child == entries.end()) continue;
        const CheatEntry& c = child->second;
        const int y = cy - 160 + kRowHeight * r;
        // Toggles that are on, and commands still pending, are drawn in yellow.
        const unsigned colour = c.state ? kYellow : kWhite;
        std::snprintf(line, sizeof line, "%d.", (r + 1) % 10);
        Text(cx - 255, y, colour, font, line);
        if (c.toggleable)
            std::snprintf(line, sizeof line, "%s (%s)", c.label.c_str(), c.state ? "ON" : "OFF");
        else if (!c.children.empty())
            std::snprintf(line, sizeof line, "%s...", c.label.c_str());
        else
            std::snprintf(line, sizeof line, "%s %s", c.label.c_str(), c.state ? "(active)" : "");
        Text(cx - 210, y, colour, font, line);
    }
}

// The description of the child under the cursor, a line a row.
void DrawDescription(const Entries& entries, const ShownPage& view, int cursor, int font, int cx, int cy) {
    if (cursor >= view.rowsOnPage) return;
    const auto child = entries.find(view.here->children[view.page * CheatMenu::kRowsPerPage + cursor]);
    if (child == entries.end()) return;
    const CheatEntry& c = child->second;
    char line[512];
    size_t start = 0;
    // The loop runs while start is within the text, so an empty description still draws one line
    // ("toggleable: " alone for a toggle). A trailing line feed adds an empty last line.
    for (int k = 0; start <= c.description.size(); ++k) {
        size_t end = c.description.find('\n', start);
        if (end == std::string::npos) end = c.description.size();
        const std::string part = c.description.substr(start, end - start);
        std::snprintf(line, sizeof line, "%s%s", k == 0 && c.toggleable ? "toggleable: " : "", part.c_str());
        Text(cx - 330, cy + 125 + kRowHeight * k, kWhite, font, line);
        start = end + 1;
    }
}

// The page arrows, dimmed where there is no such page.
void DrawPageArrows(const ShownPage& view, int font, int cx, int cy) {
    kit::SetDrawBlendMode(kBlendPremultAlpha, view.hasPrevious ? kBlendFull : kBlendMissingPage);
    Text(cx - 255, cy + 38, kWhite, font, "<= : previous page");
    kit::SetDrawBlendMode(kBlendPremultAlpha, view.hasNext ? kBlendFull : kBlendMissingPage);
    Text(cx - 255, cy + 56, kWhite, font, "=> : next page");
    kit::SetDrawBlendMode(kBlendPremultAlpha, kBlendFull);
}

// Up and down move the cursor over the rows drawn this frame, wrapping and
// skipping the rows it may not rest on.
void MoveCursor(const MenuKeys& keys, const ShownPage& view, MenuPosition& at) {
    // Rows between the last child and the page-arrow rows are never selectable, and an arrow row
    // is selectable only while its page exists.
    bool selectable[CheatMenu::kCursorRows] = {};
    for (int r = 0; r < view.rowsOnPage; ++r) selectable[r] = true;
    selectable[CheatMenu::kPreviousPageRow] = view.hasPrevious;
    selectable[CheatMenu::kNextPageRow] = view.hasNext;
    // The search continues in the direction the cursor moved. Pressing Up and Down together leaves
    // the cursor where it was but searches upward.
    int direction = 1;
    if (keys.repeating(kKeyUp)) {
        --at.cursor;
        direction = -1;
    }
    if (keys.repeating(kKeyDown)) ++at.cursor;
    auto wrap = [](int row) { return ((row % CheatMenu::kCursorRows) + CheatMenu::kCursorRows) % CheatMenu::kCursorRows; };
    at.cursor = wrap(at.cursor);
    // The bounded search ends even when no row is selectable, leaving the cursor on an
    // unselectable row.
    for (int step = 0; step < CheatMenu::kCursorSearchSteps && !selectable[at.cursor]; ++step)
        at.cursor = wrap(at.cursor + direction);
}

// Choosing a row flips a toggle or command, or opens a submenu.
void ChooseRow(Entries& entries, MenuPosition& at, int row) {
    const auto node = entries.find(at.node);
    if (node == entries.end()) return;
    const size_t index = static_cast<size_t>(at.page * CheatMenu::kRowsPerPage + row);
    if (index >= node->second.children.size()) return;
    const StringCode code = node->second.children[index];
    const auto child = entries.find(code);
    if (child == entries.end()) return;
    CheatEntry& c = child.value();
    // An entry without children is a leaf: a toggle flips on or off, and a command becomes pending
    // or is cancelled.
    if (c.children.empty()) {
        c.state = !c.state;
    } else {
        // Opening a submenu keeps the page number; PageOf clamps it into the new node's pages on
        // the next frame.
        at.node = code;
        at.cursor = 0;
    }
}

// Back to the parent, with the cursor on the submenu just left.
void GoToParent(const Entries& entries, MenuPosition& at) {
    const auto node = entries.find(at.node);
    // At the root, whose parent code is 0, X does nothing.
    if (node != entries.end() && node->second.parentCode != 0) {
        at.cursor = node->second.position - 1;
        at.node = node->second.parentCode;
    }
}

void HandleMenuKeys(Entries& entries, const MenuKeys& keys, const ShownPage& view, MenuPosition& at) {
    // Page keys act only on their first frame down, and PageOf clamps the page on the next frame.
    if (keys.pressed(kKeyLeft)) --at.page;
    if (keys.pressed(kKeyRight)) ++at.page;
    MoveCursor(keys, view, at);
    if (keys.pressed(kKeySpace) || keys.pressed(kKeyZ)) {
        if (at.cursor < CheatMenu::kRowsPerPage)
            ChooseRow(entries, at, at.cursor);
        else if (at.cursor == CheatMenu::kPreviousPageRow)
            --at.page;
        else if (at.cursor == CheatMenu::kNextPageRow)
            ++at.page;
    }
    // Digit keys choose a row without moving the cursor, and ChooseRow ignores rows past the
    // page's children.
    for (int key = kKeyDigit1; key <= kKeyDigit0; ++key) {
        if (keys.pressed(key)) ChooseRow(entries, at, key - kKeyDigit1);
    }
    if (keys.pressed(kKeyX)) GoToParent(entries, at);
}

}  // namespace

void CheatMenu::OpenCheatMenu() {
    if (!enabled) return;
    delivered = true;
    // The draw target is restored at the end, so the game's drawing setup survives the menu.
    const int previousTarget = kit::GetDrawScreen();
    kit::SetDrawScreen(kit::kBackBuffer);
    const int font = FontControl::GetInstance().getFontHandle("debug");  // -1: the kit's default font
    const AppClass& app = AppClass::GetInstance();
    const int cx = app.GetWindowWidth() / 2;
    const int cy = app.GetWindowHeight() / 2;
    const HeldMusic held = HoldMusic();
    const MenuKeys keys{keyFrames_};
    MenuPosition at;

    // The loop ends when Escape is pressed or when ProcessMessage reports non-zero.
    while (kit::ProcessMessage() == 0) {
        CountKeyFrames(keyFrames_);
        if (keys.pressed(kKeyEscape)) break;
        const ShownPage view = PageOf(entries, at);
        DrawPanelAndTitle(view, at.cursor, font, cx, cy);
        DrawChildRows(entries, view, font, cx, cy);
        DrawDescription(entries, view, at.cursor, font, cx, cy);
        DrawPageArrows(view, font, cx, cy);
        // Keys are applied after drawing, so their effect shows on the next frame.
        HandleMenuKeys(entries, keys, view, at);
        kit::ScreenFlip();
        kit::WaitUs(kMenuFrameUs);
    }

    // This is recomputed on close so that IsActive can keep reporting toggles in later frames,
    // when delivered is false.
    anyToggleOn = std::any_of(entries.begin(), entries.end(),
                              [](const auto& e) { return e.second.toggleable && e.second.state; });
    ReleaseMusic(held);
    // Keys pressed inside the menu must not reach the game.
    InputControl& input = InputControl::GetInstance();
    input.UpdateInputs(1.0, "OpenCheatMenu, post-close 1");
    input.UpdateInputs(1.0, "OpenCheatMenu, post-close 2");
    kit::SetDrawScreen(previousTarget);
}
