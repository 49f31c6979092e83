// The window's benchmark as QTest runs it: its rounds are the slots below.
#pragma once

#include <QObject>
#include <optional>
#include <string>

#include "Clock.h"
#include "CtavoRelixTesterDlg.h"
#include "PaymentLibrary.h"
#include "QtDialogWindow.h"

namespace tavo::bench {

// No button is pressed here: the library is never called.
class SilentLibrary final : public paylib::PaymentLibrary {
  public:
    paylib::WideAnswer callWide(paylib::Entry /*entry*/,
                                const paylib::WideChar* /*request*/) override {
        return {};
    }
    paylib::NarrowAnswer callNarrow(paylib::Entry /*entry*/, const char* /*request*/) override {
        return {};
    }
};

class WindowBench : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void cleanupTestCase();
    void showAnswer_data();
    void showAnswer();
    void typeInAnotherField_data();
    void typeInAnotherField();

  private:
    enum class Rows { Shown, Typing };
    static void addAnswerRows(Rows rows);
    // The answer of a row: 0 small, 1 styled, 2 all on one line.
    [[nodiscard]] const std::u16string& answerOf(int row) const;
    // Sets the output box's text as a command does and waits until it is painted.
    void show(const std::u16string& answer);

    SilentLibrary m_library;
    request::FixedClock m_clock{{1505721600, 45}};
    std::optional<ui::CtavoRelixTesterDlg> m_dialog;
    framework::qt::QtDialogWindow* m_window = nullptr;
    std::u16string m_styled;
    std::u16string m_oneLine;
};

}  // namespace tavo::bench
