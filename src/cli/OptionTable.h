// The runner's options, each written once: its name, the value it takes,
// what it sets, the runs it serves, its help and what a shell may offer for
// its value. The parser, the usage text, the bash completion and the manual
// page's test are all made from this one table.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "Options.h"

namespace tavo::cli {

// How many arguments an option takes after it; the first may also follow it
// after "=". OneOrMore takes every argument up to the next option, so that a
// shell's glob can give it many; the usage text shows its shape with "...".
enum class OptionValue { None, One, Two, OneOrMore };

// The kinds of run, as bits of a set: an option may serve only some of them.
enum RunKind : unsigned {
    kCommandRun = 1U << 0U,       // COMMAND...
    kScenarioRun = 1U << 1U,      // --scenario FILE|DIR...
    kLibraryCheckRun = 1U << 2U,  // --check-library
    kDiffRun = 1U << 3U,          // --diff A B
    kSoakRun = 1U << 4U,          // --soak, with commands or --scenario
    kExploreRun = 1U << 5U,       // --explore N, with --scenario
    kEveryRun = kCommandRun | kScenarioRun | kLibraryCheckRun | kDiffRun | kSoakRun | kExploreRun,
    // The runs that press: a diff reads two files and uses none of their options.
    kPressingRun = kCommandRun | kScenarioRun | kLibraryCheckRun,
};

struct OptionRow {
    std::string_view name{};   // "--library"
    std::string_view alias{};  // a short form, as the conventions have it: "-h"
    OptionValue takes = OptionValue::None;
    // The value as the usage text shows it ("PATH"); an option with words
    // shows them joined by "|" instead.
    std::string_view shape{};
    ValueCompletion completes = ValueCompletion::Text;  // for an option that takes a value
    std::span<const std::string_view> words{};          // the values a shell offers
    // The usage text's lines for it, broken with "\n" where the text breaks
    // them; the build holds them to 80 columns.
    std::string_view help{};
    // What the option sets, from the arguments it took (none for a flag).
    void (*apply)(Options& options, std::span<const std::string> values) = nullptr;
    // The runs it serves; given in another, it is refused as needing `needs`
    // ("--data needs a --scenario"), or, without one, as not used by --diff.
    unsigned runs = kEveryRun;
    std::string_view needs{};
};

// Every option, in the usage text's order.
std::span<const OptionRow> OptionTable();

// The option as its entry in the usage text and the manual page heads it:
// "--library PATH", "--pay-type WXPay|ALIPay|YLPay|none", "-h, --help".
std::string OptionHead(const OptionRow& row);

}  // namespace tavo::cli
