// Drawing the charts.
#include "SvgChart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Quoting.h"

namespace tavo::report {

namespace {

// The drawing's own units; the page scales it to its width.
constexpr double kWidth = 800;
constexpr double kHeight = 200;
constexpr double kLeft = 60;  // room for the axis' labels
constexpr double kBottom = 20;
constexpr double kTop = 10;
// The plot area is 730 by 170 units: 800 less 60 for labels and 10 on the right, and 200 less 10
// above and 20 below.
constexpr double kPlotWidth = kWidth - kLeft - 10;
constexpr double kPlotHeight = kHeight - kTop - kBottom;

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    std::string written = text;
    // "12.50" and "12.00" as "12.5" and "12": a long series stays small.
    while (written.back() == '0') written.pop_back();
    if (written.back() == '.') written.pop_back();
    return written;
}

// Uses three significant digits, so 1234.5 with "ms" reads "1.23e+03 ms"; an infinite or NaN value
// reads "no value".
std::string Shown(double value, const std::string& unit) {
    if (!std::isfinite(value)) return "no value";
    char text[32];
    std::snprintf(text, sizeof text, "%.3g", value);
    return std::string(text) + (unit.empty() ? "" : " " + unit);
}

// The largest value, or 1 where none is above zero, so that a run of zeros
// draws flat rather than dividing by nothing.
double Top(const std::vector<double>& values) {
    double top = 0;
    for (const double value : values) {
        // Values that are infinite or NaN are skipped, so a single NaN cannot set the scale.
        if (std::isfinite(value)) top = std::max(top, value);
    }
    return top > 0 ? top : 1;
}

// Maps zero to the base line at 180 and top to 10: a value of 50 with a top of 100 gives 10 + 170
// - 85 = 95. Values out of range are clamped, and non-finite ones draw at zero.
double Y(double value, double top) {
    const double clamped = std::isfinite(value) ? std::clamp(value, 0.0, top) : 0.0;
    return kTop + kPlotHeight - clamped / top * kPlotHeight;
}

std::string Open(const ChartLabels& labels) {
    // The title is escaped once, then used both as the aria-label and as the title element.
    const std::string title = support::EscapeHtmlText(labels.title);
    return "<svg class=\"chart\" xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " +
           Number(kWidth) + " " + Number(kHeight) + "\" role=\"img\" aria-label=\"" + title +
           "\"><title>" + title + "</title>";
}

// The value axis: its line, the top value and zero.
std::string Axes(double top, const std::string& unit, const std::string& bottomLabel) {
    const std::string base = Number(kTop + kPlotHeight);
    return "<g class=\"axis\"><line x1=\"" + Number(kLeft) + "\" y1=\"" + Number(kTop) +
           "\" x2=\"" + Number(kLeft) + "\" y2=\"" + base + "\"/><line x1=\"" + Number(kLeft) +
           "\" y1=\"" + base + "\" x2=\"" + Number(kLeft + kPlotWidth) + "\" y2=\"" + base +
           "\"/><text x=\"" + Number(kLeft - 4) + "\" y=\"" + Number(kTop + 8) +
           "\" text-anchor=\"end\">" + support::EscapeHtmlText(Shown(top, unit)) +
           "</text><text x=\"" + Number(kLeft - 4) + "\" y=\"" + base +
           "\" text-anchor=\"end\">0</text><text x=\"" + Number(kLeft + kPlotWidth / 2) +
           "\" y=\"" + Number(kHeight - 4) + "\" text-anchor=\"middle\">" +
           support::EscapeHtmlText(bottomLabel) + "</text></g>";
}

std::string Bars(const std::vector<ChartBar>& bars, double top, const std::string& unit) {
    std::string drawn;
    // Each bar gets an equal slot of the plot width; an empty list divides by one instead of zero
    // and draws nothing.
    const double step = kPlotWidth / static_cast<double>(std::max<std::size_t>(bars.size(), 1));
    // A few bars stay bars, not blocks; many stay visible.
    const double width = std::clamp(step * 0.8, 0.5, 40.0);
    for (std::size_t i = 0; i < bars.size(); ++i) {
        const ChartBar& bar = bars[i];
        const double y = Y(bar.value, top);
        drawn += "<rect class=\"bar";
        // The tone is escaped and added as a second class beside "bar".
        if (!bar.tone.empty()) drawn += " " + support::EscapeHtmlText(bar.tone);
        drawn += "\" x=\"" + Number(kLeft + step * static_cast<double>(i) + (step - width) / 2) +
                 "\" y=\"" + Number(y) + "\" width=\"" + Number(width) + "\" height=\"" +
                 Number(kTop + kPlotHeight - y) + "\"><title>" +
                 support::EscapeHtmlText(bar.label + ": " + Shown(bar.value, unit)) +
                 "</title></rect>";
    }
    return drawn;
}

}  // namespace

