// The styled form of a JSON value: the layout of JsonCpp's StyledWriter
// (indentation 3, right margin 74, members in bytewise key order, short
// arrays on one line, comments kept), with quoting that works on bytes, so
// that code page 936 text passes through unchanged.
#pragma once

#include <json/value.h>

#include <string>
#include <string_view>

namespace tavo::request {

// The styled text of a value, ending in a line feed.
std::string ToStyledString(const Json::Value& value);

// A quoted JSON string of the bytes: '"' and '\' escaped, the usual letter
// escapes for backspace, form feed, line feed, carriage return and tab, other
// bytes below 0x20 as \u00XX in upper-case hexadecimal, every other byte
// (slash, 0x7F and everything from 0x80 up) copied. A 0x5C that is the
// second byte of a two-byte character is doubled like any other.
std::string QuoteBytes(std::string_view bytes);

// The same quoted string, appended to out.
void AppendQuoted(std::string& out, std::string_view bytes);

}  // namespace tavo::request
