#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/sandbox.hpp"

// Helpers for tests whose actions start desktop programs in a sandbox.
namespace orva::test {

// Makes the sandbox's bin folder the whole PATH, so only the stand-ins put there can start and
// a program "is missing" unless the test adds it. The sandbox puts PATH back when it goes.
void only_stand_ins_on_path(const Sandbox &sandbox);

// A stand-in for `program` in the sandbox's bin that runs `body` (POSIX shell; "$@" holds the
// arguments). Only absolute paths of system tools work inside once only_stand_ins_on_path ran.
void add_script(const Sandbox &sandbox, const std::string &program, const std::string &body);

// Waits until `program`'s recorder has seen at least `count` calls (programs started without
// waiting record a little later), then returns them all. Returns what there is at the deadline.
std::vector<std::vector<std::string>> wait_recorded(const Sandbox &sandbox, const std::string &program,
                                                    std::size_t count = 1,
                                                    std::chrono::milliseconds deadline = std::chrono::seconds(5));

// The calls sorted: programs started without waiting, one after another, may record in either
// order, so tests of several such starts compare them in this form.
std::vector<std::vector<std::string>> in_any_order(std::vector<std::vector<std::string>> calls);

} // namespace orva::test
