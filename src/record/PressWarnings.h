// The warnings of a press: a field whose text has no code page 936 form and
// so went out as an empty member, an answer that is not code page 936 text
// and so left the output box empty.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "RecordingLibrary.h"
#include "TesterCommands.h"

namespace tavo::record {

// fieldsBefore holds the text fields as they were just before the press.
std::vector<std::string> PressWarnings(const operations::CommandInfo& command,
                                       const std::map<int, std::u16string>& fieldsBefore,
                                       const CallRecord& call);

// The offset of the first byte that does not start a code page 936
// character; none when all of them are code page 936 text.
std::optional<std::size_t> FirstInvalidByte(const std::string& bytes);

}  // namespace tavo::record
