// Template dialogs on Qt Widgets.
#include "QtDialogWindow.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QWindow>
#include <limits>
#include <map>

#include "QtDialogFont.h"
#include "QtIcons.h"
#include "QtMultiLineEdit.h"
#include "QtText.h"
#include "Resources.h"
#include "TextConversion.h"

namespace tavo::framework::qt {

namespace {

Qt::WindowFlags WindowFlagsOf(const DialogTemplate& dialogTemplate, QWidget* owner) {
    // A window with a taskbar entry of its own is a normal window to the
    // window manager; an owned one is a dialog that stays over its owner.
    Qt::WindowFlags flags = owner == nullptr || (dialogTemplate.exStyle & WS_EX_APPWINDOW) != 0
                                ? Qt::Window
                                : Qt::Dialog;
    flags |= Qt::CustomizeWindowHint;
    if ((dialogTemplate.style & WS_CAPTION) == WS_CAPTION) flags |= Qt::WindowTitleHint;
    if ((dialogTemplate.style & WS_SYSMENU) != 0)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if ((dialogTemplate.style & WS_MINIMIZEBOX) != 0) flags |= Qt::WindowMinimizeButtonHint;
    if ((dialogTemplate.style & WS_MAXIMIZEBOX) != 0) flags |= Qt::WindowMaximizeButtonHint;
    return flags;
}

UINT VirtualKeyOf(const QKeyEvent& event) {
    const int key = event.key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) return VK_RETURN;
    if (key == Qt::Key_Escape) return VK_ESCAPE;
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) return VK_TAB;
    if (key == Qt::Key_Space) return VK_SPACE;
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return VK_F1 + static_cast<UINT>(key - Qt::Key_F1);
    // Letters and digits have the same codes as their virtual keys.
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return static_cast<UINT>(key);
    return 0;
}

bool IsBackground(ItemKind kind) {
    return kind == ItemKind::TextLabel || kind == ItemKind::IconLabel || kind == ItemKind::GroupBox;
}

// A static text control. A line that fits is drawn with its ink inside the
// control: Qt would set it on the tallest fallback font's line (the CJK
// font's is taller), push it down and clip the Latin descenders of a label
// only 8 dialog units high. Longer texts wrap at words, as SS_LEFT does.
class StaticText final : public QLabel {
  public:
    explicit StaticText(const QString& text, QWidget* parent) : QLabel(parent) {
        setTextFormat(Qt::PlainText);
        setText(text);
        setAlignment(Qt::AlignLeft | Qt::AlignTop);
        setWordWrap(true);
    }

  protected:
    void paintEvent(QPaintEvent* event) override {
        const QFontMetrics metrics(font());
        if (metrics.horizontalAdvance(text()) > contentsRect().width())
            return QLabel::paintEvent(event);
        // The dialog font's baseline, lowered as far as CJK glyphs reach
        // higher, and raised again if that would cut the descenders.
        const QRect ink = metrics.tightBoundingRect(text());
        int baseline = std::max(metrics.ascent(), -ink.top());
        baseline = std::min(baseline, contentsRect().height() - 1 - std::max(ink.bottom(), 0));
        QPainter painter(this);
        painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                       QPalette::WindowText));
        painter.drawText(QPoint(contentsRect().left(), contentsRect().top() + baseline), text());
    }
};

class QtPaintSurface final : public PaintSurface {
  public:
    QtPaintSurface(QPainter& painter, QWidget& window) : m_painter(painter), m_window(window) {}

    void DrawIcon(int x, int y, HICON icon) override {
        const int size = m_window.style()->pixelMetric(QStyle::PM_LargeIconSize);
        m_painter.drawPixmap(x, y, ToQIcon(icon).pixmap(size, size));
    }
    void FillBackground() override {
        m_painter.fillRect(m_window.rect(), m_window.palette().window());
    }

  private:
    QPainter& m_painter;
    QWidget& m_window;
};

}  // namespace

