// Paths into an answer (or to a field) and the expectations checked on them.
#pragma once

#include <json/value.h>

#include <optional>
#include <regex>
#include <string>
#include <variant>
#include <vector>

namespace tavo::form {
class TesterForm;
}

namespace tavo::scenario {

// "data.items[0].id": member names joined by ".", "[N]" for an array
// element; "@1030" or "@merchantTradeSN" names a field instead.
struct ValuePath {
    std::string text;  // as written
    std::optional<int> field;
    std::vector<std::variant<std::string, Json::ArrayIndex>> steps;
};

// The path, or a description of what is wrong with it.
std::variant<ValuePath, std::string> ParseValuePath(const std::string& text);

// The answer in the output box after a press, read once for every path.
class Answer {
  public:
    explicit Answer(const std::string& utf8);
    [[nodiscard]] bool isJson() const { return !m_error; }
    [[nodiscard]] const std::string& error() const { return *m_error; }
    [[nodiscard]] const Json::Value& root() const { return m_root; }
    [[nodiscard]] const std::string& text() const { return m_text; }

  private:
    std::string m_text;
    Json::Value m_root;
    std::optional<std::string> m_error;
};

// What a path finds: a string's text, or a number's, boolean's or null's
// JSON text as the answer wrote it; objects and arrays by their kind.
struct FoundValue {
    enum class Kind { String, Scalar, Object, Array } kind;
    std::string text;

    // For reports: a string quoted, anything else as it stands.
    [[nodiscard]] std::string shown() const;
};

struct Lookup {
    std::optional<FoundValue> value;   // nothing when the path is missing
    std::optional<std::string> error;  // set when the path cannot be looked up at all
};

Lookup LookUp(const ValuePath& path, const Answer& answer, const form::TesterForm& form);

struct Expectation {
    ValuePath path;
    enum class Kind { Equals, Matches, Present, Absent } kind = Kind::Equals;
    std::string text;    // the expected value, or the pattern as written
    std::regex pattern;  // for Matches
};

// A failed expectation's report line without the path: what was expected
// and what the answer held; nothing when it holds.
std::optional<std::string> Check(const Expectation& expectation, const Answer& answer,
                                 const form::TesterForm& form);

}  // namespace tavo::scenario
