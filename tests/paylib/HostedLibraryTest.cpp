// The library in its host, driven with the stand-in's crash drills: each
// fault is told in words with the entry and its ordinal, the next call
// starts a new host and answers, a hung call is stopped in time, and the
// host never outlives the console.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <regex>
#include <thread>

#if !defined(_WIN32)
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#endif

#include "AnswerProbe.h"
#include "DrillException.h"
#include "DynamicPaymentLibrary.h"
#include "HostedPaymentLibrary.h"
#include "SystemText.h"
#include "TestFiles.h"
#include "TestLibraries.h"

namespace {

using namespace tavo::paylib;
using namespace std::chrono_literals;

using tavo::test_support::kPartial;
using tavo::test_support::kStandIn;
const std::filesystem::path kHost = tavo::test_support::BuildTreePath(TAVO_HOST_PROGRAM);

void SetEnvironment(const char* name, const char* value) {
#if defined(_WIN32)
    _putenv_s(name, value);
#else
    setenv(name, value, 1);
#endif
}

// The drills' settings, set for the hosts started while it lives. A host
// built with AddressSanitizer must fault as any program would, not report.
class Drill {
  public:
    Drill(const char* crash, const char* entries) {
        SetEnvironment("TAVORELIX_SIM_FAULT_CRASH", crash);
        SetEnvironment("TAVORELIX_SIM_FAULT_ENTRIES", entries);
        SetEnvironment("ASAN_OPTIONS", "handle_segv=0:handle_abort=0:detect_leaks=0");
    }
    ~Drill() {
        SetEnvironment("TAVORELIX_SIM_FAULT_CRASH", "");
        SetEnvironment("TAVORELIX_SIM_FAULT_ENTRIES", "");
    }
};

std::string VersionEntry(PaymentLibrary& library) {
    const NarrowAnswer answer = library.callNarrow(Entry::getVersionA, nullptr);
    return answer.called() && answer.text ? answer.text : answer.unavailable;
}

struct CrashCase {
    const char* name;
    const char* crash;
    const char* words;
};

#if defined(_WIN32)
constexpr const char* kSegvWords = "access violation";
#else
constexpr const char* kSegvWords = "segmentation fault";
#endif
// Where the drill's exception cannot leave the stand-in, its code alone names it.
constexpr const char* kThrowWords =
    tavo::simulator::kDrillExceptionLeavesTheLibrary
        ? "a C++ exception left the entry (the simulator's throw drill)"
        : "a C++ exception left the entry";

class HostedLibraryDrill : public ::testing::TestWithParam<CrashCase> {};

TEST_P(HostedLibraryDrill, IsToldInWordsAndTheNextCallAnswers) {
    const Drill drill(GetParam().crash, "merchantScanPay,orderQueryA");
    HostedPaymentLibrary library(kStandIn, {kHost, 20s, nullptr});
    ASSERT_EQ(library.loadFailure(), "");
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const WideAnswer wide = library.callWide(Entry::merchantScanPay, AsWideChars(u"{}"));
        EXPECT_EQ(wide.fault, GetParam().words);
        EXPECT_EQ(wide.text, nullptr);
        const std::string head = "merchantScanPay (ordinal 3) failed in the payment library: " +
                                 std::string(GetParam().words) + ", after ";
        EXPECT_EQ(wide.unavailable.substr(0, head.size()), head);
        EXPECT_TRUE(std::regex_match(
            wide.unavailable.substr(std::min(head.size(), wide.unavailable.size())),
            std::regex("[0-9]+\\.[0-9]{3} s\\.\n")))
            << wide.unavailable;
        // A new host serves the next call; the narrow entries fault the same way.
        EXPECT_NE(VersionEntry(library).find("\"entry\" : \"getVersionA\""), std::string::npos);
        const NarrowAnswer narrow = library.callNarrow(Entry::orderQueryA, "{}");
        EXPECT_EQ(narrow.fault, GetParam().words);
        EXPECT_EQ(narrow.unavailable.rfind("orderQueryA (ordinal 25) failed", 0), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryCrash, HostedLibraryDrill,
                         ::testing::Values(CrashCase{"SegmentationFault", "segv", kSegvWords},
                                           CrashCase{"Abort", "abort", "abort"},
                                           CrashCase{"StackOverflow", "stack", "stack overflow"},
                                           CrashCase{"ExitFromTheLibrary", "exit",
                                                     "the library ended the process with status 0"},
                                           CrashCase{"ExceptionThroughTheEntry", "throw",
                                                     kThrowWords}),
                         [](const auto& info) { return std::string(info.param.name); });

class CountingWaiter final : public CallWaiter {
  public:
    void callStarted() override { ++started; }
    void stillWaiting() override { ++waited; }
    void callEnded() override { ++ended; }
    int started = 0;
    int waited = 0;
    int ended = 0;
};

TEST(HostedLibrary, AHungCallIsStoppedWhenItsTimeIsUpWhileTheWaiterIsKeptInformed) {
    const Drill drill("hang", "customerScanPayA");
    CountingWaiter waiter;
    HostedPaymentLibrary library(kStandIn, {kHost, 1s, &waiter});
    const auto start = std::chrono::steady_clock::now();
    const NarrowAnswer answer = library.callNarrow(Entry::customerScanPayA, "{}");
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(answer.fault,
              "no answer within 1 second (callTimeoutSeconds): the library was stopped");
    EXPECT_GE(took, 1s);
    EXPECT_LT(took, 10s);
    EXPECT_GT(waiter.waited, 5);
    EXPECT_EQ(waiter.started, waiter.ended);
    EXPECT_NE(VersionEntry(library).find("getVersionA"), std::string::npos);
}

TEST(HostedLibrary, ACallInTimeIsNotStopped) {
    SetEnvironment("TAVORELIX_SIM_FAULT_DELAY_MS", "1500");
    HostedPaymentLibrary library(kStandIn, {kHost, 1s, nullptr});
    const NarrowAnswer late = library.callNarrow(Entry::getVersionA, nullptr);
    SetEnvironment("TAVORELIX_SIM_FAULT_DELAY_MS", "");
    EXPECT_NE(late.fault, "");
    HostedPaymentLibrary unlimited(kStandIn, {kHost, 0s, nullptr});
    SetEnvironment("TAVORELIX_SIM_FAULT_DELAY_MS", "1500");
    const NarrowAnswer patient = unlimited.callNarrow(Entry::getVersionA, nullptr);
    SetEnvironment("TAVORELIX_SIM_FAULT_DELAY_MS", "");
    EXPECT_EQ(patient.fault, "");
    ASSERT_NE(patient.text, nullptr);
}

TEST(HostedLibrary, SaysWhatTheInProcessBindingSaysOfMissingLibrariesAndEntries) {
    const auto missing = tavo::test_support::BuildTreePath(TAVO_TEST_LIBS_DIR) / "no-such.so";
    for (const auto& path : {missing, kPartial}) {
        SCOPED_TRACE(path.string());
        auto loader = MakeSystemLoader();
        DynamicPaymentLibrary inProcess(path, *loader);
        HostedPaymentLibrary hosted(path, {kHost, 20s, nullptr});
        EXPECT_EQ(hosted.loadFailure(), inProcess.loadFailure());
        for (const Entry entry : {Entry::merchantScanPay, Entry::getVersionA, Entry::orderQueryA}) {
            const char* request = InfoOf(entry).argument == Argument::None ? nullptr : "{}";
            const NarrowAnswer a = hosted.callNarrow(entry, request);
            const NarrowAnswer b = inProcess.callNarrow(entry, request);
            EXPECT_EQ(a.unavailable, b.unavailable);
            EXPECT_EQ(std::string(a.text == nullptr ? "null" : a.text),
                      std::string(b.text == nullptr ? "null" : b.text));
        }
    }
}

TEST(HostedLibrary, AnswersArriveByteForByteAsTheLibraryGaveThem) {
    const tavo::test_support::TemporaryFolder folder;
    std::string narrow;
    for (int value = 1; value < 256; ++value) narrow += static_cast<char>(value);
    std::u16string wide;
    for (const char16_t unit : {0x0001, 0x007F, 0x0080, 0x8BA2, 0xD800, 0xDC00, 0xFEFF, 0xFFFF}) {
        wide += unit;
    }
    std::string wideBytes;
    for (const char16_t unit : wide) {
        wideBytes += static_cast<char>(unit & 0xFF);
        wideBytes += static_cast<char>(unit >> 8);
    }
    folder.write("orderQueryA.answer", narrow);
    folder.write("orderQuery.answer", wideBytes);
    SetEnvironment("TAVORELIX_SIM_ANSWERS", tavo::text::PathToUtf8(folder.path()).c_str());
    auto loader = MakeSystemLoader();
    DynamicPaymentLibrary inProcess(kStandIn, *loader);
    HostedPaymentLibrary hosted(kStandIn, {kHost, 20s, nullptr});
    for (PaymentLibrary* library :
         {static_cast<PaymentLibrary*>(&inProcess), static_cast<PaymentLibrary*>(&hosted)}) {
        const NarrowAnswer a = library->callNarrow(Entry::orderQueryA, "{\"x\" : \"\xB6\xA9\"}");
        ASSERT_NE(a.text, nullptr);
        EXPECT_EQ(std::string(a.text), narrow);
        const WideAnswer w = library->callWide(Entry::orderQuery, AsWideChars(u"{}"));
        ASSERT_NE(w.text, nullptr);
        EXPECT_EQ(std::u16string(AsChar16(w.text)), wide);
    }
    SetEnvironment("TAVORELIX_SIM_ANSWERS", "");
}

// A library thread that crashes after its entry returned ends the host
// between two calls: the next call is not blamed for it, goes to a new host
// and is answered, and the end is told with the call that found it.
TEST(HostedLibrary, AHostThatEndsBetweenCallsIsToldAsSuchAndTheNextCallIsAnswered) {
    SetEnvironment("ASAN_OPTIONS", "handle_segv=0:handle_abort=0:detect_leaks=0");
    const auto lateCrash = tavo::test_support::BuildTreePath(TAVO_BROKEN_LIBRARY_LATE_CRASH);
    HostedPaymentLibrary library(lateCrash, {kHost, 20s, nullptr});
    const NarrowAnswer first = library.callNarrow(Entry::getVersionA, nullptr);
    ASSERT_NE(first.text, nullptr) << first.unavailable;
    EXPECT_EQ(first.endedBefore, "");
    std::this_thread::sleep_for(1s);  // the library's thread crashes meanwhile
    const WideAnswer second = library.callWide(Entry::getVersion, nullptr);
    ASSERT_NE(second.text, nullptr) << second.unavailable;
    EXPECT_EQ(second.fault, "");
    EXPECT_EQ(second.endedBefore,
              std::string("the library's host ended between calls, after getVersionA answered: ") +
                  kSegvWords);
    // Told once: the host the second call started lives on.
    EXPECT_EQ(library.callWide(Entry::getVersion, nullptr).endedBefore, "");
}

// The same before a probe, the library check's call: the probe is answered
// by a new host, and the end is told with the probe that found it.
TEST(HostedLibrary, AHostThatEndsBetweenProbesIsToldAsSuchAndTheNextProbeIsAnswered) {
    SetEnvironment("ASAN_OPTIONS", "handle_segv=0:handle_abort=0:detect_leaks=0");
    const auto lateCrash = tavo::test_support::BuildTreePath(TAVO_BROKEN_LIBRARY_LATE_CRASH);
    HostedPaymentLibrary library(lateCrash, {kHost, 20s, nullptr});
    const ProbeReply first = library.probe(Entry::getVersionA, std::nullopt);
    ASSERT_EQ(first.fault, "");
    EXPECT_EQ(first.answer.kind, host::AnswerKind::Text);
    EXPECT_EQ(first.endedBefore, "");
    std::this_thread::sleep_for(1s);  // the library's thread crashes meanwhile
    const ProbeReply second = library.probe(Entry::getVersion, std::nullopt);
    EXPECT_EQ(second.fault, "");
    EXPECT_EQ(second.answer.kind, host::AnswerKind::Text);
    EXPECT_EQ(second.endedBefore,
              std::string("the library's host ended between calls, after getVersionA answered: ") +
                  kSegvWords);
    // Told once: the host the second probe started lives on.
    EXPECT_EQ(library.probe(Entry::getVersion, std::nullopt).endedBefore, "");
}

TEST(HostedLibrary, AMissingHostIsToldAtEachCall) {
    HostedPaymentLibrary library(kStandIn, {kHost.parent_path() / "no-such-host", 20s, nullptr});
    EXPECT_NE(library.loadFailure().find("no-such-host"), std::string::npos);
    const WideAnswer answer = library.callWide(Entry::getVersion, nullptr);
    EXPECT_EQ(answer.unavailable.rfind("getVersion (ordinal 2) cannot be called: ", 0), 0u)
        << answer.unavailable;
    EXPECT_EQ(answer.fault, "");
}

#if !defined(_WIN32)
TEST(HostedLibrary, TheHostEndsWithTheConsole) {
    const Drill drill("hang", "getVersionA");
    const pid_t console = fork();
    if (console == 0) {
        HostedPaymentLibrary library(kStandIn, {kHost, 0s, nullptr});
        (void)library.callNarrow(Entry::getVersionA, nullptr);  // hangs until killed
        _exit(0);
    }
    // The console's one child is its host, once it has started.
    pid_t host = 0;
    for (int tries = 0; tries < 500 && host == 0; ++tries) {
        std::ifstream children("/proc/" + std::to_string(console) + "/task/" +
                               std::to_string(console) + "/children");
        children >> host;
        if (host == 0) std::this_thread::sleep_for(10ms);
    }
    ASSERT_NE(host, 0);
    std::this_thread::sleep_for(200ms);  // the call is under way
    kill(console, SIGKILL);
    waitpid(console, nullptr, 0);
    bool gone = false;
    for (int tries = 0; tries < 500 && !gone; ++tries) {
        std::ifstream stat("/proc/" + std::to_string(host) + "/stat");
        std::string pid, name, state;
        gone = !(stat >> pid >> name >> state) || state == "Z";
        if (!gone) std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(gone);
}

// The console names its pid to the host it starts; a host whose parent is
// another process (its console ended before the host asked for the
// parent-death signal) ends at once rather than wait for messages that
// nobody will send. Its input stays open here, so only that check ends it.
TEST(HostedLibrary, AHostWhoseConsoleEndedBeforeItStartedEndsAtOnce) {
    int input[2];
    ASSERT_EQ(pipe(input), 0);
    const std::string program = kHost.string();
    const std::string notItsParent = std::to_string(getpid() + 1);
    const pid_t host = fork();
    if (host == 0) {
        dup2(input[0], STDIN_FILENO);
        execl(program.c_str(), program.c_str(), notItsParent.c_str(), nullptr);
        _exit(126);
    }
    close(input[0]);
    int status = 0;
    bool ended = false;
    for (int tries = 0; tries < 1000 && !ended; ++tries) {
        ended = waitpid(host, &status, WNOHANG) == host;
        if (!ended) std::this_thread::sleep_for(10ms);
    }
    if (!ended) {
        kill(host, SIGKILL);
        waitpid(host, nullptr, 0);
    }
    close(input[1]);
    ASSERT_TRUE(ended);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 127);
}

bool ProcessHasEnded(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string field, name, state;
    return !(stat >> field >> name >> state) || state == "Z";
}

TEST(HostedLibrary, WhatTheLibraryStartsEndsWithItsHost) {
    const auto lingering = tavo::test_support::BuildTreePath(TAVO_BROKEN_LIBRARY_LINGERING_CHILD);
    pid_t child = 0;
    {
        HostedPaymentLibrary library(lingering, {kHost, 20s, nullptr});
        const std::string answer = VersionEntry(library);
        std::smatch pid;
        ASSERT_TRUE(std::regex_search(answer, pid, std::regex("\"child\" : ([0-9]+)"))) << answer;
        child = static_cast<pid_t>(std::stol(pid[1]));
        ASSERT_FALSE(ProcessHasEnded(child));
    }
    bool gone = false;
    for (int tries = 0; tries < 500 && !gone; ++tries) {
        gone = ProcessHasEnded(child);
        if (!gone) std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(gone);
    if (!gone) kill(child, SIGKILL);
}
#endif

}  // namespace
