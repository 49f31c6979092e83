// Scenario runs over machines and workers.
#include "ScenarioJobs.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <sstream>
#include <thread>

#include "Console.h"
#include "JUnitReport.h"
#include "ScenarioRunner.h"

namespace tavo::cli {

std::vector<SuiteRun> SuiteRuns(const std::vector<scenario::Scenario>& scenarios,
                                const std::vector<scenario::DataRow>& rows) {
    std::vector<SuiteRun> runs;
    for (const scenario::Scenario& scenario : scenarios) {
        if (rows.empty()) {
            runs.push_back({&scenario, nullptr});
            continue;
        }
        for (const scenario::DataRow& row : rows) runs.push_back({&scenario, &row});
    }
    return runs;
}

std::vector<SuiteRun> ShareOf(const std::vector<SuiteRun>& runs, const Shard& shard) {
    std::vector<SuiteRun> share;
    const auto count = static_cast<std::size_t>(shard.count);
    for (std::size_t at = static_cast<std::size_t>(shard.index) - 1; at < runs.size();
         at += count) {
        share.push_back(runs[at]);
    }
    return share;
}

namespace {

// What one run left, held until the runs before it are reported.
struct HeldReports {
    std::string out;
    std::string err;
    std::string transcript;  // whole lines
    std::vector<report::TestSuite> suites;
    std::vector<report::RunEvidence> evidence;
    std::size_t passed = 0;
    std::size_t failed = 0;
    std::size_t skipped = 0;
    bool carryOn = true;
};

// The runs handed out in order, one at a time, and their reports handed
// back. Each run is handed out after every run before it, so that once a
// run says stop (--bail), every run before it has been begun and will end.
class Work {
  public:
    explicit Work(std::size_t runs) : m_done(runs) {}

    // The next run to press; nothing once all are handed out or the run stops.
    std::optional<std::size_t> take() {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stopped || m_next == m_done.size()) return std::nullopt;
        return m_next++;
    }

    void finish(std::size_t run, HeldReports reports) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (!reports.carryOn) m_stopped = true;
        m_done[run] = std::move(reports);
        m_changed.notify_all();
    }

    void loaded(const std::string& failure) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_loadFailure) m_loadFailure = failure;
        m_changed.notify_all();
    }

    // What went wrong in a worker ends the whole run, as it would end a
    // run of one worker: it is thrown again on the calling thread.
    void fail(std::exception_ptr error) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_error) m_error = std::move(error);
        m_stopped = true;
        m_changed.notify_all();
    }

    void stop() {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stopped = true;
    }

    std::string awaitLoaded() {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_loadFailure || m_error; });
        if (m_error) std::rethrow_exception(m_error);
        return *m_loadFailure;
    }

    // The run's reports, once it has ended.
    HeldReports await(std::size_t run) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [&] { return m_done[run] || m_error; });
        if (m_error) std::rethrow_exception(m_error);
        return std::exchange(m_done[run], std::nullopt).value();
    }

    // The reports of runs after the one that stopped the run, taken: called
    // once every worker has ended.
    std::vector<HeldReports> takeLeftOver() {
        const std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<HeldReports> left;
        for (std::optional<HeldReports>& done : m_done) {
            if (done) left.push_back(*std::exchange(done, std::nullopt));
        }
        return left;
    }

  private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::optional<HeldReports>> m_done;
    std::size_t m_next = 0;
    bool m_stopped = false;
    std::optional<std::string> m_loadFailure;
    std::exception_ptr m_error;
};

std::string Taken(std::ostringstream& stream) {
    std::string text = stream.str();
    stream.str(std::string());
    return text;
}

// A worker: a library of its own, loaded and ended on its own thread (a
// host asks to be ended when the thread that started it ends), and a form
// of its own, pressing the runs it is handed.
void PressRuns(const std::vector<SuiteRun>& runs, const WorkerSetup& setup,
               const std::optional<std::string>& transcriptRun, Work& work, bool& faulted) {
    try {
        startup::LoadedPaymentLibrary library(setup.libraryPath, setup.choice);
        work.loaded(library.loadFailure());
        std::ostringstream out;
        std::ostringstream err;
        record::TranscriptFile transcript;
        if (transcriptRun) transcript.holdLines(*transcriptRun);
        scenario::Console console(library.library(), setup.clock, setup.secrets, transcript, out,
                                  err);
        console.keepRequests(setup.forThePage);
        scenario::ScenarioRunner runner(console, setup.initialTexts, setup.presets, setup.failures,
                                        err);
        runner.setVariables({setup.variables.begin(), setup.variables.end()});
        runner.setPaint(setup.paint);
        runner.keepEvidence(setup.forThePage);
        while (const std::optional<std::size_t> next = work.take()) {
            const SuiteRun& run = runs[*next];
            HeldReports reports;
            const std::size_t passed = runner.passed();
            const std::size_t failed = runner.failed();
            const std::size_t skipped = runner.skipped();
            reports.carryOn = runner.run(*run.scenario, run.row);
            reports.passed = runner.passed() - passed;
            reports.failed = runner.failed() - failed;
            reports.skipped = runner.skipped() - skipped;
            reports.suites = runner.takeSuites();
            reports.evidence = runner.takeEvidence();
            reports.out = Taken(out);
            reports.err = Taken(err);
            reports.transcript = transcript.takeHeldLines();
            work.finish(*next, std::move(reports));
        }
        faulted = console.libraryFaulted();
    } catch (...) {
        work.fail(std::current_exception());
    }
}

