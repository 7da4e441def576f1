/*
 * Settles the program's folders, loads the settings from them and builds the engine on the result.
 * load_program comes first, because start_engine takes its folders and settings from the Program.
 * The service addresses are read from the environment only when the engine starts.
 */
#include "orva/setup/program.hpp"

#include "orva/core/engine.hpp"
#include "orva/platform/environment.hpp"
#include "orva/setup/environment.hpp"

namespace orva {

Roots default_roots() {
    return choose_roots(platform::executable_path(), ORVA_SOURCE_DIR, ORVA_BINARY_DIR);
}

Roots program_roots(const ProgramOptions &options) {
    std::optional<Roots> chosen;
    // Looks for the default folders at most once, and not at all when a project root is given.
    auto choose = [&]() -> const Roots & {
        if (!chosen)
            chosen = default_roots();
        return *chosen;
    };
    const auto project = options.project_root ? *options.project_root : choose().project;
    // With only a project root "D:\a", data is "D:\a" too; with only a data root, the project
    // folder is the default one.
    const auto data = options.data_root ? *options.data_root : options.project_root ? project : choose().data;
    return {project, data};
}

Program load_program(const ProgramOptions &options) {
    auto roots = program_roots(options);
    auto settings = load_settings(roots.project, roots.data);
    return {std::move(roots), std::move(settings), voice_url_from_environment()};
}

std::shared_ptr<Assistant> start_engine(const Program &program) {
    return std::make_shared<ORVACore>(program.roots.project, program.roots.data, program.settings,
                                      service_addresses_from_environment());
}

} // namespace orva
