// Finding what a press lost in conversion.
#include "PressWarnings.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "ControlIds.h"
#include "FormControls.h"
#include "RequestDocument.h"
#include "TextConversion.h"

namespace tavo::record {

namespace {

namespace id = form::id;
namespace key = request::key;

// Which request members each field can go out as; a command sends a field
// as at most one of them.
struct FieldMember {
    int field;
    const char* member;
};
constexpr std::array kFieldMembers{
    FieldMember{id::kPaymentCode, key::kPaymentCode},
    FieldMember{id::kPaymentAmount, key::kPaymentAmount},
    FieldMember{id::kPaymentAmount, key::kAmount},
    FieldMember{id::kPlatformOrderNo, key::kPlatformOrderNo},
    FieldMember{id::kPlatformOrderNo, key::kQueryCond},
    FieldMember{id::kOrganizationNo, key::kOrganizationNo},
    FieldMember{id::kMerchantId, key::kMerchantId},
    FieldMember{id::kTerminalId, key::kTerminalId},
    FieldMember{id::kOperId, key::kOperId},
    FieldMember{id::kDevKey, key::kDevKey},
    FieldMember{id::kOrderAmount, key::kOrderAmount},
    FieldMember{id::kOrderTitle, key::kOrderTitle},
    FieldMember{id::kUserOrderNo, key::kUserOrderNo},
    FieldMember{id::kDiscountComment, key::kDiscountComment},
    FieldMember{id::kAttachment, key::kAttachment},
    FieldMember{id::kMerchantOrderNo, key::kMerchantTradeSN},
    FieldMember{id::kRevokeMerchantOrderNo, key::kMerchantTSN},
};

// A line feed outside the values, where the writer starts each member; one
// inside a value is escaped. Line feeds are rare, so memchr finds them.
std::size_t NextLineFeed(std::string_view text, std::size_t from) { return text.find('\n', from); }

std::size_t NextLineFeed(std::u16string_view text, std::size_t from) {
    // memchr over the bytes outruns a loop over the units; a hit in the other
    // byte of a unit (U+4E0A, say) is passed over.
    const char* bytes = reinterpret_cast<const char*>(text.data());
    const std::size_t size = text.size() * sizeof(char16_t);
    for (std::size_t at = from * sizeof(char16_t); at < size;) {
        const void* hit = std::memchr(bytes + at, '\n', size - at);
        if (hit == nullptr) break;
        const auto offset = static_cast<std::size_t>(static_cast<const char*>(hit) - bytes);
        if (text[offset / sizeof(char16_t)] == u'\n') return offset / sizeof(char16_t);
        at = offset + 1;
    }
    return std::u16string_view::npos;
}

template <typename Unit>
bool AsciiAt(std::basic_string_view<Unit> text, std::size_t at, std::string_view ascii) {
    if (text.size() - at < ascii.size()) return false;
    return std::equal(ascii.begin(), ascii.end(), text.begin() + static_cast<std::ptrdiff_t>(at),
                      [](char a, Unit unit) { return Unit(a) == unit; });
}

// One pass over the member openings ("\n   \"key\" : "), however many members are asked about.
template <typename Unit>
std::vector<const char*> FindEmptyMembers(std::basic_string_view<Unit> request) {
    std::vector<bool> empty(kFieldMembers.size());
    constexpr std::string_view kIndent = "\n   \"";
    for (std::size_t at = NextLineFeed(request, 0); at != std::basic_string_view<Unit>::npos;
         at = NextLineFeed(request, at + 1)) {
        if (!AsciiAt(request, at, kIndent)) continue;
        const std::size_t key = at + kIndent.size();
        for (std::size_t i = 0; i < kFieldMembers.size(); ++i) {
            const std::string_view member = kFieldMembers[i].member;
            if (AsciiAt(request, key, member) &&
                AsciiAt(request, key + member.size(), "\" : \"\"")) {
                empty[i] = true;
            }
        }
    }
    std::vector<const char*> members;
    for (std::size_t i = 0; i < kFieldMembers.size(); ++i) {
        if (empty[i]) members.push_back(kFieldMembers[i].member);
    }
    return members;
}

std::string WithThousands(std::size_t number) {
    std::string digits = std::to_string(number);
    for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
    return digits;
}

struct Unrepresentable {
    char32_t codePoint;
    std::size_t character;  // counted from 1
};

// The first character of the text that has no code page 936 form.
std::optional<Unrepresentable> FirstUnrepresentable(const std::u16string& text) {
    std::size_t character = 0;
    for (std::size_t at = 0; at < text.size();) {
        ++character;
        const char16_t unit = text[at];
        const bool pair = unit >= 0xD800 && unit <= 0xDBFF && at + 1 < text.size() &&
                          text[at + 1] >= 0xDC00 && text[at + 1] <= 0xDFFF;
        if (pair) {
            const char32_t codePoint =
                0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(text[at + 1]) - 0xDC00);
            return Unrepresentable{codePoint, character};
        }
        if (unit == 0 || text::WideToNarrow(std::u16string(1, unit)).empty()) {
            return Unrepresentable{unit, character};
        }
        ++at;
    }
    return std::nullopt;
}

std::string FieldWarning(const form::ControlInfo& field, const Unrepresentable& found,
                         const char* member) {
    std::string what = "a character";
    // A secret field's characters are not told, only where the trouble is.
    if (field.kind != form::ControlKind::MaskedField) {
        char codePoint[16];
        std::snprintf(codePoint, sizeof codePoint, "U+%04X",
                      static_cast<unsigned>(found.codePoint));
        what = codePoint;
    }
    return "field " + std::to_string(field.id) + " holds " + what + " at character " +
           std::to_string(found.character) + ", which code page 936 cannot represent, so " +
           member + " is sent as an empty text";
}

}  // namespace