QtDialogWindow::QtDialogWindow(const DialogTemplate& dialogTemplate, HINSTANCE resources,
                               DialogWindowEvents& events, QWidget* owner)
    : QDialog(owner, WindowFlagsOf(dialogTemplate, owner)),
      m_template(dialogTemplate),
      m_resources(resources),
      m_events(events) {
    setWindowTitle(ToQString(dialogTemplate.caption));
    setFont(DialogFont(dialogTemplate));
    m_baseUnits = BaseUnitsOf(font());
    const PixelRect client = ToPixels(m_baseUnits, dialogTemplate.x, dialogTemplate.y,
                                      dialogTemplate.cx, dialogTemplate.cy);
    if ((dialogTemplate.style & WS_THICKFRAME) != 0) {
        resize(client.width, client.height);
    } else {
        setFixedSize(client.width, client.height);
    }
    CreateControls();
    ApplyTabOrder();
}

QtDialogWindow::~QtDialogWindow() {
    // Windows owned by this one belong to their own framework objects, not
    // to Qt's parent: let them outlive this one if they must.
    for (QtDialogWindow* owned : findChildren<QtDialogWindow*>(Qt::FindDirectChildrenOnly)) {
        owned->setParent(nullptr);
    }
}

void QtDialogWindow::CreateControls() {
    std::map<int, QButtonGroup*> radioGroups;
    for (std::size_t index = 0; index < m_template.items.size(); ++index) {
        const DialogItemTemplate& item = m_template.items[index];
        QWidget* widget = CreateControl(item);
        const PixelRect place = ToPixels(m_baseUnits, item.x, item.y, item.cx, item.cy);
        widget->setGeometry(place.x, place.y, place.width, place.height);
        widget->setVisible((item.style & WS_VISIBLE) != 0);

        const ItemKind kind = KindOf(item);
        const bool isButton =
            item.windowClass == ControlClass::Button && kind != ItemKind::GroupBox;
        if ((item.style & WS_TABSTOP) != 0) {
            widget->setFocusPolicy(Qt::StrongFocus);
        } else {
            widget->setFocusPolicy(
                isButton || item.windowClass == ControlClass::Edit ? Qt::ClickFocus : Qt::NoFocus);
        }

        QButtonGroup* radioGroup = nullptr;
        if (kind == ItemKind::RadioButton) {
            QButtonGroup*& group = radioGroups[GroupOf(m_template.items, index)];
            if (group == nullptr) group = new QButtonGroup(this);
            radioGroup = group;
            radioGroup->addButton(static_cast<QAbstractButton*>(widget));
        }
        if (isButton) {
            const int id = item.id;
            connect(static_cast<QAbstractButton*>(widget), &QAbstractButton::clicked, this,
                    [this, id] { SendCommand(id, BN_CLICKED); });
        }
        m_controls.push_back({item.id, kind, widget, radioGroup});
    }
}

