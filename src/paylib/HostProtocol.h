// The messages between the console and its library host, each framed by its
// length so that no byte of a request or an answer can break the stream.
// A frame is four bytes of body length (little-endian), then the body: one
// byte of message kind and the message's own bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "EntryPoints.h"

namespace tavo::paylib::host {

// The longest body taken: room for the largest answer the stand-in can be told
// to give (256 Mi UTF-16 code units) with some to spare.
inline constexpr std::uint32_t kMaxBodyBytes = 768u * 1024u * 1024u;
inline constexpr std::size_t kHeaderBytes = 4;

// Console to host, first: the library to load (absolute path, UTF-8).
struct LoadMessage {
    std::string libraryPath;
    bool operator==(const LoadMessage&) const = default;
};

// Host to console: empty when the library loaded, else the loader's reason.
struct LoadedMessage {
    std::string failure;
    bool operator==(const LoadedMessage&) const = default;
};

// Console to host: one call. The request's bytes have no terminating zero;
// UTF-16 text travels as little-endian code units.
struct CallMessage {
    Entry entry = Entry::getVersion;
    std::optional<std::string> request;
    bool operator==(const CallMessage&) const = default;
};

enum class AnswerKind : std::uint8_t {
    Text = 0,         // bytes: the answer up to its terminating zero
    Null = 1,         // the entry returned no text
    Unavailable = 2,  // bytes: why the entry cannot be called (UTF-8)
    Fault = 3,        // bytes: what went wrong, in words; the host is done for
};

// Host to console: the call's outcome.
struct AnswerMessage {
    AnswerKind kind = AnswerKind::Null;
    std::string bytes;
    bool operator==(const AnswerMessage&) const = default;
};

// Console to host, when certifying the library: one call whose answer is
// also looked at where it lies. The host keeps the answer's address until
// the next call, for a RereadMessage.
struct ProbeMessage {
    Entry entry = Entry::getVersion;
    std::optional<std::string> request;
    bool operator==(const ProbeMessage&) const = default;
};

// Where a probed answer lies: in the library's own storage, or inside the
// request that the caller passed.
enum class AnswerStorage : std::uint8_t { Own = 0, InRequest = 1 };

// Host to console: a probe's outcome. A fault is still an AnswerMessage.
struct ProbedMessage {
    AnswerKind kind = AnswerKind::Null;  // Text, Null or Unavailable
    AnswerStorage storage = AnswerStorage::Own;
    std::string bytes;
    bool operator==(const ProbedMessage&) const = default;
};

// Console to host: read the last probed answer again, up to its terminating
// zero, at the address the entry gave. Answered with an AnswerMessage: Text,
// or Null when no probe has answered.
struct RereadMessage {
    bool operator==(const RereadMessage&) const = default;
};

// Console to host, for a concurrency drill: one entry called by as many
// threads as there are requests, one request each (all null for a version
// entry), the threads started together and each calling rounds times.
inline constexpr std::size_t kMostDrillThreads = 64;
struct DrillMessage {
    Entry entry = Entry::getVersion;
    std::uint32_t rounds = 1;
    std::vector<std::optional<std::string>> requests;
    bool operator==(const DrillMessage&) const = default;
};

// One answer of a drill, copied by its thread as soon as the entry returned,
// with the thread (the index of its request) and the round (from 0).
struct DrillAnswer {
    std::uint8_t thread = 0;
    std::uint32_t round = 0;
    AnswerKind kind = AnswerKind::Null;
    std::string bytes;
    bool operator==(const DrillAnswer&) const = default;
};

// Host to console: every answer of a drill, each thread's in the order of
// its rounds. A drill whose library crashed or hung ends the host instead.
struct DrilledMessage {
    std::vector<DrillAnswer> answers;
    bool operator==(const DrilledMessage&) const = default;
};

using Message = std::variant<LoadMessage, LoadedMessage, CallMessage, AnswerMessage, ProbeMessage,
                             ProbedMessage, RereadMessage, DrillMessage, DrilledMessage>;

// The message as one frame, header included.
std::string EncodeFrame(const Message& message);

// A call as one frame with its request (null or up to its terminating zero;
// UTF-16 as little-endian bytes) written straight into it: the frame of
// EncodeFrame(CallMessage{...}) without first copying a long request apart.
std::string EncodeCallFrame(Entry entry, const WideChar* request);
std::string EncodeCallFrame(Entry entry, const char* request);
// The same for a text answer, up to its terminating zero: the frame of
// EncodeFrame(AnswerMessage{AnswerKind::Text, ...}).
std::string EncodeTextAnswerFrame(const WideChar* text);
std::string EncodeTextAnswerFrame(const char* text);

enum class DecodeStatus { Complete, NeedMore, Malformed };

struct Decoded {
    DecodeStatus status = DecodeStatus::NeedMore;
    Message message;
    std::size_t consumed = 0;  // bytes of the frame, when complete
    // The frame's size once its header is in, while NeedMore: a reader makes
    // room for it at once instead of growing its buffer step by step.
    std::size_t frameBytes = 0;
};

// Reads the first frame in bytes. NeedMore until the whole frame is there;
// Malformed for a length over kMaxBodyBytes, an unknown kind or a body that
// does not fit its kind.
[[nodiscard]] Decoded DecodeFrame(std::string_view bytes);

// A complete call frame at the start of bytes, read in place: the request
// is a view into bytes, valid while they are. Nothing for any other frame,
// which DecodeFrame reads; a request of many megabytes is not copied apart
// just to be handed on.
struct CallInPlace {
    Entry entry = Entry::getVersion;
    std::optional<std::string_view> request;
    std::size_t consumed = 0;  // bytes of the frame
};
[[nodiscard]] std::optional<CallInPlace> ViewCallFrame(std::string_view bytes);

// When buffer holds one whole answer frame and nothing more, the answer,
// made of the buffer's own storage; buffer is then left empty. Nothing for
// anything else, which DecodeFrame reads. A long answer is not copied apart.
[[nodiscard]] std::optional<AnswerMessage> TakeWholeAnswerFrame(std::string& buffer);

// UTF-16 text up to its terminating zero as little-endian bytes, and back.
std::string WideToBytes(const WideChar* text);
std::u16string BytesToWide(std::string_view bytes);

}  // namespace tavo::paylib::host
