/*
 * Turns a CM_START environment value into a StartRequest, and later starts that run from the title
 * menu. ParseStartSeam splits the text at commas into key=value fields, rejects repeated keys and
 * applies each field through ApplyField with range checks. It then asks the stage query installed
 * by setStartSeamStageQuery whether the scenario holds the stage. startRequestedRun takes the
 * pending request from startSeamState once, writes it into GameControl, requests asset groups and
 * returns the scene transition. For a normal run the boss flag waits in the seam state until
 * takeStartAtBoss reads and clears it.
 */
#include "game/menus/start_seam.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/media/graph_control.h"
#include "engine/media/sound_control.h"
#include "game/world/entities/game_control.h"
#include "game/world/progress/unlock_registry.h"
#include "game/world/run/asset_group_tables.h"

namespace {

struct NamedItem {
    const char* name;
    StringCode code;
};

// Every item a loadout can hold, locked ones included.
constexpr NamedItem kItems[] = {
    {"none", 0},
    {"bomb", StrCode("bomb")},
    {"meat", StrCode("meat")},
    {"mallet", StrCode("mallet")},
    {"pudding", StrCode("pudding")},
    {"belt", StrCode("belt")},
    {"magnet", StrCode("magnet")},
    {"1up", StrCode("1up")},
    {"glove", StrCode("glove")},
    {"parasol", StrCode("parasol")},
    {"charm", kCharmItemCode},
    {"flowerNormal", StrCode("flowerNormal")},
    {"flowerNewbie", StrCode("flowerNewbie")},
    {"orsoline", StrCode("orsoline")},
    {"thepact", StrCode("thepact")},
    {"sc1Reward", kItemSc1Reward},
    {"flowerCharge", StrCode("flowerCharge")},
    {"flowerGraze", StrCode("flowerGraze")},
    {"flowerWhite", StrCode("flowerWhite")},
    {"dorenaIceBarrier", StrCode("dorenaIceBarrier")},
    {"dorenaIceRocket", StrCode("dorenaIceRocket")},
    {"dorenaIceDagger", StrCode("dorenaIceDagger")},
    {"dorenaIceDecoy", StrCode("dorenaIceDecoy")},
};

// Accepts only text that is wholly a base-10 int within [low, high]. Trailing characters, overflow
// or an out-of-range value give nullopt; for example "12x" stops parsing at x, so end falls short
// and the value fails.
std::optional<int> IntegerIn(std::string_view text, int low, int high) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size() || value < low || value > high)
        return std::nullopt;
    return value;
}

// Applies one "key=value" field; false with the error text.
bool ApplyField(std::string_view key, std::string_view value, StartRequest* r, std::string* error) {
    // Copied into a string so both error paths can name the field.
    const std::string field(key);
    auto fail = [&](const std::string& why) {
        *error = "CM_START field \"" + field + "\": " + why;
        return false;
    };
    // Checked before the key, so an empty value fails as "empty value" even for an unknown key.
    if (value.empty()) return fail("empty value");
    auto integer = [&](int low, int high, int* out) {
        const std::optional<int> v = IntegerIn(value, low, high);
        if (!v)
            return fail("\"" + std::string(value) + "\" is not a number in " + std::to_string(low) + ".." +
                        std::to_string(high));
        *out = *v;
        return true;
    };
    // scenario, stage and training take 0..1000 here; whether the stage exists is checked after
    // every field is read.
    if (key == "scenario") return integer(0, 1000, &r->scenario);
    if (key == "stage") return integer(0, 1000, &r->stage);
    if (key == "character") return integer(kCharacterFirst, kCharacterIce, &r->character);
    if (key == "difficulty") return integer(kDifficultyEasy, kDifficultyNightmare, &r->difficulty);
    if (key == "training") return integer(0, 1000, &r->trainingSection);
    if (key == "boss") {
        int boss = 0;
        if (!integer(0, 1, &boss)) return false;
        // boss accepts only 0 or 1.
        r->atBoss = boss == 1;
        return true;
    }
    if (key == "item") {
        // Names match exactly and case-sensitively; "none" gives code 0, the same as the default
        // item.
        for (const NamedItem& item : kItems) {
            if (value == item.name) {
                r->item = item.code;
                return true;
            }
        }
        return fail("unknown item \"" + std::string(value) + "\"");
    }
    *error = "CM_START: unknown field \"" + field + "\"";
    return false;
}

}  // namespace

