#pragma once

#include <exception>
#include <string>

namespace core {

// The one error type every layer raises. A handler never catches it: the layer that called the
// handler shows the message in the application's error box and the program goes on.
class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}

    const std::string& Message() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

}  // namespace core
