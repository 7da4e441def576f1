#pragma once

#include <string>

#include "orva/speech/cancel_event.hpp"

namespace orva {

// A voice. `speak` returns when the text has been spoken or the cancel event has been set, and
// throws with a message (Malay where the user could meet it) otherwise.
class SpeechBackend {
  public:
    virtual ~SpeechBackend() = default;
    virtual std::string name() const = 0;
    // Whether the voice can be tried now; cheap, touches no network.
    virtual bool available() = 0;
    virtual void speak(const std::string &text, const CancelEventPtr &cancel) = 0;
};

} // namespace orva
