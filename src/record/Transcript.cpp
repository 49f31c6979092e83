// Writing transcript lines.
#include "Transcript.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <random>
#include <string_view>
#include <vector>

#include "Base64.h"
#include "TextConversion.h"

namespace tavo::record {

namespace {

// The short escapes of JSON; any other byte below 0x20 is written \u00xx.
char ShortEscape(unsigned char c) {
    switch (c) {
        case '"':
            return '"';
        case '\\':
            return '\\';
        case '\b':
            return 'b';
        case '\f':
            return 'f';
        case '\n':
            return 'n';
        case '\r':
            return 'r';
        case '\t':
            return 't';
        default:
            return 0;
    }
}

bool NeedsEscape(unsigned char c) { return c < 0x20 || c == '"' || c == '\\'; }

std::size_t EscapedSize(unsigned char c) {
    if (!NeedsEscape(c)) return 1;
    return ShortEscape(c) != 0 ? 2 : 6;
}

// UTF-8 as the inside of a JSON string, as JsonCpp's writer with emitUTF8
// escapes it: the quote, the backslash and the control characters; '/',
// DEL and every byte above 0x7F as they stand.
void AppendEscaped(std::string& out, std::string_view utf8) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::size_t from = 0;
    for (std::size_t at = 0; at < utf8.size(); ++at) {
        const auto c = static_cast<unsigned char>(utf8[at]);
        if (!NeedsEscape(c)) continue;
        out.append(utf8.substr(from, at - from));
        out += '\\';
        if (const char escape = ShortEscape(c); escape != 0) {
            out += escape;
        } else {
            out += "u00";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
        from = at + 1;
    }
    out.append(utf8.substr(from));
}

std::size_t EscapedSize(std::string_view utf8) {
    std::size_t size = 0;
    for (const char c : utf8) size += EscapedSize(static_cast<unsigned char>(c));
    return size;
}

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The escaped UTF-8 size of UTF-16 text as Utf16ToUtf8 converts it: a
// pair is four bytes, an unpaired surrogate three (U+FFFD).
std::size_t EscapedSize(std::u16string_view text) {
    std::size_t size = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char16_t unit = text[at];
        if (unit < 0x80) {
            size += EscapedSize(static_cast<unsigned char>(unit));
        } else if (unit < 0x800) {
            size += 2;
        } else if (IsHighSurrogate(unit) && at + 1 < text.size() && IsLowSurrogate(text[at + 1])) {
            size += 4;
            ++at;
        } else {
            size += 3;
        }
    }
    return size;
}

// UTF-16 text converted and escaped piece by piece, so that a long text is
// never held whole as UTF-8 beside the line.
void AppendEscaped(std::string& out, std::u16string_view text) {
    std::string piece;
    text::ForEachUtf8Piece(text, piece, [&](std::string_view utf8) { AppendEscaped(out, utf8); });
}

// The answer's text for its line: the output box, or a long answer's bytes
// made into it again a piece at a time (see ForEachPieceOfAnswerText).
class AnswerPieces {
  public:
    explicit AnswerPieces(std::u16string_view whole) : m_whole(whole) {}
    AnswerPieces(const std::string& bytes, paylib::TextWidth width)
        : m_bytes(&bytes), m_width(width) {}
    template <typename Use>
    void forEach(Use&& use) const {
        if (m_bytes == nullptr) {
            use(m_whole);
            return;
        }
        ForEachPieceOfAnswerText(*m_bytes, m_width, use);
    }
    // What the line needs room for, in one pass over the pieces: its code
    // units (for the base64 of their bytes) and their escaped UTF-8.
    struct Sizes {
        std::size_t units = 0;
        std::size_t escaped = 0;
    };
    [[nodiscard]] Sizes sizes() const;

