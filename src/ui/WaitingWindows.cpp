// Each step handed to the process's window system, when there is one.
#include "WaitingWindows.h"

#include "WindowSystem.h"

namespace tavo::ui {

void WaitingWindows::callStarted() {
    if (auto* windows = framework::AfxGetWindowSystem()) windows->BeginWait();
}

void WaitingWindows::stillWaiting() {
    if (auto* windows = framework::AfxGetWindowSystem()) windows->ServeWhileWaiting();
}

void WaitingWindows::callEnded() {
    if (auto* windows = framework::AfxGetWindowSystem()) windows->EndWait();
}

}  // namespace tavo::ui
