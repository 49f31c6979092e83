// Writing transcript lines.
#include "Transcript.h"

#include <json/value.h>

#include <fstream>

#include "Base64.h"
#include "JsonText.h"
#include "TextConversion.h"

namespace tavo::record {

namespace {

std::string MaskedRequest(const SecretMasker& masker, const std::string& bytes,
                          paylib::TextWidth width) {
    if (width == paylib::TextWidth::Narrow) return masker.maskRequest(bytes);
    return text::ToUtf16LeBytes(masker.maskRequest(text::FromUtf16LeBytes(bytes)));
}

std::string MaskedAnswer(const SecretMasker& masker, const std::string& bytes,
                         paylib::TextWidth width) {
    if (width == paylib::TextWidth::Narrow) return masker.maskNarrow(bytes);
    return text::ToUtf16LeBytes(masker.maskWide(text::FromUtf16LeBytes(bytes)));
}

}  // namespace

std::string TranscriptLine(const PressRecord& press, const std::optional<StepNames>& names) {
    const paylib::EntryInfo& entry = paylib::InfoOf(press.command->entry);
    const SecretMasker& masker = press.masker;
    Json::Value line(Json::objectValue);
    line["command"] = std::string(press.command->caption);
    line["ordinal"] = entry.ordinal;
    line["called"] = press.call.called;
    if (entry.argument == paylib::Argument::Request) {
        line["requestEncoding"] = entry.width == paylib::TextWidth::Utf16 ? "utf-16le" : "cp936";
    } else {
        line["requestEncoding"] = Json::Value::null;
    }
    line["request"] = press.call.requestBytes ? Json::Value(EncodeBase64(MaskedRequest(
                                                    masker, *press.call.requestBytes, entry.width)))
                                              : Json::Value::null;
    const std::u16string answer = masker.maskWide(press.answerText);
    line["answer"] = EncodeBase64(text::ToUtf16LeBytes(answer));
    line["answerText"] = text::Utf16ToUtf8(answer);
    line["answerBytes"] =
        press.call.answerBytes
            ? Json::Value(EncodeBase64(MaskedAnswer(masker, *press.call.answerBytes, entry.width)))
            : Json::Value::null;
    line["merchantOrderNo"] = text::Utf16ToUtf8(masker.maskWide(press.merchantOrderNo));
    Json::Value& messageBoxes = line["messageBoxes"] = Json::Value(Json::arrayValue);
    for (const std::u16string& box : press.messageBoxes)
        messageBoxes.append(text::Utf16ToUtf8(masker.maskWide(box)));
    Json::Value& warnings = line["warnings"] = Json::Value(Json::arrayValue);
    for (const std::string& warning : press.warnings) warnings.append(warning);
    line["micros"] = static_cast<Json::Int64>(press.call.timeInLibrary.count());
    // The fault's words are the console's own and hold no secret.
    line["fault"] = press.call.fault ? Json::Value(*press.call.fault) : Json::Value::null;
    if (names) {
        line["scenario"] = names->scenario;
        line["step"] = names->step;
    }

    return support::CompactJson(line) + "\n";
}

namespace {

// Whether the file holds bytes and the last is no line end: a run killed in
// its write left the line cut.
bool EndsInACutLine(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return false;  // a device has no last line
    std::ifstream file(path, std::ios::binary);
    if (!file.seekg(-1, std::ios::end)) return false;
    char last = 0;
    return file.get(last) && last != '\n';
}

}  // namespace

TranscriptFile::Opened TranscriptFile::open(const std::filesystem::path& path) {
    m_path = path;
    m_failure = MakeParentFolders(path);
    if (!m_failure) m_failure = m_file.open(path);
    if (m_failure) return Opened::No;
    // Ended before anything is appended, so that the first press of this run
    // is a line of its own and not the end of the cut one; a failure here is
    // a failed write, told as the others are.
    if (EndsInACutLine(path)) {
        m_endedCutLine = true;
        m_failure = m_file.append("\n");
    }
    return Opened::Yes;
}

void TranscriptFile::write(const PressRecord& press, const std::optional<StepNames>& names) {
    if (m_holding) {
        m_held += TranscriptLine(press, names);
        return;
    }
    if (!m_file.isOpen() || m_failure) return;
    m_failure = m_file.append(TranscriptLine(press, names));
}

void TranscriptFile::writeLines(std::string_view lines) {
    if (!m_file.isOpen() || m_failure || lines.empty()) return;
    m_failure = m_file.append(lines);
}

void TranscriptFile::close() {
    const std::error_code closing = m_file.close();
    if (!m_failure) m_failure = closing;
}

}  // namespace tavo::record
