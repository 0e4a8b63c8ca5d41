#include "tests/support/world_fixture.h"

#include "engine/base/random_generators.h"
#include "engine/base/save_file_handler.h"
#include "engine/media/achievement_registry.h"
#include "engine/media/on_screen_dbg.h"
#include "game/hud/hud_state.h"
#include "game/menus/game_over_screen.h"
#include "game/menus/menu_state.h"
#include "game/scenes/staff_roll.h"
#include "game/stages/stage_backgrounds.h"
#include "game/training/training_menu_cards.h"
#include "game/world/progress/training_stats.h"
#include "tests/support/renew.h"

void WorldFixture::SetUp() {
    // A fixture may be set up again part-way through a test: everything a
    // world test touches starts fresh each time. The game object draws its
    // seeds from the global generator when built, so it is rebuilt after the
    // seed and every world starts the same.
    RNG_dxlib::GetInstance().Seed(12345);
    RNG_dxlib::GetInstance().scriptedDraws.clear();
    test_support::Renew(SettingsStore());
    test_support::Renew(SoundControl::GetInstance());
    test_support::Renew(OnScreenDbg::GetInstance());
    test_support::Renew(GameStore());
    test_support::RenewAchievements();
    registerAchievements();
    test_support::Renew(GameControl::GetInstance());
    // The screens' state beside the run starts over with the game object.
    test_support::Renew(hudState());
    test_support::Renew(menuScreens());
    test_support::Renew(trainingMenu());
    test_support::Renew(stageBackgroundState());
    test_support::Renew(helpItemOffer());
    test_support::Renew(staffRollTransition());
    test_support::Renew(TrainingStats::GetInstance());
}

std::vector<SoundRequest> WorldFixture::SoundsOf(StringCode key) {
    std::vector<SoundRequest> out;
    for (const SoundRequest& r : SoundControl::GetInstance().requestQueue) {
        if (r.key == key) out.push_back(r);
    }
    return out;
}

std::vector<std::string> WorldFixture::OnScreenTexts() {
    std::vector<std::string> out;
    for (const auto& m : OnScreenDbg::GetInstance().messages) {
        if (m.remaining <= 0) continue;
        const std::string text = m.text;
        const auto dash = text.find(" - ");
        out.push_back(dash == std::string::npos ? text : text.substr(dash + 3));
    }
    return out;
}

bool WorldFixture::OnScreenMessage(const std::string& text, int& colour, int& lifetime) {
    for (const auto& m : OnScreenDbg::GetInstance().messages) {
        if (m.remaining > 0 && std::string(m.text).find(text) != std::string::npos) {
            colour = m.colour;
            lifetime = m.lifetime;
            return true;
        }
    }
    return false;
}

std::vector<StringCode> WorldFixture::Unlocks() {
    std::vector<StringCode> out;
    // Every unlock shows a pop-up, and nothing here runs the announcer.
    for (const auto& popup : AchievementRegistry::GetInstance().announcer->popups) out.push_back(popup.code);
    return out;
}
