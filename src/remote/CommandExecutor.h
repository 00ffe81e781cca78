#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "remote/Receiver.h"
#include "remote/Rigctl.h"

namespace remote {

// Answers every command of the protocol against the receiver. It remembers the mode name a
// client set (PKTUSB, CWR...), to answer it back while the mode stays as set.
class CommandExecutor {
public:
    explicit CommandExecutor(Receiver& receiver) : receiver_(receiver) {}

    // Runs one request and gives its answer; a request read with an error answers that error.
    // It never throws: a failed link answers kLinkFailed, any other exception is a fault of the
    // panel, logged to standard error, and answers kInternalError.
    Reply Execute(const Request& request);

private:
    Reply Run(const Request& request);
    Reply SetFrequency(const Request& request);
    Reply GetFrequency() const;
    Reply SetMode(const Request& request);
    Reply GetMode() const;
    Reply SetLevel(const Request& request);
    Reply GetLevel(const Request& request) const;
    Reply SetMemory(const Request& request);
    Reply GetMemory() const;
    Reply SetPowerstat(const Request& request);
    Reply GetVfoInfo() const;
    // The mode name to answer: the one a client set while the mode stays as set, else the plain.
    std::string ModeName() const;

    struct ClientModeName {
        std::string name;
        std::uint64_t modeChanges = 0;  // the receiver's count right after it was set
    };

    Receiver& receiver_;
    std::optional<ClientModeName> clientModeName_;
};

}  // namespace remote
