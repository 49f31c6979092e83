// The figures a soak is judged by: the robust fit against outliers and
// hosts started anew, the histogram's quantiles, and the recorder's series
// held to a fixed size however long the run.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "SoakRecorder.h"
#include "Statistics.h"

namespace tavo::soak {
namespace {

struct SlopeCase {
    std::string name;
    std::vector<SeriesPoint> points;
    double slope;
};

std::vector<SeriesPoint> Line(double slope, int group, int from, int count) {
    std::vector<SeriesPoint> points;
    for (int i = from; i < from + count; ++i)
        points.push_back({static_cast<double>(i), slope * i, group});
    return points;
}

TEST(TheilSen, FollowsTheLineThroughOutliersAndComparesOnlyPointsOfOneHost) {
    std::vector<SeriesPoint> spiked = Line(1024, 1, 0, 40);
    for (std::size_t i = 0; i < spiked.size(); i += 4) spiked[i].y += 5e6;  // a quarter far off
    // Two hosts, each flat; the second starts lower, as a host started anew does.
    std::vector<SeriesPoint> restarted = Line(0, 1, 0, 20);
    for (SeriesPoint point : Line(0, 2, 20, 20)) {
        point.y = -1e6;
        restarted.push_back(point);
    }
    const SlopeCase cases[] = {
        {"a line", Line(3.5, 1, 0, 10), 3.5},
        {"a line with a quarter of outliers", spiked, 1024},
        {"a flat host then a new, lower one", restarted, 0},
    };
    for (const SlopeCase& test : cases) {
        SCOPED_TRACE(test.name);
        const auto slope = TheilSenSlope(test.points);
        ASSERT_TRUE(slope.has_value());
        EXPECT_NEAR(*slope, test.slope, std::abs(test.slope) * 0.01 + 1e-9);
    }
    EXPECT_FALSE(TheilSenSlope(Line(1, 1, 0, 1)).has_value()) << "one point has no slope";
}

TEST(LatencyHistogram, QuantilesLieWithinThreePercentOfTheExactOnes) {
    LatencyHistogram histogram;
    for (int micros = 1; micros <= 100000; ++micros)
        histogram.add(std::chrono::microseconds(micros));
    for (const double q : {0.5, 0.95, 0.99}) {
        SCOPED_TRACE(q);
        const double exact = q * 100000 * 1000;
        EXPECT_NEAR(static_cast<double>(histogram.quantile(q).count()), exact, exact * 0.03);
    }
    EXPECT_EQ(histogram.max(), std::chrono::microseconds(100000));
    EXPECT_EQ(histogram.count(), 100000U);
}

// However many presses, the samples and latency blocks kept stay under
// their bounds and still span the whole run, so the runner's memory does
// not grow with it.
TEST(SoakRecorder, KeepsItsSeriesBoundedOverAMillionPresses) {
    SoakRecorder recorder([] { return std::optional<long long>(1); }, 100,
                          [](long long) { return std::optional<ProcessSample>(ProcessSample{}); },
                          [] { return std::optional<ProcessSample>(); });
    constexpr std::uint64_t kPresses = 1000000;
    for (std::uint64_t press = 0; press < kPresses; ++press)
        recorder.pressed(paylib::Entry::getVersion, std::chrono::microseconds(40), {});
    const SoakResults results = recorder.finish(kPresses);
    EXPECT_LE(results.samples.size(), kKeptSamples + 1);
    EXPECT_GE(results.samples.size(), kKeptSamples / 2);
    EXPECT_GT(results.samples.back().press, kPresses - kPresses / 100);
    ASSERT_EQ(results.latencies.size(), 1U);
    EXPECT_LE(results.latencies[0].blocks.size(), 513U);
    EXPECT_GT(results.latencies[0].blocks.back().firstPress, kPresses - kPresses / 50);
    EXPECT_EQ(results.latencies[0].count, kPresses - 100);
}

}  // namespace
}  // namespace tavo::soak
