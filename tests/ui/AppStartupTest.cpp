// The application's start-up: settings, library, the main window run
// modally and the clean-up, as the program runs it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <cstdlib>

#include "ControlIds.h"
#include "CtavoRelixTesterApp.h"
#include "QtDialogWindow.h"
#include "ShellSupport.h"
#include "TestFiles.h"
#include "UiTestSupport.h"

namespace tavo::ui_test {
namespace {

namespace id = form::id;

TEST(AppStartup, RunsTheWindowEvenWhenTheLibraryCannotBeLoadedAndReturnsFalse) {
    const test_support::TemporaryFolder folder;
    setenv("XDG_CONFIG_HOME", folder.path().c_str(), 1);
    setenv("TAVORELIX_LIBRARY", (folder.path() / "missing" / "libtavoRelix.so").c_str(), 1);
    unsetenv("TAVORELIX_PAYMENT_CODE");

    app::CtavoRelixTesterApp app;
    ASSERT_EQ(framework::AfxGetApp(), &app);
    EXPECT_EQ(app.m_dwRestartManagerSupportFlags, framework::AFX_RESTART_MANAGER_SUPPORT_RESTART);

    std::u16string paymentCode;
    std::u16string answer;
    bool wasMainWindow = false;
    WhenShown([] { return QApplication::activeModalWidget(); },
              [&](QWidget* widget) {
                  auto* window = dynamic_cast<framework::qt::QtDialogWindow*>(widget);
                  ASSERT_NE(window, nullptr);
                  wasMainWindow =
                      app.m_pMainWnd != nullptr && app.m_pMainWnd->GetSafeHwnd() == window;
                  paymentCode = window->GetItemText(id::kPaymentCode);
                  QTest::mouseClick(window->Control(id::kGetVersion), Qt::LeftButton);
                  answer = window->GetItemText(id::kOutput);
                  QTest::mouseClick(window->Control(id::kCancel), Qt::LeftButton);
              },
              "the main window");
    EXPECT_FALSE(app.InitInstance());

    EXPECT_TRUE(wasMainWindow);
    EXPECT_EQ(paymentCode, u"908172") << "from the settings installed beside the program";
    EXPECT_NE(answer.find(u"could not be loaded"), std::u16string::npos)
        << std::string(answer.begin(), answer.end());
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    EXPECT_EQ(app.m_pszRegistryKey, u"Local AppWizard-Generated Applications");
    ASSERT_NE(framework::CMFCVisualManager::DefaultManager(), nullptr);
    EXPECT_STREQ(framework::CMFCVisualManager::DefaultManager()->className,
                 "CMFCVisualManagerWindows");

    unsetenv("TAVORELIX_LIBRARY");
    unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace tavo::ui_test