QWidget* QtDialogWindow::CreateControl(const DialogItemTemplate& item) {
    const QString text = ToQString(item.text);
    switch (KindOf(item)) {
        case ItemKind::PushButton:
        case ItemKind::DefaultPushButton: {
            auto* button = new QPushButton(text, this);
            button->setDefault(KindOf(item) == ItemKind::DefaultPushButton);
            return button;
        }
        case ItemKind::CheckBox:
            return new QCheckBox(text, this);
        case ItemKind::RadioButton: {
            // Exclusion comes from the template's groups, not from Qt's
            // sibling rule.
            auto* button = new QRadioButton(text, this);
            button->setAutoExclusive(false);
            return button;
        }
        case ItemKind::GroupBox:
            return new QGroupBox(text, this);
        case ItemKind::SingleLineEdit:
        case ItemKind::PasswordEdit: {
            auto* edit = new QLineEdit(text, this);
            // The form sets no length limit; Qt's default would cut at 32767.
            edit->setMaxLength(std::numeric_limits<int>::max());
            edit->setFrame((item.style & WS_BORDER) != 0);
            if (KindOf(item) == ItemKind::PasswordEdit) edit->setEchoMode(QLineEdit::Password);
            return edit;
        }
        case ItemKind::MultiLineEdit: {
            auto* edit = new QtMultiLineEdit(this);
            edit->SetText(item.text);
            edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
            edit->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            edit->setVerticalScrollBarPolicy(
                (item.style & WS_VSCROLL) != 0 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
            edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            // Tab moves on to the next control, as in a dialog's edit control.
            edit->setTabChangesFocus(true);
            if ((item.style & WS_BORDER) == 0) edit->setFrameShape(QFrame::NoFrame);
            return edit;
        }
        case ItemKind::TextLabel:
            return new StaticText(text, this);
        case ItemKind::IconLabel: {
            auto* label = new QLabel(this);
            const int size = style()->pixelMetric(QStyle::PM_LargeIconSize);
            const HICON icon =
                m_resources != nullptr ? m_resources->FindIcon(item.iconResource) : nullptr;
            label->setPixmap(ToQIcon(icon).pixmap(size, size));
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            return label;
        }
    }
    return new QWidget(this);
}

void QtDialogWindow::ApplyTabOrder() {
    QWidget* previous = nullptr;
    for (std::size_t index = 0; index < m_template.items.size(); ++index) {
        if ((m_template.items[index].style & WS_TABSTOP) == 0) continue;
        QWidget* widget = m_controls[index].widget;
        if (previous != nullptr) QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
}

void QtDialogWindow::Initialise() {
    if (m_initialised) return;
    m_initialised = true;
    if (!m_events.HandleInitDialog()) return;
    for (std::size_t index = 0; index < m_template.items.size(); ++index) {
        if ((m_template.items[index].style & WS_TABSTOP) != 0) {
            m_controls[index].widget->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

void QtDialogWindow::PlaceWindow() {
    // The templates stand at 0, 0 without a centring style: a window of its
    // own is centred in the primary screen's work area, an owned one over its
    // owner, kept within the work area. The frame counts, where the window
    // system has told its size.
    const QWidget* owner = parentWidget();
    const QScreen* screen = owner != nullptr ? owner->screen() : QGuiApplication::primaryScreen();
    const QRect work =
        screen != nullptr ? screen->availableGeometry() : QRect(QPoint(0, 0), size());
    const QRect around = owner != nullptr ? owner->frameGeometry() : work;
    const QSize frame = frameGeometry().size();
    QPoint topLeft(around.x() + (around.width() - frame.width()) / 2,
                   around.y() + (around.height() - frame.height()) / 2);
    topLeft.setX(std::max(work.left(), std::min(topLeft.x(), work.right() + 1 - frame.width())));
    topLeft.setY(std::max(work.top(), std::min(topLeft.y(), work.bottom() + 1 - frame.height())));
    move(topLeft);
}

void QtDialogWindow::Prepare() {
    Initialise();
    winId();
    windowHandle()->installEventFilter(this);
    PlaceWindow();
    m_result.reset();
}

INT_PTR QtDialogWindow::RunModal() {
    Prepare();
    const int result = exec();
    return m_result.value_or(result);
}

void QtDialogWindow::ShowModeless() {
    Prepare();
    show();
}

void QtDialogWindow::EndDialog(INT_PTR result) {
    m_result = result;
    QDialog::done(static_cast<int>(result));
}

LRESULT QtDialogWindow::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SYSCOMMAND:
            switch (wParam & 0xFFF0) {
                case SC_MINIMIZE:
                    showMinimized();
                    break;
                case SC_RESTORE:
                    showNormal();
                    break;
                case SC_MAXIMIZE:
                    if ((m_template.style & WS_MAXIMIZEBOX) != 0) showMaximized();
                    break;
                default:
                    break;
            }
            return 0;
        case WM_SETICON: {
            HICON& slot = wParam == ICON_BIG ? m_bigIcon : m_smallIcon;
            const HICON previous = slot;
            const HICON shownBefore = m_bigIcon != nullptr ? m_bigIcon : m_smallIcon;
            // The message carries the icon in its LPARAM, as the Windows API has it.
            // NOLINTNEXTLINE(performance-no-int-to-ptr)
            slot = reinterpret_cast<HICON>(lParam);
            // One Qt icon holds every size: the big icon's pictures serve both,
            // so the small icon given after the big one changes nothing shown.
            const HICON shown = m_bigIcon != nullptr ? m_bigIcon : m_smallIcon;
            if (shown != shownBefore) setWindowIcon(ToQIcon(shown));
            return reinterpret_cast<LRESULT>(previous);
        }
        case WM_ICONERASEBKGND:
            // The message carries the surface in its WPARAM, as the Windows API has it.
            // NOLINTNEXTLINE(performance-no-int-to-ptr)
            if (HDC surface = reinterpret_cast<HDC>(wParam)) surface->FillBackground();
            return 1;
        default:
            // WM_PAINT among them: Qt has filled the background already and
            // each control paints itself.
            return 0;
    }
}

const QtDialogWindow::ControlRecord* QtDialogWindow::Find(int id) const {
    for (const ControlRecord& control : m_controls) {
        if (control.id == id && id != IDC_STATIC) return &control;
    }
    return nullptr;
}

QWidget* QtDialogWindow::Control(int id) const {
    const ControlRecord* control = Find(id);
    return control != nullptr ? control->widget : nullptr;
}

std::u16string QtDialogWindow::GetItemText(int id) const {
    const ControlRecord* control = Find(id);
    if (control == nullptr) return {};
    switch (control->kind) {
        case ItemKind::PushButton:
        case ItemKind::DefaultPushButton:
        case ItemKind::CheckBox:
        case ItemKind::RadioButton:
            return ToU16String(static_cast<QAbstractButton*>(control->widget)->text());
        case ItemKind::GroupBox:
            return ToU16String(static_cast<QGroupBox*>(control->widget)->title());
        case ItemKind::SingleLineEdit:
        case ItemKind::PasswordEdit:
            return ToU16String(static_cast<QLineEdit*>(control->widget)->text());
        case ItemKind::MultiLineEdit:
            return static_cast<QtMultiLineEdit*>(control->widget)->Text();
        case ItemKind::TextLabel:
            return ToU16String(static_cast<QLabel*>(control->widget)->text());
        case ItemKind::IconLabel:
            return {};
    }
    return {};
}

// Linux has no ANSI code page of its own: the program's users' one, 936.
void QtDialogWindow::SetItemTextA(int id, std::string_view text) {
    SetItemText(id, text::DecodeNarrowForDisplay(text));
}

void QtDialogWindow::SetItemText(int id, std::u16string_view text) {
    const ControlRecord* control = Find(id);
    if (control == nullptr) return;
    switch (control->kind) {
        case ItemKind::PushButton:
        case ItemKind::DefaultPushButton:
        case ItemKind::CheckBox:
        case ItemKind::RadioButton:
            static_cast<QAbstractButton*>(control->widget)->setText(ToQString(text));
            break;
        case ItemKind::GroupBox:
            static_cast<QGroupBox*>(control->widget)->setTitle(ToQString(text));
            break;
        case ItemKind::SingleLineEdit:
        case ItemKind::PasswordEdit:
            static_cast<QLineEdit*>(control->widget)->setText(ToQString(text));
            break;
        case ItemKind::MultiLineEdit:
            static_cast<QtMultiLineEdit*>(control->widget)->SetText(text);
            break;
        case ItemKind::TextLabel:
            static_cast<QLabel*>(control->widget)->setText(ToQString(text));
            break;
        case ItemKind::IconLabel:
            break;
    }
}

UINT QtDialogWindow::GetItemCheck(int id) const {
    const ControlRecord* control = Find(id);
    if (control == nullptr ||
        (control->kind != ItemKind::CheckBox && control->kind != ItemKind::RadioButton)) {
        return 0;
    }
    return static_cast<QAbstractButton*>(control->widget)->isChecked() ? 1 : 0;
}

void QtDialogWindow::SetItemCheck(int id, UINT state) {
    const ControlRecord* control = Find(id);
    if (control == nullptr ||
        (control->kind != ItemKind::CheckBox && control->kind != ItemKind::RadioButton)) {
        return;
    }
    auto* button = static_cast<QAbstractButton*>(control->widget);
    // Setting a radio button's state touches no other button, as on
    // Windows; an exclusive group would refuse to clear its last checked one.
    if (control->radioGroup != nullptr) control->radioGroup->setExclusive(false);
    button->setChecked(state != 0);
    if (control->radioGroup != nullptr) control->radioGroup->setExclusive(true);
}

bool QtDialogWindow::HasSystemMenu() const { return (m_template.style & WS_SYSMENU) != 0; }

void QtDialogWindow::AppendSystemMenuItem(UINT flags, UINT_PTR commandId,
                                          std::u16string_view text) {
    m_menuItems.push_back({flags, commandId, ToQString(text)});
}

void QtDialogWindow::OpenSystemMenu(const QPoint& globalPosition) {
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("systemMenu"));
    if ((m_template.style & WS_MINIMIZEBOX) != 0) {
        menu.addAction(QStringLiteral("Mi&nimize"))
            ->setData(QVariant::fromValue<qulonglong>(SC_MINIMIZE));
        menu.addSeparator();
    }
    menu.addAction(QStringLiteral("&Close\tAlt+F4"))
        ->setData(QVariant::fromValue<qulonglong>(SC_CLOSE));
    for (const MenuItem& item : m_menuItems) {
        if ((item.flags & MF_SEPARATOR) != 0) {
            menu.addSeparator();
        } else {
            menu.addAction(item.text)->setData(QVariant::fromValue<qulonglong>(item.commandId));
        }
    }
    const QAction* chosen = menu.exec(globalPosition);
    if (chosen != nullptr) m_events.HandleMessage(WM_SYSCOMMAND, chosen->data().toULongLong(), 0);
}

bool QtDialogWindow::IsIconic() const { return isMinimized(); }

RECT QtDialogWindow::GetClientRect() const { return {0, 0, width(), height()}; }

HDC QtDialogWindow::BeginPaint() { return m_paintSurface; }

void QtDialogWindow::EndPaint() {}

void QtDialogWindow::SendCommand(int id, UINT code) {
    m_events.HandleMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), static_cast<WORD>(code)),
                           0);
}

