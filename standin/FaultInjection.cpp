// Reading the fault settings and breaking answers on purpose. The faults are
// added as further members just before the styled document's closing brace,
// so that the answer is otherwise the one the simulation gave.
#include "FaultInjection.h"

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "EntryPoints.h"

namespace tavo::simulator {

namespace {

constexpr std::int64_t kMiB = 1024 * 1024;

std::optional<std::int64_t> Number(const char* text, std::int64_t low, std::int64_t high) {
    const std::string_view view(text);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), value);
    if (error != std::errc() || end != view.data() + view.size() || value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

bool Applies(std::string_view entryName, const char* list, std::string& problem) {
    if (list == nullptr || *list == '\0') return true;
    bool listed = false;
    std::string_view rest(list);
    while (!rest.empty()) {
        const auto comma = rest.find(',');
        const std::string_view name = rest.substr(0, comma);
        if (!tavo::paylib::FindEntryByName(name)) {
            problem = "TAVORELIX_SIM_FAULT_ENTRIES names no entry \"" + std::string(name) + "\"";
            return false;
        }
        listed = listed || name == entryName;
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    return listed;
}

template <typename Text>
void InsertMember(Text& document, const Text& member) {
    // The styled form ends "\n}\n"; a member goes in before that line feed.
    const auto close = document.rfind(typename Text::value_type('}'));
    if (close == Text::npos || close == 0) return;
    const Text separator =
        document.substr(0, close).find(typename Text::value_type(':')) == Text::npos
            ? Text()
            : Text(1, typename Text::value_type(','));
    document.insert(close - 1, separator + member);
}

template <typename Text>
Text Widen(std::string_view ascii) {
    return Text(ascii.begin(), ascii.end());
}

template <typename Text>
void Apply(const FaultPlan& plan, Text& text, const Text& brokenValue) {
    using Char = typename Text::value_type;
    if (plan.badText) {
        InsertMember(text,
                     Widen<Text>("\n   \"brokenText\" : \"") + brokenValue + Widen<Text>("\""));
    }
    const auto wanted = static_cast<std::size_t>(plan.answerMiB * kMiB);
    if (wanted > text.size()) {
        const std::size_t overhead = 24;  // the member's name, quotes and separators
        const std::size_t fill =
            wanted - text.size() > overhead ? wanted - text.size() - overhead : 1;
        InsertMember(
            text, Widen<Text>("\n   \"padding\" : \"") + Text(fill, Char('x')) + Widen<Text>("\""));
    }
}

}  // namespace

std::optional<FaultPlan> ReadFaultPlan(std::string_view entryName,
                                       const EnvironmentLookup& environment, std::string& problem) {
    FaultPlan plan;
    struct Setting {
        const char* name;
        std::int64_t low;
        std::int64_t high;
        std::int64_t* target;
    };
    std::int64_t nullAnswer = 0;
    std::int64_t badText = 0;
    const Setting settings[] = {
        {"TAVORELIX_SIM_FAULT_NULL", 0, 1, &nullAnswer},
        {"TAVORELIX_SIM_FAULT_BAD_TEXT", 0, 1, &badText},
        {"TAVORELIX_SIM_FAULT_ANSWER_MIB", 0, 256, &plan.answerMiB},
        {"TAVORELIX_SIM_FAULT_DELAY_MS", 0, 600000, &plan.delayMs},
        {"TAVORELIX_SIM_FAULT_VERSION_DEPTH", 0, 10000000, &plan.versionDepth},
    };
    for (const Setting& setting : settings) {
        const char* value = environment(setting.name);
        if (value == nullptr || *value == '\0') continue;
        const auto number = Number(value, setting.low, setting.high);
        if (!number) {
            problem = std::string(setting.name) + " must be a whole number from " +
                      std::to_string(setting.low) + " to " + std::to_string(setting.high);
            return std::nullopt;
        }
        *setting.target = *number;
    }
    static constexpr std::pair<std::string_view, CrashDrill> kCrashes[] = {
        {"segv", CrashDrill::Segv}, {"abort", CrashDrill::Abort}, {"stack", CrashDrill::Stack},
        {"exit", CrashDrill::Exit}, {"hang", CrashDrill::Hang},   {"throw", CrashDrill::Throw},
    };
    CrashDrill crash = CrashDrill::None;
    if (const char* value = environment("TAVORELIX_SIM_FAULT_CRASH"); value && *value != '\0') {
        for (const auto& [name, drill] : kCrashes) {
            if (name == value) crash = drill;
        }
        if (crash == CrashDrill::None) {
            problem = "TAVORELIX_SIM_FAULT_CRASH must be segv, abort, stack, exit, hang or throw";
            return std::nullopt;
        }
    }
    const bool applies = Applies(entryName, environment("TAVORELIX_SIM_FAULT_ENTRIES"), problem);
    if (!problem.empty()) return std::nullopt;
    if (!applies) return FaultPlan{};
    plan.crash = crash;
    plan.nullAnswer = nullAnswer != 0;
    plan.badText = badText != 0;
    return plan;
}

namespace {

// The drills do on purpose what sanitizers would stop first: they run
// uninstrumented, so that the fault is the plain one a library would commit.
#define TAVO_UNINSTRUMENTED __attribute__((noinline, no_sanitize("address", "undefined")))

TAVO_UNINSTRUMENTED void WriteThroughNull() {
    // Both volatile: the compiler can neither see that it is null nor drop the store.
    volatile int* volatile nowhere = nullptr;
    *nowhere = 1;
}

// Each frame keeps a buffer that the next call's result is added to, so that
// neither the frames nor the recursion can be optimised away.
volatile bool g_deeper = true;

TAVO_UNINSTRUMENTED int Recurse(int depth) {
    volatile char frame[4096];
    frame[0] = static_cast<char>(depth);
    return g_deeper ? Recurse(depth + 1) + frame[0] : frame[0];
}

}  // namespace

void CommitCrash(CrashDrill crash) {
    switch (crash) {
        case CrashDrill::None:
            return;
        case CrashDrill::Segv:
            WriteThroughNull();
            break;
        case CrashDrill::Abort:
            std::abort();
        case CrashDrill::Stack:
            (void)Recurse(0);
            break;
        case CrashDrill::Exit:
            std::exit(0);
        case CrashDrill::Hang:
            for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
        case CrashDrill::Throw:
            throw CrashDrillException();
    }
    std::abort();  // a drill that did not end the call is a fault of its own
}

void ApplyTextFaults(const FaultPlan& plan, std::string& narrow) {
    // 0x81 is a lead byte that 0x7F cannot follow, and 0xFF begins nothing.
    Apply(plan, narrow, std::string("\x81\x7F\xFF"));
}

void ApplyTextFaults(const FaultPlan& plan, std::u16string& wide) {
    Apply(plan, wide, std::u16string(u"\xD800 unpaired"));
}

}  // namespace tavo::simulator
