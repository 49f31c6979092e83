// One message at a time: the library loaded once, then call after call.
#include "HostServer.h"

#include <memory>
#include <optional>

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

// zeroFollows: the byte after the request is a zero, so a narrow request
// can be handed over where it lies.
std::string Call(DynamicPaymentLibrary& library, const paylib::host::CallInPlace& call,
                 bool zeroFollows) {
    const EntryInfo& info = InfoOf(call.entry);
    if ((info.argument == Argument::Request) != call.request.has_value()) {
        return EncodeFrame(AnswerMessage{AnswerKind::Unavailable,
                                         std::string(info.name) + " (ordinal " +
                                             std::to_string(info.ordinal) +
                                             ") cannot be called: the request does not fit it\n"});
    }
    // The answer is copied at once, up to its terminating zero, straight into
    // its frame, before anything else can call into the library.
    if (info.width == TextWidth::Utf16) {
        const std::u16string request =
            paylib::host::BytesToWide(call.request ? *call.request : std::string_view());
        const WideAnswer answer =
            library.callWide(call.entry, call.request ? AsWideChars(request.c_str()) : nullptr);
        if (!answer.called() || answer.text == nullptr) return EncodeFrame(Untold(answer));
        return paylib::host::EncodeTextAnswerFrame(answer.text);
    }
    // The narrow request needs its terminating zero: copied when another
    // frame follows it.
    std::string copy;
    if (call.request && !zeroFollows) copy = std::string(*call.request);
    const char* request = !call.request ? nullptr
                          : zeroFollows ? call.request->data()
                                        : copy.c_str();
    const NarrowAnswer answer = library.callNarrow(call.entry, request);
    if (!answer.called() || answer.text == nullptr) return EncodeFrame(Untold(answer));
    return paylib::host::EncodeTextAnswerFrame(answer.text);
}

}  // namespace

int Serve(HostChannel& channel) {
    const std::unique_ptr<LibraryLoader> loader = MakeSystemLoader();
    std::optional<DynamicPaymentLibrary> library;
    std::optional<conformance::AnswerProbe> probe;
    std::string buffer;
    for (;;) {
        // A call, the message that can be long, is read where it lies.
        if (const auto call = paylib::host::ViewCallFrame(buffer)) {
            if (!library) return kHostBadMessage;
            // A string's bytes end in a zero, so the byte after the frame is
            // readable even when nothing follows it.
            const bool zeroFollows = buffer[call->consumed] == '\0';
            const std::string reply = Call(*library, *call, zeroFollows);
            buffer.erase(0, call->consumed);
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
        } else {
            return kHostBadMessage;
        }
        if (!channel.write(reply)) return kHostCannotWrite;
    }
}

}  // namespace tavo::host
