#pragma once

#include <stdexcept>

namespace orva::net {

// Raised while a streamed body is read: it is not in the service's format (a piece that is not
// JSON, or a stream that ended before the service said it was complete).
struct MalformedStream : std::runtime_error {
    MalformedStream() : std::runtime_error("malformed stream") {}
};

// Raised while a streamed body is read: the service said in it that the answer failed; what()
// is what it said (possibly empty).
struct StreamedFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

} // namespace orva::net
