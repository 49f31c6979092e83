// The application's start-up: settings, library, the main window run
// modally and the clean-up, as the program runs it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <cstdlib>
#include <optional>
#include <sstream>

#include "ControlIds.h"
#include "CtavoRelixTesterApp.h"
#include "JsonText.h"
#include "QtDialogWindow.h"
#include "ShellSupport.h"
#include "TestFiles.h"
#include "UiTestSupport.h"
#include "WinApp.h"

namespace tavo::ui_test {
namespace {

namespace id = form::id;

TEST(AppStartup, RunsTheWindowEvenWhenTheLibraryCannotBeLoadedAndReturnsFalse) {
    const test_support::TemporaryFolder folder;
    // Points the config folder at an empty temporary folder and the library at a path that does
    // not exist, so loading fails, and clears any payment code from the environment, so the test
    // does not depend on the caller's environment.
    setenv("XDG_CONFIG_HOME", folder.path().c_str(), 1);
    setenv("TAVORELIX_LIBRARY", (folder.path() / "missing" / "libtavoRelix.so").c_str(), 1);
    unsetenv("TAVORELIX_PAYMENT_CODE");

    app::CtavoRelixTesterApp app;
    // Constructing the app registers it as the framework's current application.
    ASSERT_EQ(framework::AfxGetApp(), &app);
    EXPECT_EQ(app.m_dwRestartManagerSupportFlags, framework::AFX_RESTART_MANAGER_SUPPORT_RESTART);

    std::u16string paymentCode;
    std::u16string answer;
    bool wasMainWindow = false;
    // InitInstance runs the main window modally and returns only after it closes, so the watcher
    // is armed first; its callback reads the window, presses Get Version, and then presses Cancel
    // to end the run.
    WhenShown([] { return QApplication::activeModalWidget(); },
              [&](QWidget* widget) {
                  auto* window = dynamic_cast<framework::qt::QtDialogWindow*>(widget);
                  ASSERT_NE(window, nullptr);
                  // Checks that the modal window shown is the one the app holds as its main window
                  // at that moment.
                  wasMainWindow =
                      app.m_pMainWnd != nullptr && app.m_pMainWnd->GetSafeHwnd() == window;
                  paymentCode = window->GetItemText(id::kPaymentCode);
                  QTest::mouseClick(window->Control(id::kGetVersion), Qt::LeftButton);
                  answer = window->GetItemText(id::kOutput);
                  QTest::mouseClick(window->Control(id::kCancel), Qt::LeftButton);
              },
              "the main window");
    // InitInstance returns false once the dialog ends, even though the library failed to load.
    EXPECT_FALSE(app.InitInstance());

    EXPECT_TRUE(wasMainWindow);
    EXPECT_EQ(paymentCode, u"908172") << "from the settings installed beside the program";
    EXPECT_NE(answer.find(u"could not be loaded"), std::u16string::npos)
        << std::string(answer.begin(), answer.end());
    // After the run the app no longer holds a main window.
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    EXPECT_EQ(app.m_pszRegistryKey, u"Local AppWizard-Generated Applications");
    ASSERT_NE(framework::CMFCVisualManager::DefaultManager(), nullptr);
    EXPECT_STREQ(framework::CMFCVisualManager::DefaultManager()->className,
                 "CMFCVisualManagerWindows");

    // Environment variables are process-wide, so each test clears the ones it set.
    unsetenv("TAVORELIX_LIBRARY");
    unsetenv("XDG_CONFIG_HOME");
}

TEST(AppStartup, TheTranscriptSettingRecordsEveryPressAsTheRunnerDoes) {
    const test_support::TemporaryFolder folder;
    const std::filesystem::path transcript = folder.path() / "window.jsonl";
    setenv("XDG_CONFIG_HOME", folder.path().c_str(), 1);
    // TAVORELIX_TRANSCRIPT names the file that every press is appended to, one JSON object per
    // line.
    setenv("TAVORELIX_TRANSCRIPT", transcript.c_str(), 1);
    setenv("TAVORELIX_SIM_DB", ":memory:", 1);
    unsetenv("TAVORELIX_PAYMENT_CODE");

    app::CtavoRelixTesterApp app;
    WhenShown([] { return QApplication::activeModalWidget(); },
              [&](QWidget* widget) {
                  auto* window = dynamic_cast<framework::qt::QtDialogWindow*>(widget);
                  ASSERT_NE(window, nullptr);
                  QTest::mouseClick(window->Control(id::kMerchantScanPay), Qt::LeftButton);
                  // The AliPay click between the two commands writes no line, as the expected list
                  // below shows.
                  QTest::mouseClick(window->Control(id::kAliPay), Qt::LeftButton);
                  QTest::mouseClick(window->Control(id::kOrderQueryA), Qt::LeftButton);
                  QTest::mouseClick(window->Control(id::kCancel), Qt::LeftButton);
              },
              "the main window");
    EXPECT_FALSE(app.InitInstance());
    unsetenv("TAVORELIX_TRANSCRIPT");
    unsetenv("TAVORELIX_SIM_DB");
    unsetenv("XDG_CONFIG_HOME");

    const std::string written = test_support::ReadFileBytes(transcript);
    std::istringstream lines(written);
    std::vector<std::string> commands;
    // Every line must be one strict JSON object with the command's name, called set to true, a
    // non-empty answer and an answerText holding a "resultCode" key.
    for (std::string line; std::getline(lines, line);) {
        const support::JsonReading reading = support::ReadJson(line, support::kStrictJson);
        ASSERT_TRUE(reading.value) << line;
        const Json::Value& value = *reading.value;
        commands.push_back(value["command"].asString());
        EXPECT_EQ(value["called"], true);
        EXPECT_EQ(value["answer"].asString().empty(), false);
        EXPECT_NE(value["answerText"].asString().find("\"resultCode\""), std::string::npos);
    }
    EXPECT_EQ(commands, (std::vector<std::string>{"merchantScanPay", "orderQueryA"}));
    // The shipped device key and payment code never reach the file.
    EXPECT_EQ(written.find("908172"), std::string::npos);
    EXPECT_EQ(written.find("A7C3E19B"), std::string::npos);
}

// A transcript whose last line a kill cut is ended before the window's
// lines, and said so as the runner says it.
TEST(AppStartup, ATranscriptEndingInACutLineIsEndedAndToldAtStart) {
    const test_support::TemporaryFolder folder;
    // The transcript starts as a cut line with no newline at its end.
    const std::filesystem::path transcript = folder.write("cut.jsonl", "{\"command\":\"getVe");
    setenv("XDG_CONFIG_HOME", folder.path().c_str(), 1);
    setenv("TAVORELIX_TRANSCRIPT", transcript.c_str(), 1);
    setenv("TAVORELIX_SIM_DB", ":memory:", 1);

    app::CtavoRelixTesterApp app;
    WhenShown([] { return QApplication::activeModalWidget(); },
              [&](QWidget* widget) {
                  auto* window = dynamic_cast<framework::qt::QtDialogWindow*>(widget);
                  ASSERT_NE(window, nullptr);
                  QTest::mouseClick(window->Control(id::kGetVersion), Qt::LeftButton);
                  QTest::mouseClick(window->Control(id::kCancel), Qt::LeftButton);
              },
              "the main window");
    // Standard error is captured around the whole run, since the warning is printed when the
    // transcript is opened at start-up.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(app.InitInstance());
    const std::string err = testing::internal::GetCapturedStderr();
    unsetenv("TAVORELIX_TRANSCRIPT");
    unsetenv("TAVORELIX_SIM_DB");
    unsetenv("XDG_CONFIG_HOME");

    EXPECT_NE(err.find("warning: the transcript " + transcript.string() +
                       " ended in a cut line; it is ended before this run's lines\n"),
              std::string::npos)
        << err;
    const std::string written = test_support::ReadFileBytes(transcript);
    // The cut line is kept and ended with a newline, so this run's first line, starting with "{",
    // begins on a line of its own.
    EXPECT_EQ(written.rfind("{\"command\":\"getVe\n{", 0), 0u) << written;
}

// A line that cannot be written is told once, on standard error as the
// runner tells it and in a message box over the window.
TEST(AppStartup, ATranscriptThatCannotBeWrittenIsToldOnceInAMessageBox) {
    const test_support::TemporaryFolder folder;
    setenv("XDG_CONFIG_HOME", folder.path().c_str(), 1);
    // /dev/full opens but refuses every write with "No space left on device", the text the
    // expectations below quote.
    setenv("TAVORELIX_TRANSCRIPT", "/dev/full", 1);
    setenv("TAVORELIX_SIM_DB", ":memory:", 1);

    app::CtavoRelixTesterApp app;
    std::vector<std::u16string> boxes;
    WhenShown([] { return QApplication::activeModalWidget(); },
              [&](QWidget* widget) {
                  auto* window = dynamic_cast<framework::qt::QtDialogWindow*>(widget);
                  ASSERT_NE(window, nullptr);
                  // Get Version is pressed twice, each time with a fresh watcher for a message
                  // box; the watcher is deleted after the click, so an unused one from the second
                  // press cannot fire later.
                  for (int press = 0; press < 2; ++press) {
                      const QPointer<QTimer> waiting =
                          WhenShown([&] { return ModalOtherThan(window); },
                                    [&](QWidget* box) {
                                        if (auto* message = qobject_cast<QMessageBox*>(box))
                                            boxes.push_back(message->text().toStdU16String());
                                        PressKey(box, Qt::Key_Return);
                                    },
                                    "the message box");
                      QTest::mouseClick(window->Control(id::kGetVersion), Qt::LeftButton);
                      delete waiting.data();  // the second press shows none
                  }
                  QTest::mouseClick(window->Control(id::kCancel), Qt::LeftButton);
              },
              "the main window");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(app.InitInstance());
    const std::string err = testing::internal::GetCapturedStderr();
    unsetenv("TAVORELIX_TRANSCRIPT");
    unsetenv("TAVORELIX_SIM_DB");
    unsetenv("XDG_CONFIG_HOME");

    const std::string told = "cannot write the transcript /dev/full: No space left on device";
    // find equal to rfind means the message appears at most once on standard error; the next line
    // rules out zero.
    EXPECT_EQ(err.find("tavoRelixTester: " + told + "\n"), err.rfind("tavoRelixTester: " + told));
    EXPECT_NE(err.find("tavoRelixTester: " + told + "\n"), std::string::npos) << err;
    // Exactly one box is shown, and its text adds to the standard-error message that later presses
    // are not recorded.
    EXPECT_EQ(boxes, (std::vector<std::u16string>{
                         u"cannot write the transcript /dev/full: No space left on device; the "
                         u"presses after this one are not recorded."}));
}

TEST(AppStartup, AProfileOnTheCommandLineFillsTheWindowAndAnUnknownOneStopsItFirst) {
    const test_support::TemporaryFolder folder;
    // The temporary config folder holds a settings file that defines two profiles, listed in this
    // order.
    folder.write("tavoRelixTester/settings.json",
                 R"({"profiles": {"merchant-b": {"1009": "518", "devKey": "PROFILEKEY"},
                                  "terminal-2": {"terminalId": "95007269"}}})");
    setenv("XDG_CONFIG_HOME", folder.path().c_str(), 1);
    setenv("TAVORELIX_LIBRARY", (folder.path() / "missing" / "libtavoRelix.so").c_str(), 1);
    unsetenv("TAVORELIX_PROFILE");

