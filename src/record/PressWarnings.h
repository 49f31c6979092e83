// The warnings of a press: a field whose text has no code page 936 form and
// so went out as an empty member, an answer that is not code page 936 text
// and so left the output box empty.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "RecordingLibrary.h"
#include "TesterCommands.h"

namespace tavo::record {

// fieldsBefore holds the text fields as they were just before the press.
std::vector<std::string> PressWarnings(const operations::CommandInfo& command,
                                       const std::map<int, std::u16string>& fieldsBefore,
                                       const CallRecord& call);

}  // namespace tavo::record
