/*
 * Keeps at most one action waiting for a typed yes or no, and sorts a typed line into one of those
 * or neither. Asking fills the slot; taking or withdrawing empties it together with the commands
 * held behind it. Nothing here runs the action.
 */
#include "orva/core/confirmations/confirmations.hpp"

#include "orva/text/utf8.hpp"

namespace orva {
namespace {

// Maximal runs of ASCII letters; everything else separates them.
std::vector<std::string_view> ascii_words(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    auto is_letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    while (i < text.size()) {
        while (i < text.size() && !is_letter(text[i]))
            ++i;
        const auto start = i;
        while (i < text.size() && is_letter(text[i]))
            ++i;
        if (i > start)
            words.push_back(text.substr(start, i - start));
    }
    return words;
}

} // namespace

// Whole words are compared, so the "ya" inside "saya" does not confirm. A line without letters
// gives unclear.
Confirmations::Answer Confirmations::read(std::string_view folded) {
    const auto tokens = ascii_words(folded);
    auto any_in = [&](const auto &words) {
        for (auto token : tokens)
            if (words.contains(text::fold(token)))
                return true;
        return false;
    };
    if (any_in(NO))
        return Answer::no;
    if (any_in(YES))
        return Answer::yes;
    return Answer::unclear;
}

std::string Confirmations::ask(std::string description, std::string audit_action,
                               std::function<ActionResult()> callback, PendingAction::Audit audit) {
    // Built before the description is moved into the pending action, which would leave nothing
    // dependable to quote.
    std::string reply = "PENGESAHAN DIPERLUKAN\n" + description + "\n" + CONFIRM_TAIL;
    pending_ = PendingAction{std::move(description), std::move(callback), std::move(audit_action), audit};
    return reply;
}

// Call only while waiting() is true; the optional is read unchecked, here and in take.
std::string Confirmations::reminder() const {
    return "Menunggu pengesahan: " + pending_->description + "\n" + CONFIRM_TAIL;
}

Confirmations::Taken Confirmations::take() {
    Taken taken{std::move(*pending_), std::move(held_)};
    // Moving from an optional leaves it engaged, so without the resets waiting() would stay true.
    // Both slots are empty before the caller gets the action, so a new question asked while it
    // runs is not wiped.
    pending_.reset();
    held_.reset();
    return taken;
}

// Has no effect when nothing waits.
void Confirmations::withdraw() {
    pending_.reset();
    held_.reset();
}

} // namespace orva