    app::CtavoRelixTesterApp app;
    // A status of nullopt means AnswerBeforeStart lets start-up go on; a number is the status the
    // program exits with, and out is what it printed.
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::optional<int> status;
        const char* out;
    };
    // Status 0 is for listing and 2 for an unknown or missing name; a value after --profile that
    // looks like an option is still taken as a profile's name.
    const Case kCases[] = {
        {"listed without a window", {"--list-profiles"}, 0, "merchant-b\nterminal-2\n"},
        {"an unknown profile",
         {"--profile", "merchant-c"},
         2,
         "tavoRelixTester: unknown profile \"merchant-c\"; the profiles are merchant-b, "
         "terminal-2\n"},
        {"no name", {"--profile"}, 2, "tavoRelixTester: --profile wants a profile's name\n"},
        {"a known profile starts the window", {"--profile=merchant-b"}, std::nullopt, ""},
        {"a profile named like an option",
         {"--profile", "--help"},
         2,
         "tavoRelixTester: unknown profile \"--help\"; the profiles are merchant-b, "
         "terminal-2\n"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::string out;
        EXPECT_EQ(framework::AnswerBeforeStart(c.args, out), c.status);
        EXPECT_EQ(out, c.out);
    }
    // The help and the version need no window, wherever they stand.
    const struct Answered {
        std::vector<std::string> args;
        const char* starts;
    } kAnswered[] = {
        {{"-h"}, "Usage: tavoRelixTester [--profile NAME]"},
        {{"--profile", "merchant-b", "--help"}, "Usage: tavoRelixTester [--profile NAME]"},
        {{"-platform", "offscreen", "-V"}, "tavoRelixTester "},
        {{"--version", "--help"}, "tavoRelixTester "},
    };
    for (const Answered& a : kAnswered) {
        SCOPED_TRACE(a.args.back());
        std::string out;
        EXPECT_EQ(framework::AnswerBeforeStart(a.args, out), 0);
        EXPECT_EQ(out.rfind(a.starts, 0), 0u) << out;
    }

    std::u16string organization;
    std::u16string devKey;
    std::u16string terminal;
    // The window is expected to show merchant-b's organization number and device key, while its
    // terminal id is not terminal-2's 95007269, so only the one named profile applies.
    WhenShown([] { return QApplication::activeModalWidget(); },
              [&](QWidget* widget) {
                  auto* window = dynamic_cast<framework::qt::QtDialogWindow*>(widget);
                  ASSERT_NE(window, nullptr);
                  organization = window->GetItemText(id::kOrganizationNo);
                  devKey = window->GetItemText(id::kDevKey);
                  terminal = window->GetItemText(id::kTerminalId);
                  QTest::mouseClick(window->Control(id::kCancel), Qt::LeftButton);
              },
              "the main window");
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(organization, u"518");
    EXPECT_EQ(devKey, u"PROFILEKEY");
    EXPECT_EQ(terminal, u"95007268");

    // The environment's profile is checked before any window too.
    setenv("TAVORELIX_PROFILE", "merchant-c", 1);
    std::string out;
    // An empty command line still fails with status 2 when TAVORELIX_PROFILE names an unknown
    // profile.
    EXPECT_EQ(framework::AnswerBeforeStart({}, out), 2);
    EXPECT_NE(out.find("unknown profile \"merchant-c\""), std::string::npos) << out;
    unsetenv("TAVORELIX_PROFILE");
    unsetenv("TAVORELIX_LIBRARY");
    unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace tavo::ui_test
