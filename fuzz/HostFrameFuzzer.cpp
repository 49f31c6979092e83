// The host's frames from any bytes: the reader never reads past what it was
// given, and every frame it accepts is written back as exactly the bytes it
// came from. The first byte chooses: even, the rest is read as frames; odd,
// a message is built from the rest and must read back as it was built.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "HostProtocol.h"

namespace {

using namespace tavo::paylib;
using namespace tavo::paylib::host;

void ReadEveryFrame(std::string_view bytes) {
    while (!bytes.empty()) {
        const Decoded decoded = DecodeFrame(bytes);
        if (decoded.status != DecodeStatus::Complete) return;
        if (decoded.consumed == 0 || decoded.consumed > bytes.size()) std::abort();
        if (EncodeFrame(decoded.message) != bytes.substr(0, decoded.consumed)) std::abort();
        bytes.remove_prefix(decoded.consumed);
    }
}

Message BuildMessage(std::string_view bytes) {
    const auto byteAt = [&](std::size_t i) {
        return i < bytes.size() ? static_cast<std::uint8_t>(bytes[i]) : std::uint8_t{0};
    };
    const std::string rest(bytes.substr(std::min<std::size_t>(bytes.size(), 3)));
    switch (byteAt(0) % 7) {
        case 0:
            return LoadMessage{rest};
        case 1:
            return LoadedMessage{rest};
        case 2:
            return CallMessage{static_cast<Entry>(byteAt(1) % kEntries.size()),
                               byteAt(2) % 2 ? std::optional<std::string>(rest) : std::nullopt};
        case 3: {
            const auto kind = static_cast<AnswerKind>(byteAt(1) % 4);
            return AnswerMessage{kind, kind == AnswerKind::Null ? std::string() : rest};
        }
        case 4:
            return ProbeMessage{static_cast<Entry>(byteAt(1) % kEntries.size()),
                                byteAt(2) % 2 ? std::optional<std::string>(rest) : std::nullopt};
        case 5: {
            const auto kind = static_cast<AnswerKind>(byteAt(1) % 3);
            return ProbedMessage{kind, static_cast<AnswerStorage>(byteAt(2) % 2),
                                 kind == AnswerKind::Null ? std::string() : rest};
        }
        default:
            return RereadMessage{};
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (size > 0 && data[0] % 2 == 1) {
        const Message message = BuildMessage(bytes.substr(1));
        const std::string frame = EncodeFrame(message);
        const Decoded decoded = DecodeFrame(frame);
        if (decoded.status != DecodeStatus::Complete || decoded.consumed != frame.size() ||
            !(decoded.message == message)) {
            std::abort();
        }
        return 0;
    }
    ReadEveryFrame(bytes.substr(size > 0 ? 1 : 0));
    return 0;
}
