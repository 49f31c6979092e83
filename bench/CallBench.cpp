// One call of a library entry three ways: bare, in this process; through
// the library's host; and, as the floor a host can reach, the same bytes sent
// to a child process and back over a bare socket pair, the host's kind of
// channel. The three are taken in turns, round after round, so that a machine
// that other work slows slows all three alike; each figure is the median of
// the rounds' means.
//
// Usage: call_bench --request=FILE [--answer-bytes=N] [BENCHMARK OPTIONS]
// FILE holds a request's exact bytes (as a transcript's "request" member
// gives them); the entry is orderQuerySyncA. With --answer-bytes the
// stand-in answers with N bytes of canned text, as a library's answer of
// that size; the request is then cut or padded to N bytes as well.
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "DynamicPaymentLibrary.h"
#include "HostedPaymentLibrary.h"
#include "LibraryLoader.h"

namespace {

namespace fs = std::filesystem;
using tavo::paylib::Entry;
using Clock = std::chrono::steady_clock;

constexpr int kCallsPerRound = 50;

std::string g_request;
fs::path g_programs;  // the folder of the programs and the stand-in

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A child that answers every request of requestBytes with answerBytes, as
// a host does, but with nothing between the socket and the reply.
class EchoChild {
  public:
    EchoChild(std::size_t requestBytes, std::size_t answerBytes) {
        int sockets[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) std::abort();
        m_pid = fork();
        if (m_pid == 0) {
            close(sockets[0]);
            std::vector<char> in(requestBytes);
            const std::string out(answerBytes, 'a');
            for (;;) {
                if (!Transfer(sockets[1], in.data(), in.size(), false)) _exit(0);
                if (!Transfer(sockets[1], const_cast<char*>(out.data()), out.size(), true)) {
                    _exit(0);
                }
            }
        }
        close(sockets[1]);
        m_socket = sockets[0];
        m_answer.resize(answerBytes);
    }
    ~EchoChild() {
        shutdown(m_socket, SHUT_RDWR);
        close(m_socket);
        int status = 0;
        waitpid(m_pid, &status, 0);
    }
    EchoChild(const EchoChild&) = delete;
    EchoChild& operator=(const EchoChild&) = delete;

    void roundTrip(const std::string& request) {
        Transfer(m_socket, const_cast<char*>(request.data()), request.size(), true);
        Transfer(m_socket, m_answer.data(), m_answer.size(), false);
    }

  private:
    static bool Transfer(int socket, char* bytes, std::size_t size, bool out) {
        while (size > 0) {
            const ssize_t done =
                out ? ::send(socket, bytes, size, MSG_NOSIGNAL) : ::recv(socket, bytes, size, 0);
            if (done <= 0) return false;
            bytes += done;
            size -= static_cast<std::size_t>(done);
        }
        return true;
    }

    pid_t m_pid = -1;
    int m_socket = -1;
    std::vector<char> m_answer;
};

double ThreadCpuMicros() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

struct Round {
    double elapsed;  // microseconds per call
    double cpu;      // of this thread, microseconds per call
};

template <typename Call>
Round RoundMicros(Call&& call) {
    const auto start = Clock::now();
    const double cpu = ThreadCpuMicros();
    for (int i = 0; i < kCallsPerRound; ++i) call();
    return {
        std::chrono::duration<double, std::micro>(Clock::now() - start).count() / kCallsPerRound,
        (ThreadCpuMicros() - cpu) / kCallsPerRound};
}

// Bare, hosted and socket pair in turns. Counters in microseconds per call:
// "bare" (CPU time: a bare call never waits, and a busy machine that takes
// the processor away from it would lengthen only its elapsed time),
// "bare_elapsed", "hosted", "host_adds" (hosted less bare, elapsed: what
// the host adds to a call) and "socketpair" (the bare round trip of the
// same bytes, elapsed).
void Calls(benchmark::State& state, std::size_t answerBytes) {
    const fs::path library = g_programs / "libtavoRelix.so";
    const std::unique_ptr<tavo::paylib::LibraryLoader> loader = tavo::paylib::MakeSystemLoader();
    tavo::paylib::DynamicPaymentLibrary bare(library, *loader);
    tavo::paylib::HostedPaymentLibrary hosted(library, {g_programs / "tavoRelixHost", {}, nullptr});
    if (!bare.loadFailure().empty() || !hosted.loadFailure().empty()) {
        state.SkipWithError("the stand-in could not be loaded");
        return;
    }
    std::string request = g_request;
    if (answerBytes > 0) request.resize(answerBytes, ' ');
    const auto callBare = [&] {
        benchmark::DoNotOptimize(bare.callNarrow(Entry::orderQuerySyncA, request.c_str()).text);
    };
    const auto callHosted = [&] {
        benchmark::DoNotOptimize(hosted.callNarrow(Entry::orderQuerySyncA, request.c_str()).text);
    };
    // The frame around a request and an answer is a few bytes: the bare
    // channel carries the request and an answer of the size the host sends.
    const std::size_t answerSize =
        std::strlen(hosted.callNarrow(Entry::orderQuerySyncA, request.c_str()).text);
    EchoChild child(request.size(), answerSize);
    const auto callSocketPair = [&] { child.roundTrip(request); };
    callBare();
    callHosted();
    callSocketPair();
    std::vector<double> bareRounds;
    std::vector<double> bareElapsedRounds;
    std::vector<double> hostedRounds;
    std::vector<double> addedRounds;
    std::vector<double> pairRounds;
    for (auto _ : state) {
        const Round b = RoundMicros(callBare);
        const double h = RoundMicros(callHosted).elapsed;
        const double p = RoundMicros(callSocketPair).elapsed;
        bareRounds.push_back(b.cpu);
        bareElapsedRounds.push_back(b.elapsed);
        hostedRounds.push_back(h);
        addedRounds.push_back(h - b.elapsed);
        pairRounds.push_back(p);
    }
    state.counters["bare"] = Median(bareRounds);
    state.counters["bare_elapsed"] = Median(bareElapsedRounds);
    state.counters["hosted"] = Median(hostedRounds);
    state.counters["host_adds"] = Median(addedRounds);
    state.counters["socketpair"] = Median(pairRounds);
    state.counters["request_bytes"] = static_cast<double>(request.size());
    state.counters["answer_bytes"] = static_cast<double>(answerSize);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> rest;
    std::size_t answerBytes = 0;
    for (int i = 0; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.starts_with("--request=")) {
            std::ifstream file(std::string(arg.substr(10)), std::ios::binary);
            g_request.assign(std::istreambuf_iterator<char>(file), {});
        } else if (arg.starts_with("--answer-bytes=")) {
            answerBytes = std::strtoul(argv[i] + 15, nullptr, 10);
        } else {
            rest.push_back(argv[i]);
        }
    }
    g_programs = fs::canonical("/proc/self/exe").parent_path();
    if (g_request.empty()) {
        std::fprintf(stderr, "call_bench: --request=FILE names no request\n");
        return 2;
    }
    int count = static_cast<int>(rest.size());
    benchmark::Initialize(&count, rest.data());
    benchmark::RegisterBenchmark("calls/orderQuerySyncA", Calls, answerBytes)
        ->Iterations(60)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
