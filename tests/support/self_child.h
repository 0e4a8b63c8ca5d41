#pragma once
// Runs this test binary again as a child process: the kit reads its KIT_*
// seams once per Init, so a test of a seam sets it in a child's environment
// and reads what the child printed.
#include <string>

namespace test_support {

// Runs this binary's tests matching `filter` with `env` (VAR=value words)
// set; returns what the child wrote to stdout and stderr, and its wait
// status in `status` when given.
std::string RunSelfChild(const std::string& env, const std::string& filter, int* status = nullptr);

// The value a child printed as a line "NAME=VALUE"; "(missing)" without one.
std::string ChildValue(const std::string& output, const std::string& name);

}  // namespace test_support
