#pragma once
// Loading and releasing the dictionary's image files by asset group, and
// cutting every sprite's own image out of its file.
//
// Defines GraphControl::LoadAssetGroups, GraphControl::UnloadAssetGroups (declared with GraphControl).
#include "engine/media/graph_control.h"
