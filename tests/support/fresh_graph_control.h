#pragma once
// A fresh sprite and screen manager for each test: the kit window open, every
// image and screen of the previous test released, the manager back in its
// constructed state, the application at a 1280 x 720 screen of internal scale
// 1, the recorded draws emptied and recording on, the draw state at its
// defaults and the global generator seeded. The manager is initialised (placeholder sprite 0,
// work sprites, "MainScreen" selected).
#include <string>

#include <gtest/gtest.h>

#include "engine/media/graph_control.h"

class FreshGraphControl : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    GraphControl& graphs() { return GraphControl::GetInstance(); }
    // The manager reset and initialised again (SetUp does this too).
    void Fresh();
    // Hands a dictionary text to the manager.
    void Import(std::string text);
};
