// Reading and writing JSON with JsonCpp, configured in one place: the rules a
// document is read by, where its first error lies, and the layouts written.
// (The version query reads as the library's callers do, with a reader of its
// own; the request documents have their styled writer.)
#pragma once

#include <json/value.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tavo::support {

enum class JsonComments { Refused, Skipped, KeptOnValues };
enum class JsonTrailingCommas { Refused, Allowed };
enum class JsonRoot { ObjectOrArray, AnyValue };
enum class JsonDuplicateKeys { Refused, LastOneKept };
enum class JsonAfterValue { NothingButBlanks, Ignored };
enum class JsonByteOrderMark { Skipped, Refused };

// What a document may hold. The defaults are strict JSON as JsonCpp's strict
// mode reads it; a reader that must take what it took before says where it
// differs. JsonCpp refuses a comment only where a value may start: one where
// an object's member name or comma may stand passes whatever the rules say.
struct JsonRules {
    JsonComments comments = JsonComments::Refused;
    JsonTrailingCommas trailingCommas = JsonTrailingCommas::Refused;
    JsonRoot root = JsonRoot::ObjectOrArray;
    JsonDuplicateKeys duplicateKeys = JsonDuplicateKeys::Refused;
    // Ignored leaves the text after the value to the caller, who can find it
    // from the value's offset limit.
    JsonAfterValue afterValue = JsonAfterValue::NothingButBlanks;
    // A refused mark is a syntax error at offset 0. An error's offset counts
    // from the text's first byte; the values' own offsets, as JsonCpp keeps
    // them, from after a skipped mark.
    JsonByteOrderMark byteOrderMark = JsonByteOrderMark::Skipped;

    friend bool operator==(const JsonRules&, const JsonRules&) = default;
};

// Strict JSON: no comments, no trailing commas, an object or an array, each
// key once, nothing after it.
inline constexpr JsonRules kStrictJson{};

// JsonCpp's own defaults with nothing after the value: comments and trailing
// commas pass, any value is a document, a repeated key keeps its last value.
// What the answers of a payment library have always been read by.
inline constexpr JsonRules kTolerantJson{
    JsonComments::KeptOnValues,     JsonTrailingCommas::Allowed,      JsonRoot::AnyValue,
    JsonDuplicateKeys::LastOneKept, JsonAfterValue::NothingButBlanks, JsonByteOrderMark::Skipped};

enum class JsonFailure {
    Syntax,  // the text breaks a rule; offset and message name the first place
    GaveUp,  // the reader stopped by throwing (nested past its stack limit, say)
};

// Why a text is no document.
struct JsonError {
    JsonFailure failure = JsonFailure::Syntax;
    // The first error in JsonCpp's words ("Missing ',' or '}' in object
    // declaration"), or the words the reader gave up with.
    std::string message;
    // Where the first error lies, in bytes from the text's start; 0 when the
    // reader gave up.
    std::size_t offset = 0;
    // Every error as JsonCpp formats them, one "* Line L, Column C" line and
    // an indented message each; empty when the reader gave up.
    std::string report;
};

struct JsonReading {
    std::optional<Json::Value> value;
    JsonError error;  // meaningful only without a value
};

// The text read by the rules: the value, or its first error with its place.
[[nodiscard]] JsonReading ReadJson(std::string_view text, const JsonRules& rules);

// A member name that one object of a JSON text gives twice: its text and
// where each of the two stands, in bytes from the text's start.
struct DuplicateName {
    std::string name;
    std::size_t first = 0;
    std::size_t second = 0;
};

// The first name given twice in one object of a text that reads as JSON
// (comments skipped), in the order the second ones stand; nothing when every
// object's names differ. The reader keeps one of the two silently, and a
// file's author wants to hear of both.
[[nodiscard]] std::optional<DuplicateName> FirstDuplicateName(std::string_view text);

// The value on one line with no blanks, and text other than ASCII as UTF-8
// rather than \u escapes: transcripts, reports and messages.
std::string CompactJson(const Json::Value& value);

// The value laid out with two-space indentation, non-ASCII as UTF-8: a
// report meant to be read by a person as well.
std::string IndentedJson(const Json::Value& value);

}  // namespace tavo::support
