#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "orva/setup/speech_output.hpp"

namespace orva::cli {

// One line's answer for the voice: spoken from its first whole sentence while the pieces arrive,
// then the final reply as shown, and nothing more of it once the user stopped the line. Pieces
// and the final come on the thread that runs the line; `stop` may come from any thread.
class SpokenReply {
  public:
    explicit SpokenReply(std::shared_ptr<SpeechOutput> speech);

    void piece(std::string_view text);
    void finish(const std::string &shown);
    void stop();

  private:
    std::shared_ptr<SpeechOutput> speech_;
    // Holds a piece's hand-over and a stop apart, so no sentence starts after the stop.
    std::mutex mutex_;
    bool begun_ = false;
    bool stopped_ = false;
};

} // namespace orva::cli
