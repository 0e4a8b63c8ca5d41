#pragma once
// Which ending script a finished run plays: one per scenario for the
// character that scenario belongs to, scenario 2 with an alternative chosen
// by a flag of the game store.
#include "engine/base/string_code.h"

// Ending scripts.
inline constexpr StringCode kEndingScenario1 = 0x725cce0849181977ull;
inline constexpr StringCode kEndingScenario2 = 0x725cfd59bc7c6314ull;
inline constexpr StringCode kEndingScenario2Alternative = 0xbf030d674bfebbd6ull;
inline constexpr StringCode kEndingScenario101 = 0xbdfe82c380ee3424ull;
// The game store's flag of the alternative scenario-2 ending (set by the last
// boss fight of scenario 2): exactly 1 selects it.
inline constexpr StringCode kAlternativeEndingCategory = 0x7e2b90a829691d40ull;
inline constexpr StringCode kAlternativeEndingKey = 0xf69a05f6ee024519ull;

// The ending of a run that reached its end: 0 when no rule matches.
StringCode EndingIdForRun(int scenario, int characterType);
