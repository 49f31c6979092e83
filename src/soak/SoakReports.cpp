// Writing a soak run's summary, JSON and JUnit reports.
#include "SoakReports.h"

#include <json/value.h>

#include <cstdio>

#include "FigureText.h"
#include "JUnitReport.h"
#include "JsonText.h"

namespace tavo::soak {

namespace {

// Builds the JSON object of one ProcessSample. Samples uses it for both the host's figures and the
// runner's. Json::UInt64 keeps the 64-bit counts as unsigned integers in the JSON value.
Json::Value Figures(const ProcessSample& sample) {
    Json::Value figures(Json::objectValue);
    figures["residentBytes"] = Json::UInt64(sample.residentBytes);
    figures["privateBytes"] = Json::UInt64(sample.privateBytes);
    // null where the system gave no count: 0 would read as a figure.
    figures["handles"] = sample.handlesCounted ? Json::Value(Json::UInt64(sample.handles))
                                               : Json::Value(Json::nullValue);
    figures["threads"] = Json::UInt64(sample.threads);
    return figures;
}

// Writes the thresholds into the report, so each report records the limits its verdicts were
// judged by.
Json::Value Thresholds(const SoakThresholds& limits) {
    Json::Value thresholds(Json::objectValue);
    thresholds["warmUpPresses"] = Json::UInt64(limits.warmUpPresses);
    thresholds["leakBytesPerPress"] = limits.leakBytesPerPress;
    thresholds["leakBytes"] = limits.leakBytes;
    thresholds["slowdownFactor"] = limits.slowdownFactor;
    thresholds["steadyGrowth"] = Json::UInt64(limits.steadyGrowth);
    return thresholds;
}

// Holds one entry's latency figures, named through paylib::InfoOf. presses counts every press of
// the entry, while count and the quantiles cover only the presses after the warm-up.
Json::Value Latency(const EntryLatency& latency) {
    Json::Value entry(Json::objectValue);
    entry["entry"] = std::string(paylib::InfoOf(latency.entry).name);
    entry["presses"] = Json::UInt64(latency.presses);
    entry["count"] = Json::UInt64(latency.count);
    entry["medianMicros"] = latency.medianMicros;
    entry["p95Micros"] = latency.p95Micros;
    entry["p99Micros"] = latency.p99Micros;
    entry["maxMicros"] = latency.maxMicros;
    // Each block becomes a two-element array rather than an object, which keeps long runs with
    // many blocks compact.
    Json::Value blocks(Json::arrayValue);
    for (const LatencyBlock& block : latency.blocks) {
        Json::Value item(Json::arrayValue);
        item.append(Json::UInt64(block.firstPress));
        item.append(block.medianMicros);
        blocks.append(item);
    }
    entry["blockMedians"] = blocks;  // [first press, median microseconds]
    return entry;
}

// Each item starts as the host's Figures object, and the sample's press, seconds and host are then
// added beside those figures.
Json::Value Samples(const SoakResults& results) {
    Json::Value samples(Json::arrayValue);
    for (const HostSample& sample : results.samples) {
        Json::Value item = Figures(sample.figures);
        item["press"] = Json::UInt64(sample.press);
        item["seconds"] = sample.seconds;
        item["host"] = sample.host;
        // The runner key is left out entirely, rather than set to null, when the runner's figures
        // could not be read.
        if (sample.runner) item["runner"] = Figures(*sample.runner);
        samples.append(item);
    }
    return samples;
}

}  // namespace

// NotJudged breaks out of the switch, so it falls through to the final return. Any value outside
// the three enumerators also falls through and reads "not judged".
const char* ResultWord(VerdictResult result) {
    switch (result) {
        case VerdictResult::Passed:
            return "pass";
        case VerdictResult::Failed:
            return "fail";
        case VerdictResult::NotJudged:
            break;
    }
    return "not judged";
}

// The rate is guarded against a zero duration. For example, 12000 presses in 60 s print as "200 a
// second", and a run of 0 s prints 0. The word "host" gets an "s" for every count but 1.
std::string WriteSoakSummary(const SoakResults& results) {
    std::string text =
        "soak: " + std::to_string(results.presses) + " presses in " + Fixed(results.seconds, 1) +
        " s (" +
        Fixed(results.seconds > 0 ? static_cast<double>(results.presses) / results.seconds : 0, 0) +
        " a second), " + std::to_string(results.hosts) + " host" + (results.hosts == 1 ? "" : "s") +
        ", warm-up " + std::to_string(results.warmUpPresses) + " presses\n";
    // Latencies are kept in microseconds and shown in milliseconds with three decimals, so 1500 µs
    // prints as 1.500 ms.
    for (const EntryLatency& latency : results.latencies) {
        text += "latency " + std::string(paylib::InfoOf(latency.entry).name) + ": " +
                std::to_string(latency.count) + " presses, median " +
                Fixed(latency.medianMicros / 1000, 3) + " ms, p95 " +
                Fixed(latency.p95Micros / 1000, 3) + " ms, p99 " +
                Fixed(latency.p99Micros / 1000, 3) + " ms, max " +
                Fixed(latency.maxMicros / 1000, 3) + " ms\n";
    }
    // Each verdict line starts with its result word, then two spaces, then the name and detail.
    for (const Verdict& verdict : results.verdicts) {
        text += std::string(ResultWord(verdict.result)) + "  " + verdict.name + ": " +
                verdict.detail + "\n";
    }
    return text;
}

// The root holds run, thresholds, verdicts, latency, faults and samples. run.faults is faultCount,
// which counts every fault. The faults array lists only the faults kept in results.faults, so the
// two can differ.
std::string WriteSoakJson(const SoakResults& results) {
    Json::Value root(Json::objectValue);
    Json::Value run(Json::objectValue);
    run["presses"] = Json::UInt64(results.presses);
    run["rounds"] = Json::UInt64(results.rounds);
    run["seconds"] = results.seconds;
    // Uses the same guard as the summary, so a zero-second run reports 0 rather than dividing by
    // zero.
    run["pressesPerSecond"] =
        results.seconds > 0 ? static_cast<double>(results.presses) / results.seconds : 0;
    run["warmUpPresses"] = Json::UInt64(results.warmUpPresses);
    // hosts is an int, so it goes in without the UInt64 wrapper.
    run["hosts"] = results.hosts;
    run["faults"] = Json::UInt64(results.faultCount);
    root["run"] = run;
    root["thresholds"] = Thresholds(results.thresholds);
    Json::Value verdicts(Json::arrayValue);
    for (const Verdict& verdict : results.verdicts) {
        Json::Value item(Json::objectValue);
        item["name"] = verdict.name;
        item["result"] = ResultWord(verdict.result);
        item["figure"] = verdict.figure;
        item["unit"] = verdict.unit;
        item["detail"] = verdict.detail;
        verdicts.append(item);
    }
    root["verdicts"] = verdicts;
    Json::Value latencies(Json::arrayValue);
    for (const EntryLatency& latency : results.latencies) latencies.append(Latency(latency));
    root["latency"] = latencies;
    Json::Value faults(Json::arrayValue);
    for (const Fault& fault : results.faults) {
        Json::Value item(Json::objectValue);
        item["press"] = Json::UInt64(fault.press);
        item["entry"] = std::string(paylib::InfoOf(fault.entry).name);
        item["fault"] = fault.words;
        faults.append(item);
    }
    root["faults"] = faults;
    root["samples"] = Samples(results);
    // Ends with a newline so the written file finishes with one.
    return support::IndentedJson(root) + "\n";
}

// Each verdict becomes one test case of the single "soak" suite, with its detail as the case's
// standard output. A passed verdict keeps the TestCase's default outcome.
std::string WriteSoakJUnit(const SoakResults& results) {
    report::TestSuite suite{"soak", {}};
    for (const Verdict& verdict : results.verdicts) {
        report::TestCase test;
        test.name = verdict.name;
        test.className = "soak";
        test.systemOut = verdict.detail + "\n";
        // A failed fault verdict is reported as an error of type "fault". A failed measure is
        // reported as a failure of type "soak", so a crash can be told apart from a threshold
        // being crossed.
        if (verdict.result == VerdictResult::Failed) {
            test.outcome =
                verdict.isFault ? report::CaseOutcome::Error : report::CaseOutcome::Failed;
            test.failure =
                report::CaseFailure{verdict.detail, {}, verdict.isFault ? "fault" : "soak"};
        } else if (verdict.result == VerdictResult::NotJudged) {
            test.outcome = report::CaseOutcome::Skipped;
        }
        suite.cases.push_back(std::move(test));
    }
    return report::WriteJUnitXml({suite});
}

}  // namespace tavo::soak
