#include "orva/platform/model_server.hpp"

#include "orva/platform/environment.hpp"
#include "orva/platform/process.hpp"
#include "orva/platform/win32/wide.hpp"

namespace orva::platform {

// Where the Ollama installer puts it for the user, then for the machine, then the search path.
std::vector<std::filesystem::path> local_model_server_locations() {
    std::vector<std::filesystem::path> locations{local_app_data_dir() / L"Programs" / L"Ollama" / L"ollama.exe"};
    if (auto program_files = get_env("ProgramFiles"); program_files && !program_files->empty())
        locations.push_back(std::filesystem::path(win32::wide(*program_files)) / L"Ollama" / L"ollama.exe");
    if (auto on_path = find_executable("ollama"))
        locations.push_back(std::move(*on_path));
    return locations;
}

} // namespace orva::platform
