// Framing and reading the host's messages.
#include "HostProtocol.h"

#include <bit>
#include <cstring>
#include <initializer_list>
#include <utility>

namespace tavo::paylib::host {

namespace {

// The kind byte is the first byte of the body. The values start at 1, so a zero byte, or any byte
// past 9, matches no case in ReadBody and is Malformed.
enum class Kind : std::uint8_t {
    Load = 1,
    Loaded = 2,
    Call = 3,
    Answer = 4,
    Probe = 5,
    Probed = 6,
    Reread = 7,
    Drill = 8,
    Drilled = 9,
};

// Little-endian, the order TakeWord reads: 0x01020304 is written as the bytes 04 03 02 01.
void PutWord(std::string& bytes, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) bytes += static_cast<char>(value >> (8 * i) & 0xFF);
}

// A little-endian word at the start of rest, taken off it.
std::optional<std::uint32_t> TakeWord(std::string_view& rest) {
    // With fewer than four bytes, rest is left untouched and nothing is returned, so the caller
    // can give up at once.
    if (rest.size() < 4) return std::nullopt;
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(rest[i])) << (8 * i);
    }
    rest.remove_prefix(4);
    return value;
}

// Text that the word before it measures, taken off rest.
std::optional<std::string> TakeText(std::string_view& rest) {
    // A length word larger than what is left fails the whole text. Callers return nothing after
    // such a failure and never read rest again.
    const auto length = TakeWord(rest);
    if (!length || rest.size() < *length) return std::nullopt;
    std::string text(rest.substr(0, *length));
    rest.remove_prefix(*length);
    return text;
}

// The entry, the rounds, the count of requests, then each request: a byte
// that says whether it is there, and its measured text.
std::optional<Message> ReadDrill(std::string_view rest) {
    // The entry byte must index kEntries (0 to 14), so the cast below always names a real Entry.
    if (rest.size() < 1 || static_cast<std::uint8_t>(rest[0]) >= kEntries.size()) {
        return std::nullopt;
    }
    DrillMessage drill;
    drill.entry = static_cast<Entry>(static_cast<std::uint8_t>(rest[0]));
    rest.remove_prefix(1);
    const auto rounds = TakeWord(rest);
    const auto count = TakeWord(rest);
    // A drill needs from one thread up to kMostDrillThreads. Rounds is taken as given, zero
    // included.
    if (!rounds || !count || *count == 0 || *count > kMostDrillThreads) return std::nullopt;
    drill.rounds = *rounds;
    for (std::uint32_t i = 0; i < *count; ++i) {
        // The presence byte must be 0 or 1. An absent request still adds an empty slot, so each
        // thread's index stays equal to its request's position.
        if (rest.empty() || static_cast<std::uint8_t>(rest[0]) > 1) return std::nullopt;
        const bool present = rest[0] == 1;
        rest.remove_prefix(1);
        if (!present) {
            drill.requests.emplace_back();
            continue;
        }
        auto request = TakeText(rest);
        if (!request) return std::nullopt;
        drill.requests.emplace_back(std::move(*request));
    }
    // Bytes left after the last request make the body Malformed, so a body reads back as exactly
    // one DrillMessage.
    if (!rest.empty()) return std::nullopt;
    return drill;
}

std::optional<Message> ReadDrilled(std::string_view rest) {
    // Each answer must be present in full, so a count larger than the body can hold fails as soon
    // as the bytes run out.
    const auto count = TakeWord(rest);
    if (!count) return std::nullopt;
    DrilledMessage drilled;
    for (std::uint32_t i = 0; i < *count; ++i) {
        if (rest.empty()) return std::nullopt;
        DrillAnswer answer;
        answer.thread = static_cast<std::uint8_t>(rest[0]);
        rest.remove_prefix(1);
        const auto round = TakeWord(rest);
        // The answer kind may be anything up to Fault, the largest AnswerKind.
        if (!round || rest.empty() ||
            static_cast<std::uint8_t>(rest[0]) > static_cast<std::uint8_t>(AnswerKind::Fault))
            return std::nullopt;
        answer.round = *round;
        answer.kind = static_cast<AnswerKind>(static_cast<std::uint8_t>(rest[0]));
        rest.remove_prefix(1);
        auto bytes = TakeText(rest);
        if (!bytes) return std::nullopt;
        answer.bytes = std::move(*bytes);
        drilled.answers.push_back(std::move(answer));
    }
    if (!rest.empty()) return std::nullopt;
    return drilled;
}

