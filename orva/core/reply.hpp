#pragma once

#include <string>
#include <vector>

namespace orva {

// One reply as a front end shows it: the text exactly as stored and spoken, and what the
// front end would otherwise have to guess from it.
struct Reply {
    std::string text;
    // Paths the line's actions worked on, each written in the text exactly so.
    std::vector<std::string> paths = {};
    // Whether other paths in the text may be linked; the help text's example paths are not.
    bool other_paths_are_links = true;
};

} // namespace orva
