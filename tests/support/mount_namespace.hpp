#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "orva/platform/process.hpp"

namespace orva::test {

// Runs `argv` as root in a mount namespace of its own, so the mounts it makes (a throw-away
// root, a folder hidden from another user) vanish with it. Inside a chroot "/" is no mount
// point and its propagation cannot be changed; the namespace then keeps the propagation it
// inherits, which there is private (the chroot's files live on a private mount).
platform::RunResult run_in_mount_namespace(const std::vector<std::string> &argv, std::chrono::milliseconds limit);

} // namespace orva::test
