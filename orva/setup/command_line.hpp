#pragma once

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "orva/setup/program.hpp"

namespace orva {

// One option of a front end's command line: its name, whether a value follows it, its help line
// in Malay, and what it does with the value.
struct CommandOption {
    std::string name;
    bool takes_value = false;
    std::string help;
    std::function<void(const std::string &value)> apply;
};

// The two folder options that both front ends take, filling `options`.
std::vector<CommandOption> folder_options(ProgramOptions &options);

// What a front end's command line looks like. --help (also -h) and --version are every
// program's and are not listed here.
struct CommandLine {
    std::string program;
    // The options in brackets after the program's name, for the usage line.
    std::string synopsis;
    std::vector<CommandOption> options;
};

// The usage line and one help line per option, --version and --help last.
void write_usage(std::ostream &out, const CommandLine &line);

// Applies args[1..] (args[0] is the program) in order. --help and --version are answered on
// `out` at once; a name that is not an option, or a folder option without its folder, is told
// on `err` in Malay. Gives the exit code (0, or 2 for a wrong option) when the program ends
// here, nothing when it goes on to run.
std::optional<int> read_command_line(const CommandLine &line, const std::vector<std::string> &args, std::ostream &out,
                                     std::ostream &err);

} // namespace orva
