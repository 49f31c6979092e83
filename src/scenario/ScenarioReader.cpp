// Reading a scenario file: JSON with comments, checked member by member.
#include <re2/re2.h>

#include <algorithm>
#include <cmath>

#include "FieldReference.h"
#include "FileLine.h"
#include "FormWords.h"
#include "JsonText.h"
#include "Scenario.h"
#include "SystemText.h"
#include "TesterCommands.h"
#include "UsageError.h"
#include "WholeFile.h"

namespace tavo::scenario {

namespace {

class ScenarioReader {
  public:
    ScenarioReader(const std::filesystem::path& file, std::string text)
        : m_file(file), m_text(std::move(text)) {}

    Scenario read();

  private:
    [[noreturn]] void fail(std::ptrdiff_t offset, const std::string& what) const;
    [[noreturn]] void fail(const Json::Value& at, const std::string& what) const {
        fail(at.getOffsetStart(), what);
    }
    void checkMembers(const Json::Value& object, const char* what,
                      std::initializer_list<const char*> allowed) const;
    const Json::Value& object(const Json::Value& value, const std::string& what) const;
    std::string string(const Json::Value& value, const std::string& what) const;
    double seconds(const Json::Value& value, const std::string& what) const;
    int field(const Json::Value& at, const std::string& name) const;
    std::vector<FieldText> fields(const Json::Value& value) const;
    ValuePath path(const Json::Value& at, const std::string& text) const;
    std::vector<Expectation> expectations(const Json::Value& value, const std::string& what) const;
    Step step(const Json::Value& value, std::size_t number) const;
    void checkNothingFollows(std::size_t from) const;

    std::filesystem::path m_file;
    std::string m_text;
};

void ScenarioReader::fail(std::ptrdiff_t offset, const std::string& what) const {
    const std::size_t line = support::LineOfOffset(
        m_text, static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, offset)));
    throw UsageError(support::FileLineMessage(m_file, line, what));
}

void ScenarioReader::checkMembers(const Json::Value& object, const char* what,
                                  std::initializer_list<const char*> allowed) const {
    for (auto it = object.begin(); it != object.end(); ++it) {
        bool known = false;
        for (const char* name : allowed) known = known || it.name() == name;
        if (!known) {
            std::string list;
            for (const char* name : allowed) list += std::string(list.empty() ? "" : ", ") + name;
            fail(*it,
                 "unknown member \"" + it.name() + "\" in " + what + "; the members are " + list);
        }
    }
}

const Json::Value& ScenarioReader::object(const Json::Value& value, const std::string& what) const {
    if (!value.isObject()) fail(value, what + " must be an object");
    return value;
}

std::string ScenarioReader::string(const Json::Value& value, const std::string& what) const {
    if (!value.isString()) fail(value, what + " must be a string");
    if (!FieldTextFromUtf8(value.asString())) fail(value, what + " is not valid UTF-8");
    return value.asString();
}

double ScenarioReader::seconds(const Json::Value& value, const std::string& what) const {
    if (!value.isNumeric() || value.asDouble() < 0 || !std::isfinite(value.asDouble()) ||
        value.asDouble() > 86400) {
        fail(value, what + " must be a number of seconds from 0 to 86400");
    }
    return value.asDouble();
}

int ScenarioReader::field(const Json::Value& at, const std::string& name) const {
    const auto id = FindField(name);
    if (!id) fail(at, "unknown field \"" + name + "\"; the fields are " + ValidFields());
    return *id;
}

std::vector<FieldText> ScenarioReader::fields(const Json::Value& value) const {
    std::vector<FieldText> texts;
    for (auto it = object(value, "\"fields\"").begin(); it != value.end(); ++it) {
        const int id = field(*it, it.name());
        texts.push_back({id, *FieldTextFromUtf8(string(*it, "field \"" + it.name() + "\""))});
    }
    return texts;
}

ValuePath ScenarioReader::path(const Json::Value& at, const std::string& text) const {
    auto parsed = ParseValuePath(text);
    if (auto* wrong = std::get_if<std::string>(&parsed)) fail(at, *wrong);
    return std::get<ValuePath>(std::move(parsed));
}

std::vector<Expectation> ScenarioReader::expectations(const Json::Value& value,
                                                      const std::string& what) const {
    std::vector<Expectation> list;
    for (auto it = object(value, what).begin(); it != value.end(); ++it) {
        Expectation expectation;
        expectation.path = path(*it, it.name());
        const std::string about = "the expectation \"" + it.name() + "\"";
        if (it->isString()) {
            expectation.text = it->asString();
        } else if (it->isObject() && it->size() == 1 && it->isMember("matches")) {
            expectation.kind = Expectation::Kind::Matches;
            expectation.text = string((*it)["matches"], about + "'s \"matches\"");
            expectation.pattern = CompilePattern(expectation.text);
            if (!expectation.pattern->ok()) {
                fail((*it)["matches"], "an invalid regex /" + expectation.text + "/ in " + about +
                                           ": " + expectation.pattern->error());
            }
        } else if (it->isObject() && it->size() == 1 && it->isMember("present")) {
            if (!(*it)["present"].isBool())
                fail((*it)["present"], "\"present\" must be true or false");
            expectation.kind =
                (*it)["present"].asBool() ? Expectation::Kind::Present : Expectation::Kind::Absent;
        } else {
            fail(
                *it,
                about + " must be a string, {\"matches\": \"REGEX\"} or {\"present\": true|false}");
        }
        list.push_back(std::move(expectation));
    }
    return list;
}

