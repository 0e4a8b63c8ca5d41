#pragma once
// The opening and ending scene bundles: one script per scene and language,
// read behind the loading screen, and the state of the one opening and the
// one ending that can play at a time. The cut-scene bundle is in
// cutscene_data.h.
//
// Both scripts are lines of TYPE ':' ARG1 ':' ARG2 (ARG2 runs to the end of
// the line and may hold ':'); '#' starts a comment line; CR, LF and TAB are
// dropped from every line. Numbers are hexadecimal, the waits of the opening
// decimal beats.
#include <cstdint>
#include <string>
#include <vector>

#include <tsl/robin_map.h>

#include "engine/base/compiled_text.h"
#include "engine/base/string_code.h"
#include "engine/media/text_bundle.h"
#include "game/scenes/cutscene_data.h"

// Text slots an opening or an ending shows at once.
inline constexpr int kSceneTextSlots = 5;

namespace SceneScripts {
// Event types. Each is matched by the code listed here or by the StrCode of
// its name (the scripts this game writes use the names).
inline constexpr StringCode kDefine = 0x00000652455A6C20ull;
inline constexpr StringCode kLine = 0x000000017C6B838Bull;
inline constexpr StringCode kImage = 0x0000D09CB75B725Bull;
inline constexpr StringCode kWait = 0x7264DB6E9E2DEFFBull;
inline constexpr StringCode kWaitEarly = 0x105452410E00027Dull;
inline constexpr StringCode kClear = 0x72662B584AAF58DEull;
inline constexpr StringCode kEnd = 0xF5047D0F2626B65Dull;
inline constexpr StringCode kLineA = 0xBF5FBA46E58D7B2Eull;
inline constexpr StringCode kLineB = 0xC0233002C832D102ull;
inline constexpr StringCode kPageA = 0xBEDC90BAA1BC964Eull;
inline constexpr StringCode kPageB = 0xBEDA1C52CAC68738ull;
inline constexpr StringCode kCls = 0x000000000B879059ull;

// True when `code` is the type `listed` or the StrCode of `name`.
bool IsType(StringCode code, StringCode listed, const char* name);
}  // namespace SceneScripts

namespace OpeningScenes {

struct OpeningEvent {
    StringCode type = 0;
    StringCode argumentCode = 0;  // `image`: the picture's sprite family
    tt::textframe text;           // `line`: the compiled text
    int32_t value = 0;            // `line`: the colour 0xRRGGBB
    double wait = 0.0;            // `wait`, `wait-early`: song position in beats
};

struct OpeningScene {
    std::vector<OpeningEvent> events;
};

// The one opening being played.
struct OpeningPlayer {
    const OpeningScene* scene = nullptr;  // null: idle
    uint64_t nextEvent = 0;
    int32_t slotEvent[kSceneTextSlots] = {-1, -1, -1, -1, -1};
    int32_t slotFrames[kSceneTextSlots] = {};
    StringCode picture = 0;          // sprite family, 0 = none
    StringCode previousPicture = 0;
    int32_t crossFade = 0;           // frames since the picture changed
    int32_t frames = 0;              // frames since the start
    int32_t framesSincePress = 0;    // frames since the last counted press
    int32_t pressCount = 0;
    int32_t endFade = 0;             // 0: not fading
    bool skipRequested = false;
    bool missingEndLogged = false;
};

class Bundle : public TBDataBundle_interpret_file {
public:
    Bundle();
    static Bundle& GetInstance();
    void data_interpreter(std::string key, std::string text) override;

    OpeningPlayer player;
    // Handed out past the last event: a `clear` with an empty text.
    OpeningEvent pastTheEnd;
};

}  // namespace OpeningScenes

// Copies the events into a new scene stored under (the bundle's file
// language, code); a scene stored there before is freed (and stops playing).
void buildOpeningScene(OpeningScenes::Bundle& bundle, const std::vector<OpeningScenes::OpeningEvent>& events,
                       StringCode code);

namespace EndingScenes {

struct EndingEvent {
    int32_t colour = 0;           // 0xRRGGBB of the line's definition
    StringCode type = 0;
    StringCode argumentCode = 0;  // `image`: the picture; text lines: the speaker icon
    tt::textframe text;           // text lines: the compiled text
};

struct EndingScene {
    std::vector<EndingEvent> events;
};

// What a `define` binds a NAME to, while its file is read.
struct Definition {
    int32_t colour = 0;
    StringCode icon = 0;
};
using Definitions = tsl::robin_map<StringCode, Definition>;

// The one ending being played.
struct EndingPlayer {
    const EndingScene* scene = nullptr;  // null: idle
    uint64_t nextEvent = 0;
    int32_t slotEvent[kSceneTextSlots] = {-1, -1, -1, -1, -1};
    int32_t slotFrames[kSceneTextSlots] = {};
    StringCode oldestPicture = 0;
    StringCode previousPicture = 0;
    StringCode picture = 0;
    int32_t crossFade = 0;
    int32_t framesSinceAdvance = 0;
    int32_t endFade = 0;       // 0: not fading
    bool booked = false;       // the clear of this ending is booked
    bool missingEndLogged = false;
    bool unknownTypeLogged = false;
};

class Bundle : public TBDataBundle_interpret_file {
public:
    Bundle();
    static Bundle& GetInstance();
    void data_interpreter(std::string key, std::string text) override;

    EndingPlayer player;
    // Handed out past the last event or without a scene: a white `cls`
    // with an empty text.
    EndingEvent pastTheEnd;
};

}  // namespace EndingScenes

// Copies the events into a new scene stored under (the bundle's file
// language, code); a scene stored there before is freed (and stops playing).
void buildEndingScene(EndingScenes::Bundle& bundle, const std::vector<EndingScenes::EndingEvent>& events,
                      StringCode code);
