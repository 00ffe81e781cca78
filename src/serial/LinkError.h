#pragma once

#include <string>
#include <utility>

#include "core/Exception.h"
#include "serial/SerialDevice.h"

namespace serial {

// A failure of the serial link with what failed: the device path and how. Two failures with equal
// parts are one failure met again (the same missing port, reached by three commands in a row),
// whatever their words say: a busy device's holder, for one, may differ from one try to the next.
class LinkError : public core::Exception {
public:
    enum class Stage {
        Open,   // the open was refused, for the reason in `openError`
        Gone,   // the device vanished under the open link
        Write,  // the open device refused a write
    };
    struct Failure {
        std::string path;  // the device path the port number names
        Stage stage = Stage::Open;
        OpenError openError = OpenError::None;  // for Stage::Open only
        bool operator==(const Failure&) const = default;
    };

    LinkError(std::string message, Failure failure)
        : core::Exception(std::move(message)), failure_(std::move(failure)) {}

    const Failure& WhatFailed() const noexcept { return failure_; }

private:
    Failure failure_;
};

}  // namespace serial
