#pragma once
// A fresh input manager for each test, driven through the real kit: keys and
// mouse buttons enter as window-system events read by the message pump,
// pads are the kit's virtual pads (background events allowed), Steam Input
// is the Steam stand-in (off unless a test turns it on). Settings go to the
// in-memory store; log lines are captured. Everything is released again
// afterwards.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/media/input_control.h"
#include "tests/support/log_capture.h"
#include "tests/support/save_stores.h"

class InputFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    static InputControl& control() { return InputControl::GetInstance(); }

    // One frame: the message pump, then the manager's update.
    void Frame(int count = 1);
    // Queued for the next pump.
    static void Key(int code, bool down);
    static void Mouse(int bit, bool down);

    // Attach a virtual pad and reload the manager's devices; the result is
    // the virtual pad's id (for Set... below); its device number is PadOf.
    int AttachController(const std::string& product);
    int AttachJoystick(const std::string& product, int axes = 6, int buttons = 32, int hats = 4);
    // The device number of the pad with that product name, 0 when none.
    static int PadOf(const std::string& product);
    static void Button(int pad, int button, bool down);
    static void Axis(int pad, int axis, int value);
    static void Hat(int pad, int hat, int pov);

    // Steam started with `controllers` Steam Input controllers (0..16).
    static void StartSteam(int controllers);

    // English (false) or Japanese names.
    static void SetJapanese(bool japanese);

    LogCapture log;

private:
    FreshSaveStores stores_;
    std::vector<int> attached_;
};