// An entry byte, a byte that says whether a request follows, the request;
// read in place.
std::optional<std::pair<Entry, std::optional<std::string_view>>> ReadCallInPlace(
    std::string_view rest) {
    // The body needs at least two bytes: an entry byte in range, then a presence byte of 0 or 1.
    if (rest.size() < 2 || static_cast<std::uint8_t>(rest[0]) >= kEntries.size() ||
        static_cast<std::uint8_t>(rest[1]) > 1)
        return std::nullopt;
    const auto entry = static_cast<Entry>(static_cast<std::uint8_t>(rest[0]));
    // A present request has no length word. It is every byte after the two lead bytes, possibly
    // none, seen as a view into the caller's bytes.
    if (static_cast<std::uint8_t>(rest[1]) == 1) return std::pair{entry, rest.substr(2)};
    // An absent request must end the body, so any byte after a presence byte of 0 is Malformed.
    if (rest.size() != 2) return std::nullopt;
    return std::pair{entry, std::optional<std::string_view>()};
}

// The view is copied, so the message owns its request and outlives the frame.
std::optional<std::pair<Entry, std::optional<std::string>>> ReadCall(std::string_view rest) {
    const auto call = ReadCallInPlace(rest);
    if (!call) return std::nullopt;
    if (!call->second) return std::pair{call->first, std::optional<std::string>()};
    return std::pair{call->first, std::optional<std::string>(std::string(*call->second))};
}

// The body's length from a frame's header, when the header is in.
std::optional<std::uint32_t> BodyLength(std::string_view bytes) {
    // The header is the whole four-byte little-endian length. With fewer bytes, the header itself
    // is not in yet.
    if (bytes.size() < kHeaderBytes) return std::nullopt;
    std::uint32_t length = 0;
    for (std::size_t i = 0; i < kHeaderBytes; ++i) {
        length |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[i])) << (8 * i);
    }
    return length;
}

// The header's length is filled in last, so the body is written once, in
// place, and a long text is copied into the frame once.
struct FrameWriter {
    // The header starts as four zero bytes, so bytes.size() minus kHeaderBytes is always the
    // length of the body written so far.
    std::string bytes = std::string(kHeaderBytes, '\0');
    void byte(std::uint8_t value) { bytes += static_cast<char>(value); }
    void text(std::string_view value) {
        bytes.reserve(bytes.size() + value.size());  // exactly, not doubled
        bytes.append(value);
    }
    std::string finish() && {
        // Example: a Reread frame has a one-byte body, so its bytes are 01 00 00 00 07.
        const auto length = static_cast<std::uint32_t>(bytes.size() - kHeaderBytes);
        for (std::size_t i = 0; i < kHeaderBytes; ++i) {
            bytes[i] = static_cast<char>(length >> (8 * i) & 0xFF);
        }
        return std::move(bytes);
    }
};

void WriteUnits(const WideChar* text, std::size_t units, char* bytes) {
    // On a little-endian host the WideChar units are already in wire order and are copied whole.
    // Elsewhere each unit is written low byte first.
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(bytes, text, units * 2);
    } else {
        for (std::size_t i = 0; i < units; ++i) {
            const auto value = static_cast<std::uint16_t>(text[i]);
            bytes[2 * i] = static_cast<char>(value & 0xFF);
            bytes[2 * i + 1] = static_cast<char>(value >> 8);
        }
    }
}

// The frame of a body that is its leading bytes, then size bytes that write
// fills in.
template <typename Write>
std::string BodyFrame(std::initializer_list<std::uint8_t> lead, std::size_t size, Write&& write) {
    FrameWriter frame;
    // A single reservation covers the header, the lead bytes and the payload, so the frame does
    // not have to grow while it is built.
    frame.bytes.reserve(kHeaderBytes + lead.size() + size);
    for (const std::uint8_t value : lead) frame.byte(value);
    // The payload starts at this offset: the header plus the lead bytes, 4 + 3 = 7 for a call.
    const std::size_t at = frame.bytes.size();
    // Written straight into the frame, never filled first. The length is
    // the one asked for: GCC 12's library hands the operation the capacity.
    frame.bytes.resize_and_overwrite(at + size, [&](char* bytes, std::size_t) {
        if (size > 0) write(bytes + at);  // a null request has nothing to copy
        // Returning at + size keeps the header and lead bytes already written and makes the
        // payload exactly size bytes long.
        return at + size;
    });
    return std::move(frame).finish();
}

