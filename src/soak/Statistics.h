// The figures a soak run judges by: a line fitted to samples that shrugs off
// outliers, and latencies kept in a histogram of fixed size.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tavo::soak {

// One point of a series; only points of the same group are compared (the
// samples of one host, as a host started anew starts from nothing).
struct SeriesPoint {
    double x = 0;
    double y = 0;
    int group = 0;
};

// The Theil-Sen slope: the median of the slopes between every two points of
// a group. Half the points can be outliers (a cache filled once, a
// collector's pause) before it moves, where a least-squares line follows
// each of them. Nothing when no two points of one group differ in x.
[[nodiscard]] std::optional<double> TheilSenSlope(std::span<const SeriesPoint> points);

// The median of the values; nothing for none.
[[nodiscard]] std::optional<double> Median(std::vector<double> values);

// Latencies in nanoseconds, in buckets a 32nd of a power of two wide: the
// quantiles are within 3 % of the exact ones, and the memory stays the same
// however long the run is, where keeping every press would grow with it.
class LatencyHistogram {
  public:
    void add(std::chrono::nanoseconds latency);

    [[nodiscard]] std::uint64_t count() const { return m_count; }
    [[nodiscard]] std::chrono::nanoseconds max() const { return m_max; }
    // The latency below which the fraction q of the presses lie (0 < q <= 1);
    // zero for no presses.
    [[nodiscard]] std::chrono::nanoseconds quantile(double q) const;

  private:
    std::vector<std::uint64_t> m_buckets;  // allocated at the first press
    std::uint64_t m_count = 0;
    std::chrono::nanoseconds m_max{0};
};

}  // namespace tavo::soak
