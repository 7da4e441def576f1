#pragma once

#include <filesystem>
#include <string>
#include <vector>

// The programs this desktop offers under the assistant's application words. The keys are the
// same on every platform; the values are the platform's own programs.
namespace orva::platform {

using CommandVector = std::vector<std::string>;

// Application word -> commands tried in order; the first whose program is found is started.
struct AppAlias {
    std::string key;
    std::vector<CommandVector> commands;
};

// Application word -> process names that closing it signals.
struct ProcessAlias {
    std::string key;
    std::vector<std::string> process_names;
};

// Browser key -> install locations (an environment variable naming a folder and a path below
// it), tried in order, then program names looked up on the search path, in order.
struct BrowserLocation {
    std::string variable;
    std::filesystem::path below;
};
struct BrowserPaths {
    std::string key;
    std::vector<BrowserLocation> locations;
    std::vector<std::string> search_names;
};

const std::vector<AppAlias> &app_aliases();
const std::vector<ProcessAlias> &process_aliases();
const std::vector<BrowserPaths> &browser_paths();

} // namespace orva::platform
