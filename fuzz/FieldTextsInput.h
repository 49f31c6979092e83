// Splits a fuzz input into one UTF-16 text per form field, two bytes a code
// unit (little-endian), and gives each field of the form its text, so that
// the targets that compose requests read their inputs alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>

#include "MemoryForm.h"

namespace tavo::fuzzing {

// idOf gives the control id of an element of fields.
template <typename Fields, typename IdOf>
void SetFieldTexts(form::MemoryForm& form, const Fields& fields, IdOf idOf,
                   const std::uint8_t* data, std::size_t size) {
    const std::size_t units = size / 2;
    const std::size_t perField = units / std::size(fields) + 1;
    std::size_t unit = 0;
    for (const auto& field : fields) {
        std::u16string text;
        for (std::size_t i = 0; i < perField && unit < units; ++i, ++unit) {
            text += static_cast<char16_t>(data[2 * unit] | data[2 * unit + 1] << 8);
        }
        form.SetDlgItemText(idOf(field), text);
    }
}

}  // namespace tavo::fuzzing
