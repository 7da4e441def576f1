/*
 * Matches a front end's arguments against a table of options, each carrying the callback that
 * applies it. The callbacks from folder_options write straight into the caller's ProgramOptions,
 * so options ahead of a wrong one have already taken effect when reading stops. The usage text is
 * printed from the same table, so an option added there is both accepted and listed.
 */
#include "orva/setup/command_line.hpp"

#include <algorithm>
#include <ostream>

#include "orva/text/path.hpp"
#include "orva/version.hpp"

namespace orva {

// The callbacks hold `options` by reference, so it must outlive the returned vector and its
// copies.
std::vector<CommandOption> folder_options(ProgramOptions &options) {
    return {
        {"--project-root", true, "folder fail yang dihantar bersama (config/, scripts/)",
         [&options](const std::string &v) { options.project_root = text::to_path(v); }},
        {"--data-root", true, "folder data pengguna (database/orva.db, config/settings.json)",
         [&options](const std::string &v) { options.data_root = text::to_path(v); }},
    };
}

namespace {

constexpr const char *VERSION_OPTION = "--version";
constexpr const char *HELP_OPTION = "--help";

void write_row(std::ostream &out, std::string name, const std::string &help) {
    // Pads to 18 columns and never cuts a longer name: "--version" has 9 characters and gets 9
    // spaces.
    name.resize(std::max<std::size_t>(name.size(), 18), ' ');
    out << "  " << name << help << "\n";
}

} // namespace

void write_usage(std::ostream &out, const CommandLine &line) {
    out << "Penggunaan: " << line.program << " " << line.synopsis << "\n";
    for (const auto &option : line.options)
        write_row(out, option.name, option.help);
    write_row(out, VERSION_OPTION, "papar versi");
    write_row(out, HELP_OPTION, "papar bantuan ini");
}

std::optional<int> read_command_line(const CommandLine &line, const std::vector<std::string> &args, std::ostream &out,
                                     std::ostream &err) {
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string arg = args[i] == "-h" ? HELP_OPTION : args[i];
        if (arg == HELP_OPTION) {
            write_usage(out, line);
            return 0;
        }
        if (arg == VERSION_OPTION) {
            out << line.program << " " << VERSION << "\n";
            return 0;
        }
        const auto option = std::find_if(line.options.begin(), line.options.end(),
                                         [&](const CommandOption &o) { return arg == o.name; });
        if (option == line.options.end()) {
            err << line.program << ": pilihan tidak dikenali: " << arg << "\n";
            write_usage(err, line);
            return 2;
        }
        // Stays empty for an option that takes no value; its callback is still called.
        std::string value;
        if (option->takes_value) {
            if (i + 1 >= args.size()) {
                err << line.program << ": " << arg << " memerlukan nama folder\n";
                return 2;
            }
            // Steps past the value so that the loop does not read it as an option: with
            // "--data-root" at 1 and its folder at 2, reading goes on at 3.
            value = args[++i];
        }
        option->apply(value);
    }
    return std::nullopt;
}

} // namespace orva
