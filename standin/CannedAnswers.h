// Canned answers, which win over the simulation: with TAVORELIX_SIM_ANSWERS
// naming a folder, "<entry>.answer" there is returned as it is (read as
// UTF-16LE for the UTF-16 entries) and "<entry>.null" makes the entry
// return a null pointer.
#pragma once

#include <string>
#include <string_view>

namespace tavo::simulator {

enum class Canned { None, Answer, Null };

// Answer sets bytes to the file's content.
Canned FindCannedAnswer(std::string_view entryName, std::string& bytes);

}  // namespace tavo::simulator