Step ScenarioReader::step(const Json::Value& value, std::size_t number) const {
    const std::string what = "step " + std::to_string(number);
    object(value, what);
    checkMembers(value, what.c_str(),
                 {"name", "fields", "press", "expect", "capture", "retry", "wait"});
    Step step;
    if (value.isMember("press")) {
        const std::string word = string(value["press"], "\"press\"");
        try {
            step.press = ParseCommand(word);
        } catch (const UsageError& error) {
            fail(value["press"], error.message());
        }
    }
    step.name = value.isMember("name") ? string(value["name"], "\"name\"")
                : step.press           ? what + " " + std::string(step.press->caption)
                                       : what;
    if (value.isMember("fields")) step.fields = fields(value["fields"]);
    if (value.isMember("expect")) step.expect = expectations(value["expect"], "\"expect\"");
    if (value.isMember("capture")) {
        const Json::Value& captures = object(value["capture"], "\"capture\"");
        for (auto it = captures.begin(); it != captures.end(); ++it) {
            step.captures.push_back({field(*it, it.name()),
                                     path(*it, string(*it, "the capture \"" + it.name() + "\""))});
        }
    }
    if (value.isMember("retry")) {
        const Json::Value& retry = object(value["retry"], "\"retry\"");
        checkMembers(retry, "\"retry\"", {"until", "times", "intervalSeconds"});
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
        if (step.press == nullptr) fail(retry, "\"retry\" needs a \"press\" to repeat");
        step.retry = std::move(parsed);
    }
    if (value.isMember("wait")) step.waitSeconds = seconds(value["wait"], "\"wait\"");
    if (step.press == nullptr && (!step.expect.empty() || !step.captures.empty())) {
        // Without a press there is no answer of this step's own; the checks
        // would read the previous step's.
        bool answerPaths = false;
        for (const auto& e : step.expect) answerPaths = answerPaths || !e.path.field;
        for (const auto& c : step.captures) answerPaths = answerPaths || !c.path.field;
        if (answerPaths) fail(value, what + " checks an answer but has no \"press\"");
    }
    return step;
}

// Only blanks and comments may follow the document.
void ScenarioReader::checkNothingFollows(std::size_t from) const {
    std::size_t at = from;
    while (at < m_text.size()) {
        if (std::string(" \t\r\n").find(m_text[at]) != std::string::npos) {
            ++at;
        } else if (m_text.compare(at, 2, "//") == 0) {
            at = m_text.find('\n', at);
            if (at == std::string::npos) at = m_text.size();
        } else if (m_text.compare(at, 2, "/*") == 0) {
            const std::size_t end = m_text.find("*/", at + 2);
            at = end == std::string::npos ? m_text.size() : end + 2;
        } else {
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
    if (!reading.value) {
        if (reading.error.failure == support::JsonFailure::GaveUp) fail(0, "nested too deeply");
        if (reading.error.report.empty()) fail(0, "not valid JSON");
        fail(static_cast<std::ptrdiff_t>(reading.error.offset), reading.error.message);
    }
    const Json::Value root = *std::move(reading.value);
    checkNothingFollows(static_cast<std::size_t>(root.getOffsetLimit()));
    // The reader keeps the last of two members of one name; the author
    // meant one of them, and hears of both.
    if (const auto twice = support::FirstDuplicateName(m_text)) {
        fail(static_cast<std::ptrdiff_t>(twice->second),
             "the member \"" + twice->name + "\" is given twice in one object, at lines " +
                 std::to_string(support::LineOfOffset(m_text, twice->first)) + " and " +
                 std::to_string(support::LineOfOffset(m_text, twice->second)));
    }
    object(root, "the scenario");
    checkMembers(root, "the scenario", {"name", "fields", "payType", "autoSn", "steps"});
    Scenario scenario;
    scenario.name = root.isMember("name") ? string(root["name"], "\"name\"")
                                          : text::PathToUtf8(m_file.filename());
    if (root.isMember("fields")) scenario.presets.fields = fields(root["fields"]);
    if (root.isMember("payType")) {
        const std::string word = string(root["payType"], "\"payType\"");
        try {
            scenario.presets.payType = ParsePayType("\"payType\"", word);
        } catch (const UsageError& error) {
            fail(root["payType"], error.message());
        }
    }
    if (root.isMember("autoSn")) {
        if (!root["autoSn"].isBool()) fail(root["autoSn"], "\"autoSn\" must be true or false");
        scenario.presets.autoSerialNumber = root["autoSn"].asBool();
    }
    if (!root.isMember("steps")) fail(root, "the scenario has no \"steps\"");
    const Json::Value& steps = root["steps"];
    if (!steps.isArray()) fail(steps, "\"steps\" must be an array of steps");
    if (steps.empty()) fail(steps, "\"steps\" is empty: the scenario has no step to run");
    for (Json::ArrayIndex i = 0; i < steps.size(); ++i)
        scenario.steps.push_back(step(steps[i], i + 1));
    return scenario;
}

}  // namespace

Scenario ReadScenario(const std::filesystem::path& file) {
    support::FileContents contents = support::ReadWholeFile(file);
    if (!contents) throw UsageError(text::PathToUtf8(file) + ": cannot read the scenario file");
    return ScenarioReader(file, *std::move(contents.bytes)).read();
}

}  // namespace tavo::scenario
