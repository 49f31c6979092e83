// Looking values up and checking them.
#include "Expectation.h"

#include <re2/re2.h>

#include <charconv>

#include "FieldReference.h"
#include "JsonText.h"
#include "Quoting.h"
#include "TesterForm.h"
#include "TextConversion.h"

namespace tavo::scenario {

namespace {

// Accepts only plain digits, at most nine, so 999999999 fits a Json::ArrayIndex; an empty text, a
// sign or anything after the digits is refused, and leading zeros are allowed ("007" is 7).
std::optional<Json::ArrayIndex> ParseIndex(std::string_view digits) {
    Json::ArrayIndex index = 0;
    if (digits.empty() || digits.size() > 9) return std::nullopt;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return index;
}

}  // namespace

// "@name" refers to a form field; otherwise there are member names split by dots, each optionally
// followed by [N] indexes. Example: "items[2].price" gives "items", 2, "price". "", "a..b", "[0]",
// "a[0]b", "a[x]" and "a." are each refused.
std::variant<ValuePath, std::string> ParseValuePath(const std::string& text) {
    ValuePath path;
    path.text = text;
    if (!text.empty() && text.front() == '@') {
        path.field = FindField(std::string_view(text).substr(1));
        if (!path.field)
            return "unknown field \"" + text.substr(1) + "\" in the path \"" + text + "\"";
        return path;
    }
    std::size_t at = 0;
    // The empty-steps condition makes an empty path enter once and fail as an empty member name.
    while (at < text.size() || path.steps.empty()) {
        // With neither "." nor "[" left, npos makes substr take the rest of the text.
        const std::size_t end = text.find_first_of(".[", at);
        const std::string member = text.substr(at, end - at);
        if (member.empty()) return "the path \"" + text + "\" has an empty member name";
        path.steps.emplace_back(member);
        at = end == std::string::npos ? text.size() : end;
        while (at < text.size() && text[at] == '[') {
            // A missing "]" counts as a bad index.
            const std::size_t close = text.find(']', at);
            const auto index =
                close == std::string::npos
                    ? std::nullopt
                    : ParseIndex(std::string_view(text).substr(at + 1, close - at - 1));
            if (!index) return "the path \"" + text + "\" has an index that is not [N]";
            path.steps.emplace_back(*index);
            at = close + 1;
        }
        if (at < text.size()) {
            if (text[at] != '.') return "the path \"" + text + "\" wants \".\" after \"]\"";
            ++at;
            if (at == text.size()) return "the path \"" + text + "\" ends in \".\"";
        }
    }
    return path;
}

// Parses once; m_read is set first so that a failed parse is not retried. Leaves either m_root as
// an object or m_error as a single-line message.
void Answer::readJson() const {
    m_read = true;
    // Read as answers have always been read, but comments are not kept.
    constexpr support::JsonRules kAnswerJson{support::JsonComments::Skipped,
                                             support::JsonTrailingCommas::Allowed,
                                             support::JsonRoot::AnyValue,
                                             support::JsonDuplicateKeys::LastOneKept,
                                             support::JsonAfterValue::NothingButBlanks,
                                             support::JsonByteOrderMark::Skipped};
    support::JsonReading reading = support::ReadJson(m_text, kAnswerJson);
    if (reading.value) {
        m_root = *std::move(reading.value);
    } else if (reading.error.failure == support::JsonFailure::GaveUp) {
        m_error = "the answer is not JSON (nested too deeply)";
    } else {
        // The first error and its place: the reader's further errors follow
        // from it and only lengthen every expectation's line.
        std::string words = reading.error.message;
        while (!words.empty() && (words.back() == '.' || words.back() == ' ')) words.pop_back();
        m_error = "the answer is not JSON (at byte " + std::to_string(reading.error.offset) + ": " +
                  words + ")";
    }
    if (!m_error) {
        // Only a document, an object, has members to look up; it is what
        // every answer of the library is.
        if (!m_root.isObject()) m_error = "the answer is not a JSON object";
    }
    // A multi-line reader message is flattened so that each expectation's report stays on one
    // line.
    if (m_error && m_error->find('\n') != std::string::npos) {
        for (char& c : *m_error)
            if (c == '\n') c = ' ';
    }
}

// Strings are quoted as JSON, objects and arrays are named, and a scalar is shown as its source
// text.
std::string FoundValue::shown() const {
    switch (kind) {
        case Kind::String:
            return support::QuoteJson(text);
        case Kind::Object:
            return "an object";
        case Kind::Array:
            return "an array";
        case Kind::Scalar:
            break;
    }
    return text;
}

// A field path reads the form and ignores the answer entirely. Otherwise the steps are walked from
// the root; a missing member, a wrong kind or an out-of-range index gives an empty Lookup, no
// value and no error, which Check treats as absent.
Lookup LookUp(const ValuePath& path, const Answer& answer, const form::TesterForm& form) {
    if (path.field) {
        return {FoundValue{FoundValue::Kind::String,
                           text::Utf16ToUtf8(form.GetDlgItemText(*path.field))},
                std::nullopt};
    }
    if (!answer.isJson()) return {std::nullopt, answer.error()};
    const Json::Value* value = &answer.root();
    for (const auto& step : path.steps) {
        if (const auto* member = std::get_if<std::string>(&step)) {
            if (!value->isObject() || !value->isMember(*member)) return {};
            value = &(*value)[*member];
        } else {
            const Json::ArrayIndex index = std::get<Json::ArrayIndex>(step);
            if (!value->isArray() || index >= value->size()) return {};
            value = &(*value)[index];
        }
    }
    if (value->isString()) return {FoundValue{FoundValue::Kind::String, value->asString()}, {}};
    if (value->isObject()) return {FoundValue{FoundValue::Kind::Object, ""}, {}};
    // An array keeps its element count, which a length check uses.
    if (value->isArray()) return {FoundValue{FoundValue::Kind::Array, "", value->size()}, {}};
    // The number, boolean or null exactly as the answer wrote it.
    const auto start = static_cast<std::size_t>(value->getOffsetStart());
    const auto limit = static_cast<std::size_t>(value->getOffsetLimit());
    return {FoundValue{FoundValue::Kind::Scalar, answer.text().substr(start, limit - start)}, {}};
}

// Returns the compiled object even for a bad pattern; CheckMatch tests ok() before using it.
std::shared_ptr<const re2::RE2> CompilePattern(const std::string& pattern) {
    re2::RE2::Options options;
    // A bad pattern is told in the usage error, not on standard error too.
    options.set_log_errors(false);
    return std::make_shared<const re2::RE2>(pattern, options);
}

// Present and Absent share one word; the empty string is returned only for a value outside the
// enumerators.
const char* OperatorWord(Expectation::Kind kind) {
    switch (kind) {
        case Expectation::Kind::Equals:
            return "=";
        case Expectation::Kind::Matches:
            return "matches";
        case Expectation::Kind::Present:
        case Expectation::Kind::Absent:
            return "present";
        case Expectation::Kind::NotEquals:
            return "not";
        case Expectation::Kind::Less:
            return "<";
        case Expectation::Kind::LessEqual:
            return "<=";
        case Expectation::Kind::Greater:
            return ">";
        case Expectation::Kind::GreaterEqual:
            return ">=";
        case Expectation::Kind::Contains:
            return "contains";
        case Expectation::Kind::Length:
            return "length";
        case Expectation::Kind::OneOf:
            return "oneOf";
    }
    return "";
}

// An optional "-", at least one digit, then optionally "." and at least one digit. "-0.50" passes;
// "1.", ".5", "+1" and "1e3" fail.
bool IsDecimal(std::string_view text) {
    if (!text.empty() && text.front() == '-') text.remove_prefix(1);
    const std::size_t dot = text.find('.');
    const std::string_view whole = text.substr(0, dot);
    const std::string_view fraction =
        dot == std::string_view::npos ? std::string_view("0") : text.substr(dot + 1);
    const auto digits = [](std::string_view part) {
        return !part.empty() && part.find_first_not_of("0123456789") == std::string_view::npos;
    };
    return digits(whole) && digits(fraction);
}

namespace {

// Compares two decimal numbers exactly, digit by digit, as amounts of
// money want (no binary fraction rounds 0.1): negative, zero or positive.
int CompareDecimals(std::string_view a, std::string_view b) {
    const bool aNegative = !a.empty() && a.front() == '-';
    const bool bNegative = !b.empty() && b.front() == '-';
    if (aNegative) a.remove_prefix(1);
    if (bNegative) b.remove_prefix(1);
    const auto parts = [](std::string_view text) {
        const std::size_t dot = text.find('.');
        std::string_view whole = text.substr(0, dot);
        std::string_view fraction =
            dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
        while (whole.size() > 1 && whole.front() == '0') whole.remove_prefix(1);
        while (!fraction.empty() && fraction.back() == '0') fraction.remove_suffix(1);
        return std::pair{whole, fraction};
    };
    const auto [aWhole, aFraction] = parts(a);
    const auto [bWhole, bFraction] = parts(b);
    const bool aZero = aWhole == "0" && aFraction.empty();
    const bool bZero = bWhole == "0" && bFraction.empty();
    const int aSign = aZero ? 0 : aNegative ? -1 : 1;
    const int bSign = bZero ? 0 : bNegative ? -1 : 1;
    if (aSign != bSign) return aSign < bSign ? -1 : 1;
    int magnitude = 0;
    // With leading zeros gone, a longer whole part is larger, and equal lengths compare digit by
    // digit.
    if (aWhole.size() != bWhole.size()) {
        magnitude = aWhole.size() < bWhole.size() ? -1 : 1;
    } else if (const int whole = aWhole.compare(bWhole); whole != 0) {
        magnitude = whole < 0 ? -1 : 1;
    } else if (const int fraction = aFraction.compare(bFraction); fraction != 0) {
        magnitude = fraction < 0 ? -1 : 1;
    }
    // For two negatives the larger magnitude is the smaller number.
    return aSign < 0 ? -magnitude : magnitude;
}

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so the two bytes of "é" count
// once.
std::size_t CodePoints(const std::string& utf8) {
    std::size_t count = 0;
    for (const char c : utf8) count += (static_cast<unsigned char>(c) & 0xC0U) != 0x80U ? 1 : 0;
    return count;
}

}  // namespace

namespace {

// What a check has to go on: the value found, and how a report tells it.
struct Found {
    // Refers into the Lookup, which must outlive this Found.
    const std::optional<FoundValue>& value;
    std::string held;  // "the answer holds ..."
    // A string, number, boolean or null: something with a text of its own.
    [[nodiscard]] bool isValue() const {
        return value &&
               (value->kind == FoundValue::Kind::String || value->kind == FoundValue::Kind::Scalar);
    }
};

// A string holding a decimal is compared as well as a number. Example: found 10 with "< 9.99"
// gives order 1, so it fails with "expected < 9.99, the answer holds 10".
std::optional<std::string> CheckNumber(const Expectation& expectation, const Found& found) {
    const std::string word = OperatorWord(expectation.kind);
    const std::string wanted = "expected " + word + " " + expectation.text + ", ";
    // A template may expand to any text: the number is checked here too.
    if (!IsDecimal(expectation.text)) {
        return "\"" + word + "\" wants a decimal number, and " +
               support::QuoteJson(expectation.text) + " is none";
    }
    if (!found.isValue()) return wanted + found.held;
    if (!IsDecimal(found.value->text)) return wanted + found.held + ", which is not a number";
    const int order = CompareDecimals(found.value->text, expectation.text);
    // GreaterEqual is the remaining case.
    const bool holds = expectation.kind == Expectation::Kind::Less        ? order < 0
                       : expectation.kind == Expectation::Kind::LessEqual ? order <= 0
                       : expectation.kind == Expectation::Kind::Greater   ? order > 0
                                                                          : order >= 0;
    if (holds) return std::nullopt;
    return wanted + found.held;
}

// A string is measured in code points and an array in elements; objects and scalars have no
// length. The check compares text, so "03" never matches a length.
std::optional<std::string> CheckLength(const Expectation& expectation, const Found& found) {
    std::optional<std::size_t> length;
    if (found.value && found.value->kind == FoundValue::Kind::String) {
        length = CodePoints(found.value->text);
    } else if (found.value && found.value->kind == FoundValue::Kind::Array) {
        length = found.value->elements;
    }
    if (length && std::to_string(*length) == expectation.text) return std::nullopt;
    return "expected a length of " + expectation.text + ", " + found.held +
           (length ? " of length " + std::to_string(*length) : std::string());
}

// Only a string or scalar whose text equals a choice exactly passes; the quoted list is built as
// it goes and shown only on failure.
std::optional<std::string> CheckOneOf(const Expectation& expectation, const Found& found) {
    std::string list;
    for (const std::string& choice : expectation.choices) {
        if (found.isValue() && found.value->text == choice) return std::nullopt;
        list += (list.empty() ? "" : ", ") + support::QuoteJson(choice);
    }
    return "expected one of " + list + ", " + found.held;
}

// A missing or invalid pattern fails every check that uses it. PartialMatch passes on a match
// anywhere in the text, so anchors are needed to test the whole value.
std::optional<std::string> CheckMatch(const Expectation& expectation, const Found& found) {
    if (!expectation.pattern || !expectation.pattern->ok()) {
        return "an invalid regex /" + expectation.text + "/" +
               (expectation.pattern ? ": " + expectation.pattern->error() : "");
    }
    if (found.isValue() && re2::RE2::PartialMatch(found.value->text, *expectation.pattern)) {
        return std::nullopt;
    }
    return "expected a match of /" + expectation.text + "/, " + found.held;
}

}  // namespace

std::optional<std::string> Check(const Expectation& expectation, const Answer& answer,
                                 const form::TesterForm& form) {
    const Lookup lookup = LookUp(expectation.path, answer, form);
    if (lookup.error) return *lookup.error;
    const std::string holder = expectation.path.field ? "the field holds " : "the answer holds ";
    const Found found{lookup.value,
                      holder + (lookup.value ? lookup.value->shown() : "nothing (no such member)")};
    switch (expectation.kind) {
        case Expectation::Kind::Present:
            if (found.value) return std::nullopt;
            return "expected to be present, " + found.held;
        case Expectation::Kind::Absent:
            if (!found.value) return std::nullopt;
            return "expected to be absent, " + found.held;
        case Expectation::Kind::Equals:
            if (found.isValue() && found.value->text == expectation.text) return std::nullopt;
            return "expected " + support::QuoteJson(expectation.text) + ", " + found.held;
        case Expectation::Kind::Matches:
            return CheckMatch(expectation, found);
        case Expectation::Kind::NotEquals:
            // A missing member fails "not" as well, since there is no value to differ.
            if (found.isValue() && found.value->text != expectation.text) return std::nullopt;
            return "expected not " + support::QuoteJson(expectation.text) + ", " + found.held;
        case Expectation::Kind::Less:
        case Expectation::Kind::LessEqual:
        case Expectation::Kind::Greater:
        case Expectation::Kind::GreaterEqual:
            return CheckNumber(expectation, found);
        case Expectation::Kind::Contains:
            if (found.isValue() && found.value->text.find(expectation.text) != std::string::npos) {
                return std::nullopt;
            }
            return "expected to contain " + support::QuoteJson(expectation.text) + ", " +
                   found.held;
        case Expectation::Kind::Length:
            return CheckLength(expectation, found);
        case Expectation::Kind::OneOf:
            return CheckOneOf(expectation, found);
    }
    // Reached only for a kind outside the enumerators.
    return std::nullopt;
}

}  // namespace tavo::scenario
