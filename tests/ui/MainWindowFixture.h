// A fresh main window, shown modeless and active, over the stand-in library
// with a fixed clock; canned answers go in a folder of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <optional>

#include "Clock.h"
#include "ConsoleStartup.h"
#include "CtavoRelixTesterDlg.h"
#include "QtDialogWindow.h"
#include "TestFiles.h"

namespace tavo::ui_test {

inline const form::InitialFieldTexts kInitialTexts{u"908172", u"A7C3E19B5D28F04A6B9E3C71D5F0824E"};
inline constexpr request::ClockReading kClockReading{1505721600, 45};

class MainWindowFixture : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Makes the stand-in answer entryName with text (in the entry's width).
    void CannedAnswer(std::string_view entryName, const std::u16string& text) const;
    // Makes the dialog anew, as after a fresh start.
    void OpenDialog();

    static startup::LoadedPaymentLibrary& Library();

    test_support::TemporaryFolder m_folder;
    request::FixedClock m_clock{kClockReading};
    std::optional<ui::CtavoRelixTesterDlg> m_dialog;
    framework::qt::QtDialogWindow* m_window = nullptr;
};

}  // namespace tavo::ui_test
