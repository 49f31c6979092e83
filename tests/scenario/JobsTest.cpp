// Scenario runs in several workers (--jobs) and in shares over machines
// (--shard): the reports of many workers are those of one, in the order
// given, and the shares of a suite run each of its runs once between them.
#include <gtest/gtest.h>
#include <json/value.h>

#include <algorithm>
#include <regex>
#include <set>

#include "RunnerFixture.h"

namespace {

using namespace tavo::test_support;

class Jobs : public Runner {
  protected:
    std::string write(const std::string& name, const std::string& text) {
        return m_folder.write(name, text).string();
    }

    // A suite whose runs tell apart: payments that pass, a failure, a
    // message box, a step without a press, a version, in files numbered so
    // that a folder gives them in the order written.
    std::string writeSuite(int files) {
        const std::string kinds[] = {
            R"("steps": [{"name": "pay", "press": "merchantScanPaySyncA",
                "expect": {"resultCode": "0000"}},
              {"name": "query", "press": "orderQueryA", "expect": {"resultCode": "0000"}}])",
            R"("steps": [{"name": "version", "press": "getVersion",
                "expect": {"name": "nobody"}}])",
            R"("payType": "none", "steps": [{"name": "no method", "press": "merchantScanPaySyncA"}])",
            R"("steps": [{"name": "box", "fields": {"orderTitle": "{{title}}"}},
              {"name": "version", "press": "getVersionA"}])",
        };
        for (int i = 0; i < files; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "suite/s%03d.json", i);
            write(name, "{\"name\": \"s" + std::to_string(i) + "\", \"vars\": {\"title\": \"t" +
                            std::to_string(i) + "\"}, " + kinds[i % 4] + "}");
        }
        return (m_folder.path() / "suite").string();
    }

    struct Reports {
        int status;
        std::string out;
        std::string err;
        std::string junit;
        std::vector<Json::Value> transcript;
    };

    Reports runSuite(std::vector<std::string> args, const std::string& tag) {
        const auto junit = m_folder.path() / ("report-" + tag + ".xml");
        const auto lines = m_folder.path() / ("transcript-" + tag + ".jsonl");
        args.insert(args.end(), {"--junit", junit.string(), "--transcript", lines.string()});
        const RunResult result = run(args);
        return {
            result.status, result.out, result.err,
            std::filesystem::exists(junit) ? ReadFileBytes(junit) : "",
            std::filesystem::exists(lines) ? TranscriptLines(lines) : std::vector<Json::Value>{}};
    }
};

// The reports with what differs from one run to the next taken out: times,
// the answers' times of day, and the serial numbers and platform order
// numbers (runs of ten digits or more).
std::string WithoutTimes(const std::string& text) {
    static const std::regex kTimes(
        R"([0-9]+\.[0-9]+ ms|time="[0-9.]+"|timestamp="[0-9T:-]+"|[0-9-]{10} [0-9:]{8}|[0-9]{10,})");
    return std::regex_replace(text, kTimes, "#");
}

std::vector<std::string> Comparable(const std::vector<Json::Value>& transcript) {
    std::vector<std::string> lines;
    for (const Json::Value& line : transcript) {
        lines.push_back(line["scenario"].asString() + " | " + line["step"].asString() + " | " +
                        line["command"].asString() + " | " +
                        WithoutTimes(line["answerText"].asString()) + " | " +
                        line["messageBoxes"].toStyledString() + line["warnings"].toStyledString());
    }
    return lines;
}

std::vector<std::string> RunsTold(const std::string& err) {
    std::vector<std::string> runs;
    static const std::regex kRun("scenario: ([^\n]*)\n");
    for (auto it = std::sregex_iterator(err.begin(), err.end(), kRun); it != std::sregex_iterator();
         ++it) {
        runs.push_back((*it)[1]);
    }
    return runs;
}

