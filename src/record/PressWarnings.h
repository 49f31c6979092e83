// The warnings of a press: a field whose text has no code page 936 form and
// so went out as an empty member, an answer that is not code page 936 text
// and so left the output box empty.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CommandInfo.h"
#include "RecordingLibrary.h"

namespace tavo::record {

// The members a field can go out as that a styled request carries as empty
// texts, in the order of the fields; the request is narrow or UTF-16.
std::vector<const char*> EmptyFieldMembers(std::string_view request);
std::vector<const char*> EmptyFieldMembers(std::u16string_view request);

// Whether a field's text holds a character that code page 936 cannot
// represent, so that a member made of it could go out empty.
[[nodiscard]] bool HoldsUnrepresentable(std::u16string_view text);

// Whether narrow text decodes strictly as code page 936, as the narrow
// exchange decodes an answer before showing it.
[[nodiscard]] bool IsCodePage936Text(std::string_view narrow);

// fieldsBefore holds the text fields that hold an unrepresentable character
// as they were just before the press, outputAfter the output box just after it.
std::vector<std::string> PressWarnings(const operations::CommandInfo& command,
                                       const std::map<int, std::u16string>& fieldsBefore,
                                       const CallRecord& call, std::u16string_view outputAfter);

// The offset of the first byte that does not start a code page 936
// character; none when all of them are code page 936 text.
std::optional<std::size_t> FirstInvalidByte(const std::string& bytes);

}  // namespace tavo::record
