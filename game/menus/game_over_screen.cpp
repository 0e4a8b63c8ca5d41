/*
 * Runs the game-over screen one frame at a time and keeps all of its state in words of the
 * player's animWork. gameOverScreen clears those words on the first call after a knock-out, counts
 * frames, advances the phase's timing and the panel, draws, and then reads input for the current
 * phase. The phases run from the defeat scene to the menu (or the boss-rush menu) at frame 160. A
 * confirmed row leads to the item menu or to a leaving phase. After 25 leaving frames, actOnChoice
 * writes the save files and restarts or goes back to the title. Help items change both start
 * snapshots in GameControl and the boost word, and the boost word picks the defeat scene's
 * variant.
 */
#include "game/menus/game_over_screen.h"

#include <algorithm>

#include "engine/base/easing.h"
#include "engine/base/save_file_handler.h"
#include "engine/base/string_code.h"
#include "engine/media/button_prompt.h"
#include "engine/media/input_control.h"
#include "engine/media/sound_control.h"
#include "game/hud/hud_state.h"
#include "game/menus/menu_codes.h"
#include "game/menus/menu_page.h"
#include "game/menus/pause_menu.h"
#include "game/menus/prompt_labels.h"
#include "game/player/doll_and_contract.h"
#include "game/player/player_defeat.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/entities/game_control.h"
#include "game/world/progress/training_stats.h"
#include "game/world/run/game_flow.h"

