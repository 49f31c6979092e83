// An expectation's or capture's path of any bytes: read, or refused with a
// sentence that quotes it. A path read keeps its text as written, and its
// steps written out again ("a.b[2]") read as the same steps. A document
// built along the path's steps holds at its end the value that the path
// looks up.
#include <json/value.h>
#include <json/writer.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <variant>

#include "Expectation.h"
#include "FieldReference.h"
#include "MemoryForm.h"
#include "TesterForm.h"

namespace {

using namespace tavo::scenario;

void Fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

std::string Written(const ValuePath& path) {
    std::string text;
    for (const auto& step : path.steps) {
        if (const auto* member = std::get_if<std::string>(&step)) {
            text += (text.empty() ? "" : ".") + *member;
        } else {
            text += "[" + std::to_string(std::get<Json::ArrayIndex>(step)) + "]";
        }
    }
    return text;
}

// Small enough to build: the answer reader's nesting limit and arrays of
// at most 64 elements.
bool Buildable(const ValuePath& path) {
    if (path.steps.size() > 200) return false;
    for (const auto& step : path.steps) {
        if (const auto* member = std::get_if<std::string>(&step)) {
            if (!FieldTextFromUtf8(*member)) return false;
        } else if (std::get<Json::ArrayIndex>(step) >= 64) {
            return false;
        }
    }
    return true;
}

void CheckLookUp(const ValuePath& path) {
    Json::Value root(Json::objectValue);
    Json::Value* at = &root;
    for (const auto& step : path.steps) {
        if (const auto* member = std::get_if<std::string>(&step)) {
            at = &(*at)[*member];
        } else {
            at = &(*at)[std::get<Json::ArrayIndex>(step)];
        }
    }
    *at = "found";
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    const Answer answer(Json::writeString(builder, root));
    static const tavo::form::MemoryForm form;
    const Lookup found = LookUp(path, answer, form);
    if (!answer.isJson() || found.error || !found.value ||
        found.value->kind != FoundValue::Kind::String || found.value->text != "found") {
        Fail("a path does not find the value at its end");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto parsed = ParseValuePath(text);
    if (const auto* wrong = std::get_if<std::string>(&parsed)) {
        if (wrong->find("\"" + text + "\"") == std::string::npos)
            Fail("a refused path is not quoted in the message");
        return 0;
    }
    const ValuePath& path = std::get<ValuePath>(parsed);
    if (path.text != text) Fail("a path does not keep its text");
    if (path.field) {
        if (text.front() != '@' || !path.steps.empty() || FindField(text.substr(1)) != path.field)
            Fail("a field path is not the field it names");
        return 0;
    }
    if (path.steps.empty()) Fail("an answer path without steps was read");
    const auto again = ParseValuePath(Written(path));
    const auto* reread = std::get_if<ValuePath>(&again);
    if (reread == nullptr || reread->field || reread->steps != path.steps)
        Fail("a path written again reads as other steps");
    if (Buildable(path)) CheckLookUp(path);
    return 0;
}
