// JsonCpp's reader and writers, configured once.
#include "JsonText.h"

#include <json/reader.h>
#include <json/writer.h>

#include <algorithm>
#include <charconv>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavo::support {

namespace {

Json::CharReaderBuilder BuilderFor(const JsonRules& rules) {
    Json::CharReaderBuilder builder;
    Json::CharReaderBuilder::strictMode(&builder.settings_);
    builder["allowComments"] = rules.comments != JsonComments::Refused;
    builder["collectComments"] = rules.comments == JsonComments::KeptOnValues;
    builder["allowTrailingCommas"] = rules.trailingCommas == JsonTrailingCommas::Allowed;
    builder["strictRoot"] = rules.root == JsonRoot::ObjectOrArray;
    builder["rejectDupKeys"] = rules.duplicateKeys == JsonDuplicateKeys::Refused;
    builder["failIfExtra"] = rules.afterValue == JsonAfterValue::NothingButBlanks;
    builder["skipBom"] = rules.byteOrderMark == JsonByteOrderMark::Skipped;
    return builder;
}

// A reader for each set of rules, made once per thread and used again:
// making one builds JsonCpp's settings anew, which cost more than reading a
// short text, and the check for duplicate names reads each name on its own.
// A reader starts each parse afresh, even after one that threw.
Json::CharReader& ReaderFor(const JsonRules& rules) {
    struct Made {
        JsonRules rules;
        std::unique_ptr<Json::CharReader> reader;
    };
    thread_local std::vector<Made> made;
    for (Made& one : made) {
        if (one.rules == rules) return *one.reader;
    }
    made.push_back({rules, std::unique_ptr<Json::CharReader>(BuilderFor(rules).newCharReader())});
    return *made.back().reader;
}

long NumberAt(std::string_view text, std::size_t& at) {
    long number = 0;
    const auto [end, error] = std::from_chars(text.data() + at, text.data() + text.size(), number);
    at = static_cast<std::size_t>(end - text.data());
    return error == std::errc() ? number : 0;
}

// The byte that JsonCpp's line and column name. It counts a carriage return,
// a line feed and the pair as one line break each, and columns in bytes from
// 1; the walk back follows the same rules.
std::size_t OffsetOf(std::string_view text, long line, long column) {
    std::size_t lineStart = 0;
    std::size_t at = 0;
    for (long current = 1; current < line && at < text.size();) {
        const char c = text[at++];
        if (c == '\r' && at < text.size() && text[at] == '\n') ++at;
        if (c != '\r' && c != '\n') continue;
        lineStart = at;
        ++current;
    }
    const long offset = static_cast<long>(lineStart) + column - 1;
    return std::min(text.size(), static_cast<std::size_t>(std::max(0L, offset)));
}

// The first error of JsonCpp's report: "* Line L, Column C\n  MESSAGE\n",
// then perhaps "See Line L, Column C for detail.\n", then the next error.
// The message ends at the line break that one of those, or the end, follows.
JsonError FirstError(std::string_view text, std::string report) {
    JsonError error;
    constexpr std::string_view kHead = "* Line ";
    if (report.compare(0, kHead.size(), kHead) != 0) {
        error.message = report;
        error.report = std::move(report);
        return error;
    }
    std::size_t at = kHead.size();
    const long line = NumberAt(report, at);
    at = report.find("Column ", at);
    long column = 1;
    if (at != std::string::npos) {
        at += 7;
        column = NumberAt(report, at);
    }
    error.offset = OffsetOf(text, line, column);
    std::size_t start = report.find('\n', at == std::string::npos ? 0 : at);
    start = start == std::string::npos ? report.size() : start + 1;
    if (report.compare(start, 2, "  ") == 0) start += 2;
    std::size_t end = start;
    for (;;) {
        end = report.find('\n', end);
        if (end == std::string::npos || end + 1 == report.size() ||
            report.compare(end + 1, kHead.size(), kHead) == 0 ||
            report.compare(end + 1, 9, "See Line ") == 0)
            break;
        ++end;
    }
    error.message = report.substr(start, end == std::string::npos ? end : end - start);
    error.report = std::move(report);
    return error;
}

// A writer for each indentation, made once per thread, as the readers are;
// a writer starts each document afresh.
std::string Written(const Json::Value& value, const char* indentation) {
    struct Made {
        std::string indentation;
        std::unique_ptr<Json::StreamWriter> writer;
    };
    thread_local std::vector<Made> made;
    Json::StreamWriter* writer = nullptr;
    for (Made& one : made) {
        if (one.indentation == indentation) writer = one.writer.get();
    }
    if (writer == nullptr) {
        Json::StreamWriterBuilder builder;
        builder["indentation"] = indentation;
        builder["emitUTF8"] = true;
        made.push_back(
            {indentation, std::unique_ptr<Json::StreamWriter>(builder.newStreamWriter())});
        writer = made.back().writer.get();
    }
    std::ostringstream text;
    writer->write(value, &text);
    return std::move(text).str();
}

}  // namespace

