// orva-cli: the terminal front end over the same engine as the window.
// Interactive when standard input is a terminal; with --json, one line in, one JSON object out.
#include <unistd.h>

#include <iostream>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "orva/core/engine.hpp"
#include "orva/text/path.hpp"
#include "orva/core/error_text.hpp"
#include "orva/core/roots.hpp"
#include "orva/core/service_addresses.hpp"
#include "orva/platform/environment.hpp"
#include "orva/version.hpp"

namespace {

struct Options {
    bool json = false;
    std::optional<std::filesystem::path> project_root;
    std::optional<std::filesystem::path> data_root;
};

void usage(std::ostream &out) {
    out << "Penggunaan: orva-cli [--json] [--project-root FOLDER] [--data-root FOLDER]\n"
           "  --json            baca satu baris, tulis satu objek JSON {\"reply\": ...} setiap baris\n"
           "  --project-root    folder fail yang dihantar bersama (config/, scripts/)\n"
           "  --data-root       folder data pengguna (database/orva.db, config/settings.json)\n"
           "  --version         papar versi\n";
}

std::optional<Options> parse(int argc, char **argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= argc)
                return std::nullopt;
            return std::string(argv[++i]);
        };
        if (arg == "--json") {
            options.json = true;
        } else if (arg == "--project-root" || arg == "--data-root") {
            auto v = value();
            if (!v) {
                std::cerr << "orva-cli: " << arg << " memerlukan nama folder\n";
                return std::nullopt;
            }
            (arg == "--project-root" ? options.project_root : options.data_root) = orva::text::to_path(*v);
        } else if (arg == "--version") {
            std::cout << "orva-cli " << orva::VERSION << "\n";
            std::exit(0);
        } else if (arg == "--help" || arg == "-h") {
            usage(std::cout);
            std::exit(0);
        } else {
            std::cerr << "orva-cli: pilihan tidak dikenali: " << arg << "\n";
            usage(std::cerr);
            return std::nullopt;
        }
    }
    return options;
}

std::string json_line(const char *key, const std::string &value) {
    nlohmann::json object;
    object[key] = value;
    return object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace

int main(int argc, char **argv) {
    auto options = parse(argc, argv);
    if (!options)
        return 2;

    // Folders given on the command line are taken as they are; only the rest is looked for.
    std::optional<orva::Roots> defaults;
    auto chosen = [&]() -> const orva::Roots & {
        if (!defaults)
            defaults = orva::choose_roots(orva::platform::executable_path(), ORVA_SOURCE_DIR, ORVA_BINARY_DIR);
        return *defaults;
    };
    const auto project_root = options->project_root ? *options->project_root : chosen().project;
    const auto data_root = options->data_root     ? *options->data_root
                           : options->project_root ? project_root
                                                   : chosen().data;

    std::optional<orva::ORVACore> core;
    try {
        core.emplace(project_root, data_root, orva::service_addresses_from_environment());
    } catch (const std::exception &e) {
        std::cerr << "orva-cli: ORVA tidak dapat dimulakan: " << e.what() << "\n";
        return 1;
    }

    const bool interactive = !options->json && isatty(STDIN_FILENO);
    if (interactive)
        std::cout << "ORVA " << orva::VERSION << " \u2014 taip arahan atau soalan; Ctrl+D untuk keluar.\n> "
                  << std::flush;
    std::string line;
    while (std::getline(std::cin, line)) {
        std::string reply;
        std::optional<std::string> error;
        try {
            reply = core->handle(line);
        } catch (const std::exception &e) {
            error = std::string(orva::CONTROLLED_ERROR_PREFIX) + e.what();
        }
        if (options->json) {
            std::cout << (error ? json_line("error", *error) : json_line("reply", reply)) << std::endl;
        } else {
            std::cout << (error ? *error : reply) << "\n";
            if (interactive)
                std::cout << "> " << std::flush;
        }
    }
    return 0;
}
