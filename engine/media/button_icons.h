#pragma once
// Button icons: the sprite that shows an input id or a game input, icon
// modifiers per controller model and the Steam Input glyph screens,
// operations of the input manager.
//
// Defines InputControl::GetInputIcon, InputControl::GetGameInputIcon, InputControl::SetIconModifier,
// InputControl::ApplyIconModifiers, InputControl::SaveIconModifiers, InputControl::LoadIconModifiers,
// InputControl::PrepareGlyphScreens (declared with InputControl).
#include "engine/media/input_control.h"
