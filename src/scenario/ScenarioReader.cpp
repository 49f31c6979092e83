// Reading a scenario file: JSON with comments, checked member by member.
#include <re2/re2.h>

#include <algorithm>
#include <cmath>
#include <tuple>

#include "FieldReference.h"
#include "FileLine.h"
#include "FormWords.h"
#include "JsonText.h"
#include "Scenario.h"
#include "SystemText.h"
#include "Templates.h"
#include "TesterCommands.h"
#include "UsageError.h"
#include "WholeFile.h"

namespace tavo::scenario {

namespace {

// An optional "-" and digits, as many as a long long holds.
bool IsWholeNumber(const std::string& text) {
    // Counts the characters after an optional leading minus, so "-42" gives 2 and both "" and "-"
    // give 0.
    const std::size_t digits = text.size() - (text.starts_with('-') ? 1 : 0);
    // At most 18 digits keeps every accepted text below the long long limit, so std::stoll in
    // generator() cannot overflow on it; 19-digit values that would still fit are refused too.
    if (digits == 0 || digits > 18) return false;
    // Checks only the last `digits` characters, which skips the sign: "-12" checks "12", while
    // "--1" checks "-1" and fails.
    return std::all_of(text.end() - static_cast<std::ptrdiff_t>(digits), text.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

// Reads one file's text into a Scenario in a single read() call. As members are checked, every
// template met is recorded in m_templates, tagged with the step being read. Any rule broken throws
// UsageError carrying the file and line of the offending value.
class ScenarioReader {
  public:
    // The text is moved in and parsed as it stands, so every JsonCpp offset used for lines and
    // literal texts points into m_text.
    ScenarioReader(const std::filesystem::path& file, std::string text)
        : m_file(file), m_text(std::move(text)) {}

    Scenario read();

  private:
    // Throws and never returns, which lets helpers such as bound() end on a fail call with no
    // return statement.
    [[noreturn]] void fail(std::ptrdiff_t offset, const std::string& what) const;
    // Reports at the line where the value itself starts.
    [[noreturn]] void fail(const Json::Value& at, const std::string& what) const {
        fail(at.getOffsetStart(), what);
    }
    // Fails on the first member whose name is not in `allowed`, naming the allowed ones.
    void checkMembers(const Json::Value& object, const char* what,
                      std::initializer_list<const char*> allowed) const;
    const Json::Value& object(const Json::Value& value, const std::string& what) const;
    std::string string(const Json::Value& value, const std::string& what) const;
    double seconds(const Json::Value& value, const std::string& what) const;
    int field(const Json::Value& at, const std::string& name) const;
    std::vector<FieldTemplate> fields(const Json::Value& value);
    // A step passes itself so a "repeat" member can be stored on it; the scenario passes null.
    std::vector<Variable> variables(const Json::Value& value, Step* step);
    Generator generator(const Json::Value& value, const std::string& what);
    std::string bound(const Json::Value& value, const std::string& what);
    std::pair<long long, long long> range(const Json::Value& value, const std::string& what,
                                          long long lowest, long long highest) const;
    ValuePath path(const Json::Value& at, const std::string& text) const;
    std::vector<Expectation> expectations(const Json::Value& value, const std::string& what);
    Expectation condition(const std::string& word, const Json::Value& operand,
                          const std::string& about);
    std::string expected(const Json::Value& value, const std::string& what);
    // Returns the parsed value for a literal word; for a template it sets `templated` and returns
    // nothing.
    std::optional<int> payType(const Json::Value& value, std::optional<std::string>& templated);
    Step step(const Json::Value& value, std::size_t number);
    std::vector<Capture> captures(const Json::Value& value);
    Retry retry(const Json::Value& value, const Step& step);
    void checkNothingFollows(std::size_t from) const;
    std::size_t lineOf(std::ptrdiff_t offset) const;
    // A string that may be a template: its syntax is checked and its names
    // noted for the check of the variables.
    std::string templated(const Json::Value& value, const std::string& what);
    std::string noted(const Json::Value& at, std::string text);

    std::filesystem::path m_file;
    std::string m_text;
    // Stamped on each recorded template, so the variable check can tell which vars and captures
    // are already set when it is expanded.
    std::size_t m_step = 0;  // the step being read, 0 before the steps
    // Templates in reading order; read() moves them into the Scenario once every step is read.
    std::vector<TemplateUse> m_templates;
};

// An object's members in the order the file gives them; JsonCpp keeps them
// sorted by name.
std::vector<std::pair<std::string, const Json::Value*>> InFileOrder(const Json::Value& object) {
    // Takes each member's address, so the result is valid only while `object` lives.
    std::vector<std::pair<std::string, const Json::Value*>> members;
    for (auto it = object.begin(); it != object.end(); ++it) members.emplace_back(it.name(), &*it);
    std::stable_sort(members.begin(), members.end(), [](const auto& a, const auto& b) {
        // Values start after their own keys, so ordering by value offset gives key order; there
        // are no ties because a repeated key keeps only one value.
        return a.second->getOffsetStart() < b.second->getOffsetStart();
    });
    return members;
}

// The operator words condition() accepts, used only in error text; it must list the same words as
// condition()'s branches.
constexpr const char* kOperators = "matches, present, not, <, <=, >, >=, contains, length, oneOf";

std::size_t ScenarioReader::lineOf(std::ptrdiff_t offset) const {
    return support::LineOfOffset(m_text,
                                 static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, offset)));
}

void ScenarioReader::fail(std::ptrdiff_t offset, const std::string& what) const {
    // The message becomes "FILE:LINE: what" through FileLineMessage.
    throw UsageError(support::FileLineMessage(m_file, lineOf(offset), what));
}

std::string ScenarioReader::templated(const Json::Value& value, const std::string& what) {
    // String and UTF-8 checks run first, and only then is the text scanned for template names.
    return noted(value, string(value, what));
}

std::string ScenarioReader::noted(const Json::Value& at, std::string text) {
    // Plain text is returned as is and leaves no trace in m_templates.
    if (!IsTemplate(text)) return text;
    auto names = TemplateNames(text);
    // TemplateNames gives an error string for bad template syntax, which fails at this value.
    if (auto* wrong = std::get_if<std::string>(&names)) fail(at, *wrong);
    // Records the step, the line and the names the template uses.
    m_templates.push_back({m_step, lineOf(at.getOffsetStart()),
                           std::get<std::vector<std::string>>(std::move(names))});
    return text;
}

void ScenarioReader::checkMembers(const Json::Value& object, const char* what,
                                  std::initializer_list<const char*> allowed) const {
    // JsonCpp walks members by name, so when two are unknown the one reported is the first
    // alphabetically, not the first in the file.
    for (auto it = object.begin(); it != object.end(); ++it) {
        bool known = false;
        for (const char* name : allowed) known = known || it.name() == name;
        if (!known) {
            std::string list;
            // Joins the allowed names with ", ", for example {"until", "times"} gives "until,
            // times".
            for (const char* name : allowed) list += std::string(list.empty() ? "" : ", ") + name;
            fail(*it,
                 "unknown member \"" + it.name() + "\" in " + what + "; the members are " + list);
        }
    }
}

// Returns the same value so a call can be chained, as in InFileOrder(object(value, ...)).
const Json::Value& ScenarioReader::object(const Json::Value& value, const std::string& what) const {
    if (!value.isObject()) fail(value, what + " must be an object");
    return value;
}

std::string ScenarioReader::string(const Json::Value& value, const std::string& what) const {
    if (!value.isString()) fail(value, what + " must be a string");
    // The text must convert through FieldTextFromUtf8; the original UTF-8 string is what is
    // returned.
    if (!FieldTextFromUtf8(value.asString())) fail(value, what + " is not valid UTF-8");
    return value.asString();
}

double ScenarioReader::seconds(const Json::Value& value, const std::string& what) const {
    // NaN passes the `< 0` test, so isfinite is what refuses it; for example 1.5 is accepted,
    // while -1 and 90000 fail.
    if (!value.isNumeric() || value.asDouble() < 0 || !std::isfinite(value.asDouble()) ||
        value.asDouble() > 86400) {
        fail(value, what + " must be a number of seconds from 0 to 86400");
    }
    return value.asDouble();
}

int ScenarioReader::field(const Json::Value& at, const std::string& name) const {
    // An unknown name fails and lists every valid field.
    const auto id = FindField(name);
    if (!id) fail(at, "unknown field \"" + name + "\"; the fields are " + ValidFields());
    return *id;
}

std::vector<FieldTemplate> ScenarioReader::fields(const Json::Value& value) {
    std::vector<FieldTemplate> texts;
    // Keeps the file's order of fields; each member name must be a known field, and its value is a
    // template string.
    for (const auto& [name, member] : InFileOrder(object(value, "\"fields\""))) {
        const int id = field(*member, name);
        texts.push_back({id, templated(*member, "field \"" + name + "\"")});
    }
    return texts;
}

// A step's vars may also hold its "repeat"; the scenario's (step null) may not.
std::vector<Variable> ScenarioReader::variables(const Json::Value& value, Step* step) {
    std::vector<Variable> vars;
    for (const auto& [name, member] : InFileOrder(object(value, "\"vars\""))) {
        // The name is checked before its value, so a bad name is reported even when the value is
        // wrong too.
        if (!IsVariableName(name)) {
            fail(*member, "the variable \"" + name +
                              "\" wants a name of letters, digits, \"_\", \"-\" and \".\"");
        }
        const std::string what = "the variable \"" + name + "\"";
        // An object holding "repeat" is a repeat, not a generator; checkMembers then requires
        // "repeat" to be its only member.
        if (member->isObject() && member->isMember("repeat")) {
            checkMembers(*member, what.c_str(), {"repeat"});
            // The unknown-member check runs before this, so at scenario level an extra member is
            // reported ahead of the misplaced "repeat".
            if (step == nullptr) fail(*member, "\"repeat\" belongs in a step's \"vars\"");
            // A second repeat in the same step's vars fails; a repeat accepts 0 to 10000, for
            // example [0, 3].
            if (step->repeat) fail(*member, "a step repeats once: it has two \"repeat\"s");
            const auto [min, max] = range((*member)["repeat"], what + "'s \"repeat\"", 0, 10000);
            // The repeat is stored on the step, not added to vars, so it never becomes a Variable.
            step->repeat = Repeat{name, min, max};
            continue;
        }
        // Any other object is a generator, with its members checked in generator().
        if (member->isObject()) {
            vars.push_back({name, {}, generator(*member, what)});
            continue;
        }
        // Anything else must be a string; a bare number such as 5 fails with "must be a string".
        vars.push_back({name, templated(*member, what), std::nullopt});
    }
    return vars;
}

// Two whole numbers [MIN, MAX] within the limits, MIN not above MAX.
std::pair<long long, long long> ScenarioReader::range(const Json::Value& value,
                                                      const std::string& what, long long lowest,
                                                      long long highest) const {
    const auto whole = [&](const Json::Value& number) {
        // isInt64 comes before asInt64, so a whole number beyond int64 is refused instead of being
        // read.
        return number.isInt64() && number.asInt64() >= lowest && number.asInt64() <= highest;
    };
    // Needs exactly two numbers, each within [lowest, highest].
    if (!value.isArray() || value.size() != 2 || !whole(value[0]) || !whole(value[1])) {
        fail(value, what + " must be [MIN, MAX], whole numbers from " + std::to_string(lowest) +
                        " to " + std::to_string(highest));
    }
    // [5, 3] fails here, while an equal pair such as [3, 3] is a one-value range.
    if (value[0].asInt64() > value[1].asInt64()) {
        fail(value, what + " has its MIN above its MAX");
    }
    return {value[0].asInt64(), value[1].asInt64()};
}

// An integer's bound: a whole number, or a template that expands to one in
// the run.
std::string ScenarioReader::bound(const Json::Value& value, const std::string& what) {
    // A JSON integer becomes its decimal text, so -5 becomes "-5".
    if (value.isInt64()) return std::to_string(value.asInt64());
    if (value.isString()) {
        // Names inside a template are recorded before the test below, so a bad template string
        // reports its syntax error first.
        std::string text = templated(value, what);
        // A plain string must be whole-number text, so "12" passes and "12.5" or "x" falls through
        // to the failure.
        if (IsTemplate(text) || IsWholeNumber(text)) return text;
    }
    // Also reached for doubles, booleans and integers beyond int64.
    fail(value, what + " must be a whole number, or a template of one such as \"{{left}}\"");
}

Generator ScenarioReader::generator(const Json::Value& value, const std::string& what) {
    // variables() takes objects holding "repeat" first, so a one-member object that reaches here
    // holds "int", "oneOf" or "text"; the final else therefore reads "text".
    checkMembers(value, what.c_str(), {"int", "oneOf", "text", "repeat"});
    if (value.size() != 1) {
        fail(value, what + " is generated by one of \"int\", \"oneOf\", \"text\" or \"repeat\"");
    }
    Generator made;
    // The generator keeps its own line for messages raised later.
    made.line = lineOf(value.getOffsetStart());
    if (value.isMember("int")) {
        const Json::Value& bounds = value["int"];
        const std::string about = what + "'s \"int\"";
        // The bounds must form a two-element array before either bound is read.
        if (!bounds.isArray() || bounds.size() != 2) {
            fail(bounds, about + " must be [MIN, MAX]");
        }
        made.kind = Generator::Kind::Int;
        made.min = bound(bounds[0], about + "'s MIN");
        made.max = bound(bounds[1], about + "'s MAX");
        // MIN and MAX are compared only when both are literal; [10, 2] fails, but ["{{a}}", 2] can
        // only be checked once expanded. stoll here sees only 18-digit or int64 text.
        if (!IsTemplate(made.min) && !IsTemplate(made.max) &&
            std::stoll(made.min) > std::stoll(made.max)) {
            fail(bounds, about + " has its MIN above its MAX");
        }
    } else if (value.isMember("oneOf")) {
        const Json::Value& choices = value["oneOf"];
        // Each choice goes through expected(), so strings may be templates and numbers keep their
        // written text.
        if (!choices.isArray() || choices.empty()) {
            fail(choices, what + "'s \"oneOf\" must be an array of the values to choose from");
        }
        made.kind = Generator::Kind::OneOf;
        for (Json::ArrayIndex i = 0; i < choices.size(); ++i) {
            made.choices.push_back(expected(choices[i], what + "'s \"oneOf\" values"));
        }
    } else {
        const Json::Value& text = value["text"];
        const std::string about = what + "'s \"text\"";
        // Checked as an object first, because checkMembers iterates its members.
        object(text, about);
        checkMembers(text, about.c_str(), {"length", "chars"});
        made.kind = Generator::Kind::Text;
        // "length" is required and ranges from 0 to 100000; "chars" is optional and left unset
        // when absent.
        if (!text.isMember("length")) fail(text, about + " wants \"length\": [MIN, MAX]");
        std::tie(made.minLength, made.maxLength) =
            range(text["length"], about + "'s \"length\"", 0, 100000);
        if (text.isMember("chars")) {
            const Json::Value& chars = text["chars"];
            // A non-string "chars" becomes an empty word, which then fails with the list of
            // allowed words.
            const std::string word = chars.isString() ? chars.asString() : std::string();
            if (word == "digits") {
                made.chars = Generator::Chars::Digits;
            } else if (word == "ascii") {
                made.chars = Generator::Chars::Ascii;
            } else if (word == "cp936") {
                made.chars = Generator::Chars::Cp936;
            } else {
                fail(chars, about + "'s \"chars\" must be digits, ascii or cp936");
            }
        }
    }
    return made;
}

// A string as it is, a number or a boolean by its JSON text as written.
std::string ScenarioReader::expected(const Json::Value& value, const std::string& what) {
    // Strings may be templates and are recorded as such.
    if (value.isString()) return templated(value, what);
    if (!value.isNumeric() && !value.isBool()) {
        fail(value, what + " must be a string, a number or a boolean");
    }
    // Numbers and booleans keep their source spelling, so 0.50 stays "0.50" rather than becoming
    // 0.5, and true stays "true".
    const auto start = static_cast<std::size_t>(value.getOffsetStart());
    const auto limit = static_cast<std::size_t>(value.getOffsetLimit());
    return m_text.substr(start, limit - start);
}

Expectation ScenarioReader::condition(const std::string& word, const Json::Value& operand,
                                      const std::string& about) {
    Expectation expectation;
    const std::string what = about + "'s \"" + word + "\"";
    // The count of recorded templates before the operand is read; a larger count afterwards means
    // the operand was a template.
    const std::size_t uses = m_templates.size();
    if (word == "matches") {
        expectation.kind = Expectation::Kind::Matches;
        expectation.text = templated(operand, what);
        // Only a literal pattern is compiled now, with RE2's error reported at its line; a
        // templated one is compiled after expansion.
        if (m_templates.size() == uses) {
            expectation.pattern = CompilePattern(expectation.text);
            if (!expectation.pattern->ok()) {
                fail(operand, "an invalid regex /" + expectation.text + "/ in " + about + ": " +
                                  expectation.pattern->error());
            }
        }
    } else if (word == "present") {
        // true means the value must be there, and false means it must be absent.
        if (!operand.isBool()) fail(operand, "\"present\" must be true or false");
        expectation.kind =
            operand.asBool() ? Expectation::Kind::Present : Expectation::Kind::Absent;
    } else if (word == "not") {
        expectation.kind = Expectation::Kind::NotEquals;
        expectation.text = expected(operand, what);
    } else if (word == "<" || word == "<=" || word == ">" || word == ">=") {
        expectation.kind = word == "<"    ? Expectation::Kind::Less
                           : word == "<=" ? Expectation::Kind::LessEqual
                           : word == ">"  ? Expectation::Kind::Greater
                                          : Expectation::Kind::GreaterEqual;
        // Numbers keep their written text through expected(), and a string may be a template.
        if (!operand.isNumeric() && !operand.isString()) {
            fail(operand, what + " must be a number, or a string that is one");
        }
        expectation.text = expected(operand, what);
        // Literal text must be decimal, so "abc" fails now, while "{{price}}" is checked only once
        // expanded.
        if (m_templates.size() == uses && !IsDecimal(expectation.text)) {
            fail(operand,
                 what + " wants a decimal number such as 12 or 0.50; got " + expectation.text);
        }
    } else if (word == "contains") {
        expectation.kind = Expectation::Kind::Contains;
        expectation.text = expected(operand, what);
    } else if (word == "length") {
        expectation.kind = Expectation::Kind::Length;
        // isUInt64 before reading it: a whole number above the largest
        // signed one is integral too, and asLargestInt throws on it.
        if (!operand.isIntegral() || !operand.isUInt64()) {
            fail(operand, what + " must be a whole number from 0");
        }
        // Stored as decimal text like every other operand, for example 3 becomes "3".
        expectation.text = std::to_string(operand.asLargestUInt());
    } else if (word == "oneOf") {
        expectation.kind = Expectation::Kind::OneOf;
        // An empty array fails, so at least one value is always allowed.
        if (!operand.isArray() || operand.empty()) {
            fail(operand, what + " must be an array of the allowed values");
        }
        for (Json::ArrayIndex i = 0; i < operand.size(); ++i) {
            expectation.choices.push_back(expected(operand[i], what + "'s values"));
        }
    } else {
        // The message lists every accepted operator word from kOperators.
        fail(operand,
             "unknown operator \"" + word + "\" in " + about + "; the operators are " + kOperators);
    }
    // Set for every kind, so the run knows which texts still need expanding.
    expectation.templated = m_templates.size() != uses;
    return expectation;
}

ValuePath ScenarioReader::path(const Json::Value& at, const std::string& text) const {
    // ParseValuePath gives either a path or an error string, and an error fails at the member.
    auto parsed = ParseValuePath(text);
    if (auto* wrong = std::get_if<std::string>(&parsed)) fail(at, *wrong);
    return std::get<ValuePath>(std::move(parsed));
}

std::vector<Expectation> ScenarioReader::expectations(const Json::Value& value,
                                                      const std::string& what) {
    std::vector<Expectation> list;
    // Each member name is a value path, and its value is either a plain value or an object of
    // operators.
    for (const auto& [name, member] : InFileOrder(object(value, what))) {
        const ValuePath found = path(*member, name);
        const std::string about = "the expectation \"" + name + "\"";
        // Each operator becomes its own Expectation sharing the path, so {">": 1, "<": 5} gives
        // two. An empty object falls through and fails below.
        if (member->isObject() && !member->empty()) {
            for (const auto& [word, operand] : InFileOrder(*member)) {
                list.push_back(condition(word, *operand, about));
                // The path is set after condition() returns, since condition() does not know it.
                list.back().path = found;
            }
            continue;
        }
        if (!member->isString() && !member->isNumeric() && !member->isBool()) {
            fail(*member, about +
                              " must be a string, a number, a boolean or an object of operators "
                              "(" +
                              kOperators + ")");
        }
        // A plain value means the value at the path must equal it.
        Expectation expectation;
        expectation.path = found;
        const std::size_t uses = m_templates.size();
        expectation.text = expected(*member, about);
        expectation.templated = m_templates.size() != uses;
        list.push_back(std::move(expectation));
    }
    return list;
}

std::optional<int> ScenarioReader::payType(const Json::Value& value,
                                           std::optional<std::string>& templatedWord) {
    // A template keeps the word as text and leaves parsing to the run.
    const std::string word = templated(value, "\"payType\"");
    if (IsTemplate(word)) {
        templatedWord = word;
        return std::nullopt;
    }
    try {
        // ParsePayType's UsageError is rethrown through fail so it carries this file and line.
        return ParsePayType("\"payType\"", word);
    } catch (const UsageError& error) {
        fail(value, error.message());
    }
}

Step ScenarioReader::step(const Json::Value& value, std::size_t number) {
    const std::string what = "step " + std::to_string(number);
    // Set first, so every template in this step, including its name, is tagged with its number.
    m_step = number;
    object(value, what);
    checkMembers(value, what.c_str(),
                 {"name", "vars", "fields", "payType", "autoSn", "press", "expect", "capture",
                  "retry", "wait", "maxSeconds"});
    Step step;
    // Read first and given the step itself, so a "repeat" in its vars lands on step.repeat.
    if (value.isMember("vars")) step.vars = variables(value["vars"], &step);
    // Parsed before the name, because the default name uses the command's caption.
    if (value.isMember("press")) {
        const std::string word = string(value["press"], "\"press\"");
        try {
            step.press = ParseCommand(word);
        } catch (const UsageError& error) {
            fail(value["press"], error.message());
        }
    }
    // The given name, otherwise "step N" plus the press caption, otherwise "step N" alone.
    step.name = value.isMember("name") ? templated(value["name"], "\"name\"")
                : step.press           ? what + " " + std::string(step.press->caption)
                                       : what;
    if (value.isMember("fields")) step.fields = fields(value["fields"]);
    if (value.isMember("payType")) {
        // Either way the step keeps the word as text: a template through the out parameter, a
        // literal word by this assignment.
        if (payType(value["payType"], step.payType)) step.payType = value["payType"].asString();
    }
    if (value.isMember("autoSn")) {
        if (!value["autoSn"].isBool()) fail(value["autoSn"], "\"autoSn\" must be true or false");
        step.autoSerialNumber = value["autoSn"].asBool();
    }
    if (value.isMember("expect")) step.expect = expectations(value["expect"], "\"expect\"");
    if (value.isMember("capture")) step.captures = captures(value["capture"]);
    // Read after "press" because retry() needs to know whether the step has one.
    if (value.isMember("retry")) step.retry = retry(value["retry"], step);
    if (value.isMember("wait")) step.waitSeconds = seconds(value["wait"], "\"wait\"");
    if (value.isMember("maxSeconds")) {
        step.maxSeconds = seconds(value["maxSeconds"], "\"maxSeconds\"");
        // Timing needs a press, so "maxSeconds" on its own fails after its value is checked.
        if (step.press == nullptr)
            fail(value["maxSeconds"], "\"maxSeconds\" needs a \"press\" to time");
    }
    if (step.press == nullptr && (!step.expect.empty() || !step.captures.empty())) {
        // Without a press there is no answer of this step's own; the checks
        // would read the previous step's.
        bool answerPaths = false;
        // Without a press, expectations and captures are allowed only when their paths name a
        // field.
        for (const auto& e : step.expect) answerPaths = answerPaths || !e.path.field;
        for (const auto& c : step.captures) answerPaths = answerPaths || !c.path.field;
        if (answerPaths) fail(value, what + " checks an answer but has no \"press\"");
    }
    return step;
}

std::vector<Capture> ScenarioReader::captures(const Json::Value& value) {
    std::vector<Capture> list;
    for (const auto& [name, member] : InFileOrder(object(value, "\"capture\""))) {
        Capture capture;
        // "$total" captures into the variable "total"; a lone "$" is not taken as a variable and
        // goes to the field lookup instead.
        if (name.size() > 1 && name.front() == '$') {
            capture.variable = name.substr(1);
            if (!IsVariableName(capture.variable)) {
                fail(*member, "the capture \"" + name +
                                  "\" wants a variable name of letters, digits, \"_\", "
                                  "\"-\" and \".\"");
            }
        } else {
            capture.field = field(*member, name);
        }
        // The member's value must be a string and a valid value path.
        capture.path = path(*member, string(*member, "the capture \"" + name + "\""));
        list.push_back(std::move(capture));
    }
    return list;
}

Retry ScenarioReader::retry(const Json::Value& value, const Step& step) {
    const Json::Value& retry = object(value, "\"retry\"");
    checkMembers(retry, "\"retry\"", {"until", "times", "intervalSeconds"});
    // "until" is required; the other members are optional.
    if (!retry.isMember("until")) fail(retry, "\"retry\" wants \"until\"");
    Retry parsed;
    parsed.until = expectations(retry["until"], "\"until\"");
    if (retry.isMember("times")) {
        const Json::Value& times = retry["times"];
        // A whole number that no int64 holds (JsonCpp keeps it unsigned or
        // as a double) would throw from asLargestInt.
        if (!times.isInt64() || times.asLargestInt() < 1 || times.asLargestInt() > 100000) {
            fail(times, "\"times\" must be a whole number from 1 to 100000");
        }
        parsed.times = static_cast<int>(times.asLargestInt());
    }
    if (retry.isMember("intervalSeconds")) {
        parsed.intervalSeconds = seconds(retry["intervalSeconds"], "\"intervalSeconds\"");
    }
    // Checked last, so a problem inside "retry" is reported before the missing press.
    if (step.press == nullptr) fail(retry, "\"retry\" needs a \"press\" to repeat");
    return parsed;
}

// Only blanks and comments may follow the document.
void ScenarioReader::checkNothingFollows(std::size_t from) const {
    std::size_t at = from;
    while (at < m_text.size()) {
        // Blanks are skipped one at a time.
        if (std::string(" \t\r\n").find(m_text[at]) != std::string::npos) {
            ++at;
        } else if (m_text.compare(at, 2, "//") == 0) {
            // A line comment ends at the next newline, or at the end of the text if there is none.
            at = m_text.find('\n', at);
            if (at == std::string::npos) at = m_text.size();
        } else if (m_text.compare(at, 2, "/*") == 0) {
            const std::size_t end = m_text.find("*/", at + 2);
            // An unclosed block comment runs to the end of the text and is accepted.
            at = end == std::string::npos ? m_text.size() : end + 2;
        } else {
            // The first other character fails at its own line.
            fail(static_cast<std::ptrdiff_t>(at), "text after the scenario object");
        }
    }
}

Scenario ScenarioReader::read() {
    // Strict JSON with comments, which a scenario is written with; a key
    // given twice keeps its last value, and what follows the object is
    // checked here, to allow comments after it too. A byte order mark is
    // refused at line 1.
    constexpr support::JsonRules kScenarioJson{
        support::JsonComments::Skipped,   support::JsonTrailingCommas::Refused,
        support::JsonRoot::ObjectOrArray, support::JsonDuplicateKeys::LastOneKept,
        support::JsonAfterValue::Ignored, support::JsonByteOrderMark::Refused};
    support::JsonReading reading = support::ReadJson(m_text, kScenarioJson);
    // With no value, the failure is reported in this order: too deep, then unknown, then at the
    // parser's own offset.
    if (!reading.value) {
        if (reading.error.failure == support::JsonFailure::GaveUp) fail(0, "nested too deeply");
        if (reading.error.report.empty()) fail(0, "not valid JSON");
        fail(static_cast<std::ptrdiff_t>(reading.error.offset), reading.error.message);
    }
    const Json::Value root = *std::move(reading.value);
    // Runs after parsing, since the parser ignores what follows the root, and before any member
    // check.
    checkNothingFollows(static_cast<std::size_t>(root.getOffsetLimit()));
    // The reader keeps the last of two members of one name; the author
    // meant one of them, and hears of both.
    if (const auto twice = support::FirstDuplicateName(m_text)) {
        fail(static_cast<std::ptrdiff_t>(twice->second),
             "the member \"" + twice->name + "\" is given twice in one object, at lines " +
                 std::to_string(support::LineOfOffset(m_text, twice->first)) + " and " +
                 std::to_string(support::LineOfOffset(m_text, twice->second)));
    }
    // The parser also accepts an array as root, so an array root fails here with its line.
    object(root, "the scenario");
    checkMembers(root, "the scenario", {"name", "fields", "payType", "autoSn", "steps", "vars"});
    Scenario scenario;
    scenario.file = m_file;
    // With no "name", the scenario is named after its file.
    scenario.name = root.isMember("name") ? string(root["name"], "\"name\"")
                                          : text::PathToUtf8(m_file.filename());
    // Read while m_step is still 0, so these templates belong to the scenario and come before
    // every step.
    if (root.isMember("vars")) scenario.vars = variables(root["vars"], nullptr);
    if (root.isMember("fields")) scenario.fields = fields(root["fields"]);
    if (root.isMember("payType")) {
        // A literal payType goes into presets, while a templated one is kept as text in
        // scenario.payType.
        scenario.presets.payType = payType(root["payType"], scenario.payType);
    }
    if (root.isMember("autoSn")) {
        if (!root["autoSn"].isBool()) fail(root["autoSn"], "\"autoSn\" must be true or false");
        scenario.presets.autoSerialNumber = root["autoSn"].asBool();
    }
    if (!root.isMember("steps")) fail(root, "the scenario has no \"steps\"");
    const Json::Value& steps = root["steps"];
    if (!steps.isArray()) fail(steps, "\"steps\" must be an array of steps");
    // A scenario must run at least one step.
    if (steps.empty()) fail(steps, "\"steps\" is empty: the scenario has no step to run");
    scenario.steps.reserve(steps.size());  // a step is no small thing to move
    for (Json::ArrayIndex i = 0; i < steps.size(); ++i)
        scenario.steps.push_back(step(steps[i], i + 1));
    // Moved out last, so it includes the templates of every step.
    scenario.templates = std::move(m_templates);
    return scenario;
}

}  // namespace

Scenario ReadScenario(const std::filesystem::path& file) {
    // The whole file is read first; an unreadable file fails without a line number.
    support::FileContents contents = support::ReadWholeFile(file);
    if (!contents) throw UsageError(text::PathToUtf8(file) + ": cannot read the scenario file");
    // One reader per file, so its template list starts empty each time.
    return ScenarioReader(file, *std::move(contents.bytes)).read();
}

}  // namespace tavo::scenario
