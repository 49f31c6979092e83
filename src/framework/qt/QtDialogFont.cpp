// The dialog font and its base units.
#include "QtDialogFont.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>

#include "QtText.h"

namespace tavo::framework::qt {

QFont DialogFont(const DialogTemplate& dialogTemplate) {
    const QString face = ToQString(dialogTemplate.fontFace);
    // Both alias names are matched without regard to case.
    const bool shellDialogFont =
        face.compare(QStringLiteral("MS Shell Dlg"), Qt::CaseInsensitive) == 0 ||
        face.compare(QStringLiteral("MS Shell Dlg 2"), Qt::CaseInsensitive) == 0;
    QFont font(shellDialogFont ? QStringLiteral("Sans Serif") : face);
    font.setStyleHint(QFont::SansSerif);
    const QScreen* screen = QGuiApplication::primaryScreen();
    // The resolution falls back to 96 when there is no primary screen.
    const int dpi = screen != nullptr ? qRound(screen->logicalDotsPerInchY()) : 96;
    // 8 points at 96 dpi gives 8*96/72 = 10.67, which rounds to 11 pixels. The floor of 1 keeps a
    // zero size valid.
    font.setPixelSize(std::max(1, MulDiv(dialogTemplate.pointSize, dpi, 72)));
    if (dialogTemplate.weight > 0)
        font.setWeight(static_cast<QFont::Weight>(std::clamp(dialogTemplate.weight, 1, 1000)));
    font.setItalic(dialogTemplate.italic);
    return font;
}

DialogBaseUnits BaseUnitsOf(const QFont& font) {
    const QFontMetrics metrics(font);
    // The total advance of the 52 letters and the font height go to BaseUnitsFromFont.
    return BaseUnitsFromFont(metrics.horizontalAdvance(QStringLiteral(
                                 "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")),
                             metrics.height());
}

}  // namespace tavo::framework::qt
