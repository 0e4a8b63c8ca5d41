/*
 * Shared fixture for the status-panel tests. SetUp puts the game and its player into a fixed
 * state: HUD display level 3 at 1, 10000 HP with nothing changed, and attack level 3. Panel queues
 * the standard status UI on the fixture's field, and the helpers read that field back as jobs or
 * strings. Texts does the string rebuilding; Strings and HasText only reshape its result.
 */
#pragma once
// The status panels' tests: a fresh game object whose player has a plain
// state, the HUD level at 1 and helpers reading back sprites and the texts
// queued as glyph strings. Header-only: only *_test.cpp files are built here.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/base/string_code.h"
#include "game/hud/hud_state.h"
#include "game/hud/status_panel_layout.h"
#include "tests/support/looks_fixture.h"

// A string rebuilt from glyph jobs: the position, colour and scale of its first glyph, and the
// priority layer it was queued on.
struct QueuedText {
    std::string text;
    double x, y;
    int priority;
    int colour;
    double scaleX, scaleY;
};

class HudFixture : public LooksFixture {
protected:
    void SetUp() override;

    Entity& Player() { return live().player; }
    std::vector<CapturedJob> Of(const char* family) const { return CaptureJobs(field_, StrCode(family)); }
    // The strings queued in a glyph family, in queue order.
    std::vector<QueuedText> Texts(const char* family) const;
    std::vector<std::string> Strings(const char* family) const;
    bool HasText(const char* family, const std::string& text) const;
    void Panel(int beat = 1, double scale = 1.0);
    void Clear() { ClearJobs(field_); }
};

inline void HudFixture::SetUp() {
    LooksFixture::SetUp();
    GameControl& g = game();
    // The panel tests start with display level 3 fully up, at 1.0.
    hudState().displayLevel[3] = 1.0;
    g.scenario = 1;
    g.stage = 1;
    g.difficulty = kDifficultyNormal;
    g.characterType = kCharacterFirst;
    g.framesSinceTurn = 30;
    g.turnLimit = 2147483647;
    Entity& p = Player();
    p.reset(1);
    p.flags |= kEntityLive;
    // Current and previous values are equal, so nothing starts out as changed.
    p.hp = p.prevHp = p.maxHp = p.prevMaxHp = 10000;
    p.attackLevel = p.prevAttackLevel = 3;
    p.attackMultiplier = 1.0;
    p.difficulty = kDifficultyNormal;
    p.animWork[3] = 1;
    p.heldItem.clear();
}

inline std::vector<QueuedText> HudFixture::Texts(const char* family) const {
    std::vector<QueuedText> texts;
    QueuedText current{};
    bool open = false;
    const StringCode code = StrCode(family);
    // Walks the priorities in ascending order and each one's jobs in queue order. A string starts
    // at a glyph job of the family and ends at the one flagged lastGlyph, with each glyph's id
    // giving one character. A string whose last glyph never comes is not returned.
    for (size_t p = 0; p < field_.priorities.size(); ++p) {
        for (const DrawJob& j : field_.priorities[p].spriteJobs) {
            if (j.family != code || !j.glyph) continue;
            if (!open) {
                current = QueuedText{"", j.x, j.y, static_cast<int>(p), j.color, j.scaleX, j.scaleY};
                open = true;
            }
            current.text += static_cast<char>(j.id);
            if (j.lastGlyph) {
                texts.push_back(current);
                open = false;
            }
        }
    }
    return texts;
}

inline std::vector<std::string> HudFixture::Strings(const char* family) const {
    std::vector<std::string> out;
    for (const QueuedText& t : Texts(family)) out.push_back(t.text);
    return out;
}

inline bool HudFixture::HasText(const char* family, const std::string& text) const {
    const auto all = Strings(family);
    return std::find(all.begin(), all.end(), text) != all.end();
}

inline void HudFixture::Panel(int beat, double scale) { drawStatusUIStandard(game(), &field_, beat, scale); }
