// The dialog font of a template in Qt, and the dialog base units it gives.
#pragma once

#include <QFont>

#include "DialogTemplate.h"
#include "DialogUnits.h"

namespace tavo::framework::qt {

// "MS Shell Dlg" is the Windows alias of the desktop's dialog font: here the
// desktop's sans-serif font, whose fallbacks include a CJK font. The size in
// points becomes whole pixels at the screen's logical resolution, rounded
// as Windows rounds a font height.
QFont DialogFont(const DialogTemplate& dialogTemplate);

// As Windows measures them: the average advance of the 52 letters A-Z a-z
// (Qt's averageCharWidth is smaller and would clip captions), and the
// character height.
DialogBaseUnits BaseUnitsOf(const QFont& font);

}  // namespace tavo::framework::qt
