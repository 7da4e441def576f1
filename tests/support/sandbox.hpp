#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/temp_dir.hpp"

namespace orva::test {

// A temporary user world for tests that change files or start programs: HOME, the XDG folders
// (config, data — so `gio trash` uses a trash the test can inspect —, cache, runtime), the user
// folders Desktop, Downloads, Documents, Pictures, Music and Videos, and a bin folder at the
// front of PATH for stand-ins. The working folder becomes home. Everything is put back, and
// the folder removed, when the sandbox goes away.
class Sandbox {
  public:
    Sandbox();
    ~Sandbox();
    Sandbox(const Sandbox &) = delete;
    Sandbox &operator=(const Sandbox &) = delete;

    // Canonical, so it compares equal to what path resolution returns.
    const std::filesystem::path &root() const { return root_; }
    std::filesystem::path home() const { return root() / "home"; }
    std::filesystem::path desktop() const { return home() / "Desktop"; }
    std::filesystem::path downloads() const { return home() / "Downloads"; }
    std::filesystem::path documents() const { return home() / "Documents"; }
    std::filesystem::path pictures() const { return home() / "Pictures"; }
    std::filesystem::path data_home() const { return root() / "xdg-data"; }
    // Where recycled items land: the freedesktop trash in data_home, or, where the test run names
    // one in ORVA_TEST_TRASH (Wine's Recycle Bin, which a process cannot move), that one. Only
    // the tests that take turns with that bin are given the variable.
    std::filesystem::path trash() const;
    std::filesystem::path trash_files() const { return trash() / "files"; }
    std::filesystem::path trash_info() const { return trash() / "info"; }
    std::filesystem::path bin() const { return root() / "bin"; }

    // Puts a stand-in for `program` into bin that records each argument vector it is started
    // with (without argv[0]) and exits with `exit_code`, printing `output` first.
    void add_recorder(const std::string &program, int exit_code = 0, const std::string &output = "");
    // The argument vectors `program`'s stand-in has recorded, oldest first.
    std::vector<std::vector<std::string>> recorded(const std::string &program) const;

    // The variables this sandbox sets, for a child started with its own environment.
    const std::map<std::string, std::string> &environment() const { return environment_; }

  private:
    TempDir dir_;
    std::filesystem::path root_;
    std::map<std::string, std::string> environment_;
    std::map<std::string, std::optional<std::string>> saved_;
    std::filesystem::path saved_cwd_;
};

// Every regular file below `root` (not following links) with its content, keyed by path.
std::map<std::filesystem::path, std::string> file_contents(const std::filesystem::path &root);

} // namespace orva::test
