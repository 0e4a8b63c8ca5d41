/*
 * Re-runs this executable, found through /proc/self/exe, with the given environment words and
 * gtest filter. Its stdout and stderr are read together through popen. ChildValue takes a
 * NAME=VALUE line out of that text.
 */
#include "tests/support/self_child.h"

#include <cstdio>
#include <filesystem>

namespace test_support {

std::string RunSelfChild(const std::string& env, const std::string& filter, int* status) {
    const std::string command = env + " '" + std::filesystem::read_symlink("/proc/self/exe").string() +
                                "' --gtest_filter='" + filter + "' 2>&1";
    FILE* child = popen(command.c_str(), "r");
    std::string output;
    if (child == nullptr) {
        if (status) *status = -1;
        return output;
    }
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, child) != nullptr) output += buffer;
    const int exit = pclose(child);
    if (status) *status = exit;
    return output;
}

std::string ChildValue(const std::string& output, const std::string& name) {
    // The key starts with a newline, so a NAME= at the very start of the output is not found. The
    // value runs to the next newline or to the end.
    const std::string key = "\n" + name + "=";
    const size_t at = output.find(key);
    if (at == std::string::npos) return "(missing)";
    return output.substr(at + key.size(), output.find('\n', at + key.size()) - at - key.size());
}

}  // namespace test_support