// Standard error's lines of a run, less those that a console tells once
// and another worker's console told already.
void PutErr(std::ostream& err, std::string_view text, std::vector<std::string>& toldOnce) {
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::size_t size = end == std::string_view::npos ? text.size() : end + 1;
        const std::string_view line = text.substr(0, size);
        text.remove_prefix(size);
        const std::string_view bare = line.substr(0, line.find('\n'));
        if (scenario::IsToldOncePerRun(bare)) {
            if (std::find(toldOnce.begin(), toldOnce.end(), bare) != toldOnce.end()) continue;
            toldOnce.emplace_back(bare);
        }
        err << line;
    }
}

// The workers, stopped and waited for however the merge ends.
class Workers {
  public:
    explicit Workers(Work& work) : m_work(work) {}
    ~Workers() {
        m_work.stop();
        join();
    }
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    template <typename Function>
    void start(Function&& function) {
        m_threads.emplace_back(std::forward<Function>(function));
    }
    void join() {
        for (std::thread& thread : m_threads) {
            if (thread.joinable()) thread.join();
        }
    }

  private:
    Work& m_work;
    std::vector<std::thread> m_threads;
};

// Reports runs from `first` on as not run, on a console that presses
// nothing.
void SkipRuns(const std::vector<SuiteRun>& runs, std::size_t first, const WorkerSetup& setup,
              std::ostream& err, std::vector<report::TestSuite>& suites, JobsOutcome& outcome) {
    startup::LoadedPaymentLibrary library(setup.libraryPath, setup.choice);
    std::ostream nowhere(nullptr);
    record::TranscriptFile noTranscript;
    scenario::Console console(library.library(), setup.clock, setup.secrets, noTranscript, nowhere,
                              err);
    scenario::ScenarioRunner runner(console, setup.initialTexts, setup.presets, setup.failures,
                                    err);
    runner.setVariables({setup.variables.begin(), setup.variables.end()});
    runner.setPaint(setup.paint);
    runner.keepEvidence(setup.forThePage);
    for (std::size_t run = first; run < runs.size(); ++run) {
        runner.skip(*runs[run].scenario, runs[run].row);
    }
    for (report::TestSuite& suite : runner.takeSuites()) suites.push_back(std::move(suite));
    for (report::RunEvidence& evidence : runner.takeEvidence()) {
        outcome.evidence.push_back(std::move(evidence));
    }
    outcome.skipped += runner.skipped();
}

}  // namespace

JobsOutcome RunInWorkers(const std::vector<SuiteRun>& runs, int workers, const WorkerSetup& setup,
                         MergedOutputs outputs,
                         const std::function<void(const std::string& loadFailure)>& beforeRuns) {
    JobsOutcome outcome;
    Work work(runs.size());
    const std::size_t count = std::min(runs.size(), static_cast<std::size_t>(workers));
    // One flag a worker, each written by its own thread alone and read after
    // the join.
    std::vector<char> faulted(count, 0);
    const bool transcribing = outputs.transcript.isOpen();
    // Every worker's lines carry the run id of the one file they go to.
    const std::optional<std::string> transcriptRun =
        transcribing ? std::optional<std::string>(outputs.transcript.run()) : std::nullopt;
    {
        Workers threads(work);
        for (std::size_t worker = 0; worker < count; ++worker) {
            threads.start([&, worker] {
                bool fault = false;
                PressRuns(runs, setup, transcriptRun, work, fault);
                faulted[worker] = fault ? 1 : 0;
            });
        }
        outcome.loadFailure = work.awaitLoaded();
        beforeRuns(outcome.loadFailure);

        std::vector<report::TestSuite> suites;
        std::vector<std::string> toldOnce;
        std::size_t notBegun = runs.size();  // the first run --bail kept from being begun
        for (std::size_t run = 0; run < runs.size(); ++run) {
            HeldReports reports = work.await(run);
            outputs.out << reports.out;
            outputs.out.flush();
            PutErr(outputs.err, reports.err, toldOnce);
            outputs.transcript.writeLines(reports.transcript);
            for (report::TestSuite& suite : reports.suites) suites.push_back(std::move(suite));
            for (report::RunEvidence& run : reports.evidence) {
                outcome.evidence.push_back(std::move(run));
            }
            if (outputs.junit.wanted()) {
                outputs.junit.progress(report::WriteJUnitXml(suites, outputs.identity),
                                       outputs.err);
            }
            outcome.passed += reports.passed;
            outcome.failed += reports.failed;
            outcome.skipped += reports.skipped;
            if (!reports.carryOn) {
                notBegun = run + 1;
                break;
            }
        }
        work.stop();
        threads.join();
        // Runs begun before the failure was known, pressed to their end:
        // what they sent is evidence and stays in the transcript, but the
        // reports are those of one worker, which never began them.
        std::size_t unreported = 0;
        for (const HeldReports& reports : work.takeLeftOver()) {
            outputs.transcript.writeLines(reports.transcript);
            ++unreported;
        }
        if (unreported != 0) {
            outputs.err << "warning: --bail: " << unreported
                        << (unreported == 1 ? " scenario run" : " scenario runs")
                        << " that other workers had begun before the failure "
                        << (unreported == 1 ? "is" : "are") << " left out of the reports"
                        << (transcribing ? ", not out of the transcript" : "") << "\n";
        }
        // The runs --bail kept from being begun, reported as skipped as one
        // worker reports them; nothing of them is pressed.
        if (notBegun < runs.size()) {
            SkipRuns(runs, notBegun, setup, outputs.err, suites, outcome);
        }
        outcome.suites = std::move(suites);
    }
    for (const char fault : faulted) outcome.libraryFaulted = outcome.libraryFaulted || fault != 0;
    return outcome;
}

}  // namespace tavo::cli