TEST_F(Jobs, ManyWorkersReportWhatOneWorkerReportsInTheOrderGiven) {
    const std::string suite = writeSuite(24);
    const std::string data = write("rows.csv", "paymentAmount,name\n1,one\n2,two\n");
    struct Case {
        const char* name;
        std::vector<std::string> args;
    };
    const Case kCases[] = {
        {"files", {"--scenario", suite}},
        {"files and data rows", {"--data", data, "--scenario", suite}},
        // A device key too short to mask everywhere is told once a run,
        // however many workers meet it.
        {"a short secret", {"--set", "devKey=abc", "--scenario", suite}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const Reports alone = runSuite(c.args, "alone");
        ASSERT_FALSE(alone.transcript.empty()) << alone.err;
        EXPECT_EQ(alone.status, 3) << alone.err;
        for (const char* jobs : {"1", "4"}) {
            SCOPED_TRACE(std::string("--jobs ") + jobs);
            std::vector<std::string> args = c.args;
            args.insert(args.begin(), {"--jobs", jobs});
            const Reports workers = runSuite(args, std::string("jobs") + jobs);
            EXPECT_EQ(workers.status, alone.status);
            EXPECT_EQ(WithoutTimes(workers.err), WithoutTimes(alone.err));
            EXPECT_EQ(WithoutTimes(workers.out), WithoutTimes(alone.out));
            EXPECT_EQ(WithoutTimes(workers.junit), WithoutTimes(alone.junit));
            EXPECT_EQ(Comparable(workers.transcript), Comparable(alone.transcript));
            // The workers share the machine's serial numbers: none twice.
            std::set<std::string> serials;
            std::size_t automatic = 0;
            for (const Json::Value& line : workers.transcript) {
                const std::string serial = line["merchantOrderNo"].asString();
                if (serial.empty()) continue;
                ++automatic;
                serials.insert(serial);
            }
            EXPECT_GT(automatic, 10u);
            EXPECT_EQ(serials.size(), automatic);
        }
    }
}

TEST_F(Jobs, SharesRunEachRunOnceBetweenThem) {
    const std::string suite = writeSuite(7);
    const std::string data = write("rows.json", R"([{"name": "a"}, {"name": "b"}])");
    const std::vector<std::string> everyRun =
        RunsTold(run({"--data", data, "--scenario", suite}).err);
    ASSERT_EQ(everyRun.size(), 14u);
    for (const int count : {1, 3, 5, 14, 20}) {
        SCOPED_TRACE("shares: " + std::to_string(count));
        std::vector<std::string> seen;
        for (int index = 1; index <= count; ++index) {
            const std::string shard = std::to_string(index) + "/" + std::to_string(count);
            const RunResult share =
                run({"--jobs", "2", "--shard", shard, "--data", data, "--scenario", suite});
            const std::vector<std::string> runs = RunsTold(share.err);
            // The K-th share: the runs numbered K, K+N, K+2N... in the order given.
            std::vector<std::string> expected;
            for (std::size_t at = static_cast<std::size_t>(index) - 1; at < everyRun.size();
                 at += static_cast<std::size_t>(count)) {
                expected.push_back(everyRun[at]);
            }
            EXPECT_EQ(runs, expected) << shard;
            if (runs.empty()) {
                EXPECT_EQ(share.status, 0) << share.err;
                EXPECT_NE(share.err.find("0 passed, 0 failed, 0 skipped\n"), std::string::npos);
            }
            seen.insert(seen.end(), runs.begin(), runs.end());
        }
        std::sort(seen.begin(), seen.end());
        std::vector<std::string> all = everyRun;
        std::sort(all.begin(), all.end());
        EXPECT_EQ(seen, all);
    }
}

TEST_F(Jobs, BailHandsOutNoRunAfterAFailureAndReportsAsOneWorker) {
    write("suite/a.json", R"({"name": "a", "steps": [{"press": "getVersion"}]})");
    write("suite/b.json", R"({"name": "b", "steps": [
        {"name": "fails", "press": "getVersion", "expect": {"name": "nobody"}},
        {"name": "skipped", "press": "getVersion"}]})");
    for (int i = 0; i < 12; ++i) {
        write("suite/c" + std::to_string(10 + i) + ".json",
              R"({"steps": [{"press": "getVersion"}]})");
    }
    const std::vector<std::string> args = {"--bail", "--scenario",
                                           (m_folder.path() / "suite").string()};
    const Reports alone = runSuite(args, "alone");
    ASSERT_EQ(alone.status, 3) << alone.err;
    ASSERT_EQ(RunsTold(alone.err), (std::vector<std::string>{"a", "b"}));
    std::vector<std::string> withJobs = args;
    withJobs.insert(withJobs.begin(), {"--jobs", "4"});
    const Reports workers = runSuite(withJobs, "jobs");
    EXPECT_EQ(workers.status, 3);
    EXPECT_EQ(WithoutTimes(workers.out), WithoutTimes(alone.out));
    EXPECT_EQ(WithoutTimes(workers.junit), WithoutTimes(alone.junit));
    EXPECT_NE(workers.junit.find("<testcase name=\"skipped\" classname=\"b\""), std::string::npos);
    // Standard error as one worker's, less the note of the runs other
    // workers had begun before the failure: reported nowhere but in the
    // transcript, after the reported runs' presses.
    static const std::regex kNote(
        "warning: --bail: [0-9]+ scenario runs? that other workers had begun before the failure "
        "(is|are) left out of the reports, not out of the transcript\n");
    EXPECT_EQ(WithoutTimes(std::regex_replace(workers.err, kNote, "")), WithoutTimes(alone.err));
    ASSERT_GE(workers.transcript.size(), alone.transcript.size());
    const std::vector<std::string> first = Comparable(workers.transcript);
    EXPECT_EQ(std::vector<std::string>(first.begin(), first.begin() + 2),
              Comparable(alone.transcript));
    // The other workers go on taking runs until the failing run has ended,
    // as many as they finish meanwhile, but none twice: at most every
    // press of the suite (a: 1, b: 2, the twelve others: 1 each).
    EXPECT_LE(workers.transcript.size(), std::size_t{15});
}