JsonReading ReadJson(std::string_view text, const JsonRules& rules) {
    Json::CharReader& reader = ReaderFor(rules);
    JsonReading reading;
    Json::Value value;
    std::string report;
    try {
        if (reader.parse(text.data(), text.data() + text.size(), &value, &report)) {
            reading.value = std::move(value);
            return reading;
        }
    } catch (const std::exception& failure) {
        reading.error = {JsonFailure::GaveUp, failure.what(), 0, {}};
        return reading;
    }
    // A skipped byte order mark moves JsonCpp's start past it, and its lines
    // and columns with it.
    constexpr std::string_view kMark = "\xEF\xBB\xBF";
    const bool marked =
        rules.byteOrderMark == JsonByteOrderMark::Skipped && text.substr(0, 3) == kMark;
    reading.error = FirstError(marked ? text.substr(3) : text, std::move(report));
    if (marked) reading.error.offset += 3;
    return reading;
}

std::optional<DuplicateName> FirstDuplicateName(std::string_view text) {
    // One frame per open object (its names, and where each stood) or array
    // (no names).
    struct Frame {
        bool object;
        std::map<std::string, std::size_t> names;
    };
    std::vector<Frame> open;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '/' && text.compare(at, 2, "//") == 0) {
            at = std::min(text.find('\n', at), text.size());
        } else if (c == '/' && text.compare(at, 2, "/*") == 0) {
            at = std::min(text.find("*/", at + 2), text.size()) + 1;
        } else if (c == '{' || c == '[') {
            open.push_back({c == '{', {}});
        } else if ((c == '}' || c == ']') && !open.empty()) {
            open.pop_back();
        } else if (c == '"') {
            const std::size_t start = at;
            for (++at; at < text.size() && text[at] != '"'; ++at) {
                if (text[at] == '\\') ++at;
            }
            const std::size_t next = text.find_first_not_of(" \t\r\n", at + 1);
            const bool isName = !open.empty() && open.back().object &&
                                next != std::string_view::npos && text[next] == ':';
            if (!isName) continue;
            std::string name;
            const std::string_view raw = text.substr(start + 1, at - start - 1);
            if (at < text.size() && std::all_of(raw.begin(), raw.end(), [](char byte) {
                    return byte >= 0x20 && byte < 0x7F && byte != '\\';
                })) {
                // Printable ASCII without an escape reads as itself: a file
                // of thousands of steps is not read a second time name by name.
                name = raw;
            } else {
                // The name as the reader reads it: "\u0061" is "a".
                const JsonReading read =
                    ReadJson(text.substr(start, at + 1 - start),
                             {JsonComments::Refused, JsonTrailingCommas::Refused,
                              JsonRoot::AnyValue, JsonDuplicateKeys::LastOneKept,
                              JsonAfterValue::NothingButBlanks, JsonByteOrderMark::Refused});
                if (!read.value || !read.value->isString()) continue;
                name = read.value->asString();
            }
            const auto [earlier, added] = open.back().names.emplace(std::move(name), start);
            if (!added) return DuplicateName{earlier->first, earlier->second, start};
        }
    }
    return std::nullopt;
}

std::string CompactJson(const Json::Value& value) { return Written(value, ""); }

std::string IndentedJson(const Json::Value& value) { return Written(value, "  "); }

}  // namespace tavo::support
