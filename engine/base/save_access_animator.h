#pragma once
// The save-access indicator: a spinning icon with a hopping character (and,
// while saving, a notice) in the top-right corner, shown while the game
// signals that it saves or loads, and fading out after. The main loop and the
// loaders' wait draw it every frame; it stays hidden until signalled.

// Slots, in order: the four notifications, then the draw.
class SaveDataAccessIndicateAnimatorBase {
public:
    virtual ~SaveDataAccessIndicateAnimatorBase() = default;
    virtual void NotifySaveBegin() = 0;
    virtual void NotifySaveDone() = 0;
    virtual void NotifyLoadBegin() = 0;
    virtual void NotifyLoadDone() = 0;
    virtual void draw() = 0;
};

class TestSaveAccessAnimator : public SaveDataAccessIndicateAnimatorBase {
public:
    static constexpr int kSaveFrames = 270;
    static constexpr int kLoadFrames = 25;
    static constexpr int kFadeFrames = 20;

    static TestSaveAccessAnimator& GetInstance();
    TestSaveAccessAnimator() = default;

    void NotifySaveBegin() override { ++saveBegun; }
    void NotifySaveDone() override { ++saveDone; }
    void NotifyLoadBegin() override { ++loadBegun; }
    void NotifyLoadDone() override { ++loadDone; }
    void draw() override;

    // Start-up: clears the frame counter and timer and loads the pictures
    // from "asset/loading/save-io" (synchronously, premultiplied).
    void LoadImages();

    int saveBegun = 0;
    int saveDone = 0;
    int loadBegun = 0;
    int loadDone = 0;
    double scale = 1.0;  // the internal scale
    int noticeImage = -1;
    int iconImage = -1;
    int characterImage1 = -1;
    int characterImage2 = -1;
    int frameCounter = 0;
    bool saving = false;
    int timer = 0;  // frames still shown

private:
};