namespace {
constexpr int kGameOverMenuFrame = 160;        // the menu comes in on this frame
constexpr int kGameOverClearFrame = 100;       // phase-0 frame that stops the music and clears the field
constexpr int kGameOverActFrame = 25;          // acting once the phase frames exceed it
constexpr int kGameOverItemCloseFrames = 10;
constexpr int kGameOverItemApplyFrame = 15;
// Confirm has to reach exactly this count on an unused slot to use it.
constexpr int kGameOverItemHoldFrames = 45;
// The stage restart needs this hold only when a boss restart row is listed above it.
constexpr int kGameOverRestartHold = 32;
constexpr int kGameOverLongHold = 40;
// The boss rush is the training run on this stage number.
constexpr int kGameOverBossRushStage = 99;
constexpr int kGameOverHelpDefeats = 3;        // stage defeats that bring the help items
constexpr int kGameOverFadeFrames = 45;
constexpr int kGameOverDisplayFrames = 60;
constexpr int kGameOverPositionFrames = 5;
// While the item menu opens, the panel word climbs to here and stays.
constexpr int kGameOverPanelHeld = 15;         // the panel's shown level
constexpr int kGameOverPanelJump = 50;         // from here the panel is at once fully shown
constexpr int kGameOverPanelFull = 100;
constexpr int kGameOverFlashFrames = 100;
constexpr double kGameOverCentreX = 225.0;     // screen x the view puts the player on
// Passed to moveFieldOriginX, with kGameOverOriginFrames, to move the view toward the player.
constexpr double kGameOverOriginTolerance = 0.5;
constexpr int kGameOverOriginFrames = 30;
constexpr int kGameOverMaxHpGain = 1000;       // thousandths: one whole HP
constexpr int kGameOverAttackGain = 3;
constexpr double kGameOverMultiplierGain = 0.5;

int32_t* work(Entity& p) { return p.animWork; }

bool gameOverInBossRush(const GameControl& g) { return g.training && g.trainingStage == kGameOverBossRushStage; }

// Either button counts, and the hold goes on for as long as one of them is down.
bool confirmHeld() {
    InputControl& input = InputControl::GetInstance();
    return input.GetDownFrames(StrCode("ok")) >= 1 || input.GetDownFrames(StrCode("charge")) >= 1;
}

// True only on the first frame a button is down, so holding it does not repeat the action.
bool gameOverPressed(const char* name) { return InputControl::GetInstance().GetDownFrames(StrCode(name)) == 1; }

// The whole block starts from zero at each knock-out: the player's live
// drawing uses some of the same words.
void startGameOverState(Entity& p) {
    for (GameOverWork word : kGameOverWords) p.animWork[word] = 0;
}

void fadeOutEveryLayer() {
    // Every music layer fades to silence over 45 frames; the music stops outright at the field
    // clear.
    SoundControl& sound = SoundControl::GetInstance();
    for (int layer = 0; layer < SoundControl::kLayerCount; ++layer)
        sound.ChangeBGMVolume(layer, 0.0, kGameOverFadeFrames);
}

void clearSectionCounters(GameControl& g) {
    g.missCountingOn = 0;
    g.sectionTurns = 0;
    g.sectionHitTurns = 0;
    g.sectionMissedBeats = 0;
}

// A knocked-out training attempt is recorded and closed as failed.
void closeTrainingAttempt(GameControl& g) {
    // The section is recorded first; then the counters are cleared and the attempt is closed as
    // failed, with the current boss and section reset.
    TrainingStats& stats = TrainingStats::GetInstance();
    stats.recordSection();
    clearSectionCounters(g);
    stats.closeAttempt(false);
    stats.currentBoss = 0;
    stats.currentSection = 0;
    clearSectionCounters(g);
}

// Handed out once per process, after repeated defeats in one stage.
void offerHelpItems(GameControl& g, int32_t characterType) {
    HelpItemOffer& offer = helpItemOffer();
    // The ice character never gets items. The offer also needs three defeats in the stage and no
    // earlier offer in this process.
    if (characterType == kCharacterIce || g.stageDefeats < kGameOverHelpDefeats || offer.offered) return;
    offer.offered = 1;
    offer.available = 1;
    // Two own-character slots, one power and one multiplier; the own item's code depends on the
    // character.
    const StringCode own = characterType == kCharacterFlower ? kHelpItemFlowerCharacter : kHelpItemFirstCharacter;
    offer.items[0] = {own, kHelpItemOwn};
    offer.items[1] = {own, kHelpItemOwn};
    offer.items[2] = {kHelpItemPowerCode, kHelpItemPower};
    offer.items[3] = {kHelpItemMultiplierCode, kHelpItemMultiplier};
}

void startKnockout(GameControl& g, Entity& p, int32_t characterType) {
    int32_t* w = work(p);
    w[kGameOverAction] = kGameOverNoAction;
    w[kGameOverChosenItem] = -1;
    fadeOutEveryLayer();
    // The display levels are left alone while simulating.
    if (!g.simulating) hudState().setDisplayLevels(0.0, 1.0, 1.0, 1.0, kGameOverDisplayFrames);
    w[kGameOverKnockoutStage] = g.stage;
    // The rows are based on the stage and boss flag as they were at the knock-out, so later
    // changes to GameControl do not change the menu.
    w[kGameOverKnockoutBoss] = g.hasBossStartPlayer() ? 1 : 0;
    if (g.training && !g.simulating) closeTrainingAttempt(g);
    offerHelpItems(g, characterType);
}

// Every phase change sets its frame count back to 0 unless a starting count is given.
void setPhase(int32_t* w, int32_t phase, int32_t frames = 0) {
    w[kGameOverPhase] = phase;
    w[kGameOverPhaseFrames] = frames;
}

// The pools are emptied, but the deployed doll stays beside the player.
void clearFieldKeepingDoll() {
    SoundControl& sound = SoundControl::GetInstance();
    for (int layer = 0; layer < SoundControl::kLayerCount; ++layer) sound.StopBGM(layer);
    // Without a deployed doll the pools are just emptied.
    Entity* doll = findParticleByMovement(StrCode(kDollReactKey));
    if (doll == nullptr) {
        clearObjectPools();
        return;
    }
    // The doll is copied out before the pools are emptied and written back into the same slot
    // afterwards.
    const Entity kept = *doll;
    clearObjectPools();
    *doll = kept;
}

// The kind's effect on one snapshot.
void applyHelpItemTo(Entity& snapshot, uint64_t kind) {
    switch (kind) {
    case kHelpItemOwn:
        // Maximum HP is in thousandths, so this adds one whole HP. The heal then adds half the new
        // maximum, capped at it; for example, max 3000 and hp 500 become max 4000 and hp 2500. A
        // snapshot with no positive maximum is left as it is.
        if (snapshot.maxHp > 0) snapshot.maxHp += kGameOverMaxHpGain;
        // The heal of Entity::heal without its floating number: the snapshot
        // is not on the field.
        if (snapshot.maxHp > 0) snapshot.hp = std::min(snapshot.hp + snapshot.maxHp / 2, snapshot.maxHp);
        break;
    case kHelpItemPower: snapshot.attackLevel += kGameOverAttackGain; break;
    case kHelpItemMultiplier: snapshot.attackMultiplier += kGameOverMultiplierGain; break;
    default: break;
    }
}

// Boost state after one more item: the first item's own state, then the
// states of the second and third item of a kind.
int32_t nextBoost(int32_t boost, uint64_t kind) {
    // Kinds map to a base of 1 (own), 2 (multiplier) and 3 (power), and the first item sets the
    // base. After that, a boost of 1, 4 or 7 gives base + 3, and any other boost gives base + 6.
    // For example, own then power gives 6, and power then multiplier gives 8. An unknown kind
    // leaves the boost unchanged.
    int32_t base = 0;
    if (kind == kHelpItemOwn) base = 1;
    if (kind == kHelpItemPower) base = 3;
    if (kind == kHelpItemMultiplier) base = 2;
    if (base == 0) return boost;
    if (boost == 0) return base;
    if (boost == 1 || boost == 4 || boost == 7) return base + 3;
    return base + 6;
}

void applyHelpItem(GameControl& g, int32_t* w) {
    HelpItemOffer& offer = helpItemOffer();
    const int slot = w[kGameOverChosenItem];
    // A missing or out-of-range choice leaves everything as it is.
    if (slot < 0 || slot >= kHelpItemSlots) return;
    const uint64_t kind = offer.items[slot].kind;
    applyHelpItemTo(g.stageStartPlayer, kind);
    applyHelpItemTo(g.bossStartPlayer, kind);
    w[kGameOverBoost] = nextBoost(w[kGameOverBoost], kind);
    // drawPlayerDefeat is driven by this word, so its scene restarts from frame 1 with the new
    // variant.
    w[kGameOverFrame] = 1;
    offer.items[slot] = {kHelpItemUsedCode, kHelpItemUsed};
    offer.available = 0;
    // The use-item row stays only while some slot still holds an unused item.
    for (const HelpItemSlot& s : offer.items)
        if (s.kind != kHelpItemUsed) offer.available = 1;
    // The phase goes back to the item menu already at frame 10, so its 10-frame eases start
    // finished and the slots stay fully shown.
    setPhase(w, kGameOverItemMenu, kGameOverItemCloseFrames);
    w[kGameOverChosenItem] = -1;
    // The panel is set to full at once, and the flash fades over the next 100 frames.
    w[kGameOverPanel] = kGameOverPanelFull;
    w[kGameOverFlash] = kGameOverFlashFrames;
}

// The phase's own timing: the menu's arrival, the item menu's closing and
// the item's application.
void stepPhase(GameControl& g, Entity& p) {
    int32_t* w = work(p);
    switch (w[kGameOverPhase]) {
    case kGameOverDefeat:
        // The defeat scene gives way to the menu at frame 160; in the boss rush it is the
        // boss-rush menu.
        if (w[kGameOverFrame] >= kGameOverMenuFrame)
            setPhase(w, gameOverInBossRush(g) ? kGameOverBossRushMenu : kGameOverMenu);
        break;
    case kGameOverItemMenuClosing:
        if (w[kGameOverPhaseFrames] >= kGameOverItemCloseFrames) {
            setPhase(w, kGameOverMenu);
            // The action is cleared so that takeAction does not act again on the use-item choice
            // once back in the menu.
            w[kGameOverAction] = kGameOverNoAction;
        }
        break;
    case kGameOverItemInUse:
        // The item is applied on exactly this phase frame, so only once per use.
        if (w[kGameOverPhaseFrames] == kGameOverItemApplyFrame) applyHelpItem(g, w);
        break;
    default: break;
    }
}

// 2 <-> 3, 5 <-> 6 and 8 <-> 9: the defeat scenes are numbered the other way.
int32_t defeatVariant(int32_t boost) {
    switch (boost) {
    case 2: return 3;
    case 3: return 2;
    case 5: return 6;
    case 6: return 5;
    case 8: return 9;
    case 9: return 8;
    default: return boost;
    }
}

void stepPanel(int32_t* w) {
    const int32_t phase = w[kGameOverPhase];
    const bool itemMenu = phase >= kGameOverItemMenu && phase <= kGameOverItemInUse;
    int32_t& panel = w[kGameOverPanel];
    // The panel word rises one per frame in the item phases and falls one per frame otherwise,
    // down to 0.
    panel += itemMenu ? 1 : -1;
    if (panel < 0) panel = 0;
    // Values from 16 to 49 snap back to 15, so while the menu is open the panel rests at 15. From
    // 50 up, the word snaps to 100. A full panel therefore stays at 100, because each -1 lands on
    // 99 and snaps back.
    if (panel > kGameOverPanelHeld && panel < kGameOverPanelJump) panel = kGameOverPanelHeld;
    if (panel >= kGameOverPanelJump) panel = kGameOverPanelFull;
    // The preview counts frames only while the panel is shown in the item menu; otherwise it is 0.
    w[kGameOverPreview] = (panel > 0 && itemMenu) ? w[kGameOverPreview] + 1 : 0;
    if (w[kGameOverFlash] > 0) --w[kGameOverFlash];
}

void requestMenuPrompts(const Entity& p, const GameOverRow* rows, int count) {
    const int32_t* w = p.animWork;
    ButtonPrompt::Request(kPromptMoveLabel, StrCode("menu-up"));
    ButtonPrompt::Request(kPromptMoveLabel, StrCode("menu-down"));
    // The boss-rush menu needs no holds, so it only asks for a plain confirm.
    if (w[kGameOverPhase] == kGameOverBossRushMenu) {
        ButtonPrompt::Request(kPromptConfirmLabel, StrCode("ok"));
        return;
    }
    const int cursor = w[kGameOverCursor];
    StringCode label = kPromptHoldLabel;
    // The first row gets the confirm label and later rows the hold label. The use-item row has its
    // own label.
    if (cursor == 0) label = kPromptConfirmLabel;
    if (cursor < count && rows[cursor].action == kGameOverUseItem) label = kGameOverPromptUseItem;
    ButtonPrompt::Request(label, StrCode("ok"));
}

void requestItemPrompts(const Entity& p) {
    ButtonPrompt::Request(kPromptMoveLabel, StrCode("menu-left"));
    ButtonPrompt::Request(kPromptMoveLabel, StrCode("menu-right"));
    const int slot = p.animWork[kGameOverItemCursor];
    // The hold prompt is shown only on a slot that still has an item.
    if (helpItemOffer().items[slot].kind != kHelpItemUsed) ButtonPrompt::Request(kPromptHoldLabel, StrCode("ok"));
    ButtonPrompt::Request(kPromptBackLabel, StrCode("cancel"));
}

// The count of frames confirm has been held in a row; it drops to 0 as soon as both buttons are
// released.
void updateConfirm(int32_t* w) { w[kGameOverConfirm] = confirmHeld() ? w[kGameOverConfirm] + 1 : 0; }

// The menu (phase 1 or 6): the row under the cursor is judged before the
// counter moves; the cursor moves on presses only, without repeat or cancel.
void readMenu(Entity& p) {
    int32_t* w = work(p);
    GameOverRow rows[kGameOverMaxRows];
    const int count = gameOverRows(p, rows);
    // With no rows there is nothing to judge or move.
    if (count == 0) return;
    requestMenuPrompts(p, rows, count);
    int32_t& cursor = w[kGameOverCursor];
    // The double modulo keeps the cursor in range, even when the list gets shorter; for example, 4
    // with 4 rows becomes 0, and -1 becomes 3.
    cursor = ((cursor % count) + count) % count;
    const GameOverRow& row = rows[cursor];
    // The count checked is the one left by earlier frames, so a row without a hold fires the frame
    // after the press. A hold row fires once, on the frame its count reaches the hold.
    const bool confirmed = row.hold == 0 ? w[kGameOverConfirm] == 1 : w[kGameOverConfirm] == row.hold;
    if (confirmed) w[kGameOverAction] = row.action;
    updateConfirm(w);
    int direction = 0;
    if (gameOverPressed("menu-up")) direction = -1;
    if (gameOverPressed("menu-down")) direction = 1;
    if (direction != 0) {
        playMenuSound(kMenuCursorSE);
        // Moving the cursor clears the count, so a hold has to start again on the new row.
        cursor = ((cursor + direction) % count + count) % count;
        w[kGameOverConfirm] = 0;
    }
}

// The confirmed action leads to the leaving phase or the item menu.
void takeAction(int32_t* w) {
    const int32_t action = w[kGameOverAction];
    const int32_t phase = w[kGameOverPhase];
    // Actions are taken only from the two menu phases.
    if (action == kGameOverNoAction || (phase != kGameOverMenu && phase != kGameOverBossRushMenu)) return;
    if (action == kGameOverUseItem) {
        playMenuSound(kMenuDecideSE);
        helpItemOffer().menuSeen = 1;
        setPhase(w, kGameOverItemMenu);
        return;
    }
    // Going back to the title plays the cancel sound; every other choice plays the decide sound.
    playMenuSound(action == kGameOverToTitle ? kMenuCancelSE : kMenuDecideSE);
    setPhase(w, phase == kGameOverBossRushMenu ? kGameOverLeavingBossRush : kGameOverLeaving);
}

void readItemMenu(Entity& p) {
    int32_t* w = work(p);
    requestItemPrompts(p);
    updateConfirm(w);
    // Cancel closes the menu before any movement or hold is read this frame.
    if (gameOverPressed("cancel")) {
        setPhase(w, kGameOverItemMenuClosing);
        return;
    }
    int direction = 0;
    if (gameOverPressed("menu-left")) direction = -1;
    if (gameOverPressed("menu-right")) direction = 1;
    int32_t& slot = w[kGameOverItemCursor];
    if (direction != 0) {
        playMenuSound(kMenuCursorSE);
        // The slot wraps around at both ends. The hold count and the preview start again for the
        // new slot.
        slot = ((slot + direction) % kHelpItemSlots + kHelpItemSlots) % kHelpItemSlots;
        w[kGameOverConfirm] = 0;
        w[kGameOverPreview] = 0;
    }
    // Because of the equality, a long hold uses the item only once, and used slots are ignored.
    if (w[kGameOverConfirm] != kGameOverItemHoldFrames || helpItemOffer().items[slot].kind == kHelpItemUsed) return;
    setPhase(w, kGameOverItemInUse);
    w[kGameOverChosenItem] = slot;
    if (Entity* doll = findParticleByMovement(StrCode(kDollReactKey));
        doll != nullptr && doll->animWork[0] < kDollReactWaitReleased) {
        doll->animWork[0] = kDollReactWaitReleased;
        doll->animWork[1] = 0;
    }
}

// The chosen way on, after the save files are written. The player entity
// (and with it this screen's state) is replaced by the restarts.
void actOnChoice(GameControl& g, int32_t action) {
    // The save files are written before any restart or title request.
    WriteSaveFiles();
    switch (action) {
    case kGameOverRestartBoss:
        reinitKeepPlayer();
        g.restoreBossStartPlayer(true);
        // The boss restart passes true to startStage, while the stage restart passes false.
        g.startStage(g.scenario, g.stage, true);
        break;
    case kGameOverRestartStage:
        reinitKeepPlayer();
        g.restoreStageStartPlayer(true);
        g.startStage(g.scenario, g.stage, false);
        break;
    case kGameOverNewGame:
        reinitNewGame();
        g.startStage(g.scenario, 1, false);
        break;
    case kGameOverToTitle: g.backToTitle = 1; break;
    case kGameOverRetryBossRush:
        g.restoreStageStartPlayer(true);
        reinitBossRushRetry();
        // A boss-rush retry restores the stage-start snapshot and starts training again.
        g.startTraining(StrCode("title"));
        break;
    default: break;
    }
}

void centreViewOnPlayer(GameControl& g, const Entity& p) {
    const int32_t phase = p.animWork[kGameOverPhase];
    // The view follows the player only in the menu, item-menu and boss-rush menu phases.
    if (phase != kGameOverMenu && phase != kGameOverItemMenu && phase != kGameOverBossRushMenu) return;
    // The origin is chosen so the player lands at screen x 225; for example, p.x 10 with cellSize
    // 32 gives -95.
    hudState().moveFieldOriginX(kGameOverCentreX - p.x * g.cellSize, kGameOverOriginTolerance, kGameOverOriginFrames);
}
}  // namespace

