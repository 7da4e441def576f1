/*
 * Opens a spoken reply only when the first piece arrives, so an answer that came without pieces is
 * handed over whole at the end.
 */
#include "app/cli/spoken_reply.hpp"

namespace orva::cli {

SpokenReply::SpokenReply(std::shared_ptr<SpeechOutput> speech) : speech_(std::move(speech)) {}

void SpokenReply::piece(std::string_view text) {
    const std::lock_guard lock(mutex_);
    if (!speech_ || stopped_)
        return;
    if (!begun_) {
        speech_->begin_reply();
        begun_ = true;
    }
    speech_->add_text(text);
}

void SpokenReply::finish(const std::string &shown) {
    const std::lock_guard lock(mutex_);
    if (stopped_)
        return;
    // begun_ is set only after speech_ was found non-null, so this call needs no check.
    if (begun_)
        speech_->finish_reply(shown);
    else
        speak_reply(speech_, shown);
}

void SpokenReply::stop() {
    const std::lock_guard lock(mutex_);
    stopped_ = true;
    if (speech_)
        speech_->stop();
}

} // namespace orva::cli
