// Charts drawn as inline SVG for the HTML reports: a bar chart, a line
// chart and a histogram. Each gives one <svg> element with every text
// escaped, sized by its viewBox to the width it is shown at, and styled by
// the page's classes (chart, bar, line, axis and a bar's tone), so that one
// stylesheet colours every chart of a page.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tavo::report {

struct ChartLabels {
    std::string title;  // what the chart shows, for a reader of the page and a screen reader
    std::string unit;   // of the values: "ms"
};

struct ChartBar {
    std::string label;  // shown when the pointer rests on the bar
    double value = 0;
    std::string tone;  // a class of the page's: "passed", "failed"; empty for none
};

// One bar per value, in order, from a zero base line to the largest value.
std::string BarChart(const std::vector<ChartBar>& bars, const ChartLabels& labels);

// The values in order joined by one line: for series too long for a bar
// each, as the chart stays one element however many values it draws.
std::string LineChart(const std::vector<double>& values, const ChartLabels& labels);

// How many values fall in each of `bins` equal ranges from the smallest
// value to the largest.
std::string Histogram(const std::vector<double>& values, std::size_t bins,
                      const ChartLabels& labels);

}  // namespace tavo::report