  private:
    std::u16string_view m_whole;
    const std::string* m_bytes = nullptr;
    paylib::TextWidth m_width = paylib::TextWidth::Utf16;
};

AnswerPieces::Sizes AnswerPieces::sizes() const {
    Sizes sizes;
    forEach([&](std::u16string_view piece) {
        sizes.units += piece.size();
        sizes.escaped += EscapedSize(piece);
    });
    return sizes;
}

// One JSON object written straight into one string, byte for byte as
// JsonCpp's compact writer writes a Json::Value: the members must come in
// the order of their names, as JsonCpp's map keeps them. A transcript line
// holds an answer several times over (base64 of its UTF-16 form, its bytes,
// its text); building the value and then writing it held each of those
// twice or three times more.
class JsonLine {
  public:
    explicit JsonLine(std::size_t size) {
        m_text.reserve(size);
        m_text += '{';
    }
    void null(std::string_view key) { name(key) += "null"; }
    void boolean(std::string_view key, bool value) { name(key) += value ? "true" : "false"; }
    void integer(std::string_view key, std::int64_t value) { name(key) += std::to_string(value); }
    template <typename Text>
    void text(std::string_view key, Text value) {
        name(key) += '"';
        AppendEscaped(m_text, value);
        m_text += '"';
    }
    void base64(std::string_view key, std::string_view bytes) {
        name(key) += '"';
        AppendBase64(m_text, bytes);
        m_text += '"';
    }
    void base64OfUtf16Le(std::string_view key, const AnswerPieces& answer) {
        name(key) += '"';
        Base64Appender appender(m_text);
        answer.forEach([&](std::u16string_view piece) { appender.addUtf16Le(piece); });
        appender.finish();
        m_text += '"';
    }
    void text(std::string_view key, const AnswerPieces& answer) {
        name(key) += '"';
        answer.forEach([&](std::u16string_view piece) { AppendEscaped(m_text, piece); });
        m_text += '"';
    }
    template <typename Texts>
    void texts(std::string_view key, const Texts& values) {
        name(key) += '[';
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (i > 0) m_text += ',';
            m_text += '"';
            AppendEscaped(m_text, values[i]);
            m_text += '"';
        }
        m_text += ']';
    }
    std::string finish() && {
        m_text += "}\n";
        return std::move(m_text);
    }

  private:
    std::string& name(std::string_view key) {
        if (m_text.size() > 1) m_text += ',';
        m_text += '"';
        m_text += key;
        m_text += "\":";
        return m_text;
    }
    std::string m_text;
};

std::string MaskedRequest(const SecretMasker& masker, const std::string& bytes,
                          paylib::TextWidth width) {
    if (width == paylib::TextWidth::Narrow) return masker.maskRequest(bytes);
    return text::ToUtf16LeBytes(masker.maskRequest(text::FromUtf16LeBytes(bytes)));
}

// The request as the transcript's reader sees it: a narrow request decoded
// as a window shows narrow text, so that a byte that is no code page 936
// text still leaves the rest readable.
std::u16string RequestText(const std::string& maskedBytes, paylib::TextWidth width) {
    if (width == paylib::TextWidth::Narrow) return text::DecodeNarrowForDisplay(maskedBytes);
    return text::FromUtf16LeBytes(maskedBytes);
}

// A text that holds no secret, the common case, is used where it lies;
// only one that holds one is copied to be masked.
std::u16string_view MaskedWide(const SecretMasker& masker, std::u16string_view text,
                               std::u16string& storage) {
    if (!masker.occursInWide(text)) return text;
    storage = masker.maskWide(std::u16string(text));
    return storage;
}

std::string_view MaskedAnswerBytes(const SecretMasker& masker, const std::string& bytes,
                                   paylib::TextWidth width, std::string& storage) {
    if (width == paylib::TextWidth::Narrow) {
        if (!masker.occursInNarrow(bytes)) return bytes;
        storage = masker.maskNarrow(bytes);
        return storage;
    }
    if (!masker.mayOccurInUtf16LeBytes(bytes)) return bytes;
    storage = text::ToUtf16LeBytes(masker.maskWide(text::FromUtf16LeBytes(bytes)));
    return storage;
}

// Room for the names, the punctuation, the numbers and the time.
constexpr std::size_t kFixedSize = 512;

std::string FormattedTime(std::chrono::system_clock::time_point time) {
    using namespace std::chrono;
    const auto millis = floor<milliseconds>(time);
    const auto day = floor<days>(millis);
    const year_month_day date(day);
    const hh_mm_ss clock(millis - day);
    std::array<char, 32> text{};
    const int length = std::snprintf(
        text.data(), text.size(), "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ",
        static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
        static_cast<unsigned>(date.day()), static_cast<int>(clock.hours().count()),
        static_cast<int>(clock.minutes().count()), static_cast<int>(clock.seconds().count()),
        static_cast<int>(clock.subseconds().count()));
    return std::string(text.data(), static_cast<std::size_t>(std::max(length, 0)));
}

std::string NewRunId() {
    std::random_device random;
    const std::uint64_t bits = static_cast<std::uint64_t>(random()) << 32 | random();
    std::array<char, 17> hex{};
    std::snprintf(hex.data(), hex.size(), "%016llx", static_cast<unsigned long long>(bits));
    std::string id = FormattedTime(std::chrono::system_clock::now());
    id += '-';
    id += hex.data();
    return id;
}

}  // namespace

std::string TranscriptTime(std::chrono::system_clock::time_point time) {
    return FormattedTime(time);
}

std::string NewTranscriptRunId() { return NewRunId(); }

