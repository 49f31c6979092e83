// The form's initial state, set once when the dialog is set up.
#pragma once

#include <string>

#include "TesterForm.h"

namespace tavo::form {

// The two initial texts that come from the installation's settings; an
// absent setting is an empty text.
struct InitialFieldTexts {
    std::u16string paymentCode;
    std::u16string devKey;
};

// Test data of the order texts, exactly as the console ships them.
std::u16string DefaultOrderTitle();       // 128 characters, the third a backslash
std::u16string DefaultDiscountComment();  // 10 characters
std::u16string DefaultAttachment();       // 27 characters

// Fills the form in the dialog's set-up order; fields 1005, 1019, 1030 and
// 1034 keep the empty text they are created with.
void InitialiseForm(TesterForm& form, const InitialFieldTexts& settings);

}  // namespace tavo::form
