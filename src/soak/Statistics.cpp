// The Theil-Sen fit and the latency histogram.
#include "Statistics.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace tavo::soak {

// Takes its values by value, so nth_element reorders a copy. For an even count, every element
// before middle is no greater than it, so the largest of them is the lower middle. For {4,1,3,2}:
// middle holds 3, the lower part's largest is 2, and the median is 2.5.
std::optional<double> Median(std::vector<double> values) {
    if (values.empty()) return std::nullopt;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    if (values.size() % 2 == 1) return *middle;
    const double above = *middle;
    const double below = *std::max_element(values.begin(), middle);
    return (below + above) / 2;
}

// Pairs only points of one group with different x. There are n(n-1)/2 pairs, so the time grows
// with the square of the samples.
std::optional<double> TheilSenSlope(std::span<const SeriesPoint> points) {
    std::vector<double> slopes;
    for (std::size_t i = 0; i < points.size(); ++i) {
        for (std::size_t j = i + 1; j < points.size(); ++j) {
            if (points[i].group != points[j].group || points[i].x == points[j].x) continue;
            slopes.push_back((points[j].y - points[i].y) / (points[j].x - points[i].x));
        }
    }
    return Median(std::move(slopes));
}

namespace {

// Values below kExact each have a bucket; above, each power of two is cut in
// kSub buckets.
constexpr unsigned kSubBits = 5;
constexpr std::uint64_t kSub = 1U << kSubBits;
constexpr std::uint64_t kExact = 2 * kSub;
// kSub is 32 and kExact is 64. That gives 64 + 58 × 32 = 1920 buckets, enough for any 64-bit
// value.
constexpr std::size_t kBuckets = kExact + (64 - kSubBits - 1) * kSub;

// For 100: the power is 6, the shift 1, and sub = 50 - 32 = 18. That gives bucket 64 + 0 + 18 =
// 82, which 101 shares.
std::size_t BucketOf(std::uint64_t value) {
    if (value < kExact) return static_cast<std::size_t>(value);
    const unsigned power = 63U - static_cast<unsigned>(std::countl_zero(value));  // >= kSubBits + 1
    const unsigned shift = power - kSubBits;
    const std::uint64_t sub = (value >> shift) - kSub;  // 0 .. kSub - 1
    return static_cast<std::size_t>(kExact + (shift - 1) * kSub + sub);
}

// The middle of a bucket's values.
double MiddleOf(std::size_t bucket) {
    // Bucket 82 gives shift 1 and sub 18, so low is 50 × 2 = 100; adding ldexp(0.5, 1) = 1 gives
    // 101.
    if (bucket < kExact) return static_cast<double>(bucket);
    const std::uint64_t shift = (bucket - kExact) / kSub + 1;
    const std::uint64_t sub = (bucket - kExact) % kSub;
    const double low = std::ldexp(static_cast<double>(kSub + sub), static_cast<int>(shift));
    return low + std::ldexp(0.5, static_cast<int>(shift));
}

}  // namespace

void LatencyHistogram::add(std::chrono::nanoseconds latency) {
    if (m_buckets.empty()) m_buckets.resize(kBuckets);
    // Negative durations are counted as zero.
    const auto value = static_cast<std::uint64_t>(std::max<std::int64_t>(0, latency.count()));
    ++m_buckets[BucketOf(value)];
    ++m_count;
    m_max = std::max(m_max, latency);
}

std::chrono::nanoseconds LatencyHistogram::quantile(double q) const {
    if (m_count == 0) return std::chrono::nanoseconds(0);
    // The rank is at least 1. With 200 presses and q of 0.95, the 190th smallest press is sought.
    const auto rank =
        static_cast<std::uint64_t>(std::max(1.0, std::ceil(q * static_cast<double>(m_count))));
    std::uint64_t seen = 0;
    for (std::size_t bucket = 0; bucket < m_buckets.size(); ++bucket) {
        seen += m_buckets[bucket];
        if (seen >= rank) {
            const auto middle = std::chrono::nanoseconds(std::llround(MiddleOf(bucket)));
            // Capped at the largest press seen, so a bucket's middle never reports more than was
            // measured.
            return std::min(middle, m_max);
        }
    }
    return m_max;
}

}  // namespace tavo::soak
