#pragma once

#include <string>
#include <string_view>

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
    // No action row took the command: the planner hook and the answer come next.
    None = 29,
};

// What the table decided for one command, before anything runs or is audited.
struct RouteDecision {
    Route route = Route::None;
    std::string reply;  // Greeting, Social: the reply itself
    std::string first;  // the first value the row captured (target, query, name, path, script)
    std::string second; // the second (browser, destination, new name)
    std::string minutes = "0"; // Shutdown, Restart: exact decimal digits, however many were typed
};

// Tries rows 1 to 28 in order on the folded test text and the typed command and returns the
// first that takes it. Pure: touches nothing outside, so it can be timed and tested alone.
RouteDecision decide_route(std::string_view test, std::string_view typed);

} // namespace orva
