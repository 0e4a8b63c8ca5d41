#pragma once
// The game-over screen, run every frame while the player is knocked out: the
// defeat animation, the menu of ways to go on (restarts, a new game, back to
// the title or the training menu, the boss-rush retry), the help items
// offered after repeated defeats in one stage, and at the end the save files
// written and the run restarted or left. Its state lives in the player's
// animation work area, so a restored or reset player starts it afresh.
#include <cstdint>

#include "engine/base/string_code.h"

class DrawField;
struct Entity;

void gameOverScreen(DrawField* field, int32_t characterType);

// Where the screen keeps its state: words of the player's animation work
// area that nothing else touches while the player is knocked out (the turn
// writes its graze preview into word 10, the status panel reads word 3 and
// the defeat animation keeps its counter in word 19).
enum GameOverWork : int32_t {
    kGameOverFlash = 4,         // frames of the white flash after a help item, 100 down to 0
    kGameOverConfirm = 5,       // frames ok or charge has been held; 0 after a cursor move
    kGameOverBoost = 6,         // which help items changed the player (0..9)
    kGameOverFrame = 7,         // frames since the knock-out (back to 1 after a help item)
    kGameOverPanel = 8,         // visibility of the snapshot panels and slots: 0..15, or 100
    kGameOverPreview = 9,       // frames the help-item preview has run
    kGameOverCursor = 11,       // the highlighted menu row
    kGameOverAction = 12,       // the confirmed row's action, -1 none
    kGameOverItemCursor = 13,   // the highlighted help-item slot (0..3)
    kGameOverChosenItem = 14,   // the slot in use, -1 none
    kGameOverKnockoutStage = 15,  // the game's stage at the knock-out
    kGameOverKnockoutBoss = 16,   // 1 when the boss-start snapshot existed then
    kGameOverPhase = 17,
    kGameOverPhaseFrames = 18,
};
inline constexpr GameOverWork kGameOverWords[] = {
    kGameOverFlash,  kGameOverConfirm,     kGameOverBoost,         kGameOverFrame,        kGameOverPanel,
    kGameOverPreview, kGameOverCursor,     kGameOverAction,        kGameOverItemCursor,   kGameOverChosenItem,
    kGameOverKnockoutStage, kGameOverKnockoutBoss, kGameOverPhase, kGameOverPhaseFrames,
};

enum GameOverPhase : int32_t {
    kGameOverDefeat = 0,        // the defeat animation
    kGameOverMenu = 1,
    kGameOverLeaving = 2,
    kGameOverItemMenu = 3,
    kGameOverItemMenuClosing = 4,
    kGameOverItemInUse = 5,
    kGameOverBossRushMenu = 6,
    kGameOverLeavingBossRush = 7,
};

enum GameOverAction : int32_t {
    kGameOverNoAction = -1,
    kGameOverRestartBoss = 0,
    kGameOverRestartStage = 1,
    kGameOverNewGame = 2,
    kGameOverToTitle = 3,
    kGameOverUseItem = 4,
    kGameOverRetryBossRush = 5,
};

// Kinds of help-item slot.
enum HelpItemKind : uint64_t {
    kHelpItemUsed = 0,
    kHelpItemOwn = 1,          // the character's own item: more max HP and a heal
    kHelpItemPower = 2,        // three attack levels
    kHelpItemMultiplier = 4,   // half an attack multiplier more
};

// The help items' codes: each character's own item, the power and multiplier
// items, and the code a used slot takes. They also name the slot icons and
// the "HELPITEM_NAME_" texts.
inline constexpr StringCode kHelpItemFirstCharacter = StrCode("helpItemHeart");
inline constexpr StringCode kHelpItemFlowerCharacter = StrCode("helpItemBloom");
inline constexpr StringCode kHelpItemPowerCode = 0x2B5F5;
inline constexpr StringCode kHelpItemMultiplierCode = 0x2B5E3;
inline constexpr StringCode kHelpItemUsedCode = StrCode("helpItemUsed");

inline constexpr int kGameOverMaxRows = 5;
inline constexpr int kHelpItemSlots = 4;

// One offer of the help items.
struct HelpItemSlot {
    StringCode code;
    uint64_t kind;  // 0 = used
};

