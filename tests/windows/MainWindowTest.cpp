// The main window of tavoRelixTester.exe under the system's own dialog
// manager, driven from outside: where each control stands, the Tab order,
// the keyboard filter, every command button, the About box and closing.
// One program runs for the whole suite, as an operator would use it.
// The framework's headers come before windows.h, whose macros would take
// the names of their functions.

#include <memory>
#include <string>
#include <vector>

#include "ControlIds.h"
#include "DialogTemplates.h"
#include "DialogUnits.h"
#include "EntryPoints.h"
#include "Resource.h"
#include "TesterCommands.h"
#include "WindowDriver.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace tavo::windows_test {
namespace {

namespace id = form::id;
using framework::DialogItemTemplate;

std::string Narrow(const std::wstring& text) {
    std::string out;
    for (const wchar_t unit : text) {
        if (unit < 0x80) {
            out += static_cast<char>(unit);
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(unit));
            out += escape;
        }
    }
    return out;
}

std::wstring Wide(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }

class MainWindow : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        s_driver = std::make_unique<WindowDriver>();
        s_started = s_driver->Start();
    }
    static void TearDownTestSuite() { s_driver.reset(); }

    void SetUp() override {
        ASSERT_TRUE(s_started) << "the window \"tavoRelixTester\" did not show";
        ASSERT_TRUE(s_driver->Running()) << "the program has ended";
    }

    static WindowDriver& Driver() { return *s_driver; }

    // The texts of every field and the output box.
    static std::vector<std::wstring> FieldTexts() {
        std::vector<std::wstring> texts;
        for (const DialogItemTemplate& item : ui::MainDialogTemplate().items) {
            if (item.windowClass == framework::ControlClass::Edit)
                texts.push_back(Driver().ItemText(item.id));
        }
        return texts;
    }

    static std::unique_ptr<WindowDriver> s_driver;
    static bool s_started;
};

std::unique_ptr<WindowDriver> MainWindow::s_driver;
bool MainWindow::s_started = false;

