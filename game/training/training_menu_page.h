#pragma once
// The training menu: the page that sets up a training run.
// Stand-in: the least menu page; "ok" starts training stage 1 of scenario 1 at section 1; still lacks its cards, choices, player-stats editor and medal panel.
#include "engine/core/process_manager.h"

class DrawField;

int trainingMenuPage(ProcessEntryData* entry, DrawField* field);
