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

std::optional<Json::ArrayIndex> ParseIndex(std::string_view digits) {
    Json::ArrayIndex index = 0;
    if (digits.empty() || digits.size() > 9) return std::nullopt;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return index;
}

}  // namespace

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
    while (at < text.size() || path.steps.empty()) {
        const std::size_t end = text.find_first_of(".[", at);
        const std::string member = text.substr(at, end - at);
        if (member.empty()) return "the path \"" + text + "\" has an empty member name";
        path.steps.emplace_back(member);
        at = end == std::string::npos ? text.size() : end;
        while (at < text.size() && text[at] == '[') {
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

Answer::Answer(const std::string& utf8) : m_text(utf8) {
    // Read as answers have always been read, but comments are not kept.
    constexpr support::JsonRules kAnswerJson{support::JsonComments::Skipped,
                                             support::JsonTrailingCommas::Allowed,
                                             support::JsonRoot::AnyValue,
                                             support::JsonDuplicateKeys::LastOneKept,
                                             support::JsonAfterValue::NothingButBlanks,
                                             support::JsonByteOrderMark::Skipped};
    support::JsonReading reading = support::ReadJson(utf8, kAnswerJson);
    if (reading.value) {
        m_root = *std::move(reading.value);
    } else if (reading.error.failure == support::JsonFailure::GaveUp) {
        m_error = "the answer is not JSON (nested too deeply)";
    } else {
        std::string errors = reading.error.report;
        while (!errors.empty() && (errors.back() == '\n' || errors.back() == ' '))
            errors.pop_back();
        m_error = "the answer is not JSON (" + errors + ")";
    }
    if (!m_error) {
        // Only a document, an object, has members to look up; it is what
        // every answer of the library is.
        if (!m_root.isObject()) m_error = "the answer is not a JSON object";
    }
    if (m_error && m_error->find('\n') != std::string::npos) {
        for (char& c : *m_error)
            if (c == '\n') c = ' ';
    }
}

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
    if (value->isArray()) return {FoundValue{FoundValue::Kind::Array, ""}, {}};
    // The number, boolean or null exactly as the answer wrote it.
    const auto start = static_cast<std::size_t>(value->getOffsetStart());
    const auto limit = static_cast<std::size_t>(value->getOffsetLimit());
    return {FoundValue{FoundValue::Kind::Scalar, answer.text().substr(start, limit - start)}, {}};
}

std::shared_ptr<const re2::RE2> CompilePattern(const std::string& pattern) {
    re2::RE2::Options options;
    // A bad pattern is told in the usage error, not on standard error too.
    options.set_log_errors(false);
    return std::make_shared<const re2::RE2>(pattern, options);
}

std::optional<std::string> Check(const Expectation& expectation, const Answer& answer,
                                 const form::TesterForm& form) {
    const Lookup found = LookUp(expectation.path, answer, form);
    if (found.error) return *found.error;
    const std::string holder = expectation.path.field ? "the field holds " : "the answer holds ";
    const std::string held =
        holder + (found.value ? found.value->shown() : "nothing (no such member)");
    switch (expectation.kind) {
        case Expectation::Kind::Present:
            if (found.value) return std::nullopt;
            return "expected to be present, " + held;
        case Expectation::Kind::Absent:
            if (!found.value) return std::nullopt;
            return "expected to be absent, " + held;
        case Expectation::Kind::Equals:
            if (found.value &&
                (found.value->kind == FoundValue::Kind::String ||
                 found.value->kind == FoundValue::Kind::Scalar) &&
                found.value->text == expectation.text) {
                return std::nullopt;
            }
            return "expected " + support::QuoteJson(expectation.text) + ", " + held;
        case Expectation::Kind::Matches:
            if (found.value &&
                (found.value->kind == FoundValue::Kind::String ||
                 found.value->kind == FoundValue::Kind::Scalar) &&
                re2::RE2::PartialMatch(found.value->text, *expectation.pattern)) {
                return std::nullopt;
            }
            return "expected a match of /" + expectation.text + "/, " + held;
    }
    return std::nullopt;
}

}  // namespace tavo::scenario