std::uint8_t ByteAt(std::string_view bytes, std::size_t index) {
    return static_cast<std::uint8_t>(bytes[index]);
}

// The body comes without its header. An empty body has no kind byte and is Malformed.
std::optional<Message> ReadBody(std::string_view body) {
    if (body.empty()) return std::nullopt;
    const std::string_view rest = body.substr(1);
    switch (static_cast<Kind>(ByteAt(body, 0))) {
        case Kind::Load:
            // Load and Loaded take the rest of the body as their text, with no length word; an
            // empty text is allowed.
            return LoadMessage{std::string(rest)};
        case Kind::Loaded:
            return LoadedMessage{std::string(rest)};
        case Kind::Call: {
            auto call = ReadCall(rest);
            if (!call) return std::nullopt;
            return CallMessage{call->first, std::move(call->second)};
        }
        case Kind::Probe: {
            auto call = ReadCall(rest);
            if (!call) return std::nullopt;
            return ProbeMessage{call->first, std::move(call->second)};
        }
        case Kind::Probed: {
            // Probed needs both its kind byte and its storage byte. The kind may go only up to
            // Unavailable, because a fault travels as an AnswerMessage.
            if (rest.size() < 2 ||
                ByteAt(rest, 0) > static_cast<std::uint8_t>(AnswerKind::Unavailable) ||
                ByteAt(rest, 1) > static_cast<std::uint8_t>(AnswerStorage::InRequest))
                return std::nullopt;
            const auto kind = static_cast<AnswerKind>(ByteAt(rest, 0));
            // A Null answer carries no bytes, so anything after the two lead bytes is Malformed.
            // EncodeFrame writes nothing there for Null.
            if (kind == AnswerKind::Null && rest.size() != 2) return std::nullopt;
            return ProbedMessage{kind, static_cast<AnswerStorage>(ByteAt(rest, 1)),
                                 std::string(rest.substr(2))};
        }
        case Kind::Reread:
            // Reread is the kind byte alone.
            if (!rest.empty()) return std::nullopt;
            return RereadMessage{};
        case Kind::Drill:
            return ReadDrill(rest);
        case Kind::Drilled:
            return ReadDrilled(rest);
        case Kind::Answer: {
            if (rest.empty() || ByteAt(rest, 0) > static_cast<std::uint8_t>(AnswerKind::Fault))
                return std::nullopt;
            const auto kind = static_cast<AnswerKind>(ByteAt(rest, 0));
            if (kind == AnswerKind::Null && rest.size() != 1) return std::nullopt;
            return AnswerMessage{kind, std::string(rest.substr(1))};
        }
    }
    // A kind byte outside Kind's values falls through the switch to here.
    return std::nullopt;
}

}  // namespace

