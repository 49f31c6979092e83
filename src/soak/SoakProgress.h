// The line a soak run keeps on standard error: presses done, presses a
// second, the host's memory, handles and threads, the 95th percentile.
#pragma once

#include <chrono>
#include <ostream>
#include <string>

#include "SoakRecorder.h"

namespace tavo::soak {

// A terminal gets the line rewritten in place once a second; a file or a
// pipe (a CI log) a line of its own every ten seconds, which a log keeps
// readable over an hour's run.
enum class ProgressTo { Terminal, Log };

class SoakProgress {
  public:
    SoakProgress(std::ostream& err, ProgressTo to) : m_err(err), m_to(to) {}

    // After each press: the line, when it is due.
    void tell(const SoakRecorder& recorder);
    // The last line, whatever the time.
    void finish(const SoakRecorder& recorder);

  private:
    void write(const SoakRecorder& recorder);

    std::ostream& m_err;
    ProgressTo m_to;
    SoakRecorder::Clock::time_point m_last = SoakRecorder::Clock::now();
    std::size_t m_width = 0;  // of the line on a terminal, to blank what a longer one left
};

// The line itself.
[[nodiscard]] std::string ProgressLine(const SoakRecorder& recorder);

}  // namespace tavo::soak
