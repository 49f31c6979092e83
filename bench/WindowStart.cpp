// The console's window started as the program starts it (its application
// object, settings, library and dialog), ending when the dialog is mapped
// (WindowMapped.h), for the time and memory it takes to open.
#include <QApplication>

#include "QtWindowSystem.h"
#include "Resources.h"
#include "WinApp.h"
#include "WindowMapped.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    tavo::bench::WindowMapped mapped;
    application.installEventFilter(&mapped);
    tavo::framework::qt::QtWindowSystem windowSystem;
    return tavo::framework::AfxWinMain(windowSystem, &tavo::framework::ProgramResources());
}
