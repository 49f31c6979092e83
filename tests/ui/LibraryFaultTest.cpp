// The window over a library that misbehaves: every crash drill leaves the
// window standing with the fault in the output box and the next press
// answering, and while a call runs the window paints, shows the wait cursor
// and takes no input.
#include <QApplication>
#include <QCursor>
#include <QTest>
#include <QTimer>
#include <cstdlib>

#include "ConsoleStartup.h"
#include "ControlIds.h"
#include "CtavoRelixTesterDlg.h"
#include "MainWindowFixture.h"
#include "TextConversion.h"
#include "UiTestSupport.h"
#include "WaitingWindows.h"

namespace tavo::ui_test {
namespace {

using namespace std::chrono_literals;
namespace id = form::id;

// Runs the real library inside its host, with the simulator told to fault on merchantScanPay and
// its database kept in the per-test temporary folder.
class LibraryFaultWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("TAVORELIX_SIM_DB", (m_folder.path() / "simulator.db").c_str(), 1);
        setenv("TAVORELIX_SIM_FAULT_ENTRIES", "merchantScanPay", 1);
        // These options switch off the sanitizer's own SEGV and abort handlers and its leak check,
        // so that they do not step in when the drills crash.
        setenv("ASAN_OPTIONS", "handle_segv=0:handle_abort=0:detect_leaks=0", 1);
    }
    void TearDown() override {
        // The dialog was built over m_library's library, so it is destroyed first.
        m_dialog.reset();
        m_library.reset();
        // Clears every simulator variable, including the crash and delay settings that only some
        // tests set.
        for (const char* name : {"TAVORELIX_SIM_DB", "TAVORELIX_SIM_FAULT_ENTRIES",
                                 "TAVORELIX_SIM_FAULT_CRASH", "TAVORELIX_SIM_FAULT_DELAY_MS"}) {
            unsetenv(name);
        }
    }

    // The library in its host, the way the program makes it.
    void OpenDialog() {
        startup::LibraryChoice choice;
        // The one-second timeout is the limit the Hang case's text reports.
        choice.callTimeout = 1s;
        choice.waiter = &m_waiting;
        m_library.emplace(std::filesystem::path(TAVO_BIN_DIR) / "libtavoRelix.so", choice);
        m_dialog.emplace(m_library->library(), m_clock, kInitialTexts);
        ASSERT_TRUE(m_dialog->Create());
        m_window = WindowOf(*m_dialog);
        ASSERT_NE(m_window, nullptr);
    }

    // The click returns only once the command's library call has finished, so output() reads the
    // finished answer.
    void press(int buttonId) const {
        QTest::mouseClick(m_window->Control(buttonId), Qt::LeftButton);
    }
    [[nodiscard]] std::string output() const {
        return text::Utf16ToUtf8(m_dialog->GetDlgItemText(id::kOutput));
    }

    test_support::TemporaryFolder m_folder;
    request::FixedClock m_clock{kClockReading};
    ui::WaitingWindows m_waiting;
    std::optional<startup::LoadedPaymentLibrary> m_library;
    std::optional<ui::CtavoRelixTesterDlg> m_dialog;
    framework::qt::QtDialogWindow* m_window = nullptr;
};

// name becomes the test's name, crash is the value given to TAVORELIX_SIM_FAULT_CRASH, and words
// is the fault's description expected in the output.
struct DrillCase {
    const char* name;
    const char* crash;
    const char* words;
};

class WindowDrill : public LibraryFaultWindow, public ::testing::WithParamInterface<DrillCase> {};

TEST_P(WindowDrill, LeavesTheWindowStandingAndTheNextPressAnswers) {
    setenv("TAVORELIX_SIM_FAULT_CRASH", GetParam().crash, 1);
    OpenDialog();
    press(id::kMerchantScanPay);
    // The output must begin with the entry, its ordinal, the fault's words and ", after "; the
    // elapsed time that follows is not checked.
    EXPECT_EQ(output().rfind("merchantScanPay (ordinal 3) failed in the payment library: " +
                                 std::string(GetParam().words) + ", after ",
                             0),
              0u)
        << output();
    EXPECT_TRUE(m_window->isVisible());
    // No override cursor remains once the fault is handled.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    press(id::kGetVersion);
    // The next press must reach the library again and get an answer.
    EXPECT_NE(output().find("\"entry\" : \"getVersion\""), std::string::npos) << output();
}

INSTANTIATE_TEST_SUITE_P(
    EveryCrash, WindowDrill,
    ::testing::Values(
        DrillCase{"SegmentationFault", "segv", "segmentation fault"},
        DrillCase{"Abort", "abort", "abort"}, DrillCase{"StackOverflow", "stack", "stack overflow"},
        DrillCase{"Exit", "exit", "the library ended the process with status 0"},
        DrillCase{"Exception", "throw",
                  "a C++ exception left the entry (the simulator's throw drill)"},
        DrillCase{"Hang", "hang",
                  "no answer within 1 second (callTimeoutSeconds): the library was stopped"}),
    [](const auto& info) { return std::string(info.param.name); });

// Counts the paint events that reach one widget.
class PaintCounter final : public QObject {
  public:
    int paints = 0;

  protected:
    // Counts paint events and returns false, so every paint still reaches the widget.
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

TEST_F(LibraryFaultWindow, WhileACallRunsTheWindowPaintsShowsTheWaitCursorAndTakesNoInput) {
    setenv("TAVORELIX_SIM_FAULT_DELAY_MS", "800", 1);  // within the second allowed
    OpenDialog();
    m_window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window));
    PaintCounter counter;
    m_window->installEventFilter(&counter);
    std::optional<Qt::CursorShape> cursorDuringCall;
    int paintsDuringCall = 0;
    // Fires 300 ms into the 800 ms call while press() below is still waiting; the timer can only
    // run if events are processed during the call.
    QTimer::singleShot(300ms, [&] {
        const QCursor* cursor = QApplication::overrideCursor();
        cursorDuringCall = cursor ? cursor->shape() : Qt::ArrowCursor;
        const int before = counter.paints;
        // repaint paints at once and update queues a paint, and qWait(100) lets the queued one
        // run, all inside the call.
        m_window->repaint();
        m_window->update();
        QTest::qWait(100);
        paintsDuringCall = counter.paints - before;
        // The operator presses another command and tries to close: neither counts.
        press(id::kGetVersion);
        m_window->close();
    });
    // Returns only when the call ends; the expectations below show that the close was ignored and
    // the output is merchantScanPay's, not Get Version's.
    press(id::kMerchantScanPay);
    m_window->removeEventFilter(&counter);
    EXPECT_EQ(cursorDuringCall, Qt::WaitCursor);
    EXPECT_GT(paintsDuringCall, 0);
    EXPECT_NE(output().find("\"entry\" : \"merchantScanPay\""), std::string::npos) << output();
    EXPECT_TRUE(m_window->isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
}  // namespace tavo::ui_test
