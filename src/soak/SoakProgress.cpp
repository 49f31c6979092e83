// Writing the progress line.
#include "SoakProgress.h"

#include "FigureText.h"

namespace tavo::soak {

std::string ProgressLine(const SoakRecorder& recorder) {
    const double seconds = recorder.seconds();
    std::string line =
        "soak: " + std::to_string(recorder.presses()) + " presses, " +
        Fixed(seconds > 0 ? static_cast<double>(recorder.presses()) / seconds : 0, 0) + " a second";
    // The host part appears only once the recorder holds a sample.
    if (const auto& sample = recorder.lastSample()) {
        const ProcessSample& host = sample->figures;
        line += ", host " + Mebibytes(static_cast<double>(host.residentBytes)) + " resident, " +
                Mebibytes(static_cast<double>(host.privateBytes)) + " private, " +
                (host.handlesCounted ? std::to_string(host.handles) : std::string("uncounted")) +
                " handles, " + std::to_string(host.threads) + " threads";
    }
    // The p95 is in nanoseconds, so 1500000 ns is written "1.500 ms".
    const double p95 = static_cast<double>(recorder.p95().count()) / 1e6;
    return line + ", p95 " + Fixed(p95, 3) + " ms";
}

void SoakProgress::tell(const SoakRecorder& recorder) {
    const auto now = SoakRecorder::Clock::now();
    const auto every =
        m_to == ProgressTo::Terminal ? std::chrono::seconds(1) : std::chrono::seconds(10);
    // m_last starts at construction, so the first line comes one full interval after the progress
    // is made.
    if (now - m_last < every) return;
    m_last = now;
    write(recorder);
}

void SoakProgress::write(const SoakRecorder& recorder) {
    std::string line = ProgressLine(recorder);
    if (m_to == ProgressTo::Log) {
        m_err << line << "\n";
    } else {
        const std::size_t width = line.size();
        // A shorter line is padded with spaces to the last width so the carriage return overwrites
        // what the longer one left. For example, 60 then 55 characters gives 5 spaces. The
        // unpadded width is kept, since the padding already blanked the rest.
        if (width < m_width) line.append(m_width - width, ' ');
        m_width = width;
        m_err << "\r" << line;
    }
    m_err.flush();
}

void SoakProgress::finish(const SoakRecorder& recorder) {
    write(recorder);
    // The terminal line was only ever ended by a carriage return, so it is ended here so that
    // later output starts on a line of its own.
    if (m_to == ProgressTo::Terminal) m_err << "\n";
}

}  // namespace tavo::soak
