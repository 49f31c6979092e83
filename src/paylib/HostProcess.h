// The library host as a running process: a byte stream each way and the way
// it ended. One implementation per platform.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "LibraryFaults.h"

namespace tavo::paylib {

enum class ReceiveStatus { Data, Waiting, Ended };

class HostProcess {
  public:
    // A host still running is stopped.
    virtual ~HostProcess() = default;

    // False when the host no longer reads (it has ended).
    [[nodiscard]] virtual bool send(std::string_view bytes) = 0;
    // Waits at most slice for bytes and appends those that came; Ended once
    // the host has closed its end.
    [[nodiscard]] virtual ReceiveStatus receive(std::string& buffer,
                                                std::chrono::milliseconds slice) = 0;
    // Ends the host at once.
    virtual void stop() = 0;
    // Whether the host has ended, without waiting; waitForEnd then says how.
    [[nodiscard]] virtual bool hasEnded() = 0;
    // Waits for the host to end and says how it did.
    [[nodiscard]] virtual ProcessEnd waitForEnd() = 0;
    // The system's number for the host's process, for a soak run to read
    // its memory, handles and threads from outside.
    [[nodiscard]] virtual long long processId() const = 0;
};

// Starts program with its standard input and output joined to the console,
// tied to the console's life: it ends when the console does. Null with
// reason (UTF-8) set when it cannot be started.
std::unique_ptr<HostProcess> StartHostProcess(const std::filesystem::path& program,
                                              std::string& reason);

}  // namespace tavo::paylib
