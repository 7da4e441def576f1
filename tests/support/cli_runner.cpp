/*
 * Runs the command-line program as a child process, feeding it the given lines from a temporary
 * file and returning what it printed, line by line. The environment and working folder are changed
 * in the test process itself for the child to inherit, and guards put them back on return or on an
 * exception. Since both are shared by the whole process, two runs must not overlap in different
 * threads. The JSON variant builds on the plain one and reduces each output line to its reply or
 * error text.
 */
#include "tests/support/cli_runner.hpp"

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "orva/platform/child_environment.hpp"
#include "orva/platform/process.hpp"
#include "orva/text/path.hpp"
#include "tests/support/scoped_env.hpp"
#include "tests/support/temp_dir.hpp"

namespace orva::test {
namespace {

// The working folder for one run, put back afterwards.
class ScopedWorkingDir {
  public:
    explicit ScopedWorkingDir(const std::filesystem::path &dir) {
        if (dir.empty())
            return;
        // Saved before the change. An empty `dir` returns earlier and leaves `saved_` empty, which
        // tells the destructor to restore nothing.
        saved_ = std::filesystem::current_path();
        std::filesystem::current_path(dir);
    }
    ~ScopedWorkingDir() {
        // The error code keeps a failed restore from throwing out of a destructor.
        std::error_code ec;
        if (!saved_.empty())
            std::filesystem::current_path(saved_, ec);
    }
    // A copy would restore the folder a second time.
    ScopedWorkingDir(const ScopedWorkingDir &) = delete;
    ScopedWorkingDir &operator=(const ScopedWorkingDir &) = delete;

  private:
    std::filesystem::path saved_;
};

} // namespace

std::vector<std::string> run_cli_output(const CliRun &run, const std::vector<std::string> &lines,
                                        const std::vector<std::string> &extra_args,
                                        const std::filesystem::path &working_dir) {
    TempDir io("orva-cli-io");
    const auto input = io / "in.txt";
    {
        // The inner scope closes the stream, so all lines are on disk before the child reads them.
        std::ofstream in(input, std::ios::binary);
        for (const auto &line : lines)
            in << line << '\n';
    }
    // The child inherits our environment and working folder, set for this run alone. ORVA keeps
    // the cloud key from its children, so a key the run names is handed over on purpose.
    ScopedEnv env;
    platform::Process::Options options;
    for (const auto &[name, value] : run.environment) {
        if (platform::withheld_from_children(name))
            options.environment.emplace_back(name, value);
        else
            env.set(name, value);
    }
    const ScopedWorkingDir cwd(working_dir);

    std::vector<std::string> args{ORVA_CLI_PATH,    "--json",
                                  "--project-root", text::utf8(run.project_root),
                                  "--data-root",    text::utf8(run.data_root)};
    args.insert(args.end(), extra_args.begin(), extra_args.end());
    options.input = input;
    // A run that fails to start or ends badly throws with the child's error output, so callers
    // only see the lines of a successful run.
    const auto result = platform::run(args, std::chrono::seconds(150), options);
    if (!result.ok())
        throw std::runtime_error("orva-cli failed (" +
                                 (result.started ? "status " + std::to_string(result.exit_code) : result.start_error) +
                                 "): " + result.err);

    std::vector<std::string> written;
    std::istringstream out(result.out);
    std::string line;
    while (std::getline(out, line)) {
        // Drops the carriage return of a CRLF line ending; blank lines are kept.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        written.push_back(line);
    }
    return written;
}

std::vector<std::string> run_cli_json(const CliRun &run, const std::vector<std::string> &lines,
                                      const std::filesystem::path &working_dir) {
    std::vector<std::string> replies;
    for (const auto &line : run_cli_output(run, lines, {}, working_dir)) {
        const auto object = nlohmann::json::parse(line);
        // The prefix lets a test tell an error from a reply. A line with neither key, or one that
        // is not JSON, throws.
        replies.push_back(object.contains("reply") ? object["reply"].get<std::string>()
                                                   : "error: " + object["error"].get<std::string>());
    }
    return replies;
}

} // namespace orva::test
