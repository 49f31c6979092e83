// An answer as the simulator composes it: a JSON document whose texts are
// UTF-8, written out in the width of the entry that answers.
#pragma once

#include <json/value.h>

#include <string>
#include <string_view>

#include "ResultCodes.h"

namespace tavo::simulator {

class AnswerDocument {
  public:
    AnswerDocument() : m_root(Json::objectValue) {}
    explicit AnswerDocument(Json::Value root) : m_root(std::move(root)) {}

    // An answer holding resultCode and resultMsg.
    static AnswerDocument Result(ResultCode code, std::string_view detail = {});

    [[nodiscard]] Json::Value& root() { return m_root; }
    [[nodiscard]] const Json::Value& root() const { return m_root; }
    [[nodiscard]] std::string member(const char* key) const {
        return m_root.get(key, "").asString();
    }

    // The styled text in code page 936, for the narrow entries.
    [[nodiscard]] std::string narrowText() const;
    // The styled text in UTF-16, for the others.
    [[nodiscard]] std::u16string wideText() const;

  private:
    Json::Value m_root;
};

// UTF-16 to code page 936, with "?" for each character that has no form
// there, where the strict conversion would empty the whole text.
std::string Cp936OrQuestionMarks(const std::u16string& wide);

}  // namespace tavo::simulator