TEST_F(Jobs, BadValuesAreUsageErrorsNamingTheOption) {
    const std::string file = write("s.json", R"({"steps": [{"press": "getVersion"}]})");
    struct Case {
        std::vector<std::string> args;
        std::string told;
    };
    const Case kCases[] = {
        {{"--jobs", "0"}, "--jobs wants a whole number of workers from 1 to 256; got \"0\""},
        {{"--jobs", "257"}, "--jobs wants a whole number of workers from 1 to 256; got \"257\""},
        {{"--jobs", "x"}, "--jobs wants a whole number of workers from 1 to 256; got \"x\""},
        {{"--jobs", "-2"}, "--jobs wants a whole number of workers"},
        {{"--jobs"}, "--jobs wants a value"},
        {{"--shard", "0/3"}, "--shard wants K/N, whole numbers with 1 <= K <= N; got \"0/3\""},
        {{"--shard", "4/3"}, "--shard wants K/N, whole numbers with 1 <= K <= N; got \"4/3\""},
        {{"--shard", "x"}, "--shard wants K/N, whole numbers with 1 <= K <= N; got \"x\""},
        {{"--shard", "2"}, "--shard wants K/N"},
        {{"--shard", "1/0"}, "--shard wants K/N"},
        {{"--shard", "1/3/5"}, "--shard wants K/N"},
        {{"--shard", "+1/3"}, "--shard wants K/N"},
        {{"--shard", "1/99999999999"}, "--shard wants K/N"},
        {{"--jobs", "2", "--isolation", "none"},
         "--jobs 2 needs the library in a host process of its own (--isolation process)"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), {"--transcript", transcript().string(), "--scenario", file});
        const RunResult result = run(args);
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.err.find("tavoRelixCli: " + c.told), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "");
        EXPECT_FALSE(std::filesystem::exists(transcript()));
    }
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--jobs", "2"}, std::vector<std::string>{"--shard", "1/2"}}) {
        SCOPED_TRACE(args[0]);
        const RunResult result = run({args[0], args[1], "getVersion"});
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.err.find(args[0] + " needs a --scenario"), std::string::npos)
            << result.err;
    }
    // One worker may share this process with the library.
    const RunResult one = run({"--jobs", "1", "--isolation", "none", "--scenario", file});
    EXPECT_EQ(one.status, 0) << one.err;
}

}  // namespace
