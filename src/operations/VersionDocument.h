// Reading a version answer as the version commands read it, for them and
// for the library check.
#pragma once

#include <json/value.h>

#include <string>

namespace tavo::operations {

// The version answer read as the library's callers read it, with JsonCpp's
// classic reader and its default features: comments allowed, any value as
// the root, trailing text ignored, nesting up to 1000 levels. This is the one
// lenient reader of the programs, and lenient on purpose: an answer passes
// here exactly when it passes for them. False when the text is no such
// document; errors gets the reader's own words.
[[nodiscard]] bool ParseLenientlyAsCallersDo(const std::string& documentText, Json::Value& value,
                                             std::string* errors = nullptr);

}  // namespace tavo::operations
