// The stand-in payment library: the fifteen entries of the real one, so that
// the console runs out of the box. Each answer is kept per thread and stays
// valid until that thread's next call; it never lies in the argument.
//
// Answers: a small JSON document in the entry's text width that names the
// entry and echoes the request's members (the device key and the payment
// code masked); the version entries a version document. Canned answers win:
// with TAVORELIX_SIM_ANSWERS naming a folder, "<entry>.answer" there is
// returned as it is (UTF-16LE for the UTF-16 entries) and "<entry>.null"
// makes the entry return a null pointer.
#include <json/reader.h>
#include <json/value.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "EntryPoints.h"
#include "StyledWriter.h"
#include "TextConversion.h"

namespace {

using tavo::paylib::WideChar;

// One buffer per width and per thread: a narrow call leaves the last wide answer untouched, and
// each new call of a width replaces that thread's previous answer of the same width.
thread_local std::string t_narrowAnswer;
thread_local std::u16string t_wideAnswer;

enum class Canned { None, Answer, Null };

// The variable is read on every call, so canned answers can be switched while the process runs; a
// missing or unreadable .answer file falls back to the generated answer.
Canned FindCannedAnswer(std::string_view entryName, std::string& bytes) {
    const char* folder = std::getenv("TAVORELIX_SIM_ANSWERS");
    if (folder == nullptr || *folder == '\0') return Canned::None;
    const std::filesystem::path base = std::filesystem::path(folder) / std::string(entryName);
    std::error_code error;
    // The .null file is checked first, so it wins when both files exist; an error from exists
    // counts as absent.
    if (std::filesystem::exists(base.string() + ".null", error)) return Canned::Null;
    std::ifstream file(base.string() + ".answer", std::ios::binary);
    if (!file) return Canned::None;
    std::ostringstream contents;
    contents << file.rdbuf();
    bytes = contents.str();
    return Canned::Answer;
}

// Each pair of bytes is read low byte first, so 0x41 0x00 gives u'A'; an odd trailing byte is
// dropped and a byte-order mark is kept as a character.
std::u16string FromUtf16Le(const std::string& bytes) {
    std::u16string text(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        text[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                        static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
    }
    return text;
}

// Only string values are masked; the mask has one '*' per byte, so "123456" becomes "******", and
// a non-string devKey is echoed as it is.
bool IsSecretMember(const std::string& name) { return name == "devKey" || name == "paymentCode"; }

// The echo answer, as code page 936 text.
std::string EchoAnswer(std::string_view entryName, int ordinal, const std::string& requestText) {
    Json::Value request;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    Json::Reader reader;
#pragma GCC diagnostic pop
    bool parsed = false;
    try {
        // Comments are not collected, and an exception from the parser counts as a failed parse.
        parsed = reader.parse(requestText, request, false);
    } catch (const std::exception&) {
        parsed = false;
    }
    Json::Value answer(Json::objectValue);
    answer["entry"] = std::string(entryName);
    answer["ordinal"] = std::to_string(ordinal);
    // A text that is not JSON, or JSON that is not an object such as [1], gets an error code and
    // no echo of the request.
    if (!parsed || !request.isObject()) {
        answer["resultCode"] = "E001";
        answer["resultMsg"] = tavo::text::WideToNarrow(u"请求不是 JSON 对象");
        return tavo::request::ToStyledString(answer);
    }
    // Every member is copied under its own name, the secret ones masked.
    Json::Value& echo = answer["request"] = Json::Value(Json::objectValue);
    for (auto it = request.begin(); it != request.end(); ++it) {
        const std::string name = it.name();
        if (IsSecretMember(name) && it->isString()) {
            echo[name] = std::string(it->asString().size(), '*');
        } else {
            echo[name] = *it;
        }
    }
    answer["resultCode"] = "0000";
    answer["resultMsg"] = tavo::text::WideToNarrow(u"替身库已收到请求");
    return tavo::request::ToStyledString(answer);
}

std::string VersionAnswer() {
    Json::Value version(Json::objectValue);
    version["name"] = "tavoRelix stand-in";
    version["version"] = "1.0.0";
    version["description"] = tavo::text::WideToNarrow(u"替身支付库");
    return tavo::request::ToStyledString(version);
}

const char* AnswerNarrow(tavo::paylib::Entry entry, const char* request) {
    const auto& info = tavo::paylib::InfoOf(entry);
    std::string canned;
    // Version entries pass a null request, which is what picks VersionAnswer below once no canned
    // answer is found.
    switch (FindCannedAnswer(info.name, canned)) {
        case Canned::Null:
            // A canned null leaves t_narrowAnswer as it was.
            return nullptr;
        case Canned::Answer:
            // The file's bytes are returned untouched, with no conversion to the entry's code
            // page.
            t_narrowAnswer = std::move(canned);
            return t_narrowAnswer.c_str();
        case Canned::None:
            break;
    }
    t_narrowAnswer =
        request == nullptr ? VersionAnswer() : EchoAnswer(info.name, info.ordinal, request);
    return t_narrowAnswer.c_str();
}

const WideChar* AnswerWide(tavo::paylib::Entry entry, const WideChar* request) {
    const auto& info = tavo::paylib::InfoOf(entry);
    std::string canned;
    switch (FindCannedAnswer(info.name, canned)) {
        case Canned::Null:
            return nullptr;
        case Canned::Answer:
            // The canned file is decoded as UTF-16LE, not converted from the narrow code page.
            t_wideAnswer = FromUtf16Le(canned);
            return tavo::paylib::AsWideChars(t_wideAnswer.c_str());
        case Canned::None:
            break;
    }
    // The wide request is turned into narrow text, answered as the narrow entries answer, and the
    // answer widened back, so both widths build the same document.
    const std::string narrow =
        request == nullptr
            ? VersionAnswer()
            : EchoAnswer(info.name, info.ordinal,
                         tavo::text::WideToNarrow(std::u16string(tavo::paylib::AsChar16(request))));
    t_wideAnswer = tavo::text::NarrowToWide(narrow);
    return tavo::paylib::AsWideChars(t_wideAnswer.c_str());
}

}  // namespace

// extern "C" keeps the entries' names unmangled, and default visibility keeps them exported from
// the shared library.
#define TAVORELIX_EXPORT extern "C" __attribute__((visibility("default")))

using tavo::paylib::Entry;

// The wide entries all go through AnswerWide; getVersion passes no request.
TAVORELIX_EXPORT const WideChar* TAVORELIX_CALL getVersion() {
    return AnswerWide(Entry::getVersion, nullptr);
}
TAVORELIX_EXPORT const WideChar* TAVORELIX_CALL merchantScanPay(const WideChar* request) {
    return AnswerWide(Entry::merchantScanPay, request);
}
TAVORELIX_EXPORT const WideChar* TAVORELIX_CALL customerScanPay(const WideChar* request) {
    return AnswerWide(Entry::customerScanPay, request);
}
TAVORELIX_EXPORT const WideChar* TAVORELIX_CALL orderQuery(const WideChar* request) {
    return AnswerWide(Entry::orderQuery, request);
}
TAVORELIX_EXPORT const WideChar* TAVORELIX_CALL Refund(const WideChar* request) {
    return AnswerWide(Entry::Refund, request);
}
// The C library declares a revoke() of its own; the entry gets its exported
// name through an assembler label instead.
TAVORELIX_EXPORT const WideChar* TAVORELIX_CALL
RevokeEntry(const WideChar* request) __asm__("revoke");
// Defined under the C++ name; the label above gives its exported symbol the name revoke.
TAVORELIX_EXPORT const WideChar* TAVORELIX_CALL RevokeEntry(const WideChar* request) {
    return AnswerWide(Entry::revoke, request);
}
// The narrow entries go through AnswerNarrow; getVersionA, like getVersion, passes no request.
TAVORELIX_EXPORT const char* TAVORELIX_CALL getVersionA() {
    return AnswerNarrow(Entry::getVersionA, nullptr);
}
TAVORELIX_EXPORT const char* TAVORELIX_CALL customerScanPayA(const char* request) {
    return AnswerNarrow(Entry::customerScanPayA, request);
}
TAVORELIX_EXPORT const char* TAVORELIX_CALL orderQueryA(const char* request) {
    return AnswerNarrow(Entry::orderQueryA, request);
}
TAVORELIX_EXPORT const char* TAVORELIX_CALL revokeA(const char* request) {
    return AnswerNarrow(Entry::revokeA, request);
}
TAVORELIX_EXPORT const char* TAVORELIX_CALL merchantScanPaySyncA(const char* request) {
    return AnswerNarrow(Entry::merchantScanPaySyncA, request);
}
TAVORELIX_EXPORT const char* TAVORELIX_CALL customerScanPaySyncA(const char* request) {
    return AnswerNarrow(Entry::customerScanPaySyncA, request);
}
TAVORELIX_EXPORT const char* TAVORELIX_CALL orderQuerySyncA(const char* request) {
    return AnswerNarrow(Entry::orderQuerySyncA, request);
}
TAVORELIX_EXPORT const char* TAVORELIX_CALL RefundSyncA(const char* request) {
    return AnswerNarrow(Entry::RefundSyncA, request);
}
TAVORELIX_EXPORT const char* TAVORELIX_CALL revokeSyncA(const char* request) {
    return AnswerNarrow(Entry::revokeSyncA, request);
}