// The first tests see the window as it starts, before anything moves the focus.
// The window's icons cannot be read from here: Wine answers WM_GETICON and
// WM_QUERYDRAGICON only within the window's own process.
TEST_F(MainWindow, StartsCentredWithTheFocusOnOk) {
    RECT workArea{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0);
    RECT frame{};
    ::GetWindowRect(Driver().Dialog(), &frame);
    EXPECT_LE(std::abs((frame.left + frame.right) - (workArea.left + workArea.right)), 2);
    EXPECT_LE(std::abs((frame.top + frame.bottom) - (workArea.top + workArea.bottom)), 2);

    EXPECT_EQ(Driver().Focus(), Driver().Item(id::kOk));
    EXPECT_EQ(::SendMessageW(Driver().Item(id::kWxPay), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(::SendMessageW(Driver().Item(id::kAutoSerialNumber), BM_GETCHECK, 0, 0), BST_CHECKED);

    const auto style = static_cast<DWORD>(::GetWindowLongW(Driver().Dialog(), GWL_STYLE));
    EXPECT_EQ(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME | WS_SYSMENU),
              static_cast<DWORD>(WS_MINIMIZEBOX | WS_THICKFRAME | WS_SYSMENU));
    EXPECT_NE(::GetWindowLongW(Driver().Dialog(), GWL_EXSTYLE) & WS_EX_APPWINDOW, 0);
}

TEST_F(MainWindow, SavesAScreenshotOfTheFreshWindow) {
    if (Program().screenshot.empty()) GTEST_SKIP() << "no file named for the screenshot";
    EXPECT_TRUE(Driver().SaveScreenshot(Program().screenshot));
}

TEST_F(MainWindow, EveryControlStandsWhereTheTemplatePutsItInTemplateOrder) {
    const auto& table = ui::MainDialogTemplate();
    // The base units follow from the client area, which is the template's
    // size converted with them; each control must then convert alike.
    RECT client{};
    ::GetClientRect(Driver().Dialog(), &client);
    framework::DialogBaseUnits base{0, 0};
    for (int x = 1; x < 64 && base.x == 0; ++x)
        if (framework::MulDiv(table.cx, x, 4) == client.right) base.x = x;
    for (int y = 1; y < 64 && base.y == 0; ++y)
        if (framework::MulDiv(table.cy, y, 8) == client.bottom) base.y = y;
    ASSERT_NE(base.x, 0) << "client width " << client.right;
    ASSERT_NE(base.y, 0) << "client height " << client.bottom;

    HWND child = ::GetWindow(Driver().Dialog(), GW_CHILD);
    for (std::size_t i = 0; i < table.items.size(); ++i, child = ::GetWindow(child, GW_HWNDNEXT)) {
        const DialogItemTemplate& item = table.items[i];
        SCOPED_TRACE("item " + std::to_string(i + 1) + ", id " + std::to_string(item.id));
        ASSERT_NE(child, nullptr) << "fewer controls than the template has";
        EXPECT_EQ(static_cast<short>(::GetDlgCtrlID(child)), item.id);

        RECT placed{};
        ::GetWindowRect(child, &placed);
        ::MapWindowPoints(HWND_DESKTOP, Driver().Dialog(), reinterpret_cast<POINT*>(&placed), 2);
        const framework::PixelRect expected =
            framework::ToPixels(base, item.x, item.y, item.cx, item.cy);
        EXPECT_EQ(framework::PixelRect({placed.left, placed.top, placed.right - placed.left,
                                        placed.bottom - placed.top}),
                  expected);

        // The bits that decide Tab and the radio groups stay as written;
        // the controls may change their frame bits themselves. A radio
        // button's tab stop is the system's: the button control gives it to
        // the checked one, so that Tab reaches the group there.
        const auto style = static_cast<DWORD>(::GetWindowLongW(child, GWL_STYLE));
        const bool radio = framework::KindOf(item) == framework::ItemKind::RadioButton;
        const DWORD kept = WS_CHILD | WS_VISIBLE | WS_GROUP | (radio ? 0 : WS_TABSTOP);
        EXPECT_EQ(style & kept, item.style & kept);
        if (radio) {
            EXPECT_EQ((style & WS_TABSTOP) != 0,
                      ::SendMessageW(child, BM_GETCHECK, 0, 0) == BST_CHECKED);
        }
        if (item.windowClass != framework::ControlClass::Edit && !item.text.empty()) {
            EXPECT_EQ(WindowDriver::Text(child), Wide(item.text));
        }
    }
    EXPECT_EQ(child, nullptr) << "more controls than the template has";
}

// Besides the template's tab stops, the system's dialog manager stops at the
// checked radio button of a group (WXPay at the start), as in every Windows
// dialog; the template itself gives the radio buttons no tab stop.
TEST_F(MainWindow, TabVisitsTheTabStopsAndTheCheckedRadioButtonInTemplateOrder) {
    std::vector<int> expected;
    for (const DialogItemTemplate& item : ui::MainDialogTemplate().items) {
        const bool checkedRadio =
            framework::KindOf(item) == framework::ItemKind::RadioButton &&
            ::SendMessageW(Driver().Item(item.id), BM_GETCHECK, 0, 0) == BST_CHECKED;
        if ((item.style & WS_TABSTOP) != 0 || checkedRadio) expected.push_back(item.id);
    }
    expected.push_back(id::kOk);
    const std::vector<std::wstring> before = FieldTexts();

    Driver().FocusItem(id::kOk);
    std::vector<int> visited{::GetDlgCtrlID(Driver().Focus())};
    for (std::size_t i = 1; i < expected.size(); ++i) {
        Driver().PostKey(VK_TAB, WindowDriver::KeyUp::Also);
        ASSERT_TRUE(Driver().DrainPostedMessages());
        visited.push_back(::GetDlgCtrlID(Driver().Focus()));
    }
    EXPECT_EQ(visited, expected);
    EXPECT_EQ(FieldTexts(), before) << "Tab typed nothing";
}

TEST_F(MainWindow, SpaceOnAFocusedButtonClicksIt) {
    WindowDriver::SetText(Driver().Item(id::kOutput), L"");
    Driver().FocusItem(id::kGetVersion);
    Driver().PostKey(VK_SPACE, WindowDriver::KeyUp::Also);
    ASSERT_TRUE(Driver().DrainPostedMessages());
    EXPECT_NE(Driver().ItemText(id::kOutput), L"") << "getVersion showed nothing";
}

TEST_F(MainWindow, EnterAndEscChangeNothingWhereverTheFocusIs) {
    struct Case {
        const char* where;
        int focusId;
    };
    const Case kCases[] = {
        {"on OK, the default button", id::kOk},
        {"on a command button", id::kMerchantScanPay},
        {"in a single-line field", id::kPaymentAmount},
        {"in a multi-line field", id::kOrderTitle},
        {"in the output box, which takes Enter as a line break", id::kOutput},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.where);
        Driver().FocusItem(c.focusId);
        ASSERT_EQ(Driver().Focus(), Driver().Item(c.focusId));
        const std::vector<std::wstring> before = FieldTexts();

        Driver().PostKey(VK_RETURN);
        ASSERT_TRUE(Driver().DrainPostedMessages()) << "Enter closed the window";
        Driver().PostKey(VK_ESCAPE);
        ASSERT_TRUE(Driver().DrainPostedMessages()) << "Esc closed the window";

        EXPECT_TRUE(::IsWindowVisible(Driver().Dialog()));
        EXPECT_EQ(FieldTexts(), before) << "no line break typed, no command run";
        EXPECT_EQ(Driver().Focus(), Driver().Item(c.focusId));
    }
}

