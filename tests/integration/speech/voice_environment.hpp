#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/sandbox.hpp"

namespace orva::test {

// One sandbox for the whole program: ALSA reads the sandbox's asoundrc once per process, so
// every test shares its `file` sound device, whose output is the file `sound()`.
class VoiceWorld {
  public:
    static VoiceWorld &get();
    Sandbox &sandbox() { return sandbox_; }
    std::filesystem::path sound() const { return sandbox_.root() / "sound.raw"; }
    // The samples written to the sound device since it was last opened.
    std::vector<std::int16_t> played() const;
    // A project root whose scripts folder holds the shipped scripts.
    std::filesystem::path project() const { return sandbox_.root() / "project"; }

  private:
    VoiceWorld();
    Sandbox sandbox_;
};

} // namespace orva::test
