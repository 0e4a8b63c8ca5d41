#pragma once
// The sound manager. As an asset loader it registers every file of the
// sound folders (Ogg files become BGM with the description beside them, WAV
// files sound effects, "(x150)" in a name marks a recorded pitch variation)
// and loads and unloads them by asset group: BGM streamed, effects decoded
// into memory with two duplicates so that one effect can overlap itself.
//
// For playback it keeps six BGM layers, each one looping track with its own
// volume and fade, six ducking tweens that scale layer volumes, and a queue
// of sound-effect requests played by the per-frame Update. The beat clock
// reads layer 0's position, which Update takes from the kit once a frame.
//
// A file named "0x" and exactly 16 hex digits (after its markers and spaces
// are removed) is registered under that code itself, in whatever folder it
// lies: assets generated for things the game knows only by code.
//
// While the simulation mute is raised (the preview of the next turn), every
// operation except the getters does nothing.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <tsl/robin_map.h>

#include "engine/base/asset_group_set.h"
#include "engine/base/file_handler.h"
#include "engine/base/string_code.h"
#include "engine/media/sound_info.h"

// One sound effect: its own sound and pitch variations recorded as files of
// their own. Only the first handles-per-effect slots are used.
struct SfxInfo {
    static constexpr int kHandleSlots = 16;
    static constexpr int kVariationCount = 8;
    static constexpr double kUnusedRate = -52149.0;

    struct Variation {
        int32_t frequency = 0;
        int32_t handles[kHandleSlots];
        double rate = kUnusedRate;  // a slot whose rate is 0 or below is free
        Variation();
    };

    int32_t baseFrequency = 0;  // Hz, the kit's frequency of the loaded sound
    int32_t handles[kHandleSlots];
    Variation variations[kVariationCount];
    SfxInfo();
};

// One registered sound file.
struct SoundFileRecord {
    std::string path;
    int32_t handle = -1;           // -1 while not loaded
    StringCode owner = 0;          // the BGM or effect it belongs to
    int32_t variationIndex = -1;   // effects: -1 the effect's own sound, else its variation slot
    AssetGroupSet groups;          // as registered
};

struct BGMLayer {
    StringCode key = 0;       // 0: empty layer
    int32_t position = 0;     // the track's sample position at the last update
    int64_t startTime = 0;    // us, when play or resume began
    int64_t timeOffset = 0;   // us added to the elapsed time
    double volume = 1.0;      // the layer's own volume (the fade value while fading)
    bool playing = false;
    bool fading = false;
    bool pauseAtFadeEnd = false;
    bool stopAtFadeEnd = false;
    double fadeElapsed = 0.0;  // fades count frame steps
    double fadeDuration = 0.0;
    double fadeFrom = 0.0;
    double fadeTo = 1.0;
    bool paused = false;      // a paused layer's fade holds
};

// A tween scaling the volume of the layers it applies to. Nothing starts one
// yet: all six stay neutral (factor 1, applying to no layer).
struct DuckEntry {
    bool appliesTo[6] = {};
    bool active = false;
    double factor = 1.0;
    double elapsed = 0.0;
    double duration = 0.0;
    double from = 1.0;
    double to = 1.0;
};

struct SoundRequest {
    StringCode key;
    double volume;          // 0..1
    double playRate;        // 1.0 = normal
    int32_t perFrameLimit;  // above 0: at most that many plays of the key in one update; -1 none;
                            // kLimitBgmMaster: none, and scaled by the BGM master volume
    int32_t delay;          // updates to wait; 0 = this update
};

// The kit volume for a linear volume 0..255: the loudness curve
// trunc(255 t (2 - t)) with t = v / 255 clamped to 0..1.
int LoudnessCurve(int linearVolume);

class SoundControl : public FileHandler {
public:
    static constexpr int kLayerCount = 6;
    static constexpr int kDuckCount = 6;
    static constexpr int kLimitBgmMaster = -999;
    // Indices of masterVolumes; the other three are not used.
    static constexpr int kMasterVolume = 0;
    static constexpr int kBgmMasterVolume = 1;
    static constexpr int kSeMasterVolume = 2;

    static SoundControl& GetInstance();
    SoundControl();
    ~SoundControl() override;

