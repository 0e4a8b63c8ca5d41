#pragma once
// The sprite dictionary reader of GraphControl.
//
// The dictionary is a text of lines. '#' in the first byte makes a comment.
// The first other line is a header of five space-separated fields, the fifth
// the version (1 to 4). Then every line is either a list row
//   @,KEY,ID,ID,...
// naming the part sprites of a cut sprite, or a sprite row of comma-separated
// columns whose count and order depend on the version.
//
// Defines GraphControl::ImportListRow, GraphControl::ImportSpriteRow, GraphControl::ImportDicData (declared
// with GraphControl).
#include "engine/media/graph_control.h"
