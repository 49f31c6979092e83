// Reading a version answer as the version commands read it, for them and
// for the library check.
#pragma once

#include <json/value.h>

#include <string>

namespace tavo::operations {

// The classic reader with its default features: comments allowed, any value
// as the root, trailing text ignored, nesting up to 1000 levels; false when
// the text is no such document. errors gets the reader's own words.
bool ParseVersionDocument(const std::string& documentText, Json::Value& value,
                          std::string* errors = nullptr);

}  // namespace tavo::operations
