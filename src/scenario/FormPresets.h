// Field texts and the form's other choices that a run starts from, as the
// command line, a scenario file and a data row give them.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tavo::scenario {

struct FieldText {
    int id;
    std::u16string text;
};

// What a run starts from before its own fields: the options' fields, payment
// method and serial mode. A scenario's settings come on top of these.
struct FormPresets {
    std::vector<FieldText> fields;
    std::optional<int> payType;  // a radio button id, or 0 for none
    std::optional<bool> autoSerialNumber;
};

}  // namespace tavo::scenario
