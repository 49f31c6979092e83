// The form's initial state, set once when the dialog is set up.
#pragma once

#include <string>
#include <vector>

#include "TesterForm.h"

namespace tavo::form {

// A text field's text, set by its id.
struct FieldValue {
    int id;
    std::u16string text;
};

// The initial texts that come from the installation's settings: the two
// settings (an absent one is an empty text), then the chosen profile's
// fields, written over the form's own initial texts.
struct InitialFieldTexts {
    std::u16string paymentCode;
    std::u16string devKey;
    std::vector<FieldValue> profile = {};
};

// Test data of the order texts, exactly as the console ships them.
std::u16string DefaultOrderTitle();       // 128 characters, the third a backslash
std::u16string DefaultDiscountComment();  // 10 characters
std::u16string DefaultAttachment();       // 27 characters

// Fills the form in the dialog's set-up order, then the profile's fields;
// without a profile, fields 1005, 1019, 1030 and 1034 keep the empty text they
// are created with.
void InitialiseForm(TesterForm& form, const InitialFieldTexts& settings);

}  // namespace tavo::form
