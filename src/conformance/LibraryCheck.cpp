// Judging each entry's call: the probe's outcome and the answer read again.
#include "LibraryCheck.h"

#include <cstdio>
#include <thread>

#include "JsonText.h"
#include "LibraryFaults.h"
#include "PressWarnings.h"
#include "TextConversion.h"
#include "VersionDocument.h"

namespace tavo::conformance {

namespace {

using paylib::host::AnswerKind;
using paylib::host::AnswerStorage;

// At least four hex digits: 0xD83D gives "U+D83D" and 0x41 gives "U+0041".
std::string CodePoint(unsigned value) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", value);
    return text;
}

// The first reader error, on one line.
std::string FirstLine(const std::string& text) {
    // Leading newlines are skipped before looking for the line's end. "\n\nA\nB" cuts to "\n\nA",
    // and the strip below leaves "A". Text with no further newline is kept whole.
    std::string line = text.substr(0, text.find('\n', text.find_first_not_of('\n')));
    while (!line.empty() && (line.front() == '\n' || line.front() == ' ')) line.erase(0, 1);
    return line;
}

// A check's verdict with its detail. The default, which every check starts as, is a pass with no
// detail.
struct Judgement {
    Result result = Result::Pass;
    std::string detail;
};

Judgement Fail(std::string detail) { return {Result::Fail, std::move(detail)}; }
Judgement Skip(std::string detail) { return {Result::Skip, std::move(detail)}; }

// An unpaired surrogate's place, or a character without a code page 936
// form where the console converts the answer.
Judgement JudgeWideText(paylib::Entry entry, const std::u16string& text) {
    // A high unit must be followed by a low one. D83D DE00 is stepped over as a pair, while a lone
    // DE00, or a D83D at the end, fails with its index.
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char16_t unit = text[at];
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
        const bool pairsWithNext =
            high && at + 1 < text.size() && text[at + 1] >= 0xDC00 && text[at + 1] <= 0xDFFF;
        // Steps over the low half, so it is not then taken as unpaired.
        if (pairsWithNext) {
            ++at;
        } else if (high || low) {
            return Fail("an unpaired surrogate " + CodePoint(unit) + " at code unit " +
                        std::to_string(at));
        }
    }
    // Only the version entry's UTF-16 answer goes through code page 936: the
    // version command parses it as narrow text.
    if (paylib::InfoOf(entry).argument == paylib::Argument::None && !text.empty() &&
        text::WideToNarrow(text).empty()) {
        // Only when the whole text converts to nothing does it search for the first character that
        // converts to nothing on its own.
        for (std::size_t at = 0; at < text.size(); ++at) {
            // A high unit here always starts a pair, since the loop above already failed any
            // unpaired one.
            const std::size_t units = text[at] >= 0xD800 && text[at] <= 0xDBFF ? 2 : 1;
            if (text::WideToNarrow(text.substr(at, units)).empty()) {
                return Fail(CodePoint(text[at]) + " at code unit " + std::to_string(at) +
                            " has no code page 936 form, so the version command reads an "
                            "empty text");
            }
            // Adds a pair's second unit; the loop's ++at adds the first.
            at += units - 1;
        }
    }
    // When every character converts on its own, the text passes even though the whole converted to
    // nothing.
    return {};
}

Judgement JudgeNarrowText(const std::string& bytes) {
    // Reports the offset of the first bad byte only.
    if (const auto at = record::FirstInvalidByte(bytes)) {
        return Fail("the answer is not valid code page 936 text at byte " + std::to_string(*at));
    }
    return {};
}

// The version answers as the version commands read them; the others as
// one JSON document with nothing after it.
Judgement JudgeJson(paylib::Entry entry, const std::string& bytes) {
    const paylib::EntryInfo& info = paylib::InfoOf(entry);
    const bool wide = info.width == paylib::TextWidth::Utf16;
    // Converted once for either path below; a narrow entry leaves this empty.
    const std::u16string units = wide ? text::FromUtf16LeBytes(bytes) : std::u16string();
    std::string errors;
    Json::Value value;
    // Version entries are parsed by the same lenient parser their callers use, after UTF-16 text
    // is converted to narrow.
    if (info.argument == paylib::Argument::None) {
        const std::string document = wide ? text::WideToNarrow(units) : bytes;
        if (!operations::ParseLenientlyAsCallersDo(document, value, &errors)) {
            return Fail("the version command cannot parse it: " + FirstLine(errors));
        }
        return {};
    }
    // Any other entry is made UTF-8, a narrow one being decoded for display first, and is then
    // read with the tolerant JSON reader.
    const std::string utf8 = text::Utf16ToUtf8(wide ? units : text::DecodeNarrowForDisplay(bytes));
    const support::JsonReading reading = support::ReadJson(utf8, support::kTolerantJson);
    if (!reading.value) {
        // A reader that gave up reports its message; otherwise the first line of its report is
        // used.
        return Fail("not JSON: " + (reading.error.failure == support::JsonFailure::GaveUp
                                        ? reading.error.message
                                        : FirstLine(reading.error.report)));
    }
    return {};
}

