#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "orva/core/engine.hpp"
#include "orva/core/service_addresses.hpp"
#include "orva/core/settings.hpp"
#include "orva/setup/roots.hpp"

namespace orva {

// What a front end was told about where the program lives; the rest is looked for.
struct ProgramOptions {
    std::optional<std::filesystem::path> project_root;
    // Absent with a project root given: the data is kept in the project root too.
    std::optional<std::filesystem::path> data_root;
};

// What the program reads once at start-up, before anything runs: its folders, its settings and
// where the outside services are.
struct Program {
    Roots roots;
    Settings settings;
    ServiceAddresses addresses;
    // The online voice's origin; absent: the public service.
    std::optional<std::string> voice_url;
};

// Folders given are taken as they are; only the rest is chosen from where the program runs.
Roots program_roots(const ProgramOptions &options);

// Reads the settings file and the ORVA_*_URL variables; no network, nothing written.
Program load_program(const ProgramOptions &options = {});

// The engine over the program's folders and settings. Throws when it cannot start (its store
// cannot be opened).
std::shared_ptr<ORVACore> start_engine(const Program &program);

} // namespace orva