TEST_F(MainWindow, EveryCommandButtonShowsAnAnswerAndTheRequestsNumberTheirOrder) {
    const std::wstring terminalId = Driver().ItemText(id::kTerminalId);
    ASSERT_FALSE(terminalId.empty());
    for (const operations::CommandInfo& command : operations::CommandTable()) {
        SCOPED_TRACE(std::string(command.caption));
        WindowDriver::SetText(Driver().Item(id::kOutput), L"");
        WindowDriver::SetText(Driver().Item(id::kMerchantOrderNo), L"");

        // Sent, so that it returns once the command has run.
        ::SendMessageW(Driver().Dialog(), WM_COMMAND, MAKEWPARAM(command.buttonId, BN_CLICKED),
                       reinterpret_cast<LPARAM>(Driver().Item(command.buttonId)));

        const std::wstring shown = Driver().ItemText(id::kOutput);
        EXPECT_NE(shown, L"");
        std::printf("%s -> %s\n", std::string(command.caption).c_str(), Narrow(shown).c_str());

        const std::wstring serialNumber = Driver().ItemText(id::kMerchantOrderNo);
        if (paylib::InfoOf(command.entry).argument == paylib::Argument::Request) {
            // The terminal identifier, "2", the seconds and the millisecond.
            EXPECT_EQ(serialNumber.rfind(terminalId + L"2", 0), 0u) << Narrow(serialNumber);
            EXPECT_GT(serialNumber.size(), terminalId.size() + 1 + 10);
            EXPECT_EQ(serialNumber.find_first_not_of(L"0123456789"), std::wstring::npos);
        } else {
            EXPECT_EQ(serialNumber, L"") << "a version query numbers no order";
        }
    }
}

// Opens the About box with the system command of the window menu's item;
// null when it did not show.
HWND OpenAboutBox(WindowDriver& driver) {
    // Posted: the About box runs its own loop until it is closed.
    ::PostMessageW(driver.Dialog(), WM_SYSCOMMAND, 0x0010, 0);
    HWND about = nullptr;
    const bool shown = WaitUntil([&] {
        about = ::FindWindowW(nullptr, L"About tavoRelixTester");
        return about != nullptr && ::IsWindowVisible(about);
    });
    return shown ? about : nullptr;
}