// Where two readings of the answer first part, in the entry's units.
std::string Changed(paylib::Entry entry, const std::string& first, const std::string& again) {
    // Both readings are compared in bytes, but a wide answer is reported in two-byte code units.
    const bool wide = paylib::InfoOf(entry).width == paylib::TextWidth::Utf16;
    std::size_t at = 0;
    while (at < first.size() && at < again.size() && first[at] == again[at]) ++at;
    const std::size_t unit = wide ? 2 : 1;
    // UTF-16 readings of 10 and 12 bytes that first differ at byte 6 give code unit 3 of 5 (6 code
    // units when read again). When one reading is a prefix of the other, the place is the shorter
    // length.
    return "the answer changed before the next call: " +
           std::string(wide ? "code unit " : "byte ") + std::to_string(at / unit) + " of " +
           std::to_string(first.size() / unit) + " differs (" +
           std::to_string(again.size() / unit) + (wide ? " code units" : " bytes") +
           " when read again)";
}

}  // namespace

// The name comes from kChecks; a check that is not listed there gives an empty view.
std::string_view NameOf(Check check) {
    for (const auto& [each, name] : kChecks) {
        if (each == check) return name;
    }
    return {};
}

std::string_view NameOf(Result result) {
    switch (result) {
        case Result::Pass:
            return "pass";
        case Result::Fail:
            return "fail";
        case Result::Skip:
            return "skip";
    }
    // Reached only for a value outside the three enumerators.
    return {};
}

// Turns one call and its second reading into one row for each check, in kChecks order. Every row
// carries the call's run time.
std::vector<CheckRow> JudgeEntry(paylib::Entry entry, const paylib::ProbeReply& call,
                                 const paylib::RereadReply& again) {
    const paylib::EntryInfo& info = paylib::InfoOf(entry);
    // at() indexes by the Check's value, so every Check's value must be below kChecks.size().
    std::array<Judgement, kChecks.size()> judged{};
    const auto at = [&](Check check) -> Judgement& {
        return judged[static_cast<std::size_t>(check)];
    };
    // Only checks still passing are skipped, so a verdict that is already set is kept.
    const auto skipAllBut = [&](Check kept, const std::string& why) {
        for (const auto& [check, name] : kChecks) {
            if (check != kept && at(check).result == Result::Pass) at(check) = Skip(why);
        }
    };

    // The call did not come back: Survives fails and the other checks are skipped. Bound is then
    // set back to a pass, because the sweep skipped it too.
    if (!call.fault.empty()) {
        at(Check::Survives) = Fail(call.fault);
        skipAllBut(Check::Survives, "the call did not come back");
        at(Check::Bound) = {};
    } else if (call.answer.kind == AnswerKind::Unavailable) {
        // An unavailable answer carries the binding's message in its bytes; trailing newlines are
        // dropped.
        std::string reason = call.answer.bytes;
        while (!reason.empty() && reason.back() == '\n') reason.pop_back();
        // The binding's own line names the entry, its ordinal and the file:
        // the report has those already.
        if (const auto colon = reason.find(" has no such entry: "); colon != std::string::npos) {
            // 20 is the length of " has no such entry: ", so only the text after it remains.
            reason = reason.substr(colon + 20);
        }
        at(Check::Bound) = Fail(reason);
        skipAllBut(Check::Bound, "the entry is not bound");
    } else if (call.answer.kind == AnswerKind::Null) {
        at(Check::Answers) = Fail("the entry returned a null pointer");
        for (const Check check : {Check::OwnStorage, Check::Stable, Check::Text, Check::Json}) {
            at(check) = Skip("there is no answer");
        }
    } else {
        const std::string& bytes = call.answer.bytes;
        // An entry without an argument has no request that the answer could lie in.
        if (info.argument == paylib::Argument::None) {
            at(Check::OwnStorage) = Skip("the entry takes no request");
        } else if (call.answer.storage == AnswerStorage::InRequest) {
            at(Check::OwnStorage) = Fail("the answer lies inside the request the console passed");
        }
        // The second reading may itself fault, or may be absent because it was not attempted.
        if (!again.fault.empty()) {
            at(Check::Stable) = Fail("reading the answer again ended the library: " + again.fault);
        } else if (!again.bytes) {
            at(Check::Stable) = Skip("the answer could not be read again");
        } else if (*again.bytes != bytes) {
            at(Check::Stable) = Fail(Changed(entry, bytes, *again.bytes));
        }
        // Text and Json judge the first reading's bytes, even when the second reading differed.
        at(Check::Text) = info.width == paylib::TextWidth::Utf16
                              ? JudgeWideText(entry, text::FromUtf16LeBytes(bytes))
                              : JudgeNarrowText(bytes);
        at(Check::Json) = JudgeJson(entry, bytes);
    }
    std::vector<CheckRow> rows;
    // Each detail is moved out, so judged cannot be used after this loop.
    for (const auto& [check, name] : kChecks) {
        Judgement& judgement = at(check);
        rows.push_back({entry, check, judgement.result, std::move(judgement.detail), call.ran});
    }
    return rows;
}

