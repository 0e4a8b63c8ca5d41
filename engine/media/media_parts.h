#pragma once
// The media floor's view of the engine owner, as engine/base/base_parts.h is
// the base floor's: the owner points a MediaParts at its own members before it
// builds any of them and makes it current.
#include <vector>

class AchievementDummyAnnouncer;
class AchievementRegistry;
class AppClass;
struct ButtonPromptList;
class FontControl;
class GameAchievementAnnouncer;
class GraphControl;
class InputControl;
class OnScreenDbg;
class Primitive;
class SoundControl;
class SteamworksHandler;
class SystemTextHolder;
struct ExecutedDraw;

struct MediaParts {
    SteamworksHandler* steamworks = nullptr;
    AppClass* app = nullptr;
    SystemTextHolder* systemTexts = nullptr;
    GraphControl* graph = nullptr;
    Primitive* primitive = nullptr;
    FontControl* fonts = nullptr;
    SoundControl* sound = nullptr;
    InputControl* input = nullptr;
    ButtonPromptList* buttonPrompts = nullptr;
    AchievementDummyAnnouncer* dummyAnnouncer = nullptr;
    GameAchievementAnnouncer* gameAnnouncer = nullptr;
    AchievementRegistry* achievements = nullptr;
    OnScreenDbg* onScreenDbg = nullptr;
    // The draw executors' record of the jobs they ran, while recordDraws is on.
    std::vector<ExecutedDraw>* recordedDraws = nullptr;
    bool* recordDraws = nullptr;
    // Drawing as if the kit lacked hardware drawing (the inverted colour
    // fallback of blend modes 291 and 307).
    bool* drawAsIfWithoutHardware = nullptr;
};

// The current owner's parts; the default owner is built first when none was
// (through the base floor's CurrentBaseParts).
MediaParts& CurrentMediaParts();
// Makes `parts` current (null: none); returns the parts current before.
MediaParts* ExchangeCurrentMediaParts(MediaParts* parts);
