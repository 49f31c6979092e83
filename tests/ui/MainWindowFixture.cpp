// The main window fixture.
#include "MainWindowFixture.h"

#include <QApplication>
#include <QTest>
#include <cstdlib>

#include "EntryPoints.h"
#include "TextConversion.h"
#include "UiTestSupport.h"

namespace tavo::ui_test {

// Loaded on the first call and kept for the rest of the process, so every test shares one library;
// Isolation::None keeps it inside this process, where the environment set in SetUp can reach it.
startup::LoadedPaymentLibrary& MainWindowFixture::Library() {
    // In this process: each test points the library at answers of its own
    // through the environment, which a host would have read once at its start.
    static startup::LoadedPaymentLibrary library(
        std::filesystem::path(TAVO_BIN_DIR) / "libtavoRelix.so",
        startup::LibraryChoice{settings::Isolation::None});
    return library;
}

void MainWindowFixture::SetUp() {
    // Stops the test when loadFailure reports anything, before the environment is changed or a
    // dialog is built.
    ASSERT_EQ(Library().loadFailure(), "");
    setenv("TAVORELIX_SIM_ANSWERS", (m_folder.path() / "answers").c_str(), 1);
    setenv("TAVORELIX_SIM_DB", (m_folder.path() / "simulator.db").c_str(), 1);
    // The answers folder must exist before CannedAnswer writes its files into it.
    std::filesystem::create_directories(m_folder.path() / "answers");
    OpenDialog();
}

void MainWindowFixture::TearDown() {
    // The dialog goes first, while the environment still points at this test's folder.
    m_dialog.reset();
    unsetenv("TAVORELIX_SIM_ANSWERS");
    unsetenv("TAVORELIX_SIM_DB");
}

void MainWindowFixture::OpenDialog() {
    // Destroys any earlier dialog before the new one is built, so only one main window exists at a
    // time.
    m_dialog.reset();
    m_dialog.emplace(Library().library(), m_clock, kInitialTexts);
    ASSERT_TRUE(m_dialog->Create());
    m_window = WindowOf(*m_dialog);
    ASSERT_NE(m_window, nullptr);
    // Activates the window and waits until the window system reports it active, so the key presses
    // the tests send reach it.
    QApplication::setActiveWindow(m_window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window));
}

void MainWindowFixture::CannedAnswer(std::string_view entryName, const std::u16string& text) const {
    std::string bytes;
    const paylib::EntryInfo* info = nullptr;
    for (const paylib::EntryInfo& entry : paylib::kEntries) {
        // There is no break, so if two entries shared a name the last one would be used.
        if (entry.name == entryName) info = &entry;
    }
    ASSERT_NE(info, nullptr) << entryName;
    // UTF-16 entries get two bytes per code unit, low byte first: '€' (0x20AC) is written as 0xAC
    // then 0x20. Other entries get WideToNarrow's bytes.
    if (info->width == paylib::TextWidth::Utf16) {
        for (const char16_t unit : text) {
            bytes += static_cast<char>(unit & 0xFF);
            bytes += static_cast<char>(unit >> 8);
        }
    } else {
        bytes = text::WideToNarrow(text);
    }
    m_folder.write("answers/" + std::string(entryName) + ".answer", bytes);
}

}  // namespace tavo::ui_test
