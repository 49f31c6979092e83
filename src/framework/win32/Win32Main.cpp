// The program's entry on Windows: the framework's start-up with the Win32
// back end and the resources linked into the program.
#include "Resources.h"
#include "Win32WindowSystem.h"
#include "WinApp.h"

#include <windows.h>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE /*previous*/, PWSTR /*commandLine*/,
                    int /*show*/) {
    tavo::win32::Win32WindowSystem windowSystem(instance);
    return tavo::framework::AfxWinMain(windowSystem, &tavo::framework::ProgramResources());
}
