#pragma once

#include <filesystem>
#include <vector>

namespace orva::platform {

// Where the local model server's program may be installed, in the order to try them; the
// caller takes the first that is a regular file. Linux: `ollama` on PATH, then
// ~/.local/bin/ollama (the user-level install). Windows: %LOCALAPPDATA%\Programs\Ollama\ollama.exe,
// then %ProgramFiles%\Ollama\ollama.exe, then the search path.
std::vector<std::filesystem::path> local_model_server_locations();

} // namespace orva::platform
