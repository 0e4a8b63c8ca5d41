/*
 * Builds the "override-bgm" submenu from the track table and works out which track the toggles
 * select. One helper makes each toggle id ("orBGM--" plus the BGM id), so adding a toggle and
 * checking it use the same key. The value handed back is the StrCode of the plain BGM id, not of
 * the toggle id.
 */
#include "game/world/debug/cheat_music.h"

#include <string>

#include "engine/shell/cheat_menu.h"

const CheatMusicTrack kCheatMusic[kCheatMusicCount] = {
    {1, "title", 144},
    {2, "stage1", 140},
    {3, "boss1-tovia", 148},
    {4, "stage2", 145},
    {5, "boss2-nadele", 150},
    {6, "stage3", 156},
    {7, "boss3-holchan", 132},
    {8, "stage4", 175},
    {9, "boss4-gaepel", 168},
    {10, "staffroll", 120},
    {11, "sc2-stage1", 148},
    {12, "sc2-boss1-dorena", 155},
    {13, "sc2-stage2", 153},
    {14, "sc2-boss2-0-fairies", 155},
    {15, "sc2-boss2-1-solar", 155},
    {16, "sc2-boss2-2-lunar", 155},
    {17, "sc2-boss2-3-stellar", 155},
    {18, "sc2-stage3", 126},
    {19, "sc2-boss3-quin", 195},
    {20, "sc2-stage4", 170},
    {21, "sc2-boss4-ebril", 165},
    {22, "titletest", 72},
};

namespace {

std::string musicToggleKey(const CheatMusicTrack& music) { return std::string("orBGM--") + music.bgmId; }

// The track number as the description shows it: two digits.
std::string twoDigitTrack(int track) { return (track < 10 ? "0" : "") + std::to_string(track); }

}  // namespace

void addCheatMusicEntries(const char* submenu) {
    if (std::string(submenu) != "override-bgm") return;
    CheatMenu& menu = CheatMenu::GetInstance();
    for (const CheatMusicTrack& music : kCheatMusic) {
        const std::string id = music.bgmId;
        // For the third table entry this reads "Tr. 03 - boss1-tovia (BPM: 148)"; the label passed
        // beside it is "Override BGM - boss1-tovia".
        const std::string description =
            "Tr. " + twoDigitTrack(music.track) + " - " + id + " (BPM: " + std::to_string(music.bpm) + ")";
        menu.AddToggle(musicToggleKey(music).c_str(), "override-bgm", ("Override BGM - " + id).c_str(),
                       description.c_str());
    }
}

StringCode chosenCheatMusic() {
    StringCode chosen = 0;
    // Asked in track order, so the last toggle on wins.
    for (const CheatMusicTrack& music : kCheatMusic) {
        // Every toggle is checked without breaking out of the loop, so with two toggles on, the
        // one later in the table decides.
        if (CheatMenu::IsActive(StrCode(musicToggleKey(music)))) chosen = StrCode(music.bgmId);
    }
    return chosen;
}