// Each alternative is written as its kind byte, then its fields in the order ReadBody reads them.
// A text that ends the body has no length word; texts inside Drill and Drilled each get one from
// PutWord.
std::string EncodeFrame(const Message& message) {
    FrameWriter body;
    if (const auto* load = std::get_if<LoadMessage>(&message)) {
        body.byte(static_cast<std::uint8_t>(Kind::Load));
        body.text(load->libraryPath);
    } else if (const auto* loaded = std::get_if<LoadedMessage>(&message)) {
        body.byte(static_cast<std::uint8_t>(Kind::Loaded));
        body.text(loaded->failure);
    } else if (const auto* call = std::get_if<CallMessage>(&message)) {
        body.byte(static_cast<std::uint8_t>(Kind::Call));
        body.byte(static_cast<std::uint8_t>(call->entry));
        // The presence byte tells a null request (byte 0, nothing after it) from an empty one
        // (byte 1, no bytes after it).
        body.byte(call->request ? 1 : 0);
        if (call->request) body.text(*call->request);
    } else if (const auto* probe = std::get_if<ProbeMessage>(&message)) {
        body.byte(static_cast<std::uint8_t>(Kind::Probe));
        body.byte(static_cast<std::uint8_t>(probe->entry));
        body.byte(probe->request ? 1 : 0);
        if (probe->request) body.text(*probe->request);
    } else if (const auto* probed = std::get_if<ProbedMessage>(&message)) {
        body.byte(static_cast<std::uint8_t>(Kind::Probed));
        body.byte(static_cast<std::uint8_t>(probed->kind));
        body.byte(static_cast<std::uint8_t>(probed->storage));
        if (probed->kind != AnswerKind::Null) body.text(probed->bytes);
    } else if (std::holds_alternative<RereadMessage>(message)) {
        body.byte(static_cast<std::uint8_t>(Kind::Reread));
    } else if (const auto* drill = std::get_if<DrillMessage>(&message)) {
        body.byte(static_cast<std::uint8_t>(Kind::Drill));
        body.byte(static_cast<std::uint8_t>(drill->entry));
        // PutWord writes straight into body.bytes. finish only fills in the header, so bytes
        // written directly and through the writer stay in order.
        PutWord(body.bytes, drill->rounds);
        PutWord(body.bytes, static_cast<std::uint32_t>(drill->requests.size()));
        for (const std::optional<std::string>& request : drill->requests) {
            body.byte(request ? 1 : 0);
            if (!request) continue;
            // Requests inside a drill carry their length, unlike a call's request, because more
            // data follows each one.
            PutWord(body.bytes, static_cast<std::uint32_t>(request->size()));
            body.text(*request);
        }
    } else if (const auto* drilled = std::get_if<DrilledMessage>(&message)) {
        body.byte(static_cast<std::uint8_t>(Kind::Drilled));
        PutWord(body.bytes, static_cast<std::uint32_t>(drilled->answers.size()));
        for (const DrillAnswer& answer : drilled->answers) {
            body.byte(answer.thread);
            PutWord(body.bytes, answer.round);
            body.byte(static_cast<std::uint8_t>(answer.kind));
            PutWord(body.bytes, static_cast<std::uint32_t>(answer.bytes.size()));
            body.text(answer.bytes);
        }
    } else {
        // Every other alternative was matched above, so AnswerMessage is the only one left.
        const auto& answer = std::get<AnswerMessage>(message);
        body.byte(static_cast<std::uint8_t>(Kind::Answer));
        body.byte(static_cast<std::uint8_t>(answer.kind));
        if (answer.kind != AnswerKind::Null) body.text(answer.bytes);
    }
    return std::move(body).finish();
}

Decoded DecodeFrame(std::string_view bytes) {
    // With fewer than four bytes, the result is the default Decoded: NeedMore, with frameBytes 0
    // because the size is not known yet.
    const std::optional<std::uint32_t> length = BodyLength(bytes);
    if (!length) return {};
    // An oversized length is refused from the header alone, before any of the body is waited for.
    if (*length > kMaxBodyBytes) return {DecodeStatus::Malformed, {}, 0, 0};
    // BodyLength has ensured at least kHeaderBytes, so this subtraction cannot wrap. Example: a
    // header of 10 with 9 body bytes in gives NeedMore and frameBytes 14.
    if (bytes.size() - kHeaderBytes < *length) {
        return {DecodeStatus::NeedMore, {}, 0, kHeaderBytes + *length};
    }
    // Bytes past this frame are not read. consumed tells the caller where the next frame begins.
    auto message = ReadBody(bytes.substr(kHeaderBytes, *length));
    if (!message) return {DecodeStatus::Malformed, {}, 0, 0};
    return {DecodeStatus::Complete, *std::move(message), kHeaderBytes + *length, 0};
}

std::optional<CallInPlace> ViewCallFrame(std::string_view bytes) {
    const std::optional<std::uint32_t> length = BodyLength(bytes);
    // A zero length is refused before the kind byte is read, because that byte would lie outside
    // the body. A partial frame also gives nothing here rather than NeedMore, so its status comes
    // from DecodeFrame.
    if (!length || *length > kMaxBodyBytes || *length == 0 ||
        bytes.size() - kHeaderBytes < *length ||
        static_cast<Kind>(ByteAt(bytes, kHeaderBytes)) != Kind::Call)
        return std::nullopt;
    // The view leaves out the kind byte and stops at the end of the body, so bytes of a following
    // frame never join the request.
    const auto call = ReadCallInPlace(bytes.substr(kHeaderBytes + 1, *length - 1));
    if (!call) return std::nullopt;
    return CallInPlace{call->first, call->second, kHeaderBytes + *length};
}

