// A scenario file: fields to set, then steps that press, wait, check the
// answer and copy values from it into the form.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "CommandInfo.h"
#include "Expectation.h"
#include "FormPresets.h"

namespace tavo::operations {
struct CommandInfo;
}

namespace tavo::scenario {

// A value copied from the answer into a field, or into a variable for a
// capture key "$NAME".
struct Capture {
    int field = 0;
    ValuePath path;
    std::string variable;  // set for "$NAME": the value goes there, not to a field
};

// A field's text as the file wrote it (UTF-8), expanded when it is set.
struct FieldTemplate {
    int id;
    std::string text;
};

// A variable whose value is drawn rather than written: afresh in every run
// of an exploration, else the simplest value, or the one a data row gives.
struct Generator {
    enum class Kind { Int, OneOf, Text };
    enum class Chars { Digits, Ascii, Cp936 };
    Kind kind = Kind::Int;
    std::string min;                   // Int: a whole number, or a template of one
    std::string max;                   // the same
    std::vector<std::string> choices;  // OneOf: each may be a template
    long long minLength = 0;           // Text: counted in characters
    long long maxLength = 0;
    Chars chars = Chars::Ascii;
    std::size_t line = 0;  // where it is written, for a problem found in a run
};

struct Variable {
    std::string name;
    std::string text;  // may be a template; empty for a generated variable
    std::optional<Generator> generator;
};

// A step run a drawn number of times; the variable holds that number.
struct Repeat {
    std::string name;
    long long min = 1;
    long long max = 1;
};

// Where a template stands, for the check of its names before a run: the
// step it belongs to (0 for the scenario's own members) and its line.
struct TemplateUse {
    std::size_t step;
    std::size_t line;
    std::vector<std::string> names;
};

struct Retry {
    std::vector<Expectation> until;
    int times = 1;
    double intervalSeconds = 0;
};

struct Step {
    std::string name;            // may be a template
    std::vector<Variable> vars;  // set before the step's fields, in the file's order
    std::vector<FieldTemplate> fields;
    std::optional<std::string> payType;  // a word, or a template of one
    std::optional<bool> autoSerialNumber;
    const operations::CommandInfo* press = nullptr;  // null: the step only sets fields or waits
    std::vector<Expectation> expect;
    std::vector<Capture> captures;
    std::optional<Retry> retry;
    double waitSeconds = 0;
    std::optional<double> maxSeconds;  // the longest time in the library for each press
    std::optional<Repeat> repeat;
};

struct Scenario {
    std::filesystem::path file;
    std::string name;
    FormPresets presets;  // the payment method and serial mode; the fields are below
    std::vector<FieldTemplate> fields;
    std::optional<std::string> payType;  // a template of the payment method's word
    std::vector<Variable> vars;
    std::vector<Step> steps;
    std::vector<TemplateUse> templates;  // every template, in the file's order
};

// Reads and checks the whole file; throws UsageError naming the file, the
// line and what is wrong.
Scenario ReadScenario(const std::filesystem::path& file);

}  // namespace tavo::scenario
