// The plain Qt 6 dialog the console's window is measured beside: a line
// edit and a text box, shown at once, and nothing else. It ends when it is
// mapped (WindowMapped.h). With --order-title its line edit shows the
// form's initial order title, whose Chinese characters take a CJK font, its
// shaping and its glyphs, as the console's window takes them.
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <cstring>

#include "FormInitialisation.h"
#include "WindowMapped.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    tavo::bench::WindowMapped mapped;
    application.installEventFilter(&mapped);
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* line = new QLineEdit(&dialog);
    if (argc > 1 && std::strcmp(argv[1], "--order-title") == 0) {
        line->setText(QString::fromStdU16String(tavo::form::DefaultOrderTitle()));
    }
    layout->addWidget(line);
    layout->addWidget(new QPlainTextEdit(&dialog));
    dialog.show();
    return QApplication::exec();
}
