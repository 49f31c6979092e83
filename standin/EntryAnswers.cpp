// The path of every call: canned answer, fault plan, simulation, text.
#include "EntryAnswers.h"

#include <chrono>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "CannedAnswers.h"
#include "FaultInjection.h"
#include "PlatformSupport.h"
#include "Simulator.h"
#include "TextConversion.h"

namespace tavo::simulator {

namespace {

using paylib::Entry;
using paylib::WideChar;

// Each thread's last answer, valid until that thread's next call. An
// ordinary map under a lock rather than thread_local: the library is loaded
// at run time, so thread_local would live in dynamic TLS blocks, and
// LeakSanitizer misreads those when it checks the console at exit (its
// tracer faults on them, and the console's run ends with status 1).
template <typename Text>
class PerThreadAnswers {
  public:
    const typename Text::value_type* keep(Text text) {
        std::lock_guard lock(m_mutex);
        Text& kept = m_answers[std::this_thread::get_id()];
        kept = std::move(text);
        return kept.c_str();
    }

  private:
    std::mutex m_mutex;
    std::map<std::thread::id, Text> m_answers;
};

PerThreadAnswers<std::string> g_narrowAnswers;
PerThreadAnswers<std::u16string> g_wideAnswers;

// Returned when not even an answer could be made (memory ran out); static
// so that returning it cannot fail as well.
constexpr char kLastResortNarrow[] =
    "{\n   \"resultCode\" : \"9001\",\n   \"resultMsg\" : \"the simulator cannot answer\"\n}\n";
constexpr char16_t kLastResortWide[] =
    u"{\n   \"resultCode\" : \"9001\",\n   \"resultMsg\" : \"the simulator cannot answer\"\n}\n";

// What differs between the narrow and the wide entries, by their unit.
template <typename Char>
struct TextWidthOf;

template <>
struct TextWidthOf<char> {
    using Text = std::string;
    static PerThreadAnswers<Text>& answers() { return g_narrowAnswers; }
    static const char* lastResort() { return kLastResortNarrow; }
    static Text canned(std::string bytes) { return bytes; }
    static IncomingRequest read(const char* request, std::size_t maxLength) {
        return IncomingRequest::FromNarrow(request, maxLength);
    }
    static Text answerText(const AnswerDocument& document) { return document.narrowText(); }
};

template <>
struct TextWidthOf<char16_t> {
    using Text = std::u16string;
    static PerThreadAnswers<Text>& answers() { return g_wideAnswers; }
    static const char16_t* lastResort() { return kLastResortWide; }
    // A canned wide answer is stored as its UTF-16LE bytes.
    static Text canned(const std::string& bytes) { return text::FromUtf16LeBytes(bytes); }
    static IncomingRequest read(const char16_t* request, std::size_t maxLength) {
        return IncomingRequest::FromWide(request, maxLength);
    }
    static Text answerText(const AnswerDocument& document) { return document.wideText(); }
};

const char* Environment(const char* name) { return std::getenv(name); }

// The document inside depth - 1 objects, each holding the next as "nested":
// the whole text is then depth levels deep. Written as text, since a value
// that deep would overflow the stack of any recursive writer.
template <typename Text>
Text Nested(Text document, std::int64_t depth) {
    if (depth <= 1) return document;
    const std::string_view open = "{\"nested\" : ";
    const auto levels = static_cast<std::size_t>(depth - 1);
    Text text;
    text.reserve(levels * (open.size() + 1) + document.size());
    for (std::size_t i = 0; i < levels; ++i) text.append(open.begin(), open.end());
    text += document;
    text.append(levels, typename Text::value_type('}'));
    return text;
}

struct Prepared {
    bool returnNull = false;
    AnswerDocument document;
    FaultPlan plan;
};

template <typename Reader>
Prepared Prepare(Entry entry, const Reader& readRequest) {
    const auto& info = paylib::InfoOf(entry);
    std::string problem;
    const auto plan = ReadFaultPlan(info.name, Environment, problem);
    if (!plan) return {false, AnswerDocument::Result(ResultCode::BadFaultSetting, problem), {}};
    CommitCrash(plan->crash);
    if (plan->delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(plan->delayMs));
    const bool version = info.argument == paylib::Argument::None;
    AnswerDocument document = version ? VersionDocument(info.width) : Simulate(entry, readRequest);
    // Which entry answered, so that an operator comparing variants can tell.
    document.root()["entry"] = std::string(info.name);
    FaultPlan faults = *plan;
    if (!version) faults.versionDepth = 0;  // only the version answers are nested
    return {faults.nullAnswer, std::move(document), faults};
}

template <typename Char>
const Char* Answer(Entry entry, const Char* request) {
    using Width = TextWidthOf<Char>;
    try {
        std::string canned;
        switch (FindCannedAnswer(paylib::InfoOf(entry).name, canned)) {
            case Canned::Null:
                return nullptr;
            case Canned::Answer:
                return Width::answers().keep(Width::canned(std::move(canned)));
            case Canned::None:
                break;
        }
        Prepared prepared = Prepare(
            entry, [request](std::size_t maxLength) { return Width::read(request, maxLength); });
        if (prepared.returnNull) return nullptr;
        typename Width::Text text = Width::answerText(prepared.document);
        ApplyTextFaults(prepared.plan, text);
        return Width::answers().keep(Nested(std::move(text), prepared.plan.versionDepth));
    } catch (const CrashDrillException&) {
        LetDrillExceptionOut();
    } catch (...) {
        return Width::lastResort();
    }
}

}  // namespace

const char* AnswerNarrow(Entry entry, const char* request) { return Answer(entry, request); }

const WideChar* AnswerWide(Entry entry, const WideChar* request) {
    return paylib::AsWideChars(Answer(entry, paylib::AsChar16(request)));
}

}  // namespace tavo::simulator
