// Waiting out the previous reading's millisecond.

#include "Clock.h"

namespace tavo::request {

ClockReading DistinctMillisecondClock::now() {
    ClockReading reading = m_inner.now();
    while (m_last && reading == *m_last) {
        NapTowardNextMillisecond(m_inner);
        reading = m_inner.now();
    }
    m_last = reading;
    return reading;
}

}  // namespace tavo::request