std::string BarChart(const std::vector<ChartBar>& bars, const ChartLabels& labels) {
    std::vector<double> values;
    values.reserve(bars.size());
    for (const ChartBar& bar : bars) values.push_back(bar.value);
    // Bars share one scale with the axis, whose top label and bottom caption (the title) come from
    // Axes.
    const double top = Top(values);
    return Open(labels) + Axes(top, labels.unit, labels.title) + Bars(bars, top, labels.unit) +
           "</svg>";
}

std::string LineChart(const std::vector<double>& values, const ChartLabels& labels) {
    const double top = Top(values);
    // The first value sits on the axis and the last at the right edge; a single value is drawn at
    // x 60, and an empty series gives a polyline with no points.
    const double step =
        values.size() > 1 ? kPlotWidth / static_cast<double>(values.size() - 1) : 0.0;
    std::string points;
    points.reserve(values.size() * 12);
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i != 0) points += ' ';
        points += Number(kLeft + step * static_cast<double>(i)) + "," + Number(Y(values[i], top));
    }
    return Open(labels) + Axes(top, labels.unit, labels.title) +
           "<polyline class=\"line\" fill=\"none\" points=\"" + points + "\"/></svg>";
}

std::string Histogram(const std::vector<double>& values, std::size_t bins,
                      const ChartLabels& labels) {
    // Zero bins is treated as one, so counts always has a last slot.
    bins = std::max<std::size_t>(bins, 1);
    double low = 0;
    double high = 0;
    bool first = true;
    for (const double value : values) {
        if (!std::isfinite(value)) continue;
        // The first finite value sets both bounds; after that each one widens them.
        low = first ? value : std::min(low, value);
        high = first ? value : std::max(high, value);
        first = false;
    }
    // When all finite values are equal, or there are none, each bin is one unit wide from the low
    // value: three 5s in 4 bins all fall in "5 to 6".
    const double width = high > low ? (high - low) / static_cast<double>(bins) : 1.0;
    std::vector<std::size_t> counts(bins, 0);
    for (const double value : values) {
        if (!std::isfinite(value)) continue;
        const auto bin = static_cast<std::size_t>((value - low) / width);
        // The largest value would land one past the end: with low 0, high 10 and 5 bins of 2, the
        // value 10 gives bin 5, which is moved into bin 4.
        ++counts[std::min(bin, bins - 1)];
    }
    std::vector<ChartBar> bars;
    for (std::size_t i = 0; i < bins; ++i) {
        const double from = low + width * static_cast<double>(i);
        // Range labels carry the values' unit, while the heights are counts, so the axis and the
        // bar titles are given no unit.
        bars.push_back({Shown(from, labels.unit) + " to " + Shown(from + width, labels.unit),
                        static_cast<double>(counts[i]),
                        {}});
    }
    std::vector<double> heights(counts.begin(), counts.end());
    const double top = Top(heights);
    return Open(labels) + Axes(top, "", labels.title) + Bars(bars, top, "") + "</svg>";
}

}  // namespace tavo::report
