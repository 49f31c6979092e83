// Paths into an answer (or to a field) and the expectations checked on them.
#pragma once

#include <json/value.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace tavo::form {
class TesterForm;
}

namespace re2 {
class RE2;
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
// Whether the entry gave a text at all: a null answer leaves the console's
// own words in the output box, which are no answer to look into.
enum class Returned { Text, NoText };

class Answer {
  public:
    explicit Answer(std::string utf8, Returned returned = Returned::Text)
        : m_text(std::move(utf8)) {
        // A null answer has nothing to read: the box holds the console's words.
        if (returned == Returned::NoText) {
            m_read = true;
            m_error = "the library returned no text";
        }
    }
    [[nodiscard]] bool isJson() const {
        read();
        return !m_error;
    }
    [[nodiscard]] const std::string& error() const {
        read();
        return *m_error;
    }
    [[nodiscard]] const Json::Value& root() const {
        read();
        return m_root;
    }
    [[nodiscard]] const std::string& text() const { return m_text; }

  private:
    // The text is read as JSON when a check or a capture first asks for
    // it: a step that checks nothing costs no parse of its answer.
    void read() const {
        if (!m_read) readJson();
    }
    void readJson() const;

    std::string m_text;
    mutable bool m_read = false;
    mutable Json::Value m_root;
    mutable std::optional<std::string> m_error;
};

// What a path finds: a string's text, or a number's, boolean's or null's
// JSON text as the answer wrote it; objects and arrays by their kind.
struct FoundValue {
    enum class Kind { String, Scalar, Object, Array } kind;
    std::string text;
    std::size_t elements = 0;  // of an array

    // For reports: a string quoted, anything else as it stands.
    [[nodiscard]] std::string shown() const;
};

struct Lookup {
    std::optional<FoundValue> value;   // nothing when the path is missing
    std::optional<std::string> error;  // set when the path cannot be looked up at all
};

Lookup LookUp(const ValuePath& path, const Answer& answer, const form::TesterForm& form);

// One condition on the value a path finds. An expected value in the file
// is an Equals; an object of operators gives one expectation for each.
struct Expectation {
    ValuePath path;
    enum class Kind {
        Equals,
        Matches,
        Present,
        Absent,
        NotEquals,     // "not"
        Less,          // "<"
        LessEqual,     // "<="
        Greater,       // ">"
        GreaterEqual,  // ">="
        Contains,
        Length,
        OneOf,
    } kind = Kind::Equals;
    // The expected value as JSON text without a string's quotes, or the
    // pattern, number or length as written; may be a template.
    std::string text;
    std::vector<std::string> choices;  // for OneOf; may be templates
    // For Matches: RE2, whose matching time is linear in the text, so that
    // no answer, however long, can stall or overflow the runner's stack.
    // Compiled when the pattern is expanded for a template.
    std::shared_ptr<const re2::RE2> pattern;
    bool templated = false;  // text or choices hold a template
};

// The operator's word in a scenario file, as reports name it.
const char* OperatorWord(Expectation::Kind kind);

// A decimal number: an optional "-", digits, and a "." with digits after it.
bool IsDecimal(std::string_view text);

// A "matches" pattern in RE2's syntax (Perl-like, without backreferences
// or lookaround); ok() and error() tell whether it compiled.
std::shared_ptr<const re2::RE2> CompilePattern(const std::string& pattern);

// A failed expectation's report line without the path: what was expected
// and what the answer held; nothing when it holds.
std::optional<std::string> Check(const Expectation& expectation, const Answer& answer,
                                 const form::TesterForm& form);

}  // namespace tavo::scenario
