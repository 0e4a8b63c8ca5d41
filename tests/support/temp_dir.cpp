/*
 * Creates a uniquely named folder under the system temporary directory with mkdtemp, and can make
 * it the working directory. Destruction restores the previous working directory and deletes the
 * folder. Write and Read resolve their paths relative to the folder.
 */
#include "tests/support/temp_dir.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

TempDir::TempDir(bool enter) {
    std::string pattern = (fs::temp_directory_path() / "cm-test-XXXXXX").string();
    // mkdtemp rewrites the trailing XXXXXX in place, which is why it is handed the string's own
    // mutable buffer.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    if (enter) {
        previous_ = fs::current_path();
        fs::current_path(path_);
        entered_ = true;
    }
}

TempDir::~TempDir() {
    std::error_code ec;
    if (entered_) fs::current_path(previous_, ec);
    // Owner permissions are added back first so that remove_all can delete anything a test made
    // read-only; every error goes into ec because a destructor must not throw.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

fs::path TempDir::Write(const std::string& relative, const std::string& contents) const {
    const fs::path p = path_ / relative;
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out << contents;
    return p;
}

std::string TempDir::Read(const std::string& relative) const {
    std::ifstream in(path_ / relative, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}