// The main window's keyboard filter does not reach the About box, which
// takes Enter and Esc as dialogs do.
TEST_F(MainWindow, SystemMenuCommandOpensTheAboutBoxAndEnterOrEscClosesIt) {
    struct Case {
        const char* key;
        UINT virtualKey;
    };
    for (const Case c : {Case{"Enter", VK_RETURN}, Case{"Esc", VK_ESCAPE}}) {
        SCOPED_TRACE(c.key);
        HWND about = OpenAboutBox(Driver());
        ASSERT_NE(about, nullptr) << "no About box";
        EXPECT_EQ(::GetWindow(about, GW_OWNER), Driver().Dialog());
        EXPECT_FALSE(::IsWindowEnabled(Driver().Dialog())) << "the About box is modal";

        HWND ok = ::GetDlgItem(about, IDOK);
        ASSERT_TRUE(WaitUntil([&] { return Driver().Focus() == ok; }));
        std::vector<std::wstring> texts;
        HWND iconStatic = nullptr;
        for (HWND child = ::GetWindow(about, GW_CHILD); child != nullptr;
             child = ::GetWindow(child, GW_HWNDNEXT)) {
            // An icon static's text is its icon's resource number.
            if (child != ok && (::GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
                iconStatic = child;
            } else {
                texts.push_back(WindowDriver::Text(child));
            }
        }
        EXPECT_EQ(texts, (std::vector<std::wstring>{L"tavoRelixTester, Version 1.0", L"OK"}));
        ASSERT_NE(iconStatic, nullptr);
        EXPECT_NE(::SendMessageW(iconStatic, STM_GETICON, 0, 0), 0) << "icon 128 shows";

        Driver().PostKey(c.virtualKey);
        EXPECT_TRUE(WaitUntil([&] { return !::IsWindow(about); })) << "the key did not close it";
        EXPECT_TRUE(WaitUntil([&] { return ::IsWindowEnabled(Driver().Dialog()) != FALSE; }));
        EXPECT_TRUE(::IsWindowVisible(Driver().Dialog()));
    }
}

TEST_F(MainWindow, SystemMenuEndsWithASeparatorAndTheAboutItem) {
    HMENU menu = ::GetSystemMenu(Driver().Dialog(), FALSE);
    const int count = menu != nullptr ? ::GetMenuItemCount(menu) : -1;
    if (count < 0) GTEST_SKIP() << "this system does not show another process's window menu";
    ASSERT_GE(count, 2);
    MENUITEMINFOW separator{};
    separator.cbSize = sizeof separator;
    separator.fMask = MIIM_FTYPE;
    ASSERT_TRUE(::GetMenuItemInfoW(menu, count - 2, TRUE, &separator));
    EXPECT_NE(separator.fType & MFT_SEPARATOR, 0u);
    EXPECT_EQ(::GetMenuItemID(menu, count - 1), 0x0010u);
    wchar_t text[64] = {};
    ::GetMenuStringW(menu, count - 1, text, 64, MF_BYPOSITION);
    EXPECT_EQ(std::wstring(text), L"&About tavoRelixTester...");
}

TEST_F(MainWindow, MinimisingRestoringAndResizingMoveNoControl) {
    const auto placeOf = [](HWND control) {
        RECT placed{};
        ::GetWindowRect(control, &placed);
        ::MapWindowPoints(HWND_DESKTOP, Driver().Dialog(), reinterpret_cast<POINT*>(&placed), 2);
        return std::vector<long>{placed.left, placed.top, placed.right, placed.bottom};
    };
    const auto places = [&] {
        std::vector<std::vector<long>> all;
        for (const DialogItemTemplate& item : ui::MainDialogTemplate().items)
            if (item.id != framework::IDC_STATIC) all.push_back(placeOf(Driver().Item(item.id)));
        return all;
    };
    const auto before = places();
    RECT frame{};
    ::GetWindowRect(Driver().Dialog(), &frame);

    // The system commands go through the program's OnSysCommand to the
    // system's own handling; painting while minimised is the program's.
    ::PostMessageW(Driver().Dialog(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_TRUE(WaitUntil([&] { return ::IsIconic(Driver().Dialog()) != FALSE; }));
    ::PostMessageW(Driver().Dialog(), WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_TRUE(WaitUntil([&] { return ::IsIconic(Driver().Dialog()) == FALSE; }));
    ASSERT_TRUE(Driver().DrainPostedMessages());
    EXPECT_EQ(places(), before);

    ::SetWindowPos(Driver().Dialog(), nullptr, 0, 0, frame.right - frame.left + 300,
                   frame.bottom - frame.top + 200, SWP_NOMOVE | SWP_NOZORDER);
    ASSERT_TRUE(Driver().DrainPostedMessages());
    EXPECT_EQ(places(), before);
    ::SetWindowPos(Driver().Dialog(), nullptr, frame.left, frame.top, frame.right - frame.left,
                   frame.bottom - frame.top, SWP_NOZORDER);
    EXPECT_TRUE(::IsWindowVisible(Driver().Dialog()));
}

// Last: the program ends.
TEST_F(MainWindow, OkClosesTheWindowAndEndsTheProgram) { EXPECT_TRUE(Driver().CloseWith(id::kOk)); }

INT_PTR CALLBACK IgnoreEveryMessage(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// The captions as the system draws them, after the program has ended: the
// program's own template 102, made into a dialog here by the same dialog
// manager with the font it gives the template, and each push button's
// caption measured in that font against the label's rectangle, the client
// area inside the button's two-pixel edge.
TEST(MainWindowCaptions, EveryButtonsCaptionFitsInsideItsEdge) {
    HMODULE program = ::LoadLibraryExW(Program().path.c_str(), nullptr,
                                       LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(program, nullptr) << "the program's resources cannot be read";
    HWND dialog = ::CreateDialogParamW(program, MAKEINTRESOURCEW(ui::IDD_TAVORELIXTESTER_DIALOG),
                                       nullptr, IgnoreEveryMessage, 0);
    ASSERT_NE(dialog, nullptr);
    ::ShowWindow(dialog, SW_HIDE);
    for (const DialogItemTemplate& item : ui::MainDialogTemplate().items) {
        const framework::ItemKind kind = framework::KindOf(item);
        if (kind != framework::ItemKind::PushButton &&
            kind != framework::ItemKind::DefaultPushButton) {
            continue;
        }
        const std::wstring caption = Wide(item.text);
        SCOPED_TRACE(Narrow(caption));
        HWND button = ::GetDlgItem(dialog, item.id);
        ASSERT_NE(button, nullptr);
        HDC dc = ::GetDC(button);
        const HGDIOBJ previous =
            ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(button, WM_GETFONT, 0, 0)));
        SIZE extent{};
        EXPECT_TRUE(::GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()),
                                            &extent));
        ::SelectObject(dc, previous);
        ::ReleaseDC(button, dc);
        RECT client{};
        ::GetClientRect(button, &client);
        EXPECT_LE(extent.cx, client.right - 4) << "the caption is cut at the button's edge";
        EXPECT_LE(extent.cy, client.bottom - 4);
    }
    ::DestroyWindow(dialog);
    ::FreeLibrary(program);
}

}  // namespace
}  // namespace tavo::windows_test
