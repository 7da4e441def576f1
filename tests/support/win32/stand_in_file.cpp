#include <fstream>
#include <stdexcept>

#include "tests/support/stand_in_file.hpp"

namespace fs = std::filesystem;

namespace orva::test {
namespace {

fs::path with_exe(fs::path program) {
    if (!program.has_extension())
        program += ".exe";
    return program;
}

} // namespace

// The recorder program reads what to do from the ".stand-in" file beside its copy: the log's
// path, the exit code, then the output.
void write_recorder(const fs::path &program, const fs::path &log, int exit_code, const std::string &output) {
    const auto exe = with_exe(program);
    fs::copy_file(ORVA_TEST_RECORDER_PATH, exe, fs::copy_options::overwrite_existing);
    auto settings = exe;
    settings.replace_extension(".stand-in");
    std::ofstream out(settings, std::ios::binary);
    out << log.string() << '\n' << exit_code << '\n' << output;
}

void write_script(const fs::path &program, const std::string &) {
    throw std::logic_error("shell-script stand-ins need a POSIX shell: " + program.string());
}

} // namespace orva::test