// Judges the entry called last, if any. It waits until kReadAgainAfter has passed since the call
// returned, then reads the answer again, so Stable sees whatever the library left there in the
// meantime.
void ProbingLibrary::judgePrevious() {
    if (!m_previous) return;
    paylib::RereadReply again;
    // Only a call that came back with text is read again; otherwise again stays default-built.
    if (m_reply.fault.empty() && m_reply.answer.kind == AnswerKind::Text) {
        // sleep_until returns at once when that time has already passed, as when the next call
        // came late.
        std::this_thread::sleep_until(m_returned + kReadAgainAfter);
        again = m_target.reread();
    }
    std::vector<CheckRow> rows = JudgeEntry(*m_previous, m_reply, again);
    // The optional callback sees each entry's rows as soon as they are judged.
    if (m_judged) m_judged(rows);
    m_rows.insert(m_rows.end(), std::make_move_iterator(rows.begin()),
                  std::make_move_iterator(rows.end()));
    // Cleared so that a second judgePrevious, such as finish right after a call, judges nothing
    // twice.
    m_previous.reset();
}

const paylib::ProbeReply& ProbingLibrary::call(paylib::Entry entry,
                                               const std::optional<std::string>& request) {
    // The previous call must be judged before probing, since the probe replaces both m_reply and
    // the request that the previous answer may lie in.
    judgePrevious();
    m_reply = m_target.probe(entry, request);
    // Marks the start of the wait before the answer is read again.
    m_returned = std::chrono::steady_clock::now();
    m_previous = entry;
    // The reference is valid only until the next call.
    return m_reply;
}

// A fault or an unavailable entry, told in either width's answer; true when
// the reply may carry a text for the caller to keep.
template <typename Answer>
bool NoteWithoutText(paylib::Entry entry, const paylib::ProbeReply& reply, Answer& answer) {
    // Used by both widths; each answer type must have the fields endedBefore, fault and
    // unavailable.
    answer.endedBefore = reply.endedBefore;
    if (!reply.fault.empty()) {
        answer.fault = reply.fault;
        // A fault fills both the raw fault and a line built from it.
        answer.unavailable = paylib::FaultLine(entry, reply.fault, reply.ran);
        return false;
    }
    if (reply.answer.kind == AnswerKind::Unavailable) {
        answer.unavailable = reply.answer.bytes;
        return false;
    }
    return true;
}

paylib::WideAnswer ProbingLibrary::callWide(paylib::Entry entry, const paylib::WideChar* request) {
    std::optional<std::string> bytes;
    // A null request stays absent; otherwise the wide string is turned into bytes.
    if (request != nullptr) bytes = paylib::host::WideToBytes(request);
    const paylib::ProbeReply& reply = call(entry, bytes);
    paylib::WideAnswer answer;
    if (NoteWithoutText(entry, reply, answer) && reply.answer.kind == AnswerKind::Text) {
        // The text points into m_wideAnswer, so it is valid only until the next wide call replaces
        // that string.
        m_wideAnswer = text::FromUtf16LeBytes(reply.answer.bytes);
        answer.text = paylib::AsWideChars(m_wideAnswer.c_str());
    }
    return answer;
}

paylib::NarrowAnswer ProbingLibrary::callNarrow(paylib::Entry entry, const char* request) {
    std::optional<std::string> bytes;
    if (request != nullptr) bytes = std::string(request);
    const paylib::ProbeReply& reply = call(entry, bytes);
    paylib::NarrowAnswer answer;
    if (NoteWithoutText(entry, reply, answer) && reply.answer.kind == AnswerKind::Text) {
        // The text points into m_narrowAnswer, so it is valid only until the next narrow call.
        m_narrowAnswer = reply.answer.bytes;
        answer.text = m_narrowAnswer.c_str();
    }
    return answer;
}

// Call once after the last call, so that call's entry is judged too. The rows are returned by copy
// and are also kept.
std::vector<CheckRow> ProbingLibrary::finish() {
    judgePrevious();
    return m_rows;
}

// Any result other than Pass or Fail is counted as skipped.
CheckCounts Count(const std::vector<CheckRow>& rows) {
    CheckCounts counts;
    for (const CheckRow& row : rows) {
        (row.result == Result::Pass   ? counts.passed
         : row.result == Result::Fail ? counts.failed
                                      : counts.skipped) += 1;
    }
    return counts;
}

}  // namespace tavo::conformance
