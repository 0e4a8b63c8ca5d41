#pragma once
// The common bullets, particles and pickups shared by every stage.

// Registers the common movement, animation and item patterns.
void registerCommonPatterns();
