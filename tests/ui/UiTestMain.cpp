// The window tests' main: a QApplication on Qt's offscreen platform, so no
// display is needed, with the framework's Qt back end and the program's
// resources in place.
#include <gtest/gtest.h>

#include <unistd.h>
#include <QApplication>
#include <QDir>
#include <QFile>

#include "QtWindowSystem.h"
#include "TesterResources.h"
#include "WinApp.h"

int main(int argc, char** argv) {
    // Offscreen, on a screen as large as a virtual display's, so that the
    // main window fits and can be centred.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    // One file per process: ctest runs several at once.
    const QString config =
        QDir::tempPath() + QStringLiteral("/tavo-ui-tests-screen-%1.json").arg(getpid());
    if (platform.isEmpty() || platform == "offscreen") {
        QFile file(config);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            file.write(
                R"({"screens": [{"name": "screen", "x": 0, "y": 0, "width": 1280, "height": 1024,)"
                R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
        }
        qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit());
    }
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QString runtime = QDir::tempPath() + QStringLiteral("/tavo-ui-tests-runtime");
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    }
    QApplication application(argc, argv);
    tavo::framework::qt::QtWindowSystem windowSystem;
    tavo::framework::AfxSetWindowSystem(&windowSystem);
    tavo::framework::AfxSetResourceHandle(&tavo::ui::TesterResources());
    ::testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    tavo::framework::AfxSetWindowSystem(nullptr);
    QFile::remove(config);
    return status;
}