bool QtDialogWindow::eventFilter(QObject* watched, QEvent* event) {
    // Keyboard input reaches the window before any control, once per key, as
    // messages leave the queue on Windows: the place for PreTranslateMessage.
    if (watched == windowHandle() &&
        (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        return HandleKey(event);
    }
    return QDialog::eventFilter(watched, event);
}

bool QtDialogWindow::HandleKey(QEvent* event) {
    const auto& key = static_cast<const QKeyEvent&>(*event);
    const bool press = event->type() == QEvent::KeyPress;
    const bool alt = (key.modifiers() & Qt::AltModifier) != 0;
    MSG message{this, alt ? (press ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (press ? WM_KEYDOWN : WM_KEYUP),
                VirtualKeyOf(key), 0};
    if (m_events.HandlePreTranslateMessage(message)) return true;
    if (!press) return false;
    if (alt && key.key() == Qt::Key_Space && HasSystemMenu()) {
        OpenSystemMenu(mapToGlobal(QPoint(0, 0)));
        return true;
    }
    if (alt && key.key() == Qt::Key_F4 && HasSystemMenu()) {
        m_events.HandleMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
        return true;
    }
    if (!alt && key.key() == Qt::Key_F1) {
        SendCommand(ID_HELP, 0);
        return true;
    }
    return false;
}

void QtDialogWindow::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    QtPaintSurface surface(painter, *this);
    m_paintSurface = &surface;
    m_events.HandleMessage(WM_PAINT, 0, 0);
    m_paintSurface = nullptr;
}

void QtDialogWindow::closeEvent(QCloseEvent* event) {
    // The close box asks; the framework decides, as with SC_CLOSE on Windows.
    event->ignore();
    if (isVisible() && !m_result) m_events.HandleMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
}

void QtDialogWindow::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange) return;
    // Without a maximise or minimise box, Windows never maximises or
    // minimises the window, whatever its border. Some window managers offer
    // both to every window all the same (openbox reads no buttons from the
    // Motif hints and maximises any window that can be resized): the window
    // goes back at once, once the manager is done, and keeps its size.
    Qt::WindowStates refused;
    if ((m_template.style & WS_MAXIMIZEBOX) == 0) refused |= Qt::WindowMaximized;
    if ((m_template.style & WS_MINIMIZEBOX) == 0) refused |= Qt::WindowMinimized;
    if ((windowState() & refused) != 0) {
        QMetaObject::invokeMethod(
            this, [this, refused] { setWindowState(windowState() & ~refused); },
            Qt::QueuedConnection);
    }
}

void QtDialogWindow::contextMenuEvent(QContextMenuEvent* event) {
    // A right-click on the dialog's own background (labels and the group box
    // are part of it) opens the window menu.
    const QWidget* child = childAt(event->pos());
    for (const ControlRecord& control : m_controls) {
        if (child != nullptr && (control.widget == child || control.widget->isAncestorOf(child)) &&
            !IsBackground(control.kind)) {
            event->ignore();
            return;
        }
    }
    OpenSystemMenu(event->globalPos());
}

// Qt's own dialog keys (Esc, and Enter without a default button) become the
// commands that the dialog manager sends for them.
void QtDialogWindow::reject() { SendCommand(IDCANCEL, BN_CLICKED); }

void QtDialogWindow::accept() { SendCommand(IDOK, BN_CLICKED); }

}  // namespace tavo::framework::qt
