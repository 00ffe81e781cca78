#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

// What an operation hands back when failing is one of its ordinary answers (a file that cannot
// be read, a port another program holds, a plugin that will not load): its value, or the message
// that says why there is none, for the caller to show or pass on. Faults and a handler's failures
// raise core::Exception instead (Exception.h).
namespace core {

// Why there is no value, in the user's words (UTF-8).
struct Failure {
    std::string message;
};

template <class T>
class Result {
public:
    // NOLINTNEXTLINE(google-explicit-constructor): an operation returns its value as it is
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    // NOLINTNEXTLINE(google-explicit-constructor): or returns Failure{why}
    Result(Failure failure) : state_(std::in_place_index<1>, std::move(failure)) {}

    bool Ok() const { return state_.index() == 0; }
    explicit operator bool() const { return Ok(); }

    // The value; only when Ok().
    T& Value() { return std::get<0>(state_); }
    const T& Value() const { return std::get<0>(state_); }
    T* operator->() { return &Value(); }
    const T* operator->() const { return &Value(); }
    T& operator*() { return Value(); }
    const T& operator*() const { return Value(); }

    // The message; only when not Ok().
    const std::string& Message() const { return std::get<1>(state_).message; }

private:
    std::variant<T, Failure> state_;
};

// An operation that gives nothing back but may fail.
template <>
class Result<void> {
public:
    Result() = default;
    // NOLINTNEXTLINE(google-explicit-constructor): an operation returns Failure{why}
    Result(Failure failure) : failure_(std::move(failure)) {}

    bool Ok() const { return !failure_; }
    explicit operator bool() const { return Ok(); }
    const std::string& Message() const { return failure_.value().message; }

private:
    std::optional<Failure> failure_;
};

}  // namespace core
