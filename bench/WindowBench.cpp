// How long the real window takes to show a 16 MiB answer in the output box,
// and whether typing in another field is slower while that answer is shown.
// Runs on Qt's offscreen platform unless QT_QPA_PLATFORM names another.
#include "WindowBench.h"

#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QWindow>
#include <cstddef>
#include <random>
#include <string>

#include "ControlIds.h"
#include "QtWindowSystem.h"
#include "TesterResources.h"
#include "WinApp.h"

namespace {

using tavo::form::id::kOutput;
using tavo::form::id::kPaymentAmount;

// The answer's size as the library hands it over in code page 936, where a
// hanzi takes two bytes and ASCII one.
constexpr std::size_t kBigAnswerBytes = std::size_t{16} << 20;

// Runs of ASCII words and of hanzi, as an order's titles and remarks mix them.
class MixedText {
  public:
    std::u16string next() {
        std::u16string text;
        const int asciiLength = std::uniform_int_distribution(1, 20)(m_random);
        for (int i = 0; i < asciiLength; ++i)
            text +=
                kAscii[std::uniform_int_distribution<std::size_t>(0, kAscii.size() - 1)(m_random)];
        const int hanziLength = std::uniform_int_distribution(1, 30)(m_random);
        for (int i = 0; i < hanziLength; ++i)
            text += static_cast<char16_t>(std::uniform_int_distribution(0x4E00, 0x9FA5)(m_random));
        return text;
    }

  private:
    static constexpr std::u16string_view kAscii = u"abcdefghijklmnopqrstuvwxyz0123456789 ";
    std::minstd_rand m_random{20170713};
};

std::size_t NarrowSize(std::u16string_view text) {
    std::size_t size = 0;
    for (const char16_t unit : text) size += unit < 0x80 ? 1 : 2;
    return size;
}

enum class Layout { Styled, OneLine };

// A query's answer listing orders, laid out as the styled writer lays out a
// document (indentation 3, one member a line), or all on one line as a
// library that writes compact JSON sends it.
std::u16string OrderListAnswer(std::size_t narrowBytes, Layout layout) {
    const bool styled = layout == Layout::Styled;
    const std::u16string lineBreak = styled ? u"\n" : u"";
    const auto indent = [styled](int depth) {
        return std::u16string(styled ? 3 * depth : 0, u' ');
    };
    const std::u16string colon = styled ? u" : " : u":";
    MixedText mixed;
    std::u16string text = u"{" + lineBreak + indent(1) + u"\"orders\"" + colon + u"[" + lineBreak;
    std::size_t size = NarrowSize(text);
    for (int order = 0; size < narrowBytes; ++order) {
        std::u16string item = order > 0 ? u"," + lineBreak : u"";
        item += indent(2) + u"{" + lineBreak;
        item += indent(3) + u"\"attach\"" + colon + u"\"" + mixed.next() + u"\"," + lineBreak;
        item += indent(3) + u"\"orderNo\"" + colon + u"\"2017071375" +
                std::u16string(u"0123456789").substr(static_cast<std::size_t>(order % 10)) +
                u"\"," + lineBreak;
        item += indent(3) + u"\"orderTitle\"" + colon + u"\"" + mixed.next() + mixed.next() +
                u"\"," + lineBreak;
        item += indent(3) + u"\"paymentAmount\"" + colon + u"1," + lineBreak;
        item += indent(3) + u"\"remark\"" + colon + u"\"" + mixed.next() + mixed.next() +
                mixed.next() + u"\"" + lineBreak;
        item += indent(2) + u"}";
        size += NarrowSize(item);
        text += item;
    }
    text += lineBreak + indent(1) + u"]," + lineBreak + indent(1) + u"\"resultCode\"" + colon +
            u"\"0000\"," + lineBreak + indent(1) + u"\"resultMsg\"" + colon + u"\"交易成功\"" +
            lineBreak + u"}" + lineBreak;
    return text;
}

const std::u16string kSmallAnswer =
    u"{\n   \"resultCode\" : \"0000\",\n   \"resultMsg\" : \"交易成功\"\n}\n";

}  // namespace

