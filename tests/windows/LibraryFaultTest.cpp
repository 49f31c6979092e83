// tavoRelixTester.exe over a library that crashes: for each of the stand-in's
// crash drills a fresh program is started, its merchantScanPay press shows
// the fault in the output box, the window stays, and the next press answers.
// The framework's headers come before windows.h, whose macros would take
// the names of their functions.

#include <string>

#include "ControlIds.h"
#include "DrillException.h"
#include "WindowDriver.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace tavo::windows_test {
namespace {

namespace id = form::id;

void Press(WindowDriver& driver, int buttonId) {
    // Sent, so that it returns once the command has run.
    ::SendMessageW(driver.Dialog(), WM_COMMAND, MAKEWPARAM(buttonId, BN_CLICKED),
                   reinterpret_cast<LPARAM>(driver.Item(buttonId)));
}

TEST(LibraryFaultWindow, EveryCrashDrillLeavesTheWindowStandingAndTheNextPressAnswers) {
    const struct Case {
        const wchar_t* crash;
        const wchar_t* words;
    } kCases[] = {
        {L"segv", L"access violation"},
        {L"abort", L"abort"},
        {L"stack", L"stack overflow"},
        {L"exit", L"the library ended the process with status 0"},
        // Where the drill's exception cannot leave the stand-in, its code
        // alone tells the host what left the entry.
        {L"throw", simulator::kDrillExceptionLeavesTheLibrary
                       ? L"a C++ exception left the entry (the simulator's throw drill)"
                       : L"a C++ exception left the entry"},
    };
    ::SetEnvironmentVariableW(L"TAVORELIX_SIM_FAULT_ENTRIES", L"merchantScanPay");
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.crash, c.crash + wcslen(c.crash)));
        ::SetEnvironmentVariableW(L"TAVORELIX_SIM_FAULT_CRASH", c.crash);
        WindowDriver driver;
        ASSERT_TRUE(driver.Start()) << "the window \"tavoRelixTester\" did not show";
        Press(driver, id::kMerchantScanPay);
        const std::wstring fault = driver.ItemText(id::kOutput);
        EXPECT_EQ(fault.rfind(std::wstring(L"merchantScanPay (ordinal 3) failed in the payment "
                                           L"library: ") +
                                  c.words + L", after ",
                              0),
                  0u);
        EXPECT_TRUE(driver.Running());
        Press(driver, id::kGetVersion);
        EXPECT_NE(driver.ItemText(id::kOutput).find(L"\"entry\" : \"getVersion\""),
                  std::wstring::npos);
        EXPECT_TRUE(driver.CloseWith(id::kOk));
    }
    ::SetEnvironmentVariableW(L"TAVORELIX_SIM_FAULT_CRASH", nullptr);
    ::SetEnvironmentVariableW(L"TAVORELIX_SIM_FAULT_ENTRIES", nullptr);
}

}  // namespace
}  // namespace tavo::windows_test
