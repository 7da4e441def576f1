#pragma once

#include <optional>
#include <string>

namespace orva::platform {

// Has the console, where there is one, show UTF-8: a Windows console starts in the OEM code
// page, which would garble every non-ASCII reply.
void use_utf8_console();

// A program with no console of its own (the window, on Windows) writes its standard output and
// error to the console it was started from, when there is one and they go nowhere else, so that
// `orva --help` typed at a prompt is seen. Elsewhere the streams are already there.
void write_to_parent_console();

// One line typed at the console, in UTF-8 and without its line end; nothing at the end of the
// input. A Windows console hands over UTF-16, which stays whole whatever its code page; where
// standard input is not a console, it is read as bytes.
std::optional<std::string> read_console_line();

// From now on a request to end the program (SIGINT, SIGTERM and SIGHUP here; Ctrl-C, Ctrl-Break
// and closing the console on Windows) first ends every child started through Process that still
// runs (a voice, a player), then ends the program as the request would have. A handler that a
// line editor installs for SIGINT later takes its place while it is installed.
void end_children_when_stopped();

} // namespace orva::platform
