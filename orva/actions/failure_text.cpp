/*
 * Turns a platform outcome into the reason that action messages append to their own text. The
 * program's detail wins over the bare numeric code: with no detail, a system failure with code 5
 * reads "kod 5".
 */
#include "orva/actions/failure_text.hpp"

#include "orva/text/utf8.hpp"

namespace orva {

std::string failure_reason(const platform::Outcome &outcome) {
    // Copied in this same statement, before the decoded text that the trimmed view may refer to is
    // gone.
    const std::string detail(text::trim(text::decode_lossy(outcome.detail)));
    const auto with_detail = [&](std::string head) { return detail.empty() ? head : head + " (" + detail + ")"; };
    switch (outcome.failure) {
    case platform::Failure::None:
        return "";
    case platform::Failure::TimedOut:
        return with_detail("had masa tamat");
    case platform::Failure::Missing:
        return with_detail("program tidak ditemui");
    case platform::Failure::NotStarted:
    case platform::Failure::Refused:
    case platform::Failure::System:
        break;
    }
    return detail.empty() ? "kod " + std::to_string(outcome.code) : detail;
}

} // namespace orva
