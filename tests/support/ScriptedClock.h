// A clock for tests: gives the readings it was made with in turn, then the
// last one for ever, and counts how often it was read.
#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "Clock.h"

namespace tavo::test_support {

class ScriptedClock final : public request::Clock {
  public:
    explicit ScriptedClock(std::vector<request::ClockReading> readings)
        : m_readings(std::move(readings)) {}
    request::ClockReading now() override {
        ++m_reads;
        return m_readings[std::min(m_next++, m_readings.size() - 1)];
    }
    std::size_t m_reads = 0;

  private:
    std::vector<request::ClockReading> m_readings;
    std::size_t m_next = 0;
};

}  // namespace tavo::test_support
