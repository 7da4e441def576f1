#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "orva/setup/program.hpp"

namespace orva {

// The speech service as the front ends hold it: every shown reply goes to `say`, `close` on the
// way out. Both return at once.
class SpeechOutput {
  public:
    virtual ~SpeechOutput() = default;
    virtual void say(const std::string &reply) = 0;
    virtual void close() = 0;
    // Stops what is being said now; the service stays open.
    virtual void stop() = 0;
    // Waits for the queued speech to end, at most `limit`; true when it did.
    virtual bool wait_idle(std::chrono::milliseconds limit) = 0;

    // A reply spoken while it is being written. `begin_reply` stops what is said; `add_text`
    // takes the pieces as they arrive, and each whole sentence is spoken as soon as it is
    // complete; `finish_reply` takes the final text as shown and says what is still unsaid of
    // it, so that in the end exactly what `say(shown)` would say has been said.
    virtual void begin_reply() {}
    virtual void add_text(std::string_view /*piece*/) {}
    virtual void finish_reply(const std::string &shown) { say(shown); }
    // Muted, nothing is spoken and what plays stops at once; unmuted, later replies speak.
    virtual void set_muted(bool /*muted*/) {}
};

// Starts the speech service with the program's settings and voice address.
std::shared_ptr<SpeechOutput> start_speech(const Program &program);

// Both front ends hand every reply they show to this, exactly as shown; without a voice
// (orva-cli without --speak, or a voice that could not start) it does nothing.
void speak_reply(const std::shared_ptr<SpeechOutput> &speech, const std::string &shown);

} // namespace orva
