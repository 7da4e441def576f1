/*
 * Lists candidate paths for a local Ollama program: the one found on PATH first, if any, then a
 * fixed place under home, unchecked.
 */
#include "orva/platform/model_server.hpp"

#include "orva/platform/environment.hpp"
#include "orva/platform/process.hpp"

namespace orva::platform {

std::vector<std::filesystem::path> local_model_server_locations() {
    std::vector<std::filesystem::path> locations;
    if (auto on_path = find_executable("ollama"))
        locations.push_back(std::move(*on_path));
    locations.push_back(home_dir() / ".local" / "bin" / "ollama");
    return locations;
}

} // namespace orva::platform