// The help items the screen offers once a stage has defeated the player
// often enough: offered (once for the whole process), one still to use, the
// item menu seen, and the four slots. The game's owner holds one.
struct HelpItemOffer {
    uint8_t offered{};
    uint8_t available{};
    uint8_t menuSeen{};
    HelpItemSlot items[kHelpItemSlots]{};
};
HelpItemOffer& helpItemOffer();

// One menu row as built this frame.
struct GameOverRow {
    StringCode text;       // its system text
    const char* label;     // its English label
    int32_t action;        // a GameOverAction
    int32_t hold;          // frames ok must be held; 0 acts on the press
};

// The rows of the menu (phase 1) or of the boss-rush menu (phase 6) for the
// player's game-over state; their count.
int gameOverRows(const Entity& player, GameOverRow rows[kGameOverMaxRows]);

// The look of the screen for this frame, from the player's game-over state:
// the light and the lamp over the player at (playerX, playerY), drawn before
// the player; then the titles, the rows, the snapshot panels and the slots.
void drawGameOverLight(DrawField* field, const Entity& player, double playerX, double playerY);
void drawGameOverMenu(DrawField* field, const Entity& player);

// Row texts, subtitles and the other system texts of the screen.
inline constexpr StringCode kGameOverTextRestartBoss = StrCode("GAMEOVER_ROW_RESTART_BOSS");
inline constexpr StringCode kGameOverTextRestartStage = StrCode("GAMEOVER_ROW_RESTART_STAGE");
inline constexpr StringCode kGameOverTextNewGame = StrCode("GAMEOVER_ROW_NEW_GAME");
inline constexpr StringCode kGameOverTextToTitle = StrCode("GAMEOVER_ROW_TO_TITLE");
inline constexpr StringCode kGameOverTextUseItem = StrCode("GAMEOVER_ROW_USE_ITEM");
inline constexpr StringCode kGameOverTextRetryBossRush = StrCode("GAMEOVER_ROW_RETRY_BOSSRUSH");
inline constexpr StringCode kGameOverTextToTrainingMenu = StrCode("GAMEOVER_ROW_TO_TRAINING_MENU");
inline constexpr StringCode kGameOverTextSubtitle = StrCode("GAMEOVER_SUBTITLE");
inline constexpr StringCode kGameOverTextSubtitleBossRush = StrCode("GAMEOVER_SUBTITLE_BOSSRUSH");
inline constexpr StringCode kGameOverTextCursor = StrCode("GAMEOVER_CURSOR");
inline constexpr StringCode kGameOverTextCountdown = StrCode("GAMEOVER_COUNTDOWN");
inline constexpr StringCode kGameOverTextHoldHint = StrCode("GAMEOVER_HOLD_HINT");
inline constexpr StringCode kGameOverTextKindUsed = StrCode("GAMEOVER_KIND_USED");
inline constexpr StringCode kGameOverTextKindOwn = StrCode("GAMEOVER_KIND_OWN");
inline constexpr StringCode kGameOverTextKindPower = StrCode("GAMEOVER_KIND_POWER");
inline constexpr StringCode kGameOverTextKindMultiplier = StrCode("GAMEOVER_KIND_MULTIPLIER");
// The use-item prompt label (move, confirm, hold and back are the pause's).
inline constexpr StringCode kGameOverPromptUseItem = StrCode("GAMEOVER_PROMPT_USE_ITEM");

// Sprites: the lamp (id 0 dark, 1 lit), the "Use an item" badge, the
// help-item icons (id: the item code), the ring gauge, the HP and attack icons.
inline constexpr StringCode kGameOverLampSprite = StrCode("gameover-lamp");
inline constexpr StringCode kGameOverBadgeSprite = StrCode("gameover-badge");
inline constexpr StringCode kGameOverHelpIconSprite = StrCode("gameover-helpitem");
inline constexpr StringCode kGameOverRingSprite = StrCode("gameover-ring");
inline constexpr StringCode kGameOverHpIconSprite = StrCode("gameover-hp-icon");
inline constexpr StringCode kGameOverAttackIconSprite = StrCode("gameover-attack-icon");
