/*
 * Pairs faults of the fake service with the error messages expected from the Google AI client, as
 * one table that test suites can take as their parameters.
 */
#pragma once

#include <vector>

#include "tests/support/fake_service.hpp"

namespace orva::test {

// Every way the service can fail and the message the client gives, streamed or not.
inline const std::vector<FailureCase> &google_ai_failures() {
    // Built on the first call, so it is ready even when a test suite asks for it during static
    // initialization. The status is 0 in rows whose fault is not an HTTP status.
    static const std::vector<FailureCase> rows = {
        {Fault::Status, 401, "Kunci Google AI tidak sah atau belum dibenarkan untuk Gemini API."},
        {Fault::Status, 403, "Kunci Google AI tidak sah atau belum dibenarkan untuk Gemini API."},
        {Fault::Status, 429, "Kuota Google AI telah dicapai. Cuba lagi kemudian."},
        {Fault::Status, 404, "Google AI mengembalikan ralat HTTP 404."},
        {Fault::Status, 500, "Google AI mengembalikan ralat HTTP 500."},
        {Fault::Status, 503, "Google AI mengembalikan ralat HTTP 503."},
        {Fault::NeverAnswer, 0, "Google AI tidak dapat dihubungi: ..."},
        {Fault::SlowDrip, 0, "Google AI tidak dapat dihubungi: ..."},
        {Fault::Reset, 0, "Google AI tidak dapat dihubungi: ..."},
        {Fault::Malformed, 0, "Google AI tidak dapat dihubungi: jawapan bukan JSON yang sah"},
    };
    return rows;
}

} // namespace orva::test