    // ---- loading ----------------------------------------------------------
    // Registers one file of the walk: 1 for an Ogg or WAV file, 0 otherwise.
    int ProcessFile(const char* folderPath, const char* rootPath, const char* fileName, uint64_t flags,
                    AssetGroupSet groups) override;
    void Initialize() override;
    int LoadAssetGroups(AssetGroupSet groups, bool async) override;
    int UnloadAssetGroups(AssetGroupSet groups) override;
    // LoadAllGroups, with the files decoding on the kit's workers after it
    // returns: finished by FinishLoading, which the caller calls once its
    // other steps are done, or at the latest by the next update, playback,
    // entry lookup, load or unload.
    int StartLoadingAllGroups();
    // Gives the files of StartLoadingAllGroups their loop starts, rates and
    // effect duplicates, waiting for the decoding still under way; nothing
    // when none wait.
    int FinishLoading();
    int CountAssetsInGroups(AssetGroupSet groups) override { return CountFilesInGroups(groups); }
    // Sound files (BGM and effects) in at least one of the groups.
    int CountFilesInGroups(AssetGroupSet groups);

    void registerBGM(const std::string& name, const std::string& path, const SoundInfo& info, AssetGroupSet groups);
    void registerSFX(const std::string& name, const std::string& path, AssetGroupSet groups);
    // False, with a log line, when the effect has no free variation slot.
    bool registerSfxVariation(const std::string& name, const std::string& path, AssetGroupSet groups, double rate);

    // ---- playback ---------------------------------------------------------
    // The last int is not used.
    void PlayBGM(StringCode key, int layer, double volume, double fadeDuration, int unused = 0);
    void StopBGM(int layer);
    void PauseBGM(int layer);
    void ResumeBGM(int layer);
    // Always layer 0.
    void ResumeBGMFadeIn(int layer, double volume, double fadeDuration);
    // A duration above 0 fades from the current volume; otherwise sets it now.
    void ChangeBGMVolume(int layer, double volume, double fadeDuration);
    // Always layer 0.
    void SeekBGM(int layer, int sample);
    // The entry of the BGM on the layer; the (empty) entry of code 0 for an
    // empty or invalid layer.
    SoundInfo& GetCurrentBGMKey(int layer);
    // The entry of a BGM code, created empty when missing.
    SoundInfo& GetEntry(StringCode key);
    // Layer 0's musical key index at its position; -1 without a BGM.
    int GetCurrentMusicalKey(int unused = 0);
    // Queues an effect request; more than handles x buffers (9) requests of
    // one key between two updates are dropped silently.
    void PlaySE(StringCode key, double volume, double playRate, int perFrameLimit, int delay);
    // Once a frame: ducks, layer fades and positions, then the queued effects.
    void Update(double frameStep);


    // ---- state --------------------------------------------------------------
    // Stable references: GetEntry hands out entries that callers keep while
    // further entries are created.
    std::unordered_map<StringCode, SoundInfo> bgmInfo;
    std::unordered_map<StringCode, SfxInfo> sfxInfo;
    // By the code of the file path; the order vectors keep registration
    // order, which the loading log follows.
    tsl::robin_map<StringCode, SoundFileRecord> bgmFiles;
    tsl::robin_map<StringCode, SoundFileRecord> sfxFiles;
    std::vector<StringCode> bgmFileOrder;
    std::vector<StringCode> sfxFileOrder;

    BGMLayer bgmLayers[kLayerCount];
    DuckEntry duckEntries[kDuckCount];
    std::vector<SoundRequest> requestQueue;
    std::vector<SoundRequest> delayedQueue;
    tsl::robin_map<StringCode, int> requestCounts;  // requests since the last update that played the key
    double masterVolumes[6] = {1.0, 1.0, 1.0, 1.0, 1.0, 1.0};
    bool simulationMute = false;
    int64_t menuPauseTime = 0;    // us; not 0 while the debug menu holds the music
    int64_t lastUpdateTime = 0;   // us
    bool nearestPitch = false;
    int handlesPerEffect = 3;
    int bufferCount = 3;
    bool qualifiedNames = true;   // effects are registered under their folder-qualified names

private:
    // Files issued by an asynchronous load and not yet finished, by path code.
    std::vector<StringCode> issuedBgm;
    std::vector<StringCode> issuedSfx;
    bool finishLater = false;  // while StartLoadingAllGroups runs

    // The guards and opening lines shared by loading and unloading ("Loading"
    // or "Unloading"): false when there is nothing to do.
    bool StartGroupWork(const AssetGroupSet& groups, const char* source, const char* verb);

    // The layer's kit volume by the volume formula.
    int LayerKitVolume(int layer) const;
    // The loaded handle of the layer's BGM, or -1.
    int LoadedHandle(StringCode key) const;
    bool ValidLayer(int layer, const char* source) const;
    void PlayRequest(const SoundRequest& request, tsl::robin_map<StringCode, int>& plays);
};
