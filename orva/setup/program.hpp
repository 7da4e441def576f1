#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "orva/core/settings.hpp"
#include "orva/setup/roots.hpp"

namespace orva {

class Assistant;

// What a front end was told about where the program lives; the rest is looked for.
struct ProgramOptions {
    std::optional<std::filesystem::path> project_root;
    // Absent with a project root given: the data is kept in the project root too.
    std::optional<std::filesystem::path> data_root;
};

// What the program reads once at start-up, before anything runs: its folders and its settings.
struct Program {
    Roots roots;
    Settings settings;
    // The online voice's origin (ORVA_VOICE_URL); absent: the public service.
    std::optional<std::string> voice_url;
};

// The folders chosen from where the program runs: its source tree when run from its build
// tree, otherwise the installed files and the user's data folder.
Roots default_roots();
// Folders given are taken as they are; only the rest is chosen from where the program runs.
Roots program_roots(const ProgramOptions &options);

// Reads the settings files and the voice's address; no network, nothing written.
Program load_program(const ProgramOptions &options = {});

// The engine over the program's folders and settings, its services where the ORVA_*_URL
// variables point. Throws when it cannot start (its store cannot be opened). Front ends see it
// as the Assistant they talk to, never its parts.
std::shared_ptr<Assistant> start_engine(const Program &program);

} // namespace orva
