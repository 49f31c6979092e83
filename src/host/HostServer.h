// The host's service: reads the console's messages, loads the library as the
// console would, calls each entry on this thread and answers.
#pragma once

#include <string>
#include <string_view>

namespace tavo::host {

// The host's two byte streams.
class HostChannel {
  public:
    virtual ~HostChannel() = default;
    // Appends what arrived; false at the end of the stream.
    [[nodiscard]] virtual bool read(std::string& buffer) = 0;
    [[nodiscard]] virtual bool write(std::string_view bytes) = 0;
};

inline constexpr int kHostDone = 0;         // the console closed the stream
inline constexpr int kHostBadMessage = 2;   // bytes that are no message, or one out of turn
inline constexpr int kHostCannotWrite = 3;  // the console stopped reading

// Serves until the stream ends; gives the host's exit status.
int Serve(HostChannel& channel);

}  // namespace tavo::host
