// Window test support.
#include "UiTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <chrono>

namespace tavo::ui_test {

// Null when the handle is not a QtDialogWindow, as dynamic_cast gives for a pointer.
framework::qt::QtDialogWindow* WindowOf(const framework::CWnd& window) {
    return dynamic_cast<framework::qt::QtDialogWindow*>(window.GetSafeHwnd());
}

void PressKey(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QTest::keyClick(window->windowHandle(), key, modifiers);
}

// Polls find every 5 ms for up to 10 seconds. The timer stops before action runs, so an action
// that opens a modal loop cannot have the timer fire again inside that loop. In both outcomes the
// timer deletes itself later, which makes the returned pointer null.
QPointer<QTimer> WhenShown(std::function<QWidget*()> find, std::function<void(QWidget*)> action,
                           const std::string& what) {
    auto* timer = new QTimer;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    QObject::connect(timer, &QTimer::timeout,
                     [timer, deadline, find = std::move(find), action = std::move(action), what] {
                         if (QWidget* widget = find()) {
                             timer->stop();
                             timer->deleteLater();
                             action(widget);
                         } else if (std::chrono::steady_clock::now() > deadline) {
                             timer->stop();
                             timer->deleteLater();
                             ADD_FAILURE() << what << " never appeared";
                         }
                     });
    timer->start(5);
    return timer;
}

// activeModalWidget may be the given window itself or a hidden widget; both cases give null.
QWidget* ModalOtherThan(const QWidget* window) {
    QWidget* modal = QApplication::activeModalWidget();
    return modal != nullptr && modal != window && modal->isVisible() ? modal : nullptr;
}

// A CR LF pair counts as one break because its LF is skipped: "a\r\nb\rc\n" becomes
// "a\r\nb\r\nc\r\n".
std::u16string WithCrLf(std::u16string_view text) {
    std::u16string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' || text[i] == u'\n') {
            result += u"\r\n";
            if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        } else {
            result += text[i];
        }
    }
    return result;
}

}  // namespace tavo::ui_test
