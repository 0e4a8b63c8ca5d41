#pragma once
// The run report for tests and automation: with CM_RUN_REPORT=FILE set, the
// game writes the end state of its run to FILE when it exits, one
// "name=value" a line: scenario, stage, difficulty, training (the training
// flag), turn, hp, power ([P]), graze, deaths, hits, misses, x, y (the
// player's cell), reach (the save's reach count of the stage) and bgm (layer
// 0's music, "0x" + 16 hex digits), character, item (the loadout item, hex)
// and scene (title: the title page is live; menu: the logo, the opening or
// another menu page; run: a run plays). Recorded runs compare these.
#include <string>

// The report's text for the current game object and save store.
std::string runReportText();

// Checks CM_RUN_REPORT at start-up, before anything is written: false, with
// one line naming the variable in `error`, when it names a folder or a file
// in a folder that does not exist.
bool checkRunReportSeam(std::string* error);

// Writes the report when CM_RUN_REPORT names a file; false when it could not
// be written (logged).
bool writeRunReportIfAsked();
