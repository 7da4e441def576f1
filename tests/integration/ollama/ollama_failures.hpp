#pragma once

#include <vector>

#include "tests/support/fake_service.hpp"

namespace orva::test {

// Every way the server can fail and the message a chat gives, streamed or not.
inline const std::vector<FailureCase> &ollama_failures() {
    static const std::vector<FailureCase> rows = {
        {Fault::Status, 404, "Ollama HTTP 404"},
        {Fault::Status, 500, "Ollama HTTP 500"},
        {Fault::Status, 503, "Ollama HTTP 503"},
        {Fault::NeverAnswer, 0, "Ollama tidak dapat dihubungi: ..."},
        {Fault::SlowDrip, 0, "Ollama tidak dapat dihubungi: ..."},
        {Fault::Reset, 0, "Ollama tidak dapat dihubungi: ..."},
        {Fault::Malformed, 0, "Ollama tidak dapat dihubungi: jawapan bukan JSON yang sah"},
    };
    return rows;
}

} // namespace orva::test
