// Linked into every test program: before any test runs, the process loses what could reach a
// real service or a real program of the user's. The cloud model's key goes; every outside
// service's address points at a loopback port where nothing listens (a test that needs a service
// sets its own); and no local model server installed on this machine can be found, so the
// engine can start none but a test's own stand-in.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "orva/platform/child_environment.hpp"
#include "orva/platform/environment.hpp"

namespace fs = std::filesystem;

namespace {

constexpr const char *CLOSED_ORIGIN = "http://127.0.0.1:9";

constexpr const char *SERVICE_VARIABLES[] = {"ORVA_GEMINI_URL",     "ORVA_WIKIPEDIA_EN_URL", "ORVA_WIKIPEDIA_MS_URL",
                                             "ORVA_WEB_SEARCH_URL", "ORVA_TRANSLATE_URL",    "ORVA_YOUTUBE_URL"};

bool is_file(const fs::path &path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

std::vector<std::string> split(const std::string &list, char separator) {
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    while (true) {
        const auto end = list.find(separator, start);
        parts.push_back(list.substr(start, end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

// The folders made here go when the program ends.
struct Private {
    std::vector<fs::path> made;
    ~Private() {
        std::error_code ec;
        for (const auto &folder : made)
            fs::remove_all(folder, ec);
    }
    fs::path make(const std::string &tag) {
        std::error_code ec;
        const auto base = fs::temp_directory_path(ec);
        for (unsigned n = 0;; ++n) {
            auto folder = base / ("orva-test-" + tag + "-" + std::to_string(std::rand()) + std::to_string(n));
            if (fs::create_directory(folder, ec)) {
                made.push_back(folder);
                return folder;
            }
            if (n > 100)
                return {};
        }
    }
};

Private &private_folders() {
    static Private folders;
    return folders;
}

// A PATH folder that holds a model server program is replaced by a folder of links to
// everything else in it.
std::string path_without_model_server(const std::string &path_list, char separator, const std::string &program) {
    std::string rebuilt;
    for (const auto &folder : split(path_list, separator)) {
        std::string kept = folder;
        if (!folder.empty() && is_file(fs::path(folder) / program)) {
            const auto shadow = private_folders().make("path");
            std::error_code ec;
            for (const auto &entry : fs::directory_iterator(folder, ec))
                if (entry.path().filename() != program)
                    fs::create_symlink(entry.path(), shadow / entry.path().filename(), ec);
            kept = shadow.string();
        }
        if (!rebuilt.empty())
            rebuilt += separator;
        rebuilt += kept;
    }
    return rebuilt;
}

struct Isolation {
    Isolation() {
        using orva::platform::set_env;
        for (auto name : orva::platform::WITHHELD_VARIABLES)
            set_env(std::string(name), std::nullopt);
        for (const char *name : SERVICE_VARIABLES)
            set_env(name, CLOSED_ORIGIN);
        set_env("ORVA_VOICE_URL", std::string("ws://127.0.0.1:9"));

        const char separator = orva::platform::path_list_separator();
        const std::string program = separator == ';' ? "ollama.exe" : "ollama";
        if (auto path = orva::platform::get_env("PATH"))
            set_env("PATH", path_without_model_server(*path, separator, program));
        // The user-level install is looked for under HOME: a home of its own hides it.
        const auto home = orva::platform::home_dir();
        if (is_file(home / ".local" / "bin" / program) ||
            is_file(orva::platform::local_app_data_dir() / "Programs" / "Ollama" / program)) {
            const auto own_home = private_folders().make("home");
            set_env("HOME", own_home.string());
            set_env("USERPROFILE", own_home.string());
            set_env("XDG_DATA_HOME", std::nullopt);
            set_env("LOCALAPPDATA", (own_home / "AppData" / "Local").string());
        }
    }
};

const Isolation isolation;

} // namespace
