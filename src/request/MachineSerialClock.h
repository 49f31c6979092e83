// A clock whose readings for one terminal's automatic serial numbers never
// repeat anywhere on the machine: every console of the user's records the
// last millisecond it used per terminal in one locked file, in its cache
// folder.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "Clock.h"
#include "SerialLedgerFile.h"

namespace tavo::request {

class MachineSerialClock final : public Clock {
  public:
    // Without a ledger (it could not be opened), readings are kept distinct
    // within this process only.
    MachineSerialClock(Clock& inner, std::unique_ptr<SerialLedgerFile> ledger);
    ~MachineSerialClock() override;
    MachineSerialClock(const MachineSerialClock&) = delete;
    MachineSerialClock& operator=(const MachineSerialClock&) = delete;

    ClockReading now() override { return m_inner.now(); }
    std::optional<std::chrono::nanoseconds> restOfMillisecond() override {
        return m_inner.restOfMillisecond();
    }
    // Waits, with the ledger locked, until the inner clock has left the
    // millisecond last used for this terminal by any process or any other
    // thread of this one: the ledger's lock is the process's, so the
    // threads take turns before they take it.
    ClockReading readingForSerialNumber(std::string_view terminalId) override;

  private:
    ClockReading readingAfter(std::int64_t last);

    Clock& m_inner;
    std::unique_ptr<SerialLedgerFile> m_ledger;
    std::map<std::string, std::int64_t, std::less<>> m_ownLast;
    std::mutex m_turn;  // one thread at a time in readingForSerialNumber
};

// The machine-wide clock over the user's default ledger; where that cannot
// be opened, the clock of this process alone, and the reason in problem.
std::unique_ptr<MachineSerialClock> MakeMachineSerialClock(Clock& inner, std::string& problem);

}  // namespace tavo::request
