// Support for the window tests: the Qt offscreen back end, the windows
// behind framework objects, key presses that arrive as the platform's do,
// and actions run on windows that appear inside a modal loop.
#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <string>

#include "QtDialogWindow.h"
#include "Wnd.h"

namespace tavo::ui_test {

framework::qt::QtDialogWindow* WindowOf(const framework::CWnd& window);

// A key press and release delivered to the window as the window system
// delivers them, so that they reach the focused control through the window.
void PressKey(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// Calls action, from whatever event loop is running then, on the first
// widget that find gives; fails the test if none turns up within seconds.
// Delete the timer it gives to stop waiting.
QPointer<QTimer> WhenShown(std::function<QWidget*()> find, std::function<void(QWidget*)> action,
                           const std::string& what);

// The topmost modal window other than the given one, or null.
QWidget* ModalOtherThan(const QWidget* window);

// Text with every line break (CR LF, CR or LF) as CR LF.
std::u16string WithCrLf(std::u16string_view text);

}  // namespace tavo::ui_test
