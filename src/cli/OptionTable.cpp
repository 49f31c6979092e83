// The runner's options, each in one row, and the usage text written from
// them at compile time.
#include "OptionTable.h"

#include <algorithm>
#include <array>
#include <limits>

#include "FormWords.h"
#include "OptionValues.h"
#include "Options.h"
#include "Templates.h"

namespace tavo::cli {

namespace {

using scenario::FailurePolicy;
using scenario::ParsePayType;
using scenario::UsageError;

using Values = std::span<const std::string>;

// What the options that do more than store their value set. The refusal of
// a bad value says what the option wants, in the option's own words.

void SetIsolation(Options& options, Values values) {
    // The parsed value is stored first and checked afterwards. An unknown word leaves it empty and
    // throws.
    options.choices.isolation = settings::ParseIsolation(values[0]);
    if (!options.choices.isolation) {
        throw UsageError("--isolation wants process or none; got \"" + values[0] + "\"");
    }
}

// ParseDecimal gives an empty result for text that is not a whole number. The upper bound is
// checked before the narrowing to int, and 0 is accepted.
void SetCallTimeout(Options& options, Values values) {
    const auto seconds = ParseDecimal(values[0]);
    if (!seconds || *seconds > settings::kMaxCallTimeoutSeconds) {
        throw UsageError("--call-timeout wants a whole number of seconds from 0 to " +
                         std::to_string(settings::kMaxCallTimeoutSeconds) + "; got \"" + values[0] +
                         "\"");
    }
    options.choices.callTimeoutSeconds = static_cast<int>(*seconds);
}

// Only the exact lowercase words are accepted; for example "On" is refused.
void SetAutoSerialNumber(Options& options, Values values) {
    if (values[0] != "on" && values[0] != "off") {
        throw UsageError("--auto-sn wants on or off; got \"" + values[0] + "\"");
    }
    options.presets.autoSerialNumber = values[0] == "on";
}

// An empty name is refused here. Whether the profile exists is not checked at this point.
void SetProfile(Options& options, Values values) {
    if (values[0].empty()) throw UsageError("--profile wants a profile's name");
    options.choices.profile = values[0];
}

// A second --diff is refused rather than replacing the first pair of files.
void SetDiff(Options& options, Values values) {
    if (options.diff) throw UsageError("--diff is given more than once");
    options.diff = {std::filesystem::path(values[0]), std::filesystem::path(values[1])};
}

// The names go into a set, so repeating an --ignore has no further effect.
void AddIgnored(Options& options, Values values) {
    if (values[0].empty()) throw UsageError("--ignore wants a member name");
    options.ignored.insert(values[0]);
}

// Accepts 1 to 1000000 runs, and the bounds are checked before the conversion to size_t.
void SetExplore(Options& options, Values values) {
    const auto runs = ParseDecimal(values[0]);
    if (!runs || *runs < 1 || *runs > 1000000) {
        throw UsageError("--explore wants a number of runs from 1 to 1000000; got \"" + values[0] +
                         "\"");
    }
    options.explore = static_cast<std::size_t>(*runs);
}

// Any value ParseDecimal accepts is taken as the seed.
void SetSeed(Options& options, Values values) {
    const auto seed = ParseDecimal(values[0]);
    if (!seed) throw UsageError("--seed wants a whole number from 0; got \"" + values[0] + "\"");
    options.seed = static_cast<std::uint64_t>(*seed);
}

void AddVariable(Options& options, Values values) {
    // The split is at the first "=", so the text may hold more of them. For example, "A=b=c" gives
    // the name "A" and the text "b=c". Text with no "=" at all is refused.
    const auto equals = values[0].find('=');
    const std::string name = values[0].substr(0, equals);
    if (equals == std::string::npos || !scenario::IsVariableName(name)) {
        throw UsageError(
            "--var wants NAME=TEXT, NAME of letters, digits, \"_\", \"-\" and \".\"; got \"" +
            values[0] + "\"");
    }
    options.variables.emplace_back(name, values[0].substr(equals + 1));
}

// More workers than this would only queue for the machine's cores and the
// library's platform; each costs a host process.
constexpr long long kMostJobs = 256;

// Accepts 1 to kMostJobs workers. The bound is checked before the narrowing to int.
void SetJobs(Options& options, Values values) {
    const auto jobs = ParseDecimal(values[0]);
    if (!jobs || *jobs < 1 || *jobs > kMostJobs) {
        throw UsageError("--jobs wants a whole number of workers from 1 to " +
                         std::to_string(kMostJobs) + "; got \"" + values[0] + "\"");
    }
    options.jobs = static_cast<int>(*jobs);
}

// Reads "K/N". For example, "2/5" gives Shard{2, 5}. "3/2" is refused because K > N, and "2" with
// no slash leaves `count` empty and is refused. Since K <= N <= INT_MAX, both casts keep their
// values.
void SetShard(Options& options, Values values) {
    const std::string& text = values[0];
    const auto slash = text.find('/');
    const auto index = ParseDecimal(std::string_view(text).substr(0, slash));
    const auto count = slash == std::string::npos
                           ? std::nullopt
                           : ParseDecimal(std::string_view(text).substr(slash + 1));
    if (!index || !count || *index < 1 || *count < 1 || *index > *count ||
        *count > std::numeric_limits<int>::max()) {
        throw UsageError("--shard wants K/N, whole numbers with 1 <= K <= N; got \"" + text + "\"");
    }
    options.shard = Shard{static_cast<int>(*index), static_cast<int>(*count)};
}

// Only these three words are accepted, which match kColourWords.
void SetColour(Options& options, Values values) {
    if (values[0] == "auto") {
        options.colour = ColourChoice::Auto;
    } else if (values[0] == "always") {
        options.colour = ColourChoice::Always;
    } else if (values[0] == "never") {
        options.colour = ColourChoice::Never;
    } else {
        throw UsageError("--color wants auto, always or never; got \"" + values[0] + "\"");
    }
}

// A soak's whole numbers (rounds, seconds, presses, counts) and its bytes
// and factors, each with the least it may be.
std::uint64_t SoakWhole(std::string_view option, const std::string& value, long long least) {
    // Values below `least` are refused. The error message states that least, so "--count 0"
    // reports "at least 1".
    const auto number = ParseDecimal(value);
    if (!number || *number < least) {
        throw UsageError(std::string(option) + " wants a whole number of at least " +
                         std::to_string(least) + "; got \"" + value + "\"");
    }
    return static_cast<std::uint64_t>(*number);
}

double SoakNumber(std::string_view option, const std::string& value, double least) {
    // ParseNumber accepts fractions, unlike ParseDecimal. The message prints `least` truncated to
    // an int, so a least of 1.0 reads "at least 1".
    const auto number = ParseNumber(value);
    if (!number || *number < least) {
        throw UsageError(std::string(option) + " wants a number of at least " +
                         std::to_string(static_cast<int>(least)) + "; got \"" + value + "\"");
    }
    return *number;
}

// The threads of a drill: the host's protocol numbers them in a byte, and
// 64 threads at once is beyond any till's own use of the library.
std::size_t DrillThreads(const std::string& value) {
    // Accepts 1 to 64 threads. The limit of 64 follows from the reasons given above.
    const auto number = ParseDecimal(value);
    if (!number || *number < 1 || *number > 64) {
        throw UsageError("--threads wants a whole number from 1 to 64; got \"" + value + "\"");
    }
    return static_cast<std::size_t>(*number);
}

// These word lists both feed completion and form the usage head. WriteHead joins them with "|", so
// --isolation shows as "--isolation process|none".
constexpr std::string_view kIsolationWords[] = {"process", "none"};
constexpr std::string_view kColourWords[] = {"auto", "always", "never"};
constexpr std::string_view kPayTypeWords[] = {"WXPay", "ALIPay", "YLPay", "none"};
constexpr std::string_view kAutoSnWords[] = {"on", "off"};

// The rows' order is the order of the usage text and of RunnerOptions. Each help string is broken
// with "\n" and then indented by WriteEntry, and the static_assert further down holds each line to
// 80 columns. `runs` is a mask of run kinds combined with "|", and `needs` is the matching text;
// rows that leave both out keep their defaults.
constexpr OptionRow kOptions[] = {
    {.name = "--library",
     .takes = OptionValue::One,
     .shape = "PATH",
     .completes = ValueCompletion::File,
     .help = "the payment library (default: the library setting,\n"
             "else the stand-in beside the programs)",
     .apply = [](Options& options, Values values) { options.choices.library = values[0]; },
     .runs = kPressingRun},
    {.name = "--isolation",
     .takes = OptionValue::One,
     .completes = ValueCompletion::Words,
     .words = kIsolationWords,
     .help = "run the library in a host process of its own (the\n"
             "default), or inside this program",
     .apply = SetIsolation,
     .runs = kPressingRun},
    {.name = "--call-timeout",
     .takes = OptionValue::One,
     .shape = "SECONDS",
     .help = "stop a hosted library that has not answered a call\n"
             "within SECONDS (default 300; 0 waits for ever)",
     .apply = SetCallTimeout,
     .runs = kPressingRun},
    {.name = "--set",
     .takes = OptionValue::One,
     .shape = "FIELD=TEXT",
     .completes = ValueCompletion::Field,
     .help = "set FIELD to TEXT (UTF-8) before the first press",
     .apply =
         [](Options& options, Values values) {
             // Each --set is appended, so repeated fields stay in the order given on the command
             // line.
             options.presets.fields.push_back(ParseFieldText("--set", values[0]));
         },
     .runs = kPressingRun},
    {.name = "--set-file",
     .takes = OptionValue::One,
     .shape = "FIELD=PATH",
     .completes = ValueCompletion::FieldThenFile,
     .help = "set FIELD to the file's bytes, read as UTF-8, exactly",
     .apply =
         [](Options& options, Values values) {
             // This uses the same ParseFieldText as --set; only the option name passed for its
             // messages differs.
             options.presets.fields.push_back(ParseFieldText("--set-file", values[0]));
         },
     .runs = kPressingRun},
    {.name = "--pay-type",
     .takes = OptionValue::One,
     .completes = ValueCompletion::Words,
     .words = kPayTypeWords,
     .help = "the payment method; none leaves all three clear",
     .apply =
         [](Options& options, Values values) {
             // The option name is passed so that a refusal names --pay-type.
             options.presets.payType = ParsePayType("--pay-type", values[0]);
         },
     .runs = kPressingRun},
    {.name = "--auto-sn",
     .takes = OptionValue::One,
     .completes = ValueCompletion::Words,
     .words = kAutoSnWords,
     .help = "tick or clear \"generate the merchant order number\"",
     .apply = SetAutoSerialNumber,
     .runs = kPressingRun},
    {.name = "--clock",
     .takes = OptionValue::One,
     .shape = "SECONDS.MMM",
     .help = "a fixed clock: seconds since 1970 UTC and exactly three\n"
             "digits of milliseconds, for example 1505721600.045",
     .apply = [](Options& options, Values values) { options.clock = ParseClock(values[0]); },
     .runs = kPressingRun},
    {.name = "--transcript",
     .takes = OptionValue::One,
     .shape = "FILE",
     .completes = ValueCompletion::File,
     .help = "append one JSON line per press (default: the\n"
             "transcript setting): command, ordinal, called,\n"
             "requestEncoding, request, requestText, answer,\n"
             "answerText, answerBytes, merchantOrderNo, messageBoxes,\n"
             "warnings, micros, fault, time, run, and scenario and\n"
             "step in scenario runs",
     .apply = [](Options& options, Values values) { options.transcript = values[0]; },
     .runs = kPressingRun},
    {.name = "--profile",
     .takes = OptionValue::One,
     .shape = "NAME",
     .completes = ValueCompletion::Profile,
     .help = "fill the fields from the settings' profile NAME, after\n"
             "the settings and before --set (default:\n"
             "TAVORELIX_PROFILE)",
     .apply = SetProfile,
     .runs = kPressingRun},
    {.name = "--list-profiles",
     .help = "print the names of the settings' profiles, one a line",
     .apply = [](Options& options, Values) { options.listProfiles = true; }},
    {.name = "--show-secrets",
     .help = "do not mask the device key and the payment code",
     .apply = [](Options& options, Values) { options.secrets = record::SecretDisplay::Shown; }},
    {.name = "--quiet",
     .help = "print no output box on standard output; the steps, the\n"
             "totals and every error still go to standard error",
     .apply = [](Options& options, Values) { options.quiet = true; },
     .runs = kCommandRun | kScenarioRun | kLibraryCheckRun,
     .needs = "a COMMAND, --scenario or --check-library"},
    {.name = "--color",
     .takes = OptionValue::One,
     .completes = ValueCompletion::Words,
     .words = kColourWords,
     .help = "colour the words passed, failed and skipped: auto (the\n"
             "default) on a terminal unless NO_COLOR is set",
     .apply = SetColour,
     .runs = kCommandRun | kScenarioRun | kLibraryCheckRun,
     .needs = "a COMMAND, --scenario or --check-library"},
    {.name = "--scenario",
     .takes = OptionValue::OneOrMore,
     .shape = "FILE|DIR",
     .completes = ValueCompletion::File,
     .help = "run scenario files, and a folder's *.json files in the\n"
             "byte order of their paths (repeatable; each on a fresh\n"
             "form)",
     .apply =
         [](Options& options, Values values) {
             // OneOrMore hands every value at once, and each --scenario adds to the end, so the
             // order given is kept.
             options.scenarios.insert(options.scenarios.end(), values.begin(), values.end());
         }},
    {.name = "--var",
     .takes = OptionValue::One,
     .shape = "NAME=TEXT",
     .help = "set the scenarios' variable NAME to TEXT (repeatable)",
     .apply = AddVariable,
     .runs = kScenarioRun,
     .needs = "a --scenario"},
    {.name = "--data",
     .takes = OptionValue::One,
     .shape = "FILE.csv|FILE.json",
     .completes = ValueCompletion::File,
     .help = "run every scenario once per row (a CSV row, or an\n"
             "object of a JSON array); the columns are variables and\n"
             "those that name fields set them",
     .apply = [](Options& options, Values values) { options.data = values[0]; },
     .runs = kScenarioRun,
     .needs = "a --scenario"},
    {.name = "--bail",
     .help = "stop at the first failed step",
     .apply = [](Options& options,
                 Values) { options.failures = FailurePolicy::StopAtFirstFailure; },
     .runs = kScenarioRun,
     .needs = "a --scenario"},
    {.name = "--jobs",
     .takes = OptionValue::One,
     .shape = "N",
     .help = "run the scenario runs in N workers at once, each with\n"
             "a form and a host of its own; the reports keep the\n"
             "order given, as with one (1 to 256)",
     .apply = SetJobs,
     .runs = kScenarioRun,
     .needs = "a --scenario"},
    {.name = "--shard",
     .takes = OptionValue::One,
     .shape = "K/N",
     .help = "run only the K-th of N equal shares of the scenario\n"
             "runs: those numbered K, K+N, K+2N... in the order\n"
             "given, for a CI matrix of N machines",
     .apply = SetShard,
     .runs = kScenarioRun,
     .needs = "a --scenario"},
    {.name = "--explore",
     .takes = OptionValue::One,
     .shape = "N",
     .help = "run each scenario N times, each with fresh values of its\n"
             "generated variables, and shrink the first failure to the\n"
             "smallest case that fails the same way",
     .apply = SetExplore,
     .runs = kScenarioRun,
     .needs = "a --scenario"},
    {.name = "--seed",
     .takes = OptionValue::One,
     .shape = "S",
     .help = "draw an exploration's values from seed S, to repeat it\n"
             "(the seed is printed; by default a new one each time)",
     .apply = SetSeed,
     .runs = kExploreRun,
     .needs = "--explore"},
    {.name = "--explore-out",
     .takes = OptionValue::One,
     .shape = "FILE.json",
     .completes = ValueCompletion::File,
     .help = "write the smallest failing case as a data file that\n"
             "--scenario FILE --data FILE.json runs again",
     .apply = [](Options& options, Values values) { options.exploreOut = values[0]; },
     .runs = kExploreRun,
     .needs = "--explore"},
    {.name = "--junit",
     .takes = OptionValue::One,
     .shape = "FILE",
     .completes = ValueCompletion::File,
     .help = "write a JUnit XML report of the scenario runs, of\n"
             "the library check, or of a soak's verdicts",
     .apply = [](Options& options, Values values) { options.junit = values[0]; },
     .runs = kScenarioRun | kLibraryCheckRun | kSoakRun,
     .needs = "a --scenario or --check-library"},
    {.name = "--html",
     .takes = OptionValue::One,
     .shape = "FILE",
     .completes = ValueCompletion::File,
     .help = "write a self-contained HTML page of the scenario runs,\n"
             "the exploration, the library check, or a soak",
     .apply = [](Options& options, Values values) { options.html = values[0]; },
     .runs = kScenarioRun | kLibraryCheckRun | kSoakRun,
     .needs = "a --scenario or --check-library"},
    {.name = "--check-library",
     .help = "press each of the fifteen commands once with the form's\n"
             "values (real test transactions: use a test platform)\n"
             "and check each entry: bound, answers, own storage,\n"
             "stable, text, JSON, survives; prints a table",
     .apply = [](Options& options, Values) { options.checkLibrary = true; }},
    {.name = "--report",
     .takes = OptionValue::One,
     .shape = "FILE",
     .completes = ValueCompletion::File,
     .help = "write the library check, the exploration, or a soak,\n"
             "as JSON",
     .apply = [](Options& options, Values values) { options.report = values[0]; },
     .runs = kLibraryCheckRun | kExploreRun | kSoakRun,
     .needs = "--check-library, --explore or --soak"},
    {.name = "--diff",
     .takes = OptionValue::Two,
     .shape = "A.jsonl B.jsonl",
     .completes = ValueCompletion::File,
     .help = "compare two transcripts press by press: command,\n"
             "request, answer member by member",
     .apply = SetDiff},
    {.name = "--ignore",
     .takes = OptionValue::One,
     .shape = "MEMBER|PATH",
     .help = "leave MEMBER out of the comparison at any depth, or\n"
             "the member at PATH of a request or an answer\n"
             "(refunds[].amount for every element, refunds[0].amount\n"
             "for one); repeatable",
     .apply = AddIgnored,
     .runs = kDiffRun,
     .needs = "--diff"},
    {.name = "--no-default-ignores",
     .help = "also compare what --diff leaves out by default, as it\n"
             "differs on every run: closeTime, createTime,\n"
             "merchantTSN, merchantTradeSN, micros, payTime,\n"
             "platformOrderNo, queryCond, refundNo, revokeNo, run,\n"
             "time",
     .apply = [](Options& options, Values) { options.defaultIgnores = false; },
     .runs = kDiffRun,
     .needs = "--diff"},
    {.name = "--run-a",
     .takes = OptionValue::One,
     .shape = "RUN",
     .help = "the run of A.jsonl to compare (default: its last): a\n"
             "run id or its start, -N for the Nth from the last, N\n"
             "for the Nth",
     .apply = [](Options& options, Values values) { options.runA = values[0]; },
     .runs = kDiffRun,
     .needs = "--diff"},
    {.name = "--run-b",
     .takes = OptionValue::One,
     .shape = "RUN",
     .help = "the run of B.jsonl to compare, as --run-a",
     .apply = [](Options& options, Values values) { options.runB = values[0]; },
     .runs = kDiffRun,
     .needs = "--diff"},
    {.name = "--soak",
     .help = "press the commands, or run the scenarios, over and\n"
             "over in the library's host, watching its memory,\n"
             "handles, threads and latency; prints the verdicts",
     .apply = [](Options& options, Values) { options.soak = true; },
     .runs = kCommandRun | kScenarioRun,
     .needs = "commands or a --scenario"},
    {.name = "--count",
     .takes = OptionValue::One,
     .shape = "N",
     .help = "soak for N rounds of the commands or scenarios",
     .apply = [](Options& options,
                 Values values) { options.count = SoakWhole("--count", values[0], 1); },
     .runs = kSoakRun,
     .needs = "--soak"},
    {.name = "--duration",
     .takes = OptionValue::One,
     .shape = "SECONDS",
     .help = "soak for SECONDS (with --count, whichever ends first)",
     .apply = [](Options& options,
                 Values values) { options.duration = SoakWhole("--duration", values[0], 1); },
     .runs = kSoakRun,
     .needs = "--soak"},
    {.name = "--warm-up",
     .takes = OptionValue::One,
     .shape = "PRESSES",
     .help = "leave each host's first PRESSES out of the verdicts\n"
             "(default 100; at most a fifth of a --count run)",
     .apply =
         [](Options& options, Values values) {
             // The value is read as a whole number of at least 0 and stored as a double, as the
             // thresholds are.
             options.soakThresholds.warmUpPresses =
                 static_cast<double>(SoakWhole("--warm-up", values[0], 0));
         },
     .runs = kSoakRun,
     .needs = "--soak"},
    {.name = "--leak-per-press",
     .takes = OptionValue::One,
     .shape = "BYTES",
     .help = "a leak: private memory growing more than BYTES a press\n"
             "(default 512)",
     .apply =
         [](Options& options, Values values) {
             // SoakNumber accepts a fraction here, so a per-press limit such as 0.5 bytes is
             // allowed.
             options.soakThresholds.leakBytesPerPress =
                 SoakNumber("--leak-per-press", values[0], 0);
         },
     .runs = kSoakRun,
     .needs = "--soak"},
    {.name = "--leak-total",
     .takes = OptionValue::One,
     .shape = "BYTES",
     .help = "a leak: private memory growing more than BYTES over\n"
             "the run (default 8388608)",
     .apply =
         [](Options& options, Values values) {
             // The total is whole bytes, 0 or more.
             options.soakThresholds.leakBytes =
                 static_cast<double>(SoakWhole("--leak-total", values[0], 0));
         },
     .runs = kSoakRun,
     .needs = "--soak"},
    {.name = "--slowdown-factor",
     .takes = OptionValue::One,
     .shape = "FACTOR",
     .help = "a slowdown: an entry's median latency of the run's\n"
             "last tenth over FACTOR times the first's (default 4)",
     .apply =
         [](Options& options, Values values) {
             // The factor may be fractional, but it must be at least 1.
             options.soakThresholds.slowdownFactor = SoakNumber("--slowdown-factor", values[0], 1);
         },
     .runs = kSoakRun,
     .needs = "--soak"},
    {.name = "--steady-growth",
     .takes = OptionValue::One,
     .shape = "COUNT",
     .help = "handles or threads growing by COUNT or more over the\n"
             "run grow steadily (default 3)",
     .apply =
         [](Options& options, Values values) {
             // The growth count must be a whole number of at least 1.
             options.soakThresholds.steadyGrowth =
                 static_cast<double>(SoakWhole("--steady-growth", values[0], 1));
         },
     .runs = kSoakRun,
     .needs = "--soak"},
    {.name = "--threads",
     .takes = OptionValue::One,
     .shape = "K",
     .help = "after each press, K threads of the host (1 to 64) call\n"
             "the same entry at once; every answer must be its own",
     .apply = [](Options& options, Values values) { options.threads = DrillThreads(values[0]); },
     .runs = kSoakRun,
     .needs = "--soak"},
    // These two are answered wherever they stand, before anything else of
    // the line is looked at: a first run's "--help" must work however the
    // rest is typed.
    {.name = "--help",
     .alias = "-h",
     .help = "show this text",
     .apply = [](Options& options, Values) { options.help = true; }},
    {.name = "--version",
     .alias = "-V",
     .help = "print the version and the commit it was built from",
     .apply = [](Options& options, Values) { options.version = true; }},
};

// The head is written before the entries, on both compile-time passes.
constexpr std::string_view kUsageHead =
    "Usage: tavoRelixCli [OPTION]... COMMAND...\n"
    "       tavoRelixCli [OPTION]... --scenario FILE|DIR...\n"
    "       tavoRelixCli [OPTION]... --scenario FILE|DIR... --explore N\n"
    "       tavoRelixCli [OPTION]... --check-library\n"
    "       tavoRelixCli [OPTION]... --soak --count N|--duration SECONDS COMMAND...\n"
    "       tavoRelixCli --diff A.jsonl B.jsonl [--ignore MEMBER|PATH]...\n"
    "Press each COMMAND of the tavoRelixTester form in order, on one form that\n"
    "starts in its initial state, and print the output box after each press.\n"
    "A COMMAND is a button caption (such as orderQueryA) or a button id (such as 1025).\n"
    "A FIELD is a field id (such as 1007) or its name (such as paymentAmount).\n"
    "\n"
    "Options:\n";

// The order "2, 5, 1, 4, 3" repeats kExitPrecedence in ExitStatus.h. The two must change together.
constexpr std::string_view kUsageTail =
    "\n"
    "Message boxes are printed on standard error as \"message box: TEXT\", warnings\n"
    "as \"warning: TEXT\".\n"
    "Exit status: 0 when every press ran and every expectation held, 1 when the\n"
    "payment library could not be loaded (each press then shows why), 2 for a\n"
    "usage error, 3 when a scenario's step failed, a library check failed, the\n"
    "two transcripts differ or a soak's verdict failed, 4 when the library crashed,\n"
    "ended its process or ran out of time in a press (the presses after it still\n"
    "run, each on the library started anew) or an answer was too long to hold,\n"
    "5 when an output could not be written\n"
    "(the transcript, a report, standard output or error). When several apply,\n"
    "the first of 2, 5, 1, 4, 3 wins. A library check exits 1 when the\n"
    "library cannot be loaded at all, and a check of a library that crashes exits 3.\n";

// An entry's help starts in this column: on the entry's first line when its
// head leaves room for a space, else on the next.
constexpr std::string_view kHelpIndent = "                        ";

// The usage text is written twice at compile time through these sinks: once
// to count its characters, once into an array of that size.
struct CharCount {
    // The first pass only adds up lengths, giving the array size for the second pass.
    std::size_t size = 0;
    constexpr void put(std::string_view text) { size += text.size(); }
};

// `chars` is value-initialised to zeros, and the extra element beyond kSize is never written, so
// the text always ends in a '\0'.
template <std::size_t kSize>
struct CharArray {
    std::array<char, kSize + 1> chars{};  // the last one ends the string
    std::size_t end = 0;
    constexpr void put(std::string_view text) {
        // This cannot run past kSize, because the counting pass fed the same calls through
        // WriteUsage.
        for (const char c : text) chars[end++] = c;
    }
};

// The widest line put, to hold the entries to a terminal's width.
struct WidestLine {
    // A '\n' resets the column to 0. Every other byte, the indent included, counts as one column.
    std::size_t column = 0;
    std::size_t widest = 0;
    constexpr void put(std::string_view text) {
        for (const char c : text) {
            column = c == '\n' ? 0 : column + 1;
            widest = std::max(widest, column);
        }
    }
};

// Some heads this writes: "-h, --help", "--isolation process|none", "--scenario FILE|DIR..." and
// "--diff A.jsonl B.jsonl".
template <typename Sink>
constexpr void WriteHead(Sink& out, const OptionRow& row) {
    if (!row.alias.empty()) {
        out.put(row.alias);
        out.put(", ");
    }
    out.put(row.name);
    // An option that takes no value ends its head at the name, so its shape and words are never
    // shown.
    if (row.takes == OptionValue::None) return;
    out.put(" ");
    // When a row has words, they replace its shape.
    if (row.words.empty()) out.put(row.shape);
    for (std::size_t i = 0; i < row.words.size(); ++i) {
        if (i != 0) out.put("|");
        out.put(row.words[i]);
    }
    if (row.takes == OptionValue::OneOrMore) out.put("...");
}

template <typename Sink>
constexpr void WriteEntry(Sink& out, const OptionRow& row) {
    // The head is measured first with a CharCount, so the padding is known before anything goes to
    // `out`.
    CharCount head;
    WriteHead(head, row);
    out.put("  ");
    WriteHead(out, row);
    // The 2 is for the two spaces put before the head. For example, "--quiet" has width 9 and is
    // padded with kHelpIndent.size() - 9 spaces, so its help starts in the indent's column.
    const std::size_t width = 2 + head.size;
    if (width < kHelpIndent.size()) {
        out.put(kHelpIndent.substr(width));
    } else {
        out.put("\n");
        out.put(kHelpIndent);
    }
    // Each piece of the help up to a '\n' is put with its own line end. Every following piece gets
    // the indent, and the last piece, which has no '\n', ends the loop.
    for (std::string_view rest = row.help;;) {
        const std::size_t end = rest.find('\n');
        out.put(rest.substr(0, end));
        out.put("\n");
        if (end == std::string_view::npos) break;
        out.put(kHelpIndent);
        rest.remove_prefix(end + 1);
    }
}

template <typename Sink>
constexpr void WriteUsage(Sink& out) {
    out.put(kUsageHead);
    for (const OptionRow& row : kOptions) WriteEntry(out, row);
    out.put(kUsageTail);
}

// The size excludes the '\0' that CharArray adds.
constexpr std::size_t kUsageSize = [] {
    CharCount count;
    WriteUsage(count);
    return count.size;
}();

// The array's '\0' travels with it, so kUsage can be read as a C string.
constexpr auto kUsageText = [] {
    CharArray<kUsageSize> text;
    WriteUsage(text);
    return text.chars;
}();

// Only the option entries are checked against the width, not the head or the tail. A help line
// wider than 80 columns stops the build.
static_assert(
    [] {
        WidestLine line;
        for (const OptionRow& row : kOptions) WriteEntry(line, row);
        return line.widest;
    }() <= 80,
    "an option's help is wider than a terminal's 80 columns: break its line sooner");

}  // namespace

// The text lives in static storage, so the pointer stays valid for the whole program.
const char* const kUsage = kUsageText.data();

// The span covers the table in row order.
std::span<const OptionRow> OptionTable() { return kOptions; }

// OptionHead uses the same WriteHead as the usage text, so it cannot drift from it, and writes
// into a runtime string sink.
std::string OptionHead(const OptionRow& row) {
    struct Text {
        std::string text;
        void put(std::string_view part) { text += part; }
    } head;
    WriteHead(head, row);
    return head.text;
}

// Each row gives one summary for its name, plus one for its alias when it has one. Aliases, and
// rows that take no value, get no completion, and an alias also gets no words.
std::vector<OptionSummary> RunnerOptions() {
    std::vector<OptionSummary> options;
    for (const OptionRow& row : kOptions) {
        const bool takesValue = row.takes != OptionValue::None;
        options.push_back({row.name, takesValue ? row.completes : ValueCompletion::None,
                           std::vector<std::string_view>(row.words.begin(), row.words.end())});
        if (!row.alias.empty()) options.push_back({row.alias, ValueCompletion::None, {}});
    }
    return options;
}

}  // namespace tavo::cli
