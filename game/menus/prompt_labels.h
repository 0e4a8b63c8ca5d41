#pragma once
// The button-prompt labels of the scenario select, the practice pages and
// the loadout panels: system texts known by their codes.
#include "engine/base/string_code.h"

inline constexpr StringCode kPromptMoveLabel = 0x155b6ec03ecff62dull;
inline constexpr StringCode kPromptConfirmLabel = 0xfaedc1bcfa61a4d8ull;
inline constexpr StringCode kPromptTutorialLabel = 0xab3e26feb72bb68full;
inline constexpr StringCode kPromptBackLabel = 0x34d29e13c102f837ull;
// The loadout confirmation's "ok": the title's start label.
inline constexpr StringCode kPromptStartLabel = StrCode("PROMPT_START");
