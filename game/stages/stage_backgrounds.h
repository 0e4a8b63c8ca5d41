#pragma once
// The stage backgrounds drawn behind the field.
// The drawers restart their scrolling when they find the game object's
// `stageBackgroundRestartFlag` raised, and clear it.
