// Waiting out the previous reading's millisecond.
#include <chrono>
#include <thread>

#include "Clock.h"

namespace tavo::request {

ClockReading DistinctMillisecondClock::now() {
    ClockReading reading = m_inner.now();
    while (m_last && reading == *m_last) {
        std::this_thread::sleep_for(std::chrono::microseconds(50));
        reading = m_inner.now();
    }
    m_last = reading;
    return reading;
}

}  // namespace tavo::request
