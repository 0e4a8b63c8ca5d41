/*
 * Builds the run report as text from the game object, the live world's player, the save's reach
 * count, sound layer 0 and the main menu. It writes that text to the file named by CM_RUN_REPORT.
 * checkRunReportSeam validates the path at start-up, and writeRunReportIfAsked writes the file.
 * Both treat an unset or empty variable as nothing to do and return true.
 */
#include "game/assembly/run_report.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/base/log.h"
#include "engine/media/sound_control.h"
#include "game/menus/main_menu.h"
#include "game/world/entities/game_control.h"
#include "game/world/progress/stage_records.h"

std::string runReportText() {
    const GameControl& g = GameControl::GetInstance();
    const Entity& p = g.liveWorld->player;
    std::string text;
    // Every value is widened to long long, so ints, flags and coordinates share one formatter.
    auto add = [&text](const char* name, long long value) {
        text += name;
        text += '=';
        text += std::to_string(value);
        text += '\n';
    };
    add("scenario", g.scenario);
    add("stage", g.stage);
    add("difficulty", g.difficulty);
    add("training", g.training);
    add("turn", g.currentTurn);
    add("hp", p.hp);
    add("power", p.power);
    add("graze", p.grazePoints);
    add("deaths", g.runDeaths);
    add("hits", g.runHits);
    add("misses", g.runMisses);
    add("x", p.x);
    add("y", p.y);
    add("reach", getStageReachCount(g.scenario, g.stage));
    // Layer 0's music, as a code in hex.
    char bgm[32];
    // 32 bytes are enough: "bgm=0x", 16 hex digits and a newline are 23 characters, plus the
    // terminator.
    std::snprintf(bgm, sizeof bgm, "bgm=0x%016llx\n",
                  static_cast<unsigned long long>(SoundControl::GetInstance().bgmLayers[0].key));
    text += bgm;
    add("character", static_cast<long long>(g.characterType));
    // The loadout item the run started with, as a code in hex.
    char item[32];
    // "item=0x", 16 digits and a newline make 24 characters plus the terminator, which fits in 32.
    std::snprintf(item, sizeof item, "item=0x%016llx\n", static_cast<unsigned long long>(g.loadoutItem));
    text += item;
    text += "scene=";
    text += mainMenuWhereabouts();
    text += '\n';
    return text;
}

bool checkRunReportSeam(std::string* error) {
    const char* path = std::getenv("CM_RUN_REPORT");
    if (path == nullptr || *path == '\0') return true;
    std::error_code ec;
    const std::filesystem::path file(path);
    const std::filesystem::path folder = file.parent_path();
    // Only the path's shape is checked: a missing file passes, and an empty parent (a bare file
    // name) is not checked. error is written only on the two false paths.
    if (std::filesystem::is_directory(file, ec)) {
        *error = std::string("CM_RUN_REPORT=") + path + ": names a folder, not a file";
        return false;
    }
    if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) {
        *error = std::string("CM_RUN_REPORT=") + path + ": its folder " + folder.string() + " does not exist";
        return false;
    }
    return true;
}

bool writeRunReportIfAsked() {
    const char* path = std::getenv("CM_RUN_REPORT");
    if (path == nullptr || *path == '\0') return true;
    // Truncates any earlier report. The stream state after close reflects failures in opening,
    // writing or closing.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << runReportText();
    out.close();
    if (!out) {
        Log::Error("RunReport", "the run report could not be written to %s", path);
        return false;
    }
    return true;
}