namespace {
// Null until the game installs its query; isStageInTable then answers false, so every parse fails
// at the stage check.
StageInTableQuery stageInTable = nullptr;

bool isStageInTable(int scenario, int stage) { return stageInTable != nullptr && stageInTable(scenario, stage); }
}  // namespace

void setStartSeamStageQuery(StageInTableQuery query) { stageInTable = query; }

bool ParseStartSeam(const std::string& text, StartRequest* out, std::string* error) {
    StartRequest r;
    std::string_view rest(text);
    std::vector<std::string_view> keysSeen;
    // A trailing comma ends the loop because rest becomes empty, but an empty field such as ",,"
    // fails for lack of '='. An empty text skips the loop and still reaches the stage check with
    // scenario 1, stage 1.
    while (!rest.empty()) {
        const size_t comma = rest.find(',');
        const std::string_view item = rest.substr(0, comma);
        rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
        const size_t equals = item.find('=');
        if (equals == std::string_view::npos) {
            *error = "CM_START field \"" + std::string(item) + "\": expected key=value";
            return false;
        }
        const std::string_view key = item.substr(0, equals);
        // A second value for one field would silently win over the first.
        if (std::find(keysSeen.begin(), keysSeen.end(), key) != keysSeen.end()) {
            *error = "CM_START field \"" + std::string(key) + "\": given more than once";
            return false;
        }
        keysSeen.push_back(key);
        if (!ApplyField(key, item.substr(equals + 1), &r, error)) return false;
    }
    // Training also takes the boss rush of a scenario that holds stages.
    const bool bossRush = r.trainingSection >= 0 && r.stage == kStartSeamBossRushStage &&
                          isStageInTable(r.scenario, 1);
    // Example: training=0,stage=99 passes when the scenario holds stage 1, even though the table
    // has no stage 99. Without training, stage 99 must be in the table itself.
    if (!bossRush && !isStageInTable(r.scenario, r.stage)) {
        *error = "CM_START field \"stage\": scenario " + std::to_string(r.scenario) + " has no stage " +
                 std::to_string(r.stage);
        return false;
    }
    *out = r;
    return true;
}

bool LoadStartSeamFromEnvironment(std::optional<StartRequest>* request, std::string* error) {
    const char* env = std::getenv("CM_START");
    // An unset variable is no error and leaves request untouched; a set but empty one parses to
    // the defaults.
    if (env == nullptr) return true;
    StartRequest r;
    if (!ParseStartSeam(env, &r, error)) return false;
    *request = r;
    return true;
}

SceneTransition startRequestedRun() {
    StartSeamState& seam = startSeamState();
    // pending is copied and cleared before anything else, so a request is started once.
    if (!seam.pending) return SceneTransition::Stay;
    const StartRequest r = *seam.pending;
    seam.pending.reset();
    GameControl& g = GameControl::GetInstance();
    g.setScenario(r.scenario, false);
    g.stage = r.stage;
    g.setDifficulty(r.difficulty);
    g.setCharacterType(r.character);
    g.loadoutItem = r.item;
    // The groups the menus would ask for, the start-up's others released;
    // loaded at once, as no loading animation is wanted here.
    requireOnlyResidentAssetGroups();
    if (r.trainingSection >= 0) {
        requireTrainingAssetGroups(r.scenario, r.stage);
    } else {
        requireRunAssetGroups(r.scenario, r.stage);
    }
    GraphControl& graph = GraphControl::GetInstance();
    graph.requestPending = 1;
    graph.unloadOthers = 1;
    if (r.trainingSection >= 0) {
        // A training run starts to the music on layer 0, which from the menus
        // is always the title song: the boss rush keeps it as its song, the
        // practice prelude until the fight's own music. Started from here no
        // page has played it, and a run without a song has no beats.
        SoundControl::GetInstance().PlayBGM(StrCode("title"), 0, 1.0, 0.0);
        g.trainingScenario = r.scenario;
        g.trainingStage = r.stage;
        g.trainingSection = r.trainingSection;
        return SceneTransition::StartTrainingRun;
    }
    // Only a normal run carries atBoss forward; a training run returns first and leaves the seam's
    // flag as it was.
    seam.atBoss = r.atBoss;
    return SceneTransition::StartRun;
}

// Returns the flag and clears it, so only the first reader sees it set.
bool takeStartAtBoss() {
    StartSeamState& seam = startSeamState();
    const bool atBoss = seam.atBoss;
    seam.atBoss = false;
    return atBoss;
}
