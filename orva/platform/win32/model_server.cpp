#include "orva/platform/model_server.hpp"

#include "orva/platform/environment.hpp"
#include "orva/platform/process.hpp"

namespace orva::platform {

// On the search path, then where the Ollama installer puts it for the user.
std::vector<std::filesystem::path> local_model_server_locations() {
    std::vector<std::filesystem::path> locations;
    if (auto on_path = find_executable("ollama"))
        locations.push_back(std::move(*on_path));
    locations.push_back(local_app_data_dir() / L"Programs" / L"Ollama" / L"ollama.exe");
    return locations;
}

} // namespace orva::platform
