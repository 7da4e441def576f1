#pragma once

#include <optional>
#include <string>
#include <utility>

namespace orva::platform {

// How a platform call failed. The platform layer reports; the words a user reads are written
// by the callers above it.
enum class Failure {
    None,
    // The program or service is not there (no such program, no tool of its kind installed).
    Missing,
    // It could not be started or reached; `detail` holds the system's reason.
    NotStarted,
    // It did not finish within its time limit and was stopped.
    TimedOut,
    // It ran and refused; `code` is its exit status, `detail` what it wrote to standard error.
    Refused,
    // A system call failed; `code` is the errno (GetLastError on Windows).
    System,
};

// The one way a platform call reports its result: every failure carries its kind, a code and
// the system's own detail, and nothing below throws for an expected condition.
struct Outcome {
    Failure failure = Failure::None;
    int code = 0;
    std::string detail;

    bool ok() const { return failure == Failure::None; }
    static Outcome success() { return {}; }
    static Outcome fail(Failure failure, int code, std::string detail) { return {failure, code, std::move(detail)}; }
};

// An outcome that carries a value when it succeeded.
template <typename T> struct Valued : Outcome {
    std::optional<T> value;

    static Valued of(T v) {
        Valued out;
        out.value = std::move(v);
        return out;
    }
    static Valued failed(Outcome outcome) {
        Valued out;
        static_cast<Outcome &>(out) = std::move(outcome);
        return out;
    }

    // Read like the optional it holds.
    explicit operator bool() const { return value.has_value(); }
    T *operator->() { return &*value; }
    const T *operator->() const { return &*value; }
    T &operator*() { return *value; }
    const T &operator*() const { return *value; }
};

} // namespace orva::platform
