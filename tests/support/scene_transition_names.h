/*
 * Names SceneTransition values for recorded calls and gtest messages. PrintTo sits beside the type
 * so gtest finds it by argument-dependent lookup when printing a failed comparison.
 */
#pragma once
// Scene transitions by name, for recorded calls and for gtest's messages.
#include <ostream>
#include <string>

#include "engine/shell/scene_transition.h"

inline std::string SceneTransitionName(SceneTransition t) {
    switch (t) {
    case SceneTransition::Stay: return "Stay";
    case SceneTransition::StartRun: return "StartRun";
    case SceneTransition::StartRunAtSetStage: return "StartRunAtSetStage";
    case SceneTransition::StartTrainingRun: return "StartTrainingRun";
    case SceneTransition::BackToTitle: return "BackToTitle";
    case SceneTransition::PlayRunEnding: return "PlayRunEnding";
    case SceneTransition::StartStaffRoll: return "StartStaffRoll";
    case SceneTransition::Quit: return "Quit";
    case SceneTransition::Fatal: return "Fatal";
    }
    // A value outside the named ones prints as its number, for example SceneTransition(42).
    return "SceneTransition(" + std::to_string(static_cast<int>(t)) + ")";
}

// gtest finds this beside the type.
inline void PrintTo(SceneTransition t, std::ostream* os) { *os << SceneTransitionName(t); }