// Builds the rows from the stage and boss flag saved at the knock-out and returns how many there
// are. For example, stage 3 with a boss gives boss restart (no hold), stage restart (hold 32), new
// game (40) and title (40), plus the item row if one is available. Stage 1 without a boss gives a
// restart row that acts as a new game, with no hold.
int gameOverRows(const Entity& player, GameOverRow rows[kGameOverMaxRows]) {
    const int32_t* w = player.animWork;
    const int32_t phase = w[kGameOverPhase];
    if (phase == kGameOverBossRushMenu || phase == kGameOverLeavingBossRush) {
        rows[0] = {kGameOverTextRetryBossRush, "RETRY the boss rush", kGameOverRetryBossRush, 0};
        rows[1] = {kGameOverTextToTrainingMenu, "Go back to training menu", kGameOverToTitle, 0};
        return 2;
    }
    const bool boss = w[kGameOverKnockoutBoss] != 0;
    const int32_t stage = w[kGameOverKnockoutStage];
    int count = 0;
    if (boss) rows[count++] = {kGameOverTextRestartBoss, "RESTART the boss fight", kGameOverRestartBoss, 0};
    if (stage > 1)
        rows[count++] = {kGameOverTextRestartStage, "RESTART this stage", kGameOverRestartStage,
                         boss ? kGameOverRestartHold : 0};
    if (stage == 1 && !boss) {
        rows[count++] = {kGameOverTextRestartStage, "RESTART this stage", kGameOverNewGame, 0};
    } else {
        rows[count++] = {kGameOverTextNewGame, "START a new game", kGameOverNewGame, kGameOverLongHold};
    }
    rows[count++] = {kGameOverTextToTitle, "Go back to title screen", kGameOverToTitle, kGameOverLongHold};
    if (helpItemOffer().available)
        rows[count++] = {kGameOverTextUseItem, "Use an item", kGameOverUseItem, 0};
    return count;
}

