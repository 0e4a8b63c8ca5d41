#pragma once
// The input configurator on the game's registered inputs, driven by keys,
// mouse buttons and virtual pads through the real input update, one frame
// at a time under the virtual clock. Every frame's sound requests are
// collected, so tests can tell which of the configurator's sounds played.
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "engine/media/draw_field.h"
#include "engine/shell/config/input_configurator.h"
#include "tests/support/input_fixture.h"

class InputConfiguratorFixture : public InputFixture {
protected:
    // Kit key codes of the default menu bindings, and other keys.
    static constexpr int kUp = 200;
    static constexpr int kDown = 208;
    static constexpr int kLeft = 203;
    static constexpr int kRight = 205;
    static constexpr int kOk = 44;      // Z: ok and charge
    static constexpr int kCancel = 45;  // X: cancel and item
    static constexpr int kEsc = 1;      // pause
    static constexpr int kKeyA = 30;
    static constexpr int kKeyS = 31;

    void SetUp() override;
    void TearDown() override;

    // One frame: input, the configurator, the virtual clock. With `script`
    // the pressed list is replaced by it after the input update.
    int Step();
    int StepWith(std::initializer_list<int32_t> script);
    void Steps(int n);
    // Press on one frame, release on the next.
    void Tap(int key);
    // Open, faded in.
    void OpenShown();
    // Open, then through the root menu into a binding menu, faded in.
    void EnterBindingMenu(int menu);
    // Until the running menu is `menu` and shown; false after 40 frames.
    bool RunUntilShown(int menu);

    // The sounds of the last frame, and of every frame since the last call.
    const std::vector<StringCode>& LastSounds() const { return lastSounds_; }
    std::vector<StringCode> TakeSounds();

    GameInput& Input(const char* name) { return *control().GetGameInput(name); }
    int32_t& H(int menu) { return conf->CursorH(menu); }
    int32_t& Row(int menu) { return conf->CursorRow(menu); }

    InputConfigurator* conf = nullptr;
    DrawField field{33};
    bool keepJobs = false;  // the last frame's jobs stay queued

private:
    void CollectSounds();
    std::vector<StringCode> lastSounds_;
    std::vector<StringCode> sounds_;
};
