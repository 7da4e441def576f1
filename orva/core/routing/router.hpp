#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "orva/actions/windows_actions.hpp"
#include "orva/core/routing/route_table.hpp"

namespace orva {

// What "buka X" opens.
struct OpenTarget {
    enum class Kind {
        power_program, // refused: shutting down goes through its own confirmed command
        website,
        path,
        app,
    };
    Kind kind = Kind::app;
    std::filesystem::path path = {}; // for path
};

// Turns a line into commands and each command into a decision, before anything runs.
class Router {
  public:
    // `actions` resolves the paths a command names; it must outlive the router.
    explicit Router(const WindowsActions &actions) : actions_(actions) {}

    // The commands of one line: split at "kemudian", "then", … or else at "dan" before a verb.
    static std::vector<std::string> split_commands(std::string_view line);
    // The routing table's decision for one command (its folded and its typed text).
    RouteDecision decide(std::string_view test, std::string_view typed) const { return decide_route(test, typed); }
    // A known site or a typed address opens as a site; a file or folder that exists wins over a
    // name that merely looks like a domain; anything else is an application.
    OpenTarget open_target(std::string_view target) const;

  private:
    const WindowsActions &actions_;
};

} // namespace orva
