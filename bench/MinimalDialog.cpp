// The plain Qt 6 dialog the console's window is measured beside: a line
// edit and a text box, shown at once, and nothing else. It ends when it is
// mapped (WindowMapped.h).
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "WindowMapped.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    tavo::bench::WindowMapped mapped;
    application.installEventFilter(&mapped);
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLineEdit(&dialog));
    layout->addWidget(new QPlainTextEdit(&dialog));
    dialog.show();
    return QApplication::exec();
}
