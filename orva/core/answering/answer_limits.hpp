#pragma once

#include "orva/net/http_client.hpp"

namespace orva {

// How long each step of answering a question may wait on its service. A line costs at most the
// sum of the limits of the steps it takes, however a service misbehaves. The values are the
// ones users get; tests shorten them to check that sum without waiting minutes.
struct AnswerLimits {
    net::Seconds cloud_answer{90};
    net::Seconds cloud_plan{45};
    // Probing the local model server, then starting it and waiting for it to answer.
    net::Seconds local_start{8};
    net::Seconds chat{120};
    net::Seconds translation{3};
    // Per request; an encyclopedia lookup makes at most two.
    net::Seconds encyclopedia{4};
    net::Seconds web{5};
};

} // namespace orva
