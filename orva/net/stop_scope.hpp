#pragma once

#include "orva/values/streaming.hpp"

namespace orva::net {

// While one lives, every request made on its thread without a stop of its own is abandoned once
// `stop` is set: the engine's stop reaches lookups deep in the cascade without a signal being
// passed down to each of them. Scopes nest; the innermost wins.
class StopScope {
  public:
    explicit StopScope(const StopSignal *stop);
    ~StopScope();
    StopScope(const StopScope &) = delete;
    StopScope &operator=(const StopScope &) = delete;

  private:
    const StopSignal *outer_;
};

// The stop that requests made on this thread honour, or null.
const StopSignal *current_stop();

} // namespace orva::net
