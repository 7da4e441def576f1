/*
 * Keeps one stop pointer per thread; each scope saves the one before it and puts it back when
 * destroyed, so scopes must end in reverse order.
 */
#include "orva/net/stop_scope.hpp"

namespace orva::net {
namespace {

thread_local const StopSignal *thread_stop = nullptr;

} // namespace

StopScope::StopScope(const StopSignal *stop) : outer_(thread_stop) {
    thread_stop = stop;
}

StopScope::~StopScope() {
    thread_stop = outer_;
}

const StopSignal *current_stop() {
    return thread_stop;
}

} // namespace orva::net