namespace {

// The line, for an answer whose text is masked already.
std::string LineOf(const PressRecord& press, const AnswerPieces& answer,
                   const std::optional<StepNames>& names, std::string_view run) {
    const paylib::EntryInfo& entry = paylib::InfoOf(press.command->entry);
    const SecretMasker& masker = press.masker;
    std::string answerBytesStorage;
    const std::optional<std::string_view> answerBytes =
        press.call.answerBytes ? std::optional(MaskedAnswerBytes(masker, *press.call.answerBytes,
                                                                 entry.width, answerBytesStorage))
                               : std::nullopt;
    const std::optional<std::string> request =
        press.call.requestBytes
            ? std::optional(MaskedRequest(masker, *press.call.requestBytes, entry.width))
            : std::nullopt;
    const std::optional<std::u16string> requestText =
        request ? std::optional(RequestText(*request, entry.width)) : std::nullopt;
    const std::u16string merchantOrderNo = masker.maskWide(press.merchantOrderNo);
    std::vector<std::u16string> messageBoxes;
    messageBoxes.reserve(press.messageBoxes.size());
    for (const std::u16string& box : press.messageBoxes)
        messageBoxes.push_back(masker.maskWide(box));
    const std::string time = FormattedTime(press.began);

    const AnswerPieces::Sizes answerSizes = answer.sizes();
    std::size_t size = kFixedSize + Base64Size(2 * answerSizes.units) + answerSizes.escaped +
                       (answerBytes ? Base64Size(answerBytes->size()) : 0) +
                       (request ? Base64Size(request->size()) : 0) +
                       (requestText ? EscapedSize(*requestText) : 0) +
                       EscapedSize(merchantOrderNo) + EscapedSize(run) + time.size();
    for (const std::u16string& box : messageBoxes) size += EscapedSize(box) + 3;
    for (const std::string& warning : press.warnings) size += EscapedSize(warning) + 3;
    if (press.call.fault) size += EscapedSize(*press.call.fault);
    if (names) size += EscapedSize(names->scenario) + EscapedSize(names->step);

    JsonLine line(size);
    line.base64OfUtf16Le("answer", answer);
    if (answerBytes) {
        line.base64("answerBytes", *answerBytes);
    } else {
        line.null("answerBytes");
    }
    line.text("answerText", answer);
    line.boolean("called", press.call.called);
    line.text("command", std::string_view(press.command->caption));
    // The fault's words are the console's own and hold no secret.
    if (press.call.fault) {
        line.text("fault", std::string_view(*press.call.fault));
    } else {
        line.null("fault");
    }
    line.text("merchantOrderNo", std::u16string_view(merchantOrderNo));
    line.texts("messageBoxes", messageBoxes);
    line.integer("micros", press.call.timeInLibrary.count());
    line.integer("ordinal", entry.ordinal);
    if (request) {
        line.base64("request", *request);
    } else {
        line.null("request");
    }
    if (entry.argument == paylib::Argument::Request) {
        line.text("requestEncoding",
                  std::string_view(entry.width == paylib::TextWidth::Utf16 ? "utf-16le" : "cp936"));
    } else {
        line.null("requestEncoding");
    }
    if (requestText) {
        line.text("requestText", std::u16string_view(*requestText));
    } else {
        line.null("requestText");
    }
    line.text("run", run);
    if (names) line.text("scenario", std::string_view(names->scenario));
    if (names) line.text("step", std::string_view(names->step));
    line.text("time", std::string_view(time));
    line.texts("warnings", press.warnings);
    return std::move(line).finish();
}

}  // namespace

std::string TranscriptLine(const PressRecord& press, std::u16string_view answerText,
                           const std::optional<StepNames>& names, std::string_view run) {
    std::u16string answerStorage;
    return LineOf(press, AnswerPieces(MaskedWide(press.masker, answerText, answerStorage)), names,
                  run);
}

std::string TranscriptLineOfAnswerBytes(const PressRecord& press,
                                        const std::optional<StepNames>& names,
                                        std::string_view run) {
    return LineOf(press,
                  AnswerPieces(*press.call.answerBytes, paylib::InfoOf(press.command->entry).width),
                  names, run);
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
    m_run = NewTranscriptRunId();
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
    write(press, press.answerText, names);
}

void TranscriptFile::write(const PressRecord& press, std::u16string_view answerText,
                           const std::optional<StepNames>& names) {
    if (m_holding) {
        m_held += TranscriptLine(press, answerText, names, m_run);
        return;
    }
    if (!m_file.isOpen() || m_failure) return;
    m_failure = m_file.append(TranscriptLine(press, answerText, names, m_run));
}

void TranscriptFile::writeOfAnswerBytes(const PressRecord& press,
                                        const std::optional<StepNames>& names) {
    if (m_holding) {
        m_held += TranscriptLineOfAnswerBytes(press, names, m_run);
        return;
    }
    if (!m_file.isOpen() || m_failure) return;
    m_failure = m_file.append(TranscriptLineOfAnswerBytes(press, names, m_run));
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
