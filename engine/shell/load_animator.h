#pragma once
// The animations drawn while the loaders wait for asynchronous loads, once
// per waiting frame: the start-up loading screen (a "loading" picture and two
// warning pictures sliding in and out, and a status text) and the in-game
// overlay (a small bouncing "loading" picture over the dimmed last game
// picture). The loaders' own default draws nothing.
#include <cstdint>
#include <memory>

#include "engine/base/easing.h"
#include "engine/base/load_animator_base.h"
#include "engine/base/string_code.h"

class DrawField;

// The frame of both loading screens: the fade counter their pictures slide
// by, and the helpers that draw them.
class LoadScreenAnimator : public LoadAnimatorBase {
public:
    // Start-up, on the start-up animator: the loading font, the status
    // texts, and its pictures and draw field.
    void Init();

    // One frame of the closing: with the draw's own step the pictures slide
    // out by one step a frame. True once the counter is below 0.
    bool StepClosing();

    BoundedInt fadeCounter{0};
    int32_t frameCounter = 0;

protected:
    // Initialises a field: 3 priorities, reserves 1000 and 4000, no name,
    // the screen size.
    static void InitField(DrawField& field);
    // Smoothstep of the fade counter over `frames`, and the bounce.
    double Slide(int frames) const;
    double Pulse() const;
};

class LoadAnimator_Init : public LoadScreenAnimator {
public:
    static LoadAnimator_Init& GetInstance();
    LoadAnimator_Init();
    ~LoadAnimator_Init() override;
    int draw(int done, int total) override;
    // Once the start-up load is over nothing draws this screen again: its
    // pictures (three of them the window's size) are given back. A draw
    // after it shows the status text alone.
    void ReleasePictures();

    StringCode statusText = 0;  // the status text shown, set by the load sequence
    int loadingJapanese = -1;
    int warningPicture = -1;
    int warningTextJapanese = -1;
    int loadingEnglish = -1;
    int warningTextEnglish = -1;
    std::unique_ptr<DrawField> field;
};

class LoadAnimator_Ingame : public LoadScreenAnimator {
public:
    static LoadAnimator_Ingame& GetInstance();
    LoadAnimator_Ingame();
    ~LoadAnimator_Ingame() override;
    int draw(int done, int total) override;

    // Start-up: fade counter reset, the "loading" pictures loaded
    // synchronously. The field is initialised at the first draw: its job
    // lists (near 2 MB) wait until a game first loads behind the overlay.
    void Setup();

    int loadingJapanese = -1;
    int loadingEnglish = -1;
    std::unique_ptr<DrawField> field;
    bool fieldReady = false;
};