bool HoldsUnrepresentable(std::u16string_view text) {
    if (text.find(u'\0') != std::u16string_view::npos) return true;
    // Code page 936 maps each unit alone, and no surrogate has a form, paired
    // or not: the text converts exactly when each piece of it does, and
    // pieces keep the converted bytes small.
    constexpr std::size_t kPieceUnits = 16 * 1024;
    std::string piece;
    for (std::size_t at = 0; at < text.size(); at += kPieceUnits) {
        text::WideToNarrow(text.substr(at, kPieceUnits), piece);
        if (piece.empty()) return true;
    }
    return false;
}

std::vector<const char*> EmptyFieldMembers(std::string_view request) {
    return FindEmptyMembers(request);
}

std::vector<const char*> EmptyFieldMembers(std::u16string_view request) {
    return FindEmptyMembers(request);
}

std::vector<std::string> PressWarnings(const operations::CommandInfo& command,
                                       const std::map<int, std::u16string>& fieldsBefore,
                                       const CallRecord& call, std::u16string_view outputAfter) {
    std::vector<std::string> warnings;
    const paylib::EntryInfo& entry = paylib::InfoOf(command.entry);
    if (!call.called || entry.argument != paylib::Argument::Request) return warnings;
    for (const FieldMember& fed : kFieldMembers) {
        const auto before = fieldsBefore.find(fed.field);
        if (before == fieldsBefore.end() || before->second.empty()) continue;
        if (std::find(call.emptyMembers.begin(), call.emptyMembers.end(), fed.member) ==
            call.emptyMembers.end()) {
            continue;
        }
        if (const auto found = FirstUnrepresentable(before->second)) {
            warnings.push_back(FieldWarning(*form::FindControl(fed.field), *found, fed.member));
        }
    }
    // The exchange shows a narrow answer decoded, and only an answer that is
    // not code page 936 text decodes to nothing: no second decoding is needed.
    if (entry.width == paylib::TextWidth::Narrow && call.answerBytes &&
        !call.answerBytes->empty() && outputAfter.empty()) {
        const auto invalid = FirstInvalidByte(*call.answerBytes);
        warnings.push_back("the answer is not valid code page 936 text at byte " +
                           WithThousands(invalid.value_or(0)) + ", so the output box is empty");
    }
    return warnings;
}

bool IsCodePage936Text(std::string_view narrow) {
    // Decoded in pieces, so that a long answer is not held a second time. A
    // byte below 0x40 is never a trail byte, so a piece that ends on one
    // ends between characters, and the pieces decode as the whole text does.
    constexpr std::size_t kPieceBytes = 16 * 1024;
    std::u16string piece;
    while (!narrow.empty()) {
        std::size_t end = std::min(kPieceBytes, narrow.size());
        while (end < narrow.size() && static_cast<unsigned char>(narrow[end - 1]) >= 0x40) ++end;
        text::NarrowToWide(narrow.substr(0, end), piece);
        if (piece.empty()) return false;
        narrow.remove_prefix(end);
    }
    return true;
}

std::optional<std::size_t> FirstInvalidByte(const std::string& bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
        if (!text::NarrowToWide(bytes.substr(at, 1)).empty()) {
            ++at;
        } else if (at + 1 < bytes.size() && !text::NarrowToWide(bytes.substr(at, 2)).empty()) {
            at += 2;
        } else {
            return at;
        }
    }
    return std::nullopt;
}

}  // namespace tavo::record