std::string EncodeCallFrame(Entry entry, const WideChar* request) {
    // A null request gives zero units and a presence byte of 0, so write is never called with it.
    // A three-unit UTF-16 request fills 6 body bytes.
    const std::size_t units = request ? std::char_traits<WideChar>::length(request) : 0;
    return BodyFrame({static_cast<std::uint8_t>(Kind::Call), static_cast<std::uint8_t>(entry),
                      static_cast<std::uint8_t>(request != nullptr ? 1 : 0)},
                     units * 2, [&](char* bytes) { WriteUnits(request, units, bytes); });
}

std::string EncodeCallFrame(Entry entry, const char* request) {
    const std::size_t size = request ? std::char_traits<char>::length(request) : 0;
    return BodyFrame({static_cast<std::uint8_t>(Kind::Call), static_cast<std::uint8_t>(entry),
                      static_cast<std::uint8_t>(request != nullptr ? 1 : 0)},
                     size, [&](char* bytes) { std::memcpy(bytes, request, size); });
}

std::optional<AnswerMessage> TakeWholeAnswerFrame(std::string& buffer) {
    const std::optional<std::uint32_t> length = BodyLength(buffer);
    // The six lead bytes are the four header bytes, the Answer kind byte and the answer-kind byte.
    constexpr std::size_t kLeadBytes = kHeaderBytes + 2;  // the header, the kinds
    // The buffer must hold exactly one frame. An extra byte, a short frame or any other kind
    // leaves buffer untouched.
    if (!length || *length > kMaxBodyBytes || buffer.size() != kHeaderBytes + *length ||
        buffer.size() < kLeadBytes ||
        static_cast<Kind>(ByteAt(buffer, kHeaderBytes)) != Kind::Answer ||
        ByteAt(buffer, kHeaderBytes + 1) > static_cast<std::uint8_t>(AnswerKind::Fault))
        return std::nullopt;
    const auto kind = static_cast<AnswerKind>(ByteAt(buffer, kHeaderBytes + 1));
    // A Null answer with trailing bytes is refused here just as ReadBody refuses it.
    if (kind == AnswerKind::Null && buffer.size() != kLeadBytes) return std::nullopt;
    // Erasing the lead bytes moves the answer to the front of the same storage. The exchange then
    // moves that string into the answer and leaves buffer empty.
    buffer.erase(0, kLeadBytes);
    return AnswerMessage{kind, std::exchange(buffer, std::string())};
}

std::string EncodeTextAnswerFrame(const WideChar* text) {
    // text must not be null here; its length is counted up to the terminating zero, which is not
    // sent.
    const std::size_t units = std::char_traits<WideChar>::length(text);
    return BodyFrame(
        {static_cast<std::uint8_t>(Kind::Answer), static_cast<std::uint8_t>(AnswerKind::Text)},
        units * 2, [&](char* bytes) { WriteUnits(text, units, bytes); });
}

std::string EncodeTextAnswerFrame(const char* text) {
    const std::size_t size = std::char_traits<char>::length(text);
    return BodyFrame(
        {static_cast<std::uint8_t>(Kind::Answer), static_cast<std::uint8_t>(AnswerKind::Text)},
        size, [&](char* bytes) { std::memcpy(bytes, text, size); });
}

std::string WideToBytes(const WideChar* text) {
    const std::size_t units = std::char_traits<WideChar>::length(text);
    std::string bytes;
    // These bytes are in the same order WriteUnits gives a Text answer frame, so they match that
    // frame's answer bytes for the same text.
    bytes.resize_and_overwrite(units * 2, [&](char* out, std::size_t) {
        WriteUnits(text, units, out);
        return units * 2;
    });
    return bytes;
}

std::u16string BytesToWide(std::string_view bytes) {
    // A last odd byte is no unit and is dropped.
    std::u16string text;
    // Example: five bytes give two units, and the fifth byte is dropped.
    const std::size_t size = bytes.size() / 2;
    text.resize_and_overwrite(size, [&](char16_t* units, std::size_t) {
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(units, bytes.data(), size * 2);
        } else {
            for (std::size_t i = 0; i < size; ++i) {
                units[i] =
                    static_cast<char16_t>(ByteAt(bytes, 2 * i) | ByteAt(bytes, 2 * i + 1) << 8);
            }
        }
        return size;
    });
    return text;
}

}  // namespace tavo::paylib::host
