// Windows, message boxes and metrics on Qt Widgets.
#include "QtWindowSystem.h"

#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QStyle>

#include "QtDialogWindow.h"
#include "QtText.h"

namespace tavo::framework::qt {

QtWindowSystem::QtWindowSystem() {
    // The program ends when its InitInstance returns, not when Qt sees its
    // last window close; and Qt's quit would end every running modal loop.
    QApplication::setQuitOnLastWindowClosed(false);
}

// Also makes Qt's quit-on-last-window behaviour stay off for the rest of the run, since the
// setting is application-wide and is never turned back on here.
std::unique_ptr<DialogWindow> QtWindowSystem::CreateDialogWindow(
    const DialogTemplate& dialogTemplate, HINSTANCE resources, DialogWindowEvents& events,
    DialogWindow* owner) {
    // An owner that is not a QtDialogWindow, or is null, casts to null, so the dialog has no
    // parent widget and shows as a top-level window.
    return std::make_unique<QtDialogWindow>(dialogTemplate, resources, events,
                                            dynamic_cast<QtDialogWindow*>(owner));
}

int QtWindowSystem::MessageBox(DialogWindow* owner, std::u16string_view text,
                               std::u16string_view caption, UINT type) {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Only the icon bits choose the picture, and any icon value other than these four gives a box
    // with no icon.
    switch (type & MB_ICONMASK) {
        case MB_ICONERROR:
            icon = QMessageBox::Critical;
            break;
        case MB_ICONQUESTION:
            icon = QMessageBox::Question;
            break;
        case MB_ICONWARNING:
            icon = QMessageBox::Warning;
            break;
        case MB_ICONINFORMATION:
            icon = QMessageBox::Information;
            break;
        default:
            break;
    }
    // Only OK/Cancel and Yes/No are told apart; every other button type, Yes/No/Cancel among them,
    // shows a single OK.
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    if ((type & MB_TYPEMASK) == MB_OKCANCEL) buttons = QMessageBox::Ok | QMessageBox::Cancel;
    if ((type & MB_TYPEMASK) == MB_YESNO) buttons = QMessageBox::Yes | QMessageBox::No;

    QMessageBox box(icon, ToQString(caption), ToQString(text), buttons,
                    dynamic_cast<QtDialogWindow*>(owner));
    // Plain text keeps a message that contains markup from being read as rich text.
    box.setTextFormat(Qt::PlainText);
    // Any answer not listed here, OK included, comes back as IDOK.
    switch (box.exec()) {
        case QMessageBox::Cancel:
            return IDCANCEL;
        case QMessageBox::Yes:
            return IDYES;
        case QMessageBox::No:
            return IDNO;
        default:
            return IDOK;
    }
}

int QtWindowSystem::GetSystemMetrics(int index) const {
    // Only the large icon size is known here; every other metric reads as 0.
    if (index == SM_CXICON || index == SM_CYICON) {
        return QApplication::style()->pixelMetric(QStyle::PM_LargeIconSize);
    }
    return 0;
}

std::filesystem::path QtWindowSystem::ModuleFileName() const {
    // The UTF-16 units of Qt's path go into the path unchanged, so a name with any characters
    // survives the trip.
    return std::filesystem::path(ToU16String(QCoreApplication::applicationFilePath()));
}

int QtWindowSystem::RunMessageLoop() { return QApplication::exec(); }

// Qt's widgets are ready without any registration.
BOOL QtWindowSystem::RegisterControlClasses(DWORD /*classes*/) { return TRUE; }

namespace {

// Drops what the operator does while a call runs; everything else, painting
// first, goes on.
class InputDropper final : public QObject {
  protected:
    // Returning true stops the event before it reaches any widget, and dropping Close keeps a
    // window from closing mid-call.
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseMove:
            case QEvent::Wheel:
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::ShortcutOverride:
            case QEvent::Shortcut:
            case QEvent::TouchBegin:
            case QEvent::TouchUpdate:
            case QEvent::TouchEnd:
            case QEvent::ContextMenu:
            case QEvent::Close:
                return true;
            default:
                return false;
        }
    }
};

}  // namespace

// The filter sits on the application, so it sees every object's events; each BeginWait needs its
// EndWait, since the override cursor is a stack.
void QtWindowSystem::BeginWait() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_inputFilter = std::make_unique<InputDropper>();
    qApp->installEventFilter(m_inputFilter.get());
}

// Runs pending events once, so painting and timers go on while the filter drops input.
void QtWindowSystem::ServeWhileWaiting() { QCoreApplication::processEvents(); }

// The filter comes off before it is destroyed, and restoreOverrideCursor pops the one cursor
// BeginWait pushed.
void QtWindowSystem::EndWait() {
    qApp->removeEventFilter(m_inputFilter.get());
    m_inputFilter.reset();
    QApplication::restoreOverrideCursor();
}

}  // namespace tavo::framework::qt
