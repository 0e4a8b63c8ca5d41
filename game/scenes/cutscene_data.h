#pragma once
// Cut-scene scripts: the talk scenes before and after bosses and between the
// tutorial exercises, one plain-text file per scene and language, read into a
// list of events that the talk-scene player walks.
//
// A script is a list of events. A header line opens one:
//   TYPE@[f]PLACEMENT:ACTOR;xX yY;
// (any trailing part may be left out); the lines after it that start with a
// TAB are its text lines (at most three), "R<TAB>" a ruby for the next text
// line, "S<TAB>" a sound name. '#' starts a comment line.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/compiled_text.h"
#include "engine/base/string_code.h"
#include "engine/media/text_bundle.h"

namespace CutsceneData {

// Text lines one event may hold.
inline constexpr int kMaxTalkLines = 3;

struct TalkLine {
    tt::textframe text;   // the compiled line
    tt::textframe ruby;   // the reading printed above the line
    uint8_t hasRuby = 0;  // 1 when a ruby was given
};

struct CutsceneEvent {
    StringCode typeCode = 0;    // StrCode of the header's type text
    StringCode soundCode = 0;   // StrCode of the 'S' line's name; stored only
    // The text lines given, in order. Most events (portraits entering,
    // signals, waits) have none, and every scene of both languages is held
    // from start-up on, so an event keeps only the lines it has.
    std::vector<TalkLine> lines;
    int32_t lineCount = 0;      // text lines given, 0 to 3
    double offsetX = 0.0;       // talk-box offset
    double offsetY = 0.0;
    StringCode actorSprite = 0; // portrait sprite family; for `effect`, the effect name
    int32_t placement = 0;      // portrait slot addressed
    uint8_t flipped = 0;        // 1: the portrait is drawn mirrored

    // Every number 0 and no lines.
    void reset();
};

struct Cutscene {
    std::vector<CutsceneEvent> events;
};

class Bundle : public TBDataBundle_interpret_file {
public:
    Bundle();
    static Bundle& GetInstance();
    void data_interpreter(std::string key, std::string text) override;

    // Handed out for any index past the end of a scene: type `scene_end`,
    // nothing else set; reset each time it is handed out.
    CutsceneEvent defaultEvent;
};

// Stores a copy of the events as one scene under (the bundle's file language,
// code); a scene already stored under the pair is replaced and freed.
void storeCutscene(TBDataBundle& bundle, const std::vector<CutsceneEvent>& events, StringCode code);
// The event at index, or the freshly reset default event past the end.
const CutsceneEvent& currentCutsceneEvent(const Cutscene& scene, uint64_t index);
// The scene under code in the player's language, else "universal", else
// "japanese"; null when none holds it.
const Cutscene* findCutscene(StringCode code);

}  // namespace CutsceneData
