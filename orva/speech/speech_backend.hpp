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
    // Starts fetching the audio of `text`, which is to be spoken next with the same `cancel`, so
    // that its `speak` starts without waiting for the service. Returns at once; setting `cancel`
    // abandons the fetch. A voice that makes its audio as it speaks has nothing to fetch.
    virtual void prepare(const std::string & /*text*/, const CancelEventPtr & /*cancel*/) {}
};

} // namespace orva
