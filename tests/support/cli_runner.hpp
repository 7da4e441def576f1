#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace orva::test {

// Runs the real orva-cli with --json on the given roots, feeding one line per input and
// returning one decoded reply (or "error: ..." for an error object) per line.
struct CliRun {
    std::filesystem::path project_root;
    std::filesystem::path data_root;
    std::map<std::string, std::string> environment; // added to (or replacing) the inherited one
    std::vector<std::string> arguments = {};        // after the roots (PtySession)
};

// `working_dir` is where it runs; empty keeps ours.
std::vector<std::string> run_cli_json(const CliRun &run, const std::vector<std::string> &lines,
                                      const std::filesystem::path &working_dir = {});

// The same run with `extra_args` after the roots, returning every line it wrote as it is.
std::vector<std::string> run_cli_output(const CliRun &run, const std::vector<std::string> &lines,
                                        const std::vector<std::string> &extra_args = {},
                                        const std::filesystem::path &working_dir = {});

} // namespace orva::test
