#pragma once
// Named screens, the screen stack, selection of the draw target and the work
// screens of GraphControl.
//
// Defines GraphControl::MakeScreenGraph, GraphControl::CreateScreen, GraphControl::RegisterScreen,
// GraphControl::RecreateScreens, GraphControl::SelectScreen, GraphControl::PushScreen,
// GraphControl::PopScreen, GraphControl::GetWorkScreens, GraphControl::FindScreen,
// GraphControl::GetScreenOrDefault (declared with GraphControl).
#include "engine/media/graph_control.h"
