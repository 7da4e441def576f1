#pragma once

#include <array>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "orva/core/routing/risk_tier.hpp"

namespace orva {

// The rows of the routing table, numbered as they are tried.
enum class Route {
    Empty = 0,
    Greeting = 1,
    Social = 2,
    Help = 3,
    AccessStatus = 4,
    PowerShell = 5,
    Cmd = 6,
    OpenInBrowser = 7,
    PlayVideo = 8,
    VideoSearch = 9,
    Open = 10,
    CloseApp = 11,
    SystemStatus = 12,
    Screenshot = 13,
    WebSearch = 14,
    FileSearch = 15,
    CreateFolder = 16,
    CreateFile = 17,
    Copy = 18,
    Move = 19,
    Rename = 20,
    Recycle = 21,
    CancelShutdown = 22,
    Shutdown = 23,
    Restart = 24,
    Lock = 25,
    Mute = 26,
    VolumeUp = 27,
    VolumeDown = 28,
    // Taking back file actions, after every action row.
    Undo = 29,
    UndoHistory = 30,
    // No action row took the command: the planner hook and the answer come next.
    None = 31,
};

// How a row's test reads the command.
enum class RouteMatch {
    Reply,  // the row's reply function answers the folded text, or passes
    Search, // the pattern anywhere in the folded text
    Start,  // the pattern from the typed command's first character, without regard to case
};

// What a row keeps of its pattern's captures.
enum class RouteValues {
    Unused,
    AsTyped,      // first and second capture, unchanged
    FirstTrimmed, // the first capture trimmed, the second unchanged
    SecondTrimmed,
    Minutes, // the first capture's digits as exact decimal text, "0" when it took no part
};

// One row of the routing table. The word fields are cheap tests in front of the pattern, each a
// list of alternatives separated by "|"; every word of them occurs in the pattern, so a command
// that fails them cannot match it. The prefilters read the folded text.
struct RouteRow {
    Route route;
    RouteMatch match;
    std::optional<std::string> (*reply)(std::string_view test) = nullptr;
    // The folded text begins with one of these.
    std::string_view starts = {};
    // The folded text holds one of these anywhere.
    std::string_view holds = {};
    // For each non-empty group, the folded text has one of its alternatives as whole words
    // (an alternative of several words needs all of them, in any order).
    std::array<std::string_view, 2> words = {};
    std::string_view pattern = {};
    RouteValues values = RouteValues::Unused;
    // A first value (trimmed, folded) equal to one of these is not this row's.
    std::string_view unless = {};
    // Audit name(s) and risk tier; a row with several outcomes lists one name per outcome.
    std::string_view audit = {};
    // Rows that only answer (greeting, small talk, help) run nothing and have none.
    std::optional<RiskTier> tier = {};
    // The confirmation text of a confirmed row; each "{}" takes the next value given.
    std::string_view confirm = {};
    // The pattern's "." also takes line breaks: shell text pasted over several lines runs whole.
    bool whole_text = false;

    // The row's confirmation text with `values` put in its "{}" in order.
    std::string confirmation(std::initializer_list<std::string_view> values) const;
    // The audit name of the row's `outcome`-th outcome (counted from 0).
    std::string_view audit_name(std::size_t outcome = 0) const;
};

// When a shutdown or restart happens, as its confirmation text says it.
std::string delay_text(std::string_view minutes);

// The rows before the planner hook, in the order they are tried.
std::span<const RouteRow> route_rows();
const RouteRow &route_row(Route route);

// What the table decided for one command, before anything runs or is audited.
struct RouteDecision {
    Route route = Route::None;
    std::string reply;         // Greeting, Social: the reply itself
    std::string first;         // the first value the row captured (target, query, name, path, script)
    std::string second;        // the second (browser, destination, new name)
    std::string minutes = "0"; // Shutdown, Restart: exact decimal digits, however many were typed
};

// Tries the rows in order on the folded test text and the typed command and returns the
// first that takes it. Pure: touches nothing outside, so it can be timed and tested alone.
RouteDecision decide_route(std::string_view test, std::string_view typed);

} // namespace orva
