#pragma once
// The one place that knows every registration table and their order.

// Fills the pattern registry with every registration table, in its fixed
// order; a later row with the same code replaces an earlier one, so calling
// it again leaves the maps as they were.
void registerAllPatterns();
