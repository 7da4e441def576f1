#pragma once

#include <filesystem>
#include <string>

namespace orva::test {

// A fresh folder under the system's temporary folder, removed with everything in it when the
// object goes away.
class TempDir {
  public:
    explicit TempDir(const std::string &prefix = "orva-test");
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    const std::filesystem::path &path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path &child) const { return path_ / child; }

  private:
    std::filesystem::path path_;
};

// Writes `content` to `file`, creating missing parent folders.
void write_file(const std::filesystem::path &file, const std::string &content);
std::string read_file(const std::filesystem::path &file);

} // namespace orva::test
