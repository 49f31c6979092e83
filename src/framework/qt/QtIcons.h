// Icon resources as Qt icons: one pixmap per picture of the resource.
#pragma once

#include <QIcon>

#include "AfxTypes.h"

namespace tavo::framework::qt {

QIcon ToQIcon(HICON icon);

}  // namespace tavo::framework::qt