void gameOverScreen(DrawField* field, int32_t characterType) {
    GameControl& g = GameControl::GetInstance();
    Entity& p = g.activeWorld().player;
    int32_t* w = work(p);
    // The first call after a knock-out clears the state words; the flag set below keeps later
    // calls from clearing them again.
    if (!(p.flags & kEntityKnockedOut)) startGameOverState(p);
    ++w[kGameOverFrame];
    ++w[kGameOverPhaseFrames];
    // The counters are incremented before anything else, so the first frame counts as 1. Over five
    // frames the drawn position eases from the previous cell to the current one.
    const double t = std::min<double>(w[kGameOverFrame], kGameOverPositionFrames);
    const double px =
        EaseOut(t, 0, kGameOverPositionFrames, p.prevX * g.cellSize, p.x * g.cellSize, true, true) + g.fieldOriginX;
    const double py =
        EaseOut(t, 0, kGameOverPositionFrames, p.prevY * g.cellSize, p.y * g.cellSize, true, true) + g.fieldOriginY;
    p.flags |= kEntityKnockedOut;
    // Knock-out set-up runs only on frame 1.
    if (w[kGameOverFrame] == 1) startKnockout(g, p, characterType);

    // The phase is stepped before drawing, so a phase change shows on the same frame.
    stepPhase(g, p);
    // Phase frame 100 of the defeat scene stops the music and empties the field.
    if (w[kGameOverPhase] == kGameOverDefeat && w[kGameOverPhaseFrames] == kGameOverClearFrame)
        clearFieldKeepingDoll();
    drawGameOverLight(field, p, px, py);
    centreViewOnPlayer(g, p);
    drawPlayerDefeat(field, characterType, defeatVariant(w[kGameOverBoost]), w[kGameOverFrame]);
    // The panel is stepped before the menu is drawn, so the drawing uses this frame's panel level.
    stepPanel(w);
    drawGameOverMenu(field, p);

    // Input is read after the drawing, so what is drawn this frame reflects the state from before
    // this frame's input.
    switch (w[kGameOverPhase]) {
    case kGameOverMenu:
    case kGameOverBossRushMenu:
        readMenu(p);
        takeAction(w);
        break;
    case kGameOverItemMenu: readItemMenu(p); break;
    case kGameOverLeaving:
    case kGameOverLeavingBossRush:
        // The choice is carried out only after 25 leaving frames, which lets the slide-out play
        // first.
        if (w[kGameOverPhaseFrames] > kGameOverActFrame) actOnChoice(g, w[kGameOverAction]);
        break;
    default: break;
    }
}
