// One message at a time: the library loaded once, then call after call.
#include "HostServer.h"

#include <bit>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "AnswerProbe.h"
#include "DynamicPaymentLibrary.h"
#include "HostProtocol.h"
#include "SystemText.h"

namespace tavo::host {

namespace {

using namespace paylib;
using paylib::host::AnswerKind;
using paylib::host::AnswerMessage;
using paylib::host::EncodeFrame;

// The answer of a call that gave no text: a fault, an entry it could not
// call, or null.
template <typename Answer>
AnswerMessage Untold(const Answer& answer) {
    if (!answer.fault.empty()) return {AnswerKind::Fault, answer.fault};
    if (!answer.called()) return {AnswerKind::Unavailable, answer.unavailable};
    return {AnswerKind::Null, {}};
}

// Calls the library with the call at the start of buffer, then removes the
// call's frame from the buffer. A request is handed over where it lies when
// the frame is all the buffer holds: a narrow one ends in the string's own
// terminating zero; UTF-16 units are moved to the buffer's start, where
// they are aligned, and a zero unit is put after them. A request of many
// megabytes is then not copied again.
std::string Call(DynamicPaymentLibrary& library, const paylib::host::CallInPlace& call,
                 std::string& buffer) {
    const EntryInfo& info = InfoOf(call.entry);
    const bool inPlace = call.consumed == buffer.size();
    struct Consumed {
        std::string& buffer;
        std::size_t frameBytes;
        bool all;
        ~Consumed() { all ? buffer.clear() : static_cast<void>(buffer.erase(0, frameBytes)); }
    } consumed{buffer, call.consumed, inPlace};
    if ((info.argument == Argument::Request) != call.request.has_value()) {
        return EncodeFrame(AnswerMessage{AnswerKind::Unavailable,
                                         std::string(info.name) + " (ordinal " +
                                             std::to_string(info.ordinal) +
                                             ") cannot be called: the request does not fit it\n"});
    }
    // The answer is copied at once, up to its terminating zero, straight into
    // its frame, before anything else can call into the library.
    if (info.width == TextWidth::Utf16) {
        std::u16string copy;
        const WideChar* request = nullptr;
        if (call.request && inPlace && std::endian::native == std::endian::little) {
            const auto at = static_cast<std::size_t>(call.request->data() - buffer.data());
            const std::size_t units = call.request->size() / 2;  // an odd byte is no unit
            buffer.erase(0, at);
            buffer.resize(2 * units);
            buffer.append(2, '\0');
            request = reinterpret_cast<const WideChar*>(buffer.data());
        } else if (call.request) {
            copy = paylib::host::BytesToWide(*call.request);
            request = AsWideChars(copy.c_str());
        }
        const WideAnswer answer = library.callWide(call.entry, request);
        if (!answer.called() || answer.text == nullptr) return EncodeFrame(Untold(answer));
        return paylib::host::EncodeTextAnswerFrame(answer.text);
    }
    std::string copy;
    const char* request = nullptr;
    if (call.request && inPlace) {
        request = call.request->data();  // the string's terminating zero follows it
    } else if (call.request) {
        copy = std::string(*call.request);
        request = copy.c_str();
    }
    const NarrowAnswer answer = library.callNarrow(call.entry, request);
    if (!answer.called() || answer.text == nullptr) return EncodeFrame(Untold(answer));
    return paylib::host::EncodeTextAnswerFrame(answer.text);
}

// One thread's calls of a drill: each answer copied as soon as the entry
// returned, before this thread calls again, as a caller on it would.
std::vector<paylib::host::DrillAnswer> DrillCalls(DynamicPaymentLibrary& library,
                                                  const paylib::host::DrillMessage& drill,
                                                  std::size_t thread) {
    const EntryInfo& info = InfoOf(drill.entry);
    const std::optional<std::string>& given = drill.requests[thread];
    const std::u16string wide = given && info.width == TextWidth::Utf16
                                    ? paylib::host::BytesToWide(*given)
                                    : std::u16string();
    std::vector<paylib::host::DrillAnswer> answers;
    for (std::uint32_t round = 0; round < drill.rounds; ++round) {
        paylib::host::DrillAnswer told{
            static_cast<std::uint8_t>(thread), round, AnswerKind::Null, {}};
        AnswerMessage answer;
        if (info.width == TextWidth::Utf16) {
            const WideAnswer called =
                library.callWide(drill.entry, given ? AsWideChars(wide.c_str()) : nullptr);
            answer = called.called() && called.text != nullptr
                         ? AnswerMessage{AnswerKind::Text, paylib::host::WideToBytes(called.text)}
                         : Untold(called);
        } else {
            const NarrowAnswer called =
                library.callNarrow(drill.entry, given ? given->c_str() : nullptr);
            answer = called.called() && called.text != nullptr
                         ? AnswerMessage{AnswerKind::Text, std::string(called.text)}
                         : Untold(called);
        }
        told.kind = answer.kind;
        told.bytes = std::move(answer.bytes);
        answers.push_back(std::move(told));
    }
    return answers;
}

// The drill's threads, started together: none calls before every one of
// them is running, so that their calls overlap from the first.
std::string Drill(DynamicPaymentLibrary& library, const paylib::host::DrillMessage& drill) {
    const EntryInfo& info = InfoOf(drill.entry);
    for (const std::optional<std::string>& request : drill.requests) {
        if ((info.argument == Argument::Request) != request.has_value()) {
            return EncodeFrame(AnswerMessage{
                AnswerKind::Unavailable,
                std::string(info.name) + " cannot be drilled: a request does not fit it\n"});
        }
    }
    const std::size_t count = drill.requests.size();
    std::vector<std::vector<paylib::host::DrillAnswer>> answers(count);
    std::mutex mutex;
    std::condition_variable ready;
    std::size_t waiting = 0;
    {
        std::vector<std::jthread> threads;
        threads.reserve(count);
        for (std::size_t thread = 0; thread < count; ++thread) {
            threads.emplace_back([&, thread] {
                {
                    std::unique_lock lock(mutex);
                    ++waiting;
                    ready.notify_all();
                    ready.wait(lock, [&] { return waiting == count; });
                }
                answers[thread] = DrillCalls(library, drill, thread);
            });
        }
    }  // every thread joined
    paylib::host::DrilledMessage drilled;
    for (std::vector<paylib::host::DrillAnswer>& own : answers) {
        for (paylib::host::DrillAnswer& answer : own) drilled.answers.push_back(std::move(answer));
    }
    return EncodeFrame(drilled);
}

}  // namespace

int Serve(HostChannel& channel) {
    const std::unique_ptr<LibraryLoader> loader = MakeSystemLoader();
    std::optional<DynamicPaymentLibrary> library;
    std::optional<AnswerProbe> probe;
    std::string buffer;
    for (;;) {
        // A call, the message that can be long, is read where it lies.
        if (const auto call = paylib::host::ViewCallFrame(buffer)) {
            if (!library) return kHostBadMessage;
            const std::string reply = Call(*library, *call, buffer);
            if (!channel.write(reply)) return kHostCannotWrite;
            continue;
        }
        const paylib::host::Decoded decoded = paylib::host::DecodeFrame(buffer);
        if (decoded.status == paylib::host::DecodeStatus::Malformed) return kHostBadMessage;
        if (decoded.status == paylib::host::DecodeStatus::NeedMore) {
            if (decoded.frameBytes > buffer.capacity()) buffer.reserve(decoded.frameBytes);
            if (!channel.read(buffer)) return kHostDone;
            continue;
        }
        buffer.erase(0, decoded.consumed);
        std::string reply;
        if (const auto* load = std::get_if<paylib::host::LoadMessage>(&decoded.message)) {
            if (library) return kHostBadMessage;
            library.emplace(text::PathFromUtf8(load->libraryPath), *loader);
            reply = paylib::host::EncodeFrame(paylib::host::LoadedMessage{library->loadFailure()});
        } else if (const auto* asked = std::get_if<paylib::host::ProbeMessage>(&decoded.message)) {
            if (!library) return kHostBadMessage;
            if (!probe) probe.emplace(*library);
            const ProbeReply probed = probe->probe(asked->entry, asked->request);
            reply = paylib::host::EncodeFrame(
                probed.fault.empty()
                    ? paylib::host::Message(probed.answer)
                    : paylib::host::Message(AnswerMessage{AnswerKind::Fault, probed.fault}));
        } else if (std::holds_alternative<paylib::host::RereadMessage>(decoded.message)) {
            if (!library) return kHostBadMessage;
            const RereadReply again = probe ? probe->reread() : RereadReply{};
            reply = paylib::host::EncodeFrame(again.bytes
                                                  ? AnswerMessage{AnswerKind::Text, *again.bytes}
                                                  : AnswerMessage{AnswerKind::Null, {}});
        } else if (const auto* drill = std::get_if<paylib::host::DrillMessage>(&decoded.message)) {
            if (!library) return kHostBadMessage;
            reply = Drill(*library, *drill);
        } else {
            return kHostBadMessage;
        }
        if (!channel.write(reply)) return kHostCannotWrite;
    }
}

}  // namespace tavo::host