namespace tavo::bench {

void WindowBench::initTestCase() {
    m_styled = OrderListAnswer(kBigAnswerBytes, Layout::Styled);
    m_oneLine = OrderListAnswer(kBigAnswerBytes, Layout::OneLine);
    m_dialog.emplace(m_library, m_clock,
                     tavo::form::InitialFieldTexts{u"908172", u"A7C3E19B5D28F04A6B9E3C71D5F0824E"});
    QVERIFY(m_dialog->Create());
    m_window = dynamic_cast<tavo::framework::qt::QtDialogWindow*>(m_dialog->GetSafeHwnd());
    QVERIFY(m_window != nullptr);
    QApplication::setActiveWindow(m_window);
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QVERIFY(qobject_cast<QPlainTextEdit*>(m_window->Control(kOutput)) != nullptr);
    QVERIFY(qobject_cast<QLineEdit*>(m_window->Control(kPaymentAmount)) != nullptr);
    qInfo("answers: %zu characters styled, %zu on one line; %zu bytes each in code page 936",
          m_styled.size(), m_oneLine.size(), NarrowSize(m_styled));
}

void WindowBench::cleanupTestCase() { m_dialog.reset(); }

void WindowBench::addAnswerRows(Rows rows) {
    QTest::addColumn<int>("answer");
    if (rows == Rows::Typing) QTest::newRow("small") << 0;
    QTest::newRow("16MiB-styled") << 1;
    QTest::newRow("16MiB-one-line") << 2;
}

const std::u16string& WindowBench::answerOf(int row) const {
    return row == 0 ? kSmallAnswer : row == 1 ? m_styled : m_oneLine;
}

void WindowBench::show(const std::u16string& answer) {
    m_dialog->SetDlgItemText(kOutput, answer);
    QCoreApplication::processEvents();
    static_cast<QPlainTextEdit*>(m_window->Control(kOutput))->viewport()->repaint();
}

void WindowBench::showAnswer_data() { addAnswerRows(Rows::Shown); }

void WindowBench::showAnswer() {
    QFETCH(int, answer);
    const std::u16string& text = answerOf(answer);
    // The first round replaces a small answer; the next ones replace an
    // answer as large, as when the operator presses the same command again.
    show(kSmallAnswer);
    QBENCHMARK { show(text); }
}

void WindowBench::typeInAnotherField_data() { addAnswerRows(Rows::Typing); }

void WindowBench::typeInAnotherField() {
    QFETCH(int, answer);
    show(answerOf(answer));
    auto* field = static_cast<QLineEdit*>(m_window->Control(kPaymentAmount));
    field->setFocus(Qt::TabFocusReason);
    field->end(false);
    const QString before = field->text();
    QWindow* window = m_window->windowHandle();
    QBENCHMARK {
        // Keys reach the window first, as the window system delivers them.
        for (const char key : {'1', '2', '3', '4', '5', '6', '7', '8'}) {
            QTest::keyClick(window, key);
            QCoreApplication::processEvents();
        }
        for (int i = 0; i < 8; ++i) {
            QTest::keyClick(window, Qt::Key_Backspace);
            QCoreApplication::processEvents();
        }
    }
    QCOMPARE(field->text(), before);
}

}  // namespace tavo::bench

int main(int argc, char** argv) {
    // Offscreen, on a screen as large as a virtual display's, so that the
    // window shows at its own size.
    const QString config =
        QDir::tempPath() + QStringLiteral("/tavo-window-bench-screen-%1.json").arg(getpid());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        QFile file(config);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            file.write(
                R"({"screens": [{"name": "screen", "x": 0, "y": 0, "width": 1280, "height": 1024,)"
                R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
        }
        qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit());
    }
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QString runtime = QDir::tempPath() + QStringLiteral("/tavo-window-bench-runtime");
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    }
    QApplication application(argc, argv);
    tavo::framework::qt::QtWindowSystem windowSystem;
    tavo::framework::AfxSetWindowSystem(&windowSystem);
    tavo::framework::AfxSetResourceHandle(&tavo::ui::TesterResources());
    tavo::bench::WindowBench bench;
    const int status = QTest::qExec(&bench, argc, argv);
    tavo::framework::AfxSetWindowSystem(nullptr);
    QFile::remove(config);
    return status;
}
